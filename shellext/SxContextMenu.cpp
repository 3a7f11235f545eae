/*
 * Turns the menu a module designs into entries of the shell's menu and carries the user's choice
 * back to the designed item. Initialize stores the selection, QueryContextMenu numbers the visible
 * items into m_commands, and InvokeCommand and GetCommandString later use a command number as an
 * index into that list, so they depend on the numbering of the last query. Each inserted entry
 * also carries its item in Data, which lets HandleMenuMsg2 find the item again and refresh a
 * submenu just before it opens. The file class methods and RegisterFileType do the registry side:
 * they write and remove extension bindings, shell commands and the handler's keys through
 * SxRegistry.
 */
#include "SxContextMenu.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/SettingsFailure.h"
#include "platform/KeyStore.h"

#include <QBuffer>

#include <cstring>

// ---------------------------------------------------------------- menu items

void TSxMenuItem::SetAction(TSxAction *action)
{
    // Held through a QPointer: when the action is destroyed the link reads as null, and the item
    // falls back to its own caption, hint and state.
    m_action = action;
}

// Takes ownership of the child. m_parent is kept apart from the QObject parent because that one
// may be an object that is no menu item; Parent() relies on it when a submenu opens.
TSxMenuItem *TSxMenuItem::Add(TSxMenuItem *child)
{
    child->setParent(this);
    child->m_parent = this;
    m_items.append(child);
    return child;
}

QString TSxMenuItem::LongHint() const
{
    // The item's own hint wins, and the action's is used only when it is empty. "Pack|Packs the
    // files" has its bar at 4, so mid(5) gives "Packs the files".
    const QString hint = (Hint.isEmpty() && m_action) ? m_action->Hint : Hint;
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void TSxMenuItem::Click()
{
    // Either switch blocks the click: the item's own Enabled or that of its action.
    if (!Enabled || (m_action && !m_action->Enabled))
        return;
    // Toggled before the handler runs, so OnClick or the action already sees the new state.
    if (AutoCheck)
        Checked = !Checked;
    if (OnClick)
        OnClick(this);
    else if (m_action)
        m_action->Execute();
}

// The root is never shown itself: InsertItems walks its children, which become the top level of
// the menu. It is owned by the popup and goes with it.
TSxPopupMenu::TSxPopupMenu(QObject *owner) : QObject(owner), m_root(new TSxMenuItem(this)) {}

TSxFileClassMenuItem *TSxPopupMenu::CreateFileClassMenuItem(QObject *owner)
{
    return new TSxFileClassMenuItem(owner);
}

// ---------------------------------------------------------------- file classes

QString TSxFileClassItem::Extension() const
{
    // ".zip" and "archive.zip" both give "zip", and "zip" without a point is returned as it is.
    // The result is empty only when ExtensionName is empty, which the other methods take to mean a
    // class without extension.
    const qsizetype point = ExtensionName.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return ExtensionName;
    // A point at the very end stays part of the text.
    if (point == ExtensionName.size() - 1)
        return ExtensionName;
    return ExtensionName.mid(point + 1);
}

// Changes nothing when there is no extension or no binding; only a binding that is found replaces
// FileClassName.
void TSxFileClassItem::AdoptBinding()
{
    if (Extension().isEmpty())
        return;
    const QString bound = SxRegistry::ReadDefault(QLatin1Char('.') + Extension());
    if (!bound.isEmpty())
        FileClassName = bound;
}

// An existing binding is respected: the extension's present class becomes FileClassName and the
// commands are added there. The binding has to be settled first because each command key below is
// built from FileClassName.
void TSxFileClassItem::RegisterClass()
{
    const QString extension = Extension();
    if (!extension.isEmpty()) {
        const QString bound = SxRegistry::ReadDefault(QLatin1Char('.') + extension);
        if (!bound.isEmpty()) {
            FileClassName = bound;
        } else {
            // The binding lives in the key store only; the desktop's own file
            // associations are never changed.
            SxRegistry::WriteDefault(QLatin1Char('.') + extension, FileClassName);
            // The description is written only for a class key that does not exist yet, so another
            // owner's description is kept.
            if (!ClassKeyExists())
                SxRegistry::WriteDefault(FileClassName, Description);
        }
    }
    const std::pair<QString, const QString *> standard[] = {
        {QStringLiteral("Print"), &ShellCommands.Print},
        {QStringLiteral("Properties"), &ShellCommands.Properties},
        {QStringLiteral("Find"), &ShellCommands.Find},
        {QStringLiteral("Explore"), &ShellCommands.Explore},
        {QStringLiteral("Open"), &ShellCommands.Open},
        {QStringLiteral("OpenAs"), &ShellCommands.OpenAs}};
    for (const auto &[verb, command] : standard)
        if (!command->isEmpty())
            SxRegistry::WriteDefault(
                FileClassName + QStringLiteral("\\Shell\\") + verb + QStringLiteral("\\Command"), *command);
    // The three extended lists run in parallel by index, and the names decide the count. Where a
    // description or command string is lacking, value(i) gives an empty string instead of failing.
    for (qsizetype i = 0; i < ShellCommands.ExtendedCommandNames.size(); ++i) {
        const QString key =
            FileClassName + QStringLiteral("\\Shell\\") + ShellCommands.ExtendedCommandNames.at(i);
        SxRegistry::WriteDefault(key, ShellCommands.ExtendedCommandDescriptions.value(i));
        SxRegistry::WriteDefault(key + QStringLiteral("\\Command"),
                                 ShellCommands.ExtendedCommandStrings.value(i));
    }
}

void TSxFileClassItem::UnregisterClass()
{
    const QString extension = Extension();
    if (extension.isEmpty()) {
        // A class without extension ("Folder") goes once nothing is left in it.
        SxRegistry::DeleteEmptyKey(FileClassName);
        return;
    }
    // Read anew, since the extension may be bound to another class than the one this item was
    // created with. RegisterClass put the extended commands under the bound class, so they are
    // looked for there.
    const QString bound = SxRegistry::ReadDefault(QLatin1Char('.') + extension);
    if (!bound.isEmpty()) {
        FileClassName = bound;
        for (const QString &name : ShellCommands.ExtendedCommandNames) {
            const QString key = FileClassName + QStringLiteral("\\Shell\\") + name;
            // The Command subkey goes first, because DeleteKey removes only a key that has no
            // subkeys.
            SxRegistry::DeleteKey(key + QStringLiteral("\\Command"));
            SxRegistry::DeleteKey(key);
        }
        SxRegistry::DeleteEmptyKey(FileClassName);
    }
    SxRegistry::DeleteEmptyKey(QLatin1Char('.') + extension);
}

bool TSxFileClassItem::ClassKeyExists() const
{
    return !FileClassName.isEmpty() && SxRegistry::KeyExists(FileClassName);
}

// The list owns the item and the caller only borrows the pointer. It stays valid when the vector
// grows, because the items live on the heap and only their unique_ptrs move.
TSxFileClassItem *TSxFileClasses::Add(const QString &className, const QString &extension,
                                      const QString &description)
{
    auto item = std::make_unique<TSxFileClassItem>();
    item->FileClassName = className;
    item->ExtensionName = extension;
    item->Description = description;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

QList<TSxFileClassItem *> TSxFileClasses::Items() const
{
    QList<TSxFileClassItem *> list;
    for (const auto &item : m_items)
        list << item.get();
    return list;
}

// ---------------------------------------------------------------- selection

HRESULT TSxShellExtInit::Initialize(const std::optional<QString> &folder, const TShellDataObject *data,
                                    const QString &)
{
    // The optional is kept beside the plain path so that "no folder" can still be told from an
    // empty path.
    FolderIDList = folder;
    FolderPath = folder.value_or(QString());
    HRESULT result = ShellResult::Fail;
    // A file drop takes precedence over item paths. An empty drop is a failure, while an empty
    // list of item paths is accepted. With neither, the data object's own error is passed on, and
    // without a data object the answer is InvalidArgument.
    if (data && data->FileDrop) {
        // Whole names: a path may run to thousands of characters here.
        SelectedNames = *data->FileDrop;
        result = SelectedNames.isEmpty() ? ShellResult::Fail : ShellResult::Ok;
    } else if (data && data->ItemPaths) {
        SelectedNames = *data->ItemPaths;
        result = ShellResult::Ok;
    } else {
        result = data ? data->Error : ShellResult::InvalidArgument;
    }
    // Runs after failures too, with an empty name when nothing is selected. An exception must not
    // cross into the shell, so it becomes Fail.
    if (OnShellExtInit) {
        try {
            OnShellExtInit(this, FirstSelectedName());
        } catch (...) {
            result = ShellResult::Fail;
        }
    }
    return result;
}

void *TSxShellExtInit::Interface(const QUuid &iid)
{
    // The cast matters: with several base classes the interface part lies at its own address in
    // the object, and a void pointer made directly from this would lead the caller to the wrong
    // function table.
    if (iid == ShellIID::ShellExtInit)
        return static_cast<IShellExtensionInit *>(this);
    return TSxShellLink::Interface(iid);
}

HRESULT TSxShellExtInit::QueryInterface(const QUuid &iid, void **object)
{
    // With a wrapper present, it answers, so that the shell gets the same object identity and
    // reference count whichever interface it asks through.
    if (Wrapper())
        return Wrapper()->QueryInterface(iid, object);
    if (!object)
        return ShellResult::Pointer;
    *object = Interface(iid);
    return *object ? ShellResult::Ok : ShellResult::NoInterface;
}

// ---------------------------------------------------------------- context menu

TSxContextMenu::TSxContextMenu(QObject *owner) : TSxShellExtInit(owner) {}

void *TSxContextMenu::Interface(const QUuid &iid)
{
    if (iid == ShellIID::ContextMenu3)
        return static_cast<IShellContextMenu3 *>(this);
    if (iid == ShellIID::ContextMenu2)
        return static_cast<IShellContextMenu2 *>(this);
    if (iid == ShellIID::ContextMenu)
        return static_cast<IShellContextMenu *>(this);
    return TSxShellExtInit::Interface(iid);
}

// Both the selection and the menu interface bases bring a QueryInterface; this forwards so that
// they give one and the same answer.
HRESULT TSxContextMenu::QueryInterface(const QUuid &iid, void **object)
{
    return TSxShellExtInit::QueryInterface(iid, object);
}

namespace {
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Builds the parts of an entry that can change while the menu is open. Id, SubMenu and Bitmap are
// left to InsertItems, which is why RefreshItems can call this again without disturbing the
// numbering.
TShellMenuItem TSxContextMenu::Describe(TSxMenuItem *item) const
{
    TShellMenuItem d;
    TSxAction *action = item->Action();
    // An entry is grayed when either the item or its action is disabled. Checked and Default come
    // from the item alone.
    const bool enabled = item->Enabled && (!action || action->Enabled);
    if (item->Checked)
        d.State |= ShellMenu::StateChecked;
    if (item->Default)
        d.State |= ShellMenu::StateDefault;
    if (!enabled)
        d.State |= ShellMenu::StateGrayed;
    if (item->IsSeparator()) {
        d.Type = ShellMenu::TypeSeparator;
    } else {
        d.Type = ShellMenu::TypeString;
        d.Text = (item->Caption.isEmpty() && action) ? action->Caption : item->Caption;
    }
    // Added to the type with "or", since the radio mark goes together with the string type set
    // above.
    if (item->RadioItem)
        d.Type |= ShellMenu::TypeRadioCheck;
    // The way back from the shell's entry to the designed item, used by HandleMenuMsg2 and
    // RefreshItems.
    d.Data = item;
    return d;
}

// Inserts one level and calls itself for submenus. An item's number is the count of items listed
// before it, and a submenu's own entry takes one too. With idCmdFirst 100 and the items A, B
// (holding B1 and B2) and C, the numbers are A 100, B 101, B1 102, B2 103 and C 104.
void TSxContextMenu::InsertItems(TShellMenu *menu, TSxMenuItem *parent, int position,
                                 std::uint32_t idCmdFirst, bool)
{
    const TSxPopupMenu *popup = m_menu;
    for (TSxMenuItem *item : parent->Items()) {
        TSxAction *action = item->Action();
        // A hidden item is left out with its whole submenu and uses up no number.
        if (!item->Visible || (action && !action->Visible))
            continue;
        TShellMenuItem d = Describe(item);
        d.Id = idCmdFirst + std::uint32_t(m_commands.size());
        // Must come after the Id is taken and before the recursion; otherwise the number would not
        // match the index in m_commands, and a choice would reach another item.
        m_commands.append(item);
        if (item->Count() > 0) {
            d.SubMenu = std::make_shared<TShellMenu>();
            InsertItems(d.SubMenu.get(), item, 0, idCmdFirst, false);
        }
        // The item's index goes before the action's. Bitmap serves only when there is no index or
        // no image list: an index beyond the list gives a null image, and the entry then has no
        // picture.
        const int imageIndex = item->ImageIndex >= 0 ? item->ImageIndex : (action ? action->ImageIndex : -1);
        QImage image;
        if (imageIndex >= 0 && popup && !popup->Images.isEmpty())
            image = popup->Images.value(imageIndex);
        else if (!item->Bitmap.isNull())
            image = item->Bitmap;
        if (!image.isNull()) {
            d.Bitmap = pngOf(image);
            m_bitmaps.append(d.Bitmap);
        }
        // A refused insertion ends this level only; an outer level goes on with its next item.
        if (!menu->insertItem(position, d))
            return;
        ++position;
    }
}

HRESULT TSxContextMenu::QueryContextMenu(TShellMenu *menu, std::uint32_t indexMenu, std::uint32_t idCmdFirst,
                                         std::uint32_t, std::uint32_t flags)
{
    m_ownerWindow = 0;
    if (!m_menu)
        return ShellResult::NotImplemented;
    // For these queries no entries are added, as the shell wants only a default action or verbs.
    if (flags & (ShellMenu::FlagDefaultOnly | ShellMenu::FlagVerbsOnly))
        return ShellResult::Ok;
    if (!menu)
        return ShellResult::InvalidArgument;
    try {
        // The numbering starts again from zero. OnPopup follows before the insertion, so a module
        // can still build, hide or change its items for the current selection.
        m_commands.clear();
        if (m_menu->OnPopup)
            m_menu->OnPopup(m_menu);
        int position = int(indexMenu);
        if (OnGetMenuPosition)
            OnGetMenuPosition(this, menu->count(), position);
        // A handler may ask for a position outside the menu. In a menu of 5 entries, 9 becomes 5
        // (the end) and -1 becomes 0.
        position = qBound(0, position, menu->count());
        InsertItems(menu, m_menu->Items(), position, idCmdFirst, true);
        return ShellResult::MakeSuccess(std::uint16_t(m_commands.size() + position + 1));
    } catch (...) {
        return ShellResult::Fail;
    }
}

HRESULT TSxContextMenu::InvokeCommand(const TShellInvokeInfo &info)
{
    // Commands are accepted by number only, not by verb name.
    if (info.Verb)
        return ShellResult::Fail;
    // The number counts from idCmdFirst, so it is directly the index in m_commands. The signed
    // 64-bit value lets the range check work for both ends.
    const qint64 command = qint64(info.Command);
    if (command < 0 || command >= m_commands.size())
        return ShellResult::Fail;
    try {
        // Set before any handler runs, so that commands can ask OwnerWindow() for the parent of
        // their dialogs.
        m_ownerWindow = info.Window;
        // Before anything is read or written: the folders and files of its own, all that
        // stands in the way in one box.
        if (const QString refused = TRegZelvar::OwnFilesRefusal(QStringLiteral("Zelvar 2 Shell Extension"));
            !refused.isEmpty()) {
            MessageService::ShowError(refused);
            return ShellResult::Fail;
        }
        TSxMenuItem *item = m_commands.at(command);
        if (OnInvokeCommand)
            OnInvokeCommand(item, info);
        // A file class item first clicks like any other item; then its second callback receives
        // this menu too, and through it the selection.
        if (auto *fileClassItem = qobject_cast<TSxFileClassMenuItem *>(item)) {
            fileClassItem->Click();
            if (fileClassItem->OnClickFileClass)
                fileClassItem->OnClickFileClass(fileClassItem, this);
        } else {
            item->Click();
        }
        return ShellResult::Ok;
    } catch (const ESxCommandFailed &) {
        // The command said why already.
        return ShellResult::Fail;
    } catch (const ERegistryException &e) {
        MessageService::ShowError(SettingsFailureText(QStringLiteral("Zelvar 2 Shell Extension"), e));
        return ShellResult::Fail;
    } catch (const std::exception &e) {
        MessageService::ShowError(QStringLiteral("The command could not be carried out:\r\r") +
                                  QString::fromLocal8Bit(e.what()));
        return ShellResult::Fail;
    } catch (...) {
        // Anything not derived from std::exception ends here, so that no exception leaves the call
        // into the shell.
        MessageService::ShowError(QStringLiteral("The command could not be carried out because of an "
                                                 "unexpected error."));
        return ShellResult::Fail;
    }
}

HRESULT TSxContextMenu::GetCommandString(std::uintptr_t command, std::uint32_t type, std::uint32_t *,
                                         char *buffer, std::uint32_t size)
{
    // The number is checked against the last numbering, as in InvokeCommand; other string types
    // than the ANSI help text are refused.
    if (type != ShellMenu::HelpTextA || command >= std::uintptr_t(m_commands.size()))
        return ShellResult::InvalidArgument;
    if (!buffer || size == 0)
        return ShellResult::Ok;
    const QByteArray text = m_commands.at(qsizetype(command))->LongHint().toLocal8Bit();
    // One byte is kept for the closing zero. With size 5, "Packs files" is cut to "Pack" plus the
    // zero. The size of 0 was turned away above, so size - 1 cannot wrap around.
    const std::size_t n = std::min<std::size_t>(std::size_t(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = '\0';
    return ShellResult::Ok;
}

HRESULT TSxContextMenu::HandleMenuMsg(std::uint32_t, std::uintptr_t, std::intptr_t)
{
    return ShellResult::Ok;
}

// Acts only when a popup is about to open; for that message wParam carries the popup menu.
HRESULT TSxContextMenu::HandleMenuMsg2(std::uint32_t message, std::uintptr_t wParam, std::intptr_t,
                                       std::intptr_t *)
{
    if (message != ShellMenu::InitMenuPopup)
        return ShellResult::Ok;
    auto *sub = reinterpret_cast<TShellMenu *>(wParam);
    // An empty menu, or one whose first entry carries no item, is not handled.
    if (!sub || sub->count() == 0 || !sub->item(0).Data)
        return ShellResult::Ok;
    try {
        auto *first = static_cast<TSxMenuItem *>(sub->item(0).Data);
        // Opening a submenu counts as a click on its parent item, which gives the module a chance
        // to update the children. RefreshItems has to follow, as it copies the changed states into
        // the entries.
        if (TSxMenuItem *parent = first->Parent())
            parent->Click();
        RefreshItems(sub);
    } catch (...) {
        // The shell gets no failure for a menu message.
    }
    return ShellResult::Ok;
}

// Rewrites state, type and text of the existing entries in place and stops at the first one
// without an item. Children added or removed meanwhile do not show up, and the numbers in
// m_commands stay as they were.
void TSxContextMenu::RefreshItems(TShellMenu *menu)
{
    for (int position = 0; position < menu->count() && menu->item(position).Data; ++position) {
        TShellMenuItem &current = menu->item(position);
        const TShellMenuItem fresh = Describe(static_cast<TSxMenuItem *>(current.Data));
        current.State = fresh.State;
        current.Type = fresh.Type;
        current.Text = fresh.Text;
    }
}

void TSxContextMenu::RegisterFileType(const QString &className, bool doRegister)
{
    TSxShellLink::RegisterFileType(className, doRegister);
    // Built after the base call from the FileType that then holds. For "Folder" and an
    // ExtensionName "Pack" it is "Folder\shellex\ContextMenuHandlers\Pack".
    const QString handlerKey = FileType + QStringLiteral("\\shellex\\ContextMenuHandlers\\") + ExtensionName;
    const QString clsidKey = QStringLiteral("CLSID\\") + CLSIDText();
    if (doRegister) {
        // The default value links the file type to this class id. Without it the shell would not
        // find the handler, so a failure here throws and ends the registration.
        if (!SxRegistry::WriteDefault(handlerKey, CLSIDText()))
            throw ESxError(QStringLiteral("Registration failed"));
        // Only the top-level items are looked at; a default item inside a submenu does not count.
        bool hasDefault = false;
        if (m_menu)
            for (const TSxMenuItem *item : m_menu->Items()->Items())
                hasDefault = hasDefault || item->Default;
        if (hasDefault)
            SxRegistry::CreateKey(clsidKey + QStringLiteral("\\ShellEx\\MayChangeDefaultMenu"));
        // The approval list's mirror in the user's hive; a failure here is not reported.
        try {
            RegistryKey approved;
            if (approved.openKey(SxRegistry::ApprovedKey(), true))
                approved.writeString(CLSIDText(), ExtensionName);
        } catch (const ERegistryException &) {
        }
    } else {
        // Removal goes from the inside out, because a key with subkeys is not deleted. The two
        // container keys may hold other handlers as well, so they go only when empty.
        SxRegistry::DeleteKey(handlerKey);
        SxRegistry::DeleteEmptyKey(FileType + QStringLiteral("\\shellex\\ContextMenuHandlers"));
        SxRegistry::DeleteEmptyKey(FileType + QStringLiteral("\\shellex"));
        SxRegistry::DeleteKey(clsidKey + QStringLiteral("\\ShellEx\\MayChangeDefaultMenu"));
        SxRegistry::DeleteKey(clsidKey + QStringLiteral("\\ShellEx"));
        SxRegistry::DeleteKey(clsidKey);
        RegistryKey approved;
        if (approved.openKey(SxRegistry::ApprovedKey(), false))
            approved.deleteValue(CLSIDText());
    }
}
