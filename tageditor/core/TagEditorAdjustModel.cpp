/*
 * Holds a template being edited: its tabs, the fields placed on them and the unused fields. Load
 * takes the content in and Content gives it back; between them the other methods alter the three
 * lists in memory. All active fields share one list, and a field belongs to a tab by its TabId, so
 * the list order is also the order within each tab. Unused fields carry TabId -1 and stay sorted
 * by display name. Many methods act on the selected tab, whose index is -1 when there is none.
 */
#include "TagEditorAdjustModel.h"

#include <algorithm>

namespace {

// Makes a caller's selection fit for list work: ascending, without duplicates, inside the list.
// {5, 2, 2, -1} with a count of 4 becomes {2}. The callers rely on the ascending order when they
// remove or swap.
QList<int> sortedUnique(QList<int> indexes, int count)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.removeIf([count](int i) { return i < 0 || i >= count; });
    return indexes;
}

} // namespace

void TTagEditorAdjustModel::Load(const TDTETemplateContent &content)
{
    m_tabs.clear();
    for (const TDTETemplateTab &tab : content.Tabs) {
        TDTETemplateTab added = tab;
        // Tab ids must be unique, since fields find their tab by id. The first tab with an id
        // keeps it; a later one gets the first free id from its own position upwards.
        if (hasTabId(added.Id))
            added.Id = freeTabId(int(m_tabs.size()));
        m_tabs.append(added);
    }
    m_active = content.ActiveFields;
    // A field whose tab is missing shows on the first tab, as on the edit page,
    // rather than hidden and dropped by the next save.
    for (TAdjustFieldData &field : m_active)
        if (!m_tabs.isEmpty() && !hasTabId(field.TabId))
            field.TabId = m_tabs.first().Id;
    m_unused = content.UnusedFields;
    for (TAdjustFieldData &field : m_unused)
        field.TabId = -1;
    m_selected = m_tabs.isEmpty() ? -1 : 0;
    sortUnused();
}

TDTETemplateContent TTagEditorAdjustModel::Content(const QString &description) const
{
    TDTETemplateContent content;
    content.Description = description;
    content.Tabs = m_tabs;
    content.ActiveFields = m_active;
    content.UnusedFields = m_unused;
    return content;
}

// --- tabs ---------------------------------------------------------------------

bool TTagEditorAdjustModel::hasTabId(int id) const
{
    return std::any_of(m_tabs.begin(), m_tabs.end(),
                       [id](const TDTETemplateTab &tab) { return tab.Id == id; });
}

int TTagEditorAdjustModel::freeTabId(int from) const
{
    int id = from;
    while (hasTabId(id))
        ++id;
    return id;
}

// An index out of range selects the first tab, or none when there are no tabs.
void TTagEditorAdjustModel::SelectTab(int index)
{
    m_selected = index >= 0 && index < TabCount() ? index : (TabCount() > 0 ? 0 : -1);
}

int TTagEditorAdjustModel::SelectedTabId() const
{
    return m_selected >= 0 ? m_tabs.at(m_selected).Id : -1;
}

void TTagEditorAdjustModel::NewTab(const QString &name)
{
    m_tabs.append(TDTETemplateTab{name, freeTabId(TabCount())});
    m_selected = TabCount() - 1;
}

void TTagEditorAdjustModel::RenameTab(const QString &name)
{
    if (m_selected < 0)
        return;
    m_tabs[m_selected].Name = name;
    m_selected = TabCount() - 1;
}

// The last remaining tab cannot be deleted. The tab's fields are not lost: they go to the unused
// list before the tab is removed, so no active field is left with the id of a missing tab.
bool TTagEditorAdjustModel::DeleteTab()
{
    if (TabCount() <= 1 || m_selected < 0)
        return false;
    const int id = SelectedTabId();
    QList<int> fields;
    for (int i = 0; i < m_active.size(); ++i)
        if (m_active.at(i).TabId == id)
            fields.append(i);
    toUnused(fields);
    m_tabs.removeAt(m_selected);
    m_selected = TabCount() - 1;
    return true;
}

// Swaps the names and the fields' tab ids, while each position keeps its id. With A (0) and B (1),
// moving B up gives B (0) and A (1), and the fields with id 1 now carry 0 and the other way round.
// The selection follows the moved tab.
void TTagEditorAdjustModel::MoveTabUp()
{
    if (!CanMoveTabUp())
        return;
    const int other = m_selected - 1;
    const int movedId = m_tabs.at(m_selected).Id;
    const int otherId = m_tabs.at(other).Id;
    std::swap(m_tabs[m_selected].Name, m_tabs[other].Name);
    for (TAdjustFieldData &field : m_active) {
        if (field.TabId == movedId)
            field.TabId = otherId;
        else if (field.TabId == otherId)
            field.TabId = movedId;
    }
    m_selected = other;
}

void TTagEditorAdjustModel::MoveTabDown()
{
    if (!CanMoveTabDown())
        return;
    // Moving a tab down is moving the one below it up. From index 0 the selection goes to 1,
    // MoveTabUp brings it back to 0, and the last step sets it to 1, where the moved tab now is.
    ++m_selected;
    MoveTabUp();
    ++m_selected;
}

// --- fields -------------------------------------------------------------------

bool TTagEditorAdjustModel::IsShown(int activeIndex) const
{
    return m_selected >= 0 && activeIndex >= 0 && activeIndex < m_active.size() &&
           m_active.at(activeIndex).TabId == SelectedTabId();
}

int TTagEditorAdjustModel::ShownCount() const
{
    int count = 0;
    for (int i = 0; i < m_active.size(); ++i)
        count += IsShown(i) ? 1 : 0;
    return count;
}

// Places the fields behind the last one shown on the selected tab, or at the end of the list when
// the tab is empty. With tab ids 0, 0, 1 and tab 0 selected, two new fields go to 2 and 3. Returns
// their indexes in the active list.
QList<int> TTagEditorAdjustModel::AddFields(const QList<int> &unusedIndexes)
{
    QList<int> added;
    if (m_selected < 0)
        return added;
    const QList<int> indexes = sortedUnique(unusedIndexes, int(m_unused.size()));
    int insertAt = int(m_active.size());
    for (int i = int(m_active.size()) - 1; i >= 0; --i) {
        if (IsShown(i)) {
            insertAt = i + 1;
            break;
        }
    }
    for (int index : indexes) {
        TAdjustFieldData field = m_unused.at(index);
        field.TabId = SelectedTabId();
        m_active.insert(insertAt, field);
        added.append(insertAt++);
    }
    // Removed from the back, as each removal shifts the indexes behind it.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        m_unused.removeAt(*it);
    return added;
}

QList<int> TTagEditorAdjustModel::AddAllFields()
{
    QList<int> all;
    for (int i = 0; i < m_unused.size(); ++i)
        all.append(i);
    return AddFields(all);
}

// Copies the fields over in ascending order first and removes them afterwards, so the indexes stay
// valid while they are read. The list is sorted again at the end because the fields were simply
// appended.
void TTagEditorAdjustModel::toUnused(QList<int> activeIndexes)
{
    activeIndexes = sortedUnique(activeIndexes, int(m_active.size()));
    for (int index : activeIndexes) {
        TAdjustFieldData field = m_active.at(index);
        field.TabId = -1;
        m_unused.append(field);
    }
    for (auto it = activeIndexes.rbegin(); it != activeIndexes.rend(); ++it)
        m_active.removeAt(*it);
    sortUnused();
}

void TTagEditorAdjustModel::RemoveFields(const QList<int> &activeIndexes)
{
    toUnused(activeIndexes);
}

void TTagEditorAdjustModel::RemoveAllFields()
{
    QList<int> shown;
    for (int i = 0; i < m_active.size(); ++i)
        if (IsShown(i))
            shown.append(i);
    toUnused(shown);
}

// Moves the fields one place up in the whole active list and returns their new indexes. If the
// first of them is already at the top, none moves, which keeps the selection's spacing.
QList<int> TTagEditorAdjustModel::MoveFieldsUp(const QList<int> &activeIndexes)
{
    QList<int> indexes = sortedUnique(activeIndexes, int(m_active.size()));
    if (indexes.isEmpty() || indexes.first() == 0)
        return indexes;
    // Ascending order keeps neighbours together: for {2, 3}, 2 swaps with 1, then 3 with the field
    // just put at 2, giving {1, 2}.
    for (int &index : indexes) {
        m_active.swapItemsAt(index, index - 1);
        --index;
    }
    return indexes;
}

QList<int> TTagEditorAdjustModel::MoveFieldsDown(const QList<int> &activeIndexes)
{
    QList<int> indexes = sortedUnique(activeIndexes, int(m_active.size()));
    if (indexes.isEmpty() || indexes.last() == m_active.size() - 1)
        return indexes;
    // Runs from the back, the mirror of MoveFieldsUp: going forwards, the first of two neighbours
    // would swap with the second instead of passing the field behind both.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        m_active.swapItemsAt(*it, *it + 1);
        ++*it;
    }
    return indexes;
}

// Looks past fields of other tabs, which lie in the same list, so a neighbour in the list alone
// does not count.
bool TTagEditorAdjustModel::HasShownAbove(int activeIndex) const
{
    for (int i = activeIndex - 1; i >= 0; --i)
        if (IsShown(i))
            return true;
    return false;
}

bool TTagEditorAdjustModel::HasShownBelow(int activeIndex) const
{
    for (int i = activeIndex + 1; i < m_active.size(); ++i)
        if (IsShown(i))
            return true;
    return false;
}

void TTagEditorAdjustModel::sortUnused()
{
    // Compares by the user's locale; fields with equal names keep their previous order.
    std::stable_sort(m_unused.begin(), m_unused.end(),
                     [](const TAdjustFieldData &a, const TAdjustFieldData &b) {
                         return QString::localeAwareCompare(a.DisplayName, b.DisplayName) < 0;
                     });
}
