// "Select Track" as a person uses it, on its own and behind the handler's
// installed prompts.
#include "discs/handler/HandlerTestSupport.h"

#include "discs/gui/CDDBSelectTracksToolBaseForm.h"
#include "discs/gui/InstallDiscTools.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace handlertest;

namespace {

QStringList twelveTitles()
{
    QStringList titles;
    for (int i = 1; i <= 12; ++i)
        titles << QStringLiteral("Song %1").arg(i);
    return titles;
}

// Queue this before the call that opens the dialog: a modal dialog holds its caller in an event
// loop of its own, and the zero timer fires inside that loop. While no modal widget is up, the
// helper queues itself again, so a dialog that opens late is still caught.
void whenModalShows(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModalShows(act);
            return;
        }
        act(modal);
    });
}

void clickRow(QListWidget *list, int row)
{
    // An item view takes its mouse events on the viewport, and visualItemRect() answers in
    // viewport coordinates, so the click goes there and not to the list widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

class SelectTrackTest : public HandlerTest {
protected:
    void TearDown() override
    {
        // InstallDiscTools() fills these shared hooks, and they outlive the fixture. Left filled,
        // they would break the test that expects no handler before installation.
        CDDBHandlerPrompts::SetFactory({});
        CddbControlUi::SetFactory({});
        ToolFactory().Reset();
        HandlerTest::TearDown();
    }
};

} // namespace

TEST_F(SelectTrackTest, OkWaitsForATrackAndTheBoxesAreReadOnly)
{
    TCDDBSelectTracksToolBaseForm form(QStringLiteral("Twelve Songs"), QStringLiteral("/music/odd name.mp3"),
                                       twelveTitles());
    form.show();
    // The rows need a laid-out window before their rectangles can be clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Track"));
    EXPECT_EQ(form.DiscEdit->text(), QStringLiteral("Twelve Songs"));
    EXPECT_EQ(form.FilenameEdit->text(), QStringLiteral("/music/odd name.mp3"));
    EXPECT_TRUE(form.DiscEdit->isReadOnly());
    EXPECT_TRUE(form.FilenameEdit->isReadOnly());
    QTest::keyClicks(form.DiscEdit, QStringLiteral("typed"));
    EXPECT_EQ(form.DiscEdit->text(), QStringLiteral("Twelve Songs"));
    EXPECT_EQ(form.TracksLabel->text(), QStringLiteral("&Available Tracks:"));
    ASSERT_EQ(form.TrackListBox->count(), 12);
    // The first track comes selected.
    EXPECT_EQ(form.SelectedPosition(), 0);
    EXPECT_TRUE(form.OKButton->isEnabled());

    // OK follows the selection, so taking away the preselected first row must disable it again.
    form.TrackListBox->clearSelection();
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Rows count from zero: row 4 is "Song 5", and SelectedPosition() answers 4.
    clickRow(form.TrackListBox, 4);
    EXPECT_TRUE(form.OKButton->isEnabled());
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedPosition(), 4);
}

TEST_F(SelectTrackTest, InstalledPromptsPlaceTheFileOnThePickedTrack)
{
    InstallDiscTools();
    TCddbDisc disc = makeDisc(12);
    Control.FileDiscs.insert(QStringLiteral("unknown.mp3"), {disc, 0});
    Control.FileDiscs.insert(QStringLiteral("cancelled.mp3"), {disc, 0});
    addFile(QStringLiteral("unknown.mp3"), mp3OfSeconds(10));
    addFile(QStringLiteral("cancelled.mp3"), mp3OfSeconds(10));
    // The client is a fake, but the null last argument leaves the handler to the installed
    // prompts, so real dialogs open here.
    auto h = std::make_unique<TCDDBHandler>(nullptr, nullptr, &Files, std::make_unique<TFakeControl>(Control),
                                            nullptr);
    h->TOCSource = ICDDBHandler::FileTags;

    QStringList seen;
    // First file: 14 typed into the number box, then the ninth track picked.
    whenModalShows([&seen](QWidget *box) {
        auto *input = qobject_cast<QInputDialog *>(box);
        ASSERT_TRUE(input);
        seen << input->windowTitle();
        auto *edit = input->findChild<QLineEdit *>();
        // The disc has 12 tracks, so 14 fits none of them and the handler goes on to the track
        // list.
        QTest::keyClicks(edit, QStringLiteral("14"));
        QTest::keyClick(edit, Qt::Key_Return);
        whenModalShows([&seen](QWidget *dialog) {
            auto *form = qobject_cast<TCDDBSelectTracksToolBaseForm *>(dialog);
            ASSERT_TRUE(form);
            seen << form->DiscEdit->text() << QFileInfo(form->FilenameEdit->text()).fileName();
            // Row 8 is the ninth title, which must come back as "Track 9" with track number 9.
            clickRow(form->TrackListBox, 8);
            QTest::mouseClick(form->OKButton, Qt::LeftButton);
            // Second file: the number box is cancelled.
            whenModalShows([&seen](QWidget *next) {
                auto *input2 = qobject_cast<QInputDialog *>(next);
                ASSERT_TRUE(input2);
                seen << QStringLiteral("second");
                input2->reject();
            });
        });
    });
    // Lookup() returns after both files are through. The cancelled second file does not spoil the
    // outcome: it keeps its place with the placeholder album and track number 0.
    ASSERT_EQ(h->Lookup(false), ICDDBHandler::Found);
    EXPECT_EQ(seen, (QStringList{"Track Number", "Disc Title", "unknown.mp3", "second"}));
    ASSERT_EQ(h->GetResultCount(), 2);
    EXPECT_EQ(h->GetResult(0).Title, QStringLiteral("Track 9"));
    EXPECT_EQ(h->GetResult(0).TrackNumber, 9);
    EXPECT_EQ(h->GetResult(1).Album, TCDDBHandler::PlaceholderAlbum());
    EXPECT_EQ(h->GetResult(1).TrackNumber, 0);
}

TEST_F(SelectTrackTest, InstallingSetsTheToolFactorysHandler)
{
    EXPECT_FALSE(ToolFactory().CDDBHandler.IsAvailable());
    InstallDiscTools();
    ASSERT_TRUE(ToolFactory().CDDBHandler.IsAvailable());
    // Without a profile, creating a handler would offer the registration dialog and wait for a
    // person. The address is never contacted, since no look-up runs.
    saveProfile(QStringLiteral("http://127.0.0.1:1/~cddb/cddb.cgi"));
    TToolFileList files;
    const std::unique_ptr<ICDDBHandler> handler = ToolFactory().CDDBHandler.Create(nullptr, &files);
    ASSERT_TRUE(handler);
    EXPECT_NE(dynamic_cast<TCDDBHandler *>(handler.get()), nullptr);
}
