/*
 * Builds the edit page's commands, tabs and fields, and answers questions about what the fields
 * hold. The constructor creates the actions and menus first; BuildFields then drops the old tabs,
 * settles the caption width, adds one tab per template tab and hands each field to the builder for
 * its type. Containers point at controls that the tabs own, so wherever both go, the containers go
 * first. Widgets carry their layout data in dynamic properties, which the event filter reads to
 * resize them or to start a picture command. Unsaved edits are found by comparing two text
 * snapshots: one taken by MarkFieldsAsLoaded after a load, the other taken when IsEditedSinceLoad
 * asks.
 */
#include "TagEditorEditWizardPageFrameUnit.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/ITagEditorUnit.h"

#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVGenre.h"
#include "controls/CLVTrack.h"
#include "controls/ImageList.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ViewFields.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/CacheHandler.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The page's commands by category.
struct CommandDef {
    // Becomes the action's object name, the key by which Action() finds it.
    const char *name;
    const char *caption;
    // Stored as the action's "category" property; empty for a command that belongs to no group.
    const char *category;
};

// createCommands puts the picture names together again from a prefix and "Front", "Back" or
// "Other", so a name changed here must be changed there too, or the menu entry finds no action.
constexpr CommandDef kCommands[] = {
    {"actAddEditFront", "Add/Replace...", "Pictures"},
    {"actAddEditBack", "Add/Replace...", "Pictures"},
    {"actAddEditOther", "Add/Replace...", "Pictures"},
    {"actExtractFront", "Extract...", "Pictures"},
    {"actExtractBack", "Extract...", "Pictures"},
    {"actExtractOther", "Extract...", "Pictures"},
    {"actClearFront", "Remove", "Pictures"},
    {"actClearBack", "Remove", "Pictures"},
    {"actClearOther", "Remove", "Pictures"},
    {"actEditFront", "Edit in associated application...", "Pictures"},
    {"actEditBack", "Edit in associated application...", "Pictures"},
    {"actEditOther", "Edit in associated application...", "Pictures"},
    {"actReloadFront", "Reload", "Pictures"},
    {"actReloadBack", "Reload", "Pictures"},
    {"actReloadOther", "Reload", "Pictures"},
    {"actGetFront", "Get Front Picture...", "Pictures"},
    {"actGetBack", "Get Back Picture...", "Pictures"},
    {"actGetOther", "Get Other Picture...", "Pictures"},
    {"actBPMDelegator", "Get BPM", "BPM"},
    {"actLoadBIO", "Load...", "Biography"},
    {"actSaveBIO", "Save...", "Biography"},
    {"actGetBIO", "Get...", "Biography"},
    {"actLoadLyrics", "Load...", "Lyrics"},
    {"actSaveLyrics", "Save...", "Lyrics"},
    {"actGetLyrics", "Get...", "Lyrics"},
    {"actAddTimeStamp", "Add Time", "Lyrics"},
    {"actDeleteTimeStamp", "Del Time", "Lyrics"},
    {"actEditIPL", "Edit...", "IPL-MCL"},
    {"actEditMCL", "Edit...", "IPL-MCL"},
    {"actCDDB", "CDDB", ""},
    {"actGetPlugins", "Get Plugins", ""},
};

// Caption and pattern alternate, separated by "|", with ";" between the patterns of one entry.
// QFileDialog's own filter syntax differs (";;" between entries), so this text does not fit it as
// it stands.
constexpr const char *kPictureFilter =
    "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.ico)|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.ico|PNG Image (*.png)|*.png|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|GIF Image (*.gif)|*.gif|Bitmaps "
    "(*.bmp)|*.bmp|Icons (*.ico)|*.ico";

} // namespace

TTagEditorEditWizardPageFrame::TTagEditorEditWizardPageFrame(QWidget *owner) : TAbstractWizardPageFrame(owner)
{
    setObjectName(QStringLiteral("TagEditorEditWizardPageFrame"));
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Without the global object the page still builds: the data module stays null and the
    // temporary folder empty.
    if (TZvGlobal *global = ZvGlobal()) {
        m_standardData = global->GetStandardDataModule();
        m_tempFolder = global->Settings().GetTemporaryPath();
    }
    m_sideFileFolder = ClaimTagSideFileFolder();
    m_pictureTypeNames = TPictureTypeList().Lines();
    // Every slot starts with the first picture type; value(0) yields an empty text instead of
    // failing when the list is empty.
    m_slotTypeNames.fill(m_pictureTypeNames.value(0));
    m_slotCaptions = m_slotTypeNames;

    m_images = new TImageList(16, 16, this);
    m_images->setObjectName(QStringLiteral("DTE_TagFrameImageList"));
    // The order matters: the later calls work on actions and menus that must exist by then.
    createCommands();
    connectCommands();
    BuildPluginMenus();
    ApplyBPMMode();

    // Comes last so that the captions of the actions and menus made above are already there to
    // translate.
    if (TZvGlobal *global = ZvGlobal())
        FormTranslation::TranslateFrame(*global->GetTranslationEngine(), this);
}

TTagEditorEditWizardPageFrame::~TTagEditorEditWizardPageFrame()
{
    // Removes the picture files this page wrote into the temporary folder, while the list of their
    // names still exists.
    deleteExtractedPictures();
    // The containers point at controls the tabs' frames own.
    m_containers.clear();
    // Left to the implicit destruction the order would be the reverse: m_containers is declared
    // before m_tabs and would therefore outlive it.
    m_tabs.clear();
}

void TTagEditorEditWizardPageFrame::createCommands()
{
    // Every command of the table starts disabled, so neither a menu nor a trigger() call can run
    // it before it is enabled.
    for (const CommandDef &c : kCommands)
        addCommand(QLatin1String(c.name), QLatin1String(c.caption), QLatin1String(c.category))
            ->setEnabled(false);
    // Not part of the table, so it stays enabled and has no category.
    QAction *selectAll = addCommand(QStringLiteral("actCtrlAHandler"), QString());
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Limits Ctrl+A to the time when the focus is on this page or one of its children.
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A widget-bound shortcut fires only for an action that was added to the widget; being its
    // child object is not enough.
    addAction(selectAll);
    connect(selectAll, &QAction::triggered, this, &TTagEditorEditWizardPageFrame::selectFocusedText);

    const char *slotWords[] = {"Front", "Back", "Other"};
    for (int s = 0; s < 3; ++s) {
        const QString word = QLatin1String(slotWords[s]);
        // Slot 0 gets "APICFrontPopupMenu" and the plug-in submenu "FrontPicPluginsPopupMenu";
        // slots 1 and 2 follow with "Back" and "Other".
        QMenu *menu = addMenu(QStringLiteral("APIC%1PopupMenu").arg(word));
        // Must stay the first entry: eventFilter runs the menu's first action when a preview is
        // double-clicked.
        menu->addAction(Action(QStringLiteral("actAddEdit") + word));
        menu->addAction(Action(QStringLiteral("actEdit") + word));
        menu->addAction(Action(QStringLiteral("actClear") + word));
        menu->addSeparator();
        menu->addAction(Action(QStringLiteral("actExtract") + word));
        menu->addAction(Action(QStringLiteral("actReload") + word));
        menu->addSeparator();
        m_slotPluginMenus[s] = addMenu(word + QStringLiteral("PicPluginsPopupMenu"));
        m_slotPluginMenus[s]->setTitle(QStringLiteral("Get From Internet"));
        menu->addMenu(m_slotPluginMenus[s]);
        m_slotMenus[s] = menu;
    }
    // Only the BPM menu is kept in a member; the two after it are reached by name through Menu().
    m_bpmMenu = addMenu(QStringLiteral("BPMPopupMenu"));
    addMenu(QStringLiteral("GetLyricsPopupMenu"));
    addMenu(QStringLiteral("GetBIOPopupMenu"));
}

QAction *TTagEditorEditWizardPageFrame::addCommand(const QString &name, const QString &caption,
                                                   const QString &category)
{
    // Parented directly to the page, which owns it and which Action() searches without descending
    // into deeper children.
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setProperty("category", category);
    return action;
}

QMenu *TTagEditorEditWizardPageFrame::addMenu(const QString &name)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
}

QString TTagEditorEditWizardPageFrame::PictureOpenFilter()
{
    return QLatin1String(kPictureFilter);
}

QAction *TTagEditorEditWizardPageFrame::Action(const QString &name) const
{
    // Null for an unknown name. A same-named action inside a child control is not found, since
    // only direct children are searched.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QMenu *TTagEditorEditWizardPageFrame::Menu(const QString &name) const
{
    return findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
}

ITagEditor *TTagEditorEditWizardPageFrame::tagEditor() const
{
    // Throws rather than returning null, also for a missing owner, so callers use the result
    // unchecked.
    auto *editor = dynamic_cast<ITagEditor *>(Owner());
    if (!editor)
        throw EIntfCastError();
    return editor;
}

QString TTagEditorEditWizardPageFrame::tagEditorText(int number) const
{
    return ZvGlobal() ? ZvGlobal()->GetTagEditorText(number) : QString();
}

QString TTagEditorEditWizardPageFrame::tagEditorStringsText(int number) const
{
    return ZvGlobal() ? ZvGlobal()->GetTagEditorStringsText(number) : QString();
}

int TTagEditorEditWizardPageFrame::GetPreviousPageIndex()
{
    // Gives -1 on the first page.
    return GetWizard()->GetPageIndex() - 1;
}

int TTagEditorEditWizardPageFrame::GetNextPageIndex()
{
    IWizardMainForm *wizard = GetWizard();
    const int current = wizard->GetPageIndex();
    // With five pages, page 2 leads to 3, while page 4, the last, leads to FinishPage.
    return current == wizard->GetPageCount() - 1 ? FinishPage : current + 1;
}

// --- tabs ------------------------------------------------------------------------

int TTagEditorEditWizardPageFrame::FieldWidth() const
{
    // A negative m_fieldWidth means not set. A page 500 pixels wide then gives 482, and the result
    // changes as the page is resized.
    return m_fieldWidth >= 0 ? m_fieldWidth : width() - 18;
}

void TTagEditorEditWizardPageFrame::SetPictureSlotNames(const std::array<QString, 3> &typeNames,
                                                        const std::array<QString, 3> &captions)
{
    m_slotTypeNames = typeNames;
    m_slotCaptions = captions;
}

int TTagEditorEditWizardPageFrame::AddTab(const QString &tabName)
{
    // The index is the tab's position in m_tabs, so it stays valid until ClearTabs.
    const int index = TabCount();
    m_tabs.push_back(std::make_unique<TTabParentControl>(Content(), tabName, index, FieldWidth()));
    TTabParentControl *tab = m_tabs.back().get();
    // Two filters form a chain: a resized viewport makes layoutTab resize the content, and the
    // resized content makes fitAnchored stretch the fields.
    tab->Frame->viewport()->installEventFilter(this);
    // The reference width for fitAnchored; it must be the same width the builders lay the fields
    // out for.
    tab->Content()->setProperty("zvBuiltWidth", FieldWidth());
    tab->Content()->installEventFilter(this);
    return index;
}

int TTagEditorEditWizardPageFrame::FindTab(const QString &tabName) const
{
    // The comparison is case-sensitive, and the first of several tabs with the same name wins.
    for (int i = 0; i < TabCount(); ++i)
        if (m_tabs[size_t(i)]->TabName == tabName)
            return i;
    return -1;
}

void TTagEditorEditWizardPageFrame::ClearTabs()
{
    // Containers hold pointers to controls that die with the tabs, so they have to go before them.
    m_containers.clear();
    m_bpmButtons.clear();
    m_tabs.clear();
    m_shownTab = -1;
    // Back to zero, so that minimumSizeHint stops asking for the width of the removed tabs and
    // BuildFields can take a fresh maximum.
    m_neededWidth = 0;
    updateGeometry();
}

TTabParentControl *TTagEditorEditWizardPageFrame::Tab(int index) const
{
    // Any index out of range gives null, including the -1 that FindTab returns.
    return index >= 0 && index < TabCount() ? m_tabs[size_t(index)].get() : nullptr;
}

void TTagEditorEditWizardPageFrame::ShowTab(int index)
{
    // An index that names no tab hides all of them and is still remembered as the shown tab.
    m_shownTab = index;
    for (int i = 0; i < TabCount(); ++i)
        m_tabs[size_t(i)]->Frame->setVisible(i == index);
    RepaintBPMButtons();
}

void TTagEditorEditWizardPageFrame::RepaintBPMButtons()
{
    // The guarded pointers turn null when a button is destroyed, so stale entries are passed over.
    for (const QPointer<QAbstractButton> &button : m_bpmButtons)
        if (button)
            button->update();
}

void TTagEditorEditWizardPageFrame::layoutTab(TTabParentControl *tab)
{
    // The content takes the viewport's width, so it needs no sideways scrolling, and is at least
    // 2048 high. Fields ending lower extend it: NextTop 2100 gives 2108.
    tab->Content()->resize(qMax(tab->Frame->viewport()->width(), 1), qMax(2048, tab->NextTop + 8));
}

// Parts anchored at both sides keep their distance to the right edge.
void TTagEditorEditWizardPageFrame::fitAnchored(QWidget *parent)
{
    // Always measured from the built widths, not the current ones, so repeated resizing adds up no
    // error. Built for 600 and now 700 wide, the delta is 100 and a control built 400 wide becomes
    // 500; a negative delta shrinks it, down to 20.
    const int delta = parent->width() - parent->property("zvBuiltWidth").toInt();
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QVariant built = child->property("zvAnchoredWidth");
        if (built.isValid())
            child->resize(qMax(built.toInt() + delta, 20), child->height());
    }
}

bool TTagEditorEditWizardPageFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only reacts and passes the event on to the base class. One resize goes through
    // both checks: viewports lay out their tab, and widgets marked with a built width refit their
    // children.
    if (event->type() == QEvent::Resize) {
        for (const auto &tab : m_tabs)
            if (tab->Frame && watched == tab->Frame->viewport())
                layoutTab(tab.get());
        if (auto *widget = qobject_cast<QWidget *>(watched);
            widget && widget->property("zvBuiltWidth").isValid())
            fitAnchored(widget);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A preview's double click adds or replaces its slot's picture.
        const QVariant slot = watched->property("zvPictureSlot");
        // A widget marked zvKept ignores the double click, and so does a slot whose add command is
        // disabled. The slot number indexes m_slotMenus unchecked, so the property must hold 0 to
        // 2.
        if (slot.isValid() && !watched->property("zvKept").toBool())
            if (QAction *add = m_slotMenus[slot.toInt()]->actions().value(0); add && add->isEnabled())
                add->trigger();
    }
    return TAbstractWizardPageFrame::eventFilter(watched, event);
}

void TTagEditorEditWizardPageFrame::BuildFields(const TDTETemplateContent &content)
{
    ClearTabs();
    // Has to precede the builders, because the editors' left edge depends on the caption width.
    fitLockWidth(content);
    for (const TDTETemplateTab &tab : content.Tabs)
        AddTab(tab.Name);
    using Builder = void (TTagEditorEditWizardPageFrame::*)(const QString &, const QString &, int);
    // Indexed directly by the field type, so the position of each entry counts; a null entry marks
    // a type that builds nothing.
    static const Builder builders[] = {
        &TTagEditorEditWizardPageFrame::AddComboField,     // 0
        &TTagEditorEditWizardPageFrame::AddComboField,     // 1
        &TTagEditorEditWizardPageFrame::AddMaskField,      // 2
        &TTagEditorEditWizardPageFrame::AddTrackField,     // 3
        nullptr,                                           // 4
        nullptr,                                           // 5
        nullptr,                                           // 6
        &TTagEditorEditWizardPageFrame::AddBPMField,       // 7
        &TTagEditorEditWizardPageFrame::AddPictureField,   // 8
        &TTagEditorEditWizardPageFrame::AddYearField,      // 9
        &TTagEditorEditWizardPageFrame::AddGenreField,     // 10
        &TTagEditorEditWizardPageFrame::AddMemoField,      // 11
        &TTagEditorEditWizardPageFrame::AddStaticField,    // 12
        &TTagEditorEditWizardPageFrame::AddURLField,       // 13
        &TTagEditorEditWizardPageFrame::AddPeopleListField // 14
    };
    // The range is tested before the table is read, so an unknown type in a template skips that
    // field only and the rest are still built.
    for (const TAdjustFieldData &field : content.ActiveFields) {
        if (field.FieldType < 0 || field.FieldType >= int(std::size(builders)) || !builders[field.FieldType])
            continue;
        (this->*builders[field.FieldType])(field.Code, field.DisplayName, content.TabIndexOf(field.TabId));
    }
    // Measured once all fields are placed. ClearTabs set the maximum to zero, so only the new tabs
    // count.
    for (const auto &tab : m_tabs)
        m_neededWidth = qMax(m_neededWidth, neededWidth(*tab));
    updateGeometry();
    ShowTab(0);
}

int TTagEditorEditWizardPageFrame::neededWidth(const TTabParentControl &tab) const
{
    constexpr int kNarrowestEditor = 100;
    int right = 0;
    for (const QWidget *child : tab.Content()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // isHidden() is true only for a control that is hidden itself; isVisible() would also
        // leave out everything on a tab not shown at the moment.
        if (child->isHidden())
            continue;
        // A stretching control counts with its caption column and the narrowest editor, not its
        // current width, or the page could never become narrower again. At x 8, with columnX(118)
        // giving 118, it needs 8 + 118 + 100 = 226, and 234 with the margin. Others count to their
        // right edge; right() is the last pixel inside, hence the + 1.
        right = qMax(right, child->property("zvAnchoredWidth").isValid()
                                ? child->x() + columnX(118) + kNarrowestEditor
                                : child->geometry().right() + 1);
    }
    return right + 8;
}

QSize TTagEditorEditWizardPageFrame::minimumSizeHint() const
{
    QSize hint = TAbstractWizardPageFrame::minimumSizeHint();
    // Zero means no fields are built, and the inherited hint stands.
    if (m_neededWidth > 0) {
        // Beside the tab's own vertical scroll bar.
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // A needed width of 300 with a 17-pixel scroll bar and a 1-pixel frame asks for 319,
        // unless the inherited hint is wider.
        hint.setWidth(qMax(hint.width(), m_neededWidth + scrollBar + 2 * frameWidth()));
    }
    return hint;
}

// --- capitalising and focus ---------------------------------------------------------

QString TTagEditorEditWizardPageFrame::Capitalize(const QString &text)
{
    // Without the global object the text comes back unchanged and the dialog is not asked for its
    // setting.
    TZvGlobal *global = ZvGlobal();
    return global ? global->ApplyCapitalizer(tagEditor()->GetUseCapitalizer(), text) : text;
}

void TTagEditorEditWizardPageFrame::DoCapitalize(QObject *sender)
{
    // The sender's type decides how its text is read and written back; any other sender is
    // ignored, and empty texts are left alone.
    if (auto *combo = qobject_cast<TCLVCombo *>(sender)) {
        // A fixed list's item is no text to capitalise: its changed form names no item.
        if (!combo->EditText().isEmpty() && combo->Style() == TComboStyle::csDropDown)
            combo->SetEditText(Capitalize(combo->EditText()));
    } else if (auto *edit = qobject_cast<TCLVEdit *>(sender)) {
        if (!edit->EditText().isEmpty())
            edit->SetEditText(Capitalize(edit->EditText()));
    } else if (auto *genre = qobject_cast<TAbstractCLVGenre *>(sender)) {
        if (!genre->GetGenreText().isEmpty())
            genre->SetGenreText(Capitalize(genre->GetGenreText()));
    }
}

void TTagEditorEditWizardPageFrame::CommitFocusedCombo()
{
    // Does for the combo that still has the focus what its exit handler would do. The focus may be
    // on the inner line edit, so the search first steps up to the QComboBox and from there to the
    // TCLVCombo around it.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus);
        line && qobject_cast<QComboBox *>(line->parentWidget()))
        focus = line->parentWidget();
    auto *inner = qobject_cast<QComboBox *>(focus);
    auto *combo = inner ? qobject_cast<TCLVCombo *>(inner->parentWidget()) : nullptr;
    // Combos outside this page are left alone, as is a QComboBox that is not the wrapper's own.
    if (combo && combo->Combo() == inner && isAncestorOf(combo))
        DoCapitalize(combo);
}

void TTagEditorEditWizardPageFrame::selectFocusedText()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    // A combo box without a line edit has no text to select, so nothing happens there.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->selectAll();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(focus))
        memo->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// --- queries ---------------------------------------------------------------------------

TAbstractContainer *TTagEditorEditWizardPageFrame::FindContainer(const QString &code) const
{
    // Null when the page has no field of that code, which callers have to expect because the
    // template decides which fields exist.
    for (const auto &container : m_containers)
        if (container->Code == code)
            return container.get();
    return nullptr;
}

bool TTagEditorEditWizardPageFrame::IsFieldEditable(const QString &code) const
{
    // A field that is not on the page counts as not editable.
    const TAbstractContainer *container = FindContainer(code);
    return container && !container->IsLocked();
}

void TTagEditorEditWizardPageFrame::GetFieldText(const QString &code, QString &text) const
{
    const TAbstractContainer *container = FindContainer(code);
    // A missing field empties the caller's text, so no earlier value is left in it.
    text = container ? container->Text() : QString();
}

bool TTagEditorEditWizardPageFrame::IsAnyFieldModified() const
{
    // Asks the containers' own marks, whereas IsEditedSinceLoad compares the shown values with
    // those after the load.
    for (const auto &container : m_containers)
        if (container->IsModified())
            return true;
    return false;
}

namespace {

// What the user can have changed in a field: the texts, numbers and choices of
// its editors and the state of its check boxes. Editors the field hides are left
// out, the line edit a combo box lets go of among them: it lives on, hidden,
// until the event loop deletes it, and its going is no edit. A picture preview
// changes only with its picture.
void appendShownValues(const QWidget *widget, QStringList &values)
{
    // Visibility is judged relative to the field, so fields on tabs not shown are read as well;
    // otherwise merely switching tabs would look like an edit.
    QList<const QWidget *> widgets{widget};
    for (const QWidget *child : widget->findChildren<QWidget *>())
        if (child->isVisibleTo(widget))
            widgets << child;
    for (const QWidget *w : std::as_const(widgets)) {
        // A combo box adds its index in front of its text, as in "2Rock", so two entries with the
        // same text still differ. A label counts only when it is the widget passed in, which keeps
        // captions inside a field out; its pixmap's cache key changes with the picture.
        if (const auto *line = qobject_cast<const QLineEdit *>(w))
            values << line->text();
        else if (const auto *box = qobject_cast<const QComboBox *>(w))
            values << QString::number(box->currentIndex()) + box->currentText();
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            values << spin->text();
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
            values << plain->toPlainText();
        else if (const auto *rich = qobject_cast<const QTextEdit *>(w))
            values << rich->toPlainText();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w);
                 button && button->isCheckable())
            values << QString::number(int(button->isChecked()));
        else if (const auto *label = qobject_cast<const QLabel *>(w); label && w == widget)
            values << QString::number(label->pixmap().cacheKey());
    }
}

} // namespace

QString TTagEditorEditWizardPageFrame::shownFieldValues() const
{
    QStringList values;
    for (const auto &container : m_containers) {
        // Three marks share one number: modified is 1, locked 2 and save checked 4, so a modified
        // field with its save box checked gives 5.
        values << container->Code << container->Text()
               << QString::number(int(container->IsModified()) + 2 * int(container->IsLocked()) +
                                  4 * int(container->IsSaveChecked()));
        if (container->Control)
            appendShownValues(container->Control, values);
        // The kind is what makes the static_cast valid. Each part is read separately, and parts a
        // slot does not have are skipped.
        if (container->Kind == TAbstractContainer::KindPictures) {
            const auto &pictures = static_cast<const TPictureContainer &>(*container);
            for (int slot = 0; slot < 3; ++slot) {
                for (const QWidget *part :
                     {static_cast<const QWidget *>(pictures.DescriptionEdits[size_t(slot)]),
                      static_cast<const QWidget *>(pictures.Images[size_t(slot)]),
                      static_cast<const QWidget *>(pictures.KeepBoxes[size_t(slot)])})
                    if (part)
                        appendShownValues(part, values);
                // Records which picture entry the slot shows, -1 for none.
                values << QString::number(m_pictures.InSlot(slot));
            }
        }
    }
    values << QString::number(m_pictures.Entries().size());
    // The separator keeps neighbouring values apart: without it "ab", "c" and "a", "bc" would join
    // to the same text.
    return values.join(QChar(0x1f));
}

void TTagEditorEditWizardPageFrame::MarkFieldsAsLoaded()
{
    m_loadedFieldValues = shownFieldValues();
}

bool TTagEditorEditWizardPageFrame::IsEditedSinceLoad() const
{
    // Compares states, not actions: a text changed and then typed back as it was no longer counts
    // as an edit.
    return shownFieldValues() != m_loadedFieldValues;
}

void TTagEditorEditWizardPageFrame::AutoAssignSortOrders()
{
    for (const TTagEditorFieldRule &rule : TagEditorFieldRules::All()) {
        if (!rule.SortOrderCode)
            continue;
        auto *main = dynamic_cast<TComboBoxContainer *>(FindContainer(QLatin1String(rule.Code)));
        auto *sort = dynamic_cast<TComboBoxContainer *>(FindContainer(QLatin1String(rule.SortOrderCode)));
        // Both fields must be on the page as combo boxes; a missing one makes the cast null and
        // the rule is skipped. A locked sort field keeps its value.
        if (main && sort && !sort->IsLocked()) {
            // Replaces whatever the sort field held, even when the main field is empty.
            sort->Combo()->SetEditText(main->Combo()->EditText());
            sort->Combo()->SetState(true);
        }
    }
}

void TTagEditorEditWizardPageFrame::SetTrackTotals(int total)
{
    // The kind check makes the static_cast valid, and the code then narrows it to the track
    // number, TRCK in ID3v2, leaving other number pairs untouched.
    for (const auto &container : m_containers)
        if (container->Kind == TAbstractContainer::KindNumberPair && container->Code == QLatin1String("TRCK"))
            static_cast<TTrackContainer &>(*container).Track()->LoadTotal(total);
}
