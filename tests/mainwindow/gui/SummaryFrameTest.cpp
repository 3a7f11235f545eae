/*
 * Tests the summary strip by broadcasting list events to a shown TSummaryFrame and reading back
 * its labels, name box, buttons and cover images. Helpers write small MP3 files with embedded
 * pictures and send a one-file selection with fixed details, while other payloads are built in the
 * tests that need them. Files opened on the desktop go to a URL handler, so no program starts. The
 * frame skips a repeat of the file it already shows, so tests use another file, or clear the list,
 * before they expect a rebuild. The second fixture adds a database module and checks the totals of
 * browsed nodes.
 */
#include "ViewTestSupport.h"

#include "database/DatabaseTestSupport.h"
#include "foundation/helpers/UrlCatcher.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "mainwindow/core/ListEventPayloads.h"
#include "mainwindow/gui/CaptionPanel.h"
#include "mainwindow/gui/SummaryFrame.h"

#include "controls/CLVSpeedButton.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "foundation/core/DataTypesUnit.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTimer>

namespace {

// Gives the file bytes of a one-colour picture, built in memory. The default 60 x 40 is
// deliberately not square: scaled to a width of 100 it is about 67 high, so a test can tell
// scaling that keeps the shape from stretching. Tests call it again with the same arguments to get
// the expected bytes, so it must give equal output for equal input.
QByteArray encoded(const QColor &colour, const char *format, QSize size = QSize(60, 40))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Red is used for front covers and blue for back covers in the two-picture file, so a swapped or
// repeated cover shows in one pixel.
const QColor kRed(200, 20, 20);
const QColor kBlue(20, 20, 200);

// The pixmap is converted to RGB32 so that pixel values can be compared with qRgb() whatever
// format the platform keeps pixmaps in. A label without a pixmap gives a null image.
QImage shown(const QLabel *image)
{
    return image->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// The empty cover: white, with a one-pixel silver frame.
bool isEmptyCover(const QLabel *image)
{
    const QImage picture = shown(image);
    // The size is tested first, and && stops there on a mismatch, so pixel() is not called outside
    // a smaller or null image. Two opposite corners stand for the frame and the centre for the
    // white area.
    return picture.size() == QSize(100, 100) && picture.pixel(0, 0) == qRgb(0xC0, 0xC0, 0xC0) &&
           picture.pixel(99, 99) == qRgb(0xC0, 0xC0, 0xC0) && picture.pixel(50, 50) == qRgb(255, 255, 255);
}

// Fixture with a visible frame, a music folder below the test's home folder and a catcher for
// opened files. SetUp and TearDown mirror each other around those of ListTest.
class SummaryFrameTest : public listtest::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        m_frame = std::make_unique<TSummaryFrame>();
        m_frame->resize(700, TSummaryFrame::kHeight);
        // The frame has to be on screen, because isVisible() of a child is false while its window
        // is hidden, and the label checks would then fail for each line.
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        // From here QDesktopServices::openUrl() for a file URL calls the catcher's "open" slot by
        // name instead of starting a program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
        m_music = m_home->file(QStringLiteral("music"));
        QDir().mkpath(m_music);
    }

    void TearDown() override
    {
        // The handler is registered for the whole process, so it is taken out before the catcher
        // goes and before another test runs.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        m_frame.reset();
        ListTest::TearDown();
    }

    // An MP3 of the given pictures (ID3v2 picture frames) in the music folder.
    QString mp3(const QString &name, const QByteArray &pictureFrames = QByteArray())
    {
        // The name may hold a sub-folder, as in "a/song.mp3", so the folder of the finished path
        // is created and not just the music folder. Writing the same name again replaces the file
        // with equal content when the frames are the same.
        const QString path = QDir(m_music).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        // The picture frames go inside the tag after the title, and four audio frames follow the
        // tag. EXPECT is used since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(zvtest::writeAll(
            path, mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", "Song") + pictureFrames) +
                      mp3fixture::mpegFrames(4)));
        return path;
    }

    QByteArray frontAndBack()
    {
        // The order gives the picture indexes the tests expect: the front cover (type 3) is index
        // 0 and the back cover (type 4) is index 1. One is a JPEG and the other a PNG, so both
        // loaders are used.
        return mp3fixture::apicFrame23("image/jpeg", 3, "Front", encoded(kRed, "JPG")) +
               mp3fixture::apicFrame23("image/png", 4, "Back", encoded(kBlue, "PNG"));
    }

    // One selected file, as the explorer list broadcasts it.
    void select(const QString &path, quint8 event = ZvEvent::ExplorerSelectionChanged, bool pictures = true,
                qint64 size = 3 * 1048576 + 12345)
    {
        // Only the path, the existence of the file and the arguments vary. The other details are
        // fixed and not read from the MP3, so the label texts are known beforehand. The default
        // size is 3145728 + 12345 = 3158073 bytes, which shows as 3.01 MB.
        TSelectedItems items;
        items.Count = 1;
        const QFileInfo info(path);
        // Existence is looked up on disk, so a path that was never written arrives as a file that
        // is not available, even when pictures is true.
        items.FileAvailable = info.exists();
        items.HasPictures = pictures;
        // The folder is sent with a slash at its end and apart from the name, so that joining the
        // two gives the full path again, which ShownFullName() is compared with.
        items.Item.Path = info.path() + QLatin1Char('/');
        items.Item.FileName = info.fileName();
        items.Item.FileSize = size;
        // These codes come back as words: tag kind 3 as "ID3v1, ID3v2", IsVBR 1 as "(VBR)" and
        // channel mode 1 as "Joint Stereo".
        items.Item.TagKind = 3;
        items.Item.LengthText = QStringLiteral("03:25");
        items.Item.Bitrate = 192;
        items.Item.IsVBR = 1;
        items.Item.FormatText = QStringLiteral("MPEG-1 Layer III");
        items.Item.ChannelMode = 1;
        items.Item.Frequency = 44100;
        items.Item.Encoder = QStringLiteral("LAME");
        EventManager().Broadcast(event, &items);
    }

    // Labels are counted from 1. A hidden label may still hold an old text, so visible() has to be
    // asked as well where a line should be gone.
    QString text(int label) const { return m_frame->Label(label)->text(); }
    bool visible(int label) const { return m_frame->Label(label)->isVisible(); }
    // The first five lines, "-" for a hidden one.
    QStringList lines() const
    {
        QStringList out;
        for (int label = 1; label <= 5; ++label)
            out << (visible(label) ? text(label) : QStringLiteral("-"));
        return out;
    }

    std::unique_ptr<TSummaryFrame> m_frame;
    UrlCatcher m_opened;
    QString m_music;
};

TEST_F(SummaryFrameTest, OneExplorerRowShowsItsDetailsAndTheSameFileAgainRebuildsNothing)
{
    const QString file = mp3(QStringLiteral("one.mp3"));
    // Without pictures the test stays with the text lines and the name box. The box shows "one"
    // because the last four characters, ".mp3", are cut.
    select(file, ZvEvent::ExplorerSelectionChanged, false);
    EXPECT_EQ(text(1), QStringLiteral("Selected File"));
    EXPECT_EQ(text(2), QStringLiteral("Size: 3.01 MB (3158073 bytes)"));
    EXPECT_EQ(text(3), QStringLiteral("Tags: ID3v1, ID3v2"));
    EXPECT_EQ(text(4), QStringLiteral("Length: 03:25"));
    EXPECT_EQ(text(5), QStringLiteral("Bitrate: 192 kbps (VBR)"));
    EXPECT_EQ(text(6), QStringLiteral("Format: MPEG-1 Layer III"));
    EXPECT_EQ(text(7), QStringLiteral("Channels: Joint Stereo"));
    EXPECT_EQ(text(8), QStringLiteral("Frequency: 44100 Hz"));
    EXPECT_EQ(text(9), QStringLiteral("Encoder: LAME"));
    for (int label = 1; label <= 9; ++label)
        EXPECT_TRUE(visible(label)) << label;
    EXPECT_EQ(m_frame->FilenameEdit->text(), QStringLiteral("one"));
    EXPECT_TRUE(m_frame->FilenameEdit->isVisible());
    EXPECT_TRUE(m_frame->RenameSpeedButton->isVisible());
    EXPECT_TRUE(m_frame->RenameSpeedButton->isEnabled());
    EXPECT_EQ(m_frame->ShownFullName(), file);

    // The same file again, even with other details, changes nothing.
    m_frame->FilenameEdit->setText(QStringLiteral("typed"));
    select(file, ZvEvent::DatabaseSelectionChanged, false, 10);
    EXPECT_EQ(text(2), QStringLiteral("Size: 3.01 MB (3158073 bytes)"));
    EXPECT_TRUE(visible(6));
    EXPECT_EQ(m_frame->FilenameEdit->text(), QStringLiteral("typed"));

    // A database row of another file: the explorer's four lines go.
    select(mp3(QStringLiteral("x.mpeg")), ZvEvent::DatabaseSelectionChanged, false, 2048);
    EXPECT_EQ(text(2), QStringLiteral("Size: 0.00 MB (2048 bytes)"));
    for (int label = 6; label <= 9; ++label)
        EXPECT_FALSE(visible(label)) << label;
    // Exactly four characters are cut: a four-letter extension keeps its dot.
    EXPECT_EQ(m_frame->FilenameEdit->text(), QStringLiteral("x."));
}

TEST_F(SummaryFrameTest, AFileOfTheSameNameInAnotherFolderIsShown)
{
    select(mp3(QStringLiteral("a/song.mp3")), ZvEvent::ExplorerSelectionChanged, false, 1000);
    // The name is the same and just the folder differs, so this passes only when the frame
    // compares the full path. Comparing names would leave the 1000 bytes of the first file.
    select(mp3(QStringLiteral("b/song.mp3")), ZvEvent::ExplorerSelectionChanged, false, 2000);
    EXPECT_EQ(text(2), QStringLiteral("Size: 0.00 MB (2000 bytes)"));
    EXPECT_EQ(m_frame->ShownFullName(), QDir(m_music).filePath(QStringLiteral("b/song.mp3")));
}

TEST_F(SummaryFrameTest, EnterInTheNameBoxClicksTheRenameButton)
{
    int renames = 0;
    select(mp3(QStringLiteral("one.mp3")), ZvEvent::ExplorerSelectionChanged, false);
    QTest::keyClick(m_frame->FilenameEdit, Qt::Key_Return); // no handler yet: nothing
    // The Return key before this line must leave the count at 0, or the total of 2 after the next
    // two keys would be 3. Return and Enter are separate keys in Qt, so both are pressed.
    m_frame->SetRenameHandler([&] { ++renames; });
    QTest::keyClick(m_frame->FilenameEdit, Qt::Key_Return);
    QTest::keyClick(m_frame->FilenameEdit, Qt::Key_Enter);
    EXPECT_EQ(renames, 2);
    QTest::mouseClick(m_frame->RenameSpeedButton, Qt::LeftButton);
    EXPECT_EQ(renames, 3);
    // A file that is not there cannot be renamed.
    select(QDir(m_music).filePath(QStringLiteral("gone.mp3")), ZvEvent::ExplorerSelectionChanged, false);
    // The button is the gate for both ways in: while it is disabled, Return in the name box may
    // not reach the handler either, and the count stays at 3.
    EXPECT_FALSE(m_frame->RenameSpeedButton->isEnabled());
    QTest::keyClick(m_frame->FilenameEdit, Qt::Key_Return);
    EXPECT_EQ(renames, 3);
}

TEST_F(SummaryFrameTest, NothingSeveralAndClearedListsUseTheirLayouts)
{
    select(mp3(QStringLiteral("one.mp3")));
    // A single file is shown first, so the checks below also prove that its name, covers and lower
    // lines are taken away. Sizes come as bytes and are formatted by the frame (2 * 1048576 gives
    // "2.00 MB"), while the total length comes as finished text.
    TSelectedItems several;
    several.Count = 3;
    several.Selection.AverageSize = 2 * 1048576;
    several.Selection.TotalSize = 6 * 1048576;
    several.Selection.TotalLengthText = QStringLiteral("00:12:00");
    several.Selection.AverageBitrate = 160;
    EventManager().Broadcast(ZvEvent::ExplorerSelectionChanged, &several);
    EXPECT_EQ(lines(), (QStringList{"3 Items Selected", "Average Size: 2.00 MB", "Total Size: 6.00 MB",
                                    "Total Length: 00:12:00", "Average Bitrate: 160 kbps"}));
    EXPECT_FALSE(visible(6));
    EXPECT_FALSE(m_frame->FilenameEdit->isVisible());
    EXPECT_TRUE(m_frame->FilenameEdit->text().isEmpty());
    EXPECT_EQ(m_frame->FrontCoverIndex(), -1);
    EXPECT_TRUE(isEmptyCover(m_frame->FrontCoverImage));

    // A payload left at its defaults stands for an empty selection. Only the first line stays, and
    // the rename button is hidden instead of disabled.
    TSelectedItems none;
    EventManager().Broadcast(ZvEvent::DatabaseSelectionChanged, &none);
    EXPECT_EQ(text(1), QStringLiteral("No Items Selected"));
    for (int label = 2; label <= 9; ++label)
        EXPECT_FALSE(visible(label)) << label;
    EXPECT_FALSE(m_frame->RenameSpeedButton->isVisible());

    // After the list was emptied the same file is shown again.
    select(mp3(QStringLiteral("one.mp3")));
    // Clearing the list must also make the frame forget its file. If it kept the name, the next
    // select() of one.mp3 would count as a repeat and the strip would stay at "No Items Selected".
    EventManager().Broadcast(ZvEvent::DatabaseListCleared);
    EXPECT_EQ(text(1), QStringLiteral("No Items Selected"));
    select(mp3(QStringLiteral("one.mp3")));
    EXPECT_EQ(text(1), QStringLiteral("Selected File"));
}

TEST_F(SummaryFrameTest, FrontAndBackCoversAreShownWithHandCursorHintAndPopup)
{
    // The two indexes are positions among the pictures of the file, not picture types, so types 3
    // and 4 give 0 and 1.
    select(mp3(QStringLiteral("covers.mp3"), frontAndBack()));
    EXPECT_EQ(m_frame->FrontCoverIndex(), 0);
    EXPECT_EQ(m_frame->BackCoverIndex(), 1);
    for (QLabel *image : {m_frame->FrontCoverImage, m_frame->BackCoverImage}) {
        EXPECT_FALSE(isEmptyCover(image));
        EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(m_frame->FrontCoverImage->toolTip(),
              QStringLiteral("Front - Double click to view with associated program"));
    // Scaled into the 100 x 100 box, keeping its shape: red in the middle.
    const QImage front = shown(m_frame->FrontCoverImage);
    EXPECT_EQ(front.width(), 100);
    // JPEG is lossy, so the red channel may be up to 11 away from 200. The back cover is a PNG,
    // which keeps its colour, and is compared exactly.
    EXPECT_LT(qAbs(qRed(front.pixel(front.width() / 2, front.height() / 2)) - 200), 12);
    const QImage back = shown(m_frame->BackCoverImage);
    EXPECT_EQ(back.pixel(back.width() / 2, back.height() / 2), kBlue.rgb());

    // With bilinear scaling the covers are boxed in white with a silver frame.
    ZvGlobal()->Settings().SetScaleBilinear(true);
    select(mp3(QStringLiteral("covers2.mp3"), frontAndBack()));
    // The 60 x 40 picture becomes 100 x 67 and sits in the middle, with about 16 white rows above
    // and below. Row 5 is therefore white and row 50 lies inside the picture.
    const QImage boxed = shown(m_frame->BackCoverImage);
    EXPECT_EQ(boxed.size(), QSize(100, 100));
    EXPECT_EQ(boxed.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(boxed.pixel(50, 5), qRgb(255, 255, 255)); // above the 100 x 67 picture
    EXPECT_EQ(boxed.pixel(50, 50), kBlue.rgb());
}

TEST_F(SummaryFrameTest, WithoutPicturesOrFileTheCoversAreEmptyAndFramed)
{
    struct Case {
        const char *label;
        QString file;
        bool pictures;
    };
    // Three ways to have no cover: the list says there are none, the file has a picture of type 8
    // where 3 and 4 are looked for, and the file was never written although the list says it has
    // pictures.
    const Case cases[] = {
        {"no pictures", mp3(QStringLiteral("plain.mp3")), false},
        {"pictures marked but none of the types",
         mp3(QStringLiteral("other.mp3"),
             mp3fixture::apicFrame23("image/png", 8, "Artist", encoded(kRed, "PNG"))),
         true},
        {"missing file", QDir(m_music).filePath(QStringLiteral("missing.mp3")), true},
    };
    for (const Case &c : cases) {
        // Covers are loaded anew before each case, and the ASSERT proves it. Otherwise the empty
        // state could be left from the case before and the test would pass without any clearing.
        select(mp3(QStringLiteral("covers.mp3"), frontAndBack()));
        ASSERT_FALSE(isEmptyCover(m_frame->FrontCoverImage));
        select(c.file, ZvEvent::ExplorerSelectionChanged, c.pictures);
        for (QLabel *image : {m_frame->FrontCoverImage, m_frame->BackCoverImage}) {
            EXPECT_TRUE(isEmptyCover(image)) << c.label;
            EXPECT_EQ(image->cursor().shape(), Qt::ArrowCursor) << c.label;
            EXPECT_EQ(image->toolTip(), QStringLiteral("No picture")) << c.label;
        }
        EXPECT_EQ(m_frame->FrontCoverIndex(), -1) << c.label;
        EXPECT_EQ(m_frame->BackCoverIndex(), -1) << c.label;
        // An empty cover has nothing to open, so the double click must not reach the desktop.
        QTest::mouseDClick(m_frame->FrontCoverImage, Qt::LeftButton);
        EXPECT_TRUE(m_opened.urls.isEmpty()) << c.label;
    }
}

TEST_F(SummaryFrameTest, AFileWithOnlyAFrontCoverDoesNotKeepTheBackCoverOfTheFileBefore)
{
    select(mp3(QStringLiteral("covers.mp3"), frontAndBack()));
    // The new file has its own front picture, so loading succeeds and the general "no pictures"
    // path is not taken. The back cover has to be reset for itself.
    select(mp3(QStringLiteral("front.mp3"),
               mp3fixture::apicFrame23("image/png", 3, "Only", encoded(kBlue, "PNG"))));
    EXPECT_EQ(m_frame->FrontCoverIndex(), 0);
    EXPECT_EQ(m_frame->BackCoverIndex(), -1);
    EXPECT_TRUE(isEmptyCover(m_frame->BackCoverImage));
}

TEST_F(SummaryFrameTest, BothTypesOfTheSameKindShowTheSamePictureTwice)
{
    // The second cover now looks for type 3 as well, so both searches end at picture 0 and the
    // type 4 picture is not used. The setting has to be in place before the file is selected.
    ZvGlobal()->Settings().SetPicType2(3);
    select(mp3(QStringLiteral("covers.mp3"), frontAndBack()));
    EXPECT_EQ(m_frame->FrontCoverIndex(), 0);
    EXPECT_EQ(m_frame->BackCoverIndex(), 0);
    EXPECT_FALSE(isEmptyCover(m_frame->BackCoverImage));
    EXPECT_EQ(shown(m_frame->FrontCoverImage), shown(m_frame->BackCoverImage));
}

TEST_F(SummaryFrameTest, BrokenPicturesFollowTheirLoader)
{
    const QByteArray junk("this is not a picture at all");
    // A JPEG that does not decode is no picture, but the other cover still loads.
    select(mp3(QStringLiteral("badjpeg.mp3"),
               mp3fixture::apicFrame23("image/jpeg", 3, "F", junk) +
                   mp3fixture::apicFrame23("image/png", 4, "B", encoded(kBlue, "PNG"))));
    // The two formats differ on purpose in this test. After a bad JPEG the label has no pixmap at
    // all, not the framed empty cover, yet the index still points to the picture that was found.
    EXPECT_TRUE(m_frame->FrontCoverImage->pixmap().isNull());
    EXPECT_EQ(m_frame->FrontCoverIndex(), 0);
    EXPECT_EQ(m_frame->BackCoverIndex(), 1);
    EXPECT_FALSE(isEmptyCover(m_frame->BackCoverImage));
    // A broken PNG ends the loading: the back cover after it is not loaded.
    select(mp3(QStringLiteral("badpng.mp3"),
               mp3fixture::apicFrame23("image/png", 3, "F", junk) +
                   mp3fixture::apicFrame23("image/png", 4, "B", encoded(kBlue, "PNG"))));
    // Here both indexes are back at -1 and the back cover is the framed empty one, although
    // picture 1 in the file is good.
    EXPECT_EQ(m_frame->FrontCoverIndex(), -1);
    EXPECT_EQ(m_frame->BackCoverIndex(), -1);
    EXPECT_TRUE(isEmptyCover(m_frame->BackCoverImage));
}

TEST_F(SummaryFrameTest, ViewingACoverOpensOnlyPicturesOfAKnownType)
{
    struct Case {
        const char *label;
        QByteArray mime;
        QByteArray bytes;
        const char *suffix; // of the opened file; empty when nothing may be opened
    };
    // The third case shows that the bytes decide the suffix, not the declared type: JPEG data
    // called "text/html" is still opened as jpg. The last picture is a PPM of two pixels, 11
    // header bytes and 6 colour bytes; its length of 17 is given because the data holds zero
    // bytes, where a plain C string would end.
    const Case cases[] = {
        {"jpeg", "image/jpeg", encoded(kRed, "JPG"), "jpg"},
        {"png", "image/png", encoded(kRed, "PNG"), "png"},
        {"jpeg bytes under a wrong type", "text/html", encoded(kRed, "JPG"), "jpg"},
        // Shown (the decoder knows the format), but extracted under the extractor's
        // ".bin": the desktop would pick a program by content, so it is not opened.
        {"picture of an unlisted type", "image/x-portable-pixmap",
         QByteArray("P6\n2 1\n255\n\xff\0\0\0\0\xff", 17), ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The catcher collects over the whole test, so it is emptied to let each case count its
        // own openings. The number in the file name makes each case a new file for the frame.
        m_opened.urls.clear();
        select(
            mp3(QStringLiteral("view%1.mp3").arg(++n), mp3fixture::apicFrame23(c.mime, 3, "Cover", c.bytes)));
        // The picture must have been found in each case, also in the last one; otherwise an
        // opening that does not happen would prove nothing.
        ASSERT_EQ(m_frame->FrontCoverIndex(), 0) << c.label;
        QTest::mouseDClick(m_frame->FrontCoverImage, Qt::LeftButton);
        // The folder is compared with a path that ends in a forward slash, so that is the ending
        // expected from this call too.
        const QString temp = TRegZelvar::AddTrailingBackslash(ZvGlobal()->GetTempFolder());
        if (*c.suffix) {
            ASSERT_EQ(m_opened.urls.size(), 1) << c.label;
            const QFileInfo opened(m_opened.urls[0].toLocalFile());
            EXPECT_EQ(opened.suffix(), QLatin1String(c.suffix)) << c.label;
            EXPECT_EQ(opened.absolutePath() + QLatin1Char('/'), temp) << c.label;
            // The opened file must hold the embedded bytes unchanged, not a picture that was
            // scaled or encoded again for the label.
            EXPECT_EQ(zvtest::readAll(opened.filePath()), c.bytes) << c.label;
        } else {
            EXPECT_TRUE(m_opened.urls.isEmpty()) << c.label;
            // Refusing to open is not enough: no extracted file may stay behind in the temporary
            // folder either.
            EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("*.bin")}, QDir::Files).isEmpty()) << c.label;
        }
    }
}

TEST_F(SummaryFrameTest, TheBackCoverOpensFromThePopupToo)
{
    select(mp3(QStringLiteral("covers.mp3"), frontAndBack()));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                           m_frame->BackCoverImage->mapToGlobal(QPoint(5, 5)));
    // The action is queued before the event is sent, because an open popup may keep control in its
    // own event loop until it is closed. The timer then triggers the entry and closes the menu
    // from inside that loop.
    QTimer::singleShot(0, [&] {
        m_frame->View1->trigger();
        m_frame->ImagePopupMenu->close();
    });
    QApplication::sendEvent(m_frame->BackCoverImage, &menu);
    // Waiting allows for an opening that comes a little after the menu has closed. Blue bytes
    // prove that the popup acted on the image it was opened over, not on the front cover.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_opened.urls.size() == 1; })) << m_opened.urls.size();
    EXPECT_EQ(zvtest::readAll(m_opened.urls[0].toLocalFile()), encoded(kBlue, "PNG"));
}

TEST_F(SummaryFrameTest, ExtractingACoverSavesACopyButNeverOverwrites)
{
    select(mp3(QStringLiteral("covers.mp3"), frontAndBack()));
    const QString target = m_home->file(QStringLiteral("saved.jpg"));
    QString proposed;
    auto answer = [&](const QString &file) {
        // ExtractCover() blocks in a modal dialog, so the answer must be queued before the call.
        // The file name is copied into the inner lambda, which runs after answer() has returned.
        QTimer::singleShot(0, [&, file] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The proposal is read before selectFile() replaces it. Looking the dialog up as a
            // QFileDialog works only with Qt's own dialog, not with a native one.
            proposed = dialog->selectedFiles().value(0);
            dialog->selectFile(file);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    answer(target);
    m_frame->ExtractCover(m_frame->FrontCoverImage);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Front.jpg"));
    EXPECT_EQ(zvtest::readAll(target), encoded(kRed, "JPG"));

    // The target now holds other content, and the same answer is given again. The file must keep
    // "mine", so choosing an existing name leaves it alone.
    ASSERT_TRUE(zvtest::writeAll(target, "mine"));
    answer(target);
    m_frame->ExtractCover(m_frame->FrontCoverImage);
    EXPECT_EQ(zvtest::readAll(target), QByteArray("mine"));
}

TEST_F(SummaryFrameTest, ADescriptionNeverProposesAnotherFolder)
{
    // The description becomes the proposed file name, and this one would lead two folders up if it
    // were used as it is. Each slash becomes an underscore, so "../../x" is proposed as
    // ".._.._x.png" in one folder.
    select(mp3(QStringLiteral("covers.mp3"),
               mp3fixture::apicFrame23("image/png", 3, "../../x", encoded(kRed, "PNG"))));
    QString proposed;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    m_frame->ExtractCover(m_frame->FrontCoverImage);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral(".._.._x.png"));
}

TEST_F(SummaryFrameTest, SearchSummariesShowTheirTextsAndNoneWithoutResults)
{
    TSearchSummary search;
    search.Count = 12;
    search.TotalSizeText = QStringLiteral("48 MB");
    search.TotalLengthText = QStringLiteral("00:50:00");
    search.AverageSizeText = QStringLiteral("4 MB");
    search.AverageLengthText = QStringLiteral("00:04:10");
    EventManager().Broadcast(ZvEvent::SearchSummary, &search);
    EXPECT_EQ(lines(), (QStringList{"Files: 12", "Total Size: 48 MB", "Total Length: 00:50:00",
                                    "Average Size: 4 MB", "Average Length: 00:04:10"}));
    EXPECT_FALSE(visible(6));
    // The texts stay filled in, so the count alone must switch the strip to "No Items Selected".
    search.Count = 0;
    EventManager().Broadcast(ZvEvent::SearchSummary, &search);
    EXPECT_EQ(text(1), QStringLiteral("No Items Selected"));
    EXPECT_FALSE(visible(2));
}

// A library of two libraries: "Rock" with volumes A (two files) and B (one file),
// "Empty" with a volume without files.
class SummaryTotalsTest : public SummaryFrameTest {
protected:
    void SetUp() override
    {
        SummaryFrameTest::SetUp();
        m_settings = std::make_unique<dbtest::FakeSettings>(m_home->path());
        m_library =
            std::make_unique<TZelvarDataModule>(*m_settings, QString(), dbtest::recordingHost(m_recorder));
        // The inserts need the module's tables, so the open connection is checked first. Libraries
        // go in before their volumes, and volumes before their files.
        TSqlConnection &db = m_library->DBEConnection();
        ASSERT_TRUE(db.IsOpen());
        for (const char *sql :
             {"INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'Rock'), (2, 'Empty')",
              "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (1, 1, 'A'), (2, 1, "
              "'B'), "
              "(3, 2, 'C')",
              "INSERT INTO tblDetail (alias_id, path, filename, filesize, bitrate, songlength) VALUES "
              "(1, '/a/', '1.mp3', 1048576, 128, 200), (1, '/a/', '2.mp3', 2097152, 192, 250), "
              "(2, '/b/', '3.mp3', 2097153, 256, 150)"})
            ASSERT_TRUE(db.Exec(QString::fromLatin1(sql))) << db.LastError().toStdString();
        // The totals are queried through this pointer. The frame does not own the module, which
        // stays in the fixture.
        m_frame->SetMainDataModule(m_library.get());
    }
    void TearDown() override
    {
        // The frame holds a pointer to the module, so it has to go first. The base class resets
        // m_frame again, which does nothing on an empty pointer.
        m_frame.reset();
        m_library.reset();
        SummaryFrameTest::TearDown();
    }

    void focus(int kind, int value)
    {
        // The kind chooses what is totalled: 13 the whole database, 14 the library whose
        // collection_id is the value, 15 the volume whose alias_id is the value. For 13 the tests
        // pass 0.
        TCustomViewItem node;
        node.Kind = kind;
        node.NodeValue = value;
        EventManager().Broadcast(ZvEvent::BrowseNodeFocused, &node);
    }

    dbtest::Recorder m_recorder;
    std::unique_ptr<dbtest::FakeSettings> m_settings;
    std::unique_ptr<TZelvarDataModule> m_library;
};

TEST_F(SummaryTotalsTest, TheDatabaseALibraryAndAVolumeShowTheirTotals)
{
    focus(13, 0);
    // The three files have 5242881 bytes, shown as 5.00 MB, and an average of 1747627 bytes, shown
    // as 1.67 MB. Their 200 + 250 + 150 = 600 seconds give 00:10:00 and an average of 200 seconds.
    // Library 1 holds all the files, so it shows the same lines.
    EXPECT_EQ(lines(), (QStringList{"Files: 3", "Total Size: 5.00 MB", "Total Length: 00:10:00",
                                    "Average Size: 1.67 MB", "Average Length: 00:03:20"}));
    focus(14, 1);
    EXPECT_EQ(lines(), (QStringList{"Files: 3", "Total Size: 5.00 MB", "Total Length: 00:10:00",
                                    "Average Size: 1.67 MB", "Average Length: 00:03:20"}));
    focus(15, 1);
    // Volume A has the first two files: 3145728 bytes and 450 seconds, halved for the averages to
    // 1.50 MB and 225 seconds.
    EXPECT_EQ(lines(), (QStringList{"Files: 2", "Total Size: 3.00 MB", "Total Length: 00:07:30",
                                    "Average Size: 1.50 MB", "Average Length: 00:03:45"}));
    EXPECT_FALSE(visible(6));
}

TEST_F(SummaryTotalsTest, ALibraryOrVolumeWithoutFilesAndOtherNodesShowNothingSelected)
{
    const QStringList nothing{"No Items Selected", "-", "-", "-", "-"};
    // In order: the library without files, its volume, a volume id that does not exist, and two
    // kinds that have no totals.
    for (const auto &[kind, value] : {std::pair{14, 2}, {15, 3}, {15, 99}, {16, 1}, {1, 0}}) {
        // Real totals are put on the strip first, so lines left over from them would be noticed.
        focus(13, 0);
        focus(kind, value);
        EXPECT_EQ(lines(), nothing) << kind << " " << value;
    }
    // An empty library database still has its totals row, of nothing.
    ASSERT_TRUE(m_library->DBEConnection().Exec(QStringLiteral("DELETE FROM tblDetail")));
    focus(13, 0);
    EXPECT_EQ(text(1), QStringLiteral("Files: 0"));
}

TEST_F(SummaryTotalsTest, ADatabaseFailureReachesTheBroadcaster)
{
    ASSERT_TRUE(m_library->DBEConnection().Exec(QStringLiteral("DROP TABLE tblDetail")));
    // The exception has to pass through Broadcast() to the caller, so the frame may neither
    // swallow it nor put the query off until later.
    EXPECT_THROW(focus(13, 0), EDatabaseError);
}

} // namespace
