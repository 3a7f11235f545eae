// "Lyrics3 v2.0 Tag Editor..." on a selection of the file explorer in the main
// window, with the tag tools installed as the program installs them: what is
// typed and applied shows in the list and lands in the files.
#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/mainform/MainFormTestSupport.h"

#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/Lyrics3ToolBaseFormUnit.h"

#include "database/core/ITagUpdateManager.h"
#include "foundation/gui/TitlePanel.h"
#include "mainwindow/gui/ListItemModel.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tagmodel/MP3Object.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class Lyrics3CommandTest : public mainformtest::MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The window's own explorer, not the stand-in.
        MainFormFactories().Explorer = TMainFormFactories().Explorer;
        InstallTagTools();
        ASSERT_TRUE(music.isValid());
        one = explorertest::put(music.path(), QStringLiteral("01 One.mp3"), explorertest::mp3File("One"));
        two = explorertest::put(music.path(), QStringLiteral("02 Two.mp3"), explorertest::mp3File("Two"));
        three =
            explorertest::put(music.path(), QStringLiteral("03 Three.mp3"), explorertest::mp3File("Three"));
        settings().SetMP3ELastPath(music.path() + QLatin1Char('/'));
        settings().SetLastView(1);
        create(true);
        ASSERT_TRUE(mainformtest::waitFor([&] { return Window->GetViewKind() == 1; }));
        list = Window->GetActiveContainer();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(mainformtest::waitFor([&] { return list->Model()->rowCount() == 3; }, 10000));
    }

    void TearDown() override
    {
        Window.reset();
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        MainFormTest::TearDown();
    }

    // The text the explorer shows in the row's "Tags" cell.
    QString tagsCell(const QString &file) const
    {
        const QModelIndex row = list->FindItemByFileName(file);
        const int column = list->Model()->ColumnOfId(QStringLiteral("cn_tags"));
        if (!row.isValid() || column < 0)
            return QStringLiteral("<no cell>");
        return list->Model()->index(row.row(), column, row.parent()).data().toString();
    }

    QTemporaryDir music;
    QString one, two, three;
    TCLVContainer *list = nullptr;
};

TEST_F(Lyrics3CommandTest, LyricsTypedAndAppliedShowInTheExplorerAndLandInTheFiles)
{
    // The editor goes through the files in the list's order, whatever the sort.
    QStringList order = {one, two};
    if (list->FindItemByFileName(two).row() < list->FindItemByFileName(one).row())
        order = {two, one};
    const QByteArray before = zvtest::readAll(order[0]);
    ASSERT_EQ(tagsCell(one), QStringLiteral("21"));
    ASSERT_EQ(tagsCell(two), QStringLiteral("21"));
    {
        QItemSelectionModel *selection = list->GetTree()->selectionModel();
        selection->clearSelection();
        for (const QString &file : {one, two})
            selection->select(list->FindItemByFileName(file),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList captions;
    QStringList edited;
    QString asked;
    bool driven = false;
    // The box asking to apply the changes opens inside the editor's own modal
    // loop: it is answered from a timer that looks for it.
    std::function<void()> answerYes = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, answerYes);
            return;
        }
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
    };
    std::function<void()> drive = [&] {
        auto *form = qobject_cast<TLyrics3ToolBaseForm *>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(20, drive);
            return;
        }
        driven = true;
        edited = form->GetFiles();
        captions << form->ATTitlePanel->Caption();
        QTest::mouseClick(form->LyricsMemo->viewport(), Qt::LeftButton);
        QTest::keyClicks(form->LyricsMemo, QStringLiteral("First line"));
        QTest::keyClick(form->LyricsMemo, Qt::Key_Return);
        QTest::keyClicks(form->LyricsMemo, QStringLiteral("[00:10]Second line"));
        QTest::mouseClick(form->NextButton, Qt::LeftButton);
        captions << form->ATTitlePanel->Caption();
        QTest::mouseClick(form->LyricsMemo->viewport(), Qt::LeftButton);
        QTest::keyClicks(form->LyricsMemo, QStringLiteral("Only line"));
        QTimer::singleShot(0, answerYes);
        QTest::mouseClick(form->ExitButton, Qt::LeftButton);
    };
    QTimer::singleShot(0, drive);
    Window->Commands()->FindAction(QStringLiteral("actLyrics3TagEditor"))->trigger();

    ASSERT_TRUE(driven);
    EXPECT_EQ(edited, order);
    EXPECT_EQ(captions, QStringList({QStringLiteral("File 1 of 2: ") + QFileInfo(order[0]).fileName(),
                                     QStringLiteral("File 2 of 2: ") + QFileInfo(order[1]).fileName()}));
    EXPECT_EQ(asked, QStringLiteral("Apply changes to the modified files/items?"));
    // What the person sees when the editor has closed: the rows name the new tag.
    EXPECT_EQ(tagsCell(one), QStringLiteral("21L"));
    EXPECT_EQ(tagsCell(two), QStringLiteral("21L"));
    EXPECT_EQ(tagsCell(three), QStringLiteral("21"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();

    TMP3Object first;
    ASSERT_TRUE(first.LoadTags(order[0], true, true, true, true));
    EXPECT_TRUE(first.HasLyrics3Tag());
    EXPECT_EQ(first.GetLyrics3Lyrics().remove(QLatin1Char('\r')),
              QStringLiteral("First line\n[00:10]Second line"));
    EXPECT_EQ(first.GetTitle(), order[0] == one ? QStringLiteral("One") : QStringLiteral("Two"));
    TMP3Object second;
    ASSERT_TRUE(second.LoadTags(order[1], true, true, true, true));
    EXPECT_EQ(second.GetLyrics3Lyrics().remove(QLatin1Char('\r')), QStringLiteral("Only line"));
    EXPECT_EQ(zvtest::readAll(three), explorertest::mp3File("Three"));

    // The new tag stands between the audio and the ID3v1 block; not a byte
    // before it moved, and the ID3v1 block is still last.
    const QByteArray after = zvtest::readAll(order[0]);
    const QByteArray id3v1 = before.right(128);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.left(before.size() - 128), before.left(before.size() - 128));
    EXPECT_EQ(after.right(128), id3v1);
    EXPECT_EQ(after.mid(before.size() - 128, 11), QByteArray("LYRICSBEGIN"));

    // No side file outlives the command.
    const QString cache = settings().GetCachePath();
    EXPECT_TRUE(QDir(cache).entryList({QStringLiteral("*.L3")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
