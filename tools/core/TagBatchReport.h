#pragma once

#include <QString>
#include <QStringList>

// One message naming the files a batch left unwritten (the first few dozen, then
// how many more), after the tag model's own per-file messages. Nothing when the
// list is empty.
void ReportFilesNotWritten(const QString &what, const QStringList &files);
