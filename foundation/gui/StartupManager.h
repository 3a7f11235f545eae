#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class IOrsenPlaylistAutoObject;
class QApplication;
class QWidget;
class TTranslationEngine;

// Thrown while the main window is made when the program cannot work (a database that
// cannot be used), after the reason was shown: the start-up ends with the exit code,
// before the window is shown and before anything of it is stored.
class EStartAborted : public std::runtime_error {
public:
    explicit EStartAborted(int exitCode) : std::runtime_error("start aborted"), m_exitCode(exitCode) {}
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

// The start-up of the main program: every check it needs, the splash window,
// the main window and the message loop.
class TStartupManager {
public:
    enum ExitCode : int { ExitOk = 0, ExitCheckFailed = 1, ExitGeneralError = 2 };

    static constexpr double MinimumTranslationVersion = 1.762;
    static QString ApplicationTitle() { return QStringLiteral("Zelvar 2 v1.7.6"); }

    // The steps in order; returns when the message loop has ended (ExitOk or the
    // loop's code), a check failed (ExitCheckFailed, its message shown) or the main
    // window gave up while it was made (EStartAborted's code). Unexpected errors leave
    // as exceptions.
    static int Execute();

    // Empty when the playlist object, the XML parser and the analysis library are
    // all available, else the name of the last piece that failed.
    static QString CheckComponents();

    // True when the standard database exists or its template was just copied; else the
    // message naming the file and what keeps it from being there goes to *why.
    static bool RestoreStandardDatabase(QString *why = nullptr);

    static QString DataFolder();
    static QString StandardDatabasePath();
    static QString StandardTemplatePath();

    // The translation file's version, System 1 ("1.0" when absent). A text that
    // is not a number throws.
    static double TranslationVersion(const TTranslationEngine &engine);

    // Milliseconds until the clock's seconds have changed twice: 1000 to 2000.
    static int SplashMilliseconds(int msecWithinSecond);

    // The analysis library and the playlist object's library, looked up by name
    // in these folders ("lib" beside the program's folder, then the program's
    // folder) and then by the system's loader. Folders set here are the only
    // places looked at.
    static QStringList LibraryFolders();
    static void setLibraryFolders(const QStringList &folders);
    static QString AnalysisLibraryName() { return QStringLiteral("libmuvolta.so"); }
    static QString PlaylistObjectLibraryName() { return QStringLiteral("liborsenplaylistobject.so"); }
    // A new playlist object from its library (which stays loaded), or null with
    // why not in *why (why may be null). The caller releases the object.
    static IOrsenPlaylistAutoObject *CreatePlaylistObject(QString *why);

    // Replaceable pieces: the main window (a stand-in until the real one is
    // handed in) and the playlist object's creation check (empty text: created;
    // by default the object is created from its library and released again).
    using MainWindowFactory = std::function<QWidget *()>;
    static void setMainWindowFactory(MainWindowFactory factory);
    using ComponentCheck = std::function<QString()>;
    static void setPlaylistObjectCheck(ComponentCheck check);
    // The splash window; a plain one of the foundation's until another is handed in.
    // Whatever it makes shows the progress texts (event 39) itself.
    using SplashFactory = std::function<QWidget *()>;
    static void setSplashFactory(SplashFactory factory);

    // The main window once made (null before and after).
    static QWidget *MainWindow();
    // Shows the main window again, out of a minimised state (nothing before it exists).
    static void RestoreMainWindow();
    // The splash window while it exists.
    static QWidget *Splash();
};

// The program's main block over the application object: single-instance guard,
// journal, event manager, global object, then the start-up. Returns the exit code.
int ZelvarMain(QApplication &app);
