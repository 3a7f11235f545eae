// The tag editor's "Settings..." as a person uses it: the settings dialog opens
// on the tag editor's page, and an option changed there is stored after OK.
#include "tageditor/wizard/WizardTestSupport.h"

#include "tools/gui/InstallTagTools.h"
#include "tools/gui/SettingsForm.h"
#include "tools/gui/SettingsToolPages.h"

#include "mainwindow/gui/ToolFactory.h"
#include "platform/KeyStore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace wizardtest {
namespace {

// The installed tools and the capitalizer factory are held outside the fixture and would still be
// there for the next test, so TearDown() takes them out again before the base fixture ends.
class TagEditorSettings : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        InstallTagEditorTools();
        InstallTagTools();
    }
    void TearDown() override
    {
        ToolFactory().Reset();
        TZvGlobal::SetCapitalizerFactory({});
        WizardTest::TearDown();
    }
};

TEST_F(TagEditorSettings, SettingsOpensOnTheTagEditorsPageAndOKStoresTheChange)
{
    // Starting from off makes the outcome clear: one click on the box must give a stored 1.
    settings().SetDynamicAutoPlay(false);
    const QString file = mp3(QStringLiteral("file.mp3"), "Title");
    TTagEditorWizardDialog &dialog = open({file});
    QString shownPage;
    // The timer is set before the action is triggered, because the function has to run inside the
    // modal loop of the settings dialog. It closes that dialog with OK, after which the test goes
    // on.
    QTimer::singleShot(0, [&shownPage] {
        auto *form = qobject_cast<TSettingsForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no settings dialog";
        ASSERT_TRUE(form->PageControl->isVisible());
        shownPage = form->PageControl->currentWidget()->objectName();
        auto *page = qobject_cast<TTagEditorSettingsPage *>(form->PageControl->currentWidget());
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page->AutoPlayCheckBox, Qt::LeftButton, {},
                          QPoint(8, page->AutoPlayCheckBox->height() / 2));
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    dialog.Action(QStringLiteral("actSettings"))->trigger();
    // Checked out here as well, so that a dialog that did not open, leaving the name empty, fails
    // the test too.
    EXPECT_EQ(shownPage, QStringLiteral("TagEditorTS"));
    // Without the cached values the key below has to be read from the store, so the check sees
    // what OK really wrote.
    KeyStore::resetCache();
    RegistryKey key;
    ASSERT_TRUE(
        key.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Wizards\\Dynamic")));
    EXPECT_EQ(key.readInteger(QStringLiteral("Auto Play")), 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace wizardtest
