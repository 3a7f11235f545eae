// Tag side files: one tag alone in a small file, written while a tool works
// and committed later; and the commit of an ID3v2 side file into an Ogg
// file's Vorbis comments.

#include "MP3Object.h"

#include "AudioContent.h"
#include "MP3ObjectInternal.h"

#include "OggVorbisAudioTypeEx.h"
#include "TagModelServices.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <memory>

namespace {

bool writeSideFile(const QString &sideFileName, const QByteArray &bytes, const char *what, QString &lastError)
{
    // Side files are scratch: a commit reads them back at once, and one lost in a
    // crash costs an edit, never a file. So they are written straight and not synced.
    QFile file(sideFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        && file.write(bytes) == bytes.size())
        return true;
    const QString error = file.errorString();
    file.close();
    // Half a side file must never be committed.
    QFile::remove(sideFileName);
    lastError = error;
    TagModelServices::userInterface().showError(QStringLiteral("MP3Object: %1 Error: \r").arg(QLatin1String(what))
                                                + error + QStringLiteral("\r") + QStringLiteral(" File:")
                                                + sideFileName);
    return false;
}

// "05/12"; empty for no number and no total, which removes the comment.
QString pairText(int a, int b)
{
    if (a == 0 && b == 0)
        return QString();
    return QStringLiteral("%1/%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'));
}

} // namespace

bool TMP3Object::SaveID32ToFile(const QString &sideFileName)
{
    QByteArray bytes;
    try {
        bytes = ID32->ToBytes(WriteV24);
    } catch (const std::exception &e) {
        LastError = QString::fromLocal8Bit(e.what());
        TagModelServices::userInterface().showError(QStringLiteral("MP3Object: SaveID32 Error: \r") + LastError
                                                    + QStringLiteral("\r") + QStringLiteral(" File:") + sideFileName);
        return false;
    }
    return writeSideFile(sideFileName, bytes, "SaveID32", LastError);
}

bool TMP3Object::SaveID31ToFile(const QString &sideFileName)
{
    return writeSideFile(sideFileName, ID31->ToBytes(), "SaveID31", LastError);
}

bool TMP3Object::SaveLyrics3ToFile(const QString &sideFileName)
{
    bool ok = true;
    const QByteArray bytes = Lyrics3->ToBytes(&ok);
    if (!ok) {
        LastError = Lyrics3->LastError;
        TagModelServices::userInterface().showError(QStringLiteral("MP3Object: SaveLyrics3 Error: \r") + LastError
                                                    + QStringLiteral("\r") + QStringLiteral(" File:") + sideFileName);
        return false;
    }
    if (!writeSideFile(sideFileName, bytes, "SaveLyrics3", LastError))
        return false;
    Lyrics3SideFileSize = bytes.size();
    return true;
}

qint64 TMP3Object::GetID32TagSizeOfFile(const QString &fileName)
{
    TID32Object probe;
    const qint64 size = probe.ReadTagSizeOfFile(fileName);
    MeasuredFileSize = QFileInfo(fileName).size();
    return size;
}

namespace {

// The Vorbis comments an ID3v2 tag stands for, in the order they are set.
QList<QPair<const char *, QString>> vorbisCommentsOf(const TMP3Object &tag)
{
    const int track = tag.GetID32TrackNumber();
    const int total = tag.GetID32TrackTotal();
    // A track without a total never gains one.
    const QString trackText = total != 0 || track == 0
                                  ? pairText(track, total)
                                  : QStringLiteral("%1").arg(track, 2, 10, QLatin1Char('0'));
    return {
        {"TITLE", tag.GetID32Title()},
        {"VERSION", tag.GetID32Remix()},
        {"ALBUM", tag.GetID32Album()},
        {"TRACKNUMBER", trackText},
        {"ARTIST", tag.GetID32Artist()},
        {"ORGANIZATION", tag.GetID32Publisher()},
        {"COMMENT", tag.GetComment()},
        {"GENRE", tag.GetID32Genre()},
        {"DATE", tag.GetYearText()},
        {"LOCATION", tag.GetID32Location()},
        {"COPYRIGHT", tag.GetID32Copyright()},
        {"ZV_SUBTITLE", tag.GetID32Subtitle()},
        {"ZV_ALBUM_SUBTITLE", tag.GetID32SetSubtitle()},
        {"ZV_BAND_ORCH", tag.GetID32Band()},
        {"ZV_FEAT_ARTIST", tag.GetID32FeaturedArtist()},
        {"ZV_CD", pairText(tag.GetID32CDNumber(), tag.GetID32CDTotal())},
        {"ZV_BPM", tag.GetBPM()},
        {"ZV_MOOD", tag.GetMood()},
        {"ZV_PREFERENCE", tag.GetPreference()},
        {"ZV_RATING", QString::number(tag.GetRating())},
        {"ZV_TEMPO", tag.GetTempo()},
        {"ZV_SITUATION", tag.GetSituation()},
        {"ZV_RELEASE_TYPE", QString::number(tag.GetReleaseType())},
        {"ZV_RELEASE_YEAR", QString::number(tag.GetID32ReleaseYear())},
    };
}

// What the Ogg file's comments give after the round the editors make them take
// (into an ID3v2 tag of that version, written and read back): a side-file field
// that comes out the same was not edited.
QList<QPair<const char *, QString>> uneditedComments(const TOggVorbisAudioTypeEx &ogg, bool writeV24)
{
    TMP3Object before(false, false, false);
    before.FileTypeCode = MP3ObjectConst::kTypeOggVorbis;
    auto copy = std::make_unique<TOggVorbisAudioTypeEx>();
    copy->Assign(ogg);
    before.AudioType = std::move(copy);
    before.ConvertVorbisToID32();
    QByteArray bytes = before.ID32->ToBytes(writeV24);

    TMP3Object echo(false, false, false);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!bytes.isEmpty()) {
        echo.ID32->ReadFromStream(&buffer, ogg.FileName);
        echo.ID32->HasTag = true;
    }
    return vorbisCommentsOf(echo);
}

} // namespace

bool TMP3Object::CommitID32FileToOgg(const QString &fileName, const QString &sideFileName,
                                     const QString &oggSideFileName)
{
    LastError.clear();
    const auto failed = [this, &fileName](const QString &why) {
        LastError = why;
        TagModelServices::userInterface().showError(QStringLiteral("Error saving tag for file...\r") +
                                                    MP3ObjectInternal::NamingFile(fileName, why));
        return false;
    };
    try {
        // Unchanged comments are told by comparing with the file's: they must have
        // been read, or every comment would count as emptied.
        const auto oggRead = [this] {
            auto *ogg = dynamic_cast<TOggVorbisAudioTypeEx *>(AudioType.get());
            return ogg && ogg->CommentsRead ? ogg : nullptr;
        };
        if (!oggRead() && !LoadAudioInfo(fileName))
            return failed(LastError);
        if (!dynamic_cast<TOggVorbisAudioTypeEx *>(AudioType.get()))
            return failed(QStringLiteral("%1 is not an Ogg Vorbis file.").arg(fileName));
        TOggVorbisAudioTypeEx *ogg = oggRead();
        if (!ogg) {
            // A file of another kind under an Ogg name is told by what it holds.
            if (const QString why = WhyNoVorbisCommentsMayBeWritten(fileName); !why.isEmpty())
                return failed(why);
            return failed(QStringLiteral("The Vorbis comments of %1 cannot be read; nothing was written.")
                              .arg(fileName));
        }

        TMP3Object side(false, false, false);
        // A fresh object reads the side file as MPEG audio whatever its name.
        side.FileTypeCode = MP3ObjectConst::kTypeMPEG;
        if (!side.LoadTags(sideFileName, false, true, false, false))
            return failed(side.LastError);
        if (!side.ID32->HasTag)
            return failed(QStringLiteral("The tag side file %1 holds no ID3v2 tag.").arg(sideFileName));
        // A tag that was not made from the comments would write every comment it
        // lacks as emptied.
        if (!side.ID32->FromVorbisComments)
            return failed(QStringLiteral("The tags prepared for %1 were not made from its Vorbis comments; "
                                         "nothing was written.")
                              .arg(fileName));

        // Only what the user changed is written: every other comment keeps its
        // text as the file has it ("7" stays "7", not "07/00"; no "ZV_RATING=0"
        // appears in a file that had no rating).
        const auto edited = vorbisCommentsOf(side);
        const auto unedited = uneditedComments(*ogg, side.ID32->Version == 4);
        bool changed = false;
        for (qsizetype i = 0; i < edited.size(); ++i) {
            if (edited[i].second == unedited[i].second)
                continue;
            ::SetVorbisComment(*ogg, QString::fromLatin1(edited[i].first), edited[i].second);
            changed = true;
        }
        if (!changed)
            return true;

        QString error;
        if (!WriteVorbisCommentsToFile(*ogg, fileName, oggSideFileName, &error))
            return failed(error);
        return true;
    } catch (const std::exception &e) {
        return failed(QString::fromLocal8Bit(e.what()));
    }
}
