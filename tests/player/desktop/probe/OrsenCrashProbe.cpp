// A player that throws in a slot: the crash test runs it in a prepared world and
// reads what it left. It leaves without its destructors, so whatever is on disk was
// written by the crash handler.

#include "player/core/OrsenDataModule.h"
#include "player/gui/OrsenApplication.h"
#include "player/gui/OrsenMainFormUnit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// A desktop with a tray, so that the window can sit there.
class TrayForm : public TOrsenMainForm {
protected:
    bool systemTrayAvailable() const override { return true; }
};

// Fails on any event sent to it.
class Thrower : public QObject {
public:
    bool event(QEvent *) override { throw std::runtime_error("the probe failed before the loop"); }
};

} // namespace

// With "--before-loop" the failure comes while the player starts, before its event loop
// runs; with "--exit-from-tray" nothing fails: the player goes into the tray and "Exit"
// of the tray menu ends it the usual way.
int main(int argc, char *argv[])
{
    TOrsenApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--exit-from-tray"))) {
        TrayForm form;
        form.show();
        QTimer::singleShot(10, &form, [&form] { form.actMinimize->trigger(); });
        // The minimise may finish through posted events: look until the window is
        // hidden (or 10 s went by on a very busy machine), then Exit.
        QTimer poll;
        int looks = 0;
        QObject::connect(&poll, &QTimer::timeout, &form, [&form, &poll, &looks] {
            if (!form.isHidden() && ++looks < 500)
                return;
            poll.stop();
            std::printf("hidden: %d\n", int(form.isHidden()));
            std::fflush(stdout);
            form.Exit1->trigger();
        });
        poll.start(20);
        return app.exec();
    }
    auto *form = new TOrsenMainForm;
    TOrsenDataModule *module = form->DataModule();
    module->AddPlaylist(QStringLiteral("Made before the crash"), QString(), QString());
    module->Settings().Volume = 77;
    form->show();
    if (QCoreApplication::arguments().contains(QStringLiteral("--before-loop"))) {
        Thrower thrower;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
    } else {
        QTimer::singleShot(10, form, [] { throw std::runtime_error("the probe failed on purpose"); });
    }
    const int code = app.exec();
    std::fflush(nullptr);
    std::_Exit(code);
}
