/*
 * Writes a field value into the tags of many files. A batch object reuses one tag object and, file
 * by file, resets it, loads the tags, sets the field, commits and refreshes the library record.
 * Static rules decide which files take a kind and when an ID3v1 block is written. Failed files are
 * collected, and an abort during one commit stops the writing of those after it; the callers then
 * report the list or hand it on.
 */
#include "TagUpdateManager.h"

#include "TagBatchReport.h"
#include "TagToolsHost.h"

#include "database/core/ManagementDataModule.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/UpdateSelectionItem.h"
#include "platform/LoggerUnit.h"
#include "foundation/core/TagSideFileCommit.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

using K = ITagUpdateManager::TFieldKind;

constexpr int kLastKind = K::PartOfSet;
constexpr int kProgressRating = 15;
constexpr int kProgressTags = 2;
const QString kFrontCoverDescription = QStringLiteral("Auto Tagged");

// A setting of Wizards\Dynamic whose default is true.
bool readDynamicSetting(bool (TRegZelvar::*getter)())
{
    try {
        TRegZelvar store;
        return (store.*getter)();
    } catch (const std::exception &) {
        return true; // the setting's default
    }
}

// What one batch did; the files in the order they failed.
struct TBatchResult {
    QStringList NotWritten;
    bool Aborted = false;
};

// One batch over one tag object, as the class operations run it.
class TTagUpdateBatch {
public:
    // Both settings are read once, so a change during the run does not affect later files. The
    // sort-order setting is read for Artist and Album only, the two kinds for which ApplyValue
    // uses it.
    TTagUpdateBatch(int kind, bool refresh)
        : m_kind(kind), m_refresh(refresh), m_tag(false, false, TagModelServices::overrideReadonly()),
          m_autoSortOrder(kind == K::Artist || kind == K::Album
                              ? readDynamicSetting(&TRegZelvar::GetDynamicAutoSetSortOrder)
                              : false),
          m_saveID31(TTagUpdateManager::SaveID31Setting())
    {
    }

    // Loads, sets and commits one file; what went wrong lands in Result.
    void write(const QString &fileName, const QVariant &value, const QString &extraText)
    {
        // The object serves the whole batch; the reset keeps the previous file's values out of
        // this one.
        m_tag.ResetTags();
        // The Ogg commit writes what differs from the file's comments: the tag
        // object starts from them, so that only the one field differs.
        if (!m_tag.LoadTagsToWrite(fileName, true, true)) {
            Log(QStringLiteral("tags of %1 not read: %2").arg(fileName, m_tag.LastError), LogLevel::Error);
            Result.NotWritten << fileName;
            refresh(fileName);
            return;
        }
        const bool ogg = IsOggFileName(fileName);
        // Must be asked before WritesID31, which may fill the ID3v1 block of this same object.
        const bool hadID31 = m_tag.HasID31Tag();
        // False comes only from a front cover that could not be set; nothing has been committed
        // then.
        if (!TTagUpdateManager::ApplyValue(m_tag, m_kind, value, extraText, m_autoSortOrder)) {
            Result.NotWritten << fileName;
            return;
        }
        const bool id31 =
            !ogg && TTagUpdateManager::WritesID31(m_tag, hadID31, m_saveID31,
                                                  TTagUpdateManager::PutsID31Value(m_kind, value));
        TTagSideFileOutcome outcome;
        {
            // The inner block ends the pause before the library record is refreshed.
            std::optional<TPlayerPauseScope> pause;
            if (!ogg)
                pause.emplace(fileName);
            outcome = CommitTagSideFiles(m_tag, fileName, id31);
        }
        refresh(fileName);
        if (outcome.Ok())
            return;
        Result.NotWritten << fileName;
        // Abort in the free-space box ends the whole batch.
        Result.Aborted = outcome.Result == kCommitAbort;
    }

    TBatchResult Result;

private:
    void refresh(const QString &fileName) const
    {
        if (m_refresh)
            TagToolsHost().refreshFileRecord(fileName);
    }

    int m_kind;
    bool m_refresh;
    TMP3Object m_tag;
    bool m_autoSortOrder;
    bool m_saveID31;
};

bool finishTagUpdate(const QStringList &notWritten)
{
    ReportFilesNotWritten(QStringLiteral("The tags of these files were not written:"), notWritten);
    return notWritten.isEmpty();
}

QString tagUpdateText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// MPEG files take each kind from 0 to kLastKind, Ogg files the same without AlbumId and
// PictureFile, and other files none. UpdateFilesListingFailures passes over a refused file without
// listing it as failed.
bool TTagUpdateManager::TakesKind(const QString &fileName, int kind)
{
    if (kind < 0 || kind > kLastKind)
        return false;
    if (IsMPEGFileName(fileName))
        return true;
    return kind != K::AlbumId && kind != K::PictureFile && IsOggFileName(fileName);
}

// Judges from kind and value alone whether the change puts something into an ID3v1 field: Year
// 1999 gives true, Year 0 false. The untitled album counts as empty because ApplyValue stores it
// as empty.
bool TTagUpdateManager::PutsID31Value(int kind, const QVariant &value)
{
    switch (kind) {
    case K::Genre:
    case K::Artist:
    case K::Title:
        return !tagUpdateText(value).isEmpty();
    case K::Album: {
        const QString album = tagUpdateText(value);
        return !album.isEmpty() && album != TManagementDataModule::UntitledAlbum;
    }
    case K::Year:
    case K::RecordingYear:
        return value.toInt() != 0;
    default:
        return false; // no ID3v1 field, or only a clearing one
    }
}

// A file that has an ID3v1 block gets it written again. A new block needs the setting, a change
// that puts a value there and, after the fill, a block that holds something. The fill alters tag,
// so call this only after the new value has been set.
bool TTagUpdateManager::WritesID31(TMP3Object &tag, bool fileHasID31, bool saveID31, bool changePutsValue)
{
    if (fileHasID31)
        return true;
    if (!saveID31 || !changePutsValue)
        return false;
    tag.FillID31FromID32();
    return tag.ID31->HoldsValue();
}

bool TTagUpdateManager::SaveID31Setting()
{
    return readDynamicSetting(&TRegZelvar::GetDynamicSaveID31);
}

// Changes the tag object only; the commit is the caller's. ID3v1 fields are set here just when the
// object already has that block, since WritesID31 fills a new one later. Comment, Track and
// PartOfSet can only be cleared: a text that is not empty leaves them as they are.
bool TTagUpdateManager::ApplyValue(TMP3Object &tag, int kind, const QVariant &value, const QString &extraText,
                                   bool autoSortOrder)
{
    const bool id31 = tag.HasID31Tag();
    const QString text = tagUpdateText(value);
    // Text that is no number gives 0, so a year of "abc" reaches SetID32Year as 0 and false.
    const int number = value.toInt();
    switch (kind) {
    case K::Genre:
        if (text.isEmpty())
            tag.ClearID32Genre();
        else
            tag.SetID32Genre(text);
        if (id31)
            tag.SetID31GenreName(text);
        break;
    case K::Artist:
        tag.SetID32Artist(text);
        if (id31)
            tag.SetID31Artist(text);
        if (autoSortOrder)
            tag.SetID32ArtistSortOrder(text);
        break;
    case K::Album: {
        const QString album = text == TManagementDataModule::UntitledAlbum ? QString() : text;
        tag.SetID32Album(album);
        if (id31)
            tag.SetID31Album(album);
        if (!extraText.isEmpty())
            tag.SetAlbumID(extraText);
        if (autoSortOrder)
            tag.SetID32AlbumSortOrder(album);
        break;
    }
    case K::Year:
    case K::RecordingYear:
        tag.SetID32Year(number, number != 0);
        if (id31)
            tag.SetID31Year(number);
        break;
    case K::AlbumId:
        tag.SetAlbumID(text);
        break;
    case K::Rating:
        tag.SetRating(number);
        break;
    case K::ReleaseType:
        // Clamped before it is narrowed: 300 becomes 255 and -1 becomes 0, where the bare cast
        // would give 44 and 255.
        tag.SetReleaseType(quint8(qBound(0, number, 255)));
        break;
    case K::PictureFile:
        return tag.SetFrontCoverFromFile(text, kFrontCoverDescription);
    case K::Mood:
        tag.SetID32Mood(text);
        break;
    case K::Quality:
        tag.SetSongsDBPreference(number);
        break;
    case K::Title:
        tag.SetID32Title(text);
        if (id31)
            tag.SetID31Title(text);
        break;
    case K::Comment:
        if (!text.isEmpty())
            break;
        tag.ClearComments(false);
        if (id31)
            tag.SetID31Comment(QString());
        break;
    case K::ReleaseYear:
        tag.SetID32ReleaseYear(number, number != 0);
        break;
    case K::Track:
        if (!text.isEmpty())
            break;
        tag.ClearID32Track();
        if (id31)
            tag.SetID31Track(0, false);
        break;
    case K::PartOfSet:
        if (text.isEmpty())
            tag.ClearID32PartOfSet();
        break;
    default:
        break;
    }
    return true;
}

bool TTagUpdateManager::UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText,
                                    int kind, bool refreshRows)
{
    QStringList notWritten;
    UpdateFilesListingFailures(files, value, extraText, kind, refreshRows, notWritten);
    return finishTagUpdate(notWritten);
}

// Leaves the message to the caller, which gets the failed files in notWritten. An empty file list
// returns at once, before the batch lists are reset and without the broadcast.
bool TTagUpdateManager::UpdateFilesListingFailures(const QStringList &files, const QVariant &value,
                                                   const QString &extraText, int kind, bool refreshRows,
                                                   QStringList &notWritten)
{
    notWritten.clear();
    if (files.isEmpty())
        return true;
    const TTagToolsHost &host = TagToolsHost();
    host.clearTempLists();
    TagModelServices::BusyCursor busy;
    {
        TTagUpdateBatch batch(kind, refreshRows);
        TJobProgressScope progress(host.progress(), kind == K::Rating ? kProgressRating : kProgressTags, false);
        progress->SetProgressRange(int(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            const bool exists = QFileInfo::exists(fileName);
            // After an abort nothing more is written, but the remaining files that exist are still
            // listed as not written.
            if (batch.Result.Aborted) {
                if (exists)
                    batch.Result.NotWritten << fileName;
            } else if (exists && TakesKind(fileName, kind)) {
                batch.write(fileName, value, extraText);
            }
            progress->SetProgress(int(i), fileName);
        }
        notWritten = ExistingFiles(batch.Result.NotWritten);
    }
    // Sent after failures too, since other files of the batch may have changed.
    TUpdateSelectionItem reload(1);
    EventManager().Broadcast(ZvEvent::FilesReread, &reload);
    return notWritten.isEmpty();
}

bool TTagUpdateManager::ClearField(const QStringList &files, int kind)
{
    return UpdateFiles(files, ClearedValue(kind), QString(), kind, true);
}

bool TTagUpdateManager::UpdateFilesFromText(const QString &fileNames, const QVariant &value,
                                            const QString &extraText, int kind, bool refreshRows)
{
    // CRLF stands first, so it is matched as one break; empty lines are dropped by the split.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList files = fileNames.split(lineBreak, Qt::SkipEmptyParts);
    return UpdateFiles(files, value, extraText, kind, refreshRows);
}

// Pairs files and values by index. A file without a value counts as failed: with three files and
// two values the third is listed and not written.
bool TTagUpdateManager::UpdateQualityPreferences(const QStringList &files, const QList<int> &values)
{
    TagModelServices::BusyCursor busy;
    QStringList notWritten;
    {
        TTagUpdateBatch batch(K::Quality, true);
        TJobProgressScope progress(TagToolsHost().progress(), kProgressTags, false);
        progress->SetProgressRange(int(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            if (batch.Result.Aborted || i >= values.size())
                batch.Result.NotWritten << fileName;
            else
                batch.write(fileName, values.at(i), QString());
            progress->SetProgress(int(i), fileName);
        }
        notWritten = batch.Result.NotWritten;
    }
    return finishTagUpdate(notWritten);
}
