/*
 * Builds a dialog that edits a column file in memory. LoadTemplate turns the file's columns into
 * tree rows, and each row carries its id, title and width as item data and its visibility as a
 * check mark. Moving rows, ticking them or changing the width alters only the rows; the file
 * changes when SaveTemplate writes them back in their present order. The handlers share the
 * m_loading flag, which tells values set by the code from edits by the user.
 */
#include "OrsenSelectColumnsDialogForm.h"

#include "CLVDragVirtualStringTree.h"

#include "controls/CLVDragTree.h"
#include "controls/CLVSpinEditXP.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dialog constructed last, or null. It is set at the end of the constructor, so a dialog whose
// loading throws is not registered here.
TOrsenSelectColumnsDialogForm *g_orsenColumnsDialog = nullptr;

// All three roles are kept on the check column's cell, whichever column shows the value. The name
// and width cells hold no data of their own; the tree's text handler supplies their text.
enum OrsenColumnRole : int { OrsenIdRole = Qt::UserRole + 20, OrsenTitleRole, OrsenWidthRole };
enum OrsenDialogColumn : int { OrsenCheckColumn = 0, OrsenNameColumn = 1, OrsenWidthColumn = 2 };

} // namespace

// The form must be built before the template is loaded, because loading fills the tree and sets
// the state of the OK button and the width field.
TOrsenSelectColumnsDialogForm::TOrsenSelectColumnsDialogForm(QWidget *owner, const QString &columnFile)
    : TDialogBaseForm(owner), m_columnFile(columnFile)
{
    Log(QStringLiteral("Init select columns"), LogLevel::Begin);
    Log(QStringLiteral("File: ") + columnFile, LogLevel::Info);
    buildForm();
    LoadTemplate(columnFile);
    Log(QStringLiteral("Init select columns"), LogLevel::End);
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    TemplateCLVDragTree->headerItem()->setText(
        OrsenNameColumn,
        engine->GetTextDef(QStringLiteral("Column Settings Columns"), 1, QStringLiteral("Column name")));
    TemplateCLVDragTree->headerItem()->setText(
        OrsenWidthColumn,
        engine->GetTextDef(QStringLiteral("Column Settings Columns"), 2, QStringLiteral("Width")));
    g_orsenColumnsDialog = this;
}

TOrsenSelectColumnsDialogForm::~TOrsenSelectColumnsDialogForm()
{
    TemplateCLVDragTree->clear();
    // Destroying an older dialog must not clear the entry of a newer one.
    if (g_orsenColumnsDialog == this)
        g_orsenColumnsDialog = nullptr;
}

TOrsenSelectColumnsDialogForm *TOrsenSelectColumnsDialogForm::Instance()
{
    return g_orsenColumnsDialog;
}

void TOrsenSelectColumnsDialogForm::buildForm()
{
    setObjectName(QStringLiteral("OrsenSelectColumnsDialogForm"));
    setWindowTitle(QStringLiteral("Select columns"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Select which columns that should be visible and their width"));
    ATTitlePanel->SetCaption(QStringLiteral("You can rearrange the column order by drag 'n' move them"));
    // The title panel's height comes on top of the 399 pixels for the rest: a panel asking for 60
    // gives a height of 459. It is asked after its title and caption are set.
    resize(520, 399 + ATTitlePanel->sizeHint().height());

    auto makeAction = [this](const char *name, const char *caption, QStyle::StandardPixmap icon) {
        auto *action = new QAction(style()->standardIcon(icon), QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    actUp = makeAction("actUp", "Move &Up", QStyle::SP_ArrowUp);
    actDown = makeAction("actDown", "Move &Down", QStyle::SP_ArrowDown);
    actAll = makeAction("actAll", "&All", QStyle::SP_DialogApplyButton);
    actNone = makeAction("actNone", "&None", QStyle::SP_DialogCancelButton);

    TemplateCLVDragTree = new TCLVDragTree(ClientArea);
    TemplateCLVDragTree->setObjectName(QStringLiteral("TemplateCLVDragTree"));
    TemplateCLVDragTree->setColumnCount(3);
    TemplateCLVDragTree->setHeaderLabels({QString(), QStringLiteral("Column name"), QStringLiteral("Width")});
    TemplateCLVDragTree->header()->setStretchLastSection(false);
    TemplateCLVDragTree->header()->resizeSection(OrsenCheckColumn, 22);
    TemplateCLVDragTree->header()->resizeSection(OrsenNameColumn, 388);
    // The name takes what the width column leaves.
    TemplateCLVDragTree->header()->setSectionResizeMode(OrsenNameColumn, QHeaderView::Stretch);
    TemplateCLVDragTree->header()->resizeSection(OrsenWidthColumn, 75);
    // Texts are taken from the row's data whenever the tree asks for them, so a changed width
    // needs a repaint and no second copy of the text.
    TemplateCLVDragTree->SetTextHandler([](const QTreeWidgetItem *item, int column) {
        switch (column) {
        case OrsenNameColumn:
            return ColumnTitle(item);
        case OrsenWidthColumn:
            return QString::number(ColumnWidth(item));
        default:
            return QString();
        }
    });

    // The index is checked here as well as in updateActions, so a selection at row 0, or none (a
    // negative index), is not moved. The actions are then updated directly, because a move changes
    // the indexes even when the same rows stay selected.
    connect(actUp, &QAction::triggered, this, [this] {
        if (TemplateCLVDragTree->FirstSelectedIndex() > 0)
            TemplateCLVDragTree->MoveSelectionUp();
        updateActions();
    });
    connect(actDown, &QAction::triggered, this, [this] {
        const int last = TemplateCLVDragTree->LastSelectedIndex();
        if (last >= 0 && last < TemplateCLVDragTree->topLevelItemCount() - 1)
            TemplateCLVDragTree->MoveSelectionDown();
        updateActions();
    });
    connect(actAll, &QAction::triggered, this, [this] {
        TemplateCLVDragTree->CheckAll();
        OKButton->setEnabled(true);
    });
    // OK needs at least one checked column, so unchecking them all disables it.
    connect(actNone, &QAction::triggered, this, [this] {
        TemplateCLVDragTree->UncheckAll();
        OKButton->setEnabled(false);
    });
    connect(TemplateCLVDragTree, &QTreeWidget::itemSelectionChanged, this,
            &TOrsenSelectColumnsDialogForm::selectionChanged);
    // itemChanged also comes when a row's other data is set, such as its width, not just for a
    // check mark.
    connect(TemplateCLVDragTree, &QTreeWidget::itemChanged, this,
            &TOrsenSelectColumnsDialogForm::checkedChanged);

    Label1 = new QLabel(QStringLiteral("The selected column should be"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    WidthSpinEdit = new TCLVSpinEditXP(ClientArea);
    WidthSpinEdit->setObjectName(QStringLiteral("WidthSpinEdit"));
    WidthSpinEdit->SetMinValue(0);
    WidthSpinEdit->SetMaxValue(0);
    WidthSpinEdit->SetControlEnabled(false);
    WidthSpinEdit->setFixedWidth(70);
    connect(WidthSpinEdit, &TCLVSpinEditXP::OnChange, this, &TOrsenSelectColumnsDialogForm::widthChanged);
    Label2 = new QLabel(QStringLiteral("pixles wide."), ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto *buttons = new QVBoxLayout();
    // A default action lends its button its text, icon and enabled state, so updateActions only
    // has to switch the actions.
    for (QAction *action : {actUp, actDown, actAll, actNone}) {
        auto *button = new QToolButton(ClientArea);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto *top = new QHBoxLayout();
    top->addWidget(TemplateCLVDragTree, 1);
    top->addLayout(buttons);
    auto *widthRow = new QHBoxLayout();
    widthRow->addWidget(Label1);
    widthRow->addWidget(WidthSpinEdit);
    widthRow->addWidget(Label2);
    widthRow->addStretch();
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addLayout(top, 1);
    layout->addLayout(widthRow);

    // OKButton is null until this call, and LoadTemplate uses it right after the form is built.
    AddOKCancelButtons(OKButton, CancelButton);
}

// Translation waits for the first show and runs once; later shows skip it.
void TOrsenSelectColumnsDialogForm::showEvent(QShowEvent *event)
{
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    }
    TDialogBaseForm::showEvent(event);
}

// The row must not be null. A row without the stored value gives 0.
int TOrsenSelectColumnsDialogForm::ColumnId(const QTreeWidgetItem *row)
{
    return row->data(OrsenCheckColumn, OrsenIdRole).toInt();
}

QString TOrsenSelectColumnsDialogForm::ColumnTitle(const QTreeWidgetItem *row)
{
    return row->data(OrsenCheckColumn, OrsenTitleRole).toString();
}

int TOrsenSelectColumnsDialogForm::ColumnWidth(const QTreeWidgetItem *row)
{
    return row->data(OrsenCheckColumn, OrsenWidthRole).toInt();
}

// The file is read before the tree is cleared, so a read that throws leaves the present rows
// untouched. Loading another file does not change m_columnFile, which SaveTemplate still writes
// to.
void TOrsenSelectColumnsDialogForm::LoadTemplate(const QString &fileName)
{
    const TXMLColumnsTemplateType columns = LoadColumnsTemplate(fileName);
    // Filling the rows raises itemChanged again and again; the flag makes checkedChanged ignore
    // that, and the OK button is set once after the loop.
    m_loading = true;
    TemplateCLVDragTree->clear();
    for (int i = 0; i < columns.Count(); ++i) {
        const TXMLColumnType column = columns.Column(i);
        const int id = column.Id();
        QTreeWidgetItem *row = TemplateCLVDragTree->AddNode(TDragTreeNode());
        // A column is shown or not: two states.
        row->setFlags(row->flags() & ~(Qt::ItemIsUserTristate | Qt::ItemIsAutoTristate));
        row->setData(OrsenCheckColumn, OrsenIdRole, id);
        row->setData(OrsenCheckColumn, OrsenTitleRole, TCLVDragVirtualStringTree::ColumnTitle(id));
        row->setData(OrsenCheckColumn, OrsenWidthRole, column.Width());
        // Only the value 1 counts as visible. Any other value loads unchecked and is saved as 0.
        row->setCheckState(OrsenCheckColumn, column.Visible() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    TemplateCLVDragTree->SetMaxItemIndex(columns.Count());
    m_loading = false;
    OKButton->setEnabled(TemplateCLVDragTree->AnyChecked());
    // Called directly, since a load that leaves the selection empty as before may raise no
    // selection signal.
    selectionChanged();
}

// Hidden columns are written too, so they keep their place and width. With id 3 checked at width
// 120 above id 0 unchecked at 40, the file gets id 3 with visible 1, then id 0 with visible 0.
void TOrsenSelectColumnsDialogForm::SaveTemplate()
{
    TXMLColumnsTemplateType columns = NewColumnsTemplate();
    for (int i = 0; i < TemplateCLVDragTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(i);
        TXMLColumnType column = columns.Add();
        column.SetWidth(ColumnWidth(row));
        column.SetId(ColumnId(row));
        column.SetVisible(row->checkState(OrsenCheckColumn) == Qt::Checked ? 1 : 0);
    }
    WriteColumnsTemplate(columns, m_columnFile);
}

// With four rows, selecting row 0 allows only Down and selecting row 3 only Up, as 3 < 3 fails.
// Selecting rows 1 to 3 also allows only Up, and no selection disables both.
void TOrsenSelectColumnsDialogForm::updateActions()
{
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    const int last = TemplateCLVDragTree->LastSelectedIndex();
    actUp->setEnabled(first > 0);
    actDown->setEnabled(last >= 0 && last < TemplateCLVDragTree->topLevelItemCount() - 1);
}

// With several rows selected, the width field shows the width of the first one. With none selected
// it is disabled and its value is left as it was.
void TOrsenSelectColumnsDialogForm::selectionChanged()
{
    updateActions();
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    if (first < 0) {
        WidthSpinEdit->SetControlEnabled(false);
        return;
    }
    WidthSpinEdit->SetControlEnabled(true);
    // Without the flag, a change signal raised by loading the value would be taken by widthChanged
    // as the user's edit.
    m_loading = true;
    WidthSpinEdit->LoadValue(ColumnWidth(TemplateCLVDragTree->topLevelItem(first)));
    m_loading = false;
}

// Stores the width in the first selected row only, the same row selectionChanged showed; other
// selected rows keep theirs.
void TOrsenSelectColumnsDialogForm::widthChanged()
{
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    if (m_loading || first < 0)
        return;
    QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(first);
    row->setData(OrsenCheckColumn, OrsenWidthRole, WidthSpinEdit->Value());
    // The width is stored on the check column's cell but drawn in the width column, so the whole
    // view is repainted.
    TemplateCLVDragTree->viewport()->update();
}

void TOrsenSelectColumnsDialogForm::checkedChanged()
{
    if (!m_loading)
        OKButton->setEnabled(TemplateCLVDragTree->AnyChecked());
}
