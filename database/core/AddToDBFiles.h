#pragma once

#include <QString>
#include <QStringList>

class TSqlConnection;

// What the add-to-database wizard decides about files and folders without a
// window: the masks it searches with, which folders are searched flat, which
// pictures the exclude words drop, and the names shown for the chosen volume.
namespace AddToDBFiles {

// The candidates for album pictures (audio files: TFileGatherer::AudioMasks).
extern const QString PictureMasks; // "*.jpg;*.jpe;*.jpeg;*.png;*.gif"

// A folder at the root of a mounted file system ("/", "/media/usb"): searching it
// for pictures through all its subfolders would take in everything on the disc.
// A trailing "/" does not count; a folder that does not exist is no root.
bool IsMountRoot(const QString &folder);

// Drops the files whose full name contains one of the words (empty words are
// ignored); with Qt::CaseInsensitive "back" also drops ".../BACK.JPG".
QStringList WithoutExcluded(const QStringList &files, const QStringList &words, Qt::CaseSensitivity cs);

// The library's and the volume's display names of a volume; both empty when the
// volume does not exist. Throws EDatabaseError when the statement fails.
void LibraryVolumeNames(TSqlConnection &db, int volumeId, QString &library, QString &volume);

} // namespace AddToDBFiles
