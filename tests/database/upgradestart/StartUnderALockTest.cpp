// zelvar2's start while another program (a second process of this test program) holds a
// write on the library: the start waits for it in one window; Cancel there is the only
// wait of the start, and one box says what was left undone. The boxes are the program's
// own, so that each runs its event loop as a user's does.
#include "database/addtodbwizard/LibraryLockHolder.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "database/core/DataModuleZelvar.h"
#include "foundation/gui/MessageBoxes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace mainformtest {
namespace {

// Longer than a statement waits by itself (5 s).
constexpr int kLongerThanOwnTimeoutMs = 6000;

// Looks at the screen every 20 ms, in every event loop: each wait window that comes up is
// cancelled and counted, each message box read and closed with OK.
class CancelEveryWait : public QObject {
public:
    CancelEveryWait()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_since.start();
        m_timer.start(20);
        qApp->installEventFilter(this);
    }
    ~CancelEveryWait() override { qApp->removeEventFilter(this); }

    // From this long after the start on, the other program is let go whatever happened.
    std::function<void()> AtDeadline;
    int Waits = 0;
    QStringList Boxes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("LibraryWaitWindow")) {
            ++Waits;
            m_toCancel = qobject_cast<QWidget *>(watched);
        }
        return false;
    }

private:
    void look()
    {
        if (AtDeadline && m_since.elapsed() >= 2 * kLongerThanOwnTimeoutMs)
            std::exchange(AtDeadline, nullptr)();
        if (m_toCancel && m_toCancel->isVisible()) {
            if (auto *cancel = m_toCancel->findChild<QPushButton *>(QStringLiteral("CancelButton")))
                QTest::mouseClick(cancel, Qt::LeftButton);
            m_toCancel = nullptr;
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            box && box->isVisible()) {
            Boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    QPointer<QWidget> m_toCancel;
};

class StartUnderALock : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        settings().SetShowStartPage(false);
    }
    void TearDown() override
    {
        MessageService::setPresenter({});
        MainFormTest::TearDown();
    }
    TSqlConnection &library() { return ZvGlobal()->GetMainDataModule()->DBEConnection(); }
    int unusedAlbums()
    {
        return library().Scalar(QStringLiteral("SELECT count(*) FROM tblPictures")).toInt();
    }

    locktest::TLockHolder Holder;
};

} // namespace

// A library that needs no upgrade, with an album no file uses: Cancel of the start's wait
// leads to one box, which names the library and the other program and says that the album
// is deleted at the next start; no second wait follows it, and the window opens.
TEST_F(StartUnderALock, CancelOfTheWaitIsTheStartsOnlyWaitAndOneBoxSaysWhatWasLeft)
{
    create(true);
    const QString file = library().FileName();
    ASSERT_TRUE(library().Exec(QStringLiteral("INSERT INTO tblPictures (Album) VALUES ('Unused')")));
    Window.reset();
    // The boxes a user sees, each with its own event loop.
    MessageService::setHandler({});
    MessageBoxes::Install();
    ASSERT_TRUE(Holder.Hold(file, m_home->path()));
    {
        CancelEveryWait watch;
        watch.AtDeadline = [this] { Holder.Release(); };

        create(true);

        EXPECT_EQ(watch.Waits, 1);
        EXPECT_EQ(watch.Boxes,
                  QStringList{QStringLiteral("Another program is writing to the library \"%1\". The "
                                             "albums left without files are deleted at the next start.")
                                  .arg(file)});
    }
    EXPECT_TRUE(Window->isVisible());
    ASSERT_TRUE(Holder.Finished());
    EXPECT_EQ(unusedAlbums(), 1);
}

} // namespace mainformtest
