// Compatible Mode writes ID3v2.3. A 2.4 tag holding a frame that cannot be carried
// into 2.3 without being decoded (compressed, encrypted or grouped) is written as
// 2.4 instead, that frame byte for byte.

#include "../id3v2/TagBytes.h"
#include "../mp3object/Mp3ObjectFixtures.h"
#include "EditFlow.h"
#include "support/TestEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WrittenVersion, CompatibleModeKeeps24WhereAFrameCannotBeCarriedOver)
{
    namespace tb = tagbytes;
    zvtest::ScopedHome home;
    mp3fixture::ScriptedUi ui;
    mp3fixture::DefaultSettings settings; // Compatible Mode on, as a fresh installation has it
    TagModelServices::ScopedServices services{&settings, &ui};
    QTemporaryDir dir;

    const QByteArray composer = "Compressed composer";
    const QByteArray compressed =
        tb::frame("TCOM", tb::syncSafe(quint32(composer.size())) + qCompress(composer).mid(4), true, 0, 0x09);
    const QByteArray encrypted = tb::frame("TIT3", tb::bytes({0x81, 1, 2, 3}), true, 0, 0x04);
    const QByteArray grouped = tb::frame("TIT1", tb::bytes({7, 0, 'g'}), true, 0, 0x40);
    const struct {
        const char *name;
        QByteArray kept; // the frame that must come back as it was; empty for none
        int version;
    } cases[] = {
        {"a plain 2.4 tag", QByteArray(), 3},
        {"a compressed frame", compressed, 4},
        {"an encrypted frame", encrypted, 4},
        {"a grouped frame", grouped, 4},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("song%1.mp3").arg(index++));
        ASSERT_TRUE(zvtest::writeAll(path, tb::tag(4, tb::frame4("TIT2", tb::latin1Text("Old")) + c.kept, 50)
                                               + mp3fixture::mpegFrames(20)));
        const editflow::TEditResult result = editflow::changeTitle(path, QStringLiteral("New"));
        ASSERT_EQ(result.Commit, kCommitDone) << result.Error.toStdString();
        const QByteArray after = zvtest::readAll(path);
        EXPECT_EQ(int(after[3]), c.version);
        if (!c.kept.isEmpty())
            EXPECT_TRUE(after.contains(c.kept));
        TMP3Object object;
        ASSERT_TRUE(object.LoadTags(path, true, true, true, true));
        EXPECT_EQ(object.GetTitle(), QStringLiteral("New"));
    }
}
