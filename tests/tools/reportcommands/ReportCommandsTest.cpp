// "Statistics..." and "Report Wizard..." in the main window, with the tools
// installed as the program installs them: what the person sees and what lands
// on disk.
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "tools/core/TagToolsHost.h"
#include "tools/gui/BasicReportBaseForm.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/StatisticsToolBaseForm.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ITagUpdateManager.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QChart>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Both tests trigger a command of the real main window and work the modal window it opens. The
// trigger call blocks until that window closes, so whenShown has to be called first, and its
// action must end by closing the window. Results are checked after the call returns.
class ReportCommandsTest : public mainformtest::MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // checked for here.
        ASSERT_FALSE(HasFatalFailure());
        InstallTagTools();
        // The view is set before the window is created so that the window opens in it. The wait
        // below lets that view come up before a test uses it.
        settings().SetLastView(2);
        create(true);
        ASSERT_TRUE(mainformtest::waitFor([&] { return Window->GetViewKind() == 2; }));
    }

    void TearDown() override
    {
        // The window goes first, while the objects it may use are still in place. The global
        // manager, factory and host are then put back to empty, so nothing installed here reaches
        // the next test, and the base class cleans up last.
        Window.reset();
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        MainFormTest::TearDown();
    }

    TSqlConnection &library() { return ZvGlobal()->GetMainDataModule()->DBEConnection(); }

    // Binds the values to the question marks in order and returns the new row's id, which the
    // tests use as the key for dependent rows. A failed statement is reported, but the test goes
    // on.
    qint64 insert(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query = library().NewQuery();
        EXPECT_TRUE(library().Run(query, sql, values)) << library().LastError().toStdString();
        return query.lastInsertId().toLongLong();
    }

    // Runs the action on the modal window of that type once it is up.
    template <typename Form> static void whenShown(std::function<void(Form *)> action, int triesLeft = 300)
    {
        // Looks every 10 ms for an active modal window of the wanted type and tries again while
        // there is none, about three seconds in all with 300 retries. The action is captured by
        // copy, so it survives from one timer to the next.
        QTimer::singleShot(10, [action, triesLeft] {
            auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
            if (form && form->isVisible())
                action(form);
            else if (triesLeft > 0)
                whenShown<Form>(action, triesLeft - 1);
            else
                ADD_FAILURE() << "the window did not open";
        });
    }
};

TEST_F(ReportCommandsTest, StatisticsShowTheArtistsChartAndTheTotals)
{
    // The rows are inserted from the top down, because each volume needs its collection's id and
    // each file its volume's id.
    const qint64 music =
        insert(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES (?)"), {"Music"});
    const qint64 disk = insert(
        QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, ?)"), {music, "Disk"});
    int n = 0;
    // Three spellings of one artist and a second artist. The counter gives the files distinct
    // names, "1.mp3" to "4.mp3".
    for (const char *artist : {"abba", "ABBA", "Abba", "Beatles"})
        insert(QStringLiteral(
                   "INSERT INTO tblDetail (alias_id, path, filename, artist, bitrate, songlength, filesize) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {disk, "/music", QStringLiteral("%1.mp3").arg(++n), QString::fromLatin1(artist), 128, 200,
                1048576});

    QStringList labels;
    QList<int> counts;
    QStringList totals;
    QString title;
    // The form's contents are copied into locals here and compared after the window has closed.
    // Capturing them by reference works because the trigger call returns only after this action
    // has run.
    whenShown<TStatisticsToolBaseForm>([&](TStatisticsToolBaseForm *form) {
        labels = form->ShownLabels();
        counts = form->ShownCounts();
        title = form->Chart1->title();
        for (int i = 0; i < form->SummaryListView->topLevelItemCount(); ++i)
            totals << form->SummaryListView->topLevelItem(i)->text(0) + QStringLiteral(": ") +
                          form->SummaryListView->topLevelItem(i)->text(1);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    QAction *command = Window->Commands()->FindAction(QStringLiteral("actDBStatistics"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();

    // Artists are grouped without regard to case, so "abba", "ABBA" and "Abba" count as one label
    // with 3 files.
    EXPECT_EQ(labels, QStringList({"Abba", "Beatles"}));
    EXPECT_EQ(counts, QList<int>({3, 1}));
    EXPECT_EQ(title, QStringLiteral("Total artists found in database: 2"));
    // Four files of 1048576 bytes make 4.00 MB, and four times 200 seconds is 800 seconds, or
    // 00:13:20. The averages are the values of a single file, since all four are alike.
    EXPECT_EQ(totals,
              QStringList({"Total Libraries: 1", "Total Volumes: 1", "Total files: 4",
                           "Total size: 4.00 MB", "Average size: 1.00 MB", "Average bitrate: 128 kbps",
                           "Total length: 00:13:20", "Average length: 00:03:20"}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(QDir(ZvGlobal()->GetTempFolder()).filePath(QStringLiteral("~xmlstat.xml"))));
}

TEST_F(ReportCommandsTest, ReportWizardWritesAnHtmlReportOfThreeSelectedRows)
{
    TCLVContainer *list = DatabaseView->List;
    for (const char *title : {"Alpha", "Beta", "Gamma", "Delta"}) {
        TListItemData row = listtest::row(QString::fromLatin1(title));
        row.Library = QStringLiteral("Music");
        row.Volume = QStringLiteral("Disk");
        // The name holds a letter outside ASCII and an ampersand: in the report the letter must
        // survive as UTF-8 and the ampersand must become "&amp;".
        row.Artist = QStringLiteral("Caf\u00e9 & Co");
        row.Bitrate = 192;
        list->Model()->AppendRow(row);
    }
    // Row 2, "Gamma", is left out, so the report must follow the selection and not the whole list
    // or a continuous range.
    select(list, {0, 1, 3});
    const QString target = m_home->file(QStringLiteral("report.html"));
    bool driven = false;
    whenShown<TBasicReportBaseForm>([&](TBasicReportBaseForm *form) {
        driven = true;
        // Takes the place of the file dialog, which would otherwise wait for a person to answer.
        form->SaveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return target;
        };
        // The format is chosen before the report is created, and Exit comes last because it ends
        // the modal window.
        QTest::mouseClick(form->HTMLRadioButton, Qt::LeftButton);
        QTest::mouseClick(form->CreateReportButton, Qt::LeftButton);
        QTest::mouseClick(form->ExitButton, Qt::LeftButton);
    });
    Window->Commands()->FindAction(QStringLiteral("actBasicReport"))->trigger();

    ASSERT_TRUE(driven);
    const QString html = QString::fromUtf8(zvtest::readAll(target));
    EXPECT_TRUE(html.contains(QStringLiteral("<TD NOWRAP>Music</TD>"))) << html.toStdString();
    for (const char *name : {"Alpha.mp3", "Beta.mp3", "Delta.mp3"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(html.contains(QStringLiteral("Gamma.mp3")));
    EXPECT_TRUE(html.contains(QStringLiteral("Caf\u00e9 &amp; Co")));
    // The library row counts the three files.
    EXPECT_TRUE(html.contains(QStringLiteral("<TD align=\"right\" NOWRAP>3</TD>"))) << html.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    // The chosen format is still in the settings after the window has closed.
    EXPECT_EQ(ZvGlobal()->Settings().GetBasicReportMode(), 1);
}

} // namespace
