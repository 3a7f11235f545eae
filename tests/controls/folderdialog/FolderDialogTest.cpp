/*
 * Exercises path shortening, caption lookup and the folder browser window against real folders in
 * a temporary directory. TCLVFolderDialog carries the settings and the result, and
 * TCLVFolderBrowser is the window built on it. A test either builds the browser itself on a
 * component or lets Execute build it and reaches it through OnInitialized. Modal windows hold up
 * the caller until they close, so their answers are queued with zero timers before the click or
 * call that opens them.
 */
#include "controls/FolderDialog.h"

#include "foundation/core/TranslationEngine.h"

#include "platform/AppFolders.h"

#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One engine serves the whole test run: the static local is filled on the first call and later
// calls return the same pointer. The result of the load is not looked at here; SetUp asks IsLoaded
// instead.
std::shared_ptr<TTranslationEngine> englishEngine()
{
    static const std::shared_ptr<TTranslationEngine> engine = [] {
        auto e = TTranslationEngine::Create();
        e->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        return e;
    }();
    return engine;
}

// Runs the action on the next modal window once its own event loop runs.
void onNextModal(const std::function<void(QWidget *)> &action)
{
    // Must be called before the modal window opens, because opening it blocks the caller. The
    // active window is looked up when the timer fires, not when it is queued, and is null if no
    // modal window is up by then.
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

// Answers the New Folder prompt with the name; collects a message box that follows.
void answerPrompt(const QString &name, QString *message)
{
    // The message is written through a pointer from inside the prompt's event loop, so the
    // caller's string has to be alive while the click is being handled. A failed ASSERT here
    // leaves only this lambda, not the test.
    onNextModal([name, message](QWidget *modal) {
        auto *prompt = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(prompt, nullptr);
        // Queued before the prompt is accepted, since a refusal box would block at once. If the
        // name is taken without a box, the cast gives null and the message stays empty, which the
        // caller reads as success.
        onNextModal([message](QWidget *next) {
            if (auto *box = qobject_cast<QMessageBox *>(next)) {
                *message = box->text();
                box->accept();
            }
        });
        prompt->setTextValue(name);
        prompt->accept();
    });
}

TEST(ShortenPathTest, MiddleFoldersGiveWayToDots)
{
    // The first case has 29 characters. Keeping the root and the last two folders gives 3 + 4 + 12
    // = 19, which fits in 20, while keeping "Artists" as well would give 27. When even the last
    // folder is too long it is cut: 7 characters of "C:\...\" plus 10 of the name plus three dots
    // is exactly 20. With a maximum of 5 no dots are used and the path is simply cut.
    const struct {
        const char *path;
        int maximum;
        const char *expected;
    } cases[] = {
        {"C:\\Music\\Artists\\Album\\Disc 1", 20, "C:\\...\\Album\\Disc 1"},
        {"C:\\Music\\Artist\\Disc", 20, "C:\\Music\\Artist\\Disc"}, // 20 characters
        {"C:\\Music\\Artists\\Album\\Disc 1", 5, "C:\\Mu"},
        {"C:\\A very long folder name", 20, "C:\\A very long folde"}, // one "\" from the third character
        {"\\\\server\\share\\Music\\Album\\Disc 1", 20, "\\\\server\\...\\Disc 1"},
        {"C:\\a\\b\\VeryLongFolderNameThatIsLong", 20, "C:\\...\\VeryLongFo..."},
        {"/home/me/Music/Artists/Album/Disc 1", 20, "/.../Album/Disc 1"},
        {"/home/me/Music", 50, "/home/me/Music"},
        {"", 50, ""},
    };
    for (const auto &c : cases) {
        const QString result = ShortenPath(QString::fromUtf8(c.path), c.maximum);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.path << " " << c.maximum;
        // The limit is checked apart from the expected text, so a new case whose expected text is
        // itself too long fails too.
        EXPECT_LE(result.size(), c.maximum) << c.path;
    }
}

TEST(FolderDialogCaptionsTest, CaptionsFollowTheLanguage)
{
    const struct {
        const char *language;
        const char *label;
        const char *newFolder;
    } cases[] = {
        {"0407", "Ausgew\u00e4hlter Ordner:", "Neuer Ordner"},
        {"0c07", "Ausgew\u00e4hlter Ordner:", "Neuer Ordner"},
        {"0413", "Huidige map:", "Nieuwe map"},
        {"0415", "Bie\u017c\u0105cy folder", "Nowy folder"},
        {"0809", "Current folder:", "New folder"},
        {"041D", "Current folder:", "New folder"},
    };
    // The same dialog goes through all languages, so each SetLanguageId has to replace both
    // captions left by the one before. The ids match without regard to case ("0c07"), and one
    // without captions of its own, such as 041D, gets the English ones.
    TCLVFolderDialog dialog;
    for (const auto &c : cases) {
        dialog.SetLanguageId(QLatin1String(c.language));
        EXPECT_EQ(dialog.LabelCaption(), QString::fromUtf8(c.label)) << c.language;
        EXPECT_EQ(dialog.NewFolderCaption(), QString::fromUtf8(c.newFolder)) << c.language;
    }
    EXPECT_EQ(dialog.LabelCaptions().size(), 29);
    dialog.SetLanguageId(QStringLiteral("0407"));
    // Each entry is an id, an equals sign and the caption. The English entry stands second here,
    // so the result shows that list order decides the last resort and not English.
    dialog.SetLabelCaptions({QStringLiteral("0410=Scegli:"), QStringLiteral("0409=Pick:")});
    EXPECT_EQ(dialog.LabelCaption(),
              QStringLiteral("Scegli:")); // neither the language nor Default: the first
    EXPECT_TRUE(dialog.CaptionForLanguage({}).isEmpty());

    // The id is the Windows language identifier as four upper-case hex digits. The country counts:
    // German gives 0407 for Germany but 0C07 for Austria.
    EXPECT_EQ(TCLVFolderDialog::LanguageIdOf(QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("0407"));
    EXPECT_EQ(TCLVFolderDialog::LanguageIdOf(QLocale(QLocale::German, QLocale::Austria)),
              QStringLiteral("0C07"));
    EXPECT_EQ(TCLVFolderDialog::LanguageIdOf(QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("0409"));
    EXPECT_EQ(dialog.Version(), QStringLiteral("3.00.00.00"));
}

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English message and label texts, so the language file has to be in
        // place first. A fatal failure in SetUp makes the framework skip the test body.
        ASSERT_TRUE(englishEngine()->IsLoaded()) << "build zv_resources first";
        ASSERT_TRUE(m_dir.isValid());
        // Paths are kept with forward slashes, because the tests append "/Name" and compare the
        // result as plain text.
        m_music = QDir(m_dir.path()).filePath(QStringLiteral("Music"));
        ASSERT_TRUE(QDir().mkpath(m_music));
        ASSERT_TRUE(QDir().mkpath(m_music + QStringLiteral("/Artists")));
    }

    // Reads the path from the tree's own current index, so it can disagree with SelectedPath if
    // the view was not moved along. The tree must sit directly on a QFileSystemModel; a proxy
    // model would make the cast null.
    QString selectedInTree(const TCLVFolderBrowser &browser) const
    {
        auto *model = qobject_cast<QFileSystemModel *>(browser.Tree->model());
        return model->filePath(browser.Tree->currentIndex());
    }

    zvtest::ScopedHome m_home;
    QTemporaryDir m_dir;
    QString m_music;
};

TEST_F(FolderDialogTest, NewFolderIsCreatedAndSelected)
{
    // The component is declared before the browser that receives its address, so it is destroyed
    // after it. The other tests keep this order.
    TCLVFolderDialog component;
    TCLVFolderBrowser browser(&component);
    browser.show();
    ASSERT_TRUE(browser.SelectFolder(m_music));
    EXPECT_EQ(browser.StatusLabel->text(), ShortenPath(m_music, 50));
    ASSERT_TRUE(browser.NewFolderButton->isEnabled());
    QString message;
    // The click returns only after the prompt has closed, so the answer has to be queued first.
    answerPrompt(QStringLiteral("Covers"), &message);
    QTest::mouseClick(browser.NewFolderButton, Qt::LeftButton);

    const QString covers = m_music + QStringLiteral("/Covers");
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_TRUE(QFileInfo(covers).isDir());
    EXPECT_EQ(browser.SelectedPath(), covers);
    EXPECT_EQ(selectedInTree(browser), covers);
    EXPECT_EQ(browser.StatusLabel->text(), ShortenPath(covers, 50));
}

TEST_F(FolderDialogTest, NamesThatLeaveTheFolderAreRefused)
{
    TCLVFolderDialog component;
    TCLVFolderBrowser browser(&component);
    browser.show();
    ASSERT_TRUE(browser.SelectFolder(m_music));
    // The parent folder is recorded as well, since "../Escaped" would appear next to Music and not
    // inside it.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A backslash is refused even where the file system would allow it in a name, and "." and ".."
    // are refused although they hold no separator.
    for (const char *name : {"a/b", "..", ".", "x\\y", "../Escaped"}) {
        QString message;
        answerPrompt(QLatin1String(name), &message);
        QTest::mouseClick(browser.NewFolderButton, Qt::LeftButton);
        EXPECT_TRUE(message.contains(QStringLiteral("is not a valid folder name"))) << name;
        EXPECT_TRUE(message.contains(QLatin1String(name))) << name;
        EXPECT_EQ(browser.SelectedPath(), m_music) << name;
    }
    EXPECT_EQ(QDir(m_music).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Artists"});
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST_F(FolderDialogTest, AnExistingNameIsSelectedAndAnUncreatableOneReported)
{
    TCLVFolderDialog component;
    TCLVFolderBrowser browser(&component);
    browser.show();
    ASSERT_TRUE(browser.SelectFolder(m_music));
    // An empty return means success, and a folder that already exists counts as success.
    EXPECT_TRUE(browser.CreateFolder(QStringLiteral("Artists")).isEmpty());
    EXPECT_EQ(browser.SelectedPath(), m_music + QStringLiteral("/Artists"));

    // A file of the same name stands in the way.
    ASSERT_TRUE(zvtest::writeAll(m_music + QStringLiteral("/Taken"), "x"));
    // The step before left Artists selected. CreateFolder works below the selected folder, so
    // Music is chosen again to make the new name meet the file.
    ASSERT_TRUE(browser.SelectFolder(m_music));
    onNextModal([](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->accept();
    });
    const QString error = browser.CreateFolder(QStringLiteral("Taken"));
    EXPECT_TRUE(error.contains(QStringLiteral("could not be created"))) << error.toStdString();
    EXPECT_EQ(browser.SelectedPath(), m_music);
}

TEST_F(FolderDialogTest, ExecuteReturnsTheChosenFolderOrLeavesItOnCancel)
{
    TCLVFolderDialog component;
    component.Folder = m_music;
    QString shownStatus;
    // Runs inside Execute, when the start folder is already shown in the label. The click waits
    // for a zero timer so that the dialog's own loop is running, and with the browser as context
    // the timer dies with it.
    component.OnInitialized = [&](TCLVFolderDialog *sender, TCLVFolderBrowser *browser) {
        EXPECT_EQ(sender, &component);
        shownStatus = browser->StatusLabel->text();
        QTimer::singleShot(0, browser, [browser, this] {
            browser->SelectFolder(m_music + QStringLiteral("/Artists"));
            QTest::mouseClick(browser->OKButton, Qt::LeftButton);
        });
    };
    QStringList changes;
    component.OnSelectionChanged = [&](TCLVFolderDialog *, TCLVFolderBrowser *, const QString &folder) {
        changes << folder;
    };
    EXPECT_TRUE(component.Execute());
    EXPECT_EQ(shownStatus, ShortenPath(m_music, 50));
    // The start folder is reported as the first change, before the user picks anything.
    EXPECT_EQ(changes.value(0), m_music);
    EXPECT_EQ(changes.last(), m_music + QStringLiteral("/Artists"));
    EXPECT_EQ(component.Folder, m_music + QStringLiteral("/Artists"));

    component.OnInitialized = [](TCLVFolderDialog *, TCLVFolderBrowser *browser) {
        QTimer::singleShot(0, browser, [browser] {
            // The selection is moved before cancelling, so an unchanged Folder proves that Cancel
            // drops it.
            browser->SelectFolder(QDir::rootPath());
            QTest::mouseClick(browser->CancelButton, Qt::LeftButton);
        });
    };
    EXPECT_FALSE(component.Execute());
    EXPECT_EQ(component.Folder, m_music + QStringLiteral("/Artists"));
    EXPECT_EQ(component.Browser(), nullptr);
}

TEST_F(FolderDialogTest, RecurseAndFilterChoicesAreKept)
{
    TCLVFolderDialog component;
    component.RecurseVisible = true;
    component.ExtendedControlType = TCLVFolderDialog::ectFilterCombo;
    component.SetFilters({QStringLiteral("MP3 files"), QStringLiteral("Ogg files")});
    EXPECT_TRUE(component.Filter().isEmpty()); // no masks yet
    component.SetFiltersExt({QStringLiteral("*.mp3"), QStringLiteral("*.ogg")});
    {
        // This browser is gone at the end of the block, so the checks after it can pass only if
        // the choices reached the component.
        TCLVFolderBrowser browser(&component);
        browser.show();
        EXPECT_EQ(browser.NewFolderButton, nullptr);
        ASSERT_NE(browser.RecurseCheckBox, nullptr);
        EXPECT_EQ(browser.RecurseCheckBox->text(), QStringLiteral("Include subfolders"));
        EXPECT_TRUE(browser.RecurseCheckBox->isChecked());
        EXPECT_EQ(browser.FilterLabel->text(), QStringLiteral("File types:"));
        QTest::keyClick(browser.RecurseCheckBox, Qt::Key_Space);
        browser.FilterCombo->setCurrentIndex(1);
    }
    EXPECT_FALSE(component.Recurse);
    EXPECT_EQ(component.FilterIndex, 1);
    EXPECT_EQ(component.Filter(), QStringLiteral("*.ogg"));
    // A second browser on the same component has to start from the stored choices, not from the
    // defaults.
    TCLVFolderBrowser again(&component);
    EXPECT_FALSE(again.RecurseCheckBox->isChecked());
    EXPECT_EQ(again.FilterCombo->currentIndex(), 1);
}

TEST_F(FolderDialogTest, ButtonsFollowTheSelectionAndSwitches)
{
    TCLVFolderDialog component;
    component.Flags = TCLVFolderDialog::OnlyFileSystem;
    TCLVFolderBrowser browser(&component);
    browser.show();
    EXPECT_FALSE(browser.StatusLabel->isVisible());
    EXPECT_FALSE(browser.OKButton->isEnabled());
    EXPECT_FALSE(browser.NewFolderButton->isEnabled());
    ASSERT_TRUE(browser.SelectFolder(m_music));
    EXPECT_TRUE(browser.OKButton->isEnabled());
    EXPECT_TRUE(browser.NewFolderButton->isEnabled());
    // This browser was built directly and not by Execute, so the component's switches do not reach
    // its button.
    component.SetNewFolderVisible(false);
    component.SetNewFolderEnabled(false);
    EXPECT_TRUE(browser.NewFolderButton->isEnabled()); // only while the dialog runs
    // A folder that does not exist gives false and leaves the earlier selection alone.
    EXPECT_FALSE(browser.SelectFolder(m_music + QStringLiteral("/missing")));
    EXPECT_EQ(browser.SelectedPath(), m_music);

    const QStringList roots = TCLVFolderBrowser::RootFolders();
    EXPECT_EQ(roots.first(), QDir::homePath());
    EXPECT_EQ(roots.last(), QStringLiteral("/"));
}

} // namespace

// Browse For Folder opens over the window it was asked from, not in the middle of
// the screen where that window is not.
TEST_F(FolderDialogTest, TheBrowserOpensOverTheWindowItWasAskedFrom)
{
    QDialog wizard;
    wizard.setGeometry(0, 0, 560, 500);
    // If both centres were the same, opening over the window and opening in mid-screen would look
    // alike and the test would prove nothing.
    ASSERT_NE(wizard.frameGeometry().center(), wizard.screen()->availableGeometry().center());
    QRect shown;
    // Fires inside wizard.exec(), so the wizard is on screen when it becomes the parent. The inner
    // timer measures the browser and rejects it, which lets Execute return; only then is the
    // wizard closed.
    QTimer::singleShot(0, &wizard, [&] {
        TCLVFolderDialog component;
        component.Folder = m_music;
        component.OnInitialized = [&](TCLVFolderDialog *, TCLVFolderBrowser *browser) {
            QTimer::singleShot(0, browser, [browser, &shown] {
                shown = browser->frameGeometry();
                browser->reject();
            });
        };
        component.Execute(&wizard);
        wizard.reject();
    });
    wizard.exec();
    // A default QRect is invalid, so this fails if the inner timer never ran.
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(wizard.frameGeometry().contains(shown)) << shown.x() << "," << shown.y();
    EXPECT_NEAR(shown.center().x(), wizard.frameGeometry().center().x(), 2);
}
