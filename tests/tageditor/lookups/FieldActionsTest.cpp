// The BPM field's mode menu and Get BPM (through the stand-ins of the analysis
// library), the link button, the people-list button and the mouse wheel.
#include "LookupsTestSupport.h"

#include "tageditor/core/GetBPM.h"

#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "foundation/core/RegZelvar.h"

#include <QAction>
#include <QDialog>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace lookuptest;
using namespace mp3fixture;

namespace {

// Replaces the tapping counter and the people-list editor by lambdas that count or note the call
// and hand back what the test has set, so no dialog opens.
class FieldActionsTest : public LookupsTest {
protected:
    void SetUp() override
    {
        // The base resets the tools, so the replacements have to follow it.
        LookupsTest::SetUp();
        TagEditorTools().CountBPM = [this](QWidget *, QString &text) {
            ++Counted;
            // The text is handed over even when the result is Rejected. A caller that fails to
            // look at the result would then change its field.
            text = CountedText;
            return CountResult;
        };
        TagEditorTools().EditPeopleList = [this](QWidget *, bool credits, QString &text) {
            // Notes the text the editor was opened with before it is overwritten by the answer.
            // The prefix tells the credits list from the people list.
            EditedLists << (credits ? QStringLiteral("MCL:") : QStringLiteral("IPL:")) + text;
            text = EditedText;
            return EditResult;
        };
    }
    void TearDown() override
    {
        // The library folders are static and would otherwise carry over into the next test.
        TGetBPM::SetLibraryFolders({});
        LookupsTest::TearDown();
    }
    TCLVSpeedButtonMaskEdit *bpm() { return field<TBPMContainerEx>(QStringLiteral("TBPM")).MaskEdit(); }
    // The field shows the locale's decimal point, so "128.50" is expected as "128,50" where that
    // is a comma.
    static QString shown(const char *digits)
    {
        QString text = QLatin1String(digits);
        return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
    QAction *menuItem(const char *caption)
    {
        for (QAction *action : m_page->Menu(QStringLiteral("BPMPopupMenu"))->actions())
            if (action->text() == QLatin1String(caption))
                return action;
        // ADD_FAILURE and not FAIL, since FAIL returns without a value and cannot be used in a
        // function that gives one back.
        ADD_FAILURE() << caption;
        return nullptr;
    }

    int Counted = 0;
    QString CountedText;
    int CountResult = QDialog::Accepted;
    QStringList EditedLists;
    QString EditedText;
    int EditResult = QDialog::Accepted;
};

TEST_F(FieldActionsTest, ChoosingAFastSongStoresTheModeAndAnalysesAtOnce)
{
    TGetBPM::SetLibraryFolders({QStringLiteral(ZV_STANDIN_FULL_DIR)});
    // 0 is the manual mode. It is set before the page is built, because the menu's check marks are
    // expected right after that.
    settings().SetMinBPM(0);
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    EXPECT_TRUE(menuItem("Manual BPM")->isChecked());
    clearAndLoad(0);
    EXPECT_FALSE(bpm()->SaveField());

    menuItem("Auto Detect Fast Song (90-180 BPM)")->trigger();
    // The stored value is 120, not the 90 at which the caption's range begins.
    EXPECT_EQ(settings().GetMinBPM(), 120);
    EXPECT_TRUE(menuItem("Auto Detect Fast Song (90-180 BPM)")->isChecked());
    EXPECT_FALSE(menuItem("Manual BPM")->isChecked());
    EXPECT_EQ(bpm()->EditFullText(), shown("128.50"));
    EXPECT_TRUE(bpm()->SaveField());
    // The value came from the analysis library; the tapping counter was not run.
    EXPECT_EQ(Counted, 0);
}

TEST_F(FieldActionsTest, AnAnalysisThatFindsNothingLeavesTheField)
{
    TGetBPM::SetLibraryFolders({QStringLiteral(ZV_STANDIN_NOGETBPM_DIR)});
    settings().SetMinBPM(80);
    // The field starts with a BPM, so both an overwritten and an emptied field would be noticed.
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TBPM", "09950"))));
    buildDefaultPage();
    clearAndLoad(0);
    const QString before = bpm()->EditFullText();
    m_page->Action(QStringLiteral("actBPMDelegator"))->trigger();
    EXPECT_EQ(bpm()->EditFullText(), before);
}

TEST_F(FieldActionsTest, ManualModeRunsTheTappingCounter)
{
    settings().SetMinBPM(0);
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    clearAndLoad(0);
    // Manual mode is chosen by the 0 above; the counter's text then goes into the field and marks
    // it for saving.
    CountedText = shown("101.25");
    m_page->Action(QStringLiteral("actBPMDelegator"))->trigger();
    EXPECT_EQ(Counted, 1);
    EXPECT_EQ(bpm()->EditFullText(), shown("101.25"));
    EXPECT_TRUE(bpm()->SaveField());

    // Cancel in the counter changes nothing.
    bpm()->LoadText(QString());
    // Takes the mark of the first run away, so that the check at the end speaks of the cancelled
    // run. CountedText is still set and has to be ignored.
    bpm()->LoadSaveField(false);
    CountResult = QDialog::Rejected;
    m_page->Action(QStringLiteral("actBPMDelegator"))->trigger();
    EXPECT_EQ(Counted, 2);
    EXPECT_FALSE(bpm()->SaveField());
}

TEST_F(FieldActionsTest, AnUnknownModeChecksNoItemAndGetBPMDoesNothing)
{
    // The library is at hand, so if nothing happens it is because of the mode.
    TGetBPM::SetLibraryFolders({QStringLiteral(ZV_STANDIN_FULL_DIR)});
    // 75 belongs to none of the menu's items, which is why no item may be checked.
    settings().SetMinBPM(75);
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildDefaultPage();
    for (QAction *action : m_page->Menu(QStringLiteral("BPMPopupMenu"))->actions())
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    clearAndLoad(0);
    const QString before = bpm()->EditFullText();
    m_page->Action(QStringLiteral("actBPMDelegator"))->trigger();
    EXPECT_EQ(bpm()->EditFullText(), before);
    EXPECT_EQ(Counted, 0);
}

TEST_F(FieldActionsTest, TheLinkButtonOpensOnlyWebFtpAndMailAddresses)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildPage(allFieldsTemplate());
    clearAndLoad(0);
    TCLVSpeedButtonEdit *link = field<TWEBContainer>(QStringLiteral("WOAR")).Edit();
    // Opening and refusing are checked apart because an empty address does neither: nothing opens
    // and no message is shown.
    const struct {
        const char *text;
        bool opened;
        bool refused;
    } cases[] = {
        {"http://x.test", true, false},
        {"file:///etc/passwd", false, true},
        {"javascript:x", false, true},
        {"", false, false},
    };
    for (const auto &c : cases) {
        Opened.clear();
        Messages.clear();
        link->SetEditText(QLatin1String(c.text));
        // The button beside the edit is the link button here. The address goes to the OpenUrl
        // replacement, so no browser starts.
        link->SaveFieldButton()->click();
        EXPECT_EQ(Opened.size(), c.opened ? 1 : 0) << c.text;
        EXPECT_EQ(Messages.size(), c.refused ? 1 : 0) << c.text;
    }
}

TEST_F(FieldActionsTest, ThePeopleListEditorsResultMarksTheFieldModified)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildPage(allFieldsTemplate());
    clearAndLoad(0);
    auto &people = field<TIPLContainer>(QStringLiteral("TIPL"));
    EXPECT_FALSE(people.IsModified());
    EditedText = QStringLiteral("producer:Benny");
    people.Edit()->SaveFieldButton()->click();
    // The file has no people list, so nothing follows the prefix.
    EXPECT_EQ(EditedLists, QStringList{QStringLiteral("IPL:")});
    EXPECT_EQ(people.Text(), QStringLiteral("producer:Benny"));
    EXPECT_TRUE(people.IsModified());

    // The same kind of container, but this field asks for the credits list. EditedText still holds
    // the producer, so an unmodified field shows that Cancel drops the text.
    auto &credits = field<TIPLContainer>(QStringLiteral("TMCL"));
    EditResult = QDialog::Rejected;
    credits.Edit()->SaveFieldButton()->click();
    EXPECT_EQ(EditedLists.last(), QStringLiteral("MCL:"));
    EXPECT_FALSE(credits.IsModified());
}

TEST_F(FieldActionsTest, TheWheelScrollsTheShownTabBy24)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "Song"))));
    buildPage(allFieldsTemplate());
    m_page->ShowTab(2);
    // The tab needs its real size before the scroll bar has a range.
    m_owner->show();
    QScrollBar *bar = m_page->Tab(2)->Frame->verticalScrollBar();
    // Two steps of 24 must fit without reaching the end, or the 48 below would be cut short.
    ASSERT_GT(bar->maximum(), 48);
    m_page->ScrollBy(-120);
    m_page->ScrollBy(-120);
    EXPECT_EQ(bar->value(), 48);
    m_page->ScrollBy(120);
    EXPECT_EQ(bar->value(), 24);
    // From 24 the first step gives 0 and the second would go below it, so the bar stays at its
    // minimum.
    m_page->ScrollBy(120);
    m_page->ScrollBy(120);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
