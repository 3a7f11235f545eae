#pragma once

#include "DTETemplateContent.h"

#include <QList>
#include <QString>

// What the template adjust page edits: the tabs in their order, each with its
// id, the active fields of all tabs in one sequence (the order they are saved
// in) and the unused fields, kept in order of their display names. A tab is
// known by its position and its id, never by its name, so two tabs may share a
// name and keep their own fields.
class TTagEditorAdjustModel {
public:
    // Replaces everything; the first tab is selected. A tab whose id an earlier tab
    // already has gets a free id: its fields belong to the earlier tab, as on the
    // edit page and in a save. A field whose tab id names no tab goes on the first.
    void Load(const TDTETemplateContent &content);
    TDTETemplateContent Content(const QString &description) const;

    // --- tabs
    int TabCount() const { return int(m_tabs.size()); }
    const TDTETemplateTab &Tab(int index) const { return m_tabs.at(index); }
    // -1 when there is no tab.
    int SelectedTab() const { return m_selected; }
    void SelectTab(int index);
    // The id of the selected tab; -1 when none is selected.
    int SelectedTabId() const;
    // Appended and selected; its id is the smallest not below its position that
    // no tab has.
    void NewTab(const QString &name);
    // Renames the selected tab; the last tab is selected afterwards.
    void RenameTab(const QString &name);
    // The selected tab's fields go to the unused list and the tab goes; the last
    // tab is selected. False (nothing changes) when it is the only tab.
    bool DeleteTab();
    bool CanMoveTabUp() const { return m_selected > 0; }
    bool CanMoveTabDown() const { return m_selected >= 0 && m_selected < TabCount() - 1; }
    // The names change places; the ids stay with the positions and the fields
    // follow their names. The moved tab stays selected.
    void MoveTabUp();
    void MoveTabDown();

    // --- fields
    const QList<TAdjustFieldData> &ActiveFields() const { return m_active; }
    const QList<TAdjustFieldData> &UnusedFields() const { return m_unused; }
    // Whether the active field belongs to the selected tab.
    bool IsShown(int activeIndex) const;
    int ShownCount() const;
    // Unused fields (indexes into the unused list, taken in list order) to the
    // selected tab, after its last field; returns their places in the active list.
    // Nothing without a selected tab.
    QList<int> AddFields(const QList<int> &unusedIndexes);
    QList<int> AddAllFields();
    // Active fields to the unused list.
    void RemoveFields(const QList<int> &activeIndexes);
    // The selected tab's fields to the unused list.
    void RemoveAllFields();
    // Each field, from the top (Up) or the bottom (Down), changes places with its
    // neighbour in the whole sequence; nothing when the first (last) one is at the
    // start (end). Returns the new places.
    QList<int> MoveFieldsUp(const QList<int> &activeIndexes);
    QList<int> MoveFieldsDown(const QList<int> &activeIndexes);
    // A field of the selected tab above (below) the active field.
    bool HasShownAbove(int activeIndex) const;
    bool HasShownBelow(int activeIndex) const;

private:
    int freeTabId(int from) const;
    bool hasTabId(int id) const;
    void sortUnused();
    void toUnused(QList<int> activeIndexes);

    QList<TDTETemplateTab> m_tabs;
    QList<TAdjustFieldData> m_active;
    QList<TAdjustFieldData> m_unused;
    int m_selected = -1;
};
