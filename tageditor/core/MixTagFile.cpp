#include "MixTagFile.h"

#include "tagmodel/MP3Object.h"

namespace MixTagFile {

namespace {

const QString kMixTag = QString::fromLatin1(MP3ObjectConst::kUserTextMixTag);

// Reads the file's ID3v2 tag, lets change() alter it and commits it; change()
// answers false when there is nothing to write.
TTagSideFileOutcome commit(const QString &fileName, const TOptions &options,
                           const std::function<bool(TMP3Object &)> &change)
{
    TMP3Object tag;
    if (!tag.LoadTags(fileName, false, true, false, false))
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::ReadFailed, tag.LastError);
    if (!change(tag))
        return {};
    if (options.SaveTaggingTime)
        tag.SetTaggingTimeNow();
    return CommitTagSideFiles(tag, fileName, false, options.PrepareHandler);
}

} // namespace

TTagSideFileOutcome Write(const QString &fileName, const QString &mixTag, const TOptions &options)
{
    const QString text = mixTag.trimmed();
    return commit(fileName, options, [&text](TMP3Object &tag) {
        const int index = tag.IndexOfUserText(kMixTag);
        if (index >= 0)
            tag.SetUserTextAt(index, kMixTag, text);
        else
            tag.AddUserText(kMixTag, text);
        return true;
    });
}

TTagSideFileOutcome Remove(const QString &fileName, const TOptions &options)
{
    return commit(fileName, options, [](TMP3Object &tag) {
        if (!tag.HasMixTag())
            return false;
        tag.DeleteMixTag();
        return true;
    });
}

} // namespace MixTagFile
