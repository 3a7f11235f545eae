#pragma once

// The extension's small framework: handlers are components of a module object;
// one class factory per component; each calling thread gets a module instance
// of its own; a COM-style wrapper answers the shell's interface questions with
// the wrapped component; registration writes the class keys and each handler's
// shell keys.

#include "platform/ShellMenuHost.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

// A failure inside the framework or a handler; the entry points turn it into E_FAIL.
class ESxError : public std::runtime_error {
public:
    explicit ESxError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A command that failed after telling the user why: the entry point answers E_FAIL
// without another message.
class ESxCommandFailed : public ESxError {
public:
    using ESxError::ESxError;
};

class TSxComObject;

// Where the class keys go: the key store's user hive stands in for the shell's
// class root and for the approval list.
namespace SxRegistry {
QString ClassesRoot(); // "\Software\Classes"
QString ApprovedKey(); // "\SOFTWARE\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved"
bool KeyExists(const QString &classPath);
QString ReadDefault(const QString &classPath);
// Creates the key and sets its default value; false when either fails.
bool WriteDefault(const QString &classPath, const QString &value);
bool CreateKey(const QString &classPath);
// Deletes a key that has no subkeys (its values go with it).
void DeleteKey(const QString &classPath);
// Deletes a key that has neither subkeys nor values.
void DeleteEmptyKey(const QString &classPath);
} // namespace SxRegistry

class TSxModule : public QObject {
    Q_OBJECT
public:
    explicit TSxModule(QObject *owner = nullptr);
    ~TSxModule() override;

    bool ThreadFree = false;

protected:
    // Descendants call this once their components exist.
    void ModuleCreated();

private:
    bool m_registered = false;
};

// What a factory needs of a module class: its name and how to make one.
struct TSxModuleClass {
    QString ClassName;
    std::function<TSxModule *()> Create;
};

class TSxBaseShellObject : public QObject {
    Q_OBJECT
public:
    static const QUuid IID_ISxShellObject;

    explicit TSxBaseShellObject(QObject *owner);
    ~TSxBaseShellObject() override;

    QString CLSIDText() const { return m_clsid.toString(QUuid::WithBraces).toUpper(); }
    QUuid CLSID() const { return m_clsid; }
    // Throws ESxError when the text is no class id.
    virtual void SetCLSID(const QString &text);

    QString Description;
    QString ExtensionName;
    bool RefreshWhenRegistered = false;
    std::function<void(QObject *sender, bool doRegister)> BeforeUpdateRegistry;
    std::function<void(QObject *sender, bool doRegister)> OnUpdateRegistry;
    std::function<void(QObject *sender, bool doRegister)> AfterUpdateRegistry;
    std::function<void(QObject *sender, bool &allow)> OnTryToReleaseModule;

    virtual void TryToReleaseModule(bool &allow);
    virtual void UpdateRegistry(bool doRegister);

    // The interface of iid this component implements, or null.
    virtual void *Interface(const QUuid &iid);

    TSxComObject *Wrapper() const { return m_wrapper; }
    void SetWrapper(TSxComObject *wrapper) { m_wrapper = wrapper; }

protected:
    std::uint32_t WrapperAddRef();
    std::uint32_t WrapperRelease();

private:
    QUuid m_clsid;
    TSxComObject *m_wrapper = nullptr;
};

class TSxFileClasses;

class TSxShellLink : public TSxBaseShellObject {
    Q_OBJECT
public:
    using TSxBaseShellObject::TSxBaseShellObject;

    QString FileType;
    TSxFileClasses *FileClasses = nullptr;
    QStringList SelectedNames;
    QString FolderPath;

    // The first selected name, empty when none.
    QString FirstSelectedName() const { return SelectedNames.isEmpty() ? QString() : SelectedNames.first(); }

    virtual void SetFileType(const QString &text) { FileType = text; }
    virtual void RegisterFileType(const QString &className, bool doRegister);
    void UpdateRegistry(bool doRegister) override;
};

// The wrapper the shell holds: counts references and answers QueryInterface with
// the component's interfaces.
class TSxComObject final : public IShellUnknown {
public:
    TSxComObject(TSxBaseShellObject *component, TSxModule *module);

    HRESULT QueryInterface(const QUuid &iid, void **object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    TSxBaseShellObject *Component() const { return m_component; }

    // Wrappers alive in the process (DllCanUnloadNow).
    static int LiveObjects();

private:
    ~TSxComObject();

    TSxBaseShellObject *m_component;
    TSxModule *m_module;
    std::atomic<std::uint32_t> m_refs{1};
};

class TSxComObjectFactory : public IShellClassFactory {
public:
    TSxComObjectFactory(TSxModuleClass moduleClass, const TSxBaseShellObject &component, bool threadFree);
    virtual ~TSxComObjectFactory() = default;

    HRESULT QueryInterface(const QUuid &iid, void **object) override;
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IShellUnknown *outer, const QUuid &iid, void **object) override;
    HRESULT LockServer(bool lock) override;

    QUuid ClassID() const { return m_classId; }
    QString ClassName() const { return m_className; }
    QString Description() const { return m_description; }
    QString ProgID() const;

    // A new wrapper (one reference) or null when the module lacks the component.
    virtual TSxComObject *CreateComObject();
    virtual void UpdateRegistry(bool doRegister);

protected:
    void UpdateComponentRegistry(TSxModule *module, bool doRegister);

    TSxModuleClass m_moduleClass;
    QUuid m_classId;
    QString m_className;
    QString m_description;
};

class TSxThreadFreeComObjectFactory : public TSxComObjectFactory {
public:
    using TSxComObjectFactory::TSxComObjectFactory;
    TSxComObject *CreateComObject() override;
    void UpdateRegistry(bool doRegister) override;
};

// The server: its name, the library's own path and the factories.
namespace SxComServer {
QString ServerName();
void SetServerName(const QString &name);
QString LibraryPath();
// For the tests: the path registration writes as the server's file.
void SetLibraryPath(const QString &path);

// One factory per shell component of a temporary module instance.
bool RegisterSxModuleFactories(const TSxModuleClass &moduleClass);
QList<TSxComObjectFactory *> Factories();
TSxComObjectFactory *FindFactory(const QUuid &classId);

HRESULT GetClassObject(const QUuid &classId, const QUuid &iid, void **object);
HRESULT CanUnloadNow();
// Every factory's registration; the first failure ends it with its exception.
void UpdateRegistry(bool doRegister);

// Frees every module of every thread and the factories (library unload).
void Shutdown();
} // namespace SxComServer

// The newest module of the calling thread whose class is className (any case); null when none.
TSxModule *FindThreadModule(const QString &className);
