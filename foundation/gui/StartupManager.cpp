/*
 * Runs the program from its first check to its exit code. ZelvarMain takes the single-instance
 * guard, puts the shared objects in place, calls TStartupManager::Execute unless another instance
 * is running, and turns exceptions into a message and an exit code. Execute goes from settings
 * through language files, data folder, run-time libraries and database engine to the splash, the
 * main window and the message loop, and leaves at the first check that fails. The setters fill
 * function-local statics that Execute and its checks read, so they must be called before it. The
 * splash and the main window are tracked by guarded pointers, which turn null by themselves when a
 * window is deleted elsewhere.
 */
#include "StartupManager.h"

#include "EngineCheck.h"
#include "MessageBoxes.h"
#include "PlayerLink.h"
#include "SingleInstance.h"
#include "TagModelHost.h"
#include "ZvApplication.h"
#include "ZvGlobal.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/LanguageManager.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/PathProblem.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsFailure.h"
#include "foundation/core/TranslationEngine.h"

#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"
#include "platform/XmlDocument.h"

#include "playlistobject/OrsenPlaylistObject.h"
#include "tagmodel/CacheHandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

const QString kHomePage = QStringLiteral("https://www.calverin-design.example/zelvar2");
const QString kXmlParserAddress = QStringLiteral("https://gitlab.gnome.org/GNOME/libxml2");
const QString kRestoreHint =
    QStringLiteral("\rYou must restore this file to be able to start Zelvar 2 again");

// QPointers, not owners: each turns null when its widget dies, whoever deletes it. That is why the
// splash can be deleted at several points below; a second delete meets null and does nothing.
QPointer<QWidget> g_splash;
QPointer<QWidget> g_mainWindow;

// Empty means that no folders were handed in. LibraryFolders then answers its defaults, and
// loadLibrary may go on to the system's loader.
QStringList &libraryFolders()
{
    static QStringList folders;
    return folders;
}

// The accessors from here on keep their value in a function-local static, which is built on first
// use, so a setter may run at any time before Execute. An empty function selects the built-in
// piece.
TStartupManager::MainWindowFactory &mainWindowFactory()
{
    static TStartupManager::MainWindowFactory factory;
    return factory;
}

TStartupManager::SplashFactory &splashFactory()
{
    static TStartupManager::SplashFactory factory;
    return factory;
}

TStartupManager::ComponentCheck &playlistObjectCheck()
{
    static TStartupManager::ComponentCheck check;
    return check;
}

void logInfo(const QString &text)
{
    Log(text, LogLevel::Info);
}

// What the user was shown while the program ran: a failure said already is not said again.
QStringList &saidTexts()
{
    // Filled by the presenter that ZelvarMain installs and read by tellUnsavedSettings after the
    // message loop has ended.
    static QStringList said;
    return said;
}

// The settings that could not be stored while the program ran and that no box has named yet
// (settings stored as the windows close only reach the journal), told in one box.
void tellUnsavedSettings()
{
    // Must run after the main window is destroyed, since settings stored during its destruction
    // can fail too.
    const QStringList failures = KeyStore::TakeWriteFailures();
    QStringList untold;
    for (const QString &failure : failures) {
        // A failure counts as told when its text occurs anywhere inside a shown message, because a
        // box usually wraps it in other words.
        const auto told = [&failure](const QString &said) { return said.contains(failure); };
        // Two filters: the same failure reported twice is listed once, and one that an earlier box
        // contained is left out. With failures A, B, A and a box that already contained B, the
        // list is just A.
        if (!untold.contains(failure) && std::none_of(saidTexts().cbegin(), saidTexts().cend(), told))
            untold << failure;
    }
    if (untold.isEmpty())
        return;
    Log(QStringLiteral("Settings not stored: ") + untold.join(QLatin1Char(' ')), LogLevel::Error);
    MessageService::ShowError(
        QStringLiteral("Zelvar 2 could not store all of its settings:\r\r") +
        untold.join(QStringLiteral("\r")) +
        QStringLiteral("\r\rThe settings of this session that were not stored are lost."));
}

// The splash window: shows the start-up progress texts (event 39) in its status line.
class TStartupSplash : public QWidget, public IEventListener {
public:
    // The listener name is a fresh UUID because the destructor takes the listener off by name; a
    // fixed name could collide with that of another splash or listener.
    TStartupSplash()
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
          m_listenerName(QUuid::createUuid().toString())
    {
        setObjectName(QStringLiteral("SplashForm"));
        setFixedSize(400, 112);
        auto *layout = new QVBoxLayout(this);
        auto *title = new QLabel(TStartupManager::ApplicationTitle(), this);
        title->setObjectName(QStringLiteral("TitleLabel"));
        QFont big = title->font();
        big.setPointSize(big.pointSize() + 8);
        big.setBold(true);
        title->setFont(big);
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("StatusLabel"));
        layout->addWidget(title);
        layout->addStretch();
        layout->addWidget(m_status);
        EventManager().AddListener(this);
    }
    ~TStartupSplash() override { EventManager().RemoveListener(m_listenerName); }

    QString GetListenerName() const override { return m_listenerName; }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        if (event != ZvEvent::StartupProgress)
            return;
        // A sender of another type, or none, gives null here and leaves the status line as it was.
        if (auto *item = qobject_cast<TTextNotificationItem *>(sender)) {
            m_status->setText(item->Text1);
            // setText merely schedules a paint, which waits for the event loop. While the main
            // window is being made no loop need be running, so the text is painted at once.
            repaint();
        }
    }

private:
    QString m_listenerName;
    QLabel *m_status = nullptr;
};

// Stands in while no main window factory is set. The window has no parent; Execute becomes its
// owner.
QWidget *placeholderMainWindow()
{
    auto *window = new QMainWindow;
    window->setObjectName(QStringLiteral("ZelvarMainForm"));
    window->setWindowTitle(TStartupManager::ApplicationTitle());
    window->resize(900, 600);
    return window;
}

// Loads a library by file name from the program's library folders, then through
// the system's loader, into lib. Empty on success, else why not.
QString loadLibrary(const QString &fileName, QLibrary &lib)
{
    // Keeps the error of the last folder whose file was there but would not load. Folders without
    // the file leave it untouched, so empty means that no folder had the file.
    QString lastError;
    for (const QString &folder : TStartupManager::LibraryFolders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo(path).isFile())
            continue;
        // A failed load does not end the search: lib is pointed at the next folder's file and
        // tried again.
        lib.setFileName(path);
        if (lib.load())
            return QString();
        lastError = lib.errorString();
    }
    // Folders handed in are the only places looked at.
    if (!libraryFolders().isEmpty())
        return lastError.isEmpty()
                   ? QStringLiteral("not found in ") + libraryFolders().join(QLatin1String(", "))
                   : lastError;
    // A bare file name without a folder leaves the search to the system's loader.
    lib.setFileName(fileName);
    if (lib.load())
        return QString();
    // A file that was found but would not load says more than the loader's own answer, so its
    // error is preferred. A broken copy in the lib folder is thus reported as broken, not as
    // missing.
    return lastError.isEmpty() ? lib.errorString() : lastError;
}

// Loads a library and frees it again at once.
QString probeLibrary(const QString &fileName)
{
    // Shows that the library and what it depends on can be loaded; no symbol is looked up.
    QLibrary lib;
    const QString error = loadLibrary(fileName, lib);
    if (error.isEmpty())
        lib.unload();
    return error;
}

// Creates the playlist object and releases it again, which reads the player's
// store and creates it when missing.
QString defaultPlaylistObjectCheck()
{
    QString why;
    // Goes through the same CreatePlaylistObject that other callers use, so the check covers the
    // library, its creation symbol and the object itself.
    IOrsenPlaylistAutoObject *object = TStartupManager::CreatePlaylistObject(&why);
    if (!object)
        return why;
    object->Release();
    return QString();
}

// Thrown by TranslationVersion for a text such as 'abc'. Execute does not catch it, so it reaches
// ZelvarMain's handler for std::exception and the program ends with ExitGeneralError.
class ETranslationVersion : public std::runtime_error {
public:
    explicit ETranslationVersion(const QString &text)
        : std::runtime_error(("'" + text + "' is not a valid floating point value").toStdString())
    {
    }
};

void showInformation(const QString &text)
{
    MessageService::ShowInformation(text);
}

// Where the settings centre the tag editor when no position is stored.
QSize primaryScreenSize()
{
    // Without any screen primaryScreen is null and the fixed size is used.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(1024, 768);
}

} // namespace

// --- settings of the start-up ----------------------------------------------------

QStringList TStartupManager::LibraryFolders()
{
    if (!libraryFolders().isEmpty())
        return libraryFolders();
    // applicationDirPath needs an application object. Before there is one, the folder is read from
    // the link to the running executable, with symbolic links resolved.
    const QString exe = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    // For a program in /opt/zelvar/bin this gives /opt/zelvar/lib and then /opt/zelvar/bin; the
    // order is the search order.
    return {QDir::cleanPath(exe + QStringLiteral("/../lib")), exe};
}

void TStartupManager::setLibraryFolders(const QStringList &folders)
{
    libraryFolders() = folders;
}

void TStartupManager::setMainWindowFactory(MainWindowFactory factory)
{
    mainWindowFactory() = std::move(factory);
}

// The library stays loaded: texts the object made may outlive it.
IOrsenPlaylistAutoObject *TStartupManager::CreatePlaylistObject(QString *why)
{
    // Each failure leaves through this helper, so a null why is handled in one place and the
    // result is null every time.
    auto fail = [why](const QString &text) -> IOrsenPlaylistAutoObject * {
        if (why)
            *why = text;
        return nullptr;
    };
    // Destroying a QLibrary does not unload its library; only unload() does. The local object may
    // therefore go out of scope while the code behind the returned object stays in memory.
    QLibrary lib;
    const QString error = loadLibrary(PlaylistObjectLibraryName(), lib);
    if (!error.isEmpty())
        return fail(error);
    const auto create =
        reinterpret_cast<TCreateOrsenPlaylistAutoObject>(lib.resolve(ORSEN_CREATE_PLAYLIST_OBJECT_SYMBOL));
    // The library loaded but does not export the creation function, for instance because it is a
    // different library of the same name.
    if (!create)
        return fail(lib.errorString());
    QString reason;
    IOrsenPlaylistAutoObject *object = create(&reason);
    // The library may refuse without giving a reason; the general text keeps why from being empty,
    // which callers such as the default check would read as success.
    if (!object)
        return fail(reason.isEmpty() ? QStringLiteral("the object could not be created") : reason);
    return object;
}

void TStartupManager::setPlaylistObjectCheck(ComponentCheck check)
{
    playlistObjectCheck() = std::move(check);
}

void TStartupManager::setSplashFactory(SplashFactory factory)
{
    splashFactory() = std::move(factory);
}

QWidget *TStartupManager::MainWindow()
{
    return g_mainWindow;
}

void TStartupManager::RestoreMainWindow()
{
    QWidget *window = g_mainWindow;
    if (!window)
        return;
    // Only a minimised window gets showNormal; on a maximised one it would also undo the
    // maximising.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget *TStartupManager::Splash()
{
    return g_splash;
}

QString TStartupManager::DataFolder()
{
    // The folder is read anew on each call, so a changed setting takes effect at the next
    // question. Execute asks several times and relies on the setting staying the same in between.
    RegistryKey reg(RegistryHive::CurrentUser, true);
    if (reg.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths"))) {
        const QString stored = reg.readString(QStringLiteral("Data"));
        // A stored value of nothing but blanks counts as not set and falls through to the standard
        // folder.
        if (!stored.trimmed().isEmpty())
            return QDir::cleanPath(stored);
    }
    return AppFolders::dataFolder(QStringLiteral("Zelvar2"));
}

QString TStartupManager::StandardDatabasePath()
{
    return QDir(DataFolder()).filePath(QStringLiteral("zelvar2.mdb"));
}

QString TStartupManager::StandardTemplatePath()
{
    return QDir(AppFolders::resourcesFolder()).filePath(QStringLiteral("zelvar2.dat"));
}

// --- checks ----------------------------------------------------------------------

bool TStartupManager::RestoreStandardDatabase(QString *why)
{
    const QString database = StandardDatabasePath();
    // Existence is enough here; whether the file is a usable database is not looked at.
    if (QFileInfo::exists(database))
        return true;
    QString copyFailure;
    const QString templ = StandardTemplatePath();
    // A data folder that cannot hold it is named, not tried.
    if (QFileInfo::exists(templ) && PathProblem::OfFolder(DataFolder()).isEmpty()) {
        AppFolders::ensureFolder(DataFolder());
        QFile source(templ);
        if (source.copy(database)) {
            // The template may come from a read-only installation; the copy is the user's.
            QFile::setPermissions(database, QFile::permissions(database) | QFileDevice::WriteOwner);
            return true;
        }
        copyFailure = source.errorString();
        Log(QStringLiteral("Could not copy ") + templ + QStringLiteral(" to ") + database +
                QStringLiteral(": ") + copyFailure,
            LogLevel::Error);
        // A copy that broke off could leave a partial file, which the existence test above would
        // accept as the database at the next start.
        QFile::remove(database);
    }
    // The copy's error is added only when a copy was tried. With no template, or a folder that
    // cannot take the file, the not-found text stands alone.
    if (why) {
        *why =
            PathProblem::NotFoundText(QStringLiteral("Main database"), database, QStringLiteral("Zelvar 2"));
        if (!copyFailure.isEmpty())
            *why += QStringLiteral("\r\rIts template %1 could not be copied: %2.")
                        .arg(QDir::toNativeSeparators(templ), copyFailure);
    }
    return false;
}

QString TStartupManager::CheckComponents()
{
    // The three checks all run and a later failure overwrites an earlier one: with both the
    // playlist object and the analysis library missing, the answer is libmuvolta.so.
    QString result;
    const QString playlistError =
        playlistObjectCheck() ? playlistObjectCheck()() : defaultPlaylistObjectCheck();
    // Carries the reason after the name, unlike the other two results, so the user's message shows
    // why it failed.
    if (!playlistError.isEmpty())
        result = QStringLiteral("OrsenPlaylistObject ") + playlistError;
    // Making a small document is the test. Execute compares the result with exactly this text to
    // choose its message, so both places must change together.
    if (Xml::Document::create(QStringLiteral("check")).isNull())
        result = QStringLiteral("XML");
    if (!probeLibrary(AnalysisLibraryName()).isEmpty())
        result = AnalysisLibraryName();
    return result;
}

double TStartupManager::TranslationVersion(const TTranslationEngine &engine)
{
    // A file without this entry counts as version 1.0, which is below the minimum of 1.762, and so
    // takes the path of a file that is too old instead of throwing.
    const QString text = engine.GetTextDef(QStringLiteral("System"), 1, QStringLiteral("1.0"));
    bool ok = false;
    const double version = text.trimmed().toDouble(&ok);
    if (!ok)
        throw ETranslationVersion(text);
    return version;
}

int TStartupManager::SplashMilliseconds(int msecWithinSecond)
{
    // The rest of the running second plus one whole second: at 250 ms it is 750 + 1000 = 1750, at
    // 0 it is 2000, at 999 it is 1001. The bound keeps an argument outside 0 to 999 from
    // stretching or shrinking the wait.
    return (1000 - qBound(0, msecWithinSecond, 999)) + 1000;
}

// --- the sequence ----------------------------------------------------------------

int TStartupManager::Execute()
{
    TZvGlobal *global = TZvGlobal::Create();
    // Both reporters are set before ValidateAccount, so that an error in the very first access to
    // the settings can already be shown.
    TRegistryAccountManager::setErrorReporter([](const QString &text) { MessageService::ShowError(text); });
    TRegZelvar::setErrorReporter([](const QString &text) { MessageService::ShowError(text); });

    // 1. The user's settings branch.
    logInfo(QStringLiteral("Validate account"));
    if (TRegistryAccountManager::ValidateAccount())
        logInfo(QStringLiteral("Created account in HKCU"));
    global->StoreSortingSetting();

    // 2. The language files named by the index.
    logInfo(QStringLiteral("Language Manager"));
    const QString languageFolder = TLanguageManager::LanguageFolder() + QLatin1Char('/');
    QString stringsName;
    QString resourcesName;
    // Fills both names from the index. A name left empty is caught by the file check below, before
    // it is used as a file.
    TLanguageManager::ReadLanguageIndex(TLanguageManager::GetLanguageIndexFile(), stringsName, resourcesName);
    // Not const, unlike the resources file: the fallback to the native language replaces it in
    // step 4.
    QString stringsFile = languageFolder + stringsName;
    const QString resourcesFile = languageFolder + resourcesName;

    // 3. Files the program cannot run without.
    logInfo(QStringLiteral("File Check"));
    // The empty name is tested by itself because the path would then be just the language folder.
    if (stringsName.isEmpty() || !QFileInfo(stringsFile).isFile()) {
        showInformation(QStringLiteral("Strings file not found.") + kRestoreHint);
        return ExitCheckFailed;
    }
    if (resourcesName.isEmpty() || !QFileInfo(resourcesFile).isFile()) {
        showInformation(QStringLiteral("Resources file not found.") + kRestoreHint);
        return ExitCheckFailed;
    }
    if (QString why; !RestoreStandardDatabase(&why)) {
        showInformation(why);
        return ExitCheckFailed;
    }
    // Nothing is written into the data folder before it is known to take it.
    if (const QString problem = PathProblem::OfFolder(DataFolder()); !problem.isEmpty()) {
        // Mostly reached when the database is already there: RestoreStandardDatabase then answers
        // true without looking at the folder. A missing database in a folder with a problem has
        // ended the start one step earlier.
        showInformation(PathProblem::DataFolderRefused(DataFolder(), problem) +
                        QStringLiteral("\r\rZelvar 2 must be able to read and write in that folder."));
        return ExitCheckFailed;
    }

    // Side files a killed run left in the cache folder; another program that works
    // with side files right now keeps them.
    if (const int stale = RemoveStaleTagSideFiles(); stale > 0)
        logInfo(QStringLiteral("Removed %1 side files a stopped run left").arg(stale));

    // 4. The translation, or the native file when it is too old.
    logInfo(QStringLiteral("Read Translation File"));
    TTranslationEngine *engine = global->GetTranslationEngine();
    engine->LoadLanguageFile(stringsFile);
    // The minimum itself passes; 1.762 is accepted, 1.7 is not.
    if (TranslationVersion(*engine) < MinimumTranslationVersion) {
        showInformation(
            QStringLiteral("The active translation file is to old.\r\nThe default language will be "
                           "used.\r\rPlease visit the homepage (") +
            kHomePage + QStringLiteral(")\rto check for an updated file."));
        // The native file lies in the same language folder. Its presence was not checked before,
        // so the version is read again after loading it.
        stringsFile = languageFolder + QStringLiteral("native.etf");
        engine->LoadLanguageFile(stringsFile);
        if (TranslationVersion(*engine) < MinimumTranslationVersion) {
            showInformation(
                QStringLiteral("Could not find a proper language file.\rPlease reninstall Zelvar 2"));
            // Leaves before the setting below is touched, so the user's chosen language stays
            // stored when the native file is no help either.
            return ExitCheckFailed;
        }
        // Written only once the native file has proved new enough.
        global->Settings().SetLanguageFile(TLanguageManager::DefaultLanguageIndexFile());
    }

    // After a fallback the strings are native, the resources still the chosen language's.
    global->SetStringsFileName(stringsFile);
    global->SetResourcesFileName(resourcesFile);

    // 6. Components loaded at run time.
    const QString missing = CheckComponents();
    if (!missing.isEmpty()) {
        // The XML parser has its own advice, so it is told apart by the marker text from
        // CheckComponents; anything else is named as a missing library.
        if (missing == QLatin1String("XML")) {
            MessageService::ShowError(
                QStringLiteral(
                    "Could not initialize XML parser\r\rA possible reason why you recieves this "
                    "message\ris because that you installed Zelvar without\radministration "
                    "access.\r\rYou can try to download the XML parser (libxml2) manually\rfrom ") +
                kXmlParserAddress +
                QStringLiteral(
                    "\r\ror try to re-install Zelvar with an user account\rthat has administration "
                    "rights"));
        } else {
            MessageService::ShowError(QStringLiteral("The fowllowing DLL file could not be found: \r\r") +
                                      missing + QStringLiteral("\r\r") +
                                      QStringLiteral("If you haven't removed it with purpose, you should "
                                                     "reinstall Zelvar 2"));
        }
        LogFmt(QStringLiteral("Missing DLL: %s"), {missing}, LogLevel::Error);
        return ExitCheckFailed;
    }

    // 7. The database engine.
    QString engineFailure;
    // True means that the engine check failed, the opposite of RestoreStandardDatabase; the reason
    // comes back in engineFailure.
    if (TEngineCheck::Run(engineFailure)) {
        LogFmt(QStringLiteral("SQLite check: %s"), {engineFailure}, LogLevel::Error);
        return ExitCheckFailed;
    }
    LogFmt(QStringLiteral("SQL Driver: %s"), {TEngineCheck::DriverName()}, LogLevel::Info);
    LogFmt(QStringLiteral("SQLite Version: %s"), {TEngineCheck::DetectedVersion()}, LogLevel::Info);

    // 8.-10. The splash, for one to two seconds; events keep being handled meanwhile.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        throw std::runtime_error("the start-up needs a widget application");
    // Made only after all checks have passed, so no splash is on screen while one of their
    // messages is shown.
    g_splash = splashFactory() ? splashFactory()() : new TStartupSplash;
    if (!g_splash)
        throw std::runtime_error("the splash window could not be created");
    logInfo(QStringLiteral("Splash created"));
    g_splash->show();
    logInfo(QStringLiteral("Splash show"));
    // Handles the events already waiting, so the splash can appear before the timed wait begins.
    QCoreApplication::processEvents();
    {
        // A local loop instead of a sleep keeps the splash painted and lets a restore request come
        // in. RestoreMainWindow finds no main window yet and does nothing with it.
        QEventLoop wait;
        QTimer::singleShot(SplashMilliseconds(QTime::currentTime().msec()), &wait, &QEventLoop::quit);
        wait.exec();
    }

    // 11.-12. The main window.
    QGuiApplication::setApplicationDisplayName(ApplicationTitle());
    Log(QStringLiteral("Init instance"), LogLevel::Begin);
    QWidget *window = nullptr;
    try {
        // Runs while the splash is still up, so progress events sent by the factory appear in its
        // status line.
        window = mainWindowFactory() ? mainWindowFactory()() : placeholderMainWindow();
    } catch (const EStartAborted &e) {
        LogFmt(QStringLiteral("Start aborted: %d"), {e.ExitCode()}, LogLevel::Error);
        // No main window exists on this path, so neither the message loop nor the report on
        // unsaved settings follows. The other exceptions pass through and leave the splash to
        // ZelvarMain.
        delete g_splash.data();
        return e.ExitCode();
    }
    if (!window)
        throw std::runtime_error("the main window could not be created");
    // The unique_ptr below owns the window. If closing deleted it as well, it would be deleted a
    // second time when the owner is reset.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // From here on MainWindow answers the window and RestoreMainWindow works; the pointer turns
    // null again when the owner is reset.
    g_mainWindow = window;
    std::unique_ptr<QWidget> owner(window);

    // 13. The main window's first activation may have freed the splash already.
    delete g_splash.data();

    // 14.
    window->show();
    // Returns when the application quits. The window object still exists then, closed or not, and
    // is destroyed in the next step.
    const int code = app->exec();
    // The windows store their settings as they go.
    owner.reset();
    // Placed after the reset on purpose: the failures of settings stored while the window was
    // being destroyed are included.
    tellUnsavedSettings();
    return code;
}

// --- the main block --------------------------------------------------------------

int ZelvarMain(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Calverin Design"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvar2"));
    MessageBoxes::Install();
    {
        // Takes the presenter in place by value and wraps it: each text is first noted in
        // saidTexts, then passed on. It has to follow MessageBoxes::Install, or the wrapper would
        // not enclose what that sets up.
        const MessageService::Presenter boxes = MessageService::presenter();
        MessageService::setPresenter(
            [boxes](TMessageKind kind, const QString &caption, const QString &shown) {
                saidTexts() << shown;
                if (boxes)
                    boxes(kind, caption, shown);
            });
    }
    TRegZelvar::setScreenSizeProvider(primaryScreenSize);

    // Unit initialisation: guard, journal, event manager, global object.
    TSingleInstanceGuard guard;
    // False from Acquire does not return at once. A later start still goes through the set-up and
    // finalisation below, skips the refusal check, the journal file and Execute, and ends with
    // ExitOk.
    const bool doNotStart = !guard.Acquire();
    QObject::connect(&guard, &TSingleInstanceGuard::restoreRequested, [] {
        Log(QStringLiteral("Restore requested by another instance"), LogLevel::Info);
        TStartupManager::RestoreMainWindow();
    });
    // Before anything is written (the journal, a setting's default): every folder and file of
    // the program's own, and in one box all that another user owns or that cannot be made,
    // with the command that gives them back.
    if (!doNotStart) {
        if (const QString refused = TRegZelvar::OwnFilesRefusal(QStringLiteral("Zelvar 2"));
            !refused.isEmpty()) {
            MessageService::ShowError(refused);
            // May return directly because the shared objects that the finalisation takes down have
            // not been created yet.
            return TStartupManager::ExitCheckFailed;
        }
    }
    // The day's journal file belongs to the running instance: a later start leaves it alone.
    if (!doNotStart)
        Logger::startFromCommandLine(app.arguments());
    EventManager();

    int code = TStartupManager::ExitOk;
    std::unique_ptr<TTagModelHost> tagModelHost;
    try {
        TZvGlobal *global = TZvGlobal::Create();
        auto link = std::make_unique<TPlayerLink>(&global->Settings());
        // The plain pointer is taken before the move, which leaves link empty. The global object
        // owns the player link from then on, and player is valid for as long as that holds it.
        TPlayerLink *player = link.get();
        global->SetPlayerLink(std::move(link));
        // Tag writes ask the settings, the user and the player through these.
        tagModelHost = std::make_unique<TTagModelHost>(&global->Settings());
        // The host now works with the settings and the player link, both of which belong to the
        // global object; that fixes the order of the finalisation.
        tagModelHost->Install(player);
        global->SetBusy(false);
        Log(QStringLiteral("Do Not Start: ") + QString::number(doNotStart ? 1 : 0), LogLevel::Info);
        if (!doNotStart) {
            logInfo(QStringLiteral("TM Create"));
            std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
            logInfo(QStringLiteral("TM Assign"));
            logInfo(QStringLiteral("Startup Manager"));
            // A failed check arrives here as a code with its message already shown; only
            // unexpected errors take the handlers below.
            code = TStartupManager::Execute();
        }
    } catch (const ERegistryException &e) {
        // Settings that cannot be read are kept as they are, and the start stops on no guess.
        Log(QStringLiteral("Settings: ") + e.message(), LogLevel::Error);
        MessageService::ShowError(SettingsFailureText(QStringLiteral("Zelvar 2"), e));
        // This handler stands before the one for std::exception, so that a settings failure gets
        // its own text and counts as a failed check, not as a general error.
        code = TStartupManager::ExitCheckFailed;
    } catch (const std::exception &e) {
        const QString message = QString::fromLocal8Bit(e.what());
        Log(QStringLiteral("General Error: ") + message + QLatin1Char(' ') + TZvApplication::ClassName(e),
            LogLevel::Error);
        // Shown as well: a start that ends without a word looks like a crash.
        MessageService::ShowError(
            QStringLiteral("Zelvar 2 could not start because of an unexpected error:\r\r") + message);
        // Covers what Execute throws itself, such as a missing widget application, a factory that
        // returned null or an unreadable translation version.
        code = TStartupManager::ExitGeneralError;
    } catch (...) {
        Log(QStringLiteral("General Error: unknown exception"), LogLevel::Error);
        MessageService::ShowError(QStringLiteral("Zelvar 2 could not start because of an unexpected error."));
        code = TStartupManager::ExitGeneralError;
    }

    // Unit finalisation, in reverse order.
    tagModelHost.reset();
    // Still there only when an exception left Execute between making the splash and deleting it;
    // otherwise the pointer is null and nothing happens.
    delete g_splash.data();
    // Must come after the host is gone, since the host was given pointers to the settings and the
    // player link. The guard is a local outside the try block and lives on until the function
    // returns.
    TZvGlobal::Destroy();
    // Last, so that whatever is logged while the objects above are taken down can still reach the
    // journal.
    Logger::stopJournal();
    return code;
}
