#pragma once

// The shell-facing half of the framework: the selection a handler receives, the
// popup menu model a module designs, its insertion into the shell's menu with
// command numbers running depth-first, the dispatch of a chosen command back to
// its item, and the file classes a handler registers under.

#include "SxComObj.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSxContextMenu;

class TSxAction : public QObject {
    Q_OBJECT
public:
    explicit TSxAction(QObject *owner) : QObject(owner) {}

    QString Caption;
    QString Category;
    QString Hint;
    int ImageIndex = -1;
    bool Enabled = true;
    bool Visible = true;
    std::function<void(TSxAction *)> OnExecute;

    void Execute()
    {
        if (Enabled && OnExecute)
            OnExecute(this);
    }
};

class TSxMenuItem : public QObject {
    Q_OBJECT
public:
    explicit TSxMenuItem(QObject *owner = nullptr) : QObject(owner) {}

    // Linked to an action, the item shows the action's caption, image, hint and state.
    void SetAction(TSxAction *action);
    TSxAction *Action() const { return m_action; }

    QString Caption;
    QString Hint;
    bool Checked = false;
    bool Default = false;
    bool Enabled = true;
    bool Visible = true;
    bool RadioItem = false;
    bool AutoCheck = false;
    int ImageIndex = -1;
    int Tag = 0;
    QImage Bitmap;
    std::function<void(TSxMenuItem *)> OnClick;

    TSxMenuItem *Add(TSxMenuItem *child);
    const QList<TSxMenuItem *> &Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }
    TSxMenuItem *Parent() const { return m_parent; }
    bool IsSeparator() const { return Caption == QLatin1String("-"); }
    // The long hint: the part after '|', or all of it.
    QString LongHint() const;

    // What a click does: nothing when disabled; an auto-check item toggles; an
    // item with its own OnClick runs it, else its action runs.
    virtual void Click();

private:
    QList<TSxMenuItem *> m_items;
    TSxMenuItem *m_parent = nullptr;
    QPointer<TSxAction> m_action;
};

class TSxFileClassMenuItem : public TSxMenuItem {
    Q_OBJECT
public:
    using TSxMenuItem::TSxMenuItem;
    std::function<void(TSxMenuItem *, TSxContextMenu *)> OnClickFileClass;
};

class TSxPopupMenu : public QObject {
    Q_OBJECT
public:
    explicit TSxPopupMenu(QObject *owner);

    TSxMenuItem *Items() const { return m_root; }
    // The image list of the menu's items (all of one size); empty for none.
    QList<QImage> Images;
    std::function<void(TSxPopupMenu *)> OnPopup;

    virtual TSxFileClassMenuItem *CreateFileClassMenuItem(QObject *owner);

private:
    TSxMenuItem *m_root;
};

struct TSxFileClassShellCommands {
    QString Open, Print, Explore, Find, OpenAs, Properties, AnotherCommands;
    QStringList ExtendedCommandDescriptions;
    QStringList ExtendedCommandNames;
    QStringList ExtendedCommandStrings;
};

class TSxFileClassItem {
public:
    QString FileClassName;
    QString ExtensionName;
    QString Description;
    TSxFileClassShellCommands ShellCommands;

    QString DisplayName() const
    {
        return Description.isEmpty() ? QStringLiteral("TSxFileClassItem") : Description;
    }
    // The text after the last point of ExtensionName.
    QString Extension() const;

    // The class the extension is bound to becomes FileClassName (when bound).
    void AdoptBinding();
    virtual void RegisterClass();
    virtual void UnregisterClass();
    virtual bool ClassKeyExists() const;
    virtual ~TSxFileClassItem() = default;
};

class TSxFileClasses : public QObject {
    Q_OBJECT
public:
    explicit TSxFileClasses(QObject *owner) : QObject(owner) {}

    TSxFileClassItem *Add(const QString &className, const QString &extension, const QString &description);
    QList<TSxFileClassItem *> Items() const;
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<TSxFileClassItem>> m_items;
};

class TSxShellExtInit : public TSxShellLink, public IShellExtensionInit {
    Q_OBJECT
public:
    using TSxShellLink::TSxShellLink;

    std::function<void(QObject *sender, const QString &fileName)> OnShellExtInit;

    HRESULT Initialize(const std::optional<QString> &folder, const TShellDataObject *data,
                       const QString &classKey) override;

    HRESULT QueryInterface(const QUuid &iid, void **object) override;
    std::uint32_t AddRef() override { return WrapperAddRef(); }
    std::uint32_t Release() override { return WrapperRelease(); }
    void *Interface(const QUuid &iid) override;

    std::optional<QString> FolderIDList;
};

class TSxContextMenu : public TSxShellExtInit, public IShellContextMenu3 {
    Q_OBJECT
public:
    explicit TSxContextMenu(QObject *owner);

    void SetContextMenu(TSxPopupMenu *menu) { m_menu = menu; }
    TSxPopupMenu *ContextMenu() const { return m_menu; }

    std::function<void(TSxContextMenu *sender, int menuItemCount, int &position)> OnGetMenuPosition;
    std::function<void(TSxMenuItem *item, const TShellInvokeInfo &info)> OnInvokeCommand;

    // The menu items in command-number order, as the last QueryContextMenu numbered them.
    const QList<TSxMenuItem *> &Commands() const { return m_commands; }
    quintptr OwnerWindow() const { return m_ownerWindow; }

    HRESULT QueryContextMenu(TShellMenu *menu, std::uint32_t indexMenu, std::uint32_t idCmdFirst,
                             std::uint32_t idCmdLast, std::uint32_t flags) override;
    HRESULT InvokeCommand(const TShellInvokeInfo &info) override;
    HRESULT GetCommandString(std::uintptr_t command, std::uint32_t type, std::uint32_t *reserved,
                             char *buffer, std::uint32_t size) override;
    HRESULT HandleMenuMsg(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    HRESULT HandleMenuMsg2(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                           std::intptr_t *result) override;

    HRESULT QueryInterface(const QUuid &iid, void **object) override;
    std::uint32_t AddRef() override { return WrapperAddRef(); }
    std::uint32_t Release() override { return WrapperRelease(); }
    void *Interface(const QUuid &iid) override;

    virtual void RefreshItems(TShellMenu *menu);
    void RegisterFileType(const QString &className, bool doRegister) override;

private:
    void InsertItems(TShellMenu *menu, TSxMenuItem *parent, int position, std::uint32_t idCmdFirst,
                     bool byPosition);
    TShellMenuItem Describe(TSxMenuItem *item) const;

    QPointer<TSxPopupMenu> m_menu;
    QList<TSxMenuItem *> m_commands;
    QList<QByteArray> m_bitmaps;
    quintptr m_ownerWindow = 0;
};
