// The program's own changes to files reach the views as one broadcast per command,
// after the command: not while it runs, not while a window of it is open.

#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/FileOps.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

using FileOps::TFileChange;

namespace {

// Each broadcast of the changes as one line per change.
class ChangeRecorder : public IEventListener {
public:
    ChangeRecorder() { EventManager().AddListener(this); }
    ~ChangeRecorder() override { EventManager().RemoveListener(m_name); }
    QString GetListenerName() const override { return m_name; }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        auto *payload = qobject_cast<TFileChangesEventObject *>(sender);
        if (event != ZvEvent::FilesChangedByProgram || !payload)
            return;
        QStringList lines;
        for (const TFileChange &change : payload->Changes)
            lines
                << QStringLiteral("%1 %2 %3").arg(int(change.Kind)).arg(change.Path, change.Target).trimmed();
        Batches << lines;
        if (During)
            std::exchange(During, {})();
    }
    QList<QStringList> Batches;
    // Runs inside the next broadcast.
    std::function<void()> During;

private:
    QString m_name = QUuid::createUuid().toString();
};

// Long enough for the queue to have looked a few times.
void letTheLoopRun()
{
    QTest::qWait(4 * TFileChangeQueue::kHoldRetryMilliseconds);
}

} // namespace

TEST(FileChangeQueue, TheChangesOfOneCommandGoOutOnceItIsDoneInTheirOrder)
{
    TFileChangeQueue queue;
    bool commandRuns = true;
    queue.SetHold([&commandRuns] { return commandRuns; });
    ChangeRecorder heard;
    queue.Add({TFileChange::Moved, "/m/a.mp3", "/m/b.mp3"});
    queue.Add({TFileChange::Removed, "/m/c.mp3", QString()});
    EXPECT_TRUE(heard.Batches.isEmpty());
    letTheLoopRun();
    EXPECT_TRUE(heard.Batches.isEmpty()) << "while the command runs";
    EXPECT_EQ(queue.Pending(), 2);

    commandRuns = false;
    QTRY_COMPARE(heard.Batches.size(), 1);
    EXPECT_EQ(heard.Batches[0], (QStringList{"0 /m/a.mp3 /m/b.mp3", "1 /m/c.mp3"}));
    EXPECT_EQ(queue.Pending(), 0);

    // What a listener changes while it follows goes out in a broadcast of its own.
    queue.Add({TFileChange::Written, "/m/b.mp3", QString()});
    heard.During = [&queue] { queue.Add({TFileChange::Removed, "/m/b.mp3", QString()}); };
    QTRY_COMPARE(heard.Batches.size(), 3);
    EXPECT_EQ(heard.Batches[1], QStringList{"2 /m/b.mp3"});
    EXPECT_EQ(heard.Batches[2], QStringList{"1 /m/b.mp3"});
    letTheLoopRun();
    EXPECT_EQ(heard.Batches.size(), 3);
}

class GlobalFileChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TZvGlobal::Create();
        folder = home.file("music");
        QDir().mkpath(folder);
        zvtest::writeAll(folder + "/a.mp3", "A");
    }
    void TearDown() override
    {
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }

    zvtest::ScopedHome home;
    QString folder;
};

// The global object hands every change of the file operations to the views, once
// the command is no longer busy and no window of it is open.
TEST_F(GlobalFileChangesTest, TheViewsHearTheFileOperationsOnceTheCommandIsDone)
{
    ChangeRecorder heard;
    ZvGlobal()->SetBusy(true);
    ASSERT_TRUE(FileOps::Rename(folder + "/a.mp3", "b.mp3").Succeeded());
    letTheLoopRun();
    EXPECT_TRUE(heard.Batches.isEmpty()) << "while the command is busy";
    ZvGlobal()->SetBusy(false);
    QTRY_COMPARE(heard.Batches.size(), 1);
    EXPECT_EQ(heard.Batches[0], QStringList{QStringLiteral("0 %1/a.mp3 %1/b.mp3").arg(folder)});

    // A modal window of the command holds them back until it closes.
    QDialog window;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(FileOps::Trash({folder + "/b.mp3"}).value(0).Succeeded());
        FileOps::TellWritten(folder + "/b.mp3");
        QTest::qWait(4 * TFileChangeQueue::kHoldRetryMilliseconds);
        EXPECT_EQ(heard.Batches.size(), 1) << "while the window is open";
        window.accept();
    });
    window.exec();
    QTRY_COMPARE(heard.Batches.size(), 2);
    EXPECT_EQ(heard.Batches[1], (QStringList{QStringLiteral("1 %1/b.mp3").arg(folder),
                                             QStringLiteral("2 %1/b.mp3").arg(folder)}));
}
