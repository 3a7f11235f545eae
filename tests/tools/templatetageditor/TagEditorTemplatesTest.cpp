// The tag editor's Save Template and Load Template through the template dialog.
#include "tageditor/wizard/WizardTestSupport.h"
#include "tools/TemplateDialogDriver.h"

#include "tools/gui/InstallTagTools.h"

#include "mainwindow/gui/ToolFactory.h"

#include "platform/XmlDocument.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace wizardtest;

namespace {

class TagEditorTemplatesTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // check the lines below would go on and use m_lib although it might not be set up.
        ASSERT_FALSE(HasFatalFailure());
        InstallTagEditorTools();
        InstallTagTools();
        settings().SetDTEPath(m_lib->home.file(QStringLiteral("dte")));
    }
    void TearDown() override
    {
        // Takes back both Install calls, so the next test starts with an empty factory.
        ToolFactory().Reset();
        WizardTest::TearDown();
    }
};

} // namespace

TEST_F(TagEditorTemplatesTest, SaveWritesIntoTheTemplateFolderAndLoadListsIt)
{
    open({mp3(QStringLiteral("only.mp3"), "Only")});
    next();
    const QString folder = settings().GetDTEPath();

    // Set by the driver once the dialog has appeared. Without it the test could not tell a dialog
    // that was never opened from one that was handled.
    bool driven = false;
    templatetest::onTemplateDialog(
        [](TSaveWizardTemplateDialogForm &form) {
            EXPECT_EQ(form.Kind, 5);
            // The name is typed without an extension; the file checked below is "Mine.xml".
            QTest::keyClicks(form.FilenameEdit, QStringLiteral("Mine"));
            QTest::keyClicks(form.DescriptionEdit, QStringLiteral("My fields"));
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
        },
        &driven);
    m_dialog->AdjustPage()->Action(QStringLiteral("actSaveTemplate"))->trigger();
    ASSERT_TRUE(driven);
    const QString saved = folder + QStringLiteral("Mine.xml");
    const Xml::Document written = Xml::Document::fromFile(saved);
    ASSERT_FALSE(written.isNull()) << saved.toStdString();
    EXPECT_EQ(written.documentElement().attribute(QStringLiteral("id")), QStringLiteral("#zvdtetemplate"));
    EXPECT_EQ(written.documentElement().attribute(QStringLiteral("description")),
              QStringLiteral("My fields"));
    EXPECT_EQ(m_dialog->AdjustPage()->TemplateFileName(), saved);

    // Saving may already have noted the template as the last one. Clearing it means that the path
    // found at the end was put there by the load.
    settings().SetDynamicLastTemplate(QString());
    // Still true from the save, so it has to be cleared before the load can prove anything.
    driven = false;
    templatetest::onTemplateDialog(
        [](TSaveWizardTemplateDialogForm &form) {
            EXPECT_EQ(form.Kind, 5);
            // findItems searches column 0, the file name. Looking the row up by name means the
            // test does not depend on its position.
            const QList<QTreeWidgetItem *> rows =
                form.TemplateListView->findItems(QStringLiteral("Mine"), Qt::MatchExactly);
            // Guards at(0) below, and also shows that the template is listed just once.
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.at(0)->text(1), QStringLiteral("My fields"));
            QTest::mouseClick(form.TemplateListView->viewport(), Qt::LeftButton, {},
                              form.TemplateListView->visualItemRect(rows.at(0)).center());
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
        },
        &driven);
    m_dialog->AdjustPage()->Action(QStringLiteral("actLoadTemplate"))->trigger();
    ASSERT_TRUE(driven);
    EXPECT_EQ(m_dialog->AdjustPage()->TemplateFileName(), saved);
    EXPECT_EQ(settings().GetDynamicLastTemplate(), saved);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}
