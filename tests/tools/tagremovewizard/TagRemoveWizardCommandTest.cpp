// The tag-remove wizard as a person starts it from the file explorer, with the
// tag tools installed as the program installs them: a new template that removes
// the ordinary comments, saved under a name, run over two selected MP3s.
#include "mainwindow/explorerview/ExplorerViewTestSupport.h"
#include "tageditor/TagLibView.h"

#include "tools/core/TagToolsHost.h"
#include "tools/gui/InstallTagTools.h"
#include "tools/gui/SaveWizardTemplateDialogForm.h"
#include "tools/gui/TagRemoveWizardDialog.h"
#include "tools/gui/WizardSelectTemplatePage.h"

#include "database/core/ITagUpdateManager.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

class TagRemoveWizardCommandTest : public explorerviewtest::ExplorerViewTest {
protected:
    void SetUp() override
    {
        ExplorerViewTest::SetUp();
        InstallTagTools();
        explorertest::Mp3Tags tags;
        tags.ExtraFrames = mp3fixture::commFrame23("", "Plain comment") +
                           mp3fixture::commFrame23("MusicMatch_Bio", "A life") +
                           mp3fixture::txxxFrame23("MyKey", "My value");
        tags.Title = "Waterloo";
        tags.Artist = "Abba";
        m_first =
            explorertest::put(folder().chopped(1), QStringLiteral("01.mp3"), explorertest::mp3File(tags));
        tags.Title = "SOS";
        m_second =
            explorertest::put(folder().chopped(1), QStringLiteral("02.mp3"), explorertest::mp3File(tags));
        load();
    }
    void TearDown() override
    {
        SetTagUpdateManager(nullptr);
        ToolFactory().Reset();
        TagToolsHost() = TTagToolsHost();
        ExplorerViewTest::TearDown();
    }

    static void clickNext(TTagRemoveWizardDialog &wizard)
    {
        ASSERT_TRUE(wizard.NextButton->isEnabled()) << "at page " << wizard.GetPageIndex();
        QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    }

    // act runs on the modal window of that type once it is up.
    template <typename Window>
    static void whenModal(const std::function<void(Window &)> &act, int tries = 100)
    {
        QTimer::singleShot(20, [act, tries] {
            auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
            if (!window && tries > 0) {
                whenModal<Window>(act, tries - 1);
                return;
            }
            ASSERT_NE(window, nullptr) << "no modal " << Window::staticMetaObject.className();
            act(*window);
        });
    }

    QString m_first;
    QString m_second;
};

TEST_F(TagRemoveWizardCommandTest, ANewTemplateRemovesTheOrdinaryCommentsOfTheSelectedFiles)
{
    const taglibview::TMpegView firstBefore = taglibview::readMpeg(m_first);
    const taglibview::TMpegView secondBefore = taglibview::readMpeg(m_second);
    ASSERT_TRUE(firstBefore.Has(QStringLiteral("COMM:")));
    select(row(0));
    select(row(1), true);

    bool driven = false;
    whenModal<TTagRemoveWizardDialog>([&driven](TTagRemoveWizardDialog &wizard) {
        clickNext(wizard); // welcome
        wizard.TemplateChoice()->NewRadioButton->click();
        clickNext(wizard);
        ASSERT_EQ(wizard.GetPageIndex(), TTagRemoveWizardDialog::KindPage);
        TTagRemoveSelectFrame &kinds = *wizard.Kinds();
        kinds.SpecificTagsRadioButton->click();
        // The new template ticks ID3v1; this run leaves it alone.
        kinds.ID31CheckBox->click();
        kinds.ID32CheckBox->click();
        clickNext(wizard);
        ASSERT_EQ(wizard.GetPageIndex(), TTagRemoveWizardDialog::ID32Page);
        TTagRemoveFieldsPageFrame &fields = *wizard.FieldPage(1);
        fields.SpecifiedRadioButton->click();
        fields.NoneButton->click();
        const QString comment = wizard.Translator().GetDisplayName(QStringLiteral("TCOM_2"));
        const QList<QListWidgetItem *> found = fields.FieldsListBox->findItems(comment, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setCheckState(Qt::Checked);
        ASSERT_EQ(wizard.NextButton->text(), wizard.GetFinishCaption());
        whenModal<TSaveWizardTemplateDialogForm>([](TSaveWizardTemplateDialogForm &form) {
            // Nothing was chosen on the template page: no name is offered.
            EXPECT_EQ(form.FilenameEdit->text(), QString());
            QTest::keyClicks(form.FilenameEdit, QStringLiteral("no comments"));
            form.DescriptionEdit->setText(QStringLiteral("Ordinary comments away"));
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
        });
        clickNext(wizard); // Finish
        driven = true;
    });
    QAction *action = command("actTagRemoveWizard");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QCoreApplication::processEvents();
    for (int i = 0; i < 100 && !driven; ++i)
        QTest::qWait(50);
    ASSERT_TRUE(driven) << messageTexts().join('\n').toStdString();

    for (const auto &[path, before] : {std::pair{m_first, firstBefore}, std::pair{m_second, secondBefore}}) {
        SCOPED_TRACE(path.toStdString());
        const taglibview::TMpegView after = taglibview::readMpeg(path);
        EXPECT_EQ(taglibview::changedFrames(before, after, true), QStringList{"COMM:"});
        EXPECT_TRUE(after.Has(QStringLiteral("COMM:MusicMatch_Bio")));
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        EXPECT_TRUE(after.HasID3v1);
        EXPECT_EQ(after.V1Title, before.V1Title);
    }
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();

    // The template is offered next time.
    TTagRemoveWizardDialog again(nullptr);
    const QString saved = again.TemplateChoice()->TemplateFolder() + QStringLiteral("no comments.xml");
    EXPECT_TRUE(again.TemplateChoice()->TemplatePaths().contains(saved))
        << again.TemplateChoice()->TemplatePaths().join('\n').toStdString();
}

} // namespace
