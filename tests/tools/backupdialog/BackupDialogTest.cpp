// "Backup..." of the main window as a user runs it: the destination chosen
// through "Browse...", OK, the log in the memo, the closing box and the folder
// remembered for the next time.

#include "mainwindow/mainform/MainFormTestSupport.h"

#include "tools/gui/BackupToolBaseFormUnit.h"
#include "tools/gui/InstallTagTools.h"

#include "controls/FolderDialog.h"
#include "foundation/gui/TitlePanel.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace mainformtest {
namespace {

// Drives the backup window from the main window's actBackup action and checks what the user sees,
// what lands on disk and what the settings keep. The window is modal, so trigger() does not return
// until it closes. Each test therefore queues a zero-delay timer first, and its lambda runs inside
// the modal loop and finds the form as the active modal widget. What the checks need after closing
// is copied into locals of the test, and the driven flag shows that the lambda got to its end.
class BackupDialogTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InstallTagTools();
    }
    void TearDown() override
    {
        ToolFactory().Reset();
        MainFormTest::TearDown();
    }
};

TEST_F(BackupDialogTest, BrowseThenOKBacksUpTellsWhereAndRemembersTheDestination)
{
    create(true);
    const QString destination = m_home->file(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(destination));

    QString memo;
    QString backupFolder;
    QString shownDestination;
    bool driven = false;
    // Must be queued before trigger(), which blocks. A failed ASSERT in the lambda returns from
    // the lambda only, leaving driven false for the check after trigger().
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TBackupToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no backup window";
        EXPECT_EQ(form->StatusMemo->toPlainText(), QStringLiteral("Waiting...\n"));
        // The header's subtitle is not cut off: it wraps within the window's width.
        const TTitlePanel *header = form->ATTitlePanel;
        const QRect room = header->CaptionRect();
        // The height of 100000 is practically no limit, so the result is the height the wrapped
        // text really needs. A single word wider than the room makes the rectangle wider instead,
        // which the width check catches.
        const QRect caption =
            QFontMetrics(header->CaptionFont())
                .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, header->Caption());
        EXPECT_LE(caption.width(), room.width());
        EXPECT_LE(caption.height(), room.height());
        // Nested for the same reason: the click on Browse returns only once the folder dialog has
        // closed, so DestEdit can be read right after it.
        QTimer::singleShot(0, [&] {
            auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
            ASSERT_NE(browser, nullptr) << "no folder dialog";
            EXPECT_TRUE(browser->SelectFolder(destination));
            QTest::mouseClick(browser->OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(form->BrowseButton, Qt::LeftButton);
        shownDestination = form->DestEdit->text();
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
        // Read while the form is still open; the form pointer is not used once trigger() has
        // returned.
        memo = form->StatusMemo->toPlainText();
        backupFolder = form->BackupFolder();
        driven = true;
        // A form left open would keep trigger() from returning.
        if (form->isVisible())
            form->reject();
    });
    Window->Commands()->actBackup->trigger();
    ASSERT_TRUE(driven);

    EXPECT_EQ(QDir::cleanPath(shownDestination), QDir::cleanPath(destination));
    ASSERT_FALSE(backupFolder.isEmpty());
    // The added slash demands a folder inside the destination; a sibling such as "backups2" would
    // not pass.
    EXPECT_TRUE(backupFolder.startsWith(QDir::cleanPath(destination) + QLatin1Char('/')))
        << backupFolder.toStdString();
    const QStringList lines = memo.split(QLatin1Char('\n'));
    for (const QString &line :
         {QStringLiteral("Locating installed software"), QStringLiteral("Initiated - Creating directories"),
          QStringLiteral("  Created dir \"%1\"").arg(backupFolder), QStringLiteral("Registry"),
          QStringLiteral("  Exported \"Zelvar2\\Preferences\""), QStringLiteral("Copying Databases"),
          QStringLiteral("Copying column templates"), QStringLiteral("  Cleaned up preferences"),
          QStringLiteral("All done.")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << memo.toStdString();
    // A newline at the end of the memo would make the last piece empty and fail this check.
    EXPECT_EQ(lines.last(), QStringLiteral("All done."));
    // The name is appended without a separator, so the backup folder has to end in one.
    EXPECT_TRUE(QFileInfo(backupFolder + QStringLiteral("index.zrf")).isFile());
    EXPECT_TRUE(QFileInfo(backupFolder + QStringLiteral("Registry/Preferences.reg")).isFile());

    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Messages.first(),
              QStringLiteral("Your settings, databases and templates were backed up into\r") + backupFolder);
    EXPECT_EQ(QDir::cleanPath(settings().GetRecentBackupPath()), QDir::cleanPath(destination));
}

TEST_F(BackupDialogTest, CancelStoresTheEditedDestinationAndMakesNothing)
{
    create(true);
    // Gives the edit a known start value, so the later check can tell the typed path from the
    // remembered one.
    settings().SetRecentBackupPath(m_home->file(QStringLiteral("old")));
    const QString typed = m_home->file(QStringLiteral("typed"));
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TBackupToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no backup window";
        EXPECT_EQ(form->DestEdit->text(), m_home->file(QStringLiteral("old")));
        // With everything selected, the first key replaces the old path instead of adding to it.
        form->DestEdit->selectAll();
        QTest::keyClicks(form->DestEdit, typed);
        QTest::mouseClick(form->CancelButton, Qt::LeftButton);
        driven = true;
    });
    Window->Commands()->actBackup->trigger();
    ASSERT_TRUE(driven);
    // Compared without cleanPath: the text has to be stored exactly as typed.
    EXPECT_EQ(settings().GetRecentBackupPath(), typed);
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_TRUE(Messages.isEmpty());
}

} // namespace
} // namespace mainformtest
