/*
 * Builds the settings pages that edit lists and registers them by page number, along with one page
 * of plain switches. Rows live only in the tree widget while the dialog is open: Load fills them
 * from the standard database, the settings store or the file-name-to-tag engine, and Save writes
 * them back. The base list page turns buttons, keys and double clicks into Add, Edit and Remove,
 * which leave the row's content to each page's addRow and editRow. Save order matters: the
 * capitalizer page follows the word replacer, and the switches page writes out the engine lists
 * that the four list pages changed in memory.
 */
#include "SettingsListPages.h"

#include "AppLinkDialogForm.h"
#include "FN2TEditorForm.h"
#include "SettingsForm.h"
#include "SettingsPageWidgets.h"
#include "WordPropsToolBaseForm.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/ICapitalizer.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/ZvGlobal.h"
#include "tools/core/FilenameToTag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace SettingsWidgets;

namespace {

// Fetches a column caption by its number in the SettingsDialog section, handing the English
// wording along with it. Captions with the same number share one text, as 42 and 43 do on the word
// replacer and the replace page.
QString settingsDialogText(int number, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("SettingsDialog"), number,
                                                    QString::fromLatin1(english));
}

// Leaves Load or Save by exception, so nothing after the call runs. A page must therefore put its
// flags and widgets in their final state before calling this.
[[noreturn]] void throwSettingsError(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Collects one column from top to bottom, with empty cells kept as empty strings. Two calls on an
// unchanged list give lists of equal length whose entries match by index, which the replace page
// needs when it saves its two columns.
QStringList columnTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Makes the running program's capitalizer load its words again after a page has stored its values.
// Without a global object or a capitalizer it does nothing, so the pages can also save when no
// main program is around.
void reloadProgramCapitalizer()
{
    TZvGlobal *global = ZvGlobal();
    if (ICapitalizer *capitalizer = global ? global->GetCapitalizer() : nullptr)
        capitalizer->LoadWords();
}

} // namespace

// Prefers the module of the running program and falls back to that of the database GUI context.
// Callers test the result for null and also check the connection before they load.
TStandardDatabaseDataModule *SettingsStandardDatabase()
{
    TZvGlobal *global = ZvGlobal();
    if (TStandardDatabaseDataModule *standard = global ? global->GetStandardDataModule() : nullptr)
        return standard;
    return DatabaseGuiContext().Standard;
}

// ---------------------------------------------------------------- list page

TSettingsListPage::TSettingsListPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
}

// Creates the list and its buttons for a derived page, which must call this in its constructor
// before anything touches List. The returned row already ends in a stretch: the three buttons hold
// positions 0 to 2 and the stretch position 3, so a page that wants a button next to them has to
// insert it at 3.
QHBoxLayout *TSettingsListPage::createList(QLayout *layout, const QString &listName,
                                           const QStringList &captions)
{
    List = new QTreeWidget(this);
    List->setObjectName(listName);
    List->setRootIsDecorated(false);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setColumnCount(int(captions.size()));
    List->setHeaderLabels(captions);
    List->header()->setStretchLastSection(true);
    // Both filters are needed: key presses arrive at the list itself, mouse events at its
    // viewport.
    List->installEventFilter(this);
    List->viewport()->installEventFilter(this);
    layout->addWidget(List);

    auto *row = new QHBoxLayout;
    AddButton = PushButton(this, row, "AddButton", QStringLiteral("Add..."));
    EditButton = PushButton(this, row, "EditButton", QStringLiteral("Edit..."));
    RemoveButton = PushButton(this, row, "RemoveButton", QStringLiteral("Remove"));
    row->addStretch(1);
    layout->addItem(row);

    connect(AddButton, &QPushButton::clicked, this, &TSettingsListPage::Add);
    connect(EditButton, &QPushButton::clicked, this, &TSettingsListPage::Edit);
    connect(RemoveButton, &QPushButton::clicked, this, &TSettingsListPage::Remove);
    connect(List, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    return row;
}

// Goes by the current item rather than the selection, because Edit and Remove act on the current
// item as well.
void TSettingsListPage::updateButtons()
{
    const bool focused = List->currentItem() != nullptr;
    EditButton->setEnabled(focused);
    RemoveButton->setEnabled(focused);
}

// Ends a Load with no row chosen, so that Enter adds and Edit and Remove stay off until the user
// picks a row. Qt keeps the selection and the current item apart, so both are reset. The buttons
// are refreshed by hand because no change signal comes when the current item was already null.
void TSettingsListPage::clearFocusedRow()
{
    List->clearSelection();
    List->setCurrentItem(nullptr);
    updateButtons();
}

// Runs the page's addRow and then refreshes whatever depends on the rows. rowsChanged also runs
// after a cancelled dialog, since addRow reports no result, so an override must cope with an
// unchanged list.
void TSettingsListPage::Add()
{
    // Keys, menu items and direct calls get here without passing the Add button's own state.
    // isEnabled is also false when the whole page is disabled, so a page that could not load takes
    // no new rows.
    if (!List->isEnabled())
        return;
    addRow();
    rowsChanged();
    updateButtons();
}

void TSettingsListPage::Edit()
{
    if (!List->isEnabled())
        return;
    // With no current row there is nothing to edit, and the call only refreshes the buttons.
    if (QTreeWidgetItem *item = List->currentItem()) {
        editRow(item);
        rowsChanged();
    }
    updateButtons();
}

void TSettingsListPage::Remove()
{
    if (!List->isEnabled())
        return;
    if (QTreeWidgetItem *item = List->currentItem()) {
        // Deleting a tree item also takes it out of its tree, so rowsChanged already sees the
        // shorter list. The stored data stays as it is until the page is saved.
        delete item;
        rowsChanged();
    }
    updateButtons();
}

// Asks for one line of text, with the caller's text as the preset. An empty answer counts as a
// cancel: the result is false and the caller's text stays unchanged, so a caller that gets true
// has at least one character.
bool TSettingsListPage::askText(TInputBox kind, QString &text)
{
    const auto engine = TTranslationEngine::Create();
    const bool add = kind == TInputBox::Add;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("WordInputBox"));
    // The kind only picks the wording: texts 1 and 2 serve as title and label for adding, 5 and 6
    // for editing.
    box.setWindowTitle(add ? engine->GetText(QStringLiteral("WordReplacerToolBaseForm"), 1)
                           : engine->GetText(QStringLiteral("WordReplacerToolBaseForm"), 5));
    box.setLabelText(add ? engine->GetText(QStringLiteral("WordReplacerToolBaseForm"), 2)
                         : engine->GetText(QStringLiteral("WordReplacerToolBaseForm"), 6));
    box.setTextValue(text);
    if (box.exec() != QDialog::Accepted || box.textValue().isEmpty())
        return false;
    text = box.textValue();
    return true;
}

// Gives the list its keyboard and double-click handling. Returning true consumes the event, so the
// tree does not act on it a second time; other events go on to the base class.
bool TSettingsListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (List && watched == List && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric keypad comes with the keypad modifier, so that one is let through.
        // Combinations such as Ctrl+Delete do not match and keep their usual meaning.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                List->currentItem() ? Edit() : Add();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                Remove();
                return true;
            }
        }
    }
    if (List && watched == List->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event comes from the viewport, so its position is already in the coordinates itemAt
        // expects. A hit row is made current first because Edit works on the current item. A
        // double click on empty space adds a row only if no row is current; otherwise it is
        // swallowed without effect.
        if (QTreeWidgetItem *item = List->itemAt(mouse->position().toPoint())) {
            List->setCurrentItem(item);
            Edit();
        } else if (!List->currentItem()) {
            Add();
        }
        return true;
    }
    return TSettingsPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------- applications (4)

TAppLinksSettingsPage::TAppLinksSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsListPage(context, parent)
{
    setObjectName(QStringLiteral("ApplicationsTS"));
    auto *layout = PageLayout(this);
    QHBoxLayout *buttons =
        createList(layout, QStringLiteral("AppListView"),
                   {QString(), settingsDialogText(38, "Name"), settingsDialogText(39, "Application"),
                    settingsDialogText(40, "Parameters"), settingsDialogText(41, "Default")});
    // Column 0 carries just the program's icon, so its width is fixed. With the widths set below,
    // the first four columns take 28 + 130 + 150 + 110 = 418 pixels, and the stretched last one
    // gets the rest.
    List->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    List->header()->resizeSection(0, 28);
    // The default mark's column stays in sight.
    List->setColumnWidth(1, 130);
    List->setColumnWidth(2, 150);
    List->setColumnWidth(3, 110);
    SetDefaultButton = PushButton(this, buttons, "SetDefaultButton", QStringLiteral("Set As Default"));
    // After the three list buttons, before the stretch.
    buttons->insertWidget(3, SetDefaultButton);
    WrappedLabel(
        this, layout, "DefaultNoteLabel",
        QStringLiteral("You cannot use an external application containing %files% or %wafiles% as a "
                       "default double-click action, since when a file is double-clicked a selection "
                       "with multiple files is released."));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("AppPopupMenu"));
    QAction *add = PopupMenu->addAction(QStringLiteral("Add..."));
    add->setObjectName(QStringLiteral("miAddApp"));
    QAction *edit = PopupMenu->addAction(QStringLiteral("Edit..."));
    // updateButtons looks up this action and the remove action by object name, so a new name has
    // to be changed there too.
    edit->setObjectName(QStringLiteral("miEditApp"));
    PopupMenu->addSeparator();
    QAction *remove = PopupMenu->addAction(QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("miRemoveApp"));
    connect(add, &QAction::triggered, this, &TSettingsListPage::Add);
    connect(edit, &QAction::triggered, this, &TSettingsListPage::Edit);
    connect(remove, &QAction::triggered, this, &TSettingsListPage::Remove);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is relative to the viewport, so the viewport has to
    // do the mapping; mapping from the list itself would shift the menu by the header's height.
    connect(List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu->popup(List->viewport()->mapToGlobal(at)); });
    connect(SetDefaultButton, &QPushButton::clicked, this, &TAppLinksSettingsPage::SetAsDefault);
    updateButtons();
}

// Empties the page first, then opens it only with a connected database. Icons and default marks
// are not set row by row; the closing rowsChanged call derives them for the finished list.
void TAppLinksSettingsPage::Load()
{
    List->clear();
    Images.clear();
    TStandardDatabaseDataModule *standard = SettingsStandardDatabase();
    // Without the standard database (no main window around) the list stays shut.
    m_loaded = standard && standard->IsConnected();
    setEnabled(m_loaded);
    if (m_loaded) {
        QList<AppLinks::TAppLink> links;
        QString error;
        if (!AppLinks::ReadLinks(standard->ADOConnection(), links, &error)) {
            // Cleared before the exception leaves, so that a later Save does not replace the
            // stored links with this empty list.
            m_loaded = false;
            setEnabled(false);
            throwSettingsError(QStringLiteral("The external applications cannot be read: ") + error);
        }
        for (const AppLinks::TAppLink &link : links)
            appendRow(link);
    }
    rowsChanged();
    clearFocusedRow();
}

// Hands over the complete list in row order, including rows the user never touched. A page that
// did not load returns early and leaves the stored links alone.
void TAppLinksSettingsPage::Save()
{
    TStandardDatabaseDataModule *standard = SettingsStandardDatabase();
    if (!m_loaded || !standard)
        return;
    QString error;
    if (!AppLinks::WriteLinks(standard->ADOConnection(), Links(), &error))
        throwSettingsError(QStringLiteral("The external applications cannot be stored: ") + error);
}

// Turns the rows back into links. The id and the default flag come from the data roles of column
// 0, not from visible text, so the star in column 4 is display only and never read back.
QList<AppLinks::TAppLink> TAppLinksSettingsPage::Links() const
{
    QList<AppLinks::TAppLink> links;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = List->topLevelItem(i);
        AppLinks::TAppLink link;
        link.Name = item->text(1);
        link.Program = item->text(2);
        link.Parameters = item->text(3);
        link.Id = item->data(0, IdRole).toInt();
        link.IsDefault = item->data(0, DefaultRole).toBool();
        links << link;
    }
    return links;
}

// Creating the item with the list as parent appends it and gives the list ownership. The row has
// no icon or default mark yet, so the caller's path must end in rowsChanged.
QTreeWidgetItem *TAppLinksSettingsPage::appendRow(const AppLinks::TAppLink &link)
{
    auto *item = new QTreeWidgetItem(List);
    item->setData(0, IdRole, link.Id);
    item->setData(0, DefaultRole, link.IsDefault);
    showRow(item, link.Name, link.Program, link.Parameters);
    return item;
}

// Writes just the three text columns. An edited row therefore keeps its id and default flag.
void TAppLinksSettingsPage::showRow(QTreeWidgetItem *item, const QString &name, const QString &program,
                                    const QString &parameters)
{
    item->setText(1, name);
    item->setText(2, program);
    item->setText(3, parameters);
}

// Derives star and bold type from each row's default flag. Rows without the flag are reset as
// well, which clears the mark from the former default row.
void TAppLinksSettingsPage::showDefaultMarks()
{
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = List->topLevelItem(i);
        const bool isDefault = item->data(0, DefaultRole).toBool();
        item->setText(4, isDefault ? QStringLiteral("*") : QString());
        QFont font = List->font();
        font.setBold(isDefault);
        for (int column = 0; column < List->columnCount(); ++column)
            item->setFont(column, font);
    }
}

void TAppLinksSettingsPage::addRow()
{
    QString name;
    QString program;
    QString parameters;
    if (TAppLinkDialogForm::Execute(name, program, parameters, this) != QDialog::Accepted)
        return;
    AppLinks::TAppLink link;
    link.Name = name;
    link.Program = program;
    link.Parameters = parameters;
    // Making the new row current also triggers the button update, so it can be edited or removed
    // at once.
    List->setCurrentItem(appendRow(link));
}

// The dialog works on copies, so a cancelled edit leaves the row as it was.
void TAppLinksSettingsPage::editRow(QTreeWidgetItem *item)
{
    QString name = item->text(1);
    QString program = item->text(2);
    QString parameters = item->text(3);
    if (TAppLinkDialogForm::Execute(name, program, parameters, this) == QDialog::Accepted)
        showRow(item, name, program, parameters);
}

// Rebuilds the icons from the program paths after a load, addition, edit or removal, keeping image
// index and row index equal. With rows 0, 1 and 2, removing row 1 turns the old row 2 into row 1,
// and its image index follows.
void TAppLinksSettingsPage::rowsChanged()
{
    Images.clear();
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = List->topLevelItem(i);
        // This must add exactly one image per call, even for a program without an icon of its own,
        // because the row reads its image back at index i.
        AddFileIconToImageList(item->text(2), Images);
        item->setData(0, ImageIndexRole, i);
        item->setIcon(0, Images.at(i));
    }
    showDefaultMarks();
}

void TAppLinksSettingsPage::updateButtons()
{
    TSettingsListPage::updateButtons();
    if (SetDefaultButton)
        SetDefaultButton->setEnabled(List->currentItem() != nullptr);
    if (PopupMenu) {
        const bool focused = List->currentItem() != nullptr;
        // The lookup result is used without a null test, so both names must match those set in the
        // constructor.
        PopupMenu->findChild<QAction *>(QStringLiteral("miEditApp"))->setEnabled(focused);
        PopupMenu->findChild<QAction *>(QStringLiteral("miRemoveApp"))->setEnabled(focused);
    }
}

// Clears the flag in each row before setting it in the current one, so at most one row is the
// default afterwards. The choice stays in the list until Save writes the links.
void TAppLinksSettingsPage::SetAsDefault()
{
    QTreeWidgetItem *focused = List->currentItem();
    if (!focused)
        return;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        List->topLevelItem(i)->setData(0, DefaultRole, false);
    focused->setData(0, DefaultRole, true);
    showDefaultMarks();
}

// ---------------------------------------------------------------- word replacer (8)

TWordReplacerSettingsPage::TWordReplacerSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsListPage(context, parent)
{
    setObjectName(QStringLiteral("WordReplacerTS"));
    auto *layout = PageLayout(this);
    QHBoxLayout *buttons =
        createList(layout, QStringLiteral("WordListView"),
                   {settingsDialogText(42, "Word"), settingsDialogText(43, "Replace With")});
    List->setColumnWidth(0, 200);
    // Added behind the row's stretch, so these two stand at the right edge, apart from the list
    // buttons.
    ImportButton = PushButton(this, buttons, "ImportButton", QStringLiteral("Import"));
    ExportButton = PushButton(this, buttons, "ExportButton", QStringLiteral("Export"));
    UseCapitalizerCheckBox =
        CheckBox(this, layout, "UseCapitalizerCheckBox",
                 QStringLiteral("Enable the wordreplacer/capitalizer in the Tag Editors"));
    CaseSensitiveCheckBox = CheckBox(this, layout, "CaseSensitiveCheckBox", QStringLiteral("Case sensetive"));
    connect(ImportButton, &QPushButton::clicked, this, &TWordReplacerSettingsPage::Import);
    connect(ExportButton, &QPushButton::clicked, this, &TWordReplacerSettingsPage::Export);
    updateButtons();
}

// Only the list and its buttons depend on the database. The two check boxes belong to the settings
// store, so they stay usable without a connection, and the page as a whole is not disabled.
void TWordReplacerSettingsPage::Load()
{
    List->clear();
    TStandardDatabaseDataModule *standard = SettingsStandardDatabase();
    m_loaded = standard && standard->IsConnected();
    // The casts give the braced list one element type, without which the loop over different
    // widget classes would not compile.
    for (QWidget *widget : {static_cast<QWidget *>(List), static_cast<QWidget *>(AddButton),
                            static_cast<QWidget *>(ImportButton), static_cast<QWidget *>(ExportButton)})
        widget->setEnabled(m_loaded);
    if (m_loaded) {
        QList<TWordPair> pairs;
        QString error;
        if (!ReplaceWords::Read(standard->ADOConnection(), pairs, &error)) {
            m_loaded = false;
            List->setEnabled(false);
            AddButton->setEnabled(false);
            ImportButton->setEnabled(false);
            ExportButton->setEnabled(false);
            throwSettingsError(QStringLiteral("The word replacements cannot be read: ") + error);
        }
        for (const TWordPair &pair : pairs)
            appendPair(pair);
    }
    clearFocusedRow();
    UseCapitalizerCheckBox->setChecked(settings().GetUseCapitalizer());
    // The stored value is true when the user asked for case-sensitive matching.
    CaseSensitiveCheckBox->setChecked(settings().GetCapitalizerInsensitive());
}

// Stores words and switches before the capitalizer reloads, so that it picks up the new values. A
// failed write is reported last, which lets the two switches be stored even when the words could
// not be.
void TWordReplacerSettingsPage::Save()
{
    QString error;
    TStandardDatabaseDataModule *standard = SettingsStandardDatabase();
    // A page that never loaded counts as written: the conditions are tested left to right, so
    // Write is not called and the stored pairs are not replaced by an empty list.
    const bool written =
        !m_loaded || !standard || ReplaceWords::Write(standard->ADOConnection(), Pairs(), &error);
    settings().SetUseCapitalizer(UseCapitalizerCheckBox->isChecked());
    settings().SetCapitalizerInsensitive(CaseSensitiveCheckBox->isChecked());
    reloadProgramCapitalizer();
    if (!written)
        throwSettingsError(QStringLiteral("The word replacements cannot be stored; the old ones stay: ") +
                           error);
}

QList<TWordPair> TWordReplacerSettingsPage::Pairs() const
{
    QList<TWordPair> pairs;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        pairs << TWordPair{List->topLevelItem(i)->text(0), List->topLevelItem(i)->text(1)};
    return pairs;
}

// Appends at the end without looking for duplicates and without moving the current row, which
// suits loading and importing many pairs.
void TWordReplacerSettingsPage::appendPair(const TWordPair &pair)
{
    auto *item = new QTreeWidgetItem(List);
    item->setText(0, pair.Original);
    item->setText(1, pair.Replacement);
}

void TWordReplacerSettingsPage::addRow()
{
    QString original;
    QString replacement;
    if (TWordPropsToolBaseForm::Execute(original, replacement, this) != QDialog::Accepted)
        return;
    appendPair({original, replacement});
    // appendPair returns no item, so the new row is found as the last one: with three rows before,
    // the count is now 4 and the index 3.
    List->setCurrentItem(List->topLevelItem(List->topLevelItemCount() - 1));
}

void TWordReplacerSettingsPage::editRow(QTreeWidgetItem *item)
{
    QString original = item->text(0);
    QString replacement = item->text(1);
    if (TWordPropsToolBaseForm::Execute(original, replacement, this) != QDialog::Accepted)
        return;
    item->setText(0, original);
    item->setText(1, replacement);
}

namespace {

// The import and export dialog: "Select a filename", text files.
QString askWordFile(QWidget *owner, QFileDialog::AcceptMode mode, const char *name)
{
    QFileDialog dialog(owner, QStringLiteral("Select a filename"));
    dialog.setObjectName(QLatin1String(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Opening demands a file that exists, while saving must also accept a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    // Completes a name typed without an extension: "words" becomes "words.txt", while "words.lst"
    // stays as typed.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // An empty path is the sign for a cancelled dialog, and both callers then do nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void TWordReplacerSettingsPage::Import()
{
    const QString path = askWordFile(this, QFileDialog::AcceptOpen, "ImportDialog");
    if (!path.isEmpty())
        ImportFrom(path);
}

void TWordReplacerSettingsPage::Export()
{
    const QString path = askWordFile(this, QFileDialog::AcceptSave, "ExportDialog");
    if (!path.isEmpty())
        ExportTo(path);
}

// Adds the pairs of a file below the present rows instead of replacing them, so importing the same
// file twice lists its pairs twice. Rows are added only after the file was read successfully, and
// they reach the database only through Save.
bool TWordReplacerSettingsPage::ImportFrom(const QString &path)
{
    QList<TWordPair> pairs;
    QString error;
    if (!ReplaceWords::ImportFile(path, pairs, &error)) {
        MessageService::ShowError(error);
        return false;
    }
    for (const TWordPair &pair : pairs)
        appendPair(pair);
    updateButtons();
    return true;
}

// Exports the rows as they stand in the list, including changes that are not saved yet.
bool TWordReplacerSettingsPage::ExportTo(const QString &path)
{
    QString error;
    if (!ReplaceWords::ExportFile(path, Pairs(), &error)) {
        MessageService::ShowError(error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- capitalizer (9)

TCapitalizerSettingsPage::TCapitalizerSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsListPage(context, parent)
{
    setObjectName(QStringLiteral("CapitalizerTS"));
    auto *layout = PageLayout(this);
    ModeGroup = new QButtonGroup(this);
    const char *const names[] = {"LowercaseRadioButton", "UppercaseRadioButton", "CapitalizeRadioButton",
                                 "SentenceRadioButton"};
    const char *const captions[] = {"Lowercase conversion", "UPPERCASE conversion",
                                    "&Capitalize each character following the ones listed below",
                                    "Sentence capitalization"};
    // The loop index becomes the button's id, and Load and Save use that id as the stored mode.
    // Changing the order of the two arrays would therefore change what an already stored mode
    // means.
    for (int mode = 0; mode < 4; ++mode) {
        auto *button = new QRadioButton(QString::fromLatin1(captions[mode]), this);
        button->setObjectName(QLatin1String(names[mode]));
        ModeGroup->addButton(button, mode);
        layout->addWidget(button);
    }
    createList(layout, QStringLiteral("CharListView"), {settingsDialogText(44, "Characters")});
    updateButtons();
}

void TCapitalizerSettingsPage::Load()
{
    // A stored mode outside 0 to 3 checks none.
    ModeGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the old choice is cleared. Otherwise a second Load could keep the earlier mode.
    for (QAbstractButton *button : ModeGroup->buttons())
        button->setChecked(false);
    ModeGroup->setExclusive(true);
    // The group returns null for an id it does not hold: a stored 2 checks the third button, while
    // a stored 7 finds none.
    if (QAbstractButton *button = ModeGroup->button(settings().GetCapitalizerMode()))
        button->setChecked(true);
    List->clear();
    // The stored string has no separators, so each character becomes its own row: "-(." gives
    // three rows. CharList joins them again in the same order.
    for (const QChar c : settings().GetCapitalizerCharList())
        (new QTreeWidgetItem(List))->setText(0, QString(c));
    clearFocusedRow();
}

void TCapitalizerSettingsPage::Save()
{
    settings().SetCapitalizerCharList(CharList());
    // The id is -1 when no button is checked, and then the stored mode stays as it is. This test
    // also keeps -1 out of the cast to quint8, which would turn it into 255.
    if (ModeGroup->checkedId() >= 0)
        settings().SetCapitalizerMode(quint8(ModeGroup->checkedId()));
    // The word replacer's page reloaded the capitalizer before this page's values were stored.
    reloadProgramCapitalizer();
}

QString TCapitalizerSettingsPage::CharList() const
{
    return columnTexts(List, 0).join(QString());
}

void TCapitalizerSettingsPage::addRow()
{
    QString text;
    if (!askText(TInputBox::Add, text))
        return;
    auto *item = new QTreeWidgetItem(List);
    // A row holds a single character, so "ab" is stored as "a". askText has already refused empty
    // input, so one character is certain to be there.
    item->setText(0, text.left(1));
    List->setCurrentItem(item);
}

void TCapitalizerSettingsPage::editRow(QTreeWidgetItem *item)
{
    QString text = item->text(0);
    // This page edits in the box it adds with, preset with the row.
    if (askText(TInputBox::Add, text))
        item->setText(0, text.left(1));
}

// ---------------------------------------------------------------- file-name-to-tag lists (11-14)

namespace {

// A list page stays shut when the engine's settings file could not be read.
void showFN2TAvailable(TSettingsListPage *page, const TSettingsPageContext &context)
{
    page->setEnabled(context.FilenameToTag != nullptr);
}

} // namespace

// One class serves two pages that differ only in texts, object names and the engine list behind
// them. The kind is kept in m_words because Load and Save need it again.
TFN2TWordsSettingsPage::TFN2TWordsSettingsPage(TSettingsPageContext &context, QWidget *parent, TWords words)
    : TSettingsListPage(context, parent), m_words(words)
{
    const bool remove = words == TWords::Remove;
    setObjectName(remove ? QStringLiteral("FN2TRemoveTS") : QStringLiteral("FN2TRemoveEndTS"));
    auto *layout = PageLayout(this);
    WrappedLabel(
        this, layout, "ListNoteLabel",
        remove ? QStringLiteral("The following characters/words will always be removed from the filename "
                                "before Filename To Tag parsing.")
               : QStringLiteral("The following characters/words will always be removed from the end of "
                                "the filename before Filename To Tag parsing."));
    createList(layout, remove ? QStringLiteral("RemoveListView") : QStringLiteral("RemoveEndListView"),
               {settingsDialogText(45, "Text")});
    updateButtons();
}

// Points straight at the engine's own list, so assigning through the pointer changes the engine.
// The engine keeps ownership; null means there is no engine, and both callers test for that.
QStringList *TFN2TWordsSettingsPage::engineList() const
{
    TFilenameToTagSubClass *engine = m_context.FilenameToTag.get();
    if (!engine)
        return nullptr;
    return m_words == TWords::Remove ? &engine->RemoveWords : &engine->RemoveLastWords;
}

void TFN2TWordsSettingsPage::Load()
{
    List->clear();
    showFN2TAvailable(this, m_context);
    if (const QStringList *words = engineList())
        for (const QString &word : *words)
            (new QTreeWidgetItem(List))->setText(0, word);
    clearFocusedRow();
}

// Replaces the engine's list in memory only. It is written out when TFN2TSettingsPage::Save calls
// SaveLists, so this page has to be saved before that one.
void TFN2TWordsSettingsPage::Save()
{
    if (QStringList *words = engineList())
        *words = Words();
}

QStringList TFN2TWordsSettingsPage::Words() const
{
    return columnTexts(List, 0);
}

void TFN2TWordsSettingsPage::addRow()
{
    QString text;
    if (!askText(TInputBox::Add, text))
        return;
    auto *item = new QTreeWidgetItem(List);
    item->setText(0, text);
    List->setCurrentItem(item);
}

// Unlike the capitalizer page, this one uses the box's edit wording.
void TFN2TWordsSettingsPage::editRow(QTreeWidgetItem *item)
{
    QString text = item->text(0);
    if (askText(TInputBox::Edit, text))
        item->setText(0, text);
}

TFN2TReplaceSettingsPage::TFN2TReplaceSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsListPage(context, parent)
{
    setObjectName(QStringLiteral("FN2TReplaceTS"));
    auto *layout = PageLayout(this);
    WrappedLabel(
        this, layout, "ListNoteLabel",
        QStringLiteral("Before Filename To Tag parsing, the words of the \"Original\" column are replaced "
                       "by those of the \"Replacement\" column."));
    createList(layout, QStringLiteral("ReplaceListView"),
               {settingsDialogText(42, "Word"), settingsDialogText(43, "Replace With")});
    List->setColumnWidth(0, 200);
    updateButtons();
}

void TFN2TReplaceSettingsPage::Load()
{
    List->clear();
    showFN2TAvailable(this, m_context);
    if (const TFilenameToTagSubClass *engine = m_context.FilenameToTag.get()) {
        // The engine keeps originals and replacements in two parallel lists matched by index.
        // Stopping at the shorter one keeps both lookups in range: five originals with four
        // replacements give four rows.
        const qsizetype pairs = qMin(engine->OriginalWords.size(), engine->ReplacementWords.size());
        for (qsizetype i = 0; i < pairs; ++i) {
            auto *item = new QTreeWidgetItem(List);
            item->setText(0, engine->OriginalWords.at(i));
            item->setText(1, engine->ReplacementWords.at(i));
        }
    }
    clearFocusedRow();
}

// Both lists are taken from the same rows, so they come out equally long and matched by index,
// even where a replacement is empty.
void TFN2TReplaceSettingsPage::Save()
{
    if (TFilenameToTagSubClass *engine = m_context.FilenameToTag.get()) {
        engine->OriginalWords = columnTexts(List, 0);
        engine->ReplacementWords = columnTexts(List, 1);
    }
}

void TFN2TReplaceSettingsPage::addRow()
{
    QString original;
    QString replacement;
    if (TWordPropsToolBaseForm::Execute(original, replacement, this) != QDialog::Accepted)
        return;
    auto *item = new QTreeWidgetItem(List);
    item->setText(0, original);
    item->setText(1, replacement);
    List->setCurrentItem(item);
}

void TFN2TReplaceSettingsPage::editRow(QTreeWidgetItem *item)
{
    QString original = item->text(0);
    QString replacement = item->text(1);
    if (TWordPropsToolBaseForm::Execute(original, replacement, this) != QDialog::Accepted)
        return;
    item->setText(0, original);
    item->setText(1, replacement);
}

TFN2TTemplatesSettingsPage::TFN2TTemplatesSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsListPage(context, parent)
{
    setObjectName(QStringLiteral("FN2TTemplatesTS"));
    auto *layout = PageLayout(this);
    WrappedLabel(this, layout, "ListNoteLabel",
                 QStringLiteral("The templates below will always override Zelvar's internal Filename To Tag "
                                "templates."));
    createList(layout, QStringLiteral("TemplateListView"), {settingsDialogText(46, "Template")});
    updateButtons();
}

void TFN2TTemplatesSettingsPage::Load()
{
    List->clear();
    showFN2TAvailable(this, m_context);
    if (const TFilenameToTagSubClass *engine = m_context.FilenameToTag.get())
        for (const QString &templateText : engine->UserTemplates)
            (new QTreeWidgetItem(List))->setText(0, templateText);
    clearFocusedRow();
}

void TFN2TTemplatesSettingsPage::Save()
{
    if (TFilenameToTagSubClass *engine = m_context.FilenameToTag.get())
        engine->UserTemplates = columnTexts(List, 0);
}

// An accepted but empty template is treated like a cancel, so no blank row reaches the engine's
// templates.
void TFN2TTemplatesSettingsPage::addRow()
{
    QString templateText;
    if (TFN2TEditorForm::EditTemplate(this, templateText) != QDialog::Accepted || templateText.isEmpty())
        return;
    auto *item = new QTreeWidgetItem(List);
    item->setText(0, templateText);
    List->setCurrentItem(item);
}

// An emptied template leaves the old text in place; taking a template out is done with Remove.
void TFN2TTemplatesSettingsPage::editRow(QTreeWidgetItem *item)
{
    QString templateText = item->text(0);
    if (TFN2TEditorForm::EditTemplate(this, templateText) == QDialog::Accepted && !templateText.isEmpty())
        item->setText(0, templateText);
}

// ---------------------------------------------------------------- file-name-to-tag switches (15)

TFN2TSettingsPage::TFN2TSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : TSettingsPage(context, parent)
{
    setObjectName(QStringLiteral("FN2TSettingsTS"));
    auto *layout = PageLayout(this);
    auto *box = new QGroupBox(QStringLiteral(" Active Filename To Tag Settings "), this);
    box->setObjectName(QStringLiteral("FN2TSettingsGroupBox"));
    layout->addWidget(box);
    auto *boxLayout = new QVBoxLayout(box);
    AutomaticReadingCheckBox =
        CheckBox(box, boxLayout, "AutomaticReadingCheckBox", QStringLiteral("Automatic filename reading"));
    OverwriteCheckBox =
        CheckBox(box, boxLayout, "OverwriteCheckBox", QStringLiteral("Overwrite existing tag data"));
    FullPathCheckBox =
        CheckBox(box, boxLayout, "FullPathCheckBox", QStringLiteral("Use full path when reading filenames"));
    VerboseCheckBox = CheckBox(box, boxLayout, "VerboseCheckBox", QStringLiteral("Verbose mode"));
    AutoSaveCheckBox =
        CheckBox(box, boxLayout, "AutoSaveCheckBox", QStringLiteral("Auto save user-defined templates"));
    UseFN2TCheckBox = CheckBox(box, boxLayout, "UseFN2TCheckBox", QStringLiteral("Use Filename To Tag"));
    layout->addStretch(1);
}

// Reads the switches from the settings store alone, so the page stays usable when there is no
// engine.
void TFN2TSettingsPage::Load()
{
    TRegZelvar &store = settings();
    AutomaticReadingCheckBox->setChecked(store.GetFN2TAutomaticFilenameReading());
    OverwriteCheckBox->setChecked(store.GetFN2TOverwriteExistingTagData());
    FullPathCheckBox->setChecked(store.GetFN2TUseFullPath());
    VerboseCheckBox->setChecked(store.GetFN2TVerboseMode());
    AutoSaveCheckBox->setChecked(store.GetFN2TAutomaticTemplateSaving());
    UseFN2TCheckBox->setChecked(store.GetUseFN2T());
}

void TFN2TSettingsPage::Save()
{
    TRegZelvar &store = settings();
    store.SetFN2TAutomaticFilenameReading(AutomaticReadingCheckBox->isChecked());
    store.SetFN2TOverwriteExistingTagData(OverwriteCheckBox->isChecked());
    store.SetFN2TUseFullPath(FullPathCheckBox->isChecked());
    store.SetFN2TVerboseMode(VerboseCheckBox->isChecked());
    store.SetFN2TAutomaticTemplateSaving(AutoSaveCheckBox->isChecked());
    store.SetUseFN2T(UseFN2TCheckBox->isChecked());
    // The four list pages saved into the engine before this page.
    if (TFilenameToTagSubClass *engine = m_context.FilenameToTag.get()) {
        // The switches are already stored at this point, so a failure here reports an error about
        // the lists without undoing them. Without an engine there are no lists to write, and
        // saving ends quietly.
        QString error;
        if (!engine->SaveLists(&error))
            throwSettingsError(error);
    }
}

// ---------------------------------------------------------------- registration

void RegisterListSettingsPages()
{
    // The numbers identify the pages within the dialog. Saving counts on 8 coming before 9 and on
    // 11 to 14 coming before 15, so renumbering a page needs a look at the Save methods.
    SettingsPages::Register<TAppLinksSettingsPage>(4);
    SettingsPages::Register<TWordReplacerSettingsPage>(8);
    SettingsPages::Register<TCapitalizerSettingsPage>(9);
    // Pages 11 and 12 share a class whose constructor takes a third argument, so they are
    // registered with a function that supplies it instead of by type alone.
    SettingsPages::Register(11, [](TSettingsPageContext &context, QWidget *parent) -> TSettingsPage * {
        return new TFN2TWordsSettingsPage(context, parent, TFN2TWordsSettingsPage::TWords::Remove);
    });
    SettingsPages::Register(12, [](TSettingsPageContext &context, QWidget *parent) -> TSettingsPage * {
        return new TFN2TWordsSettingsPage(context, parent, TFN2TWordsSettingsPage::TWords::RemoveLast);
    });
    SettingsPages::Register<TFN2TReplaceSettingsPage>(13);
    SettingsPages::Register<TFN2TTemplatesSettingsPage>(14);
    SettingsPages::Register<TFN2TSettingsPage>(15);
}
