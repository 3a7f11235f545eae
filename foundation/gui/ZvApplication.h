#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

// The main program's application object. An exception that leaves an event
// handler ends there instead of in the event loop: it is written to the journal
// ("Exception: " class and message, level 6) and the program goes on. For the
// kinds that may leave the program unstable (ShowsMessage) the user is told so
// in an error box as well.
class TZvApplication : public QApplication {
    Q_OBJECT
public:
    TZvApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Kinds whose exceptions are shown: out of memory, list errors and invalid
    // operations (std::logic_error and its kinds) from the start; the program adds
    // its own (its database and file errors).
    using KindTest = std::function<bool(const std::exception &)>;
    static void AddShownKind(KindTest test);
    template <typename E> static void AddShownKind()
    {
        AddShownKind([](const std::exception &e) { return dynamic_cast<const E *>(&e) != nullptr; });
    }
    static bool ShowsMessage(const std::exception &e);

    // What notify does with an exception caught there; public for the program's
    // other catch-alls and the tests.
    static void HandleException(const std::exception &e);
    static void HandleUnknownException();

    // The box's text for an exception of that class and message.
    static QString MessageText(const QString &className, const QString &message);
    // The exception's class name, demangled.
    static QString ClassName(const std::exception &e);

private:
    static std::vector<KindTest> &shownKinds();
};
