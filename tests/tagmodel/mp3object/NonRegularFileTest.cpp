// A FIFO, a device or a folder under an audio file's name is refused at once:
// no read or write waits for a writer that never comes.

#include "Mp3ObjectFixtures.h"
#include "support/TestEnv.h"

#include "tagmodel/CacheHandler.h"
#include "tagmodel/ID32Object.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/OggVorbisAudioTypeEx.h"
#include "tagmodel/WMAAudioType.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace mp3fixture;

namespace {

// Runs the call on its own thread. A call still waiting after a while is
// released by a writer opening the FIFO, so a fault fails the test instead
// of hanging it.
bool finishesWithoutAWriter(const std::function<void()> &call, const QString &fifo)
{
    // The launch policy has to be explicit: a deferred call would not start until wait(), and
    // wait_for would never report it as ready.
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    // A non-blocking open for writing succeeds on a FIFO only while a reader has it open, and
    // otherwise fails at once instead of blocking here too. Closing the descriptor then gives the
    // released reader an end of file.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // The call stores its results in the caller's locals by reference, so it must be over before
    // this function returns.
    done.wait();
    return false;
}

// Gives each test a fresh folder with three FIFOs named like audio files, a folder named like an
// MP3 file, and one regular side file that holds an ID3v2.3 tag. A failed ASSERT in SetUp keeps
// the test body from running.
class NonRegularFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"song.mp3", "song.ogg", "song.wma"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mp3")));
        side = dir.filePath(QStringLiteral("side.ID32"));
        ASSERT_TRUE(zvtest::writeAll(side, id3v23(textFrame23("TIT2", "New"))));
    }

    QTemporaryDir dir;
    QString side;
    ScriptedUi ui;
    DefaultSettings settings;
    // Takes the addresses of settings and ui, so it stays declared after them: members are
    // destroyed in reverse order, and this one has to go first.
    TagModelServices::ScopedServices services{&settings, &ui};
};

} // namespace

// Each entry point gets its own TMP3Object, so that no state from an earlier refusal carries over.
// /dev/zero covers a device that opens without waiting but never reaches an end of file.
TEST_F(NonRegularFiles, LoadsFailAtOnceAndSayWhy)
{
    const QStringList names = {dir.filePath(QStringLiteral("song.mp3")), dir.filePath(QStringLiteral("song.ogg")),
                               dir.filePath(QStringLiteral("song.wma")), dir.filePath(QStringLiteral("folder.mp3")),
                               QStringLiteral("/dev/zero")};
    const QString fifo = names.first();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        TMP3Object object;
        // Starts as true so that the check below passes only if LoadTags really returned false.
        bool loaded = true;
        ASSERT_TRUE(finishesWithoutAWriter([&, name] { loaded = object.LoadTags(name, true, true, true, true); },
                                           name.startsWith(dir.path()) ? name : fifo));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(object.LastError, QStringLiteral("%1 is not a regular file.").arg(name));

        TMP3Object other;
        ASSERT_TRUE(finishesWithoutAWriter([&, name] { loaded = other.LoadAudioInfo(name); }, fifo));
        EXPECT_FALSE(loaded);
        TMP3Object whole;
        ASSERT_TRUE(finishesWithoutAWriter([&, name] { loaded = whole.LoadFile(name); }, fifo));
        EXPECT_FALSE(loaded);
    }
}

TEST_F(NonRegularFiles, NoOtherReadOrWriteWaits)
{
    const QString fifo = dir.filePath(QStringLiteral("song.mp3"));
    // Both start at 0, so the expected -1 must come from the calls.
    qint64 size = 0, tagSize = 0;
    EXPECT_TRUE(finishesWithoutAWriter([&] { size = GetFileSizeByName(fifo); }, fifo));
    EXPECT_EQ(size, -1);
    EXPECT_TRUE(finishesWithoutAWriter([&] { tagSize = TID32Object().ReadTagSizeOfFile(fifo); }, fifo));
    EXPECT_EQ(tagSize, -1);

    const QString wmaFifo = dir.filePath(QStringLiteral("song.wma"));
    TWMAAudioType wma;
    // The stream is null, which leaves the path as the only source the call is given.
    EXPECT_TRUE(finishesWithoutAWriter([&] { wma.ReadFromStream(nullptr, 0, false, wmaFifo); }, wmaFifo));
    EXPECT_FALSE(wma.Valid);
    const QString oggFifo = dir.filePath(QStringLiteral("song.ogg"));
    TOggVorbisAudioTypeEx ogg;
    EXPECT_TRUE(finishesWithoutAWriter([&] { ogg.ReadFromStream(nullptr, 0, false, oggFifo); }, oggFifo));

    // The commits read the file before they write it.
    int committed = kCommitDone;
    // The side file is a regular file with a valid tag, so the FIFO is what makes the commit fail.
    // The result starts as kCommitDone and has to be overwritten for the next check to pass.
    EXPECT_TRUE(finishesWithoutAWriter([&] { committed = TCacheHandler().CommitTagFiles(fifo, side, QString()); }, fifo));
    EXPECT_NE(committed, kCommitDone);
    bool ok = true;
    const QString side31 = dir.filePath(QStringLiteral("side.ID31"));
    ASSERT_TRUE(zvtest::writeAll(side31, id3v1("T", "A")));
    EXPECT_TRUE(finishesWithoutAWriter([&] { ok = TMP3Object().CommitID31File(fifo, side31); }, fifo));
    EXPECT_FALSE(ok);
    QFileInfo info(fifo);
    // isFile() is true for regular files only, so a commit that renamed a finished copy over the
    // path would be caught here.
    EXPECT_FALSE(info.isFile()); // still the FIFO, nothing put in its place
}
