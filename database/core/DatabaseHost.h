#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TSqlConnection;

// What the database modules need from the program around them. The main program
// hands in its settings store, message boxes and translated texts; the file-manager
// extension and the tests hand in their own.

// The settings the database modules read and write.
class IDatabaseSettings {
public:
    virtual ~IDatabaseSettings() = default;
    // "Recent Database" under "Preferences\Paths": the library database in use.
    virtual QString GetRecentDatabase() = 0;
    virtual void SetRecentDatabase(const QString &path) = 0;
    // "Compress Database" under "DBE".
    virtual bool GetCompressDatabase() = 0;
    // The folder holding the databases, ending in '/'.
    virtual QString GetDataPath() = 0;
};

// A library database that cannot be used as it stands, as the user is told of it.
struct TLibraryProblem {
    enum TKind {
        Missing,     // no file of that name: a drive that is not connected, a file moved away
        Damaged,     // the file is no whole database: empty, cut short, overwritten
        Unopenable,  // SQLite cannot open or change it (full disk, locked, read-only)
        NotALibrary, // a folder in its place, or a database without the library's tables
        Newer,       // a library of a version this program does not know
    };
    TKind Kind = Missing;
    QString File;
    // SQLite's (or the system's) own words.
    QString Reason;
    // The version it holds (Newer).
    QString Version;
    // A safety copy that can be opened in its place; empty when there is none.
    QString SafetyCopy;
    // The message, ready to show.
    QString Text;
};

// What the user chose for a library problem.
struct TLibraryChoice {
    enum TAnswer {
        Quit,           // end the program; nothing is changed
        OpenSafetyCopy, // a copy of the safety copy, made beside the library, is opened
        OpenFile,       // File is opened (a library found elsewhere or another one)
        NewLibrary,     // a new library is made from the template in the data folder
    };
    TAnswer Answer = Quit;
    QString File;
};

struct TDatabaseHost {
    // Modal error and information boxes with an OK button.
    std::function<void(const QString &text)> ShowError;
    std::function<void(const QString &text)> ShowInformation;
    // What another program's write kept out of work that went on without it (a clean-up of
    // the opening): said with the rest of what the program's command could not do. Unset,
    // it is shown by ShowError.
    std::function<void(const QString &text)> SayKeptOut;
    // The splash window's status line, repainted at once.
    std::function<void(const QString &text)> SetSplashStatus;
    // A start-up progress text (broadcast as event 39 by default).
    std::function<void(const QString &text)> PostProgress;
    // A numbered text of a category of the active language; empty when unknown.
    std::function<QString(const QString &category, int number)> GetText;
    // The hourglass while a long step runs.
    std::function<void(bool busy)> SetBusyCursor;
    // Ends the program after a fatal failure; the default ends the process.
    std::function<void(int exitCode)> Terminate;
    // A library that is missing or damaged: the user's choice. Unset (no dialogs here),
    // the problem's text is shown as an error and the answer is Quit; the text then
    // points to the main program for the ways on.
    std::function<TLibraryChoice(const TLibraryProblem &problem)> ResolveLibraryProblem;
    // A question with buttons of its own (their captions, in order): the index of the one
    // chosen. The default asks through the message service, which answers harmless where
    // no box can be shown.
    std::function<int(const QString &text, const QStringList &buttons, int harmless)> AskChoice;
    // A library was opened, before anything is written to it: where the program sets up
    // how its statements wait for another program's write. Nothing by default (the
    // connection's own timeout).
    std::function<void(TSqlConnection &library)> LibraryOpened;
    // The sentence that ends a message after which the work cannot go on.
    QString FatalEnding;
    // Where the templates "db.dat" and "zelvar2.dat" lie; empty means the
    // program's resources folder.
    QString TemplateFolder;

    // Every handler set: boxes and cursor do nothing (no widgets here), progress
    // goes to the event manager, texts are empty, Terminate ends the process.
    static TDatabaseHost Default();

    // Fills the handlers left empty with the defaults.
    TDatabaseHost &Complete();
    QString templatePath(const QString &fileName) const;
};

// The host's hour-glass for the life of the object, also when an exception leaves.
class TBusyCursorScope {
public:
    explicit TBusyCursorScope(const TDatabaseHost &host) : m_host(host) { m_host.SetBusyCursor(true); }
    ~TBusyCursorScope() { m_host.SetBusyCursor(false); }
    TBusyCursorScope(const TBusyCursorScope &) = delete;
    TBusyCursorScope &operator=(const TBusyCursorScope &) = delete;

private:
    const TDatabaseHost &m_host;
};
