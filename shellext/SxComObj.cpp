/*
 * Offers COM-style activation for shell components built as Qt objects. RegisterSxModuleFactories
 * probes a module class and makes a factory for each component found; GetClassObject finds a
 * factory by class id, and its CreateInstance wraps a component in a reference-counted
 * TSxComObject. A module normally belongs to a thread and is found again through the thread
 * registry, while a thread-free module belongs to its wrapper. UpdateRegistry writes or removes
 * the class keys, and Shutdown frees modules, then factories. Where both locks are needed, the
 * factories lock is taken before the thread registry lock.
 */
#include "SxComObj.h"

#include "SxContextMenu.h"

#include "platform/KeyStore.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <thread>
#include <vector>

// ---------------------------------------------------------------- key store

namespace SxRegistry {

QString ClassesRoot()
{
    return QStringLiteral("\\Software\\Classes");
}

QString ApprovedKey()
{
    return QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved");
}

namespace {
// The helpers below take paths relative to the classes root: CLSID\X stands for
// \Software\Classes\CLSID\X.
QString fullPath(const QString &classPath)
{
    return ClassesRoot() + QLatin1Char('\\') + classPath;
}
} // namespace

bool KeyExists(const QString &classPath)
{
    RegistryKey key(RegistryHive::CurrentUser, true);
    return key.openKeyReadOnly(fullPath(classPath));
}

// A key that cannot be opened gives a null string; a caller that has to tell this apart asks
// KeyExists.
QString ReadDefault(const QString &classPath)
{
    RegistryKey key(RegistryHive::CurrentUser, true);
    if (!key.openKeyReadOnly(fullPath(classPath)))
        return QString();
    return key.readString(QString());
}

bool CreateKey(const QString &classPath)
{
    RegistryKey key;
    return key.openKey(fullPath(classPath), true);
}

// Creates the key when it is missing and turns a store exception into false, so that callers can
// chain writes with &&.
bool WriteDefault(const QString &classPath, const QString &value)
{
    RegistryKey key;
    if (!key.openKey(fullPath(classPath), true))
        return false;
    try {
        key.writeString(QString(), value);
    } catch (const ERegistryException &) {
        return false;
    }
    return true;
}

// Leaves a key that still has subkeys alone, while values do not protect it. Callers therefore
// delete from the innermost key outwards.
void DeleteKey(const QString &classPath)
{
    RegistryKey key;
    if (!key.openKeyReadOnly(fullPath(classPath)) || !key.keyNames().isEmpty())
        return;
    key.closeKey();
    key.deleteKey(fullPath(classPath));
}

// Stricter than DeleteKey: a remaining value keeps the key as well as a remaining subkey does.
void DeleteEmptyKey(const QString &classPath)
{
    RegistryKey key;
    if (!key.openKeyReadOnly(fullPath(classPath)) || !key.keyNames().isEmpty() || !key.valueNames().isEmpty())
        return;
    key.closeKey();
    key.deleteKey(fullPath(classPath));
}

} // namespace SxRegistry

// ---------------------------------------------------------------- thread registry

namespace {

// Ties a module to the thread that announced it. The entry does not keep the module alive; the
// module's destructor erases it.
struct TThreadEntry {
    std::thread::id Thread;
    TSxModule *Module;
};

// This lock is not recursive and ~TSxModule takes it, so no module may be deleted while it is
// held.
QMutex &threadRegistryLock()
{
    static auto *lock = new QMutex;
    return *lock;
}

// The framework's state outlives every static of the library: the library's end
// frees the modules through it.
std::vector<TThreadEntry> &threadRegistry()
{
    static auto *entries = new std::vector<TThreadEntry>;
    return *entries;
}

// Recursive because RegisterSxModuleFactories holds it while calling FindFactory, which locks it
// again.
QRecursiveMutex &factoriesLock()
{
    static auto *lock = new QRecursiveMutex;
    return *lock;
}

std::atomic<int> &liveObjects()
{
    static auto *count = new std::atomic<int>(0);
    return *count;
}

} // namespace

// Searches from the newest entry back, so of several modules of one class on this thread the
// latest is returned. The lock ends with the call, so the pointer is good only as long as nobody
// deletes the module.
TSxModule *FindThreadModule(const QString &className)
{
    QMutexLocker lock(&threadRegistryLock());
    const auto &entries = threadRegistry();
    const std::thread::id me = std::this_thread::get_id();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->Thread == me && QString::fromLatin1(it->Module->metaObject()->className())
                                        .compare(className, Qt::CaseInsensitive) == 0)
            return it->Module;
    return nullptr;
}

// ---------------------------------------------------------------- module

TSxModule::TSxModule(QObject *owner) : QObject(owner) {}

// Erases by address, whichever thread runs the destructor; for a module that was never registered
// this finds nothing.
TSxModule::~TSxModule()
{
    QMutexLocker lock(&threadRegistryLock());
    auto &entries = threadRegistry();
    std::erase_if(entries, [this](const TThreadEntry &e) { return e.Module == this; });
}

// Records the calling thread, so it has to run on the thread that is to find the module later.
// Thread-free modules stay out, which keeps FindThreadModule from sharing them, and a repeated
// call adds no second entry.
void TSxModule::ModuleCreated()
{
    if (ThreadFree || m_registered)
        return;
    m_registered = true;
    QMutexLocker lock(&threadRegistryLock());
    threadRegistry().push_back({std::this_thread::get_id(), this});
}

// ---------------------------------------------------------------- base shell object

const QUuid TSxBaseShellObject::IID_ISxShellObject{"{7E9AE02A-D586-4FEB-A08E-22FDFDDA12A5}"};

// The random id differs in each instance until SetCLSID gives a fixed one; a factory keeps the id
// of the instance it was built from.
TSxBaseShellObject::TSxBaseShellObject(QObject *owner) : QObject(owner), m_clsid(QUuid::createUuid()) {}

TSxBaseShellObject::~TSxBaseShellObject() = default;

void TSxBaseShellObject::SetCLSID(const QString &text)
{
    const QString trimmed = text.trimmed();
    // fromString also accepts text without braces and gives a null id for what it cannot parse,
    // hence the further checks: 36 characters of id and two braces make 38. On a throw the former
    // id stays.
    const QUuid id = QUuid::fromString(trimmed);
    // The shell's form only: braced, 38 characters.
    if (id.isNull() || trimmed.size() != 38 || !trimmed.startsWith(QLatin1Char('{')))
        throw ESxError(QStringLiteral("\"%1\" is not a valid class id.").arg(text));
    m_clsid = id;
}

// Without a handler, allow keeps the caller's value; the wrapper's destructor passes true, so by
// default the module is released.
void TSxBaseShellObject::TryToReleaseModule(bool &allow)
{
    if (OnTryToReleaseModule)
        OnTryToReleaseModule(this, allow);
}

void TSxBaseShellObject::UpdateRegistry(bool doRegister)
{
    if (OnUpdateRegistry)
        OnUpdateRegistry(this, doRegister);
}

// The result travels as void*, so an override has to cast to exactly the interface asked for. It
// adds no reference; TSxComObject::QueryInterface does that.
void *TSxBaseShellObject::Interface(const QUuid &iid)
{
    if (iid == IID_ISxShellObject)
        return this;
    return nullptr;
}

// References are counted on the wrapper, not on the component. With no wrapper the answer is a
// constant 1 and nothing is counted.
std::uint32_t TSxBaseShellObject::WrapperAddRef()
{
    return m_wrapper ? m_wrapper->AddRef() : 1;
}

std::uint32_t TSxBaseShellObject::WrapperRelease()
{
    return m_wrapper ? m_wrapper->Release() : 1;
}

// ---------------------------------------------------------------- shell link

void TSxShellLink::RegisterFileType(const QString &className, bool)
{
    SetFileType(className);
}

// The base call comes first, so file classes or a file type set by the OnUpdateRegistry handler
// are already used below. Without file classes, the single FileType is registered.
void TSxShellLink::UpdateRegistry(bool doRegister)
{
    TSxBaseShellObject::UpdateRegistry(doRegister);
    if (!FileClasses || FileClasses->Count() == 0) {
        RegisterFileType(FileType, doRegister);
        return;
    }
    for (TSxFileClassItem *item : FileClasses->Items()) {
        if (doRegister) {
            // An item with an extension binds it (or adopts its binding) even when
            // its class key exists already, so two extensions may share a class.
            if (!item->Extension().isEmpty() || !item->ClassKeyExists())
                item->RegisterClass();
            RegisterFileType(item->FileClassName, true);
        } else {
            // The class the extension is bound to now is where registration put the handler.
            item->AdoptBinding();
            // The reverse of registering, where the class is made before the handler is put on it:
            // here the handler goes first, then the class key.
            RegisterFileType(item->FileClassName, false);
            if (item->ClassKeyExists())
                item->UnregisterClass();
        }
    }
}

// ---------------------------------------------------------------- COM object

TSxComObject::TSxComObject(TSxBaseShellObject *component, TSxModule *module)
    : m_component(component), m_module(module)
{
    // Counted for CanUnloadNow, which does not answer Ok while a wrapper lives.
    ++liveObjects();
    // From here on CreateComObject sees the component as taken.
    m_component->SetWrapper(this);
}

TSxComObject::~TSxComObject()
{
    --liveObjects();
    if (!m_component)
        return;
    // Has to come before the module is deleted, because the component is the module's child and
    // goes with it.
    m_component->SetWrapper(nullptr);
    // Only a thread-free module is freed with its wrapper, and only if the component's handler
    // allows it; a thread-bound one remains for the next request on its thread.
    if (m_module && m_module->ThreadFree) {
        bool allow = true;
        m_component->TryToReleaseModule(allow);
        if (allow)
            delete m_module;
    }
}

int TSxComObject::LiveObjects()
{
    return liveObjects().load();
}

// The wrapper answers for the Unknown interface itself and asks the component about other ids. On
// success the caller holds one new reference; on failure *object is null.
HRESULT TSxComObject::QueryInterface(const QUuid &iid, void **object)
{
    if (!object)
        return ShellResult::Pointer;
    *object = nullptr;
    if (iid == ShellIID::Unknown) {
        *object = static_cast<IShellUnknown *>(this);
        AddRef();
        return ShellResult::Ok;
    }
    if (m_component) {
        // The pointer may lead into the component, but the reference is counted here, on the
        // wrapper that WrapperAddRef and WrapperRelease also use.
        if (void *answer = m_component->Interface(iid)) {
            *object = answer;
            AddRef();
            return ShellResult::Ok;
        }
    }
    return ShellResult::NoInterface;
}

std::uint32_t TSxComObject::AddRef()
{
    return ++m_refs;
}

std::uint32_t TSxComObject::Release()
{
    // Kept in a local because the members are gone after the delete.
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// ---------------------------------------------------------------- factories

TSxComObjectFactory::TSxComObjectFactory(TSxModuleClass moduleClass, const TSxBaseShellObject &component,
                                         bool)
    : m_moduleClass(std::move(moduleClass)), m_classId(component.CLSID()),
      m_className(component.objectName()), m_description(component.Description)
{
}

// With the default server name, a component called Menu gets ZvShellExt.Menu. The server name has
// to be the same when registering and unregistering, or other keys are looked for.
QString TSxComObjectFactory::ProgID() const
{
    return SxComServer::ServerName() + QLatin1Char('.') + m_className;
}

// Hands out the factory without adding a reference: the server state owns the factories, and they
// last until Shutdown.
HRESULT TSxComObjectFactory::QueryInterface(const QUuid &iid, void **object)
{
    if (!object)
        return ShellResult::Pointer;
    *object = nullptr;
    if (iid == ShellIID::Unknown || iid == ShellIID::ClassFactory) {
        *object = static_cast<IShellClassFactory *>(this);
        return ShellResult::Ok;
    }
    return ShellResult::NoInterface;
}

HRESULT TSxComObjectFactory::CreateInstance(IShellUnknown *outer, const QUuid &iid, void **object)
{
    if (!object)
        return ShellResult::Pointer;
    *object = nullptr;
    if (outer)
        return ShellResult::NoAggregation;
    // Whatever creating a module or component throws ends here, so the caller gets a result code
    // and no exception.
    try {
        TSxComObject *created = CreateComObject();
        if (!created)
            return ShellResult::ClassNotAvailable;
        const HRESULT hr = created->QueryInterface(iid, object);
        // Gives back the reference CreateComObject returned with. After a successful query the
        // caller's own remains; after a failed one, a newly made object is destroyed.
        created->Release();
        return hr;
    } catch (...) {
        return ShellResult::Fail;
    }
}

// Counts nothing, so a lock has no influence on CanUnloadNow.
HRESULT TSxComObjectFactory::LockServer(bool)
{
    return ShellResult::Ok;
}

namespace {
// Finds a component by its object name among the module's direct children, the same level
// RegisterSxModuleFactories reads. A null module gives null.
TSxBaseShellObject *componentNamed(TSxModule *module, const QString &name)
{
    return module ? module->findChild<TSxBaseShellObject *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

TSxComObject *TSxComObjectFactory::CreateComObject()
{
    // Held from lookup to wrapping, so two threads do not create modules or wrap components
    // through the factories at once.
    QMutexLocker lock(&factoriesLock());
    TSxModule *module = FindThreadModule(m_moduleClass.ClassName);
    if (!module)
        module = m_moduleClass.Create();
    TSxBaseShellObject *component = componentNamed(module, m_className);
    if (!component)
        return nullptr;
    // A component has at most one wrapper, so while the first is alive a further request needs a
    // component from another module.
    if (TSxComObject *existing = component->Wrapper()) {
        // The shell asked twice on one thread: a second module serves the second menu.
        TSxModule *second = m_moduleClass.Create();
        TSxBaseShellObject *fresh = componentNamed(second, m_className);
        // If the new module lacks the component, the existing wrapper is shared, with a reference
        // of its own for this caller.
        if (!fresh) {
            existing->AddRef();
            return existing;
        }
        return new TSxComObject(fresh, second);
    }
    return new TSxComObject(component, module);
}

void TSxComObjectFactory::UpdateComponentRegistry(TSxModule *module, bool doRegister)
{
    TSxBaseShellObject *component = componentNamed(module, m_className);
    if (!component)
        return;
    if (component->BeforeUpdateRegistry)
        component->BeforeUpdateRegistry(component, doRegister);
    component->UpdateRegistry(doRegister);
    if (component->AfterUpdateRegistry)
        component->AfterUpdateRegistry(component, doRegister);
}

void TSxComObjectFactory::UpdateRegistry(bool doRegister)
{
    const QString clsid = QStringLiteral("CLSID\\") + m_classId.toString(QUuid::WithBraces).toUpper();
    const QString progId = ProgID();
    if (doRegister) {
        // Each write also creates its key, and the chain stops at the first that fails. The throw
        // then keeps SxComServer::UpdateRegistry from reaching its commit.
        const bool written = SxRegistry::WriteDefault(clsid, m_description) &&
                             SxRegistry::WriteDefault(clsid + QStringLiteral("\\InprocServer32"),
                                                      SxComServer::LibraryPath()) &&
                             SxRegistry::WriteDefault(progId, m_description) &&
                             SxRegistry::WriteDefault(progId + QStringLiteral("\\Clsid"),
                                                      m_classId.toString(QUuid::WithBraces).toUpper()) &&
                             SxRegistry::WriteDefault(clsid + QStringLiteral("\\ProgID"), progId);
        if (!written)
            throw ESxError(QStringLiteral("Registration failed"));
        // ThreadingModel is a named value, which WriteDefault cannot set. The key is opened
        // without creating it, since the chain above has just made it.
        RegistryKey key;
        if (!key.openKey(SxRegistry::ClassesRoot() + QLatin1Char('\\') + clsid +
                             QStringLiteral("\\InprocServer32"),
                         false))
            throw ESxError(QStringLiteral("Registration failed"));
        key.writeString(QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
    } else {
        // Inner keys go before outer ones, because DeleteKey skips a key that still has subkeys.
        SxRegistry::DeleteKey(clsid + QStringLiteral("\\ProgID"));
        SxRegistry::DeleteKey(progId + QStringLiteral("\\Clsid"));
        SxRegistry::DeleteKey(progId);
        SxRegistry::DeleteKey(clsid + QStringLiteral("\\InprocServer32"));
        SxRegistry::DeleteKey(clsid);
    }
    TSxModule *module = FindThreadModule(m_moduleClass.ClassName);
    if (!module)
        module = m_moduleClass.Create();
    UpdateComponentRegistry(module, doRegister);
    // Tried a second time: subkeys of the component may have held the key the first time, and its
    // own update above has had the chance to remove them.
    if (!doRegister)
        SxRegistry::DeleteKey(clsid);
}

// Makes a new module for each request instead of looking one up by thread; the wrapper then owns
// it and deletes it at its end.
TSxComObject *TSxThreadFreeComObjectFactory::CreateComObject()
{
    QMutexLocker lock(&factoriesLock());
    TSxModule *module = m_moduleClass.Create();
    TSxBaseShellObject *component = componentNamed(module, m_className);
    if (!component) {
        // No wrapper takes over the module in this case, so it is freed here.
        delete module;
        return nullptr;
    }
    if (TSxComObject *existing = component->Wrapper()) {
        existing->AddRef();
        return existing;
    }
    return new TSxComObject(component, module);
}

void TSxThreadFreeComObjectFactory::UpdateRegistry(bool doRegister)
{
    std::unique_ptr<TSxModule> module(m_moduleClass.Create());
    TSxComObjectFactory::UpdateRegistry(doRegister);
    UpdateComponentRegistry(module.get(), doRegister);
}

// ---------------------------------------------------------------- server

namespace {
// Owns the factories; the plain pointers handed out by Factories and FindFactory end with
// Shutdown.
struct TServerState {
    QString Name = QStringLiteral("ZvShellExt");
    QString LibraryPath;
    std::vector<std::unique_ptr<TSxComObjectFactory>> Factories;
};

TServerState &server()
{
    static auto *state = new TServerState;
    return *state;
}
} // namespace

namespace SxComServer {

QString ServerName()
{
    return server().Name;
}

void SetServerName(const QString &name)
{
    server().Name = name;
}

QString LibraryPath()
{
    return server().LibraryPath;
}

void SetLibraryPath(const QString &path)
{
    server().LibraryPath = path;
}

bool RegisterSxModuleFactories(const TSxModuleClass &moduleClass)
{
    QMutexLocker lock(&factoriesLock());
    // A throwaway module, needed only to read its components. The factories copy id, name and
    // description, so it can go at the end of the call.
    std::unique_ptr<TSxModule> probe(moduleClass.Create());
    for (TSxBaseShellObject *component :
         probe->findChildren<TSxBaseShellObject *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A class id that already has a factory is skipped, so registering a module class with
        // fixed ids twice adds nothing.
        if (FindFactory(component->CLSID()))
            continue;
        if (probe->ThreadFree)
            server().Factories.push_back(
                std::make_unique<TSxThreadFreeComObjectFactory>(moduleClass, *component, true));
        else
            server().Factories.push_back(
                std::make_unique<TSxComObjectFactory>(moduleClass, *component, false));
    }
    return true;
}

// Returns a copy of the list, so UpdateRegistry can walk it without holding the lock during key
// store work.
QList<TSxComObjectFactory *> Factories()
{
    QMutexLocker lock(&factoriesLock());
    QList<TSxComObjectFactory *> list;
    for (const auto &f : server().Factories)
        list << f.get();
    return list;
}

TSxComObjectFactory *FindFactory(const QUuid &classId)
{
    QMutexLocker lock(&factoriesLock());
    for (const auto &f : server().Factories)
        if (f->ClassID() == classId)
            return f.get();
    return nullptr;
}

// ClassNotAvailable means no factory has this class id; NoInterface means there is one, but it
// does not offer the interface asked for.
HRESULT GetClassObject(const QUuid &classId, const QUuid &iid, void **object)
{
    if (!object)
        return ShellResult::Pointer;
    *object = nullptr;
    TSxComObjectFactory *factory = FindFactory(classId);
    if (!factory)
        return ShellResult::ClassNotAvailable;
    return factory->QueryInterface(iid, object);
}

// Goes by living wrappers alone; remaining modules and factories do not prevent Ok.
HRESULT CanUnloadNow()
{
    return TSxComObject::LiveObjects() == 0 ? ShellResult::Ok : ShellResult::False;
}

void UpdateRegistry(bool doRegister)
{
    // One batch spans all factories and is committed after the last, so a throw from one of them
    // leaves without the commit.
    KeyStore::Batch batch;
    for (TSxComObjectFactory *factory : Factories())
        factory->UpdateRegistry(doRegister);
    batch.commit();
}

void Shutdown()
{
    // The pointers are copied first because each module's destructor takes the same lock and
    // erases its entry; deleting inside the block would deadlock on the lock.
    std::vector<TSxModule *> modules;
    {
        QMutexLocker lock(&threadRegistryLock());
        for (const TThreadEntry &e : threadRegistry())
            modules.push_back(e.Module);
    }
    for (TSxModule *m : modules)
        delete m;
    // Comes after the modules are gone and outside the registry lock, so the two locks are not
    // nested here.
    QMutexLocker lock(&factoriesLock());
    server().Factories.clear();
}

} // namespace SxComServer
