#pragma once

// The player's application object. Unlike the main program, which journals an
// exception that reaches the event loop and goes on, the player ends: the exception
// is written to the "OrsenCrash" journal in its data folder, the settings and the
// playlist store are saved first, and the program leaves with kCrashExitCode. An
// exception of the automation server only renews the automation object.

#include <QApplication>
#include <QString>

#include <exception>

class TJournal;

class TOrsenApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr int kCrashExitCode = 3;

    TOrsenApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // What notify does with an exception caught there; true when the program goes on.
    static bool HandleException(const std::exception &e);
    static bool HandleUnknownException();
    // The crash journal's file of today.
    static QString CrashJournalFile();
    // The running player's settings and store, each written atomically; a file that
    // cannot be written is journaled. False when either failed or nothing runs.
    static bool SaveFiles(TJournal &journal);

private:
    static bool handle(const QString &className, const QString &message, bool automation);
};
