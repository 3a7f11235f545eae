#pragma once

#include <QElapsedTimer>
#include <QString>

class TAddToDBStepProgressFrame;
struct sqlite3;

// While it lives, a statement on the library (the GUI context's main module's
// connection) that meets another program's write waits for it as long as it takes,
// where the connection's own timeout gives up after a few seconds. After a moment
// the page says it waits; the window paints and takes Cancel meanwhile. Once the page
// was asked to stop, a statement that meets the write fails at once ("database is
// locked"). Without an open library nothing changes.
class TAddToDBLibraryWait {
public:
    explicit TAddToDBLibraryWait(TAddToDBStepProgressFrame &page);
    // The connection's own timeout again.
    ~TAddToDBLibraryWait();
    TAddToDBLibraryWait(const TAddToDBLibraryWait &) = delete;
    TAddToDBLibraryWait &operator=(const TAddToDBLibraryWait &) = delete;

private:
    static int busy(void *self, int count);

    TAddToDBStepProgressFrame &m_page;
    sqlite3 *m_handle = nullptr;
    int m_timeoutMs = 0;
    QElapsedTimer m_waited;
    qint64 m_shownSecond = -1;
};

// How long a wait for another program's write goes unsaid: a lock let go at once is no news.
inline constexpr qint64 kLibraryQuietWaitMs = 300;

// What a window says while it waits for another program's write on the library.
QString LibraryWaitText(int seconds);
