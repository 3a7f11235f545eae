#include "ZvShellExt.h"

#include "ServiceMenus.h"
#include "SxComObj.h"
#include "ZvShellExtGlobalUnit.h"
#include "ZvSxModuleUnit.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/SettingsFailure.h"
#include "foundation/gui/DesktopColormap.h"
#include "foundation/gui/MessageBoxes.h"
#include "platform/KeyStore.h"

#include <QApplication>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace {

QString ownLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&DllGetClassObject), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QString();
}

// The framework and the global object come up on the first call into the library.
void startLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        SxComServer::SetServerName(QStringLiteral("ZvShellExt"));
        if (SxComServer::LibraryPath().isEmpty())
            SxComServer::SetLibraryPath(ownLibraryPath());
        ZvShellExtGlobal();
        SxComServer::RegisterSxModuleFactories(TZvSxModule::ModuleClass());
    });
    // A host with a screen shows the messages in boxes as well, and its windows as every
    // program of the suite does.
    static std::once_flag boxes;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        std::call_once(boxes, [] {
            MessageBoxes::Install();
            DesktopColormap::Install();
        });
}

// Frees the modules of every thread and the global object when the library goes.
struct TLibraryEnd {
    ~TLibraryEnd()
    {
        SxComServer::Shutdown();
        FreeZvShellExtGlobal();
    }
} libraryEnd;

void showOutcome(const ServiceMenus::TOutcome &outcome)
{
    for (const QString &message : outcome.Messages)
        MessageService::ShowError(message);
}

// Called in a catch block: the host knows only that (un)registering failed, so the
// reason is told here.
HRESULT failedRegistration()
{
    try {
        throw;
    } catch (const ESxError &e) {
        MessageService::ShowError(QString::fromLocal8Bit(e.what()));
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.unreadableFile().isEmpty() && !e.changeRefused()
                                      ? QStringLiteral("Registration failed:\r\r") + e.message()
                                      : SettingsFailureText(QStringLiteral("Zelvar 2 Shell Extension"), e));
    } catch (const std::exception &e) {
        MessageService::ShowError(QStringLiteral("Registration failed:\r\r") +
                                  QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MessageService::ShowError(QStringLiteral("Registration failed because of an unexpected error."));
    }
    return ShellResult::Fail;
}

} // namespace

HRESULT DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
{
    if (!clsid || !iid || !object)
        return ShellResult::Pointer;
    try {
        startLibrary();
        return SxComServer::GetClassObject(*clsid, *iid, object);
    } catch (...) {
        return ShellResult::Fail;
    }
}

HRESULT DllCanUnloadNow()
{
    return SxComServer::CanUnloadNow();
}

HRESULT DllRegisterServer()
{
    try {
        startLibrary();
        SxComServer::UpdateRegistry(true);
        const ServiceMenus::TOutcome entries =
            ServiceMenus::Install(ServiceMenus::HostProgram(SxComServer::LibraryPath()));
        showOutcome(entries);
        return entries.Ok ? ShellResult::Ok : ShellResult::False;
    } catch (...) {
        return failedRegistration();
    }
}

HRESULT DllUnregisterServer()
{
    try {
        startLibrary();
        // The menu entries go even when the keys cannot.
        HRESULT keys = ShellResult::Ok;
        try {
            SxComServer::UpdateRegistry(false);
        } catch (...) {
            keys = failedRegistration();
        }
        const ServiceMenus::TOutcome entries = ServiceMenus::Uninstall();
        showOutcome(entries);
        if (ShellResult::Failed(keys))
            return keys;
        return entries.Ok ? ShellResult::Ok : ShellResult::False;
    } catch (...) {
        return failedRegistration();
    }
}
