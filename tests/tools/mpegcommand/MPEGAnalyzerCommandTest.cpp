// "MPEG Analyzer..." on a selection of the file explorer, with the tag tools
// installed as the program installs them.
#include "mainwindow/explorerview/ExplorerViewTestSupport.h"
#include "tests/tools/MPEGStreamBuilder.h"

#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/MPEGAnalyzeForm.h"

#include "database/core/ITagUpdateManager.h"
#include "mainwindow/gui/HtmlView.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace {

using namespace MPEGStreamBuilder;

// Adds four files to the explorer's music folder: three MPEG files, one of them with ten stray
// bytes behind its tag, and one Ogg file that the analyzer has to leave out.
class MPEGAnalyzerCommandTest : public explorerviewtest::ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        InstallTagTools();
        clean = explorertest::put(m_music.path(), QStringLiteral("a clean.mp3"),
                                  ID3v2Tag(512) + Frames(Header(), 80));
        junk = explorertest::put(m_music.path(), QStringLiteral("b junk.mp3"),
                                 ID3v2Tag(512) + QByteArray(10, 0x42) + Frames(Header(), 80));
        other = explorertest::put(m_music.path(), QStringLiteral("c other.mp3"), Frames(Header(), 80));
        explorertest::put(m_music.path(), QStringLiteral("d song.ogg"), explorertest::oggFile("Four"));
        // Loading comes last, because the explorer's rows are made from the files present at that
        // moment.
        load();
    }
    // Undoes what InstallTagTools set up outside this object, so that later tests do not inherit
    // it, and does so before the base class clears its own part.
    void TearDown() override
    {
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        ExplorerViewTest::TearDown();
    }

    QString clean, junk, other;
};

TEST_F(MPEGAnalyzerCommandTest, JunkBytesShownAndDeletedFromTheAnalyzer)
{
    ASSERT_EQ(model()->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        select(row(r), r > 0);

    // The findings are stored here and checked after the window has closed. A failing ASSERT
    // inside the lambda would leave it before the click on Close, and the modal loop would go on
    // running.
    int rowsSeen = -1;
    QString leadingCell;
    bool reportShown = false;
    int bars = -1;
    int qualityAfter = -1;
    bool driven = false;
    viewtest::EventRecorder events;
    // The window is modal: it is driven from the event loop it runs.
    std::function<void()> drive = [&] {
        // There is no modal widget until the window has opened, so the lambda tries again every 20
        // ms. It can capture itself by reference because trigger() does not return before the
        // window closes.
        auto *form = qobject_cast<TMPEGAnalyzeForm *>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(20, drive);
            return;
        }
        driven = true;
        TMPEGAnalyzerRowModel *rows = form->Model();
        rowsSeen = rows->rowCount();
        int junkRow = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->Row(r).FileName == junk)
                junkRow = r;
        if (junkRow >= 0) {
            leadingCell = rows->index(junkRow, TMPEGAnalyzerRowModel::ColLeadingBytes).data().toString();
            // visualRect gives viewport coordinates, so the click below goes to the viewport and
            // not to the list itself.
            const QRect rect =
                form->FileList->visualRect(rows->index(junkRow, TMPEGAnalyzerRowModel::ColName));
            QTest::mouseClick(form->FileList->viewport(), Qt::LeftButton, {}, rect.center());
            reportShown = form->FileList->currentIndex().row() == junkRow &&
                          form->ReportView->toPlainText().contains(QStringLiteral("b junk.mp3"));
            const QList<QAbstractSeries *> series = form->BitrateChart->chart()->series();
            // The series holds one bar set for each bit rate; this file has 128 kbit/s alone,
            // hence the 1 expected below.
            bars = series.isEmpty() ? 0 : static_cast<QAbstractBarSeries *>(series[0])->count();
            auto *toolBar = form->findChild<QToolBar *>(QStringLiteral("ToolBar"));
            if (QWidget *button = toolBar ? toolBar->widgetForAction(form->actDeleteLeadingBytes) : nullptr)
                QTest::mouseClick(button, Qt::LeftButton);
            // Read straight after the click: deleting the bytes must also have rated the row
            // again.
            qualityAfter = rows->Row(junkRow).Quality;
        }
        // Stands outside the branch so that the window closes even if the row was not found; the
        // expectations then fail instead of the test hanging.
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("CloseButton")), Qt::LeftButton);
    };
    // Queued before the trigger, which blocks until the window is closed.
    QTimer::singleShot(0, drive);
    command("actMPEGAnalyzer")->trigger();

    ASSERT_TRUE(driven);
    EXPECT_EQ(rowsSeen, 3);
    EXPECT_EQ(leadingCell, QStringLiteral("yes"));
    EXPECT_TRUE(reportShown);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(qualityAfter, 1);
    // Exactly the ten stray bytes are gone, with tag and frames unchanged; the old file remains
    // beside it with "~" added to its name.
    EXPECT_EQ(zvtest::readAll(junk), ID3v2Tag(512) + Frames(Header(), 80));
    EXPECT_TRUE(QFileInfo::exists(junk + QLatin1Char('~')));
    // The files changed: the views hear of it.
    EXPECT_EQ(events.Count(ZvEvent::FileDetailsChanged), 1);
}

} // namespace
