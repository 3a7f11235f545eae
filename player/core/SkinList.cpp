/*
 * Builds the list of available skins by unpacking the index and preview of each archive into a
 * scratch folder. ListSkins recreates that folder, then for each "*.osp" file extracts the two
 * members, reads the index and keeps the preview under a numbered name. Because the scratch folder
 * is shared, the skins are handled one after another, and previews from an earlier call disappear
 * with the next. A skin that raises ESkinError is reported and skipped, and the others are still
 * listed.
 */
#include "SkinList.h"

#include "OrsenSettings.h"
#include "SkinArchive.h"
#include "SkinMapperUnit.h"

#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>

// The folder must already end with a slash, since the names are simply joined: "/tmp/x/" gives
// "/tmp/x/skin/".
QString SkinApplyFolder(const QString &tempFolder)
{
    return tempFolder + QStringLiteral("skin/");
}

QString SkinListFolder(const QString &tempFolder)
{
    return tempFolder + QStringLiteral("skinlist/");
}

namespace {

void reportUnlistedSkin(const QString &fileName, const QString &message)
{
    // Passing both texts in one arg call keeps a "%2" inside the file name from being taken for a
    // placeholder.
    Log(QStringLiteral("Skin %1 not listed: %2").arg(fileName, message), LogLevel::Error);
    MessageService::Show(TMessageKind::Error,
                         QStringLiteral("Error reading skin \"%1\"\r\rMessage: \r").arg(fileName) + message,
                         QStringLiteral("Orsen"));
}

} // namespace

void ListSkins(const QString &folder, QList<TOrsenSkin> &list)
{
    // Cleared before anything can fail, so the caller sees an empty list if the folder cannot be
    // made.
    list.clear();
    const QString listFolder = SkinListFolder(OrsenFolders::GetOrsenTempFolder());
    if (!RecreateSkinFolder(listFolder)) {
        MessageService::Show(TMessageKind::Error, QStringLiteral("Cannot create the folder ") + listFolder,
                             QStringLiteral("Orsen"));
        return;
    }
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.osp")});
    // Without QDir::CaseSensitive the name filter ignores case, so "A.OSP" is found too.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString indexFile = listFolder + QStringLiteral("index.xml");
    const QString previewFile = listFolder + QStringLiteral("preview.bmp");
    int added = 0;
    for (const QString &fileName : dir.entryList()) {
        try {
            // A skin lacking a member must not show the one before it.
            QFile::remove(indexFile);
            QFile::remove(previewFile);
            TSkinArchive archive(base + fileName);
            const QHash<QString, QString> written =
                archive.Extract(listFolder, {QStringLiteral("index.xml"), QStringLiteral("preview.bmp")});
            // The result is keyed by lower-case name, so an archive holding "Index.XML" passes;
            // its value is the path actually written.
            if (!written.contains(QStringLiteral("index.xml")))
                throw ESkinError(QStringLiteral("The skin has no \"index.xml\""));
            const TXMLSkinType index = LoadSkinIndex(written.value(QStringLiteral("index.xml")));
            TOrsenSkin skin;
            skin.Url = index.Url();
            skin.Comment = index.Comment();
            skin.Author = index.Author();
            skin.Name = index.Name();
            skin.FileName = base + fileName;
            const QString preview = written.value(QStringLiteral("preview.bmp"));
            if (!preview.isEmpty()) {
                // The next skin's extraction would overwrite "preview.bmp", so it is moved aside.
                // The number equals the skin's position in the list; a skin without a preview
                // leaves a gap.
                const QString numbered = listFolder + QStringLiteral("preview%1.bmp").arg(added);
                if (!QFile::rename(preview, numbered))
                    throw ESkinError(QStringLiteral("Cannot rename the preview to ") + numbered);
                skin.PreviewFile = numbered;
            }
            list.append(skin);
            // Reached only after the append, so a failed skin uses up no number.
            ++added;
        } catch (const ESkinError &error) {
            reportUnlistedSkin(fileName, error.Message());
        }
    }
}
