// The file-rename wizard through its command over library rows, in its copy mode
// (the default) and its move mode: what lands on disk, in the list and in the library.
#include "mainwindow/commands/FileCommandsSupport.h"

#include "database/addfiles/AddFilesSupport.h"

#include "tools/RenameWizardDriver.h"
#include "tools/gui/InstallTagTools.h"

#include <QComboBox>
#include <QRadioButton>
#include <QStandardItemModel>

using namespace commandtest;

namespace {

class RenameWizardDatabaseTest : public LibraryCommandTest {
protected:
    void SetUp() override
    {
        LibraryCommandTest::SetUp();
        InstallTagTools();
        Main->ViewKind = 2;
        m_management = std::make_unique<ManagementOverLibrary>(Library->DBEConnection(), m_home->path());
        ZvGlobal()->SetMainForm(Main.get());
        m_volume =
            Library->DBEConnection().Scalar(QStringLiteral("SELECT min(alias_id) FROM tblAliases")).toInt();
    }
    void TearDown() override
    {
        ZvGlobal()->SetMainForm(nullptr);
        m_management.reset();
        LibraryCommandTest::TearDown();
    }

    // A stored file that holds MPEG audio, its list row on the library's volume.
    qint64 addSong(const QString &name, const QByteArray &title)
    {
        const qint64 id = addStored(name);
        EXPECT_TRUE(zvtest::writeAll(path(name), addfiles::mp3({"Abba", title, "Hits", "1976", "1"})));
        model()->ItemData(model()->index(model()->rowCount() - 1, 0))->AliasId = m_volume;
        return id;
    }

    // Runs the wizard with a new template of one file-name level; each file gets
    // the name typed into the preview (beside its file).
    void runWizard(bool move, const QStringList &typed, QStringList *actionTexts = nullptr)
    {
        bool driven = false;
        whenShown<TFileRenameWizardDialog>([&](TFileRenameWizardDialog *wizard) {
            renamewizardtest::FinishWithTypedNames(wizard, move, typed, actionTexts);
            driven = true;
        });
        run("actFRWizard");
        ASSERT_TRUE(driven) << texts().join('\n').toStdString();
    }

    QString volumeOf(const QString &fullName)
    {
        const QFileInfo info(fullName);
        return Library->DBEConnection()
            .Scalar(QStringLiteral("SELECT alias_id FROM tblDetail WHERE path = ? AND filename = ?"),
                    {info.absolutePath(), info.fileName()})
            .toString();
    }

    std::unique_ptr<ManagementOverLibrary> m_management;
    int m_volume = 0;
};

// Copying keeps every original with its library row and its list row; each copy
// is a file of its own, with its own row on its original's volume.
TEST_F(RenameWizardDatabaseTest, CopiesGetRowsOfTheirOwnAndTheOriginalsKeepTheirs)
{
    const qint64 a = addSong(QStringLiteral("a.mp3"), "Waterloo");
    const qint64 b = addSong(QStringLiteral("b.mp3"), "SOS");
    const QByteArray aBytes = zvtest::readAll(path(QStringLiteral("a.mp3")));
    QStringList actions;
    runWizard(false, {QStringLiteral("Waterloo.mp3"), QStringLiteral("SOS.mp3")}, &actions);

    // What the preview said is what happened.
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Copy"), QStringLiteral("Copy"), QStringLiteral("Copy")}));
    EXPECT_EQ(zvtest::readAll(path(QStringLiteral("a.mp3"))), aBytes);
    EXPECT_EQ(zvtest::readAll(path(QStringLiteral("Waterloo.mp3"))), aBytes);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("b.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("SOS.mp3"))));
    EXPECT_EQ(location(a), m_home->path() + QStringLiteral("|a.mp3"));
    EXPECT_EQ(location(b), m_home->path() + QStringLiteral("|b.mp3"));
    EXPECT_EQ(rowCount(), 4);
    EXPECT_EQ(volumeOf(path(QStringLiteral("Waterloo.mp3"))), QString::number(m_volume));
    EXPECT_EQ(volumeOf(path(QStringLiteral("SOS.mp3"))), QString::number(m_volume));
    EXPECT_EQ(listed(), (QStringList{path(QStringLiteral("a.mp3")), path(QStringLiteral("b.mp3"))}));
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
}

// Moving renames the files: their rows and list rows follow them, and no row is added.
TEST_F(RenameWizardDatabaseTest, MovedFilesTakeTheirRowsAlong)
{
    const qint64 a = addSong(QStringLiteral("a.mp3"), "Waterloo");
    QStringList actions;
    runWizard(true, {QStringLiteral("Waterloo.mp3")}, &actions);
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Rename"), QStringLiteral("Rename")}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Waterloo.mp3"))));
    EXPECT_EQ(location(a), m_home->path() + QStringLiteral("|Waterloo.mp3"));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(listed(), QStringList{path(QStringLiteral("Waterloo.mp3"))});
    EXPECT_TRUE(texts().isEmpty()) << texts().join('\n').toStdString();
}

} // namespace
