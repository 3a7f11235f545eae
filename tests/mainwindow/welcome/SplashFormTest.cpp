// The splash window: the strip it saves for the about box, its progress texts,
// and its place in the start-up.
#include "WelcomeTestSupport.h"

#include "foundation/startup/StartupFixture.h"

#include "mainwindow/gui/SplashForm.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/gui/StartupManager.h"

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Reads four bytes, lowest first, whatever the byte order of the machine. There is no bounds
// check, so the caller must know that the array reaches that far.
quint32 le32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

using SplashFormTest = welcometest::WelcomeTest;

} // namespace

TEST_F(SplashFormTest, WritesTheTopStripOfItsPictureAsA24BitBitmap)
{
    const QImage picture = TSplashForm::SplashPicture();
    ASSERT_EQ(picture.size(), QSize(400, 300));
    {
        // Nothing here calls for the strip: opening the splash is what writes it, and the file is
        // examined after the window is gone. The inner scope also shows that the instance pointer
        // is cleared on destruction.
        TSplashForm splash;
        EXPECT_EQ(TSplashForm::Instance(), &splash);
        EXPECT_EQ(splash.size(), QSize(400, 300));
        EXPECT_EQ(splash.StatusLabel->geometry().topLeft(), QPoint(6, 89));
    }
    EXPECT_EQ(TSplashForm::Instance(), nullptr);

    const QString file = TSplashForm::StripFile();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("spl.dat"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(TStartupManager::DataFolder()).absolutePath());
    const QByteArray bytes = zvtest::readAll(file);
    // 54 bytes are the 14 of the file header and the 40 of the information header. The assertion
    // has to come before the fixed offsets below are read.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(le32(bytes, 2), quint32(bytes.size()));
    EXPECT_EQ(le32(bytes, 18), 400u);
    // The height is a signed field, and a positive value means that the rows are stored from the
    // bottom up.
    EXPECT_EQ(qint32(le32(bytes, 22)), 112);
    EXPECT_EQ(le16(bytes, 28), 24);
    EXPECT_EQ(le32(bytes, 30), 0u); // no compression
    // The format is named because the file's extension does not tell it. Both sides are converted
    // to one format, so that only the pixels decide.
    EXPECT_EQ(QImage(file, "BMP").convertToFormat(QImage::Format_RGB32),
              picture.copy(0, 0, 400, 112).convertToFormat(QImage::Format_RGB32));
}

TEST_F(SplashFormTest, ShowsTheProgressTexts)
{
    TSplashForm splash;
    TTextNotificationItem item(QStringLiteral("Connecting To Database"), QString());
    EventManager().Broadcast(ZvEvent::StartupProgress, &item);
    EXPECT_EQ(splash.StatusLabel->text(), QStringLiteral("Connecting To Database"));
    // The same kind of item under another event must leave the label alone.
    TTextNotificationItem other(QStringLiteral("not for the splash"), QString());
    EventManager().Broadcast(ZvEvent::StatusText, &other);
    // A progress event may come without an item, and the last text then stays.
    EventManager().Broadcast(ZvEvent::StartupProgress);
    EXPECT_EQ(splash.StatusLabel->text(), QStringLiteral("Connecting To Database"));
}

// The strip only feeds the about box: where it cannot be written the splash shows all
// the same, and the reason names the file.
TEST_F(SplashFormTest, AStripThatCannotBeWrittenDoesNotKeepTheSplashFromOpening)
{
    // An ordinary file stands where a folder would be needed, so the data folder below it cannot
    // be created.
    const QString blocker = m_home->file(QStringLiteral("a file"));
    ASSERT_TRUE(zvtest::writeAll(blocker, "not a folder"));
    TRegZelvar settings;
    // The setting moves the data folder, and with it the place where the strip is to be written.
    settings.WriteStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences\\Paths"),
                              QStringLiteral("Data"), blocker + QStringLiteral("/data"));
    {
        TSplashForm splash;
        EXPECT_EQ(TSplashForm::Instance(), &splash);
        EXPECT_EQ(splash.Image1->pixmap().size(), QSize(400, 300));
    }
    QString why;
    EXPECT_FALSE(TSplashForm::WriteStrip(TSplashForm::SplashPicture(), TSplashForm::StripFile(), &why));
    // Only the beginning is compared, since what follows the colon is the reason for the failure.
    EXPECT_TRUE(why.startsWith(QStringLiteral("Could not write the splash picture ") + blocker +
                               QStringLiteral("/data/spl.dat: ")))
        << why.toStdString();
    EXPECT_EQ(zvtest::readAll(blocker), QByteArray("not a folder"));
}

// Handed to the start-up in place of its plain splash, it shows the progress and
// leaves the strip behind.
TEST(SplashStartup, TheStartupShowsTheSplashOfTheFactory)
{
    zvstartup::StartupEnv env;
    ASSERT_TRUE(env.ok());
    qputenv("ZV_RESOURCES_DIR", QFile::encodeName(env.resources()));
    KeyStore::resetCache();
    // Swallows messages, so that no dialog can block the start-up.
    MessageService::setHandler([](TMessageKind, const QString &, const QString &) {});
    TStartupManager::setPlaylistObjectCheck([] { return QString(); });
    TStartupManager::setLibraryFolders({zvstartup::stagedLibraries()});
    TStartupManager::setSplashFactory([] { return new TSplashForm; });
    bool ours = false;
    // The splash is examined here because it is still up while the main window is being made; once
    // the start-up has returned it is gone.
    TStartupManager::setMainWindowFactory([&ours] {
        ours = qobject_cast<TSplashForm *>(TStartupManager::Splash()) != nullptr;
        // The quit is queued and takes effect when the event loop runs, which lets the start-up
        // come to its normal end.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return new QMainWindow;
    });

    EXPECT_EQ(TStartupManager::Execute(), TStartupManager::ExitOk);
    EXPECT_TRUE(ours);
    EXPECT_EQ(TSplashForm::Instance(), nullptr);
    EXPECT_TRUE(QFileInfo(QDir(env.dataFolder()).filePath(QStringLiteral("spl.dat"))).isFile());

    // These hooks are static and would otherwise reach into the tests that follow.
    TStartupManager::setSplashFactory({});
    TStartupManager::setMainWindowFactory({});
    TStartupManager::setPlaylistObjectCheck({});
    TStartupManager::setLibraryFolders({});
    MessageService::setHandler({});
    TZvGlobal::Destroy();
    KeyStore::resetCache();
    qunsetenv("ZV_RESOURCES_DIR");
}
