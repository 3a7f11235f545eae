/*
 * Decides which path a template may be written to and makes a copy in the data folder when its own
 * place is off limits. IsWritable judges by location first and then by the permission bit, and
 * WritableCopy builds on it to find a free or reusable name. Bytes are written through
 * SaveDTETemplateFile, so its checks apply here too.
 */
#include "DTETemplateFiles.h"

#include "DTETemplateHandlerUnit.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString canonicalOrClean(const QString &path)
{
    // canonicalFilePath resolves links but is empty for a file that does not exist; such a path is
    // only made absolute and tidied.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool insideProgramFolder(const QString &fileName)
{
    const QString program = canonicalOrClean(AppFolders::resourcesFolder());
    // The added slash keeps a sibling out: with the program in "/opt/app", "/opt/app2/x.xml" is
    // not inside.
    return canonicalOrClean(fileName).startsWith(program + QLatin1Char('/'));
}

QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETemplateError(ETemplateError::Kind::Parse,
                             QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace

QString DTETemplateFiles::DataFolder()
{
    const QString folder = AppFolders::dataFolder(QStringLiteral("Zelvar2"));
    AppFolders::ensureFolder(folder);
    return folder;
}

QString DTETemplateFiles::ShippedTemplate()
{
    return AppFolders::resourcesFolder() + QStringLiteral("/dte.xml");
}

QString DTETemplateFiles::WriteGeneratedTemplate()
{
    const QString path = DataFolder() + QStringLiteral("/dtegenerated.xml");
    SaveDTETemplateFile(path, BuiltInDTETemplate());
    return path;
}

bool DTETemplateFiles::IsWritable(const QString &fileName)
{
    if (insideProgramFolder(fileName))
        return false;
    // True is no promise that a save succeeds: SaveDTETemplateFile also asks whether the current
    // user may write the file.
    const QFileInfo info(fileName);
    return !info.exists() || info.permissions().testFlag(QFileDevice::WriteOwner);
}

QString DTETemplateFiles::WritableCopy(const QString &fileName)
{
    if (IsWritable(fileName))
        return fileName;
    const QFileInfo source(fileName);
    const bool copying = source.exists();
    const QByteArray bytes = copying ? readBytes(fileName) : QByteArray();
    const QString folder = DataFolder();
    const QString stem = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    // A read-only "mine.xml" in the data folder itself leads to "mine (2).xml". The loop ends at
    // the first free name or at a writable file with equal bytes; a copy edited since then differs
    // and is passed over.
    for (int n = 1;; ++n) {
        const QString name =
            n == 1 ? stem + suffix : QStringLiteral("%1 (%2)%3").arg(stem, QString::number(n), suffix);
        const QString target = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(target)) {
            if (copying)
                SaveDTETemplateFile(target, bytes);
            return target;
        }
        // An earlier copy of the same file is taken again rather than multiplied.
        if (copying && IsWritable(target) && readBytes(target) == bytes)
            return target;
    }
}
