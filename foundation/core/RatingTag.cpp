/*
 * Decides by a file's suffix whether it can hold a rating, and writes one into its tag.
 * WriteRatingTag clears the object, checks that the file exists and its kind, loads the tags,
 * changes the user text in memory and commits last, so the earlier refusals leave without starting
 * a commit.
 */
#include "RatingTag.h"

#include "TagSideFileCommit.h"

#include "tagmodel/ID32Object.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>

namespace {

QString orSaid(const QString &lastError, const char *otherwise)
{
    return lastError.isEmpty() ? QString::fromLatin1(otherwise) : lastError;
}

QString noRatingText(const QString &kind)
{
    return QStringLiteral("%1 keeps no rating in its tags.").arg(kind);
}

} // namespace

bool KeepsRating(const QString &fileName, QString *why)
{
    // Takes the text after the last dot and ignores case: "a.b.mp3" gives "MP3". A name without a
    // suffix is refused.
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
    // Reuses an existing rating text, so writing again replaces the value instead of adding a
    // second one.
    if (TTXXXWXXXFrame *found = object.ID32->FindUserText(description)) {
        found->Value = value;
        found->Present = true;
    } else {
        object.AddUserText(description, value);
    }

    const TTagSideFileOutcome outcome = CommitTagSideFiles(object, fileName, false, prepare);
    if (outcome.Ok())
        return true;
    // A file in use gets its own message even if the outcome carries an error text; other failures
    // prefer that text.
    error = outcome.Kind == TTagSideFileOutcome::FileInUse ? QStringLiteral("The file is in use.")
                                                            : orSaid(outcome.Error, "The tag could not be written.");
    return false;
}
