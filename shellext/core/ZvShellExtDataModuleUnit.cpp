#include "ZvShellExtDataModuleUnit.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// What stands at path where a folder should be, in words; empty when it is a folder.
QString whatStandsAt(const QFileInfo &info)
{
    if (info.isDir())
        return QString();
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("a link to \"%1\", which does not exist")
            .arg(QDir::toNativeSeparators(info.symLinkTarget()));
    if (info.isFile())
        return QStringLiteral("a file of %1 bytes").arg(info.size());
    return QStringLiteral("something that is neither a file nor a folder");
}

// Why the data folder cannot be made or used; empty when it stands as a folder.
QString dataFolderProblem(const QString &folder)
{
    const QString cleaned = QDir::cleanPath(folder);
    if (QFileInfo(cleaned).isDir() || AppFolders::ensureFolder(cleaned))
        return QString();
    // The nearest part of the path that is there says why.
    QString path = cleaned;
    QFileInfo info(path);
    while (!info.exists() && !info.isSymLink()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
        info = QFileInfo(path);
    }
    const QString named = QDir::toNativeSeparators(path);
    const QString stands = whatStandsAt(info);
    if (stands.isEmpty())
        return QStringLiteral("the folder could not be made in \"%1\".").arg(named);
    if (path == cleaned)
        return QStringLiteral("%1 stands there instead.").arg(stands);
    return QStringLiteral("\"%1\" on its way is %2, not a folder.").arg(named, stands);
}

} // namespace

TZvShellExtDataModule::TZvShellExtDataModule(TRegZelvar &store, TDatabaseHost host)
    : m_store(store), m_host(std::move(host.Complete())),
      m_settings(std::make_unique<TRegZelvarDatabaseSettings>(store))
{
    // The extension runs inside another program: a fatal database failure ends the
    // command, never that program. Its message has been shown by then.
    m_host.Terminate = [](int) {
        throw EDatabaseReported(QStringLiteral("Could not connect to the database."));
    };
    m_host.FatalEnding = QStringLiteral("Nothing was added to the library.");
}

TZvShellExtDataModule::~TZvShellExtDataModule()
{
    m_main.reset();
    m_standard.reset();
}

TStandardDatabaseDataModule &TZvShellExtDataModule::Standard() const
{
    if (!m_standard)
        throw EDatabaseError(QStringLiteral("The standard database is not open."));
    return *m_standard;
}

TZelvarDataModule &TZvShellExtDataModule::Main() const
{
    if (!m_main)
        throw EDatabaseError(QStringLiteral("The library database is not open."));
    return *m_main;
}

void TZvShellExtDataModule::Connect()
{
    m_main.reset();
    m_standard.reset();
    try {
        openStandard();
        LoadExcludeList(ExcludeList);
        openLibrary();
    } catch (...) {
        m_main.reset();
        m_standard.reset();
        throw;
    }
}

void TZvShellExtDataModule::openStandard()
{
    const QString folder = m_settings->GetDataPath();
    const QString problem = dataFolderProblem(folder);
    if (!problem.isEmpty())
        throw EDatabaseError(QStringLiteral("Zelvar 2 keeps its databases in the folder \"%1\", but %2\r\rNothing "
                                            "was added to the library.")
                                 .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), problem));
    const QString file = QDir(folder).filePath(TStandardDatabaseDataModule::FileName);
    if (!QFileInfo::exists(file)) {
        const QString source = m_host.templatePath(TStandardDatabaseDataModule::TemplateFileName);
        if (QFile::copy(source, file))
            QFile::setPermissions(file,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        else
            Log(QStringLiteral("Could not copy the template \"%1\" to \"%2\"").arg(source, file),
                LogLevel::Error);
    }
    auto standard = std::make_unique<TStandardDatabaseDataModule>(folder, m_host);
    if (!standard->IsConnected())
        throw EDatabaseReported(standard->FailureText());
    if (!standard->UpgradeSucceeded())
        throw EDatabaseError(
            QStringLiteral("The database \"%1\" could not be upgraded.").arg(QDir::toNativeSeparators(file)));
    m_standard = std::move(standard);
}

void TZvShellExtDataModule::openLibrary()
{
    // Its constructor makes the file from "db.dat" when missing, keeps the safety
    // copy and runs the main program's upgrade.
    auto main = std::make_unique<TZelvarDataModule>(*m_settings, QString(), m_host);
    if (!main->IsConnected())
        throw EDatabaseError(main->FailureText());
    if (!main->UpgradeSucceeded())
        throw EDatabaseError(QStringLiteral("The database \"%1\" could not be upgraded.")
                                 .arg(QDir::toNativeSeparators(m_settings->GetRecentDatabase())));
    m_main = std::move(main);
}

void TZvShellExtDataModule::LoadExcludeList(QStringList &strings)
{
    QStringList words;
    if (!Standard().GetPictureExcludeWords(words))
        throw EDatabaseError(QStringLiteral("The picture exclude list could not be read."));
    strings = words;
}

void TZvShellExtDataModule::SaveExcludeList(const QStringList &strings)
{
    if (!Standard().SetPictureExcludeWords(strings))
        throw EDatabaseError(QStringLiteral("The picture exclude list could not be stored."));
    ExcludeList = strings;
}

bool TZvShellExtDataModule::IsExcludedPicture(const QString &fileName) const
{
    return std::any_of(ExcludeList.cbegin(), ExcludeList.cend(), [&fileName](const QString &expression) {
        return !expression.isEmpty() && fileName.contains(expression, Qt::CaseSensitive);
    });
}

int TZvShellExtDataModule::GetLibraryIdByName(const QString &name)
{
    return Main().GetDefaultLibraryId(name);
}

int TZvShellExtDataModule::GetVolumeIdByName(int libraryId, const QString &name)
{
    return Main().GetVolumeId(libraryId, name);
}

int TZvShellExtDataModule::GetLibraryIdByAnyName(const QString &name)
{
    return Main().GetLibraryId(name);
}

QString TZvShellExtDataModule::GetLibraryName(int libraryId)
{
    QString name;
    Main().GetLibraryName(libraryId, name);
    return name;
}

QString TZvShellExtDataModule::GetVolumeName(int libraryId, int volumeId)
{
    QString name;
    Main().GetVolumeNameOfLibrary(libraryId, volumeId, name);
    return name;
}

void TZvShellExtDataModule::ListLibraryNames(QStringList &names)
{
    names.clear();
    Main().GetLibraryNames(names);
}

void TZvShellExtDataModule::ListVolumeNames(QStringList &names, int libraryId)
{
    Main().GetVolumeNames(libraryId, names, true);
}

void TZvShellExtDataModule::AddLibrary(const QString &name)
{
    LibraryDialogQueries::InsertLibrary(Main().DBEConnection(), name, LibraryType);
    m_changed = true;
}

void TZvShellExtDataModule::AddVolume(int libraryId, const QString &name, int iconIndex)
{
    Main().AddVolume(libraryId, name, iconIndex);
    m_changed = true;
}

bool TZvShellExtDataModule::DeleteLibrary(int libraryId)
{
    return Main().DeleteLibrary(libraryId);
}

bool TZvShellExtDataModule::DeleteVolume(int volumeId)
{
    return Main().DeleteVolume(volumeId);
}

int TZvShellExtDataModule::AddLibraryInteractive()
{
    return Main().CreateLibraryWithDialog();
}

int TZvShellExtDataModule::AddVolumeInteractive(int libraryId)
{
    return Main().CreateVolumeWithDialog(libraryId);
}

bool TZvShellExtDataModule::TakeLibraryChangedFlag()
{
    const bool changed = m_changed;
    m_changed = false;
    return (m_main && m_main->TakeLibraryChangedFlag()) || changed;
}
