#pragma once

#include <QByteArray>
#include <QRegularExpression>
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

// A fast 64-bit digest of a byte stream, fed in pieces of any size (the same
// stream gives the same digest however it is cut). Checks copied data; not
// meant against an adversary.
class TRangeDigest {
public:
    TRangeDigest();
    void add(const char *data, qint64 size);
    void add(const QByteArray &bytes) { add(bytes.constData(), bytes.size()); }
    quint64 result() const;

private:
    void block(const char *data);
    quint64 m_lane[4];
    char m_tail[32];
    int m_tailSize = 0;
    quint64 m_total = 0;
};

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

// As RewriteFile, and before the rename the new file is read back: its size
// must be the pieces' total and every copied range must hash as it did in its
// source, so audio that went wrong on the way never replaces the original.
bool RewriteFileVerified(const QString &fileName, const std::vector<TPiece> &pieces, QString *errorText = nullptr);

// The general form: writer fills the opened temporary device and returns false
// (with its own error text) to abort.
class TSink;
// verify, when given, sees the finished and synced temporary file before the
// rename and may still refuse it.
bool RewriteFileWith(const QString &fileName, const std::function<bool(TSink &, QString *)> &writer,
                     QString *errorText = nullptr,
                     const std::function<bool(const QString &tempFile, QString *)> &verify = {});

// The temporary file as the writer sees it. Writes go through here so that
// failures (and the test hook below) are noticed in one place.
class TSink {
public:
    virtual ~TSink() = default;
    virtual bool write(const QByteArray &bytes) = 0;
    virtual qint64 written() const = 0;
    // Copies count bytes of sourceFile from position from, in chunks; the
    // bytes read are also fed to hash when one is given.
    bool copyRange(const QString &sourceFile, qint64 from, qint64 count, QString *errorText,
                   TRangeDigest *digest = nullptr);
};

// Removes the files of folder whose names match pattern (anchored), that are regular
// files of this user, older than this program's start and held locked by no running
// program: what a killed run of the programs left. Links, folders and other users'
// files stay. The number removed.
int RemoveStaleFiles(const QString &folder, const QRegularExpression &pattern);
// The same for the hidden temporary files of the rewrites above (".NAME.XXXXXX.zvtmp");
// every rewrite does it in its folder first. A rewrite holds its temporary file locked.
int RemoveStaleTemporaryFiles(const QString &folder);

// Failures injected by tests: the writes fail once this many bytes have
// reached the temporary file (-1 off), or the temporary file cannot be
// created at all, or the final rename fails.
struct TTestHooks {
    qint64 FailWriteAfter = -1;
    bool FailCreateTemp = false;
    bool FailRename = false;
    // The new file's mode cannot be set (as on a file system that refuses it).
    bool FailChmod = false;
    // Flips one byte of the temporary file before it is checked (-1 off), as a
    // bad disk or a stray writer would.
    qint64 CorruptByteAt = -1;
};
TTestHooks &testHooks();

} // namespace SafeFileRewrite
