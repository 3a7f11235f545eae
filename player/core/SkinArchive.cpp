/*
 * Unpacks chosen members of a zip skin into one flat folder and reports where each landed. The
 * constructor opens the zip read-only and the destructor closes it, so a TSkinArchive object
 * exists only with an open archive. Extract walks the zip directory, lets FlatName and
 * memberIsLink decide what is left out, and copies the rest in chunks while counting bytes against
 * both limits. Failures become ESkinError. RecreateSkinFolder stands apart and gives callers an
 * empty folder to extract into.
 */
#include "SkinArchive.h"

#include "SkinFormat.h"

#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <zip.h>

namespace {

// The text returned by zip_error_strerror belongs to the error object, so it is copied into a
// QString before zip_error_fini releases it.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

bool memberIsLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // The upper half of the attributes holds a Unix file mode only if the member was made on Unix.
    // There 0xA1FF0000 shifts down to 0xA1FF, octal 120777, which is a link.
    if (system != ZIP_OPSYS_UNIX)
        return false;
    const mode_t mode = mode_t(attributes >> 16);
    return S_ISLNK(mode);
}

} // namespace

TSkinArchive::TSkinArchive(const QString &zipName) : m_zipName(zipName)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &code);
    if (!m_zip)
        throw ESkinError(QStringLiteral("Cannot open the skin %1: %2").arg(zipName, zipErrorText(code)));
}

TSkinArchive::~TSkinArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

// Backslashes count as separators, so "Skin\Main.bmp" gives "Main.bmp". A ".." part anywhere
// rejects the name, even in "a/../b.bmp", where the path would stay inside.
QString TSkinArchive::FlatName(const QString &memberName)
{
    QString name = memberName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.endsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('/')))
        return {};
    // A drive letter makes a name absolute too.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return {};
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return {};
    }
    const QString file = parts.last();
    if (file.isEmpty() || file == QLatin1String(".") || file.contains(QChar(0)))
        return {};
    return file;
}

// The folder text is joined directly to the file name, so it must end with a slash. An empty names
// list extracts every member that is not left out.
QHash<QString, QString> TSkinArchive::Extract(const QString &folder, const QStringList &names)
{
    QStringList wanted;
    for (const QString &name : names)
        wanted.append(name.toLower());
    QHash<QString, QString> written;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw ESkinError(QStringLiteral("Cannot read the directory of the skin %1").arg(m_zipName));
        const QString memberName = QString::fromUtf8(stat.name);
        const QString flat = FlatName(memberName);
        if (flat.isEmpty() || memberIsLink(m_zip, zip_uint64_t(index))) {
            Log(QStringLiteral("Skin %1: member \"%2\" left out").arg(m_zipName, memberName),
                LogLevel::Warning);
            continue;
        }
        const QString key = flat.toLower();
        if (!wanted.isEmpty() && !wanted.contains(key))
            continue;
        // Refuses an oversized member before unpacking it; exactly 16 MiB still passes.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxMemberBytes))
            throw ESkinError(
                QStringLiteral("The member \"%1\" of the skin %2 is too large").arg(memberName, m_zipName));

        zip_file_t *member = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!member)
            throw ESkinError(QStringLiteral("Cannot read \"%1\" of the skin %2: %3")
                                 .arg(memberName, m_zipName, QString::fromUtf8(zip_strerror(m_zip))));
        // The same name in another case is the same file, as where skins were made.
        const QString target = written.value(key, folder + flat);
        // Scratch copies, made anew for every load: no need to sync them to disk.
        QFile out(target);
        // Truncation matters when a second member reuses the path of an earlier one: shorter data
        // must not leave the old tail behind.
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        qint64 size = 0;
        QString failure;
        char buffer[64 * 1024];
        while (ok) {
            const zip_int64_t got = zip_fread(member, buffer, sizeof buffer);
            if (got < 0) {
                failure = QString::fromUtf8(zip_file_strerror(member));
                break;
            }
            if (got == 0)
                break;
            // The declared size may lie: count what really comes out.
            size += got;
            // Overwritten duplicates count too, while members skipped by the names filter do not.
            total += got;
            if (size > MaxMemberBytes || total > MaxTotalBytes) {
                failure = size > MaxMemberBytes ? QStringLiteral("the member is too large")
                                                : QStringLiteral("the skin is too large");
                break;
            }
            ok = out.write(buffer, got) == got;
        }
        zip_fclose(member);
        if (!ok && failure.isEmpty())
            failure = out.errorString();
        // Flushing before the close brings out errors of buffered writes while they can still fail
        // the extraction.
        if (failure.isEmpty() && !out.flush())
            failure = out.errorString();
        out.close();
        if (!failure.isEmpty()) {
            // Only the current file is deleted; those finished earlier stay in the folder.
            out.remove();
            throw ESkinError(QStringLiteral("Cannot extract \"%1\" of the skin %2: %3")
                                 .arg(memberName, m_zipName, failure));
        }
        written.insert(key, target);
    }
    return written;
}

// Deletes the whole tree at this path, so pass only a folder whose contents may be lost. Missing
// parent folders are created as well.
bool RecreateSkinFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        return false;
    return QDir().mkpath(folder);
}
