#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A file a batch left as it was, and why when that is known.
struct TFileNotWritten {
    QString FileName;
    QString Reason;
};

// One message naming the files a batch left unwritten, each with its reason (the
// first few dozen, then how many more). Nothing when the list is empty.
void ReportFilesNotWritten(const QString &what, const QList<TFileNotWritten> &files);
void ReportFilesNotWritten(const QString &what, const QStringList &files);
