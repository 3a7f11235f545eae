/*
 * Puts the files a batch could not write into a single error box; the overload taking plain names
 * gives each an empty reason and hands them to the other.
 */
#include "TagBatchReport.h"

#include "foundation/core/MessageService.h"

namespace {

constexpr int kNamedFiles = 30;

} // namespace

void ReportFilesNotWritten(const QString &what, const QList<TFileNotWritten> &files)
{
    if (files.isEmpty())
        return;
    QStringList lines;
    // A reason of several lines (the tag model's) as one line under its file.
    for (const TFileNotWritten &file : files.mid(0, kNamedFiles))
        lines << MessageService::FileAndReason(file.FileName, file.Reason, QStringLiteral("\n    "));
    // With 31 files, 30 are named and the last line reads "... and 1 more".
    if (files.size() > kNamedFiles)
        lines << QStringLiteral("... and %1 more").arg(files.size() - kNamedFiles);
    MessageService::ShowError(what + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

void ReportFilesNotWritten(const QString &what, const QStringList &files)
{
    QList<TFileNotWritten> named;
    for (const QString &file : files)
        named.append({file, QString()});
    ReportFilesNotWritten(what, named);
}
