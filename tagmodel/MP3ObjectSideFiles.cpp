// Tag side files: one tag alone in a small file, written while a tool works
// and committed later; and the commit of an ID3v2 side file into an Ogg
// file's Vorbis comments.

#include "MP3Object.h"

#include "OggVorbisAudioTypeEx.h"
#include "SafeFileRewrite.h"
#include "TagModelServices.h"

#include <QFileInfo>

namespace {

bool writeSideFile(const QString &sideFileName, const QByteArray &bytes, const char *what, QString &lastError)
{
    QString error;
    if (SafeFileRewrite::RewriteFile(sideFileName, {SafeFileRewrite::TPiece::literal(bytes)}, &error))
        return true;
    lastError = error;
    TagModelServices::userInterface().showError(QStringLiteral("MP3Object: %1 Error: \r").arg(QLatin1String(what))
                                                + error + QStringLiteral("\r") + QStringLiteral(" File:")
                                                + sideFileName);
    return false;
}

QString pairText(int a, int b)
{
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

bool TMP3Object::CommitID32FileToOgg(const QString &fileName, const QString &sideFileName,
                                     const QString &oggSideFileName)
{
    LastError.clear();
    const auto failed = [this, &fileName](const QString &why) {
        LastError = why;
        TagModelServices::userInterface().showError(QStringLiteral("Error saving tag for file...\r") + fileName
                                                    + QStringLiteral("\r") + why);
        return false;
    };
    try {
        if (!dynamic_cast<TOggVorbisAudioTypeEx *>(AudioType.get()) && !LoadAudioInfo(fileName))
            return failed(LastError);
        auto *ogg = dynamic_cast<TOggVorbisAudioTypeEx *>(AudioType.get());
        if (!ogg)
            return failed(QStringLiteral("%1 is not an Ogg Vorbis file.").arg(fileName));

        TMP3Object side(false, false, false);
        // A fresh object reads the side file as MPEG audio whatever its name.
        side.FileTypeCode = MP3ObjectConst::kTypeMPEG;
        if (!side.LoadTags(sideFileName, false, true, false, false))
            return failed(side.LastError);
        if (!side.ID32->HasTag)
            return failed(QStringLiteral("The tag side file %1 holds no ID3v2 tag.").arg(sideFileName));
        const auto set = [ogg](const char *name, const QString &value) {
            ::SetVorbisComment(*ogg, QString::fromLatin1(name), value);
        };
        set("TITLE", side.GetID32Title());
        set("VERSION", side.GetID32Remix());
        set("ALBUM", side.GetID32Album());
        set("TRACKNUMBER", pairText(side.GetID32TrackNumber(), side.GetID32TrackTotal()));
        set("ARTIST", side.GetID32Artist());
        set("ORGANIZATION", side.GetID32Publisher());
        set("COMMENT", side.GetComment());
        set("GENRE", side.GetID32Genre());
        set("DATE", side.GetYearText());
        set("LOCATION", side.GetID32Location());
        set("COPYRIGHT", side.GetID32Copyright());
        set("ZV_SUBTITLE", side.GetID32Subtitle());
        set("ZV_ALBUM_SUBTITLE", side.GetID32SetSubtitle());
        set("ZV_BAND_ORCH", side.GetID32Band());
        set("ZV_FEAT_ARTIST", side.GetID32FeaturedArtist());
        set("ZV_CD", pairText(side.GetID32CDNumber(), side.GetID32CDTotal()));
        set("ZV_BPM", side.GetBPM());
        set("ZV_MOOD", side.GetMood());
        set("ZV_PREFERENCE", side.GetPreference());
        set("ZV_RATING", QString::number(side.GetRating()));
        set("ZV_TEMPO", side.GetTempo());
        set("ZV_SITUATION", side.GetSituation());
        set("ZV_RELEASE_TYPE", QString::number(side.GetReleaseType()));
        set("ZV_RELEASE_YEAR", QString::number(side.GetID32ReleaseYear()));

        QString error;
        if (!WriteVorbisCommentsToFile(*ogg, fileName, oggSideFileName, &error))
            return failed(error);
        return true;
    } catch (const std::exception &e) {
        return failed(QString::fromLocal8Bit(e.what()));
    }
}
