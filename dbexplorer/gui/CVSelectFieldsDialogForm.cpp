/*
 * Lets the user pick fields and put them in order by moving names between an available list and a
 * selected list. Execute drives one run: the constructor fills the available list, LoadSelection
 * moves the current levels over, the dialog runs modally, and Selection reads the result. The two
 * list widgets are themselves the state, with no model beside them, so a moved entry has to leave
 * one list as it enters the other. The methods behind the buttons end in UpdateActions, which
 * works out the enabled states afresh from the lists. Column names go in and out, while the lists
 * hold display names.
 */
#include "CVSelectFieldsDialogForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TCVSelectFieldsDialogForm::TCVSelectFieldsDialogForm(QWidget *owner) : TDialogBaseForm(owner)
{
    // Has to come first: the list, action and button pointers are null until it has run, and the
    // lines below use them.
    buildForm();
    for (const TDatabaseField &field : m_hierarchy.Fields())
        insertAvailable(field.DisplayName);
    // Until the user clicks or acts, only "Add All" is offered.
    for (QAction *action : {actAdd, actRemove, actRemoveAll, actMoveUp, actMoveDown})
        action->setEnabled(false);
    actAddAll->setEnabled(true);
    OKButton->setEnabled(false);
}

void TCVSelectFieldsDialogForm::buildForm()
{
    setObjectName(QStringLiteral("CVSelectFieldsDialogForm"));
    setWindowTitle(QStringLiteral("Customize"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Select which fields that you would like to group the data on"));
    ATTitlePanel->SetCaption(QStringLiteral("You can freely combine the fields as you would like to"));
    resize(520, 420);

    auto panel = [this](const char *name, const char *caption) {
        auto *label = new QLabel(QString::fromUtf8(caption), ClientArea);
        label->setObjectName(QString::fromLatin1(name));
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Mid);
        label->setContentsMargins(4, 2, 4, 2);
        return label;
    };
    AvailablePanel = panel("AvailablePanel", "Available Fields");
    SelectedPanel = panel("SelectedPanel", "Selected Fields");
    auto list = [this](const char *name) {
        auto *box = new QListWidget(ClientArea);
        box->setObjectName(QString::fromLatin1(name));
        box->setSelectionMode(QAbstractItemView::SingleSelection);
        // Item views receive mouse events on their viewport, so the filter goes there and not on
        // the list itself; eventFilter compares against the same viewports.
        box->viewport()->installEventFilter(this);
        return box;
    };
    AvailableListBox = list("AvailableListBox");
    SelectedListBox = list("SelectedListBox");

    auto action = [this](const char *name, const char *caption, void (TCVSelectFieldsDialogForm::*slot)()) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actAdd = action("actAdd", "Add >", &TCVSelectFieldsDialogForm::add);
    actRemove = action("actRemove", "< Remove", &TCVSelectFieldsDialogForm::remove);
    actAddAll = action("actAddAll", "Add All >>", &TCVSelectFieldsDialogForm::addAll);
    actRemoveAll = action("actRemoveAll", "<< Remove All", &TCVSelectFieldsDialogForm::removeAll);
    // Up and Down share one method that takes a direction, so they connect through lambdas and
    // cannot use the helper above, which expects a slot without arguments.
    actMoveUp = new QAction(QStringLiteral("Up"), this);
    actMoveUp->setObjectName(QStringLiteral("actMoveUp"));
    connect(actMoveUp, &QAction::triggered, this, [this] { moveSelected(-1); });
    actMoveDown = new QAction(QStringLiteral("Down"), this);
    actMoveDown->setObjectName(QStringLiteral("actMoveDown"));
    connect(actMoveDown, &QAction::triggered, this, [this] { moveSelected(1); });

    // The double click has already made the entry current and selected, which is what add() and
    // remove() check before they move anything.
    connect(AvailableListBox, &QListWidget::itemDoubleClicked, this, [this] { add(); });
    connect(SelectedListBox, &QListWidget::itemDoubleClicked, this, [this] { remove(); });

    auto button = [this](QAction *a) {
        auto *b = new QToolButton(ClientArea);
        b->setObjectName(a->objectName() + QStringLiteral("Button"));
        // The tool button takes its text and enabled state from the action, so UpdateActions has
        // to switch only the actions.
        b->setDefaultAction(a);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    auto *middle = new QVBoxLayout();
    middle->addStretch();
    for (QAction *a : {actAdd, actRemove, actAddAll, actRemoveAll})
        middle->addWidget(button(a));
    middle->addStretch();
    auto *right = new QVBoxLayout();
    right->addStretch();
    right->addWidget(button(actMoveUp));
    right->addWidget(button(actMoveDown));
    right->addStretch();

    auto *grid = new QGridLayout(ClientArea);
    grid->addWidget(AvailablePanel, 0, 0);
    grid->addWidget(AvailableListBox, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(SelectedPanel, 0, 2);
    grid->addWidget(SelectedListBox, 1, 2);
    grid->addLayout(right, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    AddOKCancelButtons(OKButton, CancelButton);
}

// A result other than Accepted leaves chosen empty, not at its former value. The levels are read
// before chosen is cleared, so a caller may pass the same list for both.
int TCVSelectFieldsDialogForm::Execute(const QStringList &levels, QStringList &chosen, QWidget *owner)
{
    TCVSelectFieldsDialogForm dialog(owner);
    dialog.LoadSelection(levels);
    chosen.clear();
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        chosen = dialog.Selection();
    return result;
}

// Expects a freshly built dialog: the selected list is emptied, but names that an earlier call
// took out of the available list are not put back.
void TCVSelectFieldsDialogForm::LoadSelection(const QStringList &levels)
{
    SelectedListBox->clear();
    for (const QString &level : levels) {
        const QString name = m_hierarchy.DisplayNameOf(level);
        // The line is added even when the name is empty, so the later levels keep their positions.
        // A level given twice is also listed twice; the second time there is simply nothing left
        // to take from the available list.
        SelectedListBox->addItem(name);
        if (name.isEmpty())
            continue;
        const QList<QListWidgetItem *> found = AvailableListBox->findItems(name, Qt::MatchExactly);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        if (!found.isEmpty())
            delete AvailableListBox->takeItem(AvailableListBox->row(found.first()));
    }
}

QStringList TCVSelectFieldsDialogForm::Selection() const
{
    // The levels become columns through the full catalogue.
    const TDatabaseFields full(false, false);
    QStringList columns;
    for (int i = 0; i < SelectedListBox->count(); ++i) {
        const QString text = SelectedListBox->item(i)->text();
        columns << (text.isEmpty() ? QString() : full.ColumnOf(text));
    }
    // Only the ends are trimmed. The levels "", A, "", B, "" come back as A, "", B, because an
    // empty level between two others still holds a position.
    while (!columns.isEmpty() && columns.first().trimmed().isEmpty())
        columns.removeFirst();
    while (!columns.isEmpty() && columns.last().trimmed().isEmpty())
        columns.removeLast();
    return columns;
}

void TCVSelectFieldsDialogForm::UpdateActions()
{
    const bool available = AvailableListBox->count() > 0;
    const bool selected = SelectedListBox->count() > 0;
    // The current entry can be unselected, for the two are separate in Qt; -1 then stands for no
    // usable row.
    const int selectedRow = SelectedListBox->currentItem() && SelectedListBox->currentItem()->isSelected()
                                ? SelectedListBox->currentRow()
                                : -1;
    const bool availablePicked =
        AvailableListBox->currentItem() != nullptr && AvailableListBox->currentItem()->isSelected();
    OKButton->setEnabled(selected);
    actAdd->setEnabled(available && availablePicked);
    actAddAll->setEnabled(available);
    actRemove->setEnabled(selected && selectedRow >= 0);
    actRemoveAll->setEnabled(selected);
    // Both read the state just given to actRemove, so they must stay below it. With three entries,
    // row 0 allows only Down, row 1 allows both and row 2 allows only Up. Without the actRemove
    // test, a row of -1 would pass the comparison for Down.
    actMoveUp->setEnabled(actRemove->isEnabled() && selectedRow > 0);
    actMoveDown->setEnabled(actRemove->isEnabled() && selectedRow < SelectedListBox->count() - 1);
}

// Walks past the entries that sort before or equal to the name, ignoring case, so equal names go
// in behind those already there. With Album and Genre in the list, "bpm" gets row 1. The list must
// already be in this order.
int TCVSelectFieldsDialogForm::insertAvailable(const QString &name)
{
    int row = 0;
    while (row < AvailableListBox->count() &&
           QString::compare(AvailableListBox->item(row)->text(), name, Qt::CaseInsensitive) <= 0)
        ++row;
    AvailableListBox->insertItem(row, name);
    return row;
}

void TCVSelectFieldsDialogForm::add()
{
    QListWidgetItem *item = AvailableListBox->currentItem();
    if (item && item->isSelected()) {
        const int row = AvailableListBox->row(item);
        SelectedListBox->addItem(item->text());
        delete AvailableListBox->takeItem(row);
        // The entry above the one taken becomes current and selected: after row 3 it is row 2,
        // after row 0 it is the new row 0. Pressing the button again therefore moves another entry
        // without a new click.
        if (AvailableListBox->count() > 0)
            AvailableListBox->setCurrentRow(std::max(0, row - 1));
    }
    UpdateActions();
}

void TCVSelectFieldsDialogForm::remove()
{
    QListWidgetItem *item = SelectedListBox->currentItem();
    if (item && item->isSelected()) {
        const int row = SelectedListBox->row(item);
        // The name returns to its alphabetical place, wherever it stood in the level order. The
        // text is read before the item is deleted on the next line.
        insertAvailable(item->text());
        delete SelectedListBox->takeItem(row);
        if (SelectedListBox->count() > 0)
            SelectedListBox->setCurrentRow(std::max(0, row - 1));
    }
    UpdateActions();
}

void TCVSelectFieldsDialogForm::addAll()
{
    // Taking row 0 each time appends the names in their alphabetical order, behind the levels
    // already chosen.
    while (AvailableListBox->count() > 0) {
        QListWidgetItem *item = AvailableListBox->takeItem(0);
        SelectedListBox->addItem(item->text());
        delete item;
    }
    UpdateActions();
}

void TCVSelectFieldsDialogForm::removeAll()
{
    while (SelectedListBox->count() > 0) {
        QListWidgetItem *item = SelectedListBox->takeItem(0);
        insertAvailable(item->text());
        delete item;
    }
    UpdateActions();
}

// Moves the current entry by delta rows and does nothing at the ends or without a current row. The
// bounds are checked while the entry is still in the list: with three entries, row 1 and delta 1
// give target 2, which after the removal is the end of the remaining two.
void TCVSelectFieldsDialogForm::moveSelected(int delta)
{
    const int row = SelectedListBox->currentRow();
    const int target = row + delta;
    if (row >= 0 && target >= 0 && target < SelectedListBox->count()) {
        QListWidgetItem *item = SelectedListBox->takeItem(row);
        SelectedListBox->insertItem(target, item);
        // Taking the item out moved the current row elsewhere; setting it again lets repeated
        // clicks carry the same entry along.
        SelectedListBox->setCurrentRow(target);
    }
    UpdateActions();
}

void TCVSelectFieldsDialogForm::showEvent(QShowEvent *event)
{
    // Translates on the first show only, when the controls have long been built; the flag keeps
    // later shows from doing it again.
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    }
    TDialogBaseForm::showEvent(event);
}

bool TCVSelectFieldsDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click in either list only brings the buttons up to date; the press has
    // chosen the entry by then.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == AvailableListBox->viewport() || watched == SelectedListBox->viewport()))
        UpdateActions();
    return TDialogBaseForm::eventFilter(watched, event);
}
