// The field builders of the edit page: one control and one container per field,
// placed on the field's tab at the tab's next free top.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVGenre.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButton.h"
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "controls/EllipsLabel.h"
#include "controls/ImageList.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tageditor/core/DTETemplateContent.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The row constants are what the builders add to the tab's NextTop once their controls are placed.
// A row lower than its control would let the next field overlap it.
constexpr int kRowHeight = 24;
// The slot's tool bar starts at 145 and is 29 high, which makes 174.
constexpr int kPictureRow = 174;
constexpr int kSimpleGenreRow = 24;
constexpr int kGenreRow = 120;
// The memo takes 150, its button panel starts at 151 and is 25 high, and 2 pixels stay free below.
constexpr int kMemoRow = 178;
constexpr int kFileDataRow = 116;
// Both word lists follow the slot order. The lower-case words go into object names, the
// capitalised ones into action names.
constexpr const char *kLowerSlotWords[] = {"front", "back", "other"};
constexpr const char *kSlotActionWords[] = {"Front", "Back", "Other"};
// Slots stand 170 apart and their parts are about 160 wide, which leaves a gap of some 10 pixels.
constexpr int kSlotLefts[] = {125, 295, 465};

// Records the width the widget has at this moment, so it must be called after the final resize.
void markAnchored(QWidget *widget)
{
    widget->setProperty("zvAnchoredWidth", widget->width());
}

} // namespace

// Moves a designed position right by as much as the caption column has grown. With a lock width of
// 99 the result is the designed value; with 130 a designed 118 becomes 149. Positions that go
// through here keep their distances to one another.
int TTagEditorEditWizardPageFrame::columnX(int designedLeft) const
{
    // An edit control puts its editor 19 pixels right of its lock box.
    return designedLeft + m_lockWidth + 19 - 118;
}

// Finds the width of the caption column shared by the fields of the page. It has to run before the
// builders, which read m_lockWidth while placing their controls and are not laid out again here.
void TTagEditorEditWizardPageFrame::fitLockWidth(const TDTETemplateContent &content)
{
    // Measured as the edit controls widen their lock boxes: a check box's own
    // size for the caption, in the page's font.
    QCheckBox measure(this);
    measure.hide();
    // Starts from the designed width each time, so a template with shorter captions gets a
    // narrower column again, though never below the designed one.
    m_lockWidth = DesignedLockWidth;
    // The kinds whose caption stands left of their editor: texts, masks, number
    // pairs, BPM, years, links and people lists.
    static constexpr int captionedTypes[] = {0, 1, 2, 3, 7, 9, 13, 14};
    for (const TAdjustFieldData &field : content.ActiveFields) {
        if (std::find(std::begin(captionedTypes), std::end(captionedTypes), field.FieldType) ==
            std::end(captionedTypes))
            continue;
        // AddTrackField puts "Current " before the name, so the longer text is the one to measure.
        // Its second caption, "Total ...", has a fixed width of its own and does not count.
        const QString caption =
            field.FieldType == 3 ? QStringLiteral("Current ") + field.DisplayName : field.DisplayName;
        measure.setText(caption);
        m_lockWidth = qMax(m_lockWidth, measure.sizeHint().width());
    }
}

// The gate the Add...Field builders pass first. Null means the field is left out: its code is
// already taken, or there are no tabs. A wrong index is not a reason to drop a field: index 5 on a
// page of three tabs puts it on the first. The tab stays owned by m_tabs.
TTabParentControl *TTagEditorEditWizardPageFrame::fieldTab(const QString &code, int tabIndex)
{
    // Containers are looked up by code, so a second one with the same code could not be told from
    // the first.
    if (FindContainer(code)) {
        Log(QStringLiteral("Tag editor template: the field %1 is already on the page; skipped").arg(code),
            LogLevel::Warning);
        return nullptr;
    }
    if (m_tabs.empty()) {
        Log(QStringLiteral("Tag editor template: no tab for the field %1").arg(code), LogLevel::Warning);
        return nullptr;
    }
    // Falling back to index 0 relies on the check above, which has ruled out an empty tab list.
    if (tabIndex < 0 || tabIndex >= TabCount()) {
        Log(QStringLiteral("Tag editor template: the field %1 names no tab; put on the first").arg(code),
            LogLevel::Warning);
        tabIndex = 0;
    }
    return m_tabs[size_t(tabIndex)].get();
}

// Creates a control as a child of the tab's content, which then owns it, at the tab's next free
// top. It stays hidden while the builder sizes and fills it; addContainer shows it. NextTop is not
// advanced here: the builder does that last, since some place more parts at the same top.
template <class TControl>
TControl *TTagEditorEditWizardPageFrame::placeControl(TTabParentControl *tab, const QString &name)
{
    auto *control = new TControl(tab->Content());
    control->hide();
    control->setObjectName(name);
    control->move(8, tab->NextTop);
    return control;
}

// Registers the field under its code and shows its control, so it belongs after the control's
// set-up. m_containers owns the container; the returned pointer stays valid while the entry
// exists, even when the list grows, because only the unique_ptr moves. A null control is allowed,
// for fields made of several parts.
template <class TContainer>
TContainer *TTagEditorEditWizardPageFrame::addContainer(QWidget *control, const QString &code,
                                                        const QString &displayName)
{
    auto container = std::make_unique<TContainer>();
    container->Control = control;
    container->Code = code;
    container->DisplayName = displayName;
    // Taken before the move below, which leaves the local pointer empty.
    TContainer *result = container.get();
    m_containers.push_back(std::move(container));
    if (control)
        control->show();
    return result;
}

// Fills the list from the field's rule. A combo that already has items keeps them, and a code
// without a rule gets none.
void TTagEditorEditWizardPageFrame::fillComboItems(TCLVCombo *combo, const QString &code)
{
    const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(code);
    if (rule && combo->Items().isEmpty())
        combo->SetItems(TagEditorFieldRules::Items(*rule, m_standardData));
}

void TTagEditorEditWizardPageFrame::AddComboField(const QString &code, const QString &displayName,
                                                  int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    const int w = FieldWidth();
    auto *combo = placeControl<TCLVCombo>(tab, QStringLiteral("ctrl_cmb_zz") + code);
    combo->SetPanelCaption(QString());
    // The size comes before the editor's width and before markAnchored, which records it.
    combo->resize(w - 18, combo->height());
    // The column first: a caption narrower than it then leaves the editor there.
    combo->SetCheckWidth(m_lockWidth);
    combo->SetCheckCaption(displayName);
    // The editor starts at columnX(118) and ends at w - 18, the control's right edge. With w at
    // 600 and a lock width of 130 that is 582 - 149 = 433.
    combo->SetEditWidth(w - 18 - columnX(118));
    markAnchored(combo);
    const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(code);
    const bool itemIndex = rule && rule->Kind == TFieldValueKind::ItemIndex;
    // Item-index and media-name fields take a value from the list, so free typing is switched off
    // for them.
    if (itemIndex || (rule && rule->Kind == TFieldValueKind::MediaName))
        combo->SetDropDownListStyle();
    // Sorting would change which item an index stands for, so item-index fields keep the order
    // given by their rule.
    combo->SetSorted(!itemIndex);
    fillComboItems(combo, code);
    // Capitalises when the editor is left, not while the user is typing.
    connect(combo, &TCLVCombo::OnComboExit, this, [this, combo] { DoCapitalize(combo); });
    addContainer<TComboBoxContainer>(combo, code, displayName);
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddMaskField(const QString &code, const QString &displayName,
                                                 int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *mask = placeControl<TCLVSpeedButtonMaskEdit>(tab, QStringLiteral("ctrl_mask_zz") + code);
    mask->SetPanelCaption(QString());
    mask->SetButtonLeft(columnX(200));
    // As wide as the other text fields: the page's right edge is theirs too.
    mask->resize(FieldWidth() - 18, mask->height());
    mask->SetChkWidth(m_lockWidth);
    mask->SetChkCaption(displayName);
    // Worked out from the control's own width, so the resize above has to come first. The editor
    // then reaches the right edge.
    mask->SetEditWidth(mask->width() - columnX(118));
    markAnchored(mask);
    mask->SetPushButton(true);
    addContainer<TMaskEditContainer>(mask, code, displayName);
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddTrackField(const QString &code, const QString &displayName,
                                                  int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *track = placeControl<TCLVTrack>(tab, QStringLiteral("ctrl_track_zz") + code);
    // The parts follow one another in designed positions: first spin 118 to 178, second caption
    // 185 to 285, second spin 285 to 345, button at 349, end at 372. Since each left goes through
    // columnX, a wider caption column shifts the whole chain and leaves its gaps alone. The width
    // does not depend on the page, so it is not marked as anchored.
    track->resize(columnX(372), track->height());
    track->SetButtonLeft(columnX(349));
    track->SetCheck1Text(QStringLiteral("Current ") + displayName);
    track->SetCheck1Width(m_lockWidth);
    // The plural is made by adding an s: "Track" gives "Current Track" and "Total Tracks".
    track->SetCheck2Text(QStringLiteral("Total ") + displayName + QLatin1Char('s'));
    track->SetCheck2Left(columnX(185));
    track->SetCheck2Width(100);
    track->SetSpin1Left(columnX(118));
    track->SetSpin1Width(60);
    track->SetSpin2Left(columnX(285));
    track->SetSpin2Width(60);
    addContainer<TTrackContainer>(track, code, displayName);
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddBPMField(const QString &code, const QString &displayName, int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *bpm = placeControl<TCLVSpeedButtonMaskEdit>(tab, QStringLiteral("ctrl_bpm_zz") + code);
    bpm->SetChkCaption(displayName);
    bpm->SetButtonLeft(columnX(202));
    bpm->SetEditLeft(columnX(118));
    bpm->SetChkWidth(m_lockWidth);
    bpm->resize(columnX(224), bpm->height());
    // Three digits, the locale's decimal sign and two digits. AutoBPM swaps its point for the same
    // sign, so both sides must keep taking it from QLocale.
    bpm->SetEditMask(QStringLiteral("!999") + QLocale().decimalPoint() + QStringLiteral("99;1;0"));
    bpm->LoadText(QStringLiteral("000") + QLocale().decimalPoint() + QStringLiteral("00"));
    // The starting zeros are a placeholder and not to be saved; CountBPM and AutoBPM set the mark
    // when they write a tempo.
    bpm->LoadSaveField(false);
    bpm->SetPushButton(true);
    bpm->SetNumIcons(4);

    auto *menuButton = new QToolButton(tab->Content());
    menuButton->setObjectName(QStringLiteral("ctrl_bpmbtnmnu_zz") + code);
    menuButton->setGeometry(columnX(304), tab->NextTop, 14, 21);
    // The menu is the page's shared one, whose mode entries come from connectCommands.
    menuButton->setMenu(m_bpmMenu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setAutoRaise(true);
    auto *getButton = new QToolButton(tab->Content());
    getButton->setObjectName(QStringLiteral("ctrl_bpmbtn_zz") + code);
    getButton->setGeometry(columnX(235), tab->NextTop, 73, 21);
    // The button takes its text and enabled state from the action, and a click runs GetBPM in the
    // stored mode.
    getButton->setDefaultAction(Action(QStringLiteral("actBPMDelegator")));
    getButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QToolButton *button : {menuButton, getButton}) {
        // The buttons are children of the tab's content, not of the mask edit, so addContainer
        // does not show them.
        button->show();
        m_bpmButtons.push_back(button);
    }
    TBPMContainerEx *container = addContainer<TBPMContainerEx>(bpm, code, displayName);
    container->GetBPMButton = getButton;
    container->MenuButton = menuButton;
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddYearField(const QString &code, const QString &displayName,
                                                 int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *year = placeControl<TCLVSpeedButtonSpin>(tab, QStringLiteral("ctrl_moedityear_zz") + code);
    year->SetPanelCaption(QString());
    year->SetButtonLeft(columnX(202));
    // The spin box runs from 118 to 198 in designed positions and the button follows at 202. As
    // with the track field, nothing here depends on the page's width.
    year->SetSpinLeft(columnX(118));
    year->SetSpinWidth(80);
    year->SetCheckCaption(displayName);
    year->SetCheckWidth(m_lockWidth);
    year->resize(columnX(225), year->height());
    year->SetPushButton(true);
    year->SetNumIcons(4);
    addContainer<TSpinContainer>(year, code, displayName);
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddGenreField(const QString &code, const QString &displayName,
                                                  int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    const int w = FieldWidth();
    // The setting picks one of two controls with a common base, so the code after the branch
    // serves both. Without the global object the full control is used.
    const bool simple = ZvGlobal() && ZvGlobal()->Settings().GetDynamicSimpleGenre();
    const QString name = QStringLiteral("ctrl_genedit_zz") + code;
    TAbstractCLVGenre *genre = nullptr;
    if (simple) {
        genre = placeControl<TCLVSimpleGenre>(tab, name);
        genre->resize(w - 18, 24);
        genre->ApplySubControlsWidth(w - 18);
    } else {
        auto *full = placeControl<TCLVGenre>(tab, name);
        full->resize(w + 5, 120);
        full->SetSubControlsLeft(columnX(118));
        // Left plus width comes to the control's width less 24, however wide the caption column
        // is. With a control 605 wide and the left at 149, the parts get 432 and end at 581.
        full->SetSubControlsWidth(full->width() + 118 - 142 - columnX(118));
        full->SetRadioCaptions(tagEditorStringsText(7), tagEditorStringsText(8));
        genre = full;
    }
    genre->ClearCaption();
    markAnchored(genre);
    if (const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(code))
        genre->SetComboItems(TagEditorFieldRules::Items(*rule, m_standardData));
    connect(genre, &TAbstractCLVGenre::OnEditExit, this, [this, genre] { DoCapitalize(genre); });
    addContainer<TGenreContainer>(genre, code, displayName);
    // Must follow the same choice as above: the simple control is 24 high and the full one 120.
    tab->NextTop += simple ? kSimpleGenreRow : kGenreRow;
}

void TTagEditorEditWizardPageFrame::AddMemoField(const QString &code, const QString &displayName,
                                                 int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *memo = placeControl<TCLVMemo>(tab, QStringLiteral("ctrl_memo_zz") + code);
    memo->SetCheckBoxCaption(displayName);
    memo->resize(FieldWidth() - 18, 150);
    markAnchored(memo);

    auto *panel = new QWidget(tab->Content());
    panel->setObjectName(QStringLiteral("ctrl_memopanel_zz") + code);
    // Sits one pixel below the memo, which is 150 high.
    panel->setGeometry(8, tab->NextTop + 151, 510, 25);
    panel->setAutoFillBackground(true);
    // The biography has no time stamps.
    const bool biography = code == QLatin1String("TBIO");
    // One row per button: its name, its left within the panel, and its action for either kind of
    // text. A null action means the button is not made.
    const struct {
        const char *name;
        int left;
        const char *biographyAction;
        const char *lyricsAction;
    } buttons[] = {
        {"ctrl_memoloadbtn_zz", 0, "actLoadBIO", "actLoadLyrics"},
        {"ctrl_memosavebtn_zz", 74, "actSaveBIO", "actSaveLyrics"},
        {"ctrl_memogetbtn_zz", 148, "actGetBIO", "actGetLyrics"},
        {"ctrl_memoaddtsbtn_zz", 232, nullptr, "actAddTimeStamp"},
        {"ctrl_memodeltsbtn_zz", 306, nullptr, "actDeleteTimeStamp"},
    };
    TMemoContainer *container = addContainer<TMemoContainer>(memo, code, displayName);
    for (size_t i = 0; i < std::size(buttons); ++i) {
        // Any code other than TBIO gets the lyrics commands.
        const char *action = biography ? buttons[i].biographyAction : buttons[i].lyricsAction;
        if (!action)
            continue;
        auto *button = new TCLVBitBtn(panel);
        button->setObjectName(QLatin1String(buttons[i].name) + code);
        button->setGeometry(buttons[i].left, 0, 73, 25);
        button->SetImageList(m_images);
        button->SetAction(Action(QLatin1String(action)));
        // Stored by table row, so a command has the same index in both kinds of memo. For a
        // biography, entries 3 and 4 are not assigned.
        container->Buttons[i] = button;
    }
    // The panel is not part of the memo control and has to be shown by itself; its buttons appear
    // with it.
    panel->show();
    tab->NextTop += kMemoRow;
}

void TTagEditorEditWizardPageFrame::AddStaticField(const QString &code, const QString &displayName,
                                                   int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *panel = placeControl<QWidget>(tab, QStringLiteral("ctrl_staticpanel_zz") + code);
    // Replaces the position set by placeControl, as this panel has no caption column and starts at
    // the editors instead. Its right edge is FieldWidth() - 24 whatever the lock width.
    panel->setGeometry(columnX(125), tab->NextTop, FieldWidth() + 125 - 149 - columnX(125), 116);
    panel->setAutoFillBackground(true);
    // Keeps the width from which the header and the value labels below are laid out.
    panel->setProperty("zvBuiltWidth", panel->width());
    panel->installEventFilter(this);
    markAnchored(panel);
    auto *header = new QLabel(tagEditorText(10), panel);
    header->setObjectName(QStringLiteral("ctrl_staticheader_zz") + code);
    header->setGeometry(0, 0, panel->width(), 18);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    header->setFont(bold);
    TStaticContainer *container = addContainer<TStaticContainer>(panel, code, displayName);
    for (int n = 1; n <= 6; ++n) {
        // The rows start at 20, 36 and so on to 100. The last one ends at 116, the panel's height,
        // so a seventh would need a higher panel and a larger kFileDataRow.
        const int top = 4 + 16 * n;
        const QString name = QStringLiteral("ctrl_staticlabel%1_zz%2").arg(n).arg(code);
        const QString caption = tagEditorStringsText(n);
        auto *label = new QLabel(caption, panel);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(8, top, 125, 16);
        auto *value = new TEllipsLabel(panel);
        value->setObjectName(name + QStringLiteral("EL"));
        value->setGeometry(88, top, panel->width() - 88, 16);
        value->setToolTip(caption);
        value->SetEllipsType(TEllipsLabel::etEndEllips);
        markAnchored(value);
        // Rows count from 1 and the array from 0: row 1 goes to entry 0.
        container->ValueLabels[size_t(n - 1)] = value;
    }
    tab->NextTop += kFileDataRow;
}

// Common part of the link and people-list fields: a caption, an editor and a button at the right.
// The caller still has to set the glyph, connect the click, add the container and advance NextTop.
TCLVSpeedButtonEdit *TTagEditorEditWizardPageFrame::placeButtonEdit(TTabParentControl *tab,
                                                                    const QString &name,
                                                                    const QString &displayName)
{
    const int w = FieldWidth();
    auto *edit = placeControl<TCLVSpeedButtonEdit>(tab, name);
    edit->SetPanelCaption(QString());
    edit->SetChkCaption(displayName);
    edit->SetChkWidth(m_lockWidth);
    edit->resize(w - 18, edit->height());
    // Makes the editor end at w - 42, exactly where the button begins; the button has the 24
    // pixels up to the control's edge. With w at 600 and the left at 149 the editor is 409 wide.
    edit->SetEditWidth(w + 118 - 160 - columnX(118));
    edit->SetEditLeft(columnX(118));
    edit->SetButtonLeft(w - 42);
    markAnchored(edit);
    edit->SetPushButton(false);
    return edit;
}

void TTagEditorEditWizardPageFrame::AddURLField(const QString &code, const QString &displayName, int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *edit = placeButtonEdit(tab, QStringLiteral("ctrl_webedityear_zz") + code, displayName);
    edit->SetButtonGlyph(style()->standardPixmap(QStyle::SP_DriveNetIcon).scaled(16, 16));
    edit->SetNumIcons(1);
    // Passes on a copy of the code, and OpenURLField looks the field up again at the click, so it
    // reads the text as it is then.
    connect(edit, &TCLVSpeedButtonEdit::OnButtonClick, this, [this, code] { OpenURLField(code); });
    addContainer<TWEBContainer>(edit, code, displayName);
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddPeopleListField(const QString &code, const QString &displayName,
                                                       int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    auto *edit = placeButtonEdit(tab, QStringLiteral("ctrl_ipledityear_zz") + code, displayName);
    // The text is changed through the list editor, which writes it with SetEditText, not by
    // typing.
    edit->SetReadOnlyLook();
    edit->SetButtonGlyph(ClvEditButtonGlyph());
    edit->SetNumIcons(ClvEditButtonGlyphCount);
    // TIPL gets its own editor and any other code the one for TMCL.
    QAction *editor =
        Action(code == QLatin1String("TIPL") ? QStringLiteral("actEditIPL") : QStringLiteral("actEditMCL"));
    // A one-time copy of the action's state. The button does not follow the action later, which is
    // why the click handler tests the action again.
    edit->SaveFieldButton()->setEnabled(editor->isEnabled());
    // With the action as the context object, Qt drops the connection when the action is deleted,
    // so the captured pointer is not used after that.
    connect(edit, &TCLVSpeedButtonEdit::OnButtonClick, editor, [editor] {
        if (editor->isEnabled())
            editor->trigger();
    });
    addContainer<TIPLContainer>(edit, code, displayName);
    tab->NextTop += kRowHeight;
}

void TTagEditorEditWizardPageFrame::AddPictureField(const QString &code, const QString &displayName,
                                                    int tabIndex)
{
    TTabParentControl *tab = fieldTab(code, tabIndex);
    if (!tab)
        return;
    // No single control stands for a picture field, so the container gets null and
    // buildPictureSlot shows the parts.
    TPictureContainer *container = addContainer<TPictureContainer>(nullptr, code, displayName);
    for (int slot = 0; slot < 3; ++slot)
        buildPictureSlot(tab, slot, code, container);
    // Advanced once, after the loop: the three slots stand side by side and read the same top.
    tab->NextTop += kPictureRow;
}

// Builds one slot from top to bottom: keep box at 0, preview frame at 18, description at 121, tool
// bar at 145. The parts are children of the tab's content; the container only gets pointers to
// those that hold the slot's data.
void TTagEditorEditWizardPageFrame::buildPictureSlot(TTabParentControl *tab, int slot, const QString &code,
                                                     TPictureContainer *container)
{
    const QString word = QLatin1String(kLowerSlotWords[slot]);
    const QString actionWord = QLatin1String(kSlotActionWords[slot]);
    const int x = kSlotLefts[slot];
    const int y = tab->NextTop;
    QWidget *parent = tab->Content();

    auto *keep = new QCheckBox(m_slotCaptions[size_t(slot)], parent);
    keep->setObjectName(QStringLiteral("ctrl_picchk%1_zz%2").arg(word, code));
    keep->setGeometry(x, y, 158, 17);

    auto *frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("ctrl_picshape%1_zz%2").arg(word, code));
    frame->setGeometry(x + 1, y + 18, 160, 100);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);

    auto *image = new QLabel(frame);
    image->setObjectName(QStringLiteral("ctrl_picimage%1_zz%2").arg(word, code));
    image->setGeometry(20, 0, 100, 99);
    image->setAlignment(Qt::AlignCenter);
    image->setToolTip(tagEditorText(14));
    // Lets the page's event filter, which serves the images of the three slots, tell which one an
    // event belongs to.
    image->setProperty("zvPictureSlot", slot);
    image->installEventFilter(this);
    image->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu *menu = m_slotMenus[slot];
    // The signal gives a point within the image, while popup needs one on the screen. The
    // connection ends when either the image or the menu is deleted.
    connect(image, &QWidget::customContextMenuRequested, menu,
            [image, menu](const QPoint &at) { menu->popup(image->mapToGlobal(at)); });
    clearPicturePreview(image);
    // A kept slot's preview offers neither its menu nor the double click.
    connect(keep, &QCheckBox::toggled, image, [image](bool kept) {
        // The property does not exist until the first toggle; reading it before then gives an
        // invalid value, which counts as false.
        image->setProperty("zvKept", kept);
        image->setContextMenuPolicy(kept ? Qt::NoContextMenu : Qt::CustomContextMenu);
    });

    auto *description = new TCLVEdit(parent);
    description->setObjectName(QStringLiteral("ctrl_picedit%1_zz%2").arg(word, code));
    description->setGeometry(x, y + 121, 160, 21);
    description->SetPanelCaption(QString());
    description->SetChkCaption(tagEditorText(11));
    description->SetChkWidth(49);
    description->SetEditWidth(110);
    connect(description, &TCLVEdit::OnEditExit, this, [this, description] { DoCapitalize(description); });

    auto *toolBar = new QToolBar(parent);
    toolBar->setObjectName(QStringLiteral("ctrl_pictb%1_zz%2").arg(word, code));
    toolBar->setGeometry(x, y + 145, 160, 29);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setMovable(false);
    auto *plugins = new QToolButton(toolBar);
    plugins->setMenu(m_slotPluginMenus[slot]);
    plugins->setPopupMode(QToolButton::InstantPopup);
    plugins->setIcon(QIcon(QPixmap::fromImage(m_images->Image(2))));
    plugins->setObjectName(QStringLiteral("ctrl_picplugins%1_zz%2").arg(word, code));
    // This button has a menu but no action of its own, so its state is copied once from the slot's
    // actGet action. The pointer kept below lets the page reach the button afterwards.
    plugins->setEnabled(Action(QStringLiteral("actGet") + actionWord)->isEnabled());
    m_slotPluginButtons[slot] = plugins;
    toolBar->addWidget(plugins);
    toolBar->addSeparator();
    toolBar->addAction(Action(QStringLiteral("actExtract") + actionWord));
    toolBar->addSeparator();
    // These are the page's own actions, so the tool bar follows their enabled state without
    // further code.
    for (const char *command : {"actClear", "actEdit", "actAddEdit"})
        toolBar->addAction(Action(QLatin1String(command) + actionWord));

    // The casts give the list one element type. The image is missing because it is a child of the
    // frame and appears with it.
    for (QWidget *part : {static_cast<QWidget *>(keep), frame, static_cast<QWidget *>(description),
                          static_cast<QWidget *>(toolBar)})
        part->show();
    // The three arrays share the slot index, so one number finds the description, image and keep
    // box that belong together.
    container->DescriptionEdits[size_t(slot)] = description;
    container->Images[size_t(slot)] = image;
    container->KeepBoxes[size_t(slot)] = keep;
}
