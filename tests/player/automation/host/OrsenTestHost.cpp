// The player's core on the bus, without windows, for the automation tests: the data
// module with the null sink and its automation server at /Player under the name in
// ZV_PLAYER_BUS_NAME. A control object (/Test) lets a test do what the player's
// windows would (stop command, close), and end the program as the player ends.
//
// With --window a stand-in main window follows the engine as the real one does: its
// position slider moves on every tick and tells the clients.
//
// With --client NAME the program is a client instead: it registers NAME with the
// player and waits, so a test can kill a client process.
#include "player/core/FMODClass.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenPlayer3.h"

#include "foundation/core/MessageService.h"
#include "platform/dbus/OrsenBusNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <memory>

#include <signal.h>

namespace {

// Follows the engine as the player's main window does, nothing more.
class THostWindow final : public IOrsenMainFormInterface {
public:
    explicit THostWindow(TOrsenDataModule &module) : m_module(module) {}
    void SetPlaylistManagerButtonDown(bool) override {}
    void SetShuffleButtonDown(bool) override {}
    void SetContinuousButtonDown(bool) override {}
    bool ContinuousButtonDown() const override { return true; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    void UpdatePositionSlider() override { m_module.NotifyClientsPosition(); }
    void SetPosition(qint64) override { m_module.NotifyClientsPosition(); }
    void ResetPosition() override
    {
        m_module.ResetPosition();
        m_module.NotifyClientsPosition();
    }
    void StopAndReset() override
    {
        m_module.Stop();
        ResetPosition();
    }

private:
    TOrsenDataModule &m_module;
};

class THostControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.OrsenTest")
public:
    explicit THostControl(TOrsenDataModule &module) : m_module(module) {}

public slots:
    // The window's stop command.
    void WindowStop()
    {
        m_module.Stop();
        m_module.NotifyClientsStop();
    }
    // The window starts closing.
    void BeginClose() { m_module.NotifyClientsBeginClose(); }
    void UpdateGUI() { m_module.NotifyClientsUpdateGUI(); }
    // "id:name" of every registered client, in list order.
    QStringList Clients() const
    {
        QStringList out;
        for (const TOrsenClientSlot &slot : m_module.Clients())
            out << QStringLiteral("%1:%2").arg(slot.Id).arg(slot.Client->ClientName());
        return out;
    }
    QString SettingsFile() const { return m_module.SettingsFileName(); }
    // Ends the program as the player ends: the module's exit runs.
    void Quit() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

private:
    TOrsenDataModule &m_module;
};

// Ends the host when the test that started it is gone.
void watchParent(QCoreApplication &app)
{
    const qint64 pid = qEnvironmentVariableIntValue("ZV_ORSEN_HOST_WATCH_PID");
    if (pid <= 0)
        return;
    auto *timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [pid] {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QCoreApplication::exit(3);
    });
    timer->start(500);
}

int runClient(QCoreApplication &app, const QString &name)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        OrsenBus::serviceName(), QString::fromLatin1(OrsenBus::kPlayerPath),
        QString::fromLatin1(OrsenBus::kPlayerInterface), QStringLiteral("RegisterClient"));
    call.setArguments({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Client"))), name, false});
    const QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return 2;
    std::printf("registered %d\n", reply.arguments().value(0).toInt());
    std::fflush(stdout);
    watchParent(app);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int clientAt = args.indexOf(QStringLiteral("--client"));
    if (clientAt > 0 && clientAt + 1 < args.size())
        return runClient(app, args.at(clientAt + 1));

    MessageService::setHandler([](TMessageKind, const QString &caption, const QString &text) {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
    });
    TOrsenHost host;
    host.MakeAutomationObject = OrsenAutomation::SessionBusMaker();
    // Fades need no real time here.
    host.Sleep = [](int) {};
    auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    TOrsenDataModule::SetInstance(module.get());
    std::unique_ptr<THostWindow> window;
    if (args.contains(QStringLiteral("--window"))) {
        window = std::make_unique<THostWindow>(*module);
        module->SetMainForm(window.get());
    }
    module->RecreateAutomationObject();

    THostControl control(*module);
    QDBusConnection::sessionBus().registerObject(QStringLiteral("/Test"), &control,
                                                 QDBusConnection::ExportAllSlots);
    watchParent(app);
    const int code = app.exec();
    QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/Test"));
    module->SetMainForm(nullptr);
    module.reset();
    return code;
}

#include "OrsenTestHost.moc"
