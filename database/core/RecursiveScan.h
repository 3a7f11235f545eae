#pragma once

#include <QString>
#include <QStringList>

// The finder of the picture matcher and the add-to-database wizard: TFileGatherer
// under the names they use. Masks are separated by ";" ("*.jpg;*.png"); every match
// of the first mask comes before every match of the second.
class TRecursiveScan {
public:
    // The full names found by the last search.
    QStringList Files;

    // The folder and all its subfolders.
    void Scan(const QString &folder, const QString &maskList);
    // The folder alone.
    void ScanFolderOnly(const QString &folder, const QString &maskList);
};
