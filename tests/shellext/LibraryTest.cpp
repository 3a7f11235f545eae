// The built library as a host loads it: its exports and the menus it offers.

#include "ShellExtTestSupport.h"

#include "platform/ShellMenuHost.h"

#include <QLibrary>

namespace {

// Loads the built extension library through its exported C entry points and checks what a shell
// host would get from it. The fixture loads the library and resolves DllGetClassObject before each
// test body; menuFor then goes from class object to factory, handler, initialisation with file
// names, and finally the menu query. The tests compare the resulting menu tree, its ids and the
// returned code for folders, single files and mixed selections.
const QUuid kFoldersId{"{991A7984-AEDE-485E-BB56-7E5DD40F3A11}"};
const QUuid kFilesId{"{00EF5803-323C-43C3-AAD5-FBCFFD5E65E1}"};

class ShellExtLibraryTest : public shellexttest::ShellExtTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the scratch home and the Files folder that
        // the tests put their files in.
        ShellExtTest::SetUp();
        Library.setFileName(shellexttest::libraryFile());
        // A fatal failure here keeps the test body from running, so no test calls through an
        // unresolved pointer.
        ASSERT_TRUE(Library.load()) << qPrintable(Library.errorString());
        GetClassObject = reinterpret_cast<TDllGetClassObjectProc>(Library.resolve("DllGetClassObject"));
        ASSERT_NE(GetClassObject, nullptr);
    }

    // Right-click on names: the menu the handler adds, or the failure code.
    HRESULT menuFor(const QUuid &clsid, const QStringList &names, TShellMenu &menu, std::uint32_t index = 0)
    {
        void *object = nullptr;
        EXPECT_EQ(GetClassObject(&clsid, &ShellIID::ClassFactory, &object), ShellResult::Ok);
        auto *factory = static_cast<IShellClassFactory *>(object);
        void *handler = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, ShellIID::ShellExtInit, &handler), ShellResult::Ok);
        auto *init = static_cast<IShellExtensionInit *>(handler);
        TShellDataObject data;
        data.FileDrop = names;
        EXPECT_EQ(init->Initialize(std::nullopt, &data, QString()), ShellResult::Ok);
        void *menuObject = nullptr;
        EXPECT_EQ(init->QueryInterface(ShellIID::ContextMenu, &menuObject), ShellResult::Ok);
        auto *contextMenu = static_cast<IShellContextMenu *>(menuObject);
        // Ids may run from 1 to 0x7FFF, and that 1 is where the ids checked in the file menu test
        // start.
        const HRESULT hr = contextMenu->QueryContextMenu(&menu, index, 1, 0x7FFF, ShellMenu::FlagNormal);
        // The two interface pointers were obtained separately, so each gets its own release, both
        // before data goes out of scope.
        contextMenu->Release();
        init->Release();
        return hr;
    }

    // Lists one level only, without descending into submenus; a separator shows as "-" and keeps
    // its position.
    static QStringList texts(const TShellMenu &menu)
    {
        QStringList list;
        for (int i = 0; i < menu.count(); ++i)
            list << (menu.item(i).isSeparator() ? QStringLiteral("-") : menu.item(i).Text);
        return list;
    }

    // Destroying a QLibrary does not unload the file, so the code stays mapped for later tests in
    // the same process.
    QLibrary Library;
    TDllGetClassObjectProc GetClassObject = nullptr;
};

} // namespace

TEST_F(ShellExtLibraryTest, TheFourEntryPointsResolve)
{
    for (const char *name :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(Library.resolve(name), nullptr) << name;
    auto canUnload = reinterpret_cast<TDllCanUnloadNowProc>(Library.resolve("DllCanUnloadNow"));
    // Asked before this test has requested any object from the library.
    EXPECT_EQ(canUnload(), ShellResult::Ok);
    const QUuid unknown = QUuid::createUuid();
    void *object = nullptr;
    EXPECT_EQ(GetClassObject(&unknown, &ShellIID::ClassFactory, &object), ShellResult::ClassNotAvailable);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ShellExtLibraryTest, AFolderGetsTheProductItemWithTwoActionsAtTheTop)
{
    TShellMenu menu;
    // Three blank entries and a requested index of 2 show that the product item lands at position
    // 0 whatever index the host passes.
    for (int i = 0; i < 3; ++i)
        menu.insertItem(i, TShellMenuItem{});
    const HRESULT hr = menuFor(kFoldersId, {Files}, menu, 2);
    ASSERT_TRUE(ShellResult::Succeeded(hr));
    // Three entries, the product item and its two actions, give a code of 4.
    EXPECT_EQ(ShellResult::Code(hr), 3 + 0 + 1);
    EXPECT_EQ(menu.item(0).Text, QStringLiteral("Zelvar 2"));
    EXPECT_FALSE(menu.item(0).Bitmap.isEmpty());
    ASSERT_TRUE(menu.item(0).SubMenu);
    EXPECT_EQ(texts(*menu.item(0).SubMenu), (QStringList{QStringLiteral("Add to Database..."),
                                                         QStringLiteral("Add to Database (recurse)...")}));
}

TEST_F(ShellExtLibraryTest, AFileOrAMissingFolderGetsNoFolderMenu)
{
    const QString song = file(QStringLiteral("b.mp3"), shellexttest::mp3WithRatings({}));
    // One name exists but is a file, the other does not exist at all; both must leave the menu
    // empty.
    for (const QString &name : {song, Files + QStringLiteral("/missing")}) {
        TShellMenu menu;
        EXPECT_EQ(menuFor(kFoldersId, {name}, menu), ShellResult::NotImplemented) << qPrintable(name);
        EXPECT_EQ(menu.count(), 0);
    }
}

TEST_F(ShellExtLibraryTest, OnlyTheFirstFileDecidesTheFileMenu)
{
    const QString text = file(QStringLiteral("a.txt"), "text");
    const QString song = file(QStringLiteral("b.mp3"), shellexttest::mp3WithRatings({}));
    TShellMenu none;
    // The song in second place does not rescue the selection; the same pair reversed gets the full
    // menu below.
    EXPECT_EQ(menuFor(kFilesId, {text, song}, none), ShellResult::NotImplemented);
    EXPECT_EQ(none.count(), 0);

    TShellMenu menu;
    const HRESULT hr = menuFor(kFilesId, {song, text}, menu);
    ASSERT_TRUE(ShellResult::Succeeded(hr));
    // The last id is 10, so the code is 11.
    EXPECT_EQ(ShellResult::Code(hr), 10 + 0 + 1);
    // Fatal on mismatch, since the next line dereferences the first item's submenu.
    ASSERT_EQ(texts(menu), QStringList{QStringLiteral("Zelvar 2")});
    const TShellMenu &top = *menu.item(0).SubMenu;
    EXPECT_EQ(texts(top), (QStringList{QStringLiteral("Add to Database..."), QStringLiteral("Rating")}));
    ASSERT_TRUE(top.item(1).SubMenu);
    EXPECT_EQ(texts(*top.item(1).SubMenu),
              (QStringList{QStringLiteral("Awesome"), QStringLiteral("Very Good"), QStringLiteral("Good"),
                           QStringLiteral("Poor"), QStringLiteral("Bad"), QStringLiteral("-"),
                           QStringLiteral("No Rating")}));
    // Depth-first: the product item, its first action, "Rating", then the levels.
    EXPECT_EQ(menu.item(0).Id, 1u);
    EXPECT_EQ(top.item(0).Id, 2u);
    EXPECT_EQ(top.item(1).Id, 3u);
    EXPECT_EQ(top.item(1).SubMenu->item(0).Id, 4u);
    // The separator uses up an id too: the levels take 4 to 8, the separator 9 and "No Rating" 10.
    EXPECT_EQ(top.item(1).SubMenu->item(6).Id, 10u);
}
