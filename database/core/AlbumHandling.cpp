/*
 * Answers the album pass's questions without a user and builds the two tag messages. The answers
 * are fixed, except that the handler call still collects split rows from the database. The
 * messages take their text from the translation engine and go out through the host.
 */
#include "AlbumHandling.h"
#include "AlbumSplitData.h"

#include "foundation/core/TranslationEngine.h"

bool THeadlessAlbumHandling::AskRenameOrMerge(const QString &, const QString &)
{
    return true;
}

int THeadlessAlbumHandling::ShowAlbumHandler(int pictureId, TAlbumResult &, TSplitStorageList &splitList)
{
    // As when the handler has no row to show: the files without album text alone
    // are divided off.
    TAlbumSplitData data;
    data.Load(m_db, m_management, pictureId);
    data.AppendSplitItems({}, splitList);
    // 0 reports that no handler was shown; the result argument stays as the caller set it.
    return 0;
}

bool THeadlessAlbumHandling::SelectAlbum(int &pictureId, QString &, const TIntegerList *, const QString &,
                                         bool, quint8)
{
    pictureId = -1;
    return false;
}

void THeadlessAlbumHandling::ShowNotAvailable(const QString &caption)
{
    m_host.ShowInformation(AlbumTagTexts::NotAvailable(caption));
}

void THeadlessAlbumHandling::ShowFilesNotWritten(const QString &caption, const QStringList &files)
{
    m_host.ShowError(AlbumTagTexts::FilesNotWritten(caption, files));
}

namespace AlbumTagTexts {

QString NotAvailable(const QString &caption)
{
    QString text = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                            QStringLiteral("%s: not available yet."));
    // Only the first marker is replaced, by position, so a %s inside the caption stays as text. A
    // text without the marker is returned as it is, without the caption.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, caption);
    return text;
}

QString FilesNotWritten(const QString &caption, const QStringList &files)
{
    QString text = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("AlbumDetailUpdateDataModule"), 5,
        QStringLiteral("%s: the album could not be written into the tags of these files, so they stay "
                       "where they were:"));
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, caption);
    // The double return puts an empty line between the message and the files, which then stand one
    // to a line.
    return text + QStringLiteral("\r\r") + files.join(QLatin1Char('\r'));
}

} // namespace AlbumTagTexts
