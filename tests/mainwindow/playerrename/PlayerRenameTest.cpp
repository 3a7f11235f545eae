// The summary panel, and every other command that moves or renames files, renames the file the
// player plays: the player hears the new name over its link and plays the file there (the
// program orsen itself, on the test's bus).

#include "mainwindow/gui/SummaryRename.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/FileOps.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"
#include "platform/dbus/OrsenBusNames.h"
#include "tagmodel/TagModelServices.h"

#include "AudioFixtures.h"
#include "player/OrsenProgramWorld.h"
#include "support/ProcessGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitFor(const std::function<bool()> &condition, int milliseconds = 60000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && !condition())
        QTest::qWait(50);
    return condition();
}

class PlayerRenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TZvGlobal::Create();
        m_service = QStringLiteral("com.calverin.OrsenRename%1").arg(QCoreApplication::applicationPid());
        qputenv(OrsenBus::kServiceNameVariable, m_service.toUtf8());
        // The player the link starts shows no boxes; this program's own question is answered.
        qputenv("ZV_NO_MESSAGE_BOXES", "1");
    }
    void TearDown() override
    {
        TZvGlobal::Destroy();
        qunsetenv(OrsenBus::kServiceNameVariable);
        qunsetenv("ZV_NO_MESSAGE_BOXES");
        TRegistryAccountManager::setErrorReporter({});
    }

    QDBusInterface player() const
    {
        return QDBusInterface(m_service, QString::fromLatin1(OrsenBus::kPlayerPath),
                              QString::fromLatin1(OrsenBus::kPlayerInterface), QDBusConnection::sessionBus());
    }
    bool plays(const QString &file) const
    {
        QDBusInterface orsen = player();
        const QDBusReply<QString> mode = orsen.call(QStringLiteral("GetPlayerMode"));
        return mode.isValid() && mode.value() == QLatin1String("Playing: ") &&
               orsen.property("PlayingFilename").toString() == file;
    }

    orsentest::OrsenProgramWorld m_world;
    QString m_service;
};

TEST_F(PlayerRenameTest, ThePlayerPlaysTheFileTheSummaryRenamedByItsNewName)
{
    const QString before = m_world->File(QStringLiteral("music/Before.mp3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(before).path()));
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 30.0), before.toStdString(), "libmp3lame"),
              std::string());
    const QString after = m_world->File(QStringLiteral("music/After.mp3"));
    ASSERT_TRUE(QDir().mkpath(m_world->File(QStringLiteral("bin"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(ORSEN_PROGRAM), m_world->File(QStringLiteral("bin/orsen"))));

    auto owned = std::make_unique<TPlayerLink>();
    TPlayerLink *link = owned.get();
    ZvGlobal()->SetPlayerLink(std::move(owned));
    link->SetStartupBound(90000);
    const TagModelServices::ScopedServices services(nullptr, nullptr, link);
    zvtest::ProcessGuard started;
    link->PlayFileInAutoPlaylist(before);
    started.Add(link->StartedPlayerPid());
    ASSERT_TRUE(link->IsConnected());
    ASSERT_TRUE(waitFor([&] { return plays(before); }));
    qunsetenv("ZV_NO_MESSAGE_BOXES");

    // The rename asks first: the file plays; Retry stops it and renames.
    QString asked;
    QTimer::singleShot(0, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        box->button(QMessageBox::Retry)->click();
    });
    const TSummaryRename rename = RenameToTypedName(nullptr, before, QStringLiteral("After"));
    EXPECT_TRUE(asked.contains(before)) << asked.toStdString();
    ASSERT_EQ(rename.Kind, TSummaryRename::Renamed) << rename.Error.toStdString();
    ASSERT_EQ(rename.Target, after);

    // The player's Play takes the file it holds, now by its new name.
    EXPECT_TRUE(waitFor([&] { return player().property("PlayingFilename").toString() == after; }, 10000));
    const QString held = player().property("PlayingFilename").toString();
    const QDBusMessage played = player().call(QStringLiteral("Play"), held, 0);
    ASSERT_NE(played.type(), QDBusMessage::ErrorMessage) << played.errorMessage().toStdString();
    EXPECT_TRUE(waitFor([&] { return plays(after); })) << held.toStdString();
    const QVariantList current =
        player().call(QStringLiteral("GetItemInfo"), QLatin1String(OrsenBus::kCurrentEntryGuid)).arguments();
    EXPECT_EQ(current.value(0).toString(), after);

    // The other commands that move or rename files (Move to Folder, the rename tool, the
    // database views) go through the same file operations: the player follows them too.
    ASSERT_TRUE(QDir().mkpath(m_world->File(QStringLiteral("music/moved"))));
    const FileOps::TResults moved = FileOps::Move({after}, m_world->File(QStringLiteral("music/moved")));
    ASSERT_EQ(moved.size(), 1);
    ASSERT_TRUE(moved[0].Succeeded()) << moved[0].Error.toStdString();
    EXPECT_TRUE(waitFor([&] { return plays(moved[0].Target); }, 10000));
    const FileOps::TItemResult renamed = FileOps::Rename(moved[0].Target, QStringLiteral("Renamed.mp3"));
    ASSERT_TRUE(renamed.Succeeded()) << renamed.Error.toStdString();
    EXPECT_TRUE(waitFor([&] { return plays(renamed.Target); }, 10000));

    link->Disconnect();
    link->Close();
    EXPECT_TRUE(started.EndAll());
}

} // namespace
