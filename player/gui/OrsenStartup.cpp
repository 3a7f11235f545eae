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
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>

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

void orsenError(const QString &text)
{
    Log(text, LogLevel::Error);
    MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
}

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

int TOrsenStartup::Execute()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        throw std::runtime_error("the player needs a widget application");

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
        orsenError(QStringLiteral("Main Skin not found. Orsen could not be started."));
        return ExitCheckFailed;
    }
    if (!orsenWindowFactory()) {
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
    const int code = app->exec();
    window.reset();
    return code;
}
