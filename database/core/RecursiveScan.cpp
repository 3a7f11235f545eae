/*
 * Replaces Files with a new gathering on each search; the two searches differ in entering
 * subfolders.
 */
#include "RecursiveScan.h"

#include "FileGatherer.h"

void TRecursiveScan::Scan(const QString &folder, const QString &maskList)
{
    Files = TFileGatherer(maskList).Gather(folder, true);
}

void TRecursiveScan::ScanFolderOnly(const QString &folder, const QString &maskList)
{
    Files = TFileGatherer(maskList).Gather(folder, false);
}
