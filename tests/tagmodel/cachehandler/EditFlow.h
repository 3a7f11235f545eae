#pragma once

// An edit made the way the editors make it: the file read, the fields changed
// in memory, the tags written into side files, the side files committed (Ogg
// files through their Vorbis comments).

#include "support/TestEnv.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"

#include <QFile>

#include <functional>

namespace editflow {

struct TEditResult {
    int Commit = -1; // CommitTagFiles' result; 0 for a committed Ogg file
    QString Error;
};

// withID31: an ID3v1 block is saved also into a file that has none (the editors'
// "Save ID3v1"); otherwise only a file's own block is kept up to date.
inline TEditResult editAndCommit(const QString &path, const std::function<void(TMP3Object &)> &edit,
                                 bool withID31 = false)
{
    TEditResult result;
    TMP3Object object;
    if (!object.LoadTags(path, true, true, true, true)) {
        result.Error = object.LastError;
        return result;
    }
    const bool ogg = object.FileTypeCode == MP3ObjectConst::kTypeOggVorbis;
    if (ogg)
        object.ConvertVorbisToID32();
    edit(object);
    const QString side32 = NewTagSideFileName(QStringLiteral("ID32"));
    const QString side31 =
        ogg || !(object.HasID31Tag() || withID31) ? QString() : NewTagSideFileName(QStringLiteral("ID31"));
    if (!object.SaveID32ToFile(side32) || (!side31.isEmpty() && !object.SaveID31ToFile(side31))) {
        result.Error = object.LastError;
        return result;
    }
    if (ogg) {
        TMP3Object target;
        const bool ok = target.LoadAudioInfo(path) && target.CommitID32FileToOgg(path, side32, QString());
        QFile::remove(side32);
        result.Commit = ok ? 0 : kCommitFailed;
        result.Error = target.LastError;
        return result;
    }
    TCacheHandler handler;
    result.Commit = handler.CommitTagFiles(path, side32, side31);
    result.Error = handler.LastError;
    QFile::remove(side32);
    if (!side31.isEmpty())
        QFile::remove(side31);
    return result;
}

// The change of the acceptance runs: the title and nothing else.
inline TEditResult changeTitle(const QString &path, const QString &title, bool withID31 = false)
{
    return editAndCommit(
        path,
        [&](TMP3Object &object) {
            if (object.FileTypeCode == MP3ObjectConst::kTypeOggVorbis)
                object.SetID32Title(title);
            else
                object.SetFieldByName(QStringLiteral("Title"), title);
        },
        withID31);
}

} // namespace editflow
