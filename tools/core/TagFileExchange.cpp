/*
 * Moves tags between audio files and separate tag files. Exporting loads each audio file's tags
 * and saves the kinds asked for under names not yet taken in the folder, going on to the next file
 * when one cannot be read. Importing checks a row's tag files by their bytes, then waits for the
 * audio file, and only then commits. Refused rows and rows that could not be written are gathered
 * apart and reported after the loop.
 */
#include "TagFileExchange.h"

#include "TagBatchReport.h"
#include "TagToolsHost.h"

#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/ID31Object.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kProgressTagFiles = 2;
constexpr qint64 kID32HeaderSize = 10;

} // namespace

namespace TagFileExchange {

QString FreeTagFileName(const QString &folder, const QString &bareName, const QString &extension)
{
    const QString base = PathHelpers::WithTrailingSlash(folder, PathHelpers::TEmptyFolder::Root);
    const QString suffix = QLatin1Char('.') + extension;
    QString name = base + bareName + suffix;
    // Each round extends the last name tried, not the first, so a third export of a.mp3 gives
    // "a.mp3.TG1(1).TG1(1).TG1".
    while (QFileInfo::exists(name))
        name = base + QFileInfo(name).fileName() + QStringLiteral("(1)") + suffix;
    return name;
}

QStringList ExportTags(const QStringList &files, const QString &folder, bool id31, bool id32)
{
    const TTagToolsHost &host = TagToolsHost();
    QStringList written;
    TJobProgressScope progress(host.progress(), kProgressTagFiles, false);
    progress->SetProgressRange(int(files.size()));
    TagModelServices::BusyCursor busy;
    TMP3Object tag(false, false, false);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &fileName = files.at(i);
        progress->SetProgress(int(i), fileName);
        // One tag object serves the whole loop, so what the previous file left in it has to go
        // before the next load.
        tag.ResetTags();
        if (!tag.LoadTags(fileName, true, true, false, false)) {
            MessageService::ShowError(
                QStringLiteral("The tags of %1 could not be read: %2").arg(fileName, tag.LastError));
            continue;
        }
        const QString bare = QFileInfo(fileName).fileName();
        // The tag model shows a failed write itself ("MP3Object: SaveID31 Error: ...").
        if (id31 && tag.HasID31Tag()) {
            const QString name = FreeTagFileName(folder, bare, QStringLiteral("TG1"));
            if (tag.SaveID31ToFile(name))
                written << name;
        }
        if (id32 && tag.HasID32Tag()) {
            const QString name = FreeTagFileName(folder, bare, QStringLiteral("TG2"));
            if (tag.SaveID32ToFile(name))
                written << name;
        }
        host.processEvents();
    }
    return written;
}

QString CheckID31File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Asking for one byte more than a block makes a longer file yield 129 bytes and fail the size
    // test, without reading all of it.
    const QByteArray bytes = file.read(TID31Object::BlockSize + 1);
    if (bytes.size() != TID31Object::BlockSize || !bytes.startsWith("TAG"))
        return QStringLiteral("it is no ID3v1 tag (128 bytes beginning \"TAG\")");
    return QString();
}

QString CheckID32File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray header = file.read(kID32HeaderSize);
    const auto byte = [&header](int i) { return quint8(header.at(i)); };
    // The size test must stay first: it keeps byte() from indexing past the end of a short header.
    bool valid = header.size() == kID32HeaderSize && header.startsWith("ID3") && byte(3) >= 2 &&
                 byte(3) <= 4 && byte(4) != 0xFF;
    qint64 size = 0;
    // The size is stored as four groups of 7 bits, highest first: 00 00 02 01 gives 2 * 128 + 1 =
    // 257. A byte with its top bit set ends the loop as invalid.
    for (int i = 6; valid && i < 10; ++i) {
        valid = byte(i) < 0x80;
        size = (size << 7) | byte(i);
    }
    if (valid) {
        // A 2.4 footer repeats the header behind the frames.
        const bool footer = byte(3) == 4 && (byte(5) & 0x10);
        // The file must end exactly where the tag does: for a size of 257 that is 267 bytes, or
        // 277 with a footer.
        valid = size > 0 && file.size() == kID32HeaderSize + size + (footer ? kID32HeaderSize : 0);
    }
    return valid ? QString() : QStringLiteral("it is not exactly one ID3v2 tag");
}

bool ImportTags(const QList<TTagImportRow> &rows)
{
    const TTagToolsHost &host = TagToolsHost();
    QStringList refused;
    QStringList notWritten;
    {
        // The inner block ends the progress and the busy cursor before the message boxes below
        // open.
        TJobProgressScope progress(host.progress(), kProgressTagFiles, false);
        progress->SetProgressRange(int(rows.size()));
        TagModelServices::BusyCursor busy;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const TTagImportRow &row = rows.at(i);
            progress->SetProgress(int(i), row.FileName);
            if (row.ID31File.isEmpty() && row.ID32File.isEmpty())
                continue;
            QString why;
            // Both tag files are checked before either is committed, so one bad file keeps the
            // whole row out. The ID3v2 file goes first, and a row is refused with one reason at
            // most.
            if (!row.ID32File.isEmpty() && !(why = CheckID32File(row.ID32File)).isEmpty())
                refused << QStringLiteral("%1: %2").arg(row.ID32File, why);
            else if (!row.ID31File.isEmpty() && !(why = CheckID31File(row.ID31File)).isEmpty())
                refused << QStringLiteral("%1: %2").arg(row.ID31File, why);
            if (!why.isEmpty())
                continue;
            // The tag files are the user's: they stay where they are.
            TCacheHandler handler(false);
            // Lives to the end of the row, so it spans both the wait and the commit.
            TPlayerPauseScope pause(row.FileName);
            if (!handler.WaitUntilFileFree(row.FileName)) {
                notWritten << row.FileName;
                continue;
            }
            const int result = handler.CommitTagFiles(row.FileName, row.ID32File, row.ID31File);
            if (result == kCommitDone) {
                FileOps::TellWritten(row.FileName);
            } else {
                Log(QStringLiteral("tags not imported into %1: %2").arg(row.FileName, handler.LastError),
                    LogLevel::Error);
                notWritten << row.FileName;
                if (result == kCommitAbort) {
                    // An abort ends the batch, and the rows behind it are reported without being
                    // tried: at index 1 of 5 rows, 2 to 4 are added.
                    for (qsizetype j = i + 1; j < rows.size(); ++j)
                        notWritten << rows.at(j).FileName;
                    break;
                }
            }
            host.processEvents();
        }
    }
    if (!refused.isEmpty())
        MessageService::ShowError(
            QStringLiteral("These files hold no tag of their kind; nothing was imported from them:\n\n") +
            refused.join(QLatin1Char('\n')));
    ReportFilesNotWritten(QStringLiteral("The tags of these files were not imported:"), notWritten);
    // Rows without tag files were skipped and do not count as failures; an empty list gives true.
    return refused.isEmpty() && notWritten.isEmpty();
}

} // namespace TagFileExchange
