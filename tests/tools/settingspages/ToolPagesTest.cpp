// The tag editor, wizard, analyzer, report, export, internet and grid-colour
// pages of the settings dialog: what they show of the stored values, what OK
// stores, and their immediate actions (picture formats, field codes, colour
// pickers, CDDB registration).
#include "tools/settingsdialog/SettingsDialogSupport.h"

#include "tools/gui/DTEPicFormatsDialogBaseForm.h"
#include "tools/gui/SettingsToolPages.h"

#include "controls/CLVHTMLColorEdit.h"
#include "discs/core/CddbControl.h"
#include "discs/core/CddbControlUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using settingstest::Fixture;

// The cast yields null when the page under that number is of another type. That is recorded with
// EXPECT_NE and not ASSERT_NE, because the ASSERT macros return without a value and cannot be used
// in a function that returns a pointer. The template argument must therefore name the class that
// really sits at the number given.
template <typename Page> Page *toolPage(TSettingsForm &form, int number)
{
    auto *page = qobject_cast<Page *>(form.Page(number));
    EXPECT_NE(page, nullptr) << "page " << number;
    return page;
}

// Both grid-colour tests go to this key directly, beneath the settings object, so that they can
// check the value names and types themselves.
QString colorsKey()
{
    return QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Colors");
}

class ToolPages : public Fixture {};

// Three radio buttons stand for two booleans. Neither set shows the welcome button, the first
// alone shows the designer button, and the second shows the edit page button whatever the first
// says. Saving writes a whole pair, so the odd combination false/true comes back as true/true even
// when nothing was clicked.
TEST_F(ToolPages, TheTagEditorsStartPageMapsOntoTwoValues)
{
    struct Case {
        bool first, second;
        const char *shown;
        const char *click; // null: saved as shown
        bool savedFirst, savedSecond;
    };
    // The fourth row goes from true/true to the welcome button and must clear both values. The
    // fifth sets the first value alone, starting from neither.
    const Case cases[] = {
        {false, false, "WelcomeRadioButton", nullptr, false, false},
        {true, false, "DesignerRadioButton", nullptr, true, false},
        {false, true, "EditPageRadioButton", nullptr, true, true},
        {true, true, "EditPageRadioButton", "WelcomeRadioButton", false, false},
        {false, false, "WelcomeRadioButton", "DesignerRadioButton", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << c.second << (c.click ? c.click : ""));
        settings().SetDynamicSkipFirstStep(c.first);
        settings().SetDynamicSkipSecondStep(c.second);
        // A new form for each case, built after both values are set, so that its page shows this
        // case and not the choice left by the previous one.
        TSettingsForm form;
        auto *page = toolPage<TTagEditorSettingsPage>(form, 27);
        // All three buttons are checked, not just the expected one, so a second button left on
        // would fail as well.
        for (QRadioButton *b :
             {page->WelcomeRadioButton, page->DesignerRadioButton, page->EditPageRadioButton})
            EXPECT_EQ(b->isChecked(), b->objectName() == QLatin1String(c.shown))
                << b->objectName().toStdString();
        if (c.click)
            page->findChild<QRadioButton *>(c.click)->click();
        ASSERT_TRUE(form.SaveAll());
        // Done between saving and reading back, so that the getters answer from what was stored
        // and not from values remembered since the setters ran.
        forgetCache();
        EXPECT_EQ(settings().GetDynamicSkipFirstStep(), c.savedFirst);
        EXPECT_EQ(settings().GetDynamicSkipSecondStep(), c.savedSecond);
    }
}

// A stored number without a button must survive OK. The group then has no checked button, and
// saving must not turn that "none" into a value of its own. The second half uses numbers that do
// have buttons and shows that a click replaces them.
TEST_F(ToolPages, AChoiceNoButtonShowsIsKept)
{
    settings().SetCDDBTOCMode(3);
    settings().SetRenameLastMode(0);
    {
        TSettingsForm form;
        auto *cddb = toolPage<TCDDBWizardSettingsPage>(form, 28);
        // QButtonGroup answers -1 when none of its buttons is checked.
        EXPECT_EQ(cddb->TOCModeGroup->checkedId(), -1);
        auto *rename = toolPage<TRenameWizardSettingsPage>(form, 29);
        EXPECT_EQ(rename->ModeGroup->checkedId(), -1);
        // This half leaves through the OK button of the running dialog, whereas the second half
        // calls SaveAll directly. Both routes have to store the pages.
        executeAtPage(form, 28, [](TSettingsForm &f) { QTest::mouseClick(f.OKButton, Qt::LeftButton); });
    }
    forgetCache();
    EXPECT_EQ(settings().GetCDDBTOCMode(), 3);
    EXPECT_EQ(settings().GetRenameLastMode(), 0);

    // Both numbers now have a button, and they differ from the ones clicked below, so an unsaved
    // click cannot pass by accident.
    settings().SetCDDBTOCMode(1);
    settings().SetRenameLastMode(3);
    {
        TSettingsForm form;
        auto *cddb = toolPage<TCDDBWizardSettingsPage>(form, 28);
        EXPECT_TRUE(cddb->findChild<QRadioButton *>("TOCFromFilesRadioButton")->isChecked());
        // The button ids are the stored numbers themselves: clicking id 2 here must store 2, and
        // id 1 of the rename group must store 1.
        cddb->TOCModeGroup->button(2)->click();
        auto *rename = toolPage<TRenameWizardSettingsPage>(form, 29);
        EXPECT_TRUE(rename->findChild<QRadioButton *>("UseTemplateRadioButton")->isChecked());
        rename->ModeGroup->button(1)->click();
        ASSERT_TRUE(form.SaveAll());
    }
    forgetCache();
    EXPECT_EQ(settings().GetCDDBTOCMode(), 2);
    EXPECT_EQ(settings().GetRenameLastMode(), 1);
}

// All boxes are clicked once in a single form and saved together. If two boxes were wired to the
// same value, some other value would stay as it was and its row would fail, which a test of one
// box at a time could miss.
TEST_F(ToolPages, EveryBoxOfTheToolPagesFlipsItsOwnValue)
{
    using Getter = bool (TRegZelvar::*)();
    struct Row {
        int page;
        const char *box;
        // A pointer to the getter, so one loop can read a different setting for each row.
        Getter get;
        bool inverted; // the box shows the negation
    };
    const Row rows[] = {
        {27, "SaveID31CheckBox", &TRegZelvar::GetDynamicSaveID31, false},
        {27, "SaveL32CheckBox", &TRegZelvar::GetDynamicSaveL32, false},
        {27, "AutoIncTrackCheckBox", &TRegZelvar::GetDynamicAutoIncTrack, false},
        {27, "AutoTotalTrackCheckBox", &TRegZelvar::GetDynamicAutoTotalTrack, false},
        {27, "AutoSortOrderCheckBox", &TRegZelvar::GetDynamicAutoSetSortOrder, false},
        {27, "OrgFilenameCheckBox", &TRegZelvar::GetDynamicGetOrgFilename, false},
        {27, "AutoPlayCheckBox", &TRegZelvar::GetDynamicAutoPlay, false},
        {27, "AutoBPMCheckBox", &TRegZelvar::GetDynamicAutoBPMActive, false},
        {27, "SimpleGenreCheckBox", &TRegZelvar::GetDynamicSimpleGenre, false},
        {28, "SkipWelcomeCheckBox", &TRegZelvar::GetCDDBSkipFirstStep, false},
        {28, "PaddingCheckBox", &TRegZelvar::GetCDDBUsePadding, false},
        {28, "SortOrderCheckBox", &TRegZelvar::GetCDDBAutoSetSortOrder, false},
        {29, "SkipWelcomeCheckBox", &TRegZelvar::GetRenameSkipFirstStep, true},
        {31, "BackupCheckBox", &TRegZelvar::GetMPEGACreateBackupFiles, false},
        {32, "IncludeDetailsCheckBox", &TRegZelvar::GetDBEARIncludeDetails, false},
        {32, "UseSymbolsCheckBox", &TRegZelvar::GetDBEARUseSymbols, false},
        {32, "RowColoringCheckBox", &TRegZelvar::GetDBEARRowColoring, false},
        {5, "UseProxyCheckBox", &TRegZelvar::GetUseProxy, false},
    };
    // Taken before the form exists, as the reference for the comparison after saving. Index 12,
    // looked at below, is the rename wizard's row, the one marked as inverted. A row inserted
    // above it moves that index.
    QList<bool> before;
    for (const Row &row : rows)
        before << (settings().*row.get)();
    // The rename wizard's welcome page is shown by default: the box starts checked.
    EXPECT_FALSE(before.at(12));
    {
        TSettingsForm form;
        for (const Row &row : rows) {
            // The search starts at the page and not at the form, because pages 28 and 29 both have
            // a box named SkipWelcomeCheckBox.
            auto *box = form.Page(row.page)->findChild<QCheckBox *>(row.box);
            ASSERT_NE(box, nullptr) << row.box;
            // For the inverted row a stored false compares unequal to true, so the box is expected
            // to be checked. For the other rows the comparison leaves the stored value as it is.
            EXPECT_EQ(box->isChecked(), (settings().*row.get)() != row.inverted)
                << row.page << " " << row.box;
            box->click();
        }
        ASSERT_TRUE(form.SaveAll());
    }
    forgetCache();
    // The inverted flag plays no part here: one click flips the box, and with it the stored value,
    // whichever way round the two are related.
    for (int i = 0; i < int(std::size(rows)); ++i)
        EXPECT_EQ((settings().*rows[i].get)(), !before.at(i)) << rows[i].page << " " << rows[i].box;
}

// Colours are stored with red in the lowest byte but shown as RRGGBB digits, so the test uses
// colours whose two forms differ. The report, analyzer and export pages are changed in one form
// and saved together, and values left alone must come back unchanged.
TEST_F(ToolPages, TextsAndColoursOfTheReportAndExportPages)
{
    settings().SetDBEARTitleItem(1);
    settings().SetMPEGAPoorColor(0x0000FF); // red
    TSettingsForm form;
    auto *report = toolPage<TAlbumReportSettingsPage>(form, 32);
    EXPECT_EQ(report->TitleItemComboBox->currentText(), "Artist");
    // Nothing in this test sets the format or the row colours, so these expectations pin the
    // values the settings give by default.
    EXPECT_EQ(report->DetailFormatEdit->text(), "%art% %far% - %tit% %rmx% %sti% - %len%");
    EXPECT_EQ(report->OddRow.Edit->text(), "FEFEFE");
    EXPECT_EQ(report->EvenRow.Edit->text(), "FFFFFF");
    // The edit and the picker of a row have to agree on the colour from the moment the page is
    // loaded.
    EXPECT_EQ(report->OddRow.Picker->SelectionColor(), QColor(0xFE, 0xFE, 0xFE));
    report->TitleItemComboBox->setCurrentIndex(0);
    // Red is 10, green 20 and blue 30, three different bytes, so a swapped order would show in the
    // stored number.
    report->EvenRow.Edit->SetHTMLColor("102030");
    auto *analyzer = toolPage<TMPEGAnalyzerSettingsPage>(form, 31);
    // Stops the test before rows 0 and 2 are indexed if the page has a different number of rows.
    ASSERT_EQ(analyzer->ColorRows.size(), 4);
    EXPECT_EQ(analyzer->ColorRows[0].Edit->text(), "CCFFCC");
    // The 0x0000FF stored above appears as FF0000, since its low byte is the red one.
    EXPECT_EQ(analyzer->ColorRows[2].Edit->text(), "FF0000");
    EXPECT_EQ(analyzer->ColorRows[2].Picker->SelectionColor(), QColor(Qt::red));
    auto *exportPage = toolPage<TPlaylistExportSettingsPage>(form, 33);
    EXPECT_EQ(exportPage->FormatEdit->text(), "Artist - ;Album - ;Track - Title");
    exportPage->FormatEdit->setText("Artist;Title");
    ASSERT_TRUE(form.SaveAll());
    forgetCache();
    EXPECT_EQ(settings().GetDBEARTitleItem(), 0);
    // The edit's digits RRGGBB as a colour reference 0x00BBGGRR.
    EXPECT_EQ(settings().GetDBEAREvenColor(), 0x302010);
    // 16711422 is 0xFEFEFE, the odd row's colour as it was shown before. The 13434828 below is
    // 0xCCFFCC. Both read the same in either byte order, so they test that the values are kept,
    // not how they are converted.
    EXPECT_EQ(settings().GetDBEAROddColor(), 16711422);
    EXPECT_EQ(settings().GetMPEGAPoorColor(), 0x0000FF);
    EXPECT_EQ(settings().GetMPEGAGoodColor(), 13434828);
    EXPECT_EQ(settings().GetPlaylistExportInfoFormat(), "Artist;Title");
}

// Picking a code inserts its text and leaves the caret behind it. A selection is not replaced: the
// code goes in front of it and the selection is dropped.
TEST_F(ToolPages, CodesGoInAtTheCaretInFrontOfAnySelection)
{
    struct Case {
        const char *text;
        int caret, selected; // selected: characters selected from the caret
        const char *item;
        const char *result;
        int caretAfter;
    };
    // In the first row the caret is at 8 and the inserted code has five characters, so it ends at
    // 13. The code for CD has only four, which takes the caret from 13 to 17. The fourth row
    // selects the last five characters, and they must still be there afterwards.
    const Case cases[] = {
        {"%art% - %len%", 8, 0, "Subtitle", "%art% - %sti%%len%", 13},
        {"%art% - %len%", 0, 0, "Album", "%alb%%art% - %len%", 5},
        {"%art% - %len%", 13, 0, "CD", "%art% - %len%%cd%", 17},
        {"%art% - %len%", 8, 5, "Track", "%art% - %trk%%len%", 13},
        {"", 0, 0, "Release Year", "%rly%", 5},
    };
    TSettingsForm form;
    executeAtPage(form, 32, [&cases](TSettingsForm &f) {
        auto *page = toolPage<TAlbumReportSettingsPage>(f, 32);
        // The menu text is the caption and the tooltip holds the code that is inserted. Joining
        // the two checks the pairs and their order in one comparison.
        QStringList items;
        for (QAction *action : page->CodesMenu->actions())
            items << action->text() + "=" + action->toolTip();
        EXPECT_EQ(items, QStringList({"Album=%alb%", "Artist=%art%", "Featured Artist=%far%", "Remix=%rmx%",
                                      "Subtitle=%sti%", "Track=%trk%", "CD=%cd%", "Recording Year=%rcy%",
                                      "Release Year=%rly%", "Length=%len%"}));
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " @" << c.caret << " " << c.item);
            page->DetailFormatEdit->setText(c.text);
            // setText puts the caret at the end of the text, so the position has to be set after
            // it.
            page->DetailFormatEdit->setCursorPosition(c.caret);
            // setSelection(8, 5) leaves the caret at 13, the far end of the selection. Inserting
            // at the caret position alone would therefore put the code behind the selected text.
            if (c.selected)
                page->DetailFormatEdit->setSelection(c.caret, c.selected);
            QAction *chosen = nullptr;
            for (QAction *action : page->CodesMenu->actions())
                chosen = action->text() == QLatin1String(c.item) ? action : chosen;
            ASSERT_NE(chosen, nullptr);
            // Picked from the menu the button drops.
            QTimer::singleShot(0, [page, chosen] {
                EXPECT_TRUE(page->CodesMenu->isVisible());
                // The item is made active first, because Return triggers the active item of a
                // menu.
                page->CodesMenu->setActiveAction(chosen);
                QTest::keyClick(page->CodesMenu, Qt::Key_Return);
            });
            // The click does not come back until the menu has closed, which is why the timer that
            // picks the item is queued before it. The expectations that follow can then look at
            // the finished edit.
            QTest::mouseClick(page->CodesButton, Qt::LeftButton);
            EXPECT_EQ(page->DetailFormatEdit->text(), c.result);
            EXPECT_EQ(page->DetailFormatEdit->cursorPosition(), c.caretAfter);
            EXPECT_FALSE(page->DetailFormatEdit->hasSelectedText());
        }
        // The last case started from an empty text, so what OK stores is the inserted code alone.
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    forgetCache();
    EXPECT_EQ(settings().GetDBEARDetailFormat(), "%rly%");
}

// Answers the colour dialog a picker opens with the colour.
void answerColourDialog(TColorPickerButton *picker, const QColor &colour, bool *answered)
{
    // Call this before the click that opens the dialog. The zero timer fires once the dialog's
    // event loop runs, by which time this function has returned, so the picker pointer and the
    // colour are captured by value and the flag must outlive the dialog. A failed ASSERT leaves
    // only the lambda, so the flag stays false and the caller can tell.
    QTimer::singleShot(0, [picker, colour, answered] {
        QColorDialog *dialog = picker->Dialog();
        ASSERT_NE(dialog, nullptr) << "no colour dialog";
        dialog->setCurrentColor(colour);
        dialog->accept();
        *answered = true;
    });
}

// Follows one colour from the picker through the edit to the stored value. The page has a row
// labelled "Ogg Vorbis", but its value is named "Ogg", so the label cannot be used as the name.
TEST_F(ToolPages, AGridColourPickedIsStoredUnderItsName)
{
    TSettingsForm form;
    bool answered = false;
    executeAtPage(form, 18, [&answered](TSettingsForm &f) {
        auto *page = toolPage<TGridColorsSettingsPage>(f, 18);
        ASSERT_EQ(page->ColorRows.size(), 11);
        // Rows are addressed by position. The label of this row and of the next one are checked so
        // that a shifted list is noticed before the colour is changed.
        const TSettingsColorRow &ogg = page->ColorRows.at(8);
        EXPECT_EQ(ogg.Label->text(), "Ogg Vorbis");
        EXPECT_EQ(page->ColorRows.at(9).Label->text(), "ID3v1 data text color");
        answerColourDialog(ogg.Picker, QColor(0x12, 0x34, 0x56), &answered);
        QTest::mouseClick(ogg.Picker, Qt::LeftButton);
        // The edit has to follow the picker as soon as the dialog is accepted, before the page is
        // saved.
        EXPECT_EQ(ogg.Edit->text(), "123456");
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    EXPECT_TRUE(answered);
    forgetCache();
    RegistryKey key;
    ASSERT_TRUE(key.openKeyReadOnly(colorsKey()));
    // The key is opened directly because both the value's name and its type matter here. The
    // integer below has red 12 in its low byte, the reverse of the digits shown.
    EXPECT_EQ(key.valueType("Ogg"), RegValueType::DWord);
    EXPECT_EQ(key.readInteger("Ogg"), 0x563412);
}

// Three kinds of row are saved together: a value that is missing, one that the edit cannot
// represent, and one that is edited. The first must be written with its default, the second left
// as it is and the third replaced.
TEST_F(ToolPages, AMissingGridColourLoadsAndSavesWhatTheListsDraw)
{
    {
        // The key lives in a block of its own so that it is gone before the form loads the
        // colours.
        RegistryKey key;
        ASSERT_TRUE(key.openKey(colorsKey(), true));
        // Deleting is asserted to succeed, so it is tried only when the value is there.
        if (key.valueExists("MIX"))
            ASSERT_TRUE(key.deleteValue("MIX"));
        // A system colour the six digits cannot show is kept while its row is untouched.
        key.writeInteger("1", qint32(0x80000005));
        // Has the digits 112233 when shown, because the low byte 11 is red.
        key.writeInteger("2", 0x00332211);
    }
    {
        TSettingsForm form;
        auto *page = toolPage<TGridColorsSettingsPage>(form, 18);
        const TSettingsColorRow &mix = page->ColorRows.at(10);
        // With no stored value the row shows the default colour from the table that the test's
        // name says the lists draw with, taken at the same index.
        EXPECT_EQ(mix.Edit->RGBColor(), DefaultListRowColours().at(ListColourMix));
        EXPECT_EQ(page->ColorRows.at(2).Edit->text(), "112233");
        // This is the only row changed by the test. Its new digits 445566 must be stored as
        // 0x00665544.
        page->ColorRows.at(2).Edit->SetHTMLColor("445566");
        ASSERT_TRUE(form.SaveAll());
    }
    forgetCache();
    RegistryKey key;
    ASSERT_TRUE(key.openKeyReadOnly(colorsKey()));
    EXPECT_EQ(key.readInteger("MIX"), DefaultListRowColours().at(ListColourMix));
    EXPECT_EQ(key.readInteger("1"), qint32(0x80000005));
    EXPECT_EQ(key.readInteger("2"), 0x00665544);
    // One save has to write all the names in the list, including those that had no value before.
    for (const char *name : ListRowColourNames)
        EXPECT_EQ(key.valueType(name), RegValueType::DWord) << name;
}

// The picture formats dialog has its own OK, and what it stores is outside the reach of the
// settings dialog's Cancel. The test accepts the inner dialog, cancels the outer one and still
// expects the new types.
TEST_F(ToolPages, PictureFormatsChosenStayWhenTheDialogIsCancelled)
{
    // The settings dialog gets the picture formats window from this factory, so a creator has to
    // be set before the button is clicked.
    ToolFactory().PictureFormats.Set([](QWidget *owner) -> std::unique_ptr<IToolWindow> {
        return std::make_unique<TDTEPicFormatsDialogBaseForm>(owner);
    });
    // None of the three starts at 4, the type chosen below, so each stored 4 proves a change.
    settings().SetDynamicPic1Type(3);
    settings().SetDynamicPic2Type(0);
    settings().SetDynamicPic3Type(5);
    TSettingsForm form;
    bool driven = false;
    const int result = executeAtPage(form, 27, [&driven](TSettingsForm &f) {
        auto *page = toolPage<TTagEditorSettingsPage>(f, 27);
        EXPECT_EQ(page->PictureFormatLabels.at(0)->text(), "Cover (front)");
        // Queued before the click, because the picture formats dialog is modal and the click
        // returns only after it is closed.
        QTimer::singleShot(0, [&driven] {
            auto *dialog = qobject_cast<TDTEPicFormatsDialogBaseForm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no picture formats dialog";
            for (QComboBox *list :
                 {dialog->PicType1ComboBox, dialog->PicType2ComboBox, dialog->PicType3ComboBox}) {
                list->setFocus();
                // Home goes to the first entry and four steps down reach index 4, whatever the
                // list showed at the start.
                QTest::keyClick(list, Qt::Key_Home);
                for (int i = 0; i < 4; ++i)
                    QTest::keyClick(list, Qt::Key_Down);
            }
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
            driven = true;
        });
        QTest::mouseClick(page->ChangeFormatsButton, Qt::LeftButton);
        // The labels must show the new type at once, while the settings dialog is still open and
        // nothing on its pages has been saved.
        for (QLabel *label : page->PictureFormatLabels)
            EXPECT_EQ(label->text(), "Cover (back)");
        QTest::mouseClick(f.CancelButton, Qt::LeftButton);
    });
    // The ASSERT in the timer's lambda would end only the lambda, so this flag shows that the
    // inner dialog was really found and driven to its end.
    EXPECT_TRUE(driven);
    EXPECT_EQ(result, QDialog::Rejected);
    forgetCache();
    EXPECT_EQ(settings().GetDynamicPic1Type(), 4);
    EXPECT_EQ(settings().GetDynamicPic2Type(), 4);
    EXPECT_EQ(settings().GetDynamicPic3Type(), 4);
}

// The password must come back through the settings, yet the settings file may hold only a marker
// in its place. Address, port and user are plain values and are used to see that the page loads
// and saves as usual.
TEST_F(ToolPages, TheProxyPasswordGoesToTheSecretStoreOnly)
{
    settings().SetProxyAddress("proxy.example");
    settings().SetProxyPort(3128);
    TSettingsForm form;
    executeAtPage(form, 5, [](TSettingsForm &f) {
        auto *page = toolPage<TInternetSettingsPage>(f, 5);
        EXPECT_EQ(page->AddressEdit->text(), "proxy.example");
        EXPECT_EQ(page->PortSpinEdit->value(), 3128);
        EXPECT_EQ(page->PasswordEdit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(page->UserEdit, "me");
        QTest::keyClicks(page->PasswordEdit, "s3cret-pw");
        // The edit's text is the real password, while displayText is what appears on the screen.
        EXPECT_NE(page->PasswordEdit->displayText(), "s3cret-pw");
        QTest::mouseClick(f.OKButton, Qt::LeftButton);
    });
    forgetCache();
    EXPECT_EQ(settings().GetProxyUser(), "me");
    EXPECT_EQ(settings().GetProxyPassword(), "s3cret-pw");
    // The file is read as raw bytes. The search is for just the beginning of the password, so a
    // shortened copy would be found too.
    const QByteArray file = zvtest::readAll(userFile());
    EXPECT_TRUE(file.contains("<protected>"));
    EXPECT_FALSE(file.contains("s3cret"));

    // Shown again, hidden, from the secret store.
    TSettingsForm again;
    auto *page = toolPage<TInternetSettingsPage>(again, 5);
    EXPECT_EQ(page->PasswordEdit->text(), "s3cret-pw");
    // Saving a page whose password was loaded and not touched has to succeed without any message.
    ASSERT_TRUE(again.SaveAll());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Stands in for the CDDB client's profile dialog.
class FakeCddbUi : public ICddbControlUi {
public:
    // The counter belongs to the test and not to this object, since a new object can be made for
    // each use while the count has to run on.
    explicit FakeCddbUi(int *shown) : m_shown(shown) {}
    int ChooseDisc(QObject *, const QList<TCddbDisc> &) override { return -1; }
    bool EditDisc(QObject *, TCddbDisc &) override { return false; }
    bool EditProfile(QObject *, TCddbProfile &profile) override
    {
        // Counts the call, fills in the fields as a user would and reports success. The test later
        // looks for this server address in the stored profile.
        ++*m_shown;
        profile.ServerAddress = QStringLiteral("cddb.example");
        profile.EMail = QStringLiteral("me@example.org");
        return true;
    }

private:
    int *m_shown;
};

// Registers once without a stored profile and once with the profile that the first round stored.
// The order of the two blocks matters, as the second relies on the first.
TEST_F(ToolPages, RegisterOpensTheProfileDialogWithOrWithoutAnAccount)
{
    int shown = 0;
    // The factory captures the local counter by reference, so it must be taken out again before
    // the test ends.
    CddbControlUi::SetFactory([&shown] { return std::make_unique<FakeCddbUi>(&shown); });
    {
        RegistryKey key;
        // Removes a profile that may already be there, so that the first form starts without an
        // account.
        if (key.keyExists(QString::fromLatin1(TCddbControl::kProfileKey)))
            ASSERT_TRUE(key.deleteKey(QString::fromLatin1(TCddbControl::kProfileKey)));
    }
    {
        TSettingsForm form;
        auto *page = toolPage<TInternetSettingsPage>(form, 5);
        // isHidden tells whether the label itself was hidden. The form is not shown in this test,
        // so isVisible would be false in either case.
        EXPECT_FALSE(page->AccountLabel->isHidden());
        page->RegisterButton->click();
        EXPECT_GE(shown, 1);
        // Not updated after registering.
        EXPECT_FALSE(page->AccountLabel->isHidden());
    }
    RegistryKey profile;
    ASSERT_TRUE(profile.openKeyReadOnly(QString::fromLatin1(TCddbControl::kProfileKey)));
    // The form was never saved, so this value was stored by the button itself.
    EXPECT_EQ(profile.readString("Server Address"), "cddb.example");
    shown = 0;
    {
        // A second form is needed, because the label reflects the account found when the page was
        // loaded.
        TSettingsForm form;
        auto *page = toolPage<TInternetSettingsPage>(form, 5);
        EXPECT_TRUE(page->AccountLabel->isHidden());
        page->RegisterButton->click();
        EXPECT_EQ(shown, 1);
    }
    CddbControlUi::SetFactory({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The links are followed by emitting their signal with the same "#" for each, so the destination
// depends on which label was clicked and not on the address in the signal.
TEST_F(ToolPages, LinksShowTheirPages)
{
    TSettingsForm form;
    executeAtPage(form, 28, [](TSettingsForm &f) {
        auto *link = f.Page(28)->findChild<QLabel *>("InternetLink");
        ASSERT_NE(link, nullptr);
        emit link->linkActivated("#");
        EXPECT_EQ(f.PageControl->currentWidget()->objectName(), "InternetTS");
        emit f.Page(33)->findChild<QLabel *>("PlayerLink")->linkActivated("#");
        EXPECT_EQ(f.PageControl->currentWidget()->objectName(), "PlayerTS");
        emit f.Page(27)->findChild<QLabel *>("FN2TLink")->linkActivated("#");
        // The last target is identified by the page number stored in the current tree item, where
        // the first two are identified by the name of the visible tab.
        EXPECT_EQ(f.PageTree->currentItem()->data(0, TSettingsForm::PageNumberRole).toInt(), 15);
    });
}

} // namespace

namespace {

// Run by hand under a virtual display to look at a page; skipped otherwise.
TEST_F(ToolPages, PageShownUntilClosed)
{
    // An unset variable and one that is not a number both give 0, so either of them leads to the
    // skip.
    const int page = qEnvironmentVariableIntValue("ZV_SHOW_SETTINGS_PAGE");
    if (page == 0)
        GTEST_SKIP() << "set ZV_SHOW_SETTINGS_PAGE=<page number> to look at a page";
    TSettingsForm form;
    form.ExecuteAtPage(page);
}

} // namespace
