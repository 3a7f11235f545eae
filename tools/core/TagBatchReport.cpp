#include "TagBatchReport.h"

#include "foundation/core/MessageService.h"

namespace {

constexpr int kNamedFiles = 30;

} // namespace

void ReportFilesNotWritten(const QString &what, const QStringList &files)
{
    if (files.isEmpty())
        return;
    QStringList lines = files.mid(0, kNamedFiles);
    if (files.size() > kNamedFiles)
        lines << QStringLiteral("... and %1 more").arg(files.size() - kNamedFiles);
    MessageService::ShowError(what + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}
