// A user who meets the suite in the file manager first: the main program never ran on the
// account, so there are no settings and no library. The add sets both up as the main
// program's first start does, and the files go in; where that cannot be done, one message
// says that the main program must be started once to make the library.
#include "ShellAddTestSupport.h"

#include "ZvShellExtGlobalUnit.h"
#include "ZvSxModuleUnit.h"

#include "database/DatabaseTestSupport.h"
#include "database/addfiles/AddFilesSupport.h"
#include "foundation/core/MessageService.h"
#include "platform/AppFolders.h"

#include <QScopeGuard>

namespace {

class ShellFirstUse : public shellexttest::ShellExtTest {
protected:
    void SetUp() override
    {
        ShellExtTest::SetUp();
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
    void TearDown() override
    {
        MessageService::setHandler({});
        ShellExtTest::TearDown();
    }
    QString song(const QString &name, const QByteArray &title)
    {
        return file(name, addfiles::mp3(addfiles::Tags("Artist", title, "First Album", "2001", "1")));
    }

    QStringList Messages;
};

} // namespace

TEST_F(ShellFirstUse, AnAddOnAnAccountTheMainProgramNeverSetUpMakesTheLibraryAndGoesOn)
{
    ASSERT_FALSE(QFileInfo::exists(KeyStore::hiveFile(RegistryHive::CurrentUser)));
    song(QStringLiteral("one.mp3"), "One");
    song(QStringLiteral("two.mp3"), "Two");

    // The user makes a library and a volume for the files, then goes on.
    bool wizardShown = false;
    shellexttest::TNextUntilClosed next;
    next.OnFirstPage = [&wizardShown](TZvShellExtAddToDBWizardDialog &wizard) {
        wizardShown = true;
        TZvShellExtDataModule &data = wizard.Data();
        data.AddLibrary(QStringLiteral("Music"));
        const int library = data.GetLibraryIdByName(QStringLiteral("Music"));
        data.AddVolume(library, QStringLiteral("Disk"), 0);
        wizard.SetLibraryVolume(library, data.GetVolumeIdByName(library, QStringLiteral("Disk")));
    };
    TZvSxModule module;
    module.FoldersSxContextMenu->SelectedNames = {Files};
    try {
        module.actAddToDatabaseDirectoryExecute();
    } catch (const ESxCommandFailed &e) {
        ADD_FAILURE() << "the command failed: " << qPrintable(e.message());
    }

    EXPECT_TRUE(wizardShown);
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join(QStringLiteral("\n----\n")));
    // The library the main program's first start makes, in use from now on for both.
    KeyStore::resetCache();
    const QString library = AppFolders::dataFolder(QStringLiteral("Zelvar2")) + QStringLiteral("/dbe.zdf");
    EXPECT_EQ(QDir::cleanPath(ReadRecentDatabase()).toStdString(), library.toStdString());
    ASSERT_TRUE(QFileInfo(library).isFile());
    dbtest::Peek peek(library, QStringLiteral("first use"));
    ASSERT_TRUE(peek.ok());
    EXPECT_EQ(peek.scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 2);
    EXPECT_EQ(peek.scalar(QStringLiteral("SELECT group_concat(title, ',') FROM (SELECT title FROM tblDetail "
                                         "ORDER BY title)"))
                  .toString(),
              QStringLiteral("One,Two"));
}

// Without the installation's settings for every user nothing can be set up here: one
// message says that the main program must be started once, and nothing is made.
TEST_F(ShellFirstUse, WhereTheAccountCannotBeSetUpTheMainProgramIsToBeStartedOnce)
{
    song(QStringLiteral("one.mp3"), "One");
    qputenv("ZV_HKLM_FILE", QFile::encodeName(Home->file(QStringLiteral("no-installation/machine.zks"))));
    KeyStore::resetCache();
    const auto restore = qScopeGuard([] {
        qunsetenv("ZV_HKLM_FILE");
        KeyStore::resetCache();
    });

    TZvSxModule module;
    module.FoldersSxContextMenu->SelectedNames = {Files};
    EXPECT_THROW(module.actAddToDatabaseDirectoryExecute(), ESxCommandFailed);

    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join(QStringLiteral("\n----\n")));
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Start Zelvar 2 once to make the library"))) << qPrintable(Messages[0]);
    EXPECT_FALSE(QFileInfo::exists(AppFolders::dataFolder(QStringLiteral("Zelvar2")) + QStringLiteral("/dbe.zdf")));
}
