#pragma once

// Pictures in Vorbis comments, built as bytes: FLAC picture blocks and the comment
// entries that carry them.

#include "OggTestFiles.h"

#include <QByteArray>
#include <QtEndian>

namespace oggtest {

inline void putBE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    out.append(b, 4);
}

// A FLAC picture block: type, MIME type, description, width, height, depth, colours,
// then the picture's bytes, each part after its big-endian length.
inline QByteArray flacPictureBlock(quint32 type, const QByteArray &mime, const QByteArray &description,
                                   const QByteArray &picture)
{
    QByteArray block;
    putBE32(block, type);
    putBE32(block, quint32(mime.size()));
    block += mime;
    putBE32(block, quint32(description.size()));
    block += description;
    for (quint32 field : {300u, 300u, 24u, 0u})
        putBE32(block, field);
    putBE32(block, quint32(picture.size()));
    return block + picture;
}

// The comment entry that embeds a front cover (type 3) as current encoders write it.
inline QByteArray frontCoverEntry(const QByteArray &jpeg)
{
    return "METADATA_BLOCK_PICTURE=" + flacPictureBlock(3, "image/jpeg", "Front", jpeg).toBase64();
}

// An Ogg Vorbis file whose comments are the entries.
inline QByteArray oggWithComments(const QList<QByteArray> &entries)
{
    FileSpec spec;
    spec.entries = entries;
    return buildFile(spec);
}

} // namespace oggtest
