/*
 * Cuts out whatever lies between the end of the ID3v2 tag, or the file start, and the first MPEG
 * frame, by rebuilding the file from the ranges on either side. The search runs through m_info, so
 * Info() describes the file as it was before the cut. The order matters: both offsets are found
 * first, then the original gets its second name, and the rewrite comes last.
 */
#include "MPEGChecker.h"

#include "foundation/core/FileOps.h"
#include "tagmodel/AbstractAudioType.h"
#include "tagmodel/ID31Object.h"
#include "tagmodel/ID32Object.h"
#include "tagmodel/RegularFile.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool failRemoval(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// The original under its second name: a second link when the file system has
// them (no bytes copied; the rewrite then gives the name a new file), else a copy.
bool keepOriginal(const QString &fileName, const QString &keptName, QString *errorText)
{
    // link() refuses an existing target, and the copy below is told to fail on a collision, so
    // neither way replaces a file already called keptName.
    if (::link(QFile::encodeName(fileName).constData(), QFile::encodeName(keptName).constData()) == 0)
        return true;
    const FileOps::TItemResult copied =
        FileOps::CopyOrMoveTo(fileName, keptName, false, FileOps::TCollision::Fail);
    if (copied.Succeeded())
        return true;
    return failRemoval(errorText, QStringLiteral("%1: %2").arg(keptName, copied.Error));
}

} // namespace

bool TMPEGCheckerObject::RemoveLeadingBytes(const QString &fileName, QString *errorText)
{
    // Drops the report and score of an earlier Analyze; the other result fields keep their old
    // values.
    m_xml = QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                        QStringLiteral("<Analysis>")};
    Score = 0;

    qint64 tagEnd = 0;
    // The block closes the file before it is linked and rewritten.
    qint64 firstFrame = 0;
    {
        QFile file;
        QString openError;
        if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly, &openError))
            return failRemoval(errorText, openError);
        try {
            TID32Object id3v2;
            if (file.seek(0) && id3v2.HasID3Header(&file)) {
                id3v2.ReadHeaderOnly(&file);
                if (id3v2.Header.TagSize >= 0)
                    tagEnd = id3v2.GetTagSize();
            }
            firstFrame = m_info.ReadFromStream(&file, tagEnd, TID31Object::HasTag(&file));
        } catch (const std::exception &e) {
            return failRemoval(errorText,
                               QStringLiteral("%1: %2").arg(fileName, QString::fromUtf8(e.what())));
        }
        if (!m_info.IsFound())
            return failRemoval(errorText, QStringLiteral("%1: no MPEG audio frame was found.").arg(fileName));
    }
    // With a tag ending at 2048, a first frame at 2048 leaves nothing to cut, while one at 2120
    // has 72 bytes before it.
    if (firstFrame <= tagEnd)
        return true;

    const QString keptName = fileName + QLatin1Char('~');
    // exists() follows links and is false for a dangling one, hence the second test.
    if (QFileInfo::exists(keptName) || QFileInfo(keptName).isSymLink())
        return failRemoval(errorText,
                           QStringLiteral("%1 already exists. The file was not changed.").arg(keptName));
    if (!keepOriginal(fileName, keptName, errorText))
        return false;

    // For a 10000-byte file with tagEnd 2048 and firstFrame 2120, the pieces are 2048 and 7880
    // bytes, giving 9928.
    const qint64 fileSize = QFileInfo(fileName).size();
    std::vector<SafeFileRewrite::TPiece> pieces;
    if (tagEnd > 0)
        pieces.push_back(SafeFileRewrite::TPiece::range(fileName, 0, tagEnd));
    pieces.push_back(SafeFileRewrite::TPiece::range(fileName, firstFrame, fileSize - firstFrame));
    QString rewriteError;
    if (!SafeFileRewrite::RewriteFileVerified(fileName, pieces, &rewriteError)) {
        // The original is still in place: its second name goes again.
        QFile::remove(keptName);
        return failRemoval(errorText, QStringLiteral("%1: %2").arg(fileName, rewriteError));
    }
    return true;
}
