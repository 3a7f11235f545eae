/*
 * Opens the standard database and the library database for the extension and offers a small set of
 * calls on them. Connect opens the standard one, reads the picture exclude list from it and then
 * opens the library; when a step fails, both are closed and the exception goes on. The queries and
 * edits go through Standard() or Main(), which throw while their database is not open, so Connect
 * has to come first. Adding a library or volume by name sets a flag that TakeLibraryChangedFlag
 * joins with the library module's own.
 */
#include "ZvShellExtDataModuleUnit.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/LibraryDialogQueries.h"
#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/PathProblem.h"
#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TZvShellExtDataModule::TZvShellExtDataModule(TRegZelvar &store, TDatabaseHost host)
    : m_store(store), m_host(std::move(host.Complete())),
      m_settings(std::make_unique<TRegZelvarDatabaseSettings>(store))
{
    // The extension runs inside another program: a fatal database failure ends the
    // command, never that program. Its message has been shown by then.
    m_host.Terminate = [](int) {
        // Throwing unwinds out of the failing database call instead of returning into it. During
        // Connect, the catch block there can then close what was already open.
        throw EDatabaseReported(QStringLiteral("Could not connect to the database."));
    };
    m_host.FatalEnding = QStringLiteral("Nothing was added to the library.");
}

TZvShellExtDataModule::~TZvShellExtDataModule()
{
    // Closed in the reverse of the order in which Connect opens them.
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
    // A second Connect starts from nothing, so modules of an earlier connection are not mixed with
    // new ones.
    m_main.reset();
    m_standard.reset();
    try {
        openStandard();
        // Needs the standard database that openStandard has just stored; called any earlier,
        // Standard() would throw.
        LoadExcludeList(ExcludeList);
        openLibrary();
    } catch (...) {
        // Without this, a failure in openLibrary would leave the standard database open in a
        // half-connected object.
        m_main.reset();
        m_standard.reset();
        throw;
    }
}

void TZvShellExtDataModule::openStandard()
{
    const QString folder = m_settings->GetDataPath();
    QString problem = PathProblem::OfFolder(folder);
    // The folder is made only when no problem was found with it, so an earlier reason is not
    // overwritten by this one.
    if (problem.isEmpty() && !AppFolders::ensureFolder(QDir::cleanPath(folder)))
        problem = QStringLiteral("the folder could not be made");
    if (!problem.isEmpty())
        throw EDatabaseError(PathProblem::DataFolderRefused(folder, problem) +
                             QStringLiteral("\r\rNothing was added to the library."));
    const QString file = QDir(folder).filePath(TStandardDatabaseDataModule::FileName);
    if (!QFileInfo::exists(file)) {
        const QString source = m_host.templatePath(TStandardDatabaseDataModule::TemplateFileName);
        // Runs only when the file is missing. QFile::copy also takes over the template's
        // permissions, which may be read-only, so the owner is given write access. A failed copy
        // is only logged; the IsConnected test below decides whether the command can go on.
        if (QFile::copy(source, file))
            QFile::setPermissions(file,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        else
            Log(QStringLiteral("Could not copy the template \"%1\" to \"%2\"").arg(source, file),
                LogLevel::Error);
    }
    auto standard = std::make_unique<TStandardDatabaseDataModule>(folder, m_host);
    // This type marks a failure whose message has been shown, so runAddToDBWizard does not show it
    // again.
    if (!standard->IsConnected())
        throw EDatabaseReported(standard->FailureText());
    if (!standard->UpgradeSucceeded())
        throw EDatabaseError(
            QStringLiteral("The database \"%1\" could not be upgraded.").arg(QDir::toNativeSeparators(file)));
    // Stored only after both tests, so m_standard is either null or a connected and upgraded
    // database. openLibrary does the same with m_main.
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
    // Read into a local list first, so a failed read leaves the caller's list as it was.
    QStringList words;
    if (!Standard().GetPictureExcludeWords(words))
        throw EDatabaseError(QStringLiteral("The picture exclude list could not be read."));
    strings = words;
}

void TZvShellExtDataModule::SaveExcludeList(const QStringList &strings)
{
    if (!Standard().SetPictureExcludeWords(strings))
        throw EDatabaseError(QStringLiteral("The picture exclude list could not be stored."));
    // Follows only after the words were stored, so a failed save leaves IsExcludedPicture working
    // with the old list.
    ExcludeList = strings;
}

bool TZvShellExtDataModule::IsExcludedPicture(const QString &fileName) const
{
    // Each expression is looked for anywhere in the name, with case: "Small" matches
    // "AlbumArtSmall.jpg" but not "small.jpg". An empty expression is skipped because every string
    // contains it, and one blank entry would exclude all pictures.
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
    // Reached only when the insert did not throw, so a failed one does not count as a change.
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
    // The library module is asked first on purpose. With the operands the other way round, a set
    // m_changed would end the evaluation early, and the module's own flag would stay set until the
    // next call. Without an open library only m_changed counts.
    return (m_main && m_main->TakeLibraryChangedFlag()) || changed;
}
