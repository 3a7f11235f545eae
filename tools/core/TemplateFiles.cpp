/*
 * Finds the XML files that belong to one template kind and works out where a new one is saved. A
 * kind number is turned into a root id and a folder; FindTemplates scans that folder and lets
 * TTemplateParser confirm each candidate by its id, and ListTemplates flattens the result into two
 * parallel lists for callers that work by index. SavePath is the counterpart for writing: it adds
 * the same extension the scan looks for, so a saved file can be found again. Nothing is cached, so
 * each call reads the folder anew.
 */
#include "TemplateFiles.h"

#include "TemplateParser.h"

#include "foundation/core/FileOps.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/RegZelvar.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QLatin1String kTemplateExtension(".xml");

} // namespace

namespace TemplateFiles {

QString ExpectedId(int kind)
{
    switch (kind) {
    case RenameTemplates:
        return QStringLiteral("#Zelvar2_rename_template");
    case RemoveTagsTemplates:
        return QStringLiteral("#Zelvar2_removetags_template");
    case ExplorerColumns:
        return QStringLiteral("#zv_columns_afe");
    case DatabaseColumns:
        return QStringLiteral("#zv_columns_dbe");
    case TagEditorTemplates:
        return QStringLiteral("#zvdtetemplate");
    case QueryTemplates:
        return QStringLiteral("#Zelvar2_dbq");
    case TranslationFiles:
        return QStringLiteral("#Zelvar2_translation_file");
    default:
        return QString();
    }
}

QString Folder(int kind, TRegZelvar &settings)
{
    switch (kind) {
    case RenameTemplates:
        return settings.GetRENWPath();
    case RemoveTagsTemplates:
        return settings.GetRTWPath();
    case ExplorerColumns:
    case DatabaseColumns:
        // Stored as typed: without its separator the folder and the file name
        // would run together.
        return TRegZelvar::AddTrailingBackslash(settings.GetColumnPaths());
    case TagEditorTemplates:
        return settings.GetDTEPath();
    case QueryTemplates:
        return settings.GetDBQPath();
    case TranslationFiles:
        // The folder is taken from the language file now set, and absolutePath gives it without a
        // trailing separator.
        return TRegZelvar::AddTrailingBackslash(QFileInfo(settings.GetLanguageFile()).absolutePath());
    default:
        return QString();
    }
}

QList<TTemplateEntry> FindTemplates(const QString &folder, const QString &expectedId)
{
    QList<TTemplateEntry> entries;
    // An empty path would make QDir look in the current directory, so it has to be stopped here.
    if (folder.isEmpty() || expectedId.isEmpty())
        return entries;
    const QDir dir(folder);
    // Only names ending exactly in ".xml": the name shown gets ".xml" back when
    // it is opened, and paths compare exactly here.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(kTemplateExtension, Qt::CaseSensitive))
            continue;
        TTemplateEntry entry;
        entry.FileName = TRegZelvar::AddTrailingBackslash(folder) + name;
        QString version;
        // Description stays empty when the root has neither attribute, since the entry is new on
        // each turn; the file is listed all the same.
        if (!TTemplateParser::ReadTemplateInfo(entry.FileName, expectedId, entry.Description, version))
            continue;
        entry.Name = name.left(name.size() - kTemplateExtension.size());
        entries.append(entry);
    }
    return entries;
}

QString DisplayDescription(const TTemplateEntry &entry)
{
    return UnescapeXML(entry.Description);
}

void ListTemplates(int kind, TRegZelvar &settings, QStringList &descriptions, QStringList &fileNames)
{
    descriptions.clear();
    fileNames.clear();
    // The id is checked before Folder is called, so an unknown kind leaves the settings and the
    // disk untouched.
    const QString id = ExpectedId(kind);
    if (id.isEmpty())
        return;
    for (const TTemplateEntry &entry : FindTemplates(Folder(kind, settings), id)) {
        descriptions.append(DisplayDescription(entry));
        fileNames.append(entry.FileName);
    }
}

void ListTemplates(int kind, QStringList &descriptions, QStringList &fileNames)
{
    TRegZelvar settings;
    ListTemplates(kind, settings, descriptions, fileNames);
}

QString SavePath(const QString &folder, const QString &typedName)
{
    if (folder.isEmpty() || !FileOps::IsValidName(typedName))
        return QString();
    // The case must match as in FindTemplates: "Rock" becomes "Rock.xml", and "Rock.XML" becomes
    // "Rock.XML.xml", which the scan accepts where "Rock.XML" would be passed over.
    const QString fileName = typedName.endsWith(kTemplateExtension, Qt::CaseSensitive)
                                 ? typedName
                                 : typedName + kTemplateExtension;
    return TRegZelvar::AddTrailingBackslash(folder) + fileName;
}

} // namespace TemplateFiles
