#include "OrsenStartup.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TagModelHost.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace {

TOrsenStartup::WindowFactory &orsenSplashFactory()
{
    static TOrsenStartup::WindowFactory factory;
    return factory;
}

TOrsenStartup::WindowFactory &orsenWindowFactory()
{
    static TOrsenStartup::WindowFactory factory;
    return factory;
}

QPointer<QWidget> g_orsenSplash;
QPointer<QWidget> g_orsenWindow;
bool g_terminationRequested = false;

void orsenError(const QString &text)
{
    Log(text, LogLevel::Error);
    MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
}

// The boxes asked for while the player starts, held back (their lines on standard error come
// at once) and shown in their order once the main window stands; a start that ends before
// its loop runs shows them before it ends.
class THeldBackBoxes {
public:
    THeldBackBoxes() : m_boxes(MessageService::presenter())
    {
        MessageService::setPresenter([this](TMessageKind kind, const QString &caption, const QString &text) {
            m_held.push_back({kind, caption, text});
        });
    }
    ~THeldBackBoxes() { ShowNow(); }
    THeldBackBoxes(const THeldBackBoxes &) = delete;
    THeldBackBoxes &operator=(const THeldBackBoxes &) = delete;

    void ShowNow()
    {
        for (const Box &box : release())
            m_boxes(box.Kind, box.Caption, box.Text);
    }
    // As the loop runs; then through the presenter of that time.
    void ShowOnceTheLoopRuns()
    {
        for (const Box &box : release())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [box] {
                    if (const MessageService::Presenter present = MessageService::presenter())
                        present(box.Kind, box.Caption, box.Text);
                },
                Qt::QueuedConnection);
    }

private:
    struct Box {
        TMessageKind Kind;
        QString Caption;
        QString Text;
    };
    std::vector<Box> release()
    {
        if (m_released)
            return {};
        m_released = true;
        MessageService::setPresenter(m_boxes);
        return m_boxes ? std::exchange(m_held, {}) : std::vector<Box>();
    }

    const MessageService::Presenter m_boxes;
    std::vector<Box> m_held;
    bool m_released = false;
};

} // namespace

void TOrsenStartup::setSplashFactory(WindowFactory factory)
{
    orsenSplashFactory() = std::move(factory);
}

void TOrsenStartup::setMainWindowFactory(WindowFactory factory)
{
    orsenWindowFactory() = std::move(factory);
}

QWidget *TOrsenStartup::Splash()
{
    return g_orsenSplash.data();
}

void TOrsenStartup::FreeSplash()
{
    delete g_orsenSplash.data();
}

QWidget *TOrsenStartup::MainWindow()
{
    return g_orsenWindow.data();
}

void TOrsenStartup::RequestTermination()
{
    g_terminationRequested = true;
    QCoreApplication::exit(ExitOk);
}

bool TOrsenStartup::TerminationRequested()
{
    return g_terminationRequested;
}

int TOrsenStartup::Execute()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        throw std::runtime_error("the player needs a widget application");

    // A box of the start would hold up the bus name and the window (nobody may be at the
    // screen yet, at a login): what the start has to say comes once the window stands.
    THeldBackBoxes heldBack;

    // 2. The translation engine, kept for the whole run.
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();

    // The machine-wide values (language, skin, store path) reach a user who never
    // ran the main program.
    TRegistryAccountManager::setErrorReporter([](const QString &text) {
        MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
    });
    if (TRegistryAccountManager::ValidateAccount())
        Log(QStringLiteral("Created account in HKCU"), LogLevel::Info);

    // 3.-4. The language.
    const QString stringsFile = ResolveOrsenStringsFile();
    try {
        engine->LoadLanguageFile(stringsFile);
    } catch (const std::exception &e) {
        // The player still works in its built-in English.
        Log(QStringLiteral("Language file unreadable: ") + QString::fromUtf8(e.what()), LogLevel::Error);
        MessageService::Show(TMessageKind::Warning,
                             QStringLiteral("The language file %1 cannot be read.").arg(stringsFile),
                             TOrsenDataModule::Caption());
    }

    // 5. The base skin.
    if (!QFileInfo(OrsenRegistry::BaseSkinFile()).isFile()) {
        heldBack.ShowNow();
        orsenError(QStringLiteral("Main Skin not found. Orsen could not be started."));
        return ExitCheckFailed;
    }
    if (!orsenWindowFactory()) {
        heldBack.ShowNow();
        orsenError(QStringLiteral("The main window of Orsen is not available yet."));
        return ExitCheckFailed;
    }

    // 6.-7. The splash.
    if (orsenSplashFactory())
        g_orsenSplash = orsenSplashFactory()();
    if (g_orsenSplash) {
        g_orsenSplash->show();
        // The data module's texts while the play order is built at start.
        TOrsenDataModule::SetSplashStatusHook([](const QString &text) {
            QWidget *splash = Splash();
            if (!splash)
                return;
            splash->setProperty("statusText", text);
            if (auto *label = splash->findChild<QLabel *>(QStringLiteral("StatusLabel")))
                label->setText(text);
            QCoreApplication::processEvents();
        });
    }
    QThread::msleep(10);
    QCoreApplication::processEvents();
    // 7. The application's title is the main window's (its BuildTitleText): as the display
    // name it would end every other window's title too.

    // The tag writers' questions and messages, under the player's caption; the data
    // module sets the tag settings and the player control itself.
    TTagModelHost tagModelUi(nullptr, TOrsenDataModule::Caption());
    tagModelUi.InstallUserInterface();

    // 8. The main window, which makes the data module.
    std::unique_ptr<QWidget> window(orsenWindowFactory()());
    if (!window) {
        FreeSplash();
        TOrsenDataModule::SetSplashStatusHook({});
        heldBack.ShowNow();
        orsenError(QStringLiteral("The main window of Orsen could not be created."));
        return ExitCheckFailed;
    }
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    g_orsenWindow = window.get();

    // 9.
    window->show();
    // A window that does not free the splash itself must not leave it standing.
    FreeSplash();
    TOrsenDataModule::SetSplashStatusHook({});
    heldBack.ShowOnceTheLoopRuns();
    int code = ExitOk;
    // A termination requested during the start ends it here.
    if (!g_terminationRequested)
        code = app->exec();
    // The loop of an open box ended with the main loop's: the window closes now, outside
    // any box, as the user's Exit closes it.
    if (g_terminationRequested)
        window->close();
    window.reset();
    return code;
}
