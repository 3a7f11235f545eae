/*
 * Finds the language index file to use and extracts from it the language name and the names of the
 * two files it lists. GetLanguageIndexFile picks the path; ReadLanguageIndex and GetLanguageName
 * each load the document they are given anew, and nothing is kept between calls. File names from
 * the index pass through SafeFileName before they reach an output.
 */
#include "LanguageManager.h"

#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "platform/XmlDocument.h"

#include <QFileInfo>

QString TLanguageManager::LanguageFolder()
{
    return AppFolders::resourcesFolder() + QStringLiteral("/languages");
}

QString TLanguageManager::DefaultLanguageIndexFile()
{
    return LanguageFolder() + QStringLiteral("/eng_trindex.xml");
}

QString TLanguageManager::GetLanguageIndexFile()
{
    RegistryKey reg(RegistryHive::CurrentUser, true);
    if (reg.openKeyReadOnly(QStringLiteral("\\SOFTWARE\\Calverin Design\\Zelvar2\\Preferences"))) {
        const QString stored = reg.readString(QStringLiteral("Language File"));
        // A stored path that is empty, no longer exists or names a folder falls through to the
        // default index.
        if (!stored.isEmpty() && QFileInfo(stored).isFile())
            return stored;
    }
    return DefaultLanguageIndexFile();
}

QString TLanguageManager::SafeFileName(const QString &name)
{
    QString normal = name.trimmed();
    // Backslashes are turned first, so one split serves both separators: "..\sub\a.xml" gives
    // "a.xml", and "sub/" gives nothing.
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString last = normal.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return QString();
    return last;
}

namespace {

void takeEntries(const Xml::Node &parent, QString &stringsFile, QString &resourcesFile)
{
    for (const Xml::Node &entry : parent.children()) {
        const QString kind = entry.name();
        if (kind != QLatin1String("strings") && kind != QLatin1String("resources"))
            continue;
        if (!entry.hasAttribute(QStringLiteral("filename")))
            continue;
        const QString file = TLanguageManager::SafeFileName(entry.attribute(QStringLiteral("filename")));
        // An unusable name is skipped, so it does not wipe one found earlier.
        if (file.isEmpty())
            continue;
        (kind == QLatin1String("strings") ? stringsFile : resourcesFile) = file;
    }
}

} // namespace

bool TLanguageManager::ReadLanguageIndex(const QString &indexFile, QString &stringsFile,
                                         QString &resourcesFile)
{
    const Xml::Document doc = Xml::Document::fromFile(indexFile);
    if (doc.isNull())
        return false;
    const Xml::Node root = doc.documentElement();
    if (root.isNull())
        return false;
    // Entries sit under the root, or under the root's first element in indexes
    // that group them.
    const Xml::Node first = root.firstChild();
    // The group is read before the root, so an entry directly under the root wins over one of the
    // same kind in the group. A first element that is itself an entry is left to the root pass.
    if (first && first.name() != QLatin1String("strings") && first.name() != QLatin1String("resources"))
        takeEntries(first, stringsFile, resourcesFile);
    takeEntries(root, stringsFile, resourcesFile);
    return true;
}

QString TLanguageManager::GetLanguageName(const QString &indexFile)
{
    const Xml::Document doc = Xml::Document::fromFile(indexFile);
    if (doc.isNull())
        return QString();
    const Xml::Node root = doc.documentElement();
    return root.isNull() ? QString() : root.attribute(QStringLiteral("name"));
}
