// "Delete ID3 v2.x Tags" on files of the database view that hold no ID3v2 tag, while
// another program (a second process of this test program) holds a write on the library:
// nothing changes, in the files or in the library, so nothing waits for the library and
// the one message says there was nothing to delete. Its progress window says that tags
// are being deleted, not files.
#include "LibraryWaitsSupport.h"

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

namespace mainformtest {
namespace {

class NothingToDeleteTest : public LibraryWaitsTest {};

// The header and the long text of every progress window shown, each time it comes up.
class ProgressWatch : public QObject {
public:
    ProgressWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *window = shownTopLevel("ProgressFormEx")) {
                const auto *header = window->findChild<QLabel *>(QStringLiteral("HeaderLabel"));
                const auto *text = window->findChild<QLabel *>(QStringLiteral("LongLabel"));
                const QString seen = (header ? header->text() : QString()) + QStringLiteral(" / ") +
                                     (text ? text->text() : QString());
                if (!Seen.contains(seen))
                    Seen << seen;
            }
        });
        m_timer.start(5);
    }
    QStringList Seen;

private:
    QTimer m_timer;
};

} // namespace

TEST_F(NothingToDeleteTest, FilesWithoutTheTagSayOnceThatThereWasNothingToDeleteAndWaitForNothing)
{
    create(true);
    const QStringList files = addAlbum(3);
    // Their ID3v2 tags went since they were added: only their ID3v1 blocks are left.
    QList<QByteArray> before;
    for (const QString &file : files) {
        const QByteArray bytes = mp3fixture::mpegFrames(6) + mp3fixture::id3v1("Song", "Artist");
        ASSERT_TRUE(zvtest::writeAll(file, bytes));
        before << bytes;
    }
    selectAlbum(3);
    ASSERT_TRUE(hold());
    WaitWatch watch;
    watch.OnShown = &WaitWatch::Cancel;
    watch.AtDeadline = [this] { Holder.Release(); };
    ProgressWatch progress;

    // Remove Tags > Delete Entire Tags > Delete ID3 v2.x Tags
    Window->Commands()->actDeleteID32->trigger();

    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(watch.Shown, 0) << "nothing to store, nothing to wait for";
    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_EQ(Messages[0], QStringLiteral("There was nothing to delete: these files hold no ID3 v2.x tag and were "
                                          "left as they were.\n\n") +
                               files.join(QLatin1Char('\n')));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(zvtest::readAll(files[i]), before[i]) << qPrintable(files[i]);
    for (const QString &seen : std::as_const(progress.Seen))
        EXPECT_FALSE(seen.contains(QStringLiteral("files are being deleted"))) << qPrintable(seen);
}

// One such file is named in the singular.
TEST_F(NothingToDeleteTest, OneFileWithoutTheTagIsNamedInTheSingular)
{
    create(true);
    const QStringList files = addAlbum(1);
    ASSERT_TRUE(zvtest::writeAll(files[0], mp3fixture::mpegFrames(6) + mp3fixture::id3v1("Song", "Artist")));
    selectAlbum(1);

    Window->Commands()->actDeleteID32->trigger();

    ASSERT_EQ(Messages.size(), 1) << qPrintable(Messages.join("\n----\n"));
    EXPECT_EQ(Messages[0],
              QStringLiteral("There was nothing to delete: this file holds no ID3 v2.x tag and was "
                             "left as it was.\n\n") +
                  files[0]);
}

// The progress window of a deletion that does delete tags.
TEST_F(NothingToDeleteTest, TheProgressWindowOfTheDeletionSpeaksOfTags)
{
    create(true);
    addAlbum(2);
    selectAlbum(2);
    ProgressWatch progress;

    Window->Commands()->actDeleteID32->trigger();

    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join("\n----\n"));
    // The view reads the library again afterwards, in a window of its own.
    const QString seen = progress.Seen.join(QLatin1Char('\n'));
    EXPECT_TRUE(progress.Seen.value(0).startsWith(QStringLiteral("Deleting tags / "))) << qPrintable(seen);
    EXPECT_FALSE(seen.contains(QStringLiteral("files are being deleted"))) << qPrintable(seen);
}

} // namespace mainformtest
