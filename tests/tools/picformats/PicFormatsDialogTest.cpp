// "Picture Formats": the three picture types the tag editor shows, chosen with
// the keyboard, stored on OK only, and followed by the tag editor that opened it.
#include "tageditor/wizard/WizardTestSupport.h"

#include "tools/gui/DTEPicFormatsDialogBaseForm.h"
#include "tools/gui/InstallTagTools.h"

#include "mainwindow/gui/ToolFactory.h"
#include "platform/KeyStore.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>

namespace wizardtest {
namespace {

// Drives the picture type dialog with key presses and clicks and compares what it shows and stores
// with the settings. Most cases put three types into the settings, open the dialog through run()
// and read the settings back with storedTypes(). Because the dialog is modal and blocks its
// caller, the code that operates it is queued on a timer before it opens. The last case takes the
// longer way, through the button on the tag editor's designer page, and checks that the open
// editor follows the new choice.
class PicFormatsTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        InstallTagEditorTools();
        InstallTagTools();
    }
    void TearDown() override
    {
        // The factories set in SetUp are global, so they are cleared here before the base class
        // takes its own environment down; otherwise they would carry over into the next test.
        ToolFactory().Reset();
        TZvGlobal::SetCapitalizerFactory({});
        WizardTest::TearDown();
    }

    void storeTypes(int a, int b, int c)
    {
        settings().SetDynamicPic1Type(a);
        settings().SetDynamicPic2Type(b);
        settings().SetDynamicPic3Type(c);
    }
    QList<int> storedTypes()
    {
        return {settings().GetDynamicPic1Type(), settings().GetDynamicPic2Type(),
                settings().GetDynamicPic3Type()};
    }
    // Picks the type in the list with the keyboard, as a user does.
    static void choose(QComboBox *list, int type)
    {
        list->setFocus();
        // Home goes to the first entry, so the result does not depend on the earlier choice. Each
        // Down then moves one entry on: type 3 means three presses and ends at index 3, while type
        // 0 needs none.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < type; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    // Runs the dialog modally as its creator does; drive works on it while it is open.
    int run(const std::function<void(TDTEPicFormatsDialogBaseForm &)> &drive)
    {
        std::unique_ptr<IToolWindow> tool = ToolFactory().PictureFormats.Create(nullptr);
        EXPECT_NE(tool, nullptr);
        // EXPECT_NE does not leave the function, so this check keeps a null tool from being used.
        // The -1 differs from both QDialog::Accepted and QDialog::Rejected.
        if (!tool)
            return -1;
        bool driven = false;
        // Queued before Execute(), which returns only after the dialog closes; the timer fires
        // inside the dialog's own event loop. A failed ASSERT_NE leaves just the lambda, so driven
        // stays false and the check after Execute() reports it too.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TDTEPicFormatsDialogBaseForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << "no picture formats dialog";
            drive(*form);
            driven = true;
        });
        const int result = tool->Execute();
        EXPECT_TRUE(driven);
        return result;
    }
};

TEST_F(PicFormatsTest, TheFormShowsTheNamesAndTheStoredTypes)
{
    storeTypes(3, 4, 20);
    TDTEPicFormatsDialogBaseForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Picture Formats"));
    EXPECT_EQ(form.ATTitlePanel->Title(),
              QStringLiteral("Select which picture formats that should be active in the Tag Editor"));
    EXPECT_EQ(form.ATTitlePanel->Caption(),
              QStringLiteral("It is of no use to select the same type more than once."));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("PicType2Label"))->text(),
              QStringLiteral("Picture type &2:"));
    // The 21 entries have indexes 0 to 20 and the index equals the stored type, so the 20 stored
    // above selects the very last entry.
    ASSERT_EQ(form.PicType1ComboBox->count(), 21);
    EXPECT_EQ(form.PicType1ComboBox->itemText(3), QStringLiteral("Cover (front)"));
    EXPECT_EQ(form.PicType1ComboBox->currentIndex(), 3);
    EXPECT_EQ(form.PicType2ComboBox->currentIndex(), 4);
    EXPECT_EQ(form.PicType3ComboBox->currentIndex(), 20);
}

TEST_F(PicFormatsTest, OneTypeInAllThreeListsIsStoredThreeTimes)
{
    storeTypes(0, 1, 2);
    const int result = run([](TDTEPicFormatsDialogBaseForm &form) {
        // The lists start at 0, 1 and 2 and all end at 3. The dialog accepts the same type in
        // several lists, although its caption calls that useless.
        for (QComboBox *list : {form.PicType1ComboBox, form.PicType2ComboBox, form.PicType3ComboBox})
            choose(list, 3);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(storedTypes(), (QList<int>{3, 3, 3}));
}

TEST_F(PicFormatsTest, CancelLeavesTheKeyStoreAsItWas)
{
    storeTypes(5, 6, 7);
    const QString file = KeyStore::hiveFile(RegistryHive::CurrentUser);
    // The whole file is compared byte by byte, so a write to some other setting would show as
    // well. The check for an empty result makes sure there is something to compare.
    const QByteArray before = zvtest::readAll(file);
    ASSERT_FALSE(before.isEmpty());
    const int result = run([](TDTEPicFormatsDialogBaseForm &form) {
        choose(form.PicType1ComboBox, 9);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(zvtest::readAll(file), before);
    EXPECT_EQ(storedTypes(), (QList<int>{5, 6, 7}));
}

TEST_F(PicFormatsTest, OKWithoutChangesStoresTheStoredTypesAgain)
{
    storeTypes(8, 0, 17);
    const int result =
        run([](TDTEPicFormatsDialogBaseForm &form) { QTest::keyClick(&form, Qt::Key_Return); });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(storedTypes(), (QList<int>{8, 0, 17}));

    // A stored type outside the list shows no choice and is kept as it is.
    storeTypes(8, 40, 17);
    run([](TDTEPicFormatsDialogBaseForm &form) {
        // The indexes end at 20, so 40 matches no entry and the list stands at -1. OK must not
        // store that -1 over the 40.
        EXPECT_EQ(form.PicType2ComboBox->currentIndex(), -1);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(storedTypes(), (QList<int>{8, 40, 17}));
}

TEST_F(PicFormatsTest, TheTagEditorsDesignerPageOpensItAndFollowsTheChoice)
{
    storeTypes(3, 0, 0);
    const QString file = mp3(QStringLiteral("file.mp3"), "Title");
    TTagEditorWizardDialog &dialog = open({file});
    next(); // the designer page
    auto *button = dialog.AdjustPage()->findChild<QAbstractButton *>(QStringLiteral("PictureFormatsButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    bool driven = false;
    // The click on the button below does not return while the dialog is open, so the answer has to
    // be queued first.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TDTEPicFormatsDialogBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no picture formats dialog";
        choose(form->PicType2ComboBox, 4);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
        driven = true;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Without this check the test could go on although no dialog had been answered.
    ASSERT_TRUE(driven);
    EXPECT_EQ(settings().GetDynamicPic2Type(), 4);
    // Slot 0 keeps the stored type 3 and slot 1 takes the new type 4. The names come from the
    // wizard that was open all along, so it has picked up the change without being reopened.
    EXPECT_EQ(dialog.PictureSlotTypeNames()[0], QStringLiteral("Cover (front)"));
    EXPECT_EQ(dialog.PictureSlotTypeNames()[1], QStringLiteral("Cover (back)"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace wizardtest
