/*
 * Edits a column template: which columns are visible, in what order and how wide. The constructor
 * builds the widgets and then loads the file into a tree, one row per column, with the values
 * stored as item data and the visible flag as the row's check state. Selecting a row brings its
 * width into the spin edit, and a change there goes back into the row; m_loading keeps the
 * program's own updates from being taken for the user's. Saving walks the rows from top to bottom,
 * so their order is the column order. The setup passed in decides between columns known by name
 * and by number, and which optional controls exist.
 */
#include "SelectColumnsDialogBaseForm.h"

#include "CLVDragTree.h"
#include "CLVSpinEditXP.h"

#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The dialog constructed last, or null; it does not own the dialog.
TSelectColumnsDialogBaseForm *g_instance = nullptr;

// Keys of the values a row carries. All of them are stored on CheckColumn, also those shown in
// another column.
enum Role : int { ColumnNameRole = Qt::UserRole + 10, DisplayNameRole, WidthRole, ColumnIdRole };
enum Column : int { CheckColumn = 0, NameColumn = 1, WidthColumn = 2 };
// Positions in the setup's Icons, so the order here has to match the order in which the caller
// supplies them.
enum Icon : int { UpIcon, DownIcon, AllIcon, NoneIcon, LoadIcon, SaveIcon };

} // namespace

TSelectColumnsDialogBaseForm::TSelectColumnsDialogBaseForm(QWidget *owner, const QString &file,
                                                           TSelectColumnsSetup setup)
    : TDialogBaseForm(owner), m_setup(std::move(setup)), m_templateFile(file)
{
    Log(QStringLiteral("Init select columns"), LogLevel::Begin);
    // Must come before LoadTemplate, which fills the tree and sets the buttons and the spin edit
    // made here.
    buildForm();
    Log(QStringLiteral("File: ") + file, LogLevel::Info);
    LoadTemplate(file);
    Log(QStringLiteral("Init select columns"), LogLevel::End);
    g_instance = this;
}

TSelectColumnsDialogBaseForm::~TSelectColumnsDialogBaseForm()
{
    // The rows go while the form's members still exist; the tree itself, a child widget, is
    // destroyed later by the base class.
    TemplateCLVDragTree->clear();
    // A dialog constructed later may have taken the place, and its pointer must then stay.
    if (g_instance == this)
        g_instance = nullptr;
}

TSelectColumnsDialogBaseForm *TSelectColumnsDialogBaseForm::Instance()
{
    return g_instance;
}

QAction *TSelectColumnsDialogBaseForm::makeAction(const char *name, const char *caption, int icon)
{
    // value() gives an empty icon when the setup has none at this position, so the action then
    // shows its text alone.
    auto *action = new QAction(m_setup.Icons.value(icon), QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void TSelectColumnsDialogBaseForm::buildForm()
{
    setObjectName(m_setup.FormName);
    setWindowTitle(QStringLiteral("Select columns"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Select which columns that should be visible and their width"));
    ATTitlePanel->SetCaption(QStringLiteral("You can rearrange the column order by drag 'n' move them"));
    // The fixed part is for the content; the title panel's preferred height is added, so a taller
    // panel does not squeeze the tree.
    resize(m_setup.ClientWidth, 399 + ATTitlePanel->sizeHint().height());

    actUp = makeAction("actUp", "Move &Up", UpIcon);
    actDown = makeAction("actDown", "Move &Down", DownIcon);
    actAll = makeAction("actAll", "&All", AllIcon);
    actNone = makeAction("actNone", "&None", NoneIcon);
    connect(actUp, &QAction::triggered, this, [this] { move(true); });
    connect(actDown, &QAction::triggered, this, [this] { move(false); });
    // Nothing is selected yet, so there is nothing to move; updateActions enables them later.
    actUp->setEnabled(false);
    actDown->setEnabled(false);
    if (m_setup.ChooseTemplate) {
        actLoad = makeAction("actLoad", "&Load", LoadIcon);
        actSave = makeAction("actSave", "&Save", SaveIcon);
        connect(actLoad, &QAction::triggered, this, [this] { loadOrSave(false); });
        connect(actSave, &QAction::triggered, this, [this] { loadOrSave(true); });
    }

    TemplateCLVDragTree = new TCLVDragTree(ClientArea);
    TemplateCLVDragTree->setObjectName(QStringLiteral("TemplateCLVDragTree"));
    TemplateCLVDragTree->setColumnCount(3);
    TemplateCLVDragTree->setHeaderLabels({QString(), QStringLiteral("Column name"), QStringLiteral("Width")});
    TemplateCLVDragTree->header()->setStretchLastSection(false);
    TemplateCLVDragTree->header()->resizeSection(CheckColumn, 22);
    TemplateCLVDragTree->header()->resizeSection(WidthColumn, 75);
    // The name takes what the width column leaves.
    TemplateCLVDragTree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    if (m_setup.RuledLook) {
        TemplateCLVDragTree->setAlternatingRowColors(false);
        TemplateCLVDragTree->setStyleSheet(
            QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight); }"));
    }
    // The shown texts are worked out from the row's data whenever the tree asks for them. No
    // second copy exists that could differ from the stored name or width.
    TemplateCLVDragTree->SetTextHandler([](const QTreeWidgetItem *item, int column) {
        switch (column) {
        case NameColumn:
            return DisplayName(item);
        case WidthColumn:
            return QString::number(ColumnWidth(item));
        default:
            return QString();
        }
    });
    connect(actAll, &QAction::triggered, this, [this] {
        TemplateCLVDragTree->CheckAll();
        if (m_setup.OkNeedsACheckedColumn)
            OKButton->setEnabled(true);
    });
    connect(actNone, &QAction::triggered, this, [this] {
        TemplateCLVDragTree->UncheckAll();
        if (m_setup.OkNeedsACheckedColumn)
            OKButton->setEnabled(false);
    });
    // The handlers use WidthSpinEdit and OKButton, which are made further down. That works because
    // the tree has no rows, and so no changes to report, until LoadTemplate runs.
    connect(TemplateCLVDragTree, &QTreeWidget::itemSelectionChanged, this,
            &TSelectColumnsDialogBaseForm::selectionChanged);
    connect(TemplateCLVDragTree, &QTreeWidget::itemChanged, this,
            &TSelectColumnsDialogBaseForm::checkedChanged);
    if (m_setup.DoubleClickToggles) {
        connect(TemplateCLVDragTree, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *item) {
            // Changing the check state sends itemChanged, so checkedChanged updates OK just as for
            // a click on the box.
            item->setCheckState(CheckColumn,
                                item->checkState(CheckColumn) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        });
    }

    if (m_setup.ChooseTemplate) {
        Label3 = new QLabel(QStringLiteral("Active Template:"), ClientArea);
        Label3->setObjectName(QStringLiteral("Label3"));
        QFont bold = Label3->font();
        bold.setBold(true);
        Label3->setFont(bold);
        TemplateFilenameLabel = new QLabel(ClientArea);
        TemplateFilenameLabel->setObjectName(QStringLiteral("TemplateFilenameLabel"));
    }
    Label1 = new QLabel(QStringLiteral("The selected column should be"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    WidthSpinEdit = new TCLVSpinEditXP(ClientArea);
    WidthSpinEdit->setObjectName(QStringLiteral("WidthSpinEdit"));
    WidthSpinEdit->SetMinValue(0);
    WidthSpinEdit->SetMaxValue(0);
    WidthSpinEdit->SetValue(0);
    // Stays disabled until a row is selected, since a width needs a row to belong to.
    WidthSpinEdit->SetControlEnabled(false);
    if (m_setup.RuledLook)
        WidthSpinEdit->SetSpinColor(palette().color(QPalette::Button));
    WidthSpinEdit->setFixedWidth(70);
    connect(WidthSpinEdit, &TCLVSpinEditXP::OnChange, this, &TSelectColumnsDialogBaseForm::widthChanged);
    Label2 = new QLabel(QStringLiteral("pixles wide."), ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto *buttons = new QVBoxLayout();
    // The order of this list is the order of the buttons from top to bottom. Load and Save are
    // null when the setup has no ChooseTemplate, and are passed over.
    for (QAction *action : {actUp, actDown, actLoad, actSave, actAll, actNone}) {
        if (action)
            buttons->addWidget(actionButton(action));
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
    if (Label3) {
        auto *fileRow = new QHBoxLayout();
        fileRow->addWidget(Label3);
        fileRow->addWidget(TemplateFilenameLabel, 1);
        layout->addLayout(fileRow);
    }
    layout->addLayout(widthRow);

    AddOKCancelButtons(OKButton, CancelButton);
    // An auto-default button takes Enter while it has the focus. Without the flag, Enter goes to
    // the dialog's default button even when Cancel is focused.
    CancelButton->setAutoDefault(m_setup.CancelTakesEnter);
}

QToolButton *TSelectColumnsDialogBaseForm::actionButton(QAction *action)
{
    auto *button = new QToolButton(ClientArea);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void TSelectColumnsDialogBaseForm::showEvent(QShowEvent *event)
{
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        // Asked for after the translation, which could otherwise overwrite these headers. Exactly
        // two texts are expected, for name and width; any other number leaves the headers as they
        // are.
        const QStringList headers = m_setup.HeaderTexts ? m_setup.HeaderTexts() : QStringList();
        if (headers.size() == 2) {
            TemplateCLVDragTree->headerItem()->setText(NameColumn, headers.at(0));
            TemplateCLVDragTree->headerItem()->setText(WidthColumn, headers.at(1));
        }
    }
    TDialogBaseForm::showEvent(event);
}

QString TSelectColumnsDialogBaseForm::ColumnName(const QTreeWidgetItem *row)
{
    // Empty for a row loaded by number, as LoadTemplate stores either a name or a number, not
    // both.
    return row->data(CheckColumn, ColumnNameRole).toString();
}

int TSelectColumnsDialogBaseForm::ColumnId(const QTreeWidgetItem *row)
{
    // Zero for a row loaded by name, because toInt() of a missing value is 0.
    return row->data(CheckColumn, ColumnIdRole).toInt();
}

QString TSelectColumnsDialogBaseForm::DisplayName(const QTreeWidgetItem *row)
{
    return row->data(CheckColumn, DisplayNameRole).toString();
}

void TSelectColumnsDialogBaseForm::SetDisplayName(QTreeWidgetItem *row, const QString &name)
{
    row->setData(CheckColumn, DisplayNameRole, name);
}

int TSelectColumnsDialogBaseForm::ColumnWidth(const QTreeWidgetItem *row)
{
    return row->data(CheckColumn, WidthRole).toInt();
}

// Replaces the rows with the columns of the file. m_templateFile is not set here: the constructor
// and loadOrSave set it beforehand, and showFileName displays that member, not the argument.
void TSelectColumnsDialogBaseForm::LoadTemplate(const QString &fileName)
{
    // Built only when titles are looked up by column name; with TitleOfNumber the setup supplies
    // them from the number.
    std::optional<TColumnTranslator> translator;
    if (!m_setup.TitleOfNumber)
        translator.emplace();
    // Read before the tree is cleared, so an exception thrown here leaves the present rows in
    // place.
    const TXMLColumnsTemplateType columns = LoadColumnsTemplate(fileName);
    m_description = columns.Description();
    showFileName();
    // Filling the rows sends itemChanged again and again. The flag makes checkedChanged skip
    // these, and OK is set once after the loop.
    m_loading = true;
    TemplateCLVDragTree->clear();
    for (int i = 0; i < columns.Count(); ++i) {
        const TXMLColumnType column = columns.Column(i);
        QTreeWidgetItem *row = TemplateCLVDragTree->AddNode(TDragTreeNode());
        // A column is shown or not: two states.
        row->setFlags(row->flags() & ~(Qt::ItemIsUserTristate | Qt::ItemIsAutoTristate));
        if (translator) {
            row->setData(CheckColumn, ColumnNameRole, column.Name());
            row->setData(CheckColumn, DisplayNameRole, translator->GetDisplayName(column.Name()));
        } else {
            const int id = column.Id();
            row->setData(CheckColumn, ColumnIdRole, id);
            row->setData(CheckColumn, DisplayNameRole, m_setup.TitleOfNumber(id));
        }
        row->setData(CheckColumn, WidthRole, column.Width());
        // Only the value 1 counts as visible. A column with 2 loads unchecked and is written back
        // as 0.
        row->setCheckState(CheckColumn, column.Visible() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    TemplateCLVDragTree->SetMaxItemIndex(columns.Count());
    m_loading = false;
    if (m_setup.OkNeedsACheckedColumn)
        OKButton->setEnabled(TemplateCLVDragTree->AnyChecked());
    // Run directly so that the move actions and the spin edit match the new rows even if the tree
    // reported no change of selection.
    selectionChanged();
}

// Writes the rows to m_templateFile, which must already name the target. Rows identified by number
// store width, number and visibility; the others also store both names, and the template then
// carries a description, a version and, if its kind has one, an id.
void TSelectColumnsDialogBaseForm::SaveTemplate()
{
    TXMLColumnsTemplateType columns = NewColumnsTemplate();
    const bool playerFile = bool(m_setup.TitleOfNumber);
    if (!playerFile) {
        // The writer puts characters its declared encoding lacks as character
        // references, so the file says what it holds.
        const QString id = ColumnsTemplateKindId(m_setup.Kind);
        if (!id.isEmpty())
            columns.SetId(id);
        // The description from the last load, or the one chosen when saving, so a plain save does
        // not lose it.
        columns.SetDescription(m_description);
        columns.SetVersion(CurrentColumnsTemplateVersion());
    }
    for (int i = 0; i < TemplateCLVDragTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(i);
        TXMLColumnType column = columns.Add();
        if (playerFile) {
            column.SetWidth(ColumnWidth(row));
            column.SetId(ColumnId(row));
        } else {
            column.SetDisplayname(DisplayName(row));
            column.SetName(ColumnName(row));
            column.SetWidth(ColumnWidth(row));
        }
        column.SetVisible(row->checkState(CheckColumn) == Qt::Checked ? 1 : 0);
    }
    WriteColumnsTemplate(columns, m_templateFile);
}

void TSelectColumnsDialogBaseForm::showFileName()
{
    // The label exists only when the user can choose a template; it shows the name without the
    // folder.
    if (TemplateFilenameLabel)
        TemplateFilenameLabel->setText(QFileInfo(m_templateFile).fileName());
}

void TSelectColumnsDialogBaseForm::updateActions()
{
    // With five rows and rows 1 and 4 selected (counted from 0), Up is enabled as 1 > 0. Down is
    // disabled if it follows the last selected row, as 4 < 4 fails, and enabled if it follows the
    // first, as 1 < 4. With nothing selected the index is negative and both are disabled.
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    const int below = m_setup.DownFollowsLastSelected ? TemplateCLVDragTree->LastSelectedIndex() : first;
    actUp->setEnabled(first > 0);
    actDown->setEnabled(below >= 0 && below < TemplateCLVDragTree->topLevelItemCount() - 1);
}

void TSelectColumnsDialogBaseForm::selectionChanged()
{
    updateActions();
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    WidthSpinEdit->SetControlEnabled(first >= 0);
    if (m_setup.RuledLook)
        WidthSpinEdit->SetSpinColor(palette().color(first >= 0 ? QPalette::Base : QPalette::Button));
    // The disabled spin edit keeps its last number. Returning here also leaves m_loading alone,
    // which matters if the selection changes while LoadTemplate is clearing the tree with the flag
    // set.
    if (first < 0)
        return;
    // Should loading the value report a change, widthChanged ignores it and does not write the
    // width back.
    m_loading = true;
    WidthSpinEdit->LoadValue(ColumnWidth(TemplateCLVDragTree->topLevelItem(first)));
    m_loading = false;
}

void TSelectColumnsDialogBaseForm::widthChanged()
{
    // With several rows selected, only the first gets the new width, the same row whose width
    // selectionChanged displayed.
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    if (m_loading || first < 0)
        return;
    QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(first);
    row->setData(CheckColumn, WidthRole, WidthSpinEdit->Value());
    // The width is stored on CheckColumn but drawn in WidthColumn, so the view is told to repaint.
    TemplateCLVDragTree->viewport()->update();
}

void TSelectColumnsDialogBaseForm::checkedChanged()
{
    // itemChanged also arrives for a new width, not just for a check mark. Looking at all rows
    // again gives the right answer in both cases.
    if (!m_loading && m_setup.OkNeedsACheckedColumn)
        OKButton->setEnabled(TemplateCLVDragTree->AnyChecked());
}

void TSelectColumnsDialogBaseForm::move(bool up)
{
    if (up)
        TemplateCLVDragTree->MoveSelectionUp();
    else
        TemplateCLVDragTree->MoveSelectionDown();
    if (m_setup.CentreAfterMove) {
        // topLevelItem returns null for an index outside the tree, so with nothing selected there
        // is no scrolling.
        if (QTreeWidgetItem *row =
                TemplateCLVDragTree->topLevelItem(TemplateCLVDragTree->FirstSelectedIndex()))
            TemplateCLVDragTree->scrollToItem(row, QAbstractItemView::PositionAtCenter);
    }
    // A move can leave the same rows selected, in which case no selection signal comes, yet a row
    // that reached the top or the bottom must lose its action.
    updateActions();
}

void TSelectColumnsDialogBaseForm::loadOrSave(bool save)
{
    QString path;
    QString description;
    // Fills in path and description. When it returns false, the template file, its description and
    // the rows all stay as they were.
    if (!m_setup.ChooseTemplate(this, save, path, description))
        return;
    // Set before either branch, because showFileName and SaveTemplate both read it.
    m_templateFile = path;
    try {
        if (save) {
            // Only saving uses the chosen description; loading takes the one in the file.
            m_description = description;
            showFileName();
            SaveTemplate();
        } else {
            LoadTemplate(path);
        }
    } catch (const EColumnTemplateError &e) {
        // A template error ends in a message and the dialog stays open. Exceptions of other types
        // are not caught here.
        MessageService::ShowError(e.message());
    }
}
