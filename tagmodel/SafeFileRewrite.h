#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// Replaces a file's contents without ever leaving it half-written: the new
// contents go to a uniquely named temporary file in the same folder, which is
// flushed to disk and renamed over the original (mode and owner kept), and the
// folder is synced. Until that rename the original stays byte for byte; any
// failure before it removes the temporary file and leaves the original alone.
namespace SafeFileRewrite {

// One piece of the new file: literal bytes, or a byte range of a source file
// copied in fixed-size chunks (constant memory whatever its size).
struct TPiece {
    QByteArray Bytes;
    QString SourceFile; // empty for literal bytes
    qint64 From = 0;
    qint64 Count = 0;

    static TPiece literal(const QByteArray &bytes);
    static TPiece range(const QString &sourceFile, qint64 from, qint64 count);
};

inline constexpr qint64 kChunkSize = 1 << 20;

// Writes the pieces, in order, as the new contents of fileName (created when
// missing). Every range is checked against its source's current size before
// anything is written; a range past the end, a short read or a failed write
// aborts. False with errorText set on failure.
bool RewriteFile(const QString &fileName, const std::vector<TPiece> &pieces, QString *errorText = nullptr);

// The general form: writer fills the opened temporary device and returns false
// (with its own error text) to abort.
class TSink;
bool RewriteFileWith(const QString &fileName, const std::function<bool(TSink &, QString *)> &writer,
                     QString *errorText = nullptr);

// The temporary file as the writer sees it. Writes go through here so that
// failures (and the test hook below) are noticed in one place.
class TSink {
public:
    virtual ~TSink() = default;
    virtual bool write(const QByteArray &bytes) = 0;
    virtual qint64 written() const = 0;
    // Copies count bytes of sourceFile from position from, in chunks.
    bool copyRange(const QString &sourceFile, qint64 from, qint64 count, QString *errorText);
};

// Failures injected by tests: the writes fail once this many bytes have
// reached the temporary file (-1 off), or the temporary file cannot be
// created at all, or the final rename fails.
struct TTestHooks {
    qint64 FailWriteAfter = -1;
    bool FailCreateTemp = false;
    bool FailRename = false;
};
TTestHooks &testHooks();

} // namespace SafeFileRewrite
