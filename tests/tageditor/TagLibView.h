#pragma once

// The tag editors' writes as an independent reader sees them: every ID3v2 frame
// of an MPEG file (by id, and by description and language where a frame kind
// repeats) rendered by TagLib, the ID3v1 block, and a digest of the audio between
// the tags; the Vorbis comments and audio pages of an Ogg file. Tests compare the
// views before and after a write: only the edited frames may differ, the audio
// never. TagLib is linked into these tests only.

#include "support/TestEnv.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <commentsframe.h>
#include <id3v1tag.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>
#include <vorbisfile.h>
#include <xiphcomment.h>

namespace taglibview {

inline QString qstr(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

struct TFrame {
    QByteArray Bytes; // TagLib's rendering of the frame
    QString Text;     // its value (for TXXX and COMM without the description)
    bool operator==(const TFrame &) const = default;
};

struct TMpegView {
    QMap<QString, TFrame> Frames;
    bool HasID3v1 = false;
    QString V1Title, V1Artist, V1Album, V1Comment, V1Genre;
    unsigned V1Year = 0;
    unsigned V1Track = 0;
    QByteArray AudioDigest;

    QString Text(const QString &key) const { return Frames.value(key).Text; }
    bool Has(const QString &key) const { return Frames.contains(key); }
};

inline TMpegView readMpeg(const QString &path)
{
    TMpegView view;
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    qint64 audioStart = 0;
    if (TagLib::ID3v2::Tag *tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr) {
        audioStart = qint64(tag->header()->completeTagSize());
        for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
            QString key =
                QString::fromLatin1(QByteArray(frame->frameID().data(), int(frame->frameID().size())));
            QString text = qstr(frame->toString());
            if (auto *txxx = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame *>(frame)) {
                key += QLatin1Char(':') + qstr(txxx->description());
                const TagLib::StringList fields = txxx->fieldList();
                text = fields.size() > 1 ? qstr(fields[1]) : QString();
            } else if (auto *comm = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame)) {
                key += QLatin1Char(':') + qstr(comm->description());
                text = qstr(comm->text());
            }
            // A repeated key keeps every frame.
            QString unique = key;
            for (int n = 2; view.Frames.contains(unique); ++n)
                unique = key + QLatin1Char('#') + QString::number(n);
            const TagLib::ByteVector bytes = frame->render();
            view.Frames.insert(unique, {QByteArray(bytes.data(), int(bytes.size())), text});
        }
    }
    view.HasID3v1 = file.hasID3v1Tag();
    if (TagLib::ID3v1::Tag *v1 = view.HasID3v1 ? file.ID3v1Tag() : nullptr) {
        view.V1Title = qstr(v1->title());
        view.V1Artist = qstr(v1->artist());
        view.V1Album = qstr(v1->album());
        view.V1Comment = qstr(v1->comment());
        view.V1Genre = qstr(v1->genre());
        view.V1Year = v1->year();
        view.V1Track = v1->track();
    }
    const QByteArray bytes = zvtest::readAll(path);
    const qint64 audioEnd = bytes.size() - (view.HasID3v1 ? 128 : 0);
    view.AudioDigest =
        QCryptographicHash::hash(bytes.mid(audioStart, audioEnd - audioStart), QCryptographicHash::Sha1);
    return view;
}

// The keys of the frames that were added, removed or changed from before to after.
// bodiesOnly leaves the frame headers out: a tag written in another ID3v2 version
// gives the same frames headers of that version (sizes sync-safe in 2.4 only).
inline QStringList changedFrames(const TMpegView &before, const TMpegView &after, bool bodiesOnly = false)
{
    QStringList keys = before.Frames.keys() + after.Frames.keys();
    keys.removeDuplicates();
    const auto differ = [bodiesOnly](const TFrame &a, const TFrame &b) {
        return bodiesOnly ? a.Bytes.mid(10) != b.Bytes.mid(10) || a.Text != b.Text : a != b;
    };
    QStringList changed;
    for (const QString &key : keys)
        if (differ(before.Frames.value(key), after.Frames.value(key)) ||
            before.Frames.contains(key) != after.Frames.contains(key))
            changed << key;
    changed.sort();
    return changed;
}

struct TOggView {
    QMap<QString, QStringList> Comments;
    QList<QByteArray> AudioPages;
};

inline TOggView readOgg(const QString &path)
{
    TOggView view;
    TagLib::Ogg::Vorbis::File file(QFile::encodeName(path).constData(), false);
    if (file.isValid())
        for (const auto &[key, values] : file.tag()->fieldListMap()) {
            QStringList list;
            for (const TagLib::String &value : values)
                list << qstr(value);
            view.Comments.insert(qstr(key), list);
        }
    const QByteArray bytes = zvtest::readAll(path);
    for (const oggtest::Page &page : oggtest::walkPages(bytes, bytes.indexOf("OggS")))
        if (page.granule != 0 && page.granule != ~quint64(0))
            view.AudioPages << page.body;
    return view;
}

} // namespace taglibview
