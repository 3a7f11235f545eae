/*
 * Lets the user set a genre either as a standard category with an optional sub-genre or as free
 * custom text, and tracks whether the shown value differs from the loaded one. LoadGenre sets the
 * reference value and SetGenreText changes only what is shown. In TCLVGenre both split the text at
 * the first separator, look the parts up in the combos and fall back to custom text when a part is
 * not found. TCLVSimpleGenre does the same job with one editable combo. Code-driven selections
 * block combo signals, so their callers refill dependent lists and recompute m_state, which drives
 * the colours.
 */
#include "CLVGenre.h"

#include "tagmodel/GenreObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// SplitGenreText cuts at this text and GetGenreText joins with it, so a standard genre survives
// the round trip only while both use the same separator.
const QString Separator = QStringLiteral(", ");

// Builds the sub-genre lists indexed by the ids from GenreCategoryId, each beginning with a blank
// entry that stands for no sub-genre.
TGenreSubLists BuildSubLists()
{
    TGenreSubLists lists;
    // A row's position is its category id less one, so the rows must keep the order of the ids in
    // GenreCategoryId: the third row serves id 3, which is Blues and R&B. Entries are matched
    // exactly when a genre is loaded, so after renaming one, texts with the old name load as
    // custom genres.
    const std::array<QStringList, 18> subs = {{
        {"Alternative Country",
         "Ambient Alternative",
         "Art Rock",
         "Avant Rock",
         "Brit Pop",
         "Emo",
         "Experimental",
         "Experimental/Post Rock",
         "Folk Punk",
         "Fringe",
         "General",
         "Goth",
         "Grunge",
         "Indie",
         "Industrial",
         "Leftfield",
         "Mod",
         "Mope Rock",
         "New Wave",
         "Power Pop",
         "Punk",
         "Shoegazer",
         "Ska",
         "Twee"},
        {"Audio Books/Short Stories", "Comedy", "General Books", "General Spoken", "Poetry", "Politics",
         "Religion", "Spoken Word", "Stories/Fairytales"},
        {"Acoustic Blues", "Bluegrass", "Blues Rock", "Electric Blues", "General Blues", "General R&B",
         "Japanese Blues", "Jump Blues", "Motown", "New", "Soul", "Spiritual", "Traditional", "Western Swing",
         "Zydeco"},
        {"General Children's Music", "Japanese Children's (Doyo)"},
        {"Anthem",
         "Avant-garde",
         "Baroque",
         "Chamber Music",
         "Choral",
         "Christmas",
         "Collected Works",
         "Collection",
         "Complete Works",
         "Concerto",
         "Contemporary",
         "Dance",
         "Divertimento",
         "Elizabethan",
         "Ensembles",
         "Fanfare",
         "General Classical",
         "Guitar",
         "Incidental Music",
         "Instrumental Recital",
         "Japanese Classical",
         "Keyboard",
         "Lied",
         "Madrigal",
         "March",
         "Mass",
         "Medieval",
         "Modern",
         "Motet",
         "Opera",
         "Operetta",
         "Oratorio",
         "Orchestral collection",
         "Organ",
         "Overture",
         "Percussion",
         "Piano",
         "Polka",
         "Recital",
         "Renaissance",
         "Romantic",
         "Sacred",
         "Serenade",
         "Solo voice",
         "Solo instrument",
         "Soloist collection",
         "Sonata",
         "Song",
         "Symphony",
         "Strings",
         "Vocal",
         "Vocal collection"},
        {"Alternative Country", "Bluegrass", "Blues", "Country and Western", "General Country", "Rockabilly",
         "Swing", "Tejano"},
        {"Ballroom", "Club Dance", "Dancehall", "General Dance", "Tap"},
        {"Applications", "Games", "General Data", "Japanese Karaoke", "Karaoke", "Operating Systems"},
        {"Acoustic Rock", "Bachelor Pad", "Crooners/Vocals", "General Easy Listening", "Lounge", "Love Songs",
         "Mood Music", "Musicals/Broadway", "New Age", "Soft Rock", "Spiritual"},
        {"Acid", "Breakbeat", "Darkside", "Drum n' Bass", "Electronica", "Game Soundtracks",
         "General Electronic", "Jungle", "Minimalist Experimental", "Noise", "Ragga"},
        {"Contemporary Folk", "General Folk", "Traditional Folk"},
        {"Alternative", "Bass", "Beats", "Dirty South", "East Coast", "Freestyles", "General Hip Hop/Rap",
         "Hip Hop", "Horrorcore", "New School", "Old School", "Rap", "Spiritual", "West Coats"},
        {"Acid", "Deep", "Funk", "Garage", "General House", "Hard", "Progressive", "Speed Garage",
         "Two-Step"},
        {"Dance", "Dark Techno/Darkwave", "EBM", "Electro", "General Industrial", "Rock", "Techno", "Detroit",
         "Dub", "Gabber", "General", "Hardcore", "Illbient", "Minimal", "Old Skool", "Rave", "Traxx",
         "Tribal"},
        {"Acid",           "Acid Breaks",
         "Ambient",        "Big Beat",
         "Break Beat",     "Club",
         "Detroit",        "Electro",
         "Euro",           "Euro-Dance",
         "Gabber",         "General Techno",
         "Happy Hardcore", "Hardcore",
         "Jazzy",          "Jungle",
         "Oldskool",       "Progressive Breaks",
         "Progressive",    "Psychedelic",
         "Rave",           "Rotterdam Hardcore",
         "Tribal"},
        {"Acid", "Euro", "General Trance", "Goa", "Hard", "Ibiza", "Progressive", "Psychedelic", "Trancecore",
         "Vocal"},
        {"Alternative", "Art", "Christian", "Classic", "Folk", "General Rock", "Hard", "Gothic",
         "Instrumental", "Punk", "Progressive", "Psychedelic", "Slow", "Symphonic"},
        {"Alternative", "Black", "Dark", "Death", "General Metal", "Gothic", "Heavy", "Instrumental", "Speed",
         "Trash"},
    }};
    // Id 0 means an unknown category and has nothing but the blank entry.
    lists[0] = QStringList{QString()};
    for (int id = 1; id <= 18; ++id)
        lists[id] = QStringList{QString()} + subs[id - 1];
    return lists;
}

// Radio checked from code: its click handling runs as for the user.
void CheckRadio(QRadioButton *radio)
{
    // A radio that is already checked emits no toggled signal, so the handlers run only on a real
    // switch between the two choices.
    radio->setChecked(true);
}

} // namespace

// The lists are built on the first call and then shared by reference for the rest of the run, so
// callers copy a list before sorting it.
const TGenreSubLists &GenreSubGenreLists()
{
    static const TGenreSubLists lists = BuildSubLists();
    return lists;
}

// Maps a category name to its index in the sub-genre lists. The comparison is case-sensitive, and
// an empty or unknown name gives 0.
int GenreCategoryId(const QString &category)
{
    struct Entry {
        const char *name;
        int id;
    };
    // Two names may share an id and so a sub-genre list: Blues and R&B both give 3, Hip-Hop and
    // Rap both give 12. An id above 18 would need a further row in BuildSubLists and a higher loop
    // limit there.
    static const Entry table[] = {
        {"Alternative", 1},  {"Books & Spoken", 2}, {"Blues", 3},    {"R&B", 3},   {"Children's Music", 4},
        {"Classical", 5},    {"Country", 6},        {"Dance", 7},    {"Data", 8},  {"Easy Listening", 9},
        {"Electronica", 10}, {"Folk", 11},          {"Hip-Hop", 12}, {"Rap", 12},  {"House", 13},
        {"Industrial", 14},  {"Techno", 15},        {"Trance", 16},  {"Rock", 17}, {"Metal", 18},
    };
    for (const Entry &e : table)
        if (category == QLatin1String(e.name))
            return e.id;
    return 0;
}

// Cuts at the first separator only: "Rock, Hard" gives "Rock" and "Hard", while "A, B, C" gives
// "A" and "B, C". Without a separator the whole text becomes the category, the sub-genre is
// emptied and the result is false.
bool SplitGenreText(const QString &text, QString &category, QString &subGenre)
{
    const int at = text.indexOf(Separator);
    if (at < 0) {
        category = text;
        subGenre.clear();
        return false;
    }
    category = text.left(at);
    subGenre = text.mid(at + Separator.size());
    return true;
}

// Sorts without regard to case and settles ties by a case-sensitive comparison, so the order of
// entries differing only in case does not depend on the input order. An empty string sorts first,
// which keeps the blank entry at index 0.
void SortGenreItems(QStringList &items)
{
    std::stable_sort(items.begin(), items.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
}

// ---- TAbstractCLVGenre ----

TAbstractCLVGenre::TAbstractCLVGenre(QWidget *parent) : TCLVPanel(parent) {}

// The radios are found by object name among the direct children, so this also works for a panel
// that has none: nothing is renamed and only the fitting runs. New captions can need a different
// fit, hence the final call.
void TAbstractCLVGenre::SetRadioCaptions(const QString &standard, const QString &custom)
{
    if (auto *radio = findChild<QRadioButton *>(QStringLiteral("rbDefaultGenre"), Qt::FindDirectChildrenOnly))
        radio->setText(standard);
    if (auto *radio = findChild<QRadioButton *>(QStringLiteral("rbCustomGenre"), Qt::FindDirectChildrenOnly))
        radio->setText(custom);
    FitCaptions();
}

void TAbstractCLVGenre::FitCaptions()
{
    TCLVPanel::FitCaptions();
    FitGenreRadios(this);
}

// Limits both radio captions to GenreRadioWidth. A parent lacking one of the named radios is
// accepted, as the missing one is skipped.
void FitGenreRadios(QWidget *parent)
{
    for (const char *name : {"rbDefaultGenre", "rbCustomGenre"})
        if (auto *radio = parent->findChild<QRadioButton *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            ClvFitCaption(radio, GenreRadioWidth);
}

namespace {

QComboBox *MakeCombo(QWidget *parent, const char *name, bool editable, const QRect &geometry)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    // Pressing Enter in an editable combo must not add the typed text to the list, which is
    // supplied through SetComboItems.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(geometry);
    return combo;
}

} // namespace

// Creates the radios and combos as children of the given parent, starting with the standard choice
// and nothing selected. No signals are connected here, so a caller that connects afterwards is not
// disturbed by the initial filling.
TGenreChoiceParts MakeGenreChoiceParts(QWidget *parent, int left, int width)
{
    TGenreChoiceParts parts;
    parts.standardRadio = new QRadioButton(QStringLiteral("Standard genres"), parent);
    parts.standardRadio->setObjectName(QStringLiteral("rbDefaultGenre"));
    parts.standardRadio->setGeometry(left, 0, GenreRadioWidth, 21);
    // Both radios have the same parent, so Qt keeps them exclusive and checking one unchecks the
    // other.
    parts.standardRadio->setChecked(true);
    parts.customRadio = new QRadioButton(QStringLiteral("Custom genre"), parent);
    parts.customRadio->setObjectName(QStringLiteral("rbCustomGenre"));
    parts.customRadio->setGeometry(left, 72, GenreRadioWidth, 21);

    parts.categoryCombo = MakeCombo(parent, "CategoryCombo", false, QRect(left, 24, width, 21));
    parts.subGenreCombo = MakeCombo(parent, "GenresCombo", false, QRect(left, 48, width, 21));
    parts.customCombo = MakeCombo(parent, "CustomEdit", true, QRect(left, 94, width, 21));
    parts.customCombo->setEnabled(false);
    ClvPaintEditor(parts.customCombo, ClvOffColor());

    QStringList categories = TGenreObject().names();
    // The blank category gives empty text an entry to match, so an empty genre counts as a
    // standard choice and not as a custom one.
    categories.prepend(QString());
    SortGenreItems(categories);
    parts.categoryCombo->addItems(categories);
    // Adding items to an empty combo selects the first one, so the selection has to be removed
    // again.
    parts.categoryCombo->setCurrentIndex(-1);
    parts.subGenreCombo->addItem(QString());
    parts.subGenreCombo->setCurrentIndex(-1);
    return parts;
}

// Returns -1 when no entry matches exactly, case included. Callers take any index from 0 up as
// found, and that includes the blank entry.
int FindGenreItem(const QComboBox *combo, const QString &text)
{
    return combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Changes the selection without triggering the change handlers. After selecting a category this
// way, the caller must refill the sub-genres and update the state itself.
void SelectGenreItem(QComboBox *combo, int index)
{
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

// Shows text without reporting a change. The line edit is blocked as well as the combo because it
// has signals of its own, and the index is cleared first so that the text is not tied to a list
// entry. The combo must be editable, since setEditText does nothing otherwise.
void SetGenreComboText(QComboBox *combo, const QString &text)
{
    const QSignalBlocker blocker(combo);
    const QSignalBlocker lineBlocker(combo->lineEdit());
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

void SetGenreComboItems(QComboBox *combo, const QStringList &items)
{
    QStringList sorted = items;
    SortGenreItems(sorted);
    // Read before clear(), which would lose what the user typed. The text is put back at the end
    // even if the new list does not contain it.
    const QString text = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(sorted);
    SetGenreComboText(combo, text);
}

// Rebuilds the sub-genres for the category now shown, without signals. Both outcomes show an empty
// sub-genre but with different indexes: 0 for a category with a list, -1 for one without. Code
// comparing indexes, such as SubGenreChange, depends on that difference.
void FillSubGenreCombo(const QComboBox *categoryCombo, QComboBox *subGenreCombo)
{
    const int id = GenreCategoryId(categoryCombo->currentText());
    const QSignalBlocker blocker(subGenreCombo);
    subGenreCombo->clear();
    if (id > 0) {
        QStringList list = GenreSubGenreLists()[id];
        SortGenreItems(list);
        subGenreCombo->addItems(list);
        subGenreCombo->setCurrentIndex(0);
    } else {
        subGenreCombo->addItem(QString());
        subGenreCombo->setCurrentIndex(-1);
    }
}

// Tells whether focus has really left an editable combo. Opening a popup does not count, and
// neither does a focus loss after which the combo or its line edit still has the focus.
bool IsGenreComboExit(QComboBox *combo, QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusOut || (watched != combo && watched != combo->lineEdit()))
        return false;
    if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
        return false;
    return !combo->hasFocus() && !(combo->lineEdit() && combo->lineEdit()->hasFocus());
}

// ---- TCLVGenre ----

TCLVGenre::TCLVGenre(QWidget *parent) : TCLVGenre(parent, {QSize(628, 120), 123, 486, 81, true}) {}

TCLVGenre::TCLVGenre(QWidget *parent, const TPartsPlace &place)
    : TAbstractCLVGenre(parent), m_subControlsLeft(place.SubControlsLeft),
      m_subControlsWidth(place.SubControlsWidth)
{
    resize(place.Size);
    m_cEnabled = true;
    m_loadedCategory = 0;
    m_loadedSubGenre = 0;

    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheck"));
    m_lockBox->setGeometry(0, 0, place.LockBoxWidth, 21);
    m_lockBox->setText(QStringLiteral("&Genre"));

    const TGenreChoiceParts parts = MakeGenreChoiceParts(this, place.SubControlsLeft, place.SubControlsWidth);
    m_standardRadio = parts.standardRadio;
    m_customRadio = parts.customRadio;
    m_categoryCombo = parts.categoryCombo;
    m_subGenreCombo = parts.subGenreCombo;
    m_customCombo = parts.customCombo;
    for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo})
        AnchorRight(combo, true);
    m_standardRadio->lower();
    m_customRadio->lower();

    // Connected only after the parts are filled, so that construction does not run the handlers on
    // members that are not ready.
    connect(m_categoryCombo, &QComboBox::currentIndexChanged, this, &TCLVGenre::CategoryChange);
    connect(m_subGenreCombo, &QComboBox::currentIndexChanged, this, &TCLVGenre::SubGenreChange);
    connect(m_customCombo, &QComboBox::currentTextChanged, this, &TCLVGenre::CustomChange);
    // A switch toggles both radios, one off and one on. Acting only on the one turned on runs a
    // single handler per switch.
    connect(m_customRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            CustomRadioClick();
    });
    connect(m_standardRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            StandardRadioClick();
    });
    connect(m_lockBox, &QCheckBox::toggled, this, [this] { LockBoxClick(); });
    if (place.LockKey) {
        for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo})
            new TCLVLockKeyFilter(combo, [this] { SetLocked(!GetLocked()); });
        // The line edit is a separate widget that can receive key events itself, so the filter on
        // the combo alone would not be enough.
        new TCLVLockKeyFilter(m_customCombo->lineEdit(), [this] { SetLocked(!GetLocked()); });
    }
    m_customCombo->installEventFilter(this);
    m_customCombo->lineEdit()->installEventFilter(this);
    FitLockBox(m_lockBox, nullptr);
    FitCaptions();
    ClearCaption();
}

QStringList TCLVGenre::GetComboItems() const
{
    return ClvComboItems(m_customCombo);
}

void TCLVGenre::SetComboItems(const QStringList &items)
{
    SetGenreComboItems(m_customCombo, items);
}

// Custom text is returned as typed. Otherwise the parts are joined, so "Rock" with "Hard" gives
// "Rock, Hard", and a blank sub-genre gives just "Rock" with no trailing separator.
QString TCLVGenre::GetGenreText() const
{
    if (m_customRadio->isChecked())
        return m_customCombo->currentText();
    QString text = m_categoryCombo->currentText();
    const QString sub = m_subGenreCombo->currentText();
    if (!sub.isEmpty())
        text += Separator + sub;
    return text;
}

bool TCLVGenre::GetLocked() const
{
    return m_lockBox->isChecked();
}

// Goes through the check box so that its toggled signal runs LockBoxClick, as it would for a
// user's click.
void TCLVGenre::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

QString TCLVGenre::Category() const
{
    return m_categoryCombo->currentText();
}

void TCLVGenre::SelectCategory(int index)
{
    SelectGenreItem(m_categoryCombo, index);
}

void TCLVGenre::SelectSubGenre(int index)
{
    SelectGenreItem(m_subGenreCombo, index);
}

void TCLVGenre::SetCustomText(const QString &text)
{
    SetGenreComboText(m_customCombo, text);
}

void TCLVGenre::FillSubGenres()
{
    FillSubGenreCombo(m_categoryCombo, m_subGenreCombo);
}

void TCLVGenre::CategoryChange()
{
    // The sub-genre list belongs to the old category and must be replaced first. The refill is
    // silent, so SubGenreChange does not overwrite the state set from the category below.
    FillSubGenres();
    m_state = m_categoryCombo->currentIndex() != m_loadedCategory;
    UpdateStateColor();
}

void TCLVGenre::SubGenreChange()
{
    m_state = m_subGenreCombo->currentIndex() != m_loadedSubGenre;
    UpdateStateColor();
}

void TCLVGenre::CustomChange()
{
    m_state = m_customCombo->currentText() != m_loadedCustomText;
    UpdateStateColor();
}

// Swaps the standard selection for the custom text. The two indexes are saved before being
// cleared, so that StandardRadioClick can bring them back, and the custom text saved there earlier
// is shown again.
void TCLVGenre::CustomRadioClick()
{
    m_rememberedCategory = m_categoryCombo->currentIndex();
    m_rememberedSubGenre = m_subGenreCombo->currentIndex();
    SelectCategory(-1);
    SelectSubGenre(-1);
    m_categoryCombo->setEnabled(false);
    m_subGenreCombo->setEnabled(false);
    PaintCombos(true, ClvOffColor());
    SetCustomText(m_rememberedCustomText);
    UpdateCustomEnabled();
    // The whole text is compared here because the indexes have just been cleared and say nothing
    // about whether the resulting genre is the loaded one.
    m_state = GetGenreText() != m_loadedText;
    UpdateStateColor();
}

// Reverse of CustomRadioClick: keeps the custom text for a later return and restores the
// remembered selection, unless a load or set is under way.
void TCLVGenre::StandardRadioClick()
{
    m_rememberedCustomText = m_customCombo->currentText();
    SetCustomText(QString());
    // While LoadGenre or SetGenreText runs, m_choosing is true and those methods pick the entries.
    // Restoring the remembered ones would overwrite a category selected just before the radio was
    // switched. An index of -1 means there is nothing to restore.
    if (!m_choosing && m_rememberedCategory != -1) {
        SelectCategory(m_rememberedCategory);
        // The list may have been emptied while the custom choice was shown.
        FillSubGenres();
        if (m_rememberedSubGenre != -1)
            SelectSubGenre(m_rememberedSubGenre);
    }
    // A switched-off field stays read-only whatever its choice.
    m_categoryCombo->setEnabled(m_cEnabled);
    m_subGenreCombo->setEnabled(m_cEnabled);
    PaintCombos(true, GetLocked() ? ClvLockedColor() : ClvWindowColor());
    m_customCombo->setEnabled(false);
    PaintCombos(false, ClvOffColor());
    m_state = GetGenreText() != m_loadedText;
    UpdateStateColor();
}

void TCLVGenre::LockBoxClick()
{
    // Unlocking opens only the editors of the checked choice. In a switched-off field it opens
    // nothing, so a lock changed from code cannot make it editable.
    if (!GetLocked() && m_cEnabled) {
        if (m_standardRadio->isChecked()) {
            m_categoryCombo->setEnabled(true);
            m_subGenreCombo->setEnabled(true);
        } else {
            m_customCombo->setEnabled(true);
        }
        m_standardRadio->setEnabled(true);
        m_customRadio->setEnabled(true);
    }
    UpdateStateColor();
}

void TCLVGenre::PaintCombos(bool standardPart, const QColor &colour)
{
    if (standardPart) {
        ClvPaintEditor(m_categoryCombo, colour);
        ClvPaintEditor(m_subGenreCombo, colour);
    } else {
        ClvPaintEditor(m_customCombo, colour);
    }
}

// Derives one colour from the enabled, locked and changed flags, so it must run after any of them
// is updated.
void TCLVGenre::UpdateStateColor()
{
    const QColor colour = ClvStateColor(!m_cEnabled, GetLocked(), m_state);
    PaintCombos(true, colour);
    PaintCombos(false, colour);
}

void TCLVGenre::UpdateCustomEnabled()
{
    m_customCombo->setEnabled(GetLocked() || m_cEnabled);
}

void TCLVGenre::ChooseStandard()
{
    CheckRadio(m_standardRadio);
}

// The text is set after the radio because CustomRadioClick fills in the remembered custom text,
// which would otherwise replace the new one.
void TCLVGenre::ChooseCustom(const QString &text)
{
    CheckRadio(m_customRadio);
    SetCustomText(text);
}

// Takes a text as the new reference and shows it, as a standard genre if its parts are in the
// lists and otherwise as custom text. The loaded indexes and custom text are stored too, so that
// each change handler can compare its own part.
void TCLVGenre::LoadGenre(const QString &text)
{
    m_loadedText = text;
    // A locked field keeps what it shows. Only the reference text is replaced, and the field is
    // marked as changed without comparing the two.
    if (GetLocked()) {
        m_state = true;
        UpdateStateColor();
        return;
    }
    m_choosing = true;
    QString category, sub;
    const bool split = SplitGenreText(text, category, sub);
    const int categoryIndex = FindGenreItem(m_categoryCombo, category);
    // Used when the text does not fit the lists. The whole text is kept, separator included, and
    // both loaded indexes become -1 to stand for no standard selection.
    auto loadCustom = [&] {
        ChooseCustom(text);
        m_loadedIsCustom = true;
        m_loadedCustomText = text;
        m_loadedCategory = -1;
        m_loadedSubGenre = -1;
    };
    if (!split) {
        if (categoryIndex >= 0) {
            ChooseStandard();
            SelectCategory(categoryIndex);
            SelectSubGenre(-1);
            m_loadedIsCustom = false;
            m_loadedCustomText.clear();
            m_loadedCategory = categoryIndex;
        } else {
            loadCustom();
        }
        CategoryChange();
        // What is shown: the empty first entry of a category from the table.
        if (!m_loadedIsCustom)
            m_loadedSubGenre = m_subGenreCombo->currentIndex();
    } else if (categoryIndex >= 0) {
        // The category is selected and its list filled before the lookup, as the sub-genre can
        // only be found among the entries of its own category. With "Rock, Hard" this fills the
        // list for Rock and then looks for "Hard"; a sub-genre not in the list turns the whole
        // text into a custom genre.
        SelectCategory(categoryIndex);
        CategoryChange();
        const int subIndex = FindGenreItem(m_subGenreCombo, sub);
        if (subIndex >= 0) {
            SelectSubGenre(subIndex);
            ChooseStandard();
            m_loadedIsCustom = false;
            m_loadedCategory = categoryIndex;
            m_loadedSubGenre = subIndex;
            m_loadedCustomText.clear();
        } else {
            loadCustom();
        }
    } else {
        loadCustom();
    }
    m_choosing = false;
    // CategoryChange may have compared against the previous loaded index, so the flag is reset
    // once everything is in place: a freshly loaded genre is unchanged by definition.
    m_state = false;
    UpdateStateColor();
}

// Shows a new genre while leaving the loaded reference alone, so a text that differs from it marks
// the field as changed. Unlike LoadGenre, it also replaces the content of a locked field.
void TCLVGenre::SetGenreText(const QString &text)
{
    m_choosing = true;
    QString category, sub;
    const bool split = SplitGenreText(text, category, sub);
    const int categoryIndex = FindGenreItem(m_categoryCombo, category);
    if (categoryIndex < 0) {
        ChooseCustom(text);
    } else if (!split) {
        SelectCategory(categoryIndex);
        m_rememberedCategory = categoryIndex;
        ChooseStandard();
        // The sub-genres of the category just chosen, none selected yet.
        FillSubGenres();
    } else {
        SelectCategory(categoryIndex);
        FillSubGenres();
        // The standard choice is made before the sub-genre is looked up. If the lookup fails,
        // switching to custom is then a real toggle, and CustomRadioClick clears the category and
        // remembers it for a later return.
        ChooseStandard();
        const int subIndex = FindGenreItem(m_subGenreCombo, sub);
        if (subIndex >= 0)
            SelectSubGenre(subIndex);
        else
            ChooseCustom(text);
    }
    m_choosing = false;
    // Whatever part changed, the field is to be written when its text differs.
    m_state = GetGenreText() != m_loadedText;
    UpdateStateColor();
}

// Switches the whole field on or off, including the radios and the lock box. The flag is stored
// first because the radio and lock handlers read it to decide whether editors may be opened.
void TCLVGenre::SetcEnabled(bool value)
{
    m_cEnabled = value;
    if (value) {
        m_standardRadio->setEnabled(true);
        m_customRadio->setEnabled(true);
        m_lockBox->setEnabled(true);
        const bool standard = m_standardRadio->isChecked();
        const bool locked = GetLocked();
        if (standard) {
            if (!locked) {
                m_categoryCombo->setEnabled(true);
                m_subGenreCombo->setEnabled(true);
            }
            // The checked choice gets the locked or the window colour, and the other one gets the
            // off colour.
            PaintCombos(true, locked ? ClvLockedColor() : ClvWindowColor());
            m_customCombo->setEnabled(false);
            PaintCombos(false, ClvOffColor());
        } else {
            m_categoryCombo->setEnabled(false);
            m_subGenreCombo->setEnabled(false);
            PaintCombos(true, ClvOffColor());
            if (!locked)
                m_customCombo->setEnabled(true);
            PaintCombos(false, locked ? ClvLockedColor() : ClvWindowColor());
        }
    } else {
        for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo})
            combo->setEnabled(false);
        PaintCombos(true, ClvOffColor());
        PaintCombos(false, ClvOffColor());
        m_standardRadio->setEnabled(false);
        m_customRadio->setEnabled(false);
        m_lockBox->setEnabled(false);
    }
    m_customCombo->setEnabled(value);
}

void TCLVGenre::ApplySubControlsWidth(int width)
{
    for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo}) {
        combo->resize(width, combo->height());
        UpdateAnchor(combo);
    }
    // The lock box is placed relative to the given width: 486 puts it at x 420. The stored
    // m_subControlsWidth stays as it was, unlike in SetSubControlsWidth.
    m_lockBox->move(width - 66, m_lockBox->y());
}

// Moves the radios together with the combos so that all five keep a common left edge. Widths are
// not adjusted, and each part's anchor is updated after its move.
void TCLVGenre::SetSubControlsLeft(int value)
{
    m_subControlsLeft = value;
    for (QWidget *part : {static_cast<QWidget *>(m_categoryCombo), static_cast<QWidget *>(m_subGenreCombo),
                          static_cast<QWidget *>(m_customCombo), static_cast<QWidget *>(m_standardRadio),
                          static_cast<QWidget *>(m_customRadio)}) {
        part->move(value, part->y());
        UpdateAnchor(part);
    }
}

void TCLVGenre::SetSubControlsWidth(int value)
{
    m_subControlsWidth = value;
    for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo}) {
        combo->resize(value, combo->height());
        UpdateAnchor(combo);
    }
}

// The lock box can answer for all three parts because SetCheckColor gives the radios the same
// colour.
QColor TCLVGenre::CheckColor() const
{
    return ClvCheckColor(m_lockBox);
}

void TCLVGenre::SetCheckColor(const QColor &colour)
{
    for (QWidget *part : {static_cast<QWidget *>(m_lockBox), static_cast<QWidget *>(m_standardRadio),
                          static_cast<QWidget *>(m_customRadio)})
        ClvSetCheckColor(part, colour);
}

void TCLVGenre::EditExit()
{
    emit OnEditExit();
}

// Only observes the focus change: the event still goes to the base class, so normal handling
// continues after the exit is reported.
bool TCLVGenre::eventFilter(QObject *watched, QEvent *event)
{
    if (IsGenreComboExit(m_customCombo, watched, event))
        EditExit();
    return TAbstractCLVGenre::eventFilter(watched, event);
}

// ---- TCLVSimpleGenre ----

TCLVSimpleGenre::TCLVSimpleGenre(QWidget *parent) : TAbstractCLVGenre(parent)
{
    resize(width(), 21);
    // The field starts switched off with its combo disabled, and SetcEnabled(true) is needed
    // before the user can type.
    m_cEnabled = false;
    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheck"));
    m_lockBox->setGeometry(0, 0, 81, 21);
    m_lockBox->setText(QStringLiteral("&Genre"));
    m_combo = MakeCombo(this, "GenreCombo", true, QRect(118, 0, 100, 21));
    m_combo->setEnabled(false);
    ClvPaintEditor(m_combo, ClvOffColor());
    // Giving focus to the panel puts it straight into the combo.
    setFocusProxy(m_combo);

    connect(m_combo, &QComboBox::currentTextChanged, this, &TCLVSimpleGenre::ComboChange);
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVSimpleGenre::UpdateStateColor);
    new TCLVLockKeyFilter(m_combo, [this] { SetLocked(!GetLocked()); });
    new TCLVLockKeyFilter(m_combo->lineEdit(), [this] { SetLocked(!GetLocked()); });
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    FitLockBox(m_lockBox, nullptr);
    FitCaptions();
    ClearCaption();
}

QStringList TCLVSimpleGenre::GetComboItems() const
{
    return ClvComboItems(m_combo);
}

void TCLVSimpleGenre::SetComboItems(const QStringList &items)
{
    SetGenreComboItems(m_combo, items);
}

QString TCLVSimpleGenre::GetGenreText() const
{
    return m_combo->currentText();
}

void TCLVSimpleGenre::ShowText(const QString &text)
{
    SetGenreComboText(m_combo, text);
}

void TCLVSimpleGenre::SetGenreText(const QString &text)
{
    ShowText(text);
    // ShowText blocks the signals, so the comparison with the loaded text has to be started by
    // hand.
    ComboChange();
}

bool TCLVSimpleGenre::GetLocked() const
{
    return m_lockBox->isChecked();
}

void TCLVSimpleGenre::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

// Only the combo is switched. The lock box stays usable, unlike in TCLVGenre.
void TCLVSimpleGenre::SetcEnabled(bool value)
{
    m_cEnabled = value;
    m_combo->setEnabled(value);
    UpdateStateColor();
}

void TCLVSimpleGenre::UpdateStateColor()
{
    ClvPaintEditor(m_combo, ClvStateColor(!m_cEnabled, GetLocked(), m_state));
}

// An unlocked field shows the text and counts as unchanged. A locked one keeps its own text and
// counts as changed, even if the two happen to be equal.
void TCLVSimpleGenre::LoadGenre(const QString &text)
{
    m_loadedText = text;
    if (GetLocked()) {
        m_state = true;
    } else {
        ShowText(text);
        m_state = false;
    }
    UpdateStateColor();
}

void TCLVSimpleGenre::ApplySubControlsWidth(int)
{
    // The passed width is ignored and the combo takes what remains of the panel to the right of x
    // 118: a panel 400 wide gives 282, and one narrower than 118 gives 0 instead of a negative
    // width.
    m_combo->resize(qMax(0, width() - 118), m_combo->height());
    AnchorRight(m_combo, true);
}

void TCLVSimpleGenre::ComboChange()
{
    // Compares with the loaded text, so typing the original value back clears the changed mark.
    m_state = m_combo->currentText() != m_loadedText;
    UpdateStateColor();
}

bool TCLVSimpleGenre::eventFilter(QObject *watched, QEvent *event)
{
    if (IsGenreComboExit(m_combo, watched, event))
        emit OnEditExit();
    return TAbstractCLVGenre::eventFilter(watched, event);
}
