/*
 * Changes the mix tag of an MPEG file through one shared load, change and commit sequence. Write
 * and Remove each hand commit() a small function that alters the loaded tag and tells whether the
 * file needs writing. CopyMixTag works on tags already in memory and leaves saving to its caller.
 */
#include "MixTagFile.h"

#include "tagmodel/MP3Object.h"

#include <QFileInfo>

namespace MixTagFile {

bool IsMPEGFileName(const QString &fileName)
{
    // The tag model takes an unknown extension for MPEG audio: only these are.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char *mpeg : {"mp3", "mp2", "mp1"})
        if (suffix.compare(QLatin1String(mpeg), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

const QString kMixTag = QString::fromLatin1(MP3ObjectConst::kUserTextMixTag);

void setMixTag(TMP3Object &tag, const QString &text)
{
    // An existing entry is overwritten at its index, so a second write does not add a second mix
    // tag.
    const int index = tag.IndexOfUserText(kMixTag);
    if (index >= 0)
        tag.SetUserTextAt(index, kMixTag, text);
    else
        tag.AddUserText(kMixTag, text);
}

// Reads the file's ID3v2 tag, lets change() alter it and commits it; change()
// answers false when there is nothing to write.
TTagSideFileOutcome commit(const QString &fileName, const TOptions &options,
                           const std::function<bool(TMP3Object &)> &change)
{
    if (!IsMPEGFileName(fileName))
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::NotMPEG, fileName);
    TMP3Object tag;
    if (!tag.LoadTags(fileName, false, true, false, false))
        return TTagSideFileOutcome::Failed(TTagSideFileOutcome::ReadFailed, tag.LastError);
    // Leaving here keeps an unchanged file from being rewritten and from getting a new tagging
    // time.
    if (!change(tag))
        return {};
    if (options.SaveTaggingTime)
        tag.SetTaggingTimeNow();
    return CommitTagSideFiles(tag, fileName, false, options.PrepareHandler);
}

} // namespace

TTagSideFileOutcome Write(const QString &fileName, const QString &mixTag, const TOptions &options)
{
    // Only the ends are trimmed; an empty text is still written as an entry, since taking the tag
    // away is Remove's work.
    const QString text = mixTag.trimmed();
    return commit(fileName, options, [&text](TMP3Object &tag) {
        setMixTag(tag, text);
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

bool CopyMixTag(const TMP3Object &source, TMP3Object &tag)
{
    if (!source.HasMixTag()) {
        if (!tag.HasMixTag())
            return false;
        tag.DeleteMixTag();
        return true;
    }
    // An equal text counts as no change, so the result can decide whether the tag needs saving.
    const QString text = source.GetMixTag();
    if (tag.HasMixTag() && tag.GetMixTag() == text)
        return false;
    setMixTag(tag, text);
    return true;
}

} // namespace MixTagFile
