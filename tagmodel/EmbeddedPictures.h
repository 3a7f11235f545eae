#pragma once

// Pictures embedded in tags, taken out of them: written into a file of their own,
// and read from the Vorbis comments of an Ogg file, where they come as
// METADATA_BLOCK_PICTURE (a FLAC picture block in base64, as current encoders
// write covers) or as the older COVERART (the picture's bytes in base64, their
// type in COVERARTMIME). An Ogg picture is held as an ID3v2 attached picture is.

#include "ID32Frames.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

using TPictureFrames = std::vector<std::unique_ptr<TAPICFrame>>;

// Writes the picture's bytes into the folder of path as "<GUID>.<extension>", the
// extension from its MIME type or else from its bytes; the name is never taken from
// the tag. The new file's name, or empty with error set.
QString ExportPictureFrame(const TAPICFrame &picture, const QString &path, QString &error);

// A FLAC picture block (picture type, MIME type, description, size and colour
// fields, picture bytes; lengths big-endian). False for a block whose lengths run
// past its end, that links to a picture instead of holding it, or holds no bytes.
bool ParseFlacPictureBlock(QByteArrayView block, TAPICFrame &picture);

// The pictures of a comment header's entries ("NAME=value"), in entry order: each
// METADATA_BLOCK_PICTURE, then each COVERART as a front cover. Entries that are not
// well-formed base64 or hold a damaged block are passed over.
TPictureFrames VorbisCommentPictures(const QList<QByteArray> &entries);

// The pictures embedded in the comments of an Ogg Vorbis file (none when it holds
// no Vorbis stream); false with error set when the file cannot be read.
bool ReadOggVorbisPictures(const QString &fileName, TPictureFrames &pictures, QString &error);

// The first picture of the type embedded in an Ogg Vorbis file, written into the
// folder of path as ExportPictureFrame writes it; empty when the file has none. A
// file that cannot be read or a picture that cannot be written is reported as an
// attached picture's extraction is, and gives empty.
QString ExtractOggPictureToFolder(const QString &fileName, int pictureType, const QString &path);
