// The filename changer through its command over library rows: the renamed
// files' rows take the new names, a failed file keeps its row and its name.
#include "mainwindow/commands/FileCommandsSupport.h"

#include "tools/gui/FilenameChangerToolBaseForm.h"

#include "mainwindow/gui/ToolFactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace commandtest;

namespace {

class FilenameChangerCommandTest : public LibraryCommandTest {
protected:
    void TearDown() override
    {
        ToolFactory().Reset();
        LibraryCommandTest::TearDown();
    }
};

TEST_F(FilenameChangerCommandTest, DatabaseRowsTakeTheNewNames)
{
    Main->ViewKind = 2;
    const qint64 a = addStored(QStringLiteral("a.mp3"));
    const qint64 b = addStored(QStringLiteral("b.mp3"));
    // b's new name is taken: b stays as it is.
    ASSERT_TRUE(zvtest::writeAll(path(QStringLiteral("b.mp3_v2")), "another file"));
    ToolFactory().FilenameChanger.Set([](QWidget *owner) -> std::unique_ptr<IFilenameChanger> {
        return std::make_unique<TFilenameChangerToolBaseForm>(owner);
    });
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TFilenameChangerToolBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no filename changer";
        form->AddRadioButton->setChecked(true);
        form->AddEdit->setText(QStringLiteral("_v2"));
        // "Before" is the first choice.
        form->BeforeAfterComboBox->setCurrentIndex(1);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
        driven = true;
    });
    run("actFilenameChanger");
    ASSERT_TRUE(driven);
    EXPECT_EQ(location(a), m_home->path() + QStringLiteral("|a.mp3_v2"));
    EXPECT_EQ(location(b), m_home->path() + QStringLiteral("|b.mp3"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a.mp3_v2"))));
    EXPECT_EQ(zvtest::readAll(path(QStringLiteral("b.mp3"))), QByteArray("audio"));
    EXPECT_EQ(zvtest::readAll(path(QStringLiteral("b.mp3_v2"))), QByteArray("another file"));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Unable to rename file")));
}

} // namespace
