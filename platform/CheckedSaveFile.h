#pragma once

#include <QSaveFile>

// A QSaveFile that replaces the old file only once the new one is whole on the disk.
// QSaveFile::commit() (Qt 6.4) does not look at the flush of its write buffer at close, nor
// at the sync: on a full disk it reports success and renames a short or empty file over the
// old one. commit() here flushes and checks, syncs and checks, and then renames; on any
// failure the old file stays as it was, the new one is dropped and errorString() says why.
// Use it as a QSaveFile, calling open() and commit() on this type.
class CheckedSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

    // Opened unbuffered: a write the disk refuses fails at once, with the system's reason.
    bool open(OpenMode mode) override;
    bool commit();

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool fail(const QString &why);

    QString m_writeFailed; // why a write took less than it was given
};
