/*
 * Compares files with the checksums in a text list. CheckFiles drives the rest: ReadSFV loads the
 * list through ParseSFV, FindEntry looks up a file by its bare name, and ComputeCRC32 reads the
 * file block by block while a callback keeps events flowing. Each file ends with one status, and
 * an unreadable file stops the run with the remaining statuses at NotChecked. Nothing is kept
 * between calls; the functions are static and share just the constants.
 */
#include "SFVChecker.h"

#include "TagToolsHost.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/TextCodecs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zlib.h>

namespace {

constexpr int kProgressSFV = 20;
constexpr int kCRCDigits = 8;

// SFV lists come from many programs: UTF-8 when the bytes are, else the
// Windows code page they were mostly written with.
QString decodeSFV(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Assigning to a QString runs the conversion; until then hasError would have nothing to
    // report, so the order of these lines matters.
    QString text = utf8(bytes);
    return utf8.hasError() ? TextCodecs::fromWindows1252(bytes) : text;
}

bool parseCRC(QStringView digits, quint32 &crc)
{
    if (digits.size() != kCRCDigits)
        return false;
    bool ok = false;
    crc = digits.toUInt(&ok, 16);
    // Eight digits fit a quint32 exactly, up to FFFFFFFF. The sign tests are needed because toUInt
    // accepts one: "+1234567" has eight characters and would convert.
    return ok && !digits.startsWith(u'+') && !digits.startsWith(u'-');
}

QString listedBareName(const QString &name)
{
    // Both separators count, whichever system wrote the list: "cd1\a.mp3" gives "a.mp3".
    const qsizetype slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? name : name.mid(slash + 1);
}

} // namespace

quint32 TSFVChecker::CRC32(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a uInt, so larger inputs go through in pieces of 1 GiB, with
        // the running value passed on.
        const uInt chunk = uInt(qMin<qsizetype>(left, 1 << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return quint32(crc);
}

quint32 TSFVChecker::ComputeCRC32(const QString &fileName, const std::function<void()> &pump, bool *ok,
                                  QString *error)
{
    // A missing file leaves ok true. NoFileCRC is also a possible checksum, so a caller that must
    // tell them apart tests for existence first, as CheckFiles does.
    if (ok)
        *ok = true;
    QFile file(fileName);
    if (!file.exists())
        return NoFileCRC;
    const auto failed = [&] {
        if (ok)
            *ok = false;
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return NoFileCRC;
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failed();
    QByteArray block(BlockSize, Qt::Uninitialized);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const qint64 got = file.read(block.data(), BlockSize);
        if (got < 0)
            return failed();
        if (got == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(got));
        if (pump)
            pump();
    }
    return quint32(crc);
}

QList<TSFVChecker::TEntry> TSFVChecker::ParseSFV(const QByteArray &bytes)
{
    QList<TEntry> entries;
    const QString text = decodeSFV(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start).trimmed();
        // CR LF is one line end.
        start = end + (end + 1 < text.size() && text.at(end) == QLatin1Char('\r') &&
                               text.at(end + 1) == QLatin1Char('\n')
                           ? 2
                           : 1);
        if (line.isEmpty() || line.contains(u';'))
            continue;
        // The last whitespace splits name and checksum, so names may hold spaces: in "01 My
        // Song.mp3 1A2B3C4D" gap stops at 14, leaving "01 My Song.mp3" to its left. Without
        // whitespace gap ends at -1 and the line is passed over.
        qsizetype gap = line.size() - 1;
        while (gap >= 0 && !line.at(gap).isSpace())
            --gap;
        if (gap <= 0)
            continue;
        TEntry entry;
        if (!parseCRC(line.mid(gap + 1), entry.CRC))
            continue;
        entry.Name = line.left(gap).trimmed().toString();
        if (!entry.Name.isEmpty())
            entries << entry;
    }
    return entries;
}

bool TSFVChecker::ReadSFV(const QString &sfvFileName, QList<TEntry> &entries, QString &error)
{
    QFile file(sfvFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(sfvFileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1: %2").arg(sfvFileName, file.errorString());
        return false;
    }
    entries = ParseSFV(bytes);
    return true;
}

const TSFVChecker::TEntry *TSFVChecker::FindEntry(const QList<TEntry> &entries, const QString &bareName)
{
    // Two passes let an exact match later in the list win over an earlier one that differs in
    // case. Among equals the first is taken. The result points into entries and is valid while
    // that list is unchanged.
    for (const TEntry &entry : entries)
        if (listedBareName(entry.Name) == bareName)
            return &entry;
    for (const TEntry &entry : entries)
        if (listedBareName(entry.Name).compare(bareName, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

bool TSFVChecker::CheckFiles(const QString &sfvFileName, const QStringList &files, QList<TStatus> &statuses,
                             QString &error)
{
    // Filled before the list is read, so that a failure there still leaves one status per file.
    statuses = QList<TStatus>(files.size(), NotChecked);
    QList<TEntry> entries;
    if (!ReadSFV(sfvFileName, entries, error))
        return false;
    const TTagToolsHost &host = TagToolsHost();
    TJobProgressScope progress(host.progress(), kProgressSFV, false);
    progress->SetProgressRange(int(files.size()));
    progress->SetProgressLabels(TTranslationEngine::Create()->GetTextDef(QStringLiteral("SFVStrings"), 1,
                                                                         QStringLiteral("Checking files...")),
                                QString());
    const std::function<void()> pump = [&host] { host.processEvents(); };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString bareName = QFileInfo(files.at(i)).fileName();
        progress->SetProgress(int(i), bareName);
        // Existence comes before the lookup: a file both absent and unlisted is Missing.
        if (!QFileInfo::exists(files.at(i))) {
            statuses[i] = Missing;
            continue;
        }
        const TEntry *entry = FindEntry(entries, bareName);
        if (!entry) {
            statuses[i] = NotListed;
            continue;
        }
        bool read = true;
        const quint32 crc = ComputeCRC32(files.at(i), pump, &read, &error);
        if (!read)
            return false;
        statuses[i] = crc == entry->CRC ? Ok : BadChecksum;
    }
    return true;
}
