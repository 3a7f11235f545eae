/*
 * Catches exceptions that escape event handlers, so that one failing handler does not end the
 * program. The event dispatch override passes them to a handler that logs each std::exception,
 * then shows a message only if a test in a shared, extendable list accepts its type; anything else
 * thrown is just logged.
 */
#include "ZvApplication.h"

#include "foundation/core/ListErrors.h"
#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <typeinfo>
#include <variant>

TZvApplication::TZvApplication(int &argc, char **argv) : QApplication(argc, argv) {}

namespace {

template <typename E> TZvApplication::KindTest kindOf()
{
    // The cast also matches derived classes: a std::out_of_range passes the std::logic_error test,
    // while a std::runtime_error does not.
    return [](const std::exception &e) { return dynamic_cast<const E *>(&e) != nullptr; };
}

} // namespace

std::vector<TZvApplication::KindTest> &TZvApplication::shownKinds()
{
    // Built on first call, so a kind can be added even during static initialisation.
    static std::vector<KindTest> kinds{kindOf<std::bad_alloc>(), kindOf<EListError>(), kindOf<std::logic_error>(),
                                       kindOf<std::bad_variant_access>()};
    return kinds;
}

void TZvApplication::AddShownKind(KindTest test)
{
    shownKinds().push_back(std::move(test));
}

bool TZvApplication::ShowsMessage(const std::exception &e)
{
    for (const KindTest &test : shownKinds()) {
        if (test(e))
            return true;
    }
    return false;
}

QString TZvApplication::ClassName(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; if it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString TZvApplication::MessageText(const QString &className, const QString &message)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the class name or
    // message stays as it is.
    return QStringLiteral("An unhandled exception has occured.\r\r\tClass: %1\r\tMessage: %2\r\rYou can continue "
                          "to work with Zelvar 2 even if you have received this exception, \ralthough it is "
                          "highly recommended that you restart Zelvar 2 since unhandled \rexceptions can cause "
                          "instability and side effects.")
        .arg(className, message);
}

void TZvApplication::HandleException(const std::exception &e)
{
    const QString className = ClassName(e);
    const QString message = QString::fromLocal8Bit(e.what());
    Log(QStringLiteral("Exception: ") + className + QLatin1Char(' ') + message, LogLevel::Error);
    if (ShowsMessage(e))
        MessageService::ShowError(MessageText(className, message));
}

void TZvApplication::HandleUnknownException()
{
    Log(QStringLiteral("Exception: unknown"), LogLevel::Error);
}

bool TZvApplication::notify(QObject *receiver, QEvent *event)
{
    // Exceptions must not travel through Qt's event loop; after one is caught, the event is
    // reported as not handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(e);
    } catch (...) {
        HandleUnknownException();
    }
    return false;
}
