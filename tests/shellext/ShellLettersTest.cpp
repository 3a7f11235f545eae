// The Alt letters of the extension's windows, as the letter walk of the programs' windows
// looks at them: each letter names one control on every page of the add-to-database
// wizard and in the dialogs it opens, and Alt with a button's letter presses it.
#include "ShellAddTestSupport.h"

#include "mainwindow/windowfit/WindowFitSupport.h"

#include "ExcludePictureListForm.h"
#include "ZvShellExtAddToDBFilesWizardPageFrame.h"

#include "controls/FolderDialog.h"

#include <QFileDialog>
#include <QTreeWidget>

using shellexttest::ShellAddTest;

namespace {

// What the window opened by the click shows: the clashes of its Alt letters.
QStringList lettersOfTheWindowOpenedBy(QAbstractButton *button)
{
    QStringList clashes;
    const bool opened = windowfit::OpenAndLook([button] { QTest::mouseClick(button, Qt::LeftButton); },
                                               [&clashes](QWidget *window) {
                                                   clashes = windowfit::LetterClashes(window);
                                               });
    if (!opened)
        clashes << QStringLiteral("no window came up for ") + button->objectName();
    return clashes;
}

} // namespace

TEST_F(ShellAddTest, EachAltLetterOfTheExtensionsWindowsNamesOneControl)
{
    data().AddLibrary(QStringLiteral("Lib"));
    song(QStringLiteral("Album/01.mp3"), "Album", 1);
    TZvShellExtAddToDBWizardDialog &wizard = show(Files, {Files + QStringLiteral("/Album/01.mp3")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // Its steps as Next takes them: the files, then the library and volume.
    EXPECT_EQ(windowfit::LetterClashes(&wizard).join('\n').toStdString(), "");
    // The pictures page, which a run shows.
    wizard.GotoPage(TZvShellExtAddToDBWizardDialog::PicturesPageIndex);
    QApplication::processEvents();
    EXPECT_EQ(zvtest::MnemonicClashes(&wizard).toStdString(), "") << wizard.GetCurrentPageName().toStdString();

    wizard.GotoPage(0);
    EXPECT_EQ(lettersOfTheWindowOpenedBy(wizard.FilesPage()->ExcludeListButton).join('\n').toStdString(), "");
    wizard.GotoPage(int(TZvShellExtAddToDBWizardDialog::LibraryVolumePageIndex));
    QApplication::processEvents();
    auto *newLibrary = wizard.findChild<QAbstractButton *>(QStringLiteral("NewLibraryButton"));
    ASSERT_NE(newLibrary, nullptr);
    EXPECT_EQ(lettersOfTheWindowOpenedBy(newLibrary).join('\n').toStdString(), "");
    auto *libraries = wizard.findChild<QTreeWidget *>(QStringLiteral("VST"));
    ASSERT_TRUE(libraries && libraries->topLevelItemCount() > 0);
    libraries->setCurrentItem(libraries->topLevelItem(0));
    auto *newVolume = wizard.findChild<QAbstractButton *>(QStringLiteral("NewVolumeButton"));
    ASSERT_TRUE(newVolume && newVolume->isEnabled());
    EXPECT_EQ(lettersOfTheWindowOpenedBy(newVolume).join('\n').toStdString(), "");
}

// Alt+F on the files page opens the question for files to add; Alt with the other
// button's letter opens the folder question.
TEST_F(ShellAddTest, AltWithTheLetterOfAddFilesOrAddFoldersOpensItsQuestion)
{
    TZvShellExtAddToDBWizardDialog &wizard = show(Files, {});
    const QList<QAbstractButton *> buttons = {wizard.FilesPage()->AddFilesButton, wizard.FilesPage()->AddFoldersButton};
    for (QAbstractButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        QApplication::setActiveWindow(&wizard);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        const QKeySequence letter = QKeySequence::mnemonic(button->text());
        ASSERT_FALSE(letter.isEmpty()) << button->text().toStdString() << " has no letter";
        QString opened;
        QTimer::singleShot(200, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() &&
                                                                      (qobject_cast<QFileDialog *>(modal) ||
                                                                       qobject_cast<TCLVFolderBrowser *>(modal))) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                qobject_cast<QDialog *>(modal)->reject();
            }
        });
        QTest::keySequence(&wizard, letter);
        QTest::qWait(300);
        EXPECT_FALSE(opened.isEmpty()) << letter.toString().toStdString() << " opened nothing";
    }
}
