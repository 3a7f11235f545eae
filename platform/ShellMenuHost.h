#pragma once

// The contract between the file-manager extension library and the programs that
// drive it: the handler interfaces a desktop shell calls on an in-process
// extension (initialisation with the selection, the context menu and its
// commands, class objects), the result codes, interface ids and the C entry
// points the library exports. The shell's own menu is a plain model here, so a
// host program can show it in any form (service-menu entries, a test).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

using HRESULT = std::int32_t;

namespace ShellResult {
constexpr HRESULT Ok = 0;
constexpr HRESULT False = 1;
constexpr HRESULT NotImplemented = HRESULT(0x80004001u);
constexpr HRESULT NoInterface = HRESULT(0x80004002u);
constexpr HRESULT Pointer = HRESULT(0x80004003u);
constexpr HRESULT Fail = HRESULT(0x80004005u);
constexpr HRESULT InvalidArgument = HRESULT(0x80070057u);
constexpr HRESULT ClassNotAvailable = HRESULT(0x80040111u);
constexpr HRESULT NoAggregation = HRESULT(0x80040110u);

constexpr bool Succeeded(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr)
{
    return hr < 0;
}
// A success code carrying a number in its code part (QueryContextMenu's answer).
constexpr HRESULT MakeSuccess(std::uint16_t code)
{
    return HRESULT(code);
}
constexpr std::uint16_t Code(HRESULT hr)
{
    return std::uint16_t(std::uint32_t(hr) & 0xFFFFu);
}
} // namespace ShellResult

// Interface ids, as the shell spells them.
namespace ShellIID {
inline const QUuid Unknown{"{00000000-0000-0000-C000-000000000046}"};
inline const QUuid ClassFactory{"{00000001-0000-0000-C000-000000000046}"};
inline const QUuid ShellExtInit{"{000214E8-0000-0000-C000-000000000046}"};
inline const QUuid ContextMenu{"{000214E4-0000-0000-C000-000000000046}"};
inline const QUuid ContextMenu2{"{000214F4-0000-0000-C000-000000000046}"};
inline const QUuid ContextMenu3{"{BCFCE0A0-EC17-11D0-8D10-00A0C90F2719}"};
} // namespace ShellIID

class IShellUnknown {
public:
    virtual HRESULT QueryInterface(const QUuid &iid, void **object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IShellUnknown() = default;
};

class IShellClassFactory : public IShellUnknown {
public:
    // outer must be null: the classes do not aggregate.
    virtual HRESULT CreateInstance(IShellUnknown *outer, const QUuid &iid, void **object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IShellClassFactory() = default;
};

// What the shell hands over about the selection: a list of dropped file names,
// or the items of a folder view (their file-system paths, empty for an item
// without one). A data object offering neither answers with Error.
struct TShellDataObject {
    std::optional<QStringList> FileDrop;
    std::optional<QStringList> ItemPaths;
    HRESULT Error = ShellResult::Fail;
};

class IShellExtensionInit : public IShellUnknown {
public:
    // folder: the folder the selection lies in, when the shell names one.
    virtual HRESULT Initialize(const std::optional<QString> &folder, const TShellDataObject *data,
                               const QString &classKey) = 0;

protected:
    ~IShellExtensionInit() = default;
};

// ---------------------------------------------------------------- the shell's menu

namespace ShellMenu {
// Item states and types.
constexpr std::uint32_t StateChecked = 0x8;
constexpr std::uint32_t StateGrayed = 0x3;
constexpr std::uint32_t StateDefault = 0x1000;
constexpr std::uint32_t TypeString = 0x0;
constexpr std::uint32_t TypeSeparator = 0x800;
constexpr std::uint32_t TypeRadioCheck = 0x200;
// QueryContextMenu flags.
constexpr std::uint32_t FlagNormal = 0x0;
constexpr std::uint32_t FlagDefaultOnly = 0x1;
constexpr std::uint32_t FlagVerbsOnly = 0x2;
// GetCommandString types.
constexpr std::uint32_t HelpTextA = 0x1;
// HandleMenuMsg2 messages.
constexpr std::uint32_t InitMenuPopup = 0x0117;
} // namespace ShellMenu

class TShellMenu;

struct TShellMenuItem {
    std::uint32_t Id = 0;
    std::uint32_t State = 0;
    std::uint32_t Type = ShellMenu::TypeString;
    QString Text;
    std::shared_ptr<TShellMenu> SubMenu;
    QByteArray Bitmap; // PNG of the unchecked-state picture, empty for none
    void *Data = nullptr;

    bool isSeparator() const { return Type & ShellMenu::TypeSeparator; }
};

// A shell menu: items by position, sub-menus owned by their items.
class TShellMenu {
public:
    int count() const { return int(m_items.size()); }
    const TShellMenuItem &item(int position) const { return m_items.at(position); }
    TShellMenuItem &item(int position) { return m_items[position]; }
    // False when the position lies beyond the end.
    bool insertItem(int position, const TShellMenuItem &item)
    {
        if (position < 0 || position > count())
            return false;
        m_items.insert(position, item);
        return true;
    }
    bool setItem(int position, const TShellMenuItem &item)
    {
        if (position < 0 || position >= count())
            return false;
        m_items[position] = item;
        return true;
    }

private:
    QList<TShellMenuItem> m_items;
};

struct TShellInvokeInfo {
    // The command number, or a text verb (which the menus refuse).
    std::uint32_t Command = 0;
    std::optional<QString> Verb;
    quintptr Window = 0;
    QString Directory;
    int Show = 1;
};

class IShellContextMenu : public IShellUnknown {
public:
    virtual HRESULT QueryContextMenu(TShellMenu *menu, std::uint32_t indexMenu, std::uint32_t idCmdFirst,
                                     std::uint32_t idCmdLast, std::uint32_t flags) = 0;
    virtual HRESULT InvokeCommand(const TShellInvokeInfo &info) = 0;
    // Copies the answer with its terminating zero into buffer, at most size bytes.
    virtual HRESULT GetCommandString(std::uintptr_t command, std::uint32_t type, std::uint32_t *reserved,
                                     char *buffer, std::uint32_t size) = 0;

protected:
    ~IShellContextMenu() = default;
};

class IShellContextMenu2 : public IShellContextMenu {
public:
    virtual HRESULT HandleMenuMsg(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

protected:
    ~IShellContextMenu2() = default;
};

class IShellContextMenu3 : public IShellContextMenu2 {
public:
    // For InitMenuPopup, wParam is the TShellMenu being opened.
    virtual HRESULT HandleMenuMsg2(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                   std::intptr_t *result) = 0;

protected:
    ~IShellContextMenu3() = default;
};

// ---------------------------------------------------------------- the library's C entry points

// HRESULT DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
using TDllGetClassObjectProc = HRESULT (*)(const QUuid *, const QUuid *, void **);
// HRESULT DllCanUnloadNow(void): Ok when no object is alive, else False.
using TDllCanUnloadNowProc = HRESULT (*)();
// HRESULT DllRegisterServer(void), DllUnregisterServer(void)
using TDllRegisterServerProc = HRESULT (*)();
using TDllUnregisterServerProc = HRESULT (*)();
