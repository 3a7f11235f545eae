#pragma once

#include <QString>

#include <functional>

class QWidget;

// The player's start after its single-instance guard: the language, the base skin
// check, the splash window, the main window and the message loop. The main window
// and the splash come from factories that the player's window work hands in; its
// window creates the data module.
class TOrsenStartup {
public:
    enum ExitCode : int { ExitOk = 0, ExitCheckFailed = 1 };

    static QString ApplicationTitle() { return QStringLiteral("Orsen - ...And the beat goes on!"); }

    using WindowFactory = std::function<QWidget *()>;
    static void setSplashFactory(WindowFactory factory);
    static void setMainWindowFactory(WindowFactory factory);

    // Returns when the message loop has ended (its code), or a check failed
    // (ExitCheckFailed, its message shown and nothing created). What the start has to
    // say (no sound device, a file it cannot read) comes once the main window stands,
    // so that a box never holds up the player's bus name or its window.
    static int Execute();

    // The program is to end as its Exit ends it, saving, whatever box is open: every
    // event loop ends (a box's too, and a box asked for later waits for no answer),
    // then the main window closes. Before the loop runs, the start ends there.
    static void RequestTermination();
    static bool TerminationRequested();

    // The splash window while it exists; the main window frees it when first shown.
    static QWidget *Splash();
    static void FreeSplash();
    // The main window while the loop runs.
    static QWidget *MainWindow();
};
