// The box that asks what to do about a library that is missing or damaged: its buttons,
// the file dialogs behind two of them, and the main program's start answered through it.
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/gui/DatabaseGuiHost.h"
#include "database/gui/LibraryProblemDialog.h"
#include "foundation/core/MessageService.h"
#include "foundation/gui/MessageBoxes.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

struct Seen {
    QString text;
    QStringList buttons; // in the order they were offered
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the boxes that come, one caption each (an empty caption presses Escape),
// noting what each box showed.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QStringList captions) : m_captions(std::move(captions))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(10);
    }
    QList<Seen> Boxes;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last || m_captions.isEmpty())
            return;
        m_last = box;
        Seen seen;
        seen.text = box->text();
        seen.icon = box->icon();
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton *a, QAbstractButton *b) { return a->objectName() < b->objectName(); });
        const QString caption = m_captions.takeFirst();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *button : buttons) {
            seen.buttons << button->text();
            if (button->text() == caption)
                target = button;
        }
        Boxes << seen;
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }

    QStringList m_captions;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

TLibraryProblem problemOf(TLibraryProblem::TKind kind, const QString &file, const QString &safetyCopy = QString())
{
    TLibraryProblem problem;
    problem.Kind = kind;
    problem.File = file;
    problem.SafetyCopy = safetyCopy;
    problem.Text = QStringLiteral("The library %1 has a problem.\rSecond line.").arg(file);
    return problem;
}

class LibraryProblemDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxes::Install();
        LibraryProblemDialog::setFileChooser([this](const QString &caption, const QString &folder, const QString &filter) {
            Asked << QStringList{caption, folder, filter};
            return Chosen.isEmpty() ? QString() : Chosen.takeFirst();
        });
    }
    void TearDown() override
    {
        LibraryProblemDialog::setFileChooser({});
        MessageService::setChoiceHandler({});
        MessageService::setQuestionHandler({});
        MessageService::setPresenter({});
    }

    zvtest::ScopedHome home;
    QList<QStringList> Asked;
    QStringList Chosen;
};

} // namespace

TEST_F(LibraryProblemDialogTest, ADamagedLibraryWithASafetyCopyOffersItFirst)
{
    const QString file = home.file("data/dbe.zdf");
    BoxAnswerer user({"Open Safety Copy"});
    const TLibraryChoice choice =
        LibraryProblemDialog::Ask(problemOf(TLibraryProblem::Damaged, file, file + "~"));
    EXPECT_EQ(choice.Answer, TLibraryChoice::OpenSafetyCopy);
    ASSERT_EQ(user.Boxes.size(), 1);
    const Seen &seen = user.Boxes[0];
    EXPECT_EQ(seen.buttons, (QStringList{"Open Safety Copy", "Open Another...", "New Library", "Quit"}));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.text, QStringLiteral("The library %1 has a problem.\nSecond line.").arg(file));
    EXPECT_TRUE(Asked.isEmpty());
}

TEST_F(LibraryProblemDialogTest, EscapeQuitsAndWithoutASafetyCopyNoneIsOffered)
{
    BoxAnswerer user({QString()});
    const TLibraryChoice choice = LibraryProblemDialog::Ask(problemOf(TLibraryProblem::Damaged, home.file("x.zdf")));
    EXPECT_EQ(choice.Answer, TLibraryChoice::Quit);
    ASSERT_EQ(user.Boxes.size(), 1);
    EXPECT_EQ(user.Boxes[0].buttons, (QStringList{"Open Another...", "New Library", "Quit"}));
}

// Look for it starts where the drive was mounted and looks for the file by its name; a
// cancelled file dialog goes back to the question.
TEST_F(LibraryProblemDialogTest, LookingForAMissingLibraryStartsWhereItWas)
{
    QDir().mkpath(home.file("media"));
    const QString gone = home.file("media/usbdisk/music/dbe.zdf");
    const QString found = home.file("media/usbdisk2/music/dbe.zdf");
    Chosen = {QString(), found};
    // The second question comes after the cancelled file dialog.
    BoxAnswerer user({"Look for It...", "Look for It..."});
    const TLibraryChoice choice = LibraryProblemDialog::Ask(problemOf(TLibraryProblem::Missing, gone));
    EXPECT_EQ(choice.Answer, TLibraryChoice::OpenFile);
    EXPECT_EQ(choice.File, found);
    ASSERT_EQ(user.Boxes.size(), 2);
    EXPECT_EQ(user.Boxes[0].buttons, (QStringList{"Look for It...", "Open Another...", "New Library", "Quit"}));
    EXPECT_EQ(user.Boxes[0].icon, QMessageBox::Warning);
    ASSERT_EQ(Asked.size(), 2);
    EXPECT_EQ(Asked[0][0], QStringLiteral("Look for dbe.zdf"));
    EXPECT_EQ(Asked[0][1].toStdString(), home.file("media").toStdString());
    EXPECT_TRUE(Asked[0][2].startsWith("The library (dbe.zdf)"));
}

// Unattended (no boxes), the harmless answer: quit, with the question on standard error.
TEST_F(LibraryProblemDialogTest, WithoutBoxesTheAnswerIsQuit)
{
    qputenv("ZV_NO_MESSAGE_BOXES", "1");
    const TLibraryChoice choice = LibraryProblemDialog::Ask(problemOf(TLibraryProblem::Missing, home.file("x.zdf")));
    qunsetenv("ZV_NO_MESSAGE_BOXES");
    EXPECT_EQ(choice.Answer, TLibraryChoice::Quit);
    EXPECT_TRUE(Asked.isEmpty());
}

// The main program's start with its own host, the user answering through the message
// service: the library of an unplugged drive is looked for where the drive came back.
TEST_F(LibraryProblemDialogTest, TheStartOpensTheLibraryTheUserFound)
{
    dbtest::FakeSettings settings(home.file("data"));
    QDir().mkpath(home.file("data"));
    const QString moved = home.file("media/usbdisk-1/dbe.zdf");
    QDir().mkpath(QFileInfo(moved).absolutePath());
    ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + "/db.dat", moved));
    QFile::setPermissions(moved, QFile::ReadOwner | QFile::WriteOwner);
    settings.RecentDatabase = home.file("media/usbdisk/dbe.zdf");
    Chosen = {moved};
    QStringList asked;
    MessageService::setChoiceHandler([&asked](TMessageKind, const QString &, const QString &text,
                                              const QStringList &buttons, int) {
        asked << text;
        return int(buttons.indexOf("Look for It..."));
    });
    TDatabaseHost host = MakeGuiDatabaseHost();
    host.ResolveLibraryProblem = &LibraryProblemDialog::Ask;
    QList<int> exits;
    host.Terminate = [&exits](int code) { exits << code; };

    TZelvarDataModule module(settings, QString(), host);

    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(home.file("media/usbdisk/dbe.zdf")));
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(module.IsConnected());
    EXPECT_EQ(settings.RecentDatabase, moved);
    EXPECT_EQ(module.DBEConnection().FileName(), moved);
}
