/*
 * Exchanges two fields of one file: it loads the tags, reads both values, sets each into the other
 * field and commits through side files. Whether an ID3v1 block is written follows the same rule as
 * in the batch update, fed with what this exchange would put there. The result tells a file that
 * could not be loaded from one whose commit failed.
 */
#include "TagSwitchManager.h"

#include "TagToolsHost.h"
#include "TagUpdateManager.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "platform/LoggerUnit.h"
#include "foundation/core/TagSideFileCommit.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <optional>

namespace {

// The fields that SetFieldByName also writes into the ID3v1 block.
bool hasID31Field(const QString &field)
{
    static const QStringList fields{QStringLiteral("Artist"), QStringLiteral("Album"),
                                    QStringLiteral("Title"), QStringLiteral("Comment"),
                                    QStringLiteral("Genre")};
    return fields.contains(field);
}

} // namespace

const QStringList &TTagSwitchManager::FieldNames()
{
    static const QStringList names{QStringLiteral("Artist"),   QStringLiteral("Album"),
                                   QStringLiteral("Title"),    QStringLiteral("Comment"),
                                   QStringLiteral("Subtitle"), QStringLiteral("Remix"),
                                   QStringLiteral("Genre"),    QStringLiteral("Album Subtitle")};
    return names;
}

TTagSwitchManager::TResult TTagSwitchManager::SwitchFields(const QString &fileName, const QString &fieldA,
                                                           const QString &fieldB)
{
    TMP3Object tag(false, false, TagModelServices::overrideReadonly());
    // The Ogg commit writes what differs from the file's comments, so the tag
    // object starts from them.
    if (!tag.LoadTagsToWrite(fileName, true, false)) {
        Log(QStringLiteral("tags of %1 not switched: %2").arg(fileName, tag.LastError), LogLevel::Info);
        return TResult::Unreadable;
    }
    const bool ogg = IsOggFileName(fileName);
    const bool hadID31 = tag.HasID31Tag();
    QString valueA;
    QString valueB;
    // Both values must be read before either is set, or the second read could return the value
    // just written.
    tag.GetFieldByName(fieldA, valueA);
    tag.GetFieldByName(fieldB, valueB);
    tag.SetFieldByName(fieldA, valueB);
    tag.SetFieldByName(fieldB, valueA);
    // Each field receives the other's value. Switching Artist "X" with an empty Remix gives false:
    // Artist receives nothing, and Remix is no ID3v1 field.
    const bool putsID31Value =
        (hasID31Field(fieldA) && !valueB.isEmpty()) || (hasID31Field(fieldB) && !valueA.isEmpty());
    const bool id31 = !ogg && TTagUpdateManager::WritesID31(
                                  tag, hadID31, TTagUpdateManager::SaveID31Setting(), putsID31Value);
    // The optional lets Ogg files go without a pause, while for others it lasts past the commit to
    // the end of the method.
    std::optional<TPlayerPauseScope> pause;
    if (!ogg)
        pause.emplace(fileName);
    const TTagSideFileOutcome outcome = CommitTagSideFiles(tag, fileName, id31);
    if (outcome.Ok())
        return TResult::Switched;
    Log(QStringLiteral("tags of %1 not switched: %2").arg(fileName, outcome.Error), LogLevel::Error);
    return TResult::NotWritten;
}
