#pragma once

#include "database/core/DatabaseHost.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>

#include <memory>

class TLibraryWaitScope;
class TLibraryWaitWindow;

// How the extension waits while another program writes to the library: every statement
// waits as long as it takes, as the main program's do; after a moment one small window
// says so and offers Cancel. The window stays above every other window: the user may well
// click the program that writes, and must still see what the extension waits for. A
// Cancel makes each statement that meets the write fail at once until the extension waits
// for the user again, and while the library is being opened, until the opening is over.
// The add wizard's progress pages say their own waits.
class TShellLibraryWait {
public:
    explicit TShellLibraryWait(const QString &caption);
    ~TShellLibraryWait();
    TShellLibraryWait(const TShellLibraryWait &) = delete;
    TShellLibraryWait &operator=(const TShellLibraryWait &) = delete;

    // The host of the modules that open the library: base, whose library waits here and
    // whose messages, while an opening runs, wait for its end.
    TDatabaseHost Host(TDatabaseHost base);

    // The library is opened from now until EndOpening: one wait, however often the other
    // program lets go and writes again, and a Cancel that holds for all of it.
    void BeginOpening();
    // Before the opening: while another program writes to the file, waits until it has
    // finished (the opening's first change, to the file's journal, cannot wait for it).
    // False when the user cancelled. A file that is missing, that may not be written or
    // that is no database is left to the opening, which says what is wrong with it.
    bool WaitUntilFree(const QString &file);
    // The opening is over. True when the user cancelled a wait of it: the messages it
    // held then only go to standard error (they are about what the cancelled wait left
    // undone), and the caller says that the command stopped. Otherwise, and with
    // failed (the opening ended on an exception), they are shown as they came.
    bool EndOpening(bool failed = false);

private:
    struct THeld;

    void showWaiting();
    bool stopRequested() const;
    void idle();

    QString m_caption;
    std::shared_ptr<THeld> m_held;
    std::unique_ptr<TLibraryWaitWindow> m_window;
    std::unique_ptr<TLibraryWaitScope> m_scope;
    QElapsedTimer m_shown;
    QMetaObject::Connection m_idle;
    bool m_opening = false;
};
