/*
 * Stores a rating in the tags of an audio file as a user text. WriteRatingTag loads the present
 * tags, changes or adds that one text, saves the tag to a side file, waits until the audio file is
 * free and commits the side file into it, with a separate path for Ogg Vorbis. A step that fails
 * puts its reason in error and ends the work.
 */
#include "RatingTag.h"

#include "CacheHandler.h"
#include "ID32Object.h"
#include "MP3Object.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A side file of a fresh name, gone with the object whatever happened.
class TRatingSideFile {
public:
    explicit TRatingSideFile(const char *extension) : Name(NewTagSideFileName(QLatin1String(extension))) {}
    ~TRatingSideFile() { QFile::remove(Name); }
    // Copying is off because each copy would remove the same file.
    TRatingSideFile(const TRatingSideFile &) = delete;
    TRatingSideFile &operator=(const TRatingSideFile &) = delete;
    const QString Name;
};

QString orSaid(const QString &lastError, const char *otherwise)
{
    return lastError.isEmpty() ? QString::fromLatin1(otherwise) : lastError;
}

QString noRatingText(const QString &kind)
{
    return QStringLiteral("%1 keeps no rating in its tags.").arg(kind);
}

} // namespace

// Goes by the extension alone, in upper or lower case. The text in why is set only when the result
// is false.
bool KeepsRating(const QString &fileName, QString *why)
{
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    for (const char *kind : {"MP3", "MP2", "MP+", "MPC", "OGG"})
        if (suffix == QLatin1String(kind))
            return true;
    if (why)
        *why = noRatingText(suffix == QLatin1String("WMA") ? QStringLiteral("A WMA file")
                                                           : QStringLiteral("A file of this kind"));
    return false;
}

bool WriteRatingTag(TMP3Object &object, const QString &fileName, int rating, QString &error,
                    const std::function<void(TCacheHandler &)> &prepare)
{
    object.ResetTags();
    if (!QFileInfo(fileName).isFile()) {
        error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (!KeepsRating(fileName, &error))
        return false;
    if (!object.LoadTagsToWrite(fileName, true, true)) {
        error = orSaid(object.LastError, "The file could not be read.");
        return false;
    }
    const QString description = QLatin1String(MP3ObjectConst::kUserTextRating);
    const QString value = QString::number(rating);
    // A text already there is changed in place, so the description is not added a second time.
    if (TTXXXWXXXFrame *found = object.ID32->FindUserText(description)) {
        found->Value = value;
        found->Present = true;
    } else {
        object.AddUserText(description, value);
    }

    // Lives until the function returns, so the file is there for both commit paths and is removed
    // on every return.
    const TRatingSideFile id32("ID32");
    if (!object.SaveID32ToFile(id32.Name)) {
        error = orSaid(object.LastError, "The tag could not be written.");
        return false;
    }
    TCacheHandler writer;
    // The caller's setup has to reach the writer before its first use, the wait below.
    if (prepare)
        prepare(writer);
    if (!writer.WaitUntilFileFree(fileName)) {
        error = QStringLiteral("The file is in use.");
        return false;
    }
    if (object.FileTypeCode == MP3ObjectConst::kTypeOggVorbis) {
        const TRatingSideFile ogg("OGG");
        // The Ogg commit runs on an object of its own, so its error text comes from target.
        TMP3Object target;
        if (target.CommitID32FileToOgg(fileName, id32.Name, ogg.Name))
            return true;
        error = orSaid(target.LastError, "The tag could not be written.");
        return false;
    }
    if (writer.CommitTagFiles(fileName, id32.Name, QString()) == kCommitDone)
        return true;
    error = orSaid(writer.LastError, "The tag could not be written.");
    return false;
}
