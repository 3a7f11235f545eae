// Database mode of the edit page: a file missing on disk, without side files, is
// shown from its library row.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "tageditor/core/TagEditorDatabaseRow.h"

#include "controls/CLVCombo.h"
#include "controls/CLVGenre.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/MessageService.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>

namespace {

// The row's column of each code that database mode fills, and for the three
// fields that fill a sort order, that partner and the row's sort-order column.
struct TRowField {
    const char *code;
    const char *column;
    // Both sort members stay null for a field without a partner. loadFromRow tests sortCode before
    // it uses sortColumn, so an entry must set both or neither.
    const char *sortCode = nullptr;
    const char *sortColumn = nullptr;
};

// A code must be listed here to be filled by loadFromRow; a container with another code keeps its
// content. The sort-order fields have entries of their own too, since they also load directly from
// their columns.
constexpr TRowField kRowFields[] = {
    {"TALB", "album", "TASO", "albumsortorder"},
    {"TASO", "albumsortorder"},
    {"TALBS", "set_subtitle"},
    {"TART", "artist", "TARSO", "artistsortorder"},
    {"TARSO", "artistsortorder"},
    {"TBAND", "band_orch"},
    {"TLAN", "lang"},
    {"TOLY", "org_lyricist"},
    {"TBPM", "bpm"},
    {"TCD", "cd"},
    {"TCOMM", "comment"},
    {"TCOM", "composer"},
    {"TCOP", "copyright"},
    {"TCONDU", "conductor"},
    {"TENC", "encoded_by"},
    {"TFEA", "featured_artist"},
    {"TLYR", "lyricist"},
    {"TMOO", "mood"},
    {"TPRO", "produced"},
    {"TPUB", "publisher"},
    {"TPREF", "preference"},
    {"TREM", "remix"},
    {"TSIT", "situation"},
    {"TSST", "software_settings"},
    {"TSUB", "subtitle"},
    {"TEMP", "tempo"},
    {"TGEN", "genre"},
    {"TRAT", "rating"},
    {"TORGY", "orgyear"},
    {"TRECY", "recyear"},
    {"TRELY", "relyear"},
    {"TITL", "title", "TTSO", "titlesortorder"},
    {"TTSO", "titlesortorder"},
    {"TRCK", "track"},
};

// Null means that database mode has no column for the code.
const TRowField *rowField(const QString &code)
{
    for (const TRowField &field : kRowFields)
        if (code == QLatin1String(field.code))
            return &field;
    return nullptr;
}

// Null when the global object or its data module does not exist; readDatabaseRow turns that into a
// logged failure.
TSqlConnection *libraryConnection()
{
    TZvGlobal *global = ZvGlobal();
    TZelvarDataModule *main = global ? global->GetMainDataModule() : nullptr;
    return main ? &main->DBEConnection() : nullptr;
}

// A number pair from the row: n of m with the save toggle down, or 1 of 1 with
// it up when the row holds none; a locked number keeps its place and is saved.
void loadPair(TCLVTrack *track, const QString &text)
{
    int current = 0;
    int total = 0;
    TTagEditorDatabaseRow::ParseNumberPair(text, current, total);
    // One nonzero number is enough for a pair to count as present. Parsed numbers 3 and 0 are
    // loaded as 3 and 0 with saving on, while 0 and 0 become 1 of 1 with saving off.
    const bool present = current != 0 || total != 0;
    track->LoadCurrent(present ? current : 1);
    track->LoadTotal(present ? total : 1);
    track->SetSaveField(present);
    track->SetStateColor(present);
    // Has to follow the lines above: a lock on either number overrides the off state they set for
    // an empty pair.
    if (track->Locked1() || track->Locked2()) {
        track->SetSaveField(true);
        track->SetStateColor(true);
    }
}

} // namespace

// Reads the row named by m_databaseId, so that member must be set first. Failures are only logged
// here, and each caller picks its own fallback: zero, false or a message.
bool TTagEditorEditWizardPageFrame::readDatabaseRow(TTagEditorDatabaseRow &row) const
{
    TSqlConnection *db = libraryConnection();
    if (!db) {
        Log(QStringLiteral("Tag editor: no library database for the row %1").arg(m_databaseId),
            LogLevel::Error);
        return false;
    }
    if (row.Read(*db, m_databaseId))
        return true;
    Log(QStringLiteral("Tag editor: ") + row.LastError(), LogLevel::Error);
    return false;
}

// This getter and the two below read the row afresh on each call and return 0 when it cannot be
// read, so a caller cannot tell a failed read from a stored 0.
qint64 TTagEditorEditWizardPageFrame::GetDatabaseSongLength()
{
    TTagEditorDatabaseRow row;
    return readDatabaseRow(row) ? row.Number("songlength") : 0;
}

qint64 TTagEditorEditWizardPageFrame::GetDatabaseFileSize()
{
    TTagEditorDatabaseRow row;
    // Converted from text to 64 bits, so a size such as 3000000000, too large for a 32-bit int, is
    // kept. Empty or non-numeric text gives 0.
    return readDatabaseRow(row) ? row.Text("filesize").toLongLong() : 0;
}

int TTagEditorEditWizardPageFrame::GetDatabaseBitRate()
{
    TTagEditorDatabaseRow row;
    return readDatabaseRow(row) ? row.Number("bitrate") : 0;
}

// Leaves the tag untouched and returns false when the row cannot be read. applyCDDBResult uses it
// for files other than the shown one by changing m_databaseId around the call.
bool TTagEditorEditWizardPageFrame::BuildTagFromDatabase(TMP3Object &tag)
{
    TTagEditorDatabaseRow row;
    if (!readDatabaseRow(row))
        return false;
    row.BuildTag(tag);
    return true;
}

void TTagEditorEditWizardPageFrame::LoadFromDatabase(int databaseId, bool autoTrackNumbering, int direction,
                                                     bool isFirstFile, bool autoSortOrder)
{
    // Must precede readDatabaseRow, which looks the row up by this member.
    m_databaseId = databaseId;
    m_databaseMode = true;
    m_autoSortOrder = autoSortOrder;
    TTagEditorDatabaseRow row;
    if (!readDatabaseRow(row)) {
        // Without a row the file figures are zeroed and the method returns before m_loadedValues
        // or a container is changed.
        m_rowMissing = true;
        m_durationSeconds = 0;
        m_fileSize = 0;
        m_bitRate = 0;
        MessageService::ShowInformation(
            FormatLogText(tagEditorStringsText(15), {QFileInfo(m_currentFile).fileName()}));
        return;
    }
    m_durationSeconds = row.Number("songlength");
    m_fileSize = row.Text("filesize").toLongLong();
    m_bitRate = row.Number("bitrate");

    // Starting from a fresh object keeps values of the previously loaded file out of the members
    // not assigned below.
    m_loadedValues = TTagEditorLoadedValues();
    m_loadedValues.Album = row.Text("album");
    m_loadedValues.Artist = row.Text("artist");
    m_loadedValues.Copyright = row.Text("copyright");
    m_loadedValues.Genre = row.Text("genre");
    m_loadedValues.Publisher = row.Text("publisher");
    m_loadedValues.Year = row.Number("recyear");
    m_loadedValues.Remix = row.Text("remix");
    m_loadedValues.Title = row.Text("title");
    int trackNumber = 0;
    int trackTotal = 0;
    TTagEditorDatabaseRow::ParseNumberPair(row.Text("track"), trackNumber, trackTotal);
    // One parsed track number serves both tag kinds; the total is kept only for the Vorbis side.
    m_loadedValues.VorbisTrackNumber = trackNumber;
    m_loadedValues.VorbisTrackTotal = trackTotal;
    m_loadedValues.ID31TrackNumber = trackNumber;

    // The row is read once and handed to each container, so all fields show the same state of the
    // library.
    for (const auto &container : m_containers)
        loadFromRow(*container, row, autoTrackNumbering, direction, isFirstFile, autoSortOrder);
}

// Fills one container from the row. Kind decides which class the container is cast to, and these
// static casts are unchecked, so Kind has to agree with the real class.
void TTagEditorEditWizardPageFrame::loadFromRow(TAbstractContainer &container,
                                                const TTagEditorDatabaseRow &row, bool autoTrackNumbering,
                                                int direction, bool isFirstFile, bool autoSortOrder)
{
    // Handled before the table lookup, so a file data container needs no entry in kRowFields.
    if (container.Kind == TAbstractContainer::KindFileData) {
        fillFileData(static_cast<TStaticContainer &>(container));
        return;
    }
    const TRowField *field = rowField(container.Code);
    if (!field)
        return;
    const QString value = row.Text(field->column);
    switch (container.Kind) {
    case TAbstractContainer::KindCombo: {
        TCLVCombo *combo = static_cast<TComboBoxContainer &>(container).Combo();
        const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(container.Code);
        // For such a field the column holds a list position, not text, so it is loaded as a
        // number.
        if (rule && rule->Kind == TFieldValueKind::ItemIndex) {
            combo->LoadItemIndex(row.Number(field->column));
            return;
        }
        // Text already in the box wins here, and the return also skips the sort-order copy below.
        if (rule && rule->OnlyIntoEmpty && !combo->EditText().isEmpty())
            return;
        combo->LoadText(value);
        // The test looks at the row's sort column, not at the partner's box. A title "Blue" with
        // an empty titlesortorder puts "Blue" into TTSO, unless that container is absent, is no
        // combo container or is locked.
        if (autoSortOrder && field->sortCode && row.Text(field->sortColumn).isEmpty()) {
            auto *sort = dynamic_cast<TComboBoxContainer *>(FindContainer(QLatin1String(field->sortCode)));
            if (sort && !sort->IsLocked())
                sort->Combo()->SetEditText(value);
        }
        return;
    }
    case TAbstractContainer::KindGenre:
        static_cast<TGenreContainer &>(container).Genre()->LoadGenre(value);
        return;
    case TAbstractContainer::KindYear: {
        const int year = row.Number(field->column);
        // Year 0 stands for no year, so the second argument is then false.
        static_cast<TSpinContainer &>(container).Spin()->LoadValue(year, year != 0);
        return;
    }
    case TAbstractContainer::KindMask:
    case TAbstractContainer::KindBPM:
        loadMask(static_cast<TMaskEditContainer &>(container), value,
                 container.Kind == TAbstractContainer::KindBPM);
        return;
    case TAbstractContainer::KindNumberPair: {
        TCLVTrack *track = static_cast<TTrackContainer &>(container).Track();
        // From the second file on, the row's own track number is ignored. With 4 in the box,
        // direction 1 gives 5 and direction -1 gives 3; a locked number stays. The total is not
        // touched, and saving is switched on in either case.
        if (container.Code == QLatin1String("TRCK") && autoTrackNumbering && !isFirstFile) {
            // The number carries over from the previous file's step.
            if (!track->Locked1())
                track->LoadCurrent(track->CurrentTrack() + direction);
            track->SetSaveField(true);
            track->SetStateColor(true);
            return;
        }
        // Reached by the other number pairs, by the first file and whenever automatic numbering is
        // off.
        loadPair(track, value);
        return;
    }
    default:
        return;
    }
}
