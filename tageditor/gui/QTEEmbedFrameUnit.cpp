/*
 * Builds the grid of tag fields for one file and converts between that grid and the tag model. The
 * constructor makes the rows from top to bottom through the add helpers, which also fix the grid
 * order, and ends with the fields cleared and locked. The text combos are kept in m_combos with
 * their field key, so loading, clearing, enabling and reading run over one list, while genre,
 * rating, years and number pairs are handled one by one next to it. Values put in through the Load
 * calls become the reference that State() compares with, and IsModified() and Edit() read that
 * state back.
 */
#include "QTEEmbedFrameUnit.h"

#include "controls/CLVComboBoxEx.h"
#include "controls/CLVGenreEx.h"
#include "controls/CLVPictureComboBoxEx.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrackEx.h"
#include "controls/CLVXPPanel.h"
#include "controls/EllipsLabel.h"
#include "controls/ImageList.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "mainwindow/gui/ListImages.h"
#include "tagmodel/GenreObject.h"
#include "tagmodel/MP3Object.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using F = TQuickTagField;
using TLookup = TStandardDatabaseDataModule::TLookupTable;

// One more than kStars, as a rating runs from 0 to 5 and no stars is a choice too.
constexpr int kRatingCount = 6;
constexpr int kStars = 5;
constexpr int kClearedYear = 2002;

// The category goes through as Latin-1 and the English default as UTF-8, so only the default may
// hold accented letters.
QString text(const char *category, int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QLatin1String(category), id, QString::fromUtf8(english));
}

// Rating k as k filled stars of five.
QImage ratingImage(const TImageList &listImages, int rating)
{
    // Five pictures side by side. The result has to match the 80 by 16 pixels RatingImageList is
    // created with.
    QImage image(kStars * listImages.Width(), listImages.Height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill, noise would show through the
    // transparent parts of the stars.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // For rating 2 the stars at x = 0 and x = one width are filled, and the three after them are
    // empty.
    for (int star = 0; star < kStars; ++star)
        listImages.Draw(painter, star * listImages.Width(), 0,
                        star < rating ? ListImage::FilledStar : ListImage::EmptyStar);
    return image;
}

struct TLookupField {
    F Field;
    TLookup Table;
};

// Says which database table fills which combo's drop-down list. Every field named here needs an
// addCombo() call in the constructor, because LoadValueLists() uses the result of Combo() without
// a null check.
constexpr TLookupField kLookupFields[] = {
    {F::Artist, TLookup::Artists},       {F::FeaturedArtist, TLookup::FeaturedArtists},
    {F::Title, TLookup::Titles},         {F::Subtitle, TLookup::Subtitles},
    {F::Remix, TLookup::Remixes},        {F::Album, TLookup::Albums},
    {F::Comment, TLookup::Comments},     {F::Lyricist, TLookup::Lyricists},
    {F::Mood, TLookup::Moods},           {F::Preference, TLookup::Preferences},
    {F::Situation, TLookup::Situations}, {F::Tempo, TLookup::Tempos},
};

} // namespace

TQTEEmbedFrame::TQTEEmbedFrame(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("QTEEmbedFrame"));
    FormTranslation::MarkAsFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CLVXPPanel = new TCLVXPPanel(this);
    CLVXPPanel->setObjectName(QStringLiteral("CLVXPPanel"));
    outer->addWidget(CLVXPPanel);
    // Has to exist before the first add helper runs: they all ask it for the next free row.
    m_grid = new QGridLayout(CLVXPPanel);
    m_grid->setContentsMargins(10, 6, 10, 6);
    m_grid->setVerticalSpacing(3);

    TitleLabel = new QLabel(QStringLiteral("Quick Tag Editor"), CLVXPPanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    // The two heading lines take rows 0 and 1 explicitly. From then on rowCount() is 2, which is
    // where the first field lands.
    m_grid->addWidget(TitleLabel, 0, 0, 1, 2);
    FilenameLabel = new TEllipsLabel(CLVXPPanel);
    FilenameLabel->setObjectName(QStringLiteral("FilenameLabel"));
    FilenameLabel->SetEllipsType(TEllipsLabel::etEndEllips);
    // With automatic format detection a file name that looks like HTML would be rendered as markup
    // instead of being shown letter for letter.
    FilenameLabel->setTextFormat(Qt::PlainText);
    m_grid->addWidget(FilenameLabel, 1, 0, 1, 2);

    // The order of these calls is both the order of the rows and the order of Combos().
    ArtistCombobox = addCombo(F::Artist, "ArtistCombobox", "ArtistLabel", QStringLiteral("&Artist:"));
    FeatArtistComboBox =
        addCombo(F::FeaturedArtist, "FeatArtistComboBox", "FeatArtistLabel", QStringLiteral("Feat. artist:"));
    TitleComboBox = addCombo(F::Title, "TitleComboBox", "TitleFieldLabel", QStringLiteral("T&itle:"));
    SubTitleComboBox =
        addCombo(F::Subtitle, "SubTitleComboBox", "SubTitleLabel", QStringLiteral("S&ubtitle:"));
    RemixComboBox = addCombo(F::Remix, "RemixComboBox", "RemixLabel", QStringLiteral("&Remix:"));
    AlbumComboBox = addCombo(F::Album, "AlbumComboBox", "AlbumLabel", QStringLiteral("Al&bum:"));
    CommentComboBox = addCombo(F::Comment, "CommentComboBox", "CommentLabel", QStringLiteral("C&omment:"));
    LyricistComboBox =
        addCombo(F::Lyricist, "LyricistComboBox", "LyricistLabel", QStringLiteral("L&yricist:"));

    // Genre brings its own captions, so it spans both columns and has no label. It is not in
    // m_combos, which is why each loop over the combos is followed by a separate genre step.
    Genre = new TCLVGenreEx(CLVXPPanel);
    Genre->setObjectName(QStringLiteral("Genre"));
    Genre->SetCheckBoxVisible(false);
    // Its lines are placed by hand down to the custom genre: the row holds them all.
    Genre->setMinimumHeight(Genre->CustomCombo()->geometry().bottom() + 1);
    // Its lists end where the other fields end.
    Genre->SetSubControlsLeft(Genre->SubControlsLeft());
    Genre->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid->addWidget(Genre, m_grid->rowCount(), 0, 1, 2);

    MoodCLVComboBoxEx = addCombo(F::Mood, "MoodCLVComboBoxEx", "MoodLabel", QStringLiteral("&Mood:"));
    PreferenceCLVComboBoxEx =
        addCombo(F::Preference, "PreferenceCLVComboBoxEx", "PreferenceLabel", QStringLiteral("Preference:"));
    SituationCLVComboBoxEx =
        addCombo(F::Situation, "SituationCLVComboBoxEx", "SituationLabel", QStringLiteral("&Situation:"));
    TempoCLVComboBoxEx = addCombo(F::Tempo, "TempoCLVComboBoxEx", "TempoLabel", QStringLiteral("Tempo:"));

    // The list and the combo must both exist, and be joined, before fillRatings() adds a picture
    // and an entry per rating.
    RatingImageList = new TImageList(kStars * 16, 16, this);
    RatingImageList->setObjectName(QStringLiteral("RatingImageList"));
    RatingComboBox = new TCLVPictureComboBoxEx(CLVXPPanel);
    RatingComboBox->setObjectName(QStringLiteral("RatingComboBox"));
    RatingComboBox->SetImageList(RatingImageList);
    RatingComboBox->setFrame(false);
    fitToPanel(RatingComboBox);
    auto *ratingLabel = new QLabel(QStringLiteral("Rati&ng:"), CLVXPPanel);
    ratingLabel->setObjectName(QStringLiteral("RatingLabel"));
    ratingLabel->setBuddy(RatingComboBox);
    addRow(ratingLabel, RatingComboBox);
    fillRatings();

    RecYearSpinEdit = addYear("RecYearSpinEdit", "RecYearLabel", QStringLiteral("Re&c. year: "));
    RelYearSpinEdit = addYear("RelYearSpinEdit", "RelYearLabel", QStringLiteral("Re&l. year: "));
    TrackCLVTrackEx = addTrack("TrackCLVTrackEx", QStringLiteral("Trac&k: "));
    CDCLVTrackEx = addTrack("CDCLVTrackEx", QStringLiteral("C&D:"));
    // Gives spare height to an empty row below the last field, so the rows stay together at the
    // top. It also raises rowCount(), so a row added after this would end up under the gap.
    m_grid->setRowStretch(m_grid->rowCount(), 1);
    m_grid->setColumnStretch(1, 1);

    // Locked fields are painted in the panel's own interior colour, so they blend into it.
    const QColor interior = GetExplorerBarColor();
    CLVXPPanel->SetInteriorColor(interior);
    CLVXPPanel->SetFrameColor(palette().color(QPalette::Window));
    CLVXPPanel->SetThemedEdges(true);
    Genre->SetDisabledColor(interior);
    RatingComboBox->SetDisabledColor(interior);
    for (const TComboField &combo : m_combos)
        combo.Combo->SetDisabledColor(interior);
    for (TCLVTrackEx *track : {TrackCLVTrackEx, CDCLVTrackEx})
        track->SetDisabledColor(interior);

    // Runs when all the children exist. The captions below have text entries of their own and are
    // set afterwards, so they stand whatever this call put there.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    // These captions must be in place before the widths are measured below. childrenRect().right()
    // is the last pixel inside, so children covering 0 to 199 give 199 + 1 = 200.
    const QString of = text("Misc Strings", 57, "of: ");
    TrackCLVTrackEx->SetCaption2(of);
    CDCLVTrackEx->SetCaption2(of);
    RatingComboBox->LoadItemIndex(0);
    Genre->SetRadioCaptions(text("Tag Editor Strings", 7, "Standard genre"),
                            text("Tag Editor Strings", 8, "Custom genre"));
    // The number pairs are placed by hand: as wide as their captions made them.
    for (TCLVTrackEx *track : {TrackCLVTrackEx, CDCLVTrackEx})
        track->setMinimumWidth(track->childrenRect().right() + 1);
    // Comes last because it touches every field. It leaves them locked with nothing counted as
    // modified.
    ClearFields();
}

void TQTEEmbedFrame::fitToPanel(QComboBox *combo)
{
    // The side bar is narrow: a long value or list entry must not widen the panel
    // past it, and the field takes whatever width the panel has.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the size hint comes from this number of characters instead of from
    // the entries.
    combo->setMinimumContentsLength(6);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Makes a labelled text field and registers it. The panel owns both widgets through Qt's parent
// link; m_combos only points at the combo.
TCLVComboBoxEx *TQTEEmbedFrame::addCombo(TQuickTagField field, const char *name, const char *labelName,
                                         const QString &caption)
{
    auto *combo = new TCLVComboBoxEx(CLVXPPanel);
    combo->setObjectName(QLatin1String(name));
    fitToPanel(combo);
    auto *label = new QLabel(caption, CLVXPPanel);
    label->setObjectName(QLatin1String(labelName));
    // The & letter in a label's caption moves the focus to its buddy.
    label->setBuddy(combo);
    addRow(label, combo);
    // Without this entry the field would be left out of loading, clearing, enabling and Edit().
    m_combos.append({field, combo});
    return combo;
}

// Makes a labelled field for a year from 0 to 9999. It is not registered anywhere, so the caller
// must keep the pointer and each method has to name the field itself.
TCLVSpinEditXP *TQTEEmbedFrame::addYear(const char *name, const char *labelName, const QString &caption)
{
    auto *spin = new TCLVSpinEditXP(CLVXPPanel);
    spin->setObjectName(QLatin1String(name));
    spin->SetMinValue(0);
    spin->SetMaxValue(9999);
    spin->SetMaxLength(4);
    // As high as the combos, which its arrows need.
    spin->setFixedSize(65, 22);
    auto *label = new QLabel(caption, CLVXPPanel);
    label->setObjectName(QLatin1String(labelName));
    // The buddy is the inner edit control, which is the part that takes typing.
    label->setBuddy(spin->EditControl());
    // Left alignment is needed because the field has a fixed size: a grid cell would otherwise
    // centre it.
    addRow(label, spin, Qt::AlignLeft);
    return spin;
}

// Makes a "current of total" pair. It draws its own first caption and so spans both columns
// without a label; the constructor sets the second caption once the translation has run.
TCLVTrackEx *TQTEEmbedFrame::addTrack(const char *name, const QString &caption)
{
    auto *track = new TCLVTrackEx(CLVXPPanel);
    track->setObjectName(QLatin1String(name));
    track->SetCaption1(caption);
    track->setMinimumHeight(22);
    m_grid->addWidget(track, m_grid->rowCount(), 0, 1, 2);
    return track;
}

void TQTEEmbedFrame::addRow(QWidget *label, QWidget *field, Qt::Alignment fieldAlignment)
{
    // Read once for both widgets: adding the label already raises rowCount(), so asking again
    // would put the field one row lower.
    const int row = m_grid->rowCount();
    // The captions take what they need; the fields the rest of the width.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(field, row, 1, fieldAlignment);
}

// Adds the entries so that entry index, picture index and rating are the same number. LoadFields()
// and Edit() rely on this when they use the rating as an index and the index as a rating.
void TQTEEmbedFrame::fillRatings()
{
    // Needed only while the stars are drawn, and freed on return; RatingImageList receives the
    // finished pictures.
    std::unique_ptr<TImageList> listImages(CreateListImages(nullptr));
    for (int rating = 0; rating < kRatingCount; ++rating) {
        RatingImageList->Add(ratingImage(*listImages, rating));
        // The text numbers run against the ratings: rating 0 takes text 6 and rating 5 takes text
        // 1. The number after the bar is the index of the picture just added.
        RatingComboBox->addItem(text("Ratings", kRatingCount - rating, "") + QLatin1Char('|') +
                                QString::number(rating));
    }
}

QList<TCLVComboBoxEx *> TQTEEmbedFrame::Combos() const
{
    QList<TCLVComboBoxEx *> combos;
    for (const TComboField &combo : m_combos)
        combos << combo.Combo;
    return combos;
}

// Returns null for genre, rating, the years and the number pairs, which are not text combos.
// Callers use the result unchecked, so they may ask only for fields added through addCombo().
TCLVComboBoxEx *TQTEEmbedFrame::Combo(TQuickTagField field) const
{
    for (const TComboField &combo : m_combos)
        if (combo.Field == field)
            return combo.Combo;
    return nullptr;
}

// With both flags false everything is locked. The name hides QWidget::setEnabled(bool), so the
// one-argument form can't be called on this class without qualifying it.
void TQTEEmbedFrame::setEnabled(bool all, bool oggTakes)
{
    // For Ogg Vorbis, all is false and oggTakes true, so the lyricist gives false || (true &&
    // false) and stays locked while the others open.
    for (const TComboField &combo : m_combos)
        combo.Combo->SetcEnabled(all || (oggTakes && combo.Field != F::Lyricist));
    Genre->SetcEnabled(all || oggTakes);
    RatingComboBox->SetcEnabled(all || oggTakes);
    RecYearSpinEdit->SetControlEnabled(all || oggTakes);
    // The release year looks at all alone, which keeps it locked for Ogg Vorbis.
    RelYearSpinEdit->SetControlEnabled(all);
    TrackCLVTrackEx->SetcEnabled(all || oggTakes);
    CDCLVTrackEx->SetcEnabled(all || oggTakes);
}

// A type code that matches none of the three locks every field. Only access changes here; the
// values come from LoadFields().
void TQTEEmbedFrame::EnableFields(quint8 fileTypeCode)
{
    const bool all =
        fileTypeCode == MP3ObjectConst::kTypeMPEG || fileTypeCode == MP3ObjectConst::kTypeMusepack;
    setEnabled(all, fileTypeCode == MP3ObjectConst::kTypeOggVorbis);
}

// Fills every field, locked or not, and makes the tag's values the new reference, so earlier edits
// in the panel are gone. Access is set separately by EnableFields().
void TQTEEmbedFrame::LoadFields(const TMP3Object &tag)
{
    using TGetter = QString (TMP3Object::*)() const;
    // A text field added to the panel needs its getter here, or it would keep the previous file's
    // text.
    static const std::pair<F, TGetter> getters[] = {
        {F::Artist, &TMP3Object::GetArtist},       {F::FeaturedArtist, &TMP3Object::GetFeaturedArtist},
        {F::Title, &TMP3Object::GetTitle},         {F::Subtitle, &TMP3Object::GetSubtitle},
        {F::Remix, &TMP3Object::GetRemix},         {F::Album, &TMP3Object::GetAlbum},
        {F::Comment, &TMP3Object::GetComment},     {F::Lyricist, &TMP3Object::GetID32Lyricist},
        {F::Mood, &TMP3Object::GetMood},           {F::Preference, &TMP3Object::GetPreference},
        {F::Situation, &TMP3Object::GetSituation}, {F::Tempo, &TMP3Object::GetTempo},
    };
    for (const auto &[field, getter] : getters) {
        TCLVComboBoxEx *combo = Combo(field);
        combo->LoadText((tag.*getter)());
        // A value longer than the field shows from its start.
        combo->lineEdit()->setCursorPosition(0);
    }
    Genre->LoadGenre(tag.GetGenre());
    // Works because the entry index equals the rating, 0 to 5.
    RatingComboBox->LoadItemIndex(tag.GetRating());
    RecYearSpinEdit->LoadValue(tag.GetYear());
    RelYearSpinEdit->LoadValue(tag.GetReleaseYear());
    TrackCLVTrackEx->LoadCurrent(tag.GetTrackNumber());
    TrackCLVTrackEx->LoadTotal(tag.GetTrackTotal());
    CDCLVTrackEx->LoadCurrent(tag.GetCDNumber());
    CDCLVTrackEx->LoadTotal(tag.GetCDTotal());
}

// Goes through the same Load calls as a file does, so the empty values are the reference and
// IsModified() is false afterwards.
void TQTEEmbedFrame::ClearFields()
{
    for (const TComboField &combo : m_combos)
        combo.Combo->LoadText(QString());
    Genre->LoadGenre(QString());
    RatingComboBox->LoadItemIndex(0);
    RecYearSpinEdit->LoadValue(kClearedYear);
    RelYearSpinEdit->LoadValue(kClearedYear);
    for (TCLVTrackEx *track : {TrackCLVTrackEx, CDCLVTrackEx}) {
        track->LoadCurrent(0);
        track->LoadTotal(0);
    }
    setEnabled(false, false);
}

// Replaces the drop-down lists and keeps what the fields show. A null module leaves all lists as
// they are, the genre list included.
void TQTEEmbedFrame::LoadValueLists(TStandardDatabaseDataModule *standard)
{
    if (!standard)
        return;
    for (const TLookupField &lookup : kLookupFields) {
        QStringList items;
        standard->ReadLookupValues(lookup.Table, items);
        TCLVComboBoxEx *combo = Combo(lookup.Field);
        // clear() also wipes the edit text, and filling an empty combo selects its first entry.
        // The shown text is therefore saved first and put back last; otherwise a field showing
        // "Blue" would jump to the first artist in the list.
        const QString shown = combo->currentText();
        // Keeps listeners of the combo from hearing about the passing empty text and the selected
        // first entry.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(items);
        combo->setEditText(shown);
    }
    // The built-in names come first, then the user's table, one genre per line. Empty lines are
    // dropped, so "Polka", an empty line and "Tango" add two names; repeated names are kept.
    QStringList genres;
    TGenreObject().AssignNames(genres);
    QString table;
    if (standard->GetGenresText(table) && !table.isEmpty())
        genres += table.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    Genre->SetCustomItems(genres);
}

bool TQTEEmbedFrame::IsModified() const
{
    for (const TComboField &combo : m_combos)
        if (combo.Combo->State())
            return true;
    return Genre->State() || RatingComboBox->State() || RecYearSpinEdit->State() ||
           RelYearSpinEdit->State() || TrackCLVTrackEx->State() || CDCLVTrackEx->State();
}

// Takes a snapshot of every field, changed or not, as text, number, total and changed flag;
// members a field has no use for stay empty or 0. The save options in the result are left to the
// caller.
TQuickTagEdit TQTEEmbedFrame::Edit() const
{
    TQuickTagEdit edit;
    for (const TComboField &combo : m_combos)
        edit[combo.Field] = {combo.Combo->currentText(), 0, 0, combo.Combo->State()};
    edit[F::Genre] = {Genre->GetGenreText(), 0, 0, Genre->State()};
    // currentIndex() is -1 when nothing is selected, which counts as no rating.
    edit[F::Rating] = {QString(), qMax(0, RatingComboBox->currentIndex()), 0, RatingComboBox->State()};
    edit[F::RecordingYear] = {QString(), RecYearSpinEdit->Value(), 0, RecYearSpinEdit->State()};
    edit[F::ReleaseYear] = {QString(), RelYearSpinEdit->Value(), 0, RelYearSpinEdit->State()};
    edit[F::Track] = {QString(), TrackCLVTrackEx->Current(), TrackCLVTrackEx->Total(),
                      TrackCLVTrackEx->State()};
    edit[F::CD] = {QString(), CDCLVTrackEx->Current(), CDCLVTrackEx->Total(), CDCLVTrackEx->State()};
    return edit;
}
