/*
 * Edits a column template as rows of a drag tree: each row keeps its column's name, display name
 * and width as item data, and its check box is the visibility. The constructor builds the widgets
 * and then fills the rows from the template file. Moves, ticks and width changes alter the rows
 * alone until SaveTemplate writes them in their current order. The selection ties the controls
 * together: a change of it decides which move actions are enabled and what the spin box shows, and
 * the spin box writes back to the first selected row.
 */
#include "SelectColumnsDialogBaseForm.h"

#include "ActionImages.h"
#include "ToolFactory.h"

#include "controls/CLVDragTree.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/ImageList.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set as the constructor's last step, so a dialog whose template failed to load never becomes
// reachable through Instance.
TSelectColumnsDialogBaseForm *g_instance = nullptr;

// All three roles are stored on the check column's cell, whichever column displays the value, so
// readers and writers must use CheckColumn with them.
enum Role : int { ColumnNameRole = Qt::UserRole + 10, DisplayNameRole, WidthRole };
enum Column : int { CheckColumn = 0, NameColumn = 1, WidthColumn = 2 };

} // namespace

// The two numberings differ: list kind 1 gives 3, but list kind 3 falls to the default and gives
// 0.
int ColumnTemplateDialogKind(int listKind)
{
    switch (listKind) {
    case 1:
        return 3;
    case 2:
        return 4;
    default:
        return 0;
    }
}

// The two output strings count only when this returns true. The callers in this dialog pass fresh
// locals, so a cancelled choice leaves the current file and description as they were.
bool ChooseColumnTemplate(QWidget *owner, int listKind, bool save, QString &path, QString &description)
{
    return ToolFactory().ChooseTemplate(owner, ColumnTemplateDialogKind(listKind), save, path, description);
}

// The form has to be built before the load, because LoadTemplate writes to the tree, the file
// label and the spin box. An error from the load passes through to the caller.
TSelectColumnsDialogBaseForm::TSelectColumnsDialogBaseForm(QWidget *owner, quint8 kind,
                                                           const QString &templateFile)
    : TDialogBaseForm(owner), m_templateFile(templateFile), m_kind(kind)
{
    Log(QStringLiteral("Init select columns"), LogLevel::Begin);
    buildForm();
    Log(QStringLiteral("File: ") + templateFile, LogLevel::Info);
    LoadTemplate(templateFile);
    Log(QStringLiteral("Init select columns"), LogLevel::End);
    g_instance = this;
}

TSelectColumnsDialogBaseForm::~TSelectColumnsDialogBaseForm()
{
    // Emptied while the form's own members still exist, so a selection change raised by the
    // clearing can still run selectionChanged.
    TemplateCLVDragTree->clear();
    // A later dialog may have taken the pointer over; only the dialog it names may reset it.
    if (g_instance == this)
        g_instance = nullptr;
}

TSelectColumnsDialogBaseForm *TSelectColumnsDialogBaseForm::Instance()
{
    return g_instance;
}

void TSelectColumnsDialogBaseForm::buildForm()
{
    setObjectName(QStringLiteral("SelectColumnsDialogBaseForm"));
    setWindowTitle(QStringLiteral("Select columns"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Select which columns that should be visible and their width"));
    ATTitlePanel->SetCaption(QStringLiteral("You can rearrange the column order by drag 'n' move them"));
    // Read after the title and caption are set, so the hint can take them into account. A panel
    // asking for 60 pixels gives a height of 459.
    resize(536, 399 + ATTitlePanel->sizeHint().height());

    ImageList = new TImageList(16, 16, this);
    ImageList->setObjectName(QStringLiteral("ImageList"));
    // The actions below refer to these images by position: Columns is 0, Up is 1 and Save is 6. A
    // glyph put in the middle shifts the numbers of those after it.
    for (TActionGlyph glyph :
         {TActionGlyph::Columns, TActionGlyph::Up, TActionGlyph::Down, TActionGlyph::Check,
          TActionGlyph::Cross, TActionGlyph::Folder, TActionGlyph::Save})
        ImageList->Add(DrawActionGlyph(glyph, 16));
    // Needs the filled image list. The form owns the action, and the object name given here is
    // also the stem of its button's name in actionButton.
    auto makeAction = [this](const char *name, const char *caption, int image) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setIcon(QIcon(QPixmap::fromImage(ImageList->Image(image))));
        return action;
    };
    actUp = makeAction("actUp", "Move &Up", 1);
    actDown = makeAction("actDown", "Move &Down", 2);
    actAll = makeAction("actAll", "&All", 3);
    actNone = makeAction("actNone", "&None", 4);
    actLoad = makeAction("actLoad", "&Load", 5);
    actSave = makeAction("actSave", "&Save", 6);
    connect(actUp, &QAction::triggered, this, [this] { move(true); });
    connect(actDown, &QAction::triggered, this, [this] { move(false); });
    connect(actLoad, &QAction::triggered, this, &TSelectColumnsDialogBaseForm::load);
    connect(actSave, &QAction::triggered, this, &TSelectColumnsDialogBaseForm::save);
    // No row is selected yet; from here on updateActions decides the state of both.
    actUp->setEnabled(false);
    actDown->setEnabled(false);

    TemplateCLVDragTree = new TCLVDragTree(ClientArea);
    TemplateCLVDragTree->setObjectName(QStringLiteral("TemplateCLVDragTree"));
    TemplateCLVDragTree->setColumnCount(3);
    TemplateCLVDragTree->setHeaderLabels({QString(), QStringLiteral("Column name"), QStringLiteral("Width")});
    // The spare width goes to the name column instead of the last one, so the width column keeps
    // its 75 pixels when the dialog is resized.
    TemplateCLVDragTree->header()->setStretchLastSection(false);
    TemplateCLVDragTree->header()->resizeSection(CheckColumn, 22);
    TemplateCLVDragTree->header()->resizeSection(WidthColumn, 75);
    TemplateCLVDragTree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    TemplateCLVDragTree->setAlternatingRowColors(false);
    TemplateCLVDragTree->setStyleSheet(
        QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(midlight); }"));
    // Cell texts are derived from the row's data, so a change of display name or width needs no
    // second copy as item text. The check column has no text.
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
    // These two go straight to the tree, so they can be connected only once it exists.
    connect(actAll, &QAction::triggered, TemplateCLVDragTree, &TCLVDragTree::CheckAll);
    connect(actNone, &QAction::triggered, TemplateCLVDragTree, &TCLVDragTree::UncheckAll);
    connect(TemplateCLVDragTree, &QTreeWidget::itemSelectionChanged, this,
            &TSelectColumnsDialogBaseForm::selectionChanged);
    // A double click anywhere in the row toggles the visibility, not just one on the check box.
    connect(TemplateCLVDragTree, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *item) {
        item->setCheckState(CheckColumn,
                            item->checkState(CheckColumn) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    Label3 = new QLabel(QStringLiteral("Active Template:"), ClientArea);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    TemplateFilenameLabel = new QLabel(ClientArea);
    TemplateFilenameLabel->setObjectName(QStringLiteral("TemplateFilenameLabel"));
    Label1 = new QLabel(QStringLiteral("The selected column should be"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    WidthSpinEdit = new TCLVSpinEditXP(ClientArea);
    WidthSpinEdit->setObjectName(QStringLiteral("WidthSpinEdit"));
    WidthSpinEdit->SetMinValue(0);
    WidthSpinEdit->SetMaxValue(0);
    WidthSpinEdit->SetValue(0);
    // Without a selected row there is no width to edit, so the box starts disabled and in the
    // button colour, as selectionChanged leaves it when the selection is empty.
    WidthSpinEdit->SetControlEnabled(false);
    WidthSpinEdit->SetSpinColor(palette().color(QPalette::Button));
    WidthSpinEdit->setFixedWidth(70);
    // Connected after the starting values are set, so setting those cannot reach widthChanged.
    connect(WidthSpinEdit, &TCLVSpinEditXP::OnChange, this, &TSelectColumnsDialogBaseForm::widthChanged);
    Label2 = new QLabel(QStringLiteral("pixles wide."), ClientArea);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto *buttons = new QVBoxLayout();
    for (QAction *action : {actUp, actDown, actLoad, actSave, actAll, actNone})
        buttons->addWidget(actionButton(action));
    // Takes up the spare height, which keeps the buttons together at the top beside the tree.
    buttons->addStretch();

    auto *top = new QHBoxLayout();
    // The stretch factor gives extra width to the tree; the button column keeps its own.
    top->addWidget(TemplateCLVDragTree, 1);
    top->addLayout(buttons);
    auto *fileRow = new QHBoxLayout();
    fileRow->addWidget(Label3);
    fileRow->addWidget(TemplateFilenameLabel, 1);
    auto *widthRow = new QHBoxLayout();
    widthRow->addWidget(Label1);
    widthRow->addWidget(WidthSpinEdit);
    widthRow->addWidget(Label2);
    widthRow->addStretch();
    auto *layout = new QVBoxLayout(ClientArea);
    layout->addLayout(top, 1);
    layout->addLayout(fileRow);
    layout->addLayout(widthRow);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ButtonLayout->addWidget(OKButton);
    ButtonLayout->addWidget(CancelButton);
    // Accepting does not write the template: the edited rows reach the file only through
    // SaveTemplate.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The default action supplies the button's text, icon, enabled state and click, so updateActions
// has to touch only the action. An action named actUp gets a button named actUpButton.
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
    // Translation runs on the first showing only. The two header texts are set after the form's
    // translation so that they have the last word, and before the base class handles the event.
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        if (TZvGlobal *global = ZvGlobal()) {
            TemplateCLVDragTree->headerItem()->setText(NameColumn, global->GetMiscText(24));
            TemplateCLVDragTree->headerItem()->setText(WidthColumn, global->GetMiscText(25));
        }
    }
    TDialogBaseForm::showEvent(event);
}

// The name from the template file, which identifies the column; the text shown to the user is
// DisplayName.
QString TSelectColumnsDialogBaseForm::ColumnName(const QTreeWidgetItem *row)
{
    return row->data(CheckColumn, ColumnNameRole).toString();
}

QString TSelectColumnsDialogBaseForm::DisplayName(const QTreeWidgetItem *row)
{
    return row->data(CheckColumn, DisplayNameRole).toString();
}

// Changes the row alone. The name goes into the file with the next SaveTemplate, but LoadTemplate
// does not read it back: it looks the display name up again from the column name.
void TSelectColumnsDialogBaseForm::SetDisplayName(QTreeWidgetItem *row, const QString &name)
{
    row->setData(CheckColumn, DisplayNameRole, name);
}

// A row without a stored width gives 0, as toInt does for an empty value.
int TSelectColumnsDialogBaseForm::ColumnWidth(const QTreeWidgetItem *row)
{
    return row->data(CheckColumn, WidthRole).toInt();
}

void TSelectColumnsDialogBaseForm::LoadTemplate(const QString &fileName)
{
    const TColumnTranslator translator;
    // Read before anything is changed: if this throws, the old rows and description are still in
    // place.
    const TXMLColumnsTemplateType columns = LoadColumnsTemplate(fileName);
    m_description = columns.Description();
    // The label is taken from m_templateFile, which this method does not set, so callers assign it
    // first, as the constructor and load do.
    showFileName();
    TemplateCLVDragTree->clear();
    for (int i = 0; i < columns.Count(); ++i) {
        const TXMLColumnType column = columns.Column(i);
        QTreeWidgetItem *row = TemplateCLVDragTree->AddNode(TDragTreeNode());
        row->setData(CheckColumn, ColumnNameRole, column.Name());
        row->setData(CheckColumn, DisplayNameRole, translator.GetDisplayName(column.Name()));
        row->setData(CheckColumn, WidthRole, column.Width());
        // Only the value 1 counts as visible. A 2 in the file loads unchecked and is written back
        // as 0.
        row->setCheckState(CheckColumn, column.Visible() == 1 ? Qt::Checked : Qt::Unchecked);
    }
    TemplateCLVDragTree->SetMaxItemIndex(columns.Count());
    // Called outright, so the controls match the new rows even if clearing the tree raised no
    // selection signal, as when nothing was selected.
    selectionChanged();
}

void TSelectColumnsDialogBaseForm::SaveTemplate()
{
    // The writer puts characters its declared encoding lacks as character
    // references, so the file says what it holds.
    TXMLColumnsTemplateType columns = NewColumnsTemplate();
    const QString id = ColumnsTemplateKindId(m_kind);
    // A kind without an id leaves the new template's id untouched.
    if (!id.isEmpty())
        columns.SetId(id);
    columns.SetDescription(m_description);
    columns.SetVersion(CurrentColumnsTemplateVersion());
    // The order of the rows is the order of the columns in the file, so this is where moved rows
    // take effect. Unchecked rows are written too and keep their place.
    for (int i = 0; i < TemplateCLVDragTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(i);
        TXMLColumnType column = columns.Add();
        column.SetDisplayname(DisplayName(row));
        column.SetName(ColumnName(row));
        column.SetWidth(ColumnWidth(row));
        column.SetVisible(row->checkState(CheckColumn) == Qt::Checked ? 1 : 0);
    }
    WriteColumnsTemplate(columns, m_templateFile);
}

void TSelectColumnsDialogBaseForm::showFileName()
{
    // Only the name is shown, without the folder.
    TemplateFilenameLabel->setText(QFileInfo(m_templateFile).fileName());
}

void TSelectColumnsDialogBaseForm::updateActions()
{
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    // With five rows, index 0 allows only down, index 4 only up, and 2 allows both. No selection
    // (a negative index) or a single row allows neither.
    actUp->setEnabled(first > 0);
    actDown->setEnabled(first >= 0 && first < TemplateCLVDragTree->topLevelItemCount() - 1);
}

void TSelectColumnsDialogBaseForm::selectionChanged()
{
    updateActions();
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    // The box keeps its last number but is disabled, so it cannot be edited without a row to
    // receive it.
    if (first < 0) {
        WidthSpinEdit->SetControlEnabled(false);
        WidthSpinEdit->SetSpinColor(palette().color(QPalette::Button));
        return;
    }
    WidthSpinEdit->SetControlEnabled(true);
    WidthSpinEdit->SetSpinColor(palette().color(QPalette::Base));
    // Shows the first selected row's width, the same row that widthChanged writes to.
    WidthSpinEdit->SetValue(ColumnWidth(TemplateCLVDragTree->topLevelItem(first)));
}

void TSelectColumnsDialogBaseForm::widthChanged()
{
    const int first = TemplateCLVDragTree->FirstSelectedIndex();
    // The value can change while no row is selected; there is then nothing to store it in.
    if (first < 0)
        return;
    QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(first);
    row->setData(CheckColumn, WidthRole, WidthSpinEdit->Value());
    // The width cell's text comes from the text handler, so a repaint makes the new number appear.
    TemplateCLVDragTree->viewport()->update();
}

void TSelectColumnsDialogBaseForm::move(bool up)
{
    if (up)
        TemplateCLVDragTree->MoveSelectionUp();
    else
        TemplateCLVDragTree->MoveSelectionDown();
    // The moved row has a new index, so it is looked up again. With no selection the index is out
    // of range, topLevelItem gives null and nothing is scrolled.
    if (QTreeWidgetItem *row = TemplateCLVDragTree->topLevelItem(TemplateCLVDragTree->FirstSelectedIndex()))
        TemplateCLVDragTree->scrollToItem(row, QAbstractItemView::PositionAtCenter);
    // The same row may still be selected at another place: one moved from index 1 to 0 must now
    // lose the up action.
    updateActions();
}

void TSelectColumnsDialogBaseForm::load()
{
    QString path;
    QString description;
    if (!ChooseColumnTemplate(this, m_kind, false, path, description))
        return;
    // Must come before LoadTemplate, which shows this name. The description from the dialog is not
    // used here, because LoadTemplate takes the one in the file.
    m_templateFile = path;
    try {
        LoadTemplate(path);
    } catch (const EColumnTemplateError &e) {
        // Handled here because this runs as a slot, and exceptions must not pass through Qt's
        // signal delivery.
        MessageService::ShowError(e.message());
    }
}

void TSelectColumnsDialogBaseForm::save()
{
    QString path;
    QString description;
    if (!ChooseColumnTemplate(this, m_kind, true, path, description))
        return;
    // SaveTemplate takes the path and description from the members, so both are set before it
    // runs.
    m_templateFile = path;
    m_description = description;
    showFileName();
    try {
        SaveTemplate();
    } catch (const EColumnTemplateError &e) {
        MessageService::ShowError(e.message());
    }
}
