/*
 * Lets the user choose which tag fields the editor shows and group them into tabs, all stored as a
 * template file. The arrangement lives in m_model; the combo box and the two trees are only views
 * that are refilled from it. A command changes the model first and then calls showTabs and
 * tabChanged, or showFields alone, which end by setting the enabled state of the commands. While a
 * view is refilled m_showing is true, so that its signals do not act on a half-filled view. Tree
 * rows double as indexes into the model's field lists.
 */
#include "TagEditorAdjustWizardPageFrameUnit.h"

#include "TagEditorTools.h"

#include "tageditor/core/DTETemplateFiles.h"
#include "tageditor/core/DTETemplateHandlerUnit.h"
#include "tageditor/core/DTETemplateManagerUnit.h"
#include "tageditor/core/ITagEditorUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/LoggerUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The default passed is an empty string, so unlike the captions built in this page these texts
// have no English wording to fall back on.
QString tagEditorText(int id)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor"), id, QString());
}

// Wrapping is on by default, which makes a label's height depend on its width; minimumSizeHint
// allows for that. Captions that share a row with a control switch it off again.
QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *result = new QLabel(QLatin1String(caption), parent);
    result->setObjectName(QLatin1String(name));
    result->setWordWrap(true);
    return result;
}

// Through the default action the button takes over the action's caption and enabled state, so the
// update methods only have to deal with actions.
QToolButton *commandButton(QWidget *parent, const char *name, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The tree is used as a flat list with one column. Extended selection lets several fields be
// added, removed or moved at once, and uniform row heights spare Qt from measuring each row.
QTreeWidget *fieldTree(QWidget *parent, const char *name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setColumnCount(1);
    tree->setHeaderLabels({QStringLiteral("Item")});
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->header()->setStretchLastSection(true);
    return tree;
}

// Each tag kind a field can be written to, in the order the label names them.
constexpr std::pair<TTagFlagIndex, const char *> kTagKinds[] = {
    {tfID3v1, "ID3v1"}, {tfID3v2, "ID3v2"}, {tfOgg, "Ogg"}, {tfLyrics, "Lyrics"}};

} // namespace

// buildControls has to come first, since all later steps use its widgets and actions.
// LoadTemplate, reached through startingTemplate, can throw, and nothing here catches that, so the
// error reaches whoever creates the page.
TTagEditorAdjustWizardPageFrame::TTagEditorAdjustWizardPageFrame(QWidget *owner)
    : TAbstractWizardPageFrame(owner), m_fieldNames(std::make_unique<TTEFieldNameTranslator>())
{
    setObjectName(QStringLiteral("TagEditorAdjustWizardPageFrame"));
    buildControls();
    TRegZelvar settings;
    SkipStepCheckBox->setChecked(settings.GetDynamicSkipSecondStep());
    startingTemplate();
    updateTabButtons();
    updateFieldButtons();
    UnusedInfoLabel->clear();
    ActiveInfoLabel->clear();
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

// Stores the check box however the wizard was closed. The child widgets are deleted only after
// this body, by the base class, so the box can still be read.
TTagEditorAdjustWizardPageFrame::~TTagEditorAdjustWizardPageFrame()
{
    // A destructor cannot hand the error on; the flag is only a convenience.
    try {
        TRegZelvar settings;
        settings.SetDynamicSkipSecondStep(SkipStepCheckBox->isChecked());
    } catch (const std::exception &e) {
        Log(QStringLiteral("Tag editor: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
    }
}

// Creates one command as a direct child of the page, where Action() finds it by name. The handler
// is a member function pointer, so all commands share the error handling in this lambda and the
// handlers can simply let exceptions pass.
QAction *TTagEditorAdjustWizardPageFrame::addCommand(const char *name, const char *caption,
                                                     const char *category,
                                                     void (TTagEditorAdjustWizardPageFrame::*handler)())
{
    auto *action = new QAction(QLatin1String(caption), this);
    action->setObjectName(QLatin1String(name));
    action->setProperty("category", QLatin1String(category));
    connect(action, &QAction::triggered, this, [this, handler] {
        // The page's commands end here: what fails is shown, never thrown into the loop.
        try {
            (this->*handler)();
        } catch (const ETemplateError &e) {
            MessageService::ShowError(e.message());
        } catch (const std::exception &e) {
            MessageService::ShowError(QString::fromLocal8Bit(e.what()));
        }
    });
    return action;
}

// Null for an unknown name. The update methods use the result without a test, so renaming a
// command in buildControls means renaming it there as well.
QAction *TTagEditorAdjustWizardPageFrame::Action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

bool TTagEditorAdjustWizardPageFrame::SkipStep() const
{
    return SkipStepCheckBox->isChecked();
}

// The height is worked out at the smallest width, where the wrapped texts need the most lines. The
// frame is added on both sides, so a frame 1 wide adds 2 to the width and 2 to the height.
QSize TTagEditorAdjustWizardPageFrame::minimumSizeHint() const
{
    const QWidget *content = Content();
    QSize needed = content->minimumSizeHint();
    // The wrapped texts above the lists are as tall as they are at that width.
    if (content->hasHeightForWidth())
        needed.setHeight(qMax(needed.height(), content->heightForWidth(needed.width())));
    return needed + QSize(2 * frameWidth(), 2 * frameWidth());
}

// The actions are made before the layout because each button takes its action when it is built.
// The widgets are connected last, when both trees and all actions exist.
void TTagEditorAdjustWizardPageFrame::buildControls()
{
    using P = TTagEditorAdjustWizardPageFrame;
    QAction *newTab = addCommand("actNewTab", "New...", "Tabs", &P::newTab);
    QAction *renameTab = addCommand("actRenameTab", "Rename", "Tabs", &P::renameTab);
    QAction *deleteTab = addCommand("actDeleteTab", "Delete", "Tabs", &P::deleteTab);
    QAction *tabUp = addCommand("actMoveTabUp", "Up", "Tabs", &P::moveTabUp);
    QAction *tabDown = addCommand("actMoveTabDown", "Down", "Tabs", &P::moveTabDown);
    QAction *loadTemplate = addCommand("actLoadTemplate", "Load Template", "", &P::loadTemplateFromChooser);
    QAction *saveTemplate = addCommand("actSaveTemplate", "Save Template", "", &P::saveTemplateFromChooser);
    QAction *pictures = addCommand("actPictureFormats", "Picture Formats", "", &P::pictureFormats);
    QAction *up = addCommand("actMoveUp", "Up", "Fields", &P::moveUp);
    QAction *down = addCommand("actMoveDown", "Down", "Fields", &P::moveDown);
    QAction *removeSelected =
        addCommand("actRemoveSelected", "< Remove Selected", "Fields", &P::removeSelected);
    QAction *addSelected = addCommand("actAddSelected", "Add Selected >", "Fields", &P::addSelected);
    QAction *addAll = addCommand("actAddAll", "Add All >>", "Fields", &P::addAll);
    QAction *removeAll = addCommand("actRemoveAll", "<< Remove All", "Fields", &P::removeAll);
    up->setEnabled(false);
    down->setEnabled(false);

    QWidget *content = Content();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(label(content, "Label1", "Select which tag fields you would like to use."));
    layout->addWidget(label(content, "Label2", "You can create tabs to group the fields."));
    layout->addWidget(
        label(content, "Label3",
              "Tabs will help you to organize the tag contents so that you can work more efficient "
              "with your tagging."));

    auto *tabRow = new QHBoxLayout;
    QLabel *tabsLabel = label(content, "TabsLabel", "&Tabs:");
    // A wrapping label could break into two lines when the row gets narrow.
    tabsLabel->setWordWrap(false);
    TabsComboBox = new QComboBox(content);
    TabsComboBox->setObjectName(QStringLiteral("TabsComboBox"));
    TabsComboBox->setEditable(false);
    tabsLabel->setBuddy(TabsComboBox);
    tabRow->addWidget(tabsLabel);
    tabRow->addWidget(TabsComboBox, 1);
    tabRow->addWidget(commandButton(content, "NewTabButton", newTab));
    tabRow->addWidget(commandButton(content, "RenameTabButton", renameTab));
    tabRow->addWidget(commandButton(content, "DeleteTabButton", deleteTab));
    tabRow->addWidget(commandButton(content, "TabUpButton", tabUp));
    tabRow->addWidget(commandButton(content, "TabDownButton", tabDown));
    layout->addLayout(tabRow);

    auto *lists = new QHBoxLayout;
    auto *unusedColumn = new QVBoxLayout;
    unusedColumn->addWidget(label(content, "UnusedLabel", "Unused Fields"));
    UnusedFieldsTree = fieldTree(content, "UnusedFieldsTree");
    unusedColumn->addWidget(UnusedFieldsTree, 1);
    UnusedInfoLabel = label(content, "UnusedInfoLabel", "");
    unusedColumn->addWidget(UnusedInfoLabel);

    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    buttonColumn->addWidget(commandButton(content, "AddSelectedButton", addSelected));
    buttonColumn->addWidget(commandButton(content, "AddAllButton", addAll));
    buttonColumn->addWidget(commandButton(content, "RemoveSelectedButton", removeSelected));
    buttonColumn->addWidget(commandButton(content, "RemoveAllButton", removeAll));
    buttonColumn->addStretch(1);

    auto *activeColumn = new QVBoxLayout;
    activeColumn->addWidget(label(content, "ActiveLabel", "Active Fields"));
    ActiveFieldsTree = fieldTree(content, "ActiveFieldsTree");
    activeColumn->addWidget(ActiveFieldsTree, 1);
    auto *upDown = new QHBoxLayout;
    upDown->addWidget(commandButton(content, "FieldUpButton", up));
    upDown->addWidget(commandButton(content, "FieldDownButton", down));
    activeColumn->addLayout(upDown);
    ActiveInfoLabel = label(content, "ActiveInfoLabel", "");
    activeColumn->addWidget(ActiveInfoLabel);

    // Both tree columns have stretch 1 and share the width equally, while the buttons between them
    // get no stretch.
    lists->addLayout(unusedColumn, 1);
    lists->addLayout(buttonColumn);
    lists->addLayout(activeColumn, 1);
    layout->addLayout(lists, 1);

    auto *templateRow = new QHBoxLayout;
    QLabel *activeTemplate = label(content, "ActiveTemplateLabel", "Active Template:");
    activeTemplate->setWordWrap(false);
    templateRow->addWidget(activeTemplate);
    TemplateNameLabel = label(content, "TemplateNameLabel", "");
    templateRow->addWidget(TemplateNameLabel, 1);
    layout->addLayout(templateRow);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(commandButton(content, "LoadTemplateButton", loadTemplate));
    bottom->addWidget(commandButton(content, "SaveTemplateButton", saveTemplate));
    bottom->addWidget(commandButton(content, "PictureFormatsButton", pictures));
    bottom->addStretch(1);
    SkipStepCheckBox = new QCheckBox(QStringLiteral("Do not show this step again"), content);
    SkipStepCheckBox->setObjectName(QStringLiteral("SkipStepCheckBox"));
    bottom->addWidget(SkipStepCheckBox);
    layout->addLayout(bottom);

    // The guard keeps refills from being taken for a choice by the user; code that refills the box
    // calls tabChanged itself.
    connect(TabsComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing)
            tabChanged(index);
    });
    connect(ActiveFieldsTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_showing)
            updateFieldButtons();
    });
    connect(UnusedFieldsTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_showing)
            updateFieldButtons();
    });
    // A double click goes through the action, and trigger() does nothing on a disabled one, so the
    // rules in updateFieldButtons hold here too.
    connect(ActiveFieldsTree, &QTreeWidget::itemDoubleClicked, removeSelected, &QAction::trigger);
    connect(UnusedFieldsTree, &QTreeWidget::itemDoubleClicked, addSelected, &QAction::trigger);
}

// --- templates ------------------------------------------------------------------

void TTagEditorAdjustWizardPageFrame::startingTemplate()
{
    // Tries the template used last, then the shipped one when that setting is empty or its file is
    // gone, and at last a generated one.
    TRegZelvar settings;
    QString path = settings.GetDynamicLastTemplate();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = DTETemplateFiles::ShippedTemplate();
    // Without any template the built-in default still opens the editor.
    if (!QFileInfo(path).isFile())
        path = DTETemplateFiles::WriteGeneratedTemplate();
    LoadTemplate(path);
}

void TTagEditorAdjustWizardPageFrame::LoadTemplate(const QString &fileName)
{
    // A file that does not parse fails here, before anything is copied or changed.
    LoadDTETemplate(fileName);
    // From here on only the path returned by WritableCopy is used, so the upgrade and later saves
    // go there and not to fileName.
    const QString writable = DTETemplateFiles::WritableCopy(fileName);
    TDTETemplateManager::UpgradeFile(writable);
    // Read into a local first: if the upgrade or this load throws, the members, the model and the
    // display still hold the earlier template.
    const TDTETemplateContent content = TDTETemplateContent::Load(writable, *m_fieldNames);
    m_templateFileName = writable;
    m_templateDescription = content.Description;
    m_model.Load(content);
    showTabs();
    // Called by hand because showTabs suppresses the combo box's signal; without it the trees
    // would keep showing the earlier template's fields.
    tabChanged(m_model.SelectedTab());
    showTemplateName();
    // Done last, so a template that failed to load is not remembered for the next start.
    TRegZelvar().SetDynamicLastTemplate(writable);
}

void TTagEditorAdjustWizardPageFrame::SaveTemplate(const QString &fileName, const QString &description)
{
    // The members are set only after Save has returned, so a failed save keeps the earlier name.
    // SaveCurrentTemplate passes the members themselves by reference, which works because fileName
    // is used here before m_templateFileName is assigned.
    const QString target = m_model.Content(description).Save(DTETemplateFiles::WritableCopy(fileName));
    m_templateFileName = target;
    m_templateDescription = description;
    showTemplateName();
    TRegZelvar().SetDynamicLastTemplate(target);
}

void TTagEditorAdjustWizardPageFrame::SaveCurrentTemplate()
{
    SaveTemplate(m_templateFileName, m_templateDescription);
}

// Shows the file name without its folder. With a description the label reads like "My.xyz (Short
// list)"; without one, a translated text with the name filled in is used.
void TTagEditorAdjustWizardPageFrame::showTemplateName()
{
    const QString name = QFileInfo(m_templateFileName).fileName();
    if (m_templateDescription.isEmpty())
        TemplateNameLabel->setText(FormatLogText(tagEditorText(5), {name}));
    else
        TemplateNameLabel->setText(QStringLiteral("%1 (%2)").arg(name, m_templateDescription));
}

void TTagEditorAdjustWizardPageFrame::loadTemplateFromChooser()
{
    // An empty name means nothing was chosen, and the current template stays. Errors from
    // LoadTemplate are shown by the handler in addCommand.
    const QString fileName = TagEditorTools().OpenTemplate(this);
    if (!fileName.isEmpty())
        LoadTemplate(fileName);
}

void TTagEditorAdjustWizardPageFrame::saveTemplateFromChooser()
{
    QString fileName;
    QString description;
    if (TagEditorTools().SaveTemplate(this, fileName, description) && !fileName.isEmpty())
        SaveTemplate(fileName, description);
}

void TTagEditorAdjustWizardPageFrame::pictureFormats()
{
    // Names are refreshed only when the dialog reports true, and only if the owner is a tag
    // editor; with another owner there is nothing to refresh.
    if (!TagEditorTools().PictureFormats(this))
        return;
    if (auto *editor = dynamic_cast<ITagEditor *>(Owner()))
        editor->RefreshPictureNames();
}

// --- tabs -------------------------------------------------------------------------

bool TTagEditorAdjustWizardPageFrame::askTabName(int captionText, const QString &start, QString &name)
{
    // captionText is a text id for the window title. The name is written only on acceptance and is
    // passed on as typed, even when it is empty.
    QInputDialog query(this);
    query.setObjectName(QStringLiteral("TabNameQuery"));
    query.setInputMode(QInputDialog::TextInput);
    query.setWindowTitle(tagEditorText(captionText));
    query.setLabelText(tagEditorText(7));
    query.setTextValue(start);
    if (query.exec() != QDialog::Accepted)
        return false;
    name = query.textValue();
    return true;
}

void TTagEditorAdjustWizardPageFrame::newTab()
{
    QString name;
    if (!askTabName(6, QString(), name))
        return;
    // The steps shared by the tab commands: change the model, rebuild the combo box, then let
    // tabChanged refresh the fields and buttons for the tab the model now has selected.
    m_model.NewTab(name);
    showTabs();
    tabChanged(m_model.SelectedTab());
}

void TTagEditorAdjustWizardPageFrame::renameTab()
{
    // Without a selected tab the index is -1, which must not reach m_model.Tab() below.
    if (m_model.SelectedTab() < 0)
        return;
    QString name;
    if (!askTabName(12, m_model.Tab(m_model.SelectedTab()).Name, name))
        return;
    m_model.RenameTab(name);
    showTabs();
    tabChanged(m_model.SelectedTab());
}

void TTagEditorAdjustWizardPageFrame::deleteTab()
{
    // The model may refuse the deletion; it then returns false, the user is told, and no view is
    // rebuilt.
    if (!m_model.DeleteTab()) {
        MessageService::ShowInformation(tagEditorText(8));
        return;
    }
    showTabs();
    tabChanged(m_model.SelectedTab());
}

void TTagEditorAdjustWizardPageFrame::moveTabUp()
{
    m_model.MoveTabUp();
    showTabs();
    tabChanged(m_model.SelectedTab());
}

void TTagEditorAdjustWizardPageFrame::moveTabDown()
{
    m_model.MoveTabDown();
    showTabs();
    tabChanged(m_model.SelectedTab());
}

void TTagEditorAdjustWizardPageFrame::showTabs()
{
    // clear() makes the combo box report index -1 and the first addItem reports 0. Unguarded, both
    // would reach tabChanged and overwrite the model's selected tab before setCurrentIndex below
    // reads it.
    m_showing = true;
    TabsComboBox->clear();
    for (int i = 0; i < m_model.TabCount(); ++i)
        TabsComboBox->addItem(m_model.Tab(i).Name);
    TabsComboBox->setCurrentIndex(m_model.SelectedTab());
    m_showing = false;
}

void TTagEditorAdjustWizardPageFrame::tabChanged(int index)
{
    m_model.SelectTab(index);
    // The model has the last word on the selected tab. If it settles on another index than the one
    // asked for, the box is set to match, guarded so that this does not call tabChanged again.
    if (TabsComboBox->currentIndex() != m_model.SelectedTab()) {
        m_showing = true;
        TabsComboBox->setCurrentIndex(m_model.SelectedTab());
        m_showing = false;
    }
    showFields();
    updateTabButtons();
}

// Renaming and deleting need a selected tab; whether a tab can move up or down is for the model to
// answer.
void TTagEditorAdjustWizardPageFrame::updateTabButtons()
{
    const bool selected = m_model.SelectedTab() >= 0;
    Action(QStringLiteral("actRenameTab"))->setEnabled(selected);
    Action(QStringLiteral("actDeleteTab"))->setEnabled(selected);
    Action(QStringLiteral("actMoveTabUp"))->setEnabled(m_model.CanMoveTabUp());
    Action(QStringLiteral("actMoveTabDown"))->setEnabled(m_model.CanMoveTabDown());
}

// --- fields -----------------------------------------------------------------------

QList<int> TTagEditorAdjustWizardPageFrame::selectedRows(const QTreeWidget *tree)
{
    // The rows come out in ascending order, so first() is the topmost and last() the lowest.
    // Hidden rows are skipped but still counted: with row 1 hidden and the two visible rows around
    // it selected, the result is 0 and 2.
    QList<int> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->isSelected() && !item->isHidden())
            rows.append(i);
    }
    return rows;
}

void TTagEditorAdjustWizardPageFrame::showFields(const QList<int> &activeSelection,
                                                 const QList<int> &unusedSelection)
{
    // The model has often changed already while the trees still hold the old rows. Clearing a tree
    // with a selection emits a selection change, and updateFieldButtons would then look up old
    // rows in the new field lists.
    m_showing = true;
    const auto fill = [](QTreeWidget *tree, const QList<TAdjustFieldData> &fields,
                         const QList<int> &selection) {
        // Refills one tree from a field list in the same order, so row n is field n. Selected rows
        // outside the list are skipped.
        tree->clear();
        QList<QTreeWidgetItem *> items;
        for (const TAdjustFieldData &field : fields) {
            auto *item = new QTreeWidgetItem(QStringList{field.DisplayName});
            item->setData(0, Qt::UserRole, field.Code);
            items.append(item);
        }
        tree->addTopLevelItems(items);
        for (int row : selection)
            if (QTreeWidgetItem *item = tree->topLevelItem(row))
                item->setSelected(true);
        // NoUpdate moves the current item, from which keyboard moves start, without reducing a
        // selection of several rows to that one.
        if (!selection.isEmpty())
            tree->setCurrentItem(tree->topLevelItem(selection.first()), 0, QItemSelectionModel::NoUpdate);
    };
    fill(ActiveFieldsTree, m_model.ActiveFields(), activeSelection);
    // Fields not shown are hidden instead of left out, because the rows must stay equal to the
    // indexes in ActiveFields().
    for (int i = 0; i < ActiveFieldsTree->topLevelItemCount(); ++i)
        ActiveFieldsTree->topLevelItem(i)->setHidden(!m_model.IsShown(i));
    fill(UnusedFieldsTree, m_model.UnusedFields(), unusedSelection);
    m_showing = false;
    if (!activeSelection.isEmpty())
        ActiveFieldsTree->scrollToItem(ActiveFieldsTree->topLevelItem(activeSelection.first()),
                                       QAbstractItemView::PositionAtCenter);
    // Has to be called here, since the selection signals were ignored during the refill.
    updateFieldButtons();
}

void TTagEditorAdjustWizardPageFrame::addSelected()
{
    // The rows returned by AddFields are selected in the active tree, and the first of them is
    // scrolled into view.
    showFields(m_model.AddFields(selectedRows(UnusedFieldsTree)));
}

void TTagEditorAdjustWizardPageFrame::addAll()
{
    showFields(m_model.AddAllFields());
}

void TTagEditorAdjustWizardPageFrame::removeSelected()
{
    // The old row numbers mean nothing after the removal, so the trees are refilled with no
    // selection.
    m_model.RemoveFields(selectedRows(ActiveFieldsTree));
    showFields();
}

void TTagEditorAdjustWizardPageFrame::removeAll()
{
    m_model.RemoveAllFields();
    showFields();
}

void TTagEditorAdjustWizardPageFrame::moveUp()
{
    // The selection passes through the model and back: it takes the selected rows and returns
    // those to select after the move. moveDown works the same way.
    showFields(m_model.MoveFieldsUp(selectedRows(ActiveFieldsTree)));
}

void TTagEditorAdjustWizardPageFrame::moveDown()
{
    showFields(m_model.MoveFieldsDown(selectedRows(ActiveFieldsTree)));
}

// The tree and the list must belong together, as a row of one is used as an index into the other.
// Only the first selected field is described: one with the ID3v2 and Ogg flags gives "Supported
// tags: ID3v2, Ogg" in English, and no selection gives an empty text.
QString TTagEditorAdjustWizardPageFrame::supportedTagsText(const QTreeWidget *tree,
                                                           const QList<TAdjustFieldData> &fields) const
{
    const QList<int> selected = selectedRows(tree);
    if (selected.isEmpty())
        return QString();
    const TTagFlags flags = m_fieldNames->GetTagFlags(fields.at(selected.first()).Code);
    QStringList kinds;
    for (const auto &[index, name] : kTagKinds)
        if (flags[index])
            kinds << QLatin1String(name);
    return FormatLogText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Tag Editor Strings"), 22,
                                                                  QStringLiteral("Supported tags: %s")),
                         {kinds.join(QStringLiteral(", "))});
}

// Adding needs a selected tab to receive the fields, while removing needs only a selection or, for
// all, at least one shown field. Up is judged by the topmost selected row and Down by the lowest.
// Both ask the model about shown rows, because hidden ones make the row number alone a poor guide.
void TTagEditorAdjustWizardPageFrame::updateFieldButtons()
{
    const QList<int> active = selectedRows(ActiveFieldsTree);
    const bool hasShown = m_model.ShownCount() > 0;
    const bool tabSelected = m_model.SelectedTab() >= 0;
    Action(QStringLiteral("actAddSelected"))
        ->setEnabled(tabSelected && !selectedRows(UnusedFieldsTree).isEmpty());
    Action(QStringLiteral("actAddAll"))->setEnabled(tabSelected && UnusedFieldsTree->topLevelItemCount() > 0);
    Action(QStringLiteral("actRemoveSelected"))->setEnabled(!active.isEmpty());
    Action(QStringLiteral("actRemoveAll"))->setEnabled(hasShown);
    Action(QStringLiteral("actMoveUp"))
        ->setEnabled(!active.isEmpty() && m_model.HasShownAbove(active.first()));
    Action(QStringLiteral("actMoveDown"))
        ->setEnabled(!active.isEmpty() && m_model.HasShownBelow(active.last()));
    // Relies on the trees matching the model's lists, so this method must not run between a change
    // of the model and the refill in showFields.
    UnusedInfoLabel->setText(supportedTagsText(UnusedFieldsTree, m_model.UnusedFields()));
    ActiveInfoLabel->setText(supportedTagsText(ActiveFieldsTree, m_model.ActiveFields()));
}
