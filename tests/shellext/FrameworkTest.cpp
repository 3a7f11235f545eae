// The framework in process: command numbering, dispatch, help texts, the module
// per thread and class ids.

#include "ShellExtTestSupport.h"

#include "shellext/SxContextMenu.h"
#include "shellext/ZvShellExtGlobalUnit.h"
#include "shellext/ZvSxModuleUnit.h"

#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// Drives the menu framework inside the test process, with a TShellMenu in the place of the file
// manager's menu. TTestMenu builds a small item tree with invisible items among the visible ones,
// hands it to a handler and logs clicks. Tests that use it call QueryContextMenu first, which
// fills the shell menu and numbers the items; InvokeCommand, GetCommandString and HandleMenuMsg2
// then refer to what that call set up. The later tests leave the tree and check class ids, the
// module kept per thread, the fixed texts and the audio file name test.
struct TTestMenu {
    // Declared first because the popup and the handler are built with its address, and members are
    // made in declaration order.
    TSxModule Owner;
    TSxPopupMenu *Popup = new TSxPopupMenu(&Owner);
    TSxContextMenu *Handler = new TSxContextMenu(&Owner);
    TSxMenuItem *Top = nullptr;
    TSxMenuItem *First = nullptr;
    TSxMenuItem *Second = nullptr;
    QStringList Clicked;

    TTestMenu()
    {
        Top = Popup->Items()->Add(new TSxMenuItem);
        Top->Caption = QStringLiteral("Top");
        // An invisible item with a visible child: the whole branch must stay out of the menu and
        // take no command number.
        auto *hidden = Popup->Items()->Add(new TSxMenuItem);
        hidden->Caption = QStringLiteral("Hidden");
        hidden->Visible = false;
        hidden->Add(new TSxMenuItem)->Caption = QStringLiteral("Under hidden");
        First = Top->Add(new TSxMenuItem);
        First->Caption = QStringLiteral("First");
        First->Hint = QStringLiteral("Short|Long help");
        // Stands between First and Second, so a number wasted on it would show as 103 instead of
        // 102 for Second.
        auto *invisible = Top->Add(new TSxMenuItem);
        invisible->Caption = QStringLiteral("Invisible");
        invisible->Visible = false;
        Second = Top->Add(new TSxMenuItem);
        Second->Caption = QStringLiteral("Second");
        // The handlers keep this object's address, so a TTestMenu must stay where it was built
        // while its items can be clicked.
        for (TSxMenuItem *item : {Top, First, Second})
            item->OnClick = [this](TSxMenuItem *sender) { Clicked << sender->Caption; };
        Handler->SetContextMenu(Popup);
    }
};

} // namespace

TEST(ShellExtFramework, ATopItemWithTwoChildrenIsNumberedDepthFirst)
{
    TTestMenu t;
    TShellMenu shell;
    const HRESULT hr = t.Handler->QueryContextMenu(&shell, 0, 100, 200, ShellMenu::FlagNormal);
    ASSERT_TRUE(ShellResult::Succeeded(hr));
    // The code is the insertion position plus the commands used plus one: 0 + 3 + 1 = 4.
    EXPECT_EQ(ShellResult::Code(hr), 4);
    ASSERT_EQ(shell.count(), 1);
    EXPECT_EQ(shell.item(0).Text, QStringLiteral("Top"));
    EXPECT_EQ(shell.item(0).Id, 100u);
    ASSERT_TRUE(shell.item(0).SubMenu);
    const TShellMenu &sub = *shell.item(0).SubMenu;
    ASSERT_EQ(sub.count(), 2);
    EXPECT_EQ(sub.item(0).Text, QStringLiteral("First"));
    EXPECT_EQ(sub.item(0).Id, 101u);
    EXPECT_EQ(sub.item(1).Text, QStringLiteral("Second"));
    EXPECT_EQ(sub.item(1).Id, 102u);
    EXPECT_EQ(t.Handler->Commands().size(), 3);

    // Invoking by command number clicks the item.
    TShellInvokeInfo info;
    // Command is the offset from the first id, not the id itself: 2 means the item shown with id
    // 102.
    info.Command = 2;
    EXPECT_EQ(t.Handler->InvokeCommand(info), ShellResult::Ok);
    EXPECT_EQ(t.Clicked, QStringList{QStringLiteral("Second")});
}

TEST(ShellExtFramework, TheResultCountsTheInsertionPosition)
{
    TTestMenu t;
    TShellMenu shell;
    // Three items already there put position 2 inside the menu, so the test sees both the offset
    // in the result and the place of the new item.
    for (int i = 0; i < 3; ++i)
        shell.insertItem(i, TShellMenuItem{});
    const HRESULT hr = t.Handler->QueryContextMenu(&shell, 2, 1, 200, ShellMenu::FlagNormal);
    EXPECT_EQ(ShellResult::Code(hr), 3 + 2 + 1);
    EXPECT_EQ(shell.item(2).Text, QStringLiteral("Top"));
    // Default-only and verbs-only requests add nothing.
    TShellMenu other;
    EXPECT_EQ(t.Handler->QueryContextMenu(&other, 0, 1, 200, ShellMenu::FlagDefaultOnly), ShellResult::Ok);
    EXPECT_EQ(other.count(), 0);
}

TEST(ShellExtFramework, BadCommandsAndThrowingHandlersFail)
{
    TTestMenu t;
    TShellMenu shell;
    t.Handler->QueryContextMenu(&shell, 0, 1, 200, ShellMenu::FlagNormal);
    struct TCase {
        const char *what;
        TShellInvokeInfo info;
    };
    TShellInvokeInfo beyond;
    // Commands run from 0 to 2 here, so 3 is the first number without an item.
    beyond.Command = 3;
    TShellInvokeInfo huge;
    // Would turn into -1 if it were taken as a signed number, and so pass a check of the upper
    // bound alone.
    huge.Command = 0xFFFFFFFFu;
    TShellInvokeInfo verb;
    verb.Verb = QStringLiteral("open");
    for (const TCase &c : {TCase{"beyond the list", beyond}, TCase{"huge", huge}, TCase{"text verb", verb}})
        EXPECT_EQ(t.Handler->InvokeCommand(c.info), ShellResult::Fail) << c.what;
    EXPECT_TRUE(t.Clicked.isEmpty());

    // The exception has to end inside InvokeCommand and come back as a failure code; if it
    // escaped, this test would fail.
    t.Second->OnClick = [](TSxMenuItem *) { throw std::runtime_error("boom"); };
    TShellInvokeInfo second;
    second.Command = 2;
    EXPECT_EQ(t.Handler->InvokeCommand(second), ShellResult::Fail);
}

TEST(ShellExtFramework, HelpTextIsCutToTheBuffer)
{
    TTestMenu t;
    TShellMenu shell;
    t.Handler->QueryContextMenu(&shell, 0, 1, 200, ShellMenu::FlagNormal);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Five bytes hold "Long" and its terminator in places 0 to 4, so the filler at place 5 shows
    // that nothing was written beyond the given size. The text is the part of the hint behind the
    // bar.
    ASSERT_EQ(t.Handler->GetCommandString(1, ShellMenu::HelpTextA, nullptr, buffer, 5), ShellResult::Ok);
    EXPECT_STREQ(buffer, "Long");
    EXPECT_EQ(buffer[5], 'x');
    ASSERT_EQ(t.Handler->GetCommandString(1, ShellMenu::HelpTextA, nullptr, buffer, 16), ShellResult::Ok);
    EXPECT_STREQ(buffer, "Long help");
    EXPECT_EQ(t.Handler->GetCommandString(1, 0 /* verb */, nullptr, buffer, 16),
              ShellResult::InvalidArgument);
    EXPECT_EQ(t.Handler->GetCommandString(3, ShellMenu::HelpTextA, nullptr, buffer, 16),
              ShellResult::InvalidArgument);
}

TEST(ShellExtFramework, OpeningASubMenuClicksItsParentAndRereadsTheChildren)
{
    TTestMenu t;
    TShellMenu shell;
    t.Handler->QueryContextMenu(&shell, 0, 1, 200, ShellMenu::FlagNormal);
    t.Top->OnClick = [&t](TSxMenuItem *) {
        t.First->Checked = true;
        t.Second->Caption = QStringLiteral("Renamed");
    };
    // The handler gets the submenu's address as the message parameter and must find Top from it.
    // The same pointer is read after the call, so the open menu has to be refreshed in place.
    TShellMenu *sub = shell.item(0).SubMenu.get();
    EXPECT_EQ(t.Handler->HandleMenuMsg2(ShellMenu::InitMenuPopup, reinterpret_cast<std::uintptr_t>(sub), 0,
                                        nullptr),
              ShellResult::Ok);
    EXPECT_TRUE(sub->item(0).State & ShellMenu::StateChecked);
    EXPECT_EQ(sub->item(1).Text, QStringLiteral("Renamed"));
}

TEST(ShellExtFramework, AHandlerWithoutMenuAddsNothing)
{
    TSxModule owner;
    TSxContextMenu handler(&owner);
    TShellMenu shell;
    EXPECT_EQ(handler.QueryContextMenu(&shell, 0, 1, 200, ShellMenu::FlagNormal),
              ShellResult::NotImplemented);
    EXPECT_EQ(shell.count(), 0);
}

TEST(ShellExtFramework, ABadClassIdTextRaises)
{
    TSxModule owner;
    TSxContextMenu handler(&owner);
    // In turn: no text, plain words, a last group one digit short, and a well-formed id without
    // its braces.
    for (const char *bad :
         {"", "not a guid", "{991A7984-AEDE-485E-BB56-7E5DD40F3A1}", "991A7984-AEDE-485E-BB56-7E5DD40F3A11"})
        EXPECT_THROW(handler.SetCLSID(QLatin1String(bad)), ESxError) << bad;
    // Lower case is accepted, but the id is given back in upper case.
    handler.SetCLSID(QStringLiteral("{991a7984-aede-485e-bb56-7e5dd40f3a11}"));
    EXPECT_EQ(handler.CLSIDText(), QStringLiteral("{991A7984-AEDE-485E-BB56-7E5DD40F3A11}"));
}

TEST(ShellExtFramework, TwoMenusOnOneThreadGetASecondModule)
{
    zvtest::ScopedHome home;
    ASSERT_TRUE(SxComServer::RegisterSxModuleFactories(TZvSxModule::ModuleClass()));
    TSxComObjectFactory *factory = SxComServer::FindFactory(TZvSxModule::FilesCLSID);
    ASSERT_NE(factory, nullptr);

    void *a = nullptr;
    void *b = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, ShellIID::ContextMenu3, &a), ShellResult::Ok);
    // The lookup ignores case: this spelling and the one used below both name the same module
    // class.
    TSxModule *firstModule = FindThreadModule(QStringLiteral("tzvsxmodule"));
    ASSERT_EQ(factory->CreateInstance(nullptr, ShellIID::ContextMenu3, &b), ShellResult::Ok);
    TSxModule *newest = FindThreadModule(QStringLiteral("TZvSxModule"));
    ASSERT_NE(a, b);
    EXPECT_NE(firstModule, newest);
    // A void pointer may only be cast back to the interface it was asked for; the dynamic cast
    // then goes across to the component that implements it.
    auto *menuB = static_cast<IShellContextMenu3 *>(b);
    auto *componentB = dynamic_cast<TSxContextMenu *>(menuB);
    ASSERT_NE(componentB, nullptr);
    EXPECT_EQ(componentB->parent(), newest);
    EXPECT_EQ(TSxComObject::LiveObjects(), 2);
    // Two menus are still held, so the server must refuse to unload until both have been released.
    EXPECT_EQ(SxComServer::CanUnloadNow(), ShellResult::False);
    static_cast<IShellContextMenu3 *>(a)->Release();
    menuB->Release();
    EXPECT_EQ(SxComServer::CanUnloadNow(), ShellResult::Ok);

    // A request on another thread gets that thread's own module.
    TSxModule *other = nullptr;
    // The join comes before the result is read, so the two threads never touch the variable at
    // once. The pointer is compared and not followed, as the thread has ended by then.
    std::thread([&] {
        void *c = nullptr;
        if (factory->CreateInstance(nullptr, ShellIID::ShellExtInit, &c) == ShellResult::Ok) {
            other = FindThreadModule(QStringLiteral("TZvSxModule"));
            static_cast<IShellExtensionInit *>(c)->Release();
        }
    }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, newest);
    SxComServer::Shutdown();
}

TEST(ShellExtFramework, FixedTextsAndTheirFallbacks)
{
    struct TCase {
        void (*getter)(int, QString &);
        int id;
        const char *text;
    };
    // A number without a text yields the getter's own name and a colon, as 99, 3 and 16 do here;
    // 15 still has a text.
    const TCase cases[] = {
        {&TZvShellExtGlobal::GetMiscString, 99, "GetMiscString: "},
        {&TZvShellExtGlobal::GetMiscString, 76, "%d albums, %d without a picture"},
        {&TZvShellExtGlobal::GetMiscString, 27, "Libraries/Volumes"},
        {&TZvShellExtGlobal::GetAddToDBString, 13, "Adding item %d of %d to the database."},
        {&TZvShellExtGlobal::GetAddToDBString, 3, "GetAddToDBString: "},
        {&TZvShellExtGlobal::GetAlbumViewString, 15, "Various Artists"},
        {&TZvShellExtGlobal::GetAlbumViewString, 16, "GetAlbumViewString: "},
    };
    for (const TCase &c : cases) {
        QString text;
        c.getter(c.id, text);
        EXPECT_EQ(text, QLatin1String(c.text)) << c.id;
    }
    const QList<QImage> images = TZvShellExtGlobal::MenuImages();
    ASSERT_EQ(images.size(), 3);
    for (const QImage &image : images)
        EXPECT_EQ(image.size(), QSize(13, 13));
}

TEST(ShellExtFramework, AudioFileTest)
{
    for (const char *yes : {"a.mp3", "/x/B.MP2", "c.mp+", "d.Mpc", "e.ogg", "f.WMA"})
        EXPECT_TRUE(IsShellAudioFile(QLatin1String(yes))) << yes;
    // Only the last extension of the file name itself counts: a folder called x.mp3, a bare "mp3"
    // and a further .bak do not qualify.
    for (const char *no : {"a.txt", "mp3", "/x.mp3/readme", "a.flac", "a.mp3.bak"})
        EXPECT_FALSE(IsShellAudioFile(QLatin1String(no))) << no;
}
