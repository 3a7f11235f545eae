#pragma once

// The main window with the real database view over a library that another program (a second
// process of the test program) may hold a write on: the wait window as the user meets it, and
// the library's rows and files.
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"
#include "dbexplorer/gui/CLVDBEContainer.h"
#include "dbexplorer/gui/DBEListView.h"
#include "dbexplorer/gui/DBEViewBaseFrame.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tagmodel/MP3Object.h"
#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace mainformtest {

// Longer than a statement waits by itself (5 s): a write that gives up on its own fails.
inline constexpr int kLongerThanOwnTimeoutMs = 6000;

inline QWidget *shownTopLevel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    return nullptr;
}

// Looks at the screen every 20 ms, also while a statement waits: how often the wait window
// came up, what it said, and what the test does then.
class WaitWatch : public QObject {
public:
    WaitWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_since.start();
        m_timer.start(20);
        qApp->installEventFilter(this);
    }
    ~WaitWatch() override { qApp->removeEventFilter(this); }

    // Called once each time the wait window comes up.
    std::function<void(QWidget *window)> OnShown;
    // Called every time the summary of a synchronisation is up.
    std::function<void(QWidget *summary)> OnSummary;
    // From this long after the start on, the other program is let go whatever happened:
    // without a wait window nothing else would end its write.
    std::function<void()> AtDeadline;
    int DeadlineMs = kLongerThanOwnTimeoutMs;

    int Shown = 0;
    QString Text;
    QStringList Texts;

    static void Cancel(QWidget *window)
    {
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("CancelButton"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

protected:
    // Every time it comes up, also when it comes up again between two looks.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("LibraryWaitWindow")) {
            ++Shown;
            m_newlyShown = true;
        }
        return false;
    }

private:
    void look()
    {
        if (AtDeadline && m_since.elapsed() >= DeadlineMs)
            std::exchange(AtDeadline, nullptr)();
        if (QWidget *window = shownTopLevel("LibraryWaitWindow")) {
            if (auto *label = window->findChild<QLabel *>(QStringLiteral("WaitLabel"))) {
                Text = label->text();
                if (!Texts.contains(Text))
                    Texts << Text;
            }
            if (std::exchange(m_newlyShown, false) && OnShown)
                OnShown(window);
        }
        if (QWidget *summary = shownTopLevel("ErrorLogDialogForm"); summary && OnSummary)
            OnSummary(summary);
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    bool m_newlyShown = false;
};

class LibraryWaitsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InstallTagTools();
        MainFormFactories().Database = [](QWidget *owner, TZelvarDataModule *library,
                                          TStandardDatabaseDataModule *standard,
                                          QWidget *toolbarHost) -> TMainViewBaseFrame * {
            return new TDBEViewBaseFrame(owner, library, standard, toolbarHost);
        };
        settings().SetShowStartPage(false);
    }
    void TearDown() override
    {
        Window.reset();
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        MainFormTest::TearDown();
    }

    TSqlConnection &library() { return ZvGlobal()->GetMainDataModule()->DBEConnection(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return library().Scalar(sql, values);
    }
    QList<int> ratings()
    {
        QList<int> out;
        QSqlQuery q = library().NewQuery();
        EXPECT_TRUE(library().Run(q, QStringLiteral("SELECT rating FROM tblDetail ORDER BY filename")));
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }
    static int tagRating(const QString &file)
    {
        TMP3Object tag;
        EXPECT_TRUE(tag.LoadTags(file, true, true, false, true)) << qPrintable(file);
        return tag.GetRating();
    }

    // count files of an album in the library, on a volume of their own.
    // The album text is the ID3v2 tag's; every file's ID3v1 block says "Album".
    QStringList addAlbum(int count, const QByteArray &album = "Album")
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            explorertest::Mp3Tags tags;
            tags.Title = QByteArray("Song ") + QByteArray::number(i);
            tags.Artist = "Artist";
            tags.Album = album;
            files << explorertest::put(m_home->path(), QStringLiteral("music/Album/%1.mp3").arg(i, 2, 10, QLatin1Char('0')),
                                       explorertest::mp3File(tags));
        }
        EXPECT_TRUE(library().Exec(
            QStringLiteral("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Music', 0)")));
        const int collection = scalar(QStringLiteral("SELECT max(collection_id) FROM tblCollections")).toInt();
        EXPECT_TRUE(library().Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, 'Disk')"),
                                   {collection}));
        Volume = scalar(QStringLiteral("SELECT max(alias_id) FROM tblAliases")).toInt();
        EXPECT_TRUE(ZvGlobal()->GetManagementDataModule()->AddFiles(Volume, files, false, false));
        return files;
    }
    TDBEViewBaseFrame *database() const { return qobject_cast<TDBEViewBaseFrame *>(Window->DatabaseView()); }
    // The album's files listed in the database view, all of them selected.
    void selectAlbum(int count, const QString &album = QStringLiteral("Album"))
    {
        Window->BrowseAlbumInDatabase(album);
        ASSERT_NE(database(), nullptr);
        ASSERT_TRUE(waitFor([&] { return database()->Container()->Model()->rowCount() == count; }))
            << database()->Container()->Model()->rowCount();
        database()->DBEListView->setFocus();
        database()->DBEListView->selectAll();
        QCoreApplication::processEvents();
        ASSERT_EQ(database()->Container()->GetSelectedCount(), count);
    }
    bool hold() { return Holder.Hold(library().FileName(), m_home->path()); }
    // "Rating" > "Very Good" of the database view's menu.
    void rateVeryGood()
    {
        QAction *veryGood = database()->RatingMenu->actions().at(1);
        ASSERT_EQ(veryGood->text(), QStringLiteral("Very Good"));
        veryGood->trigger();
    }

    locktest::TLockHolder Holder;
    int Volume = 0;
};

} // namespace mainformtest
