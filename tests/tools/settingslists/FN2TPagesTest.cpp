// The file-name-to-tag pages: the engine's four lists as the user edits them,
// what lands in "fn2tsettings.xml" after OK and Cancel, and the six switches.
#include "SettingsListsSupport.h"

#include "tools/gui/FN2TEditorForm.h"
#include "tools/gui/WordPropsToolBaseForm.h"

#include "tools/core/FilenameToTag.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QPushButton>

namespace {

using namespace listpagestest;

// Looks at the settings file in two ways: fileBytes() gives the raw content, to prove that a file
// was or was not touched, and reread() gives the parsed lists, to prove what was saved.
class FN2TPages : public Fixture {
protected:
    // Found (and written with the defaults when missing) by the engine the first time.
    QString settingsFile()
    {
        // Making an engine can itself write a missing file, so the path is looked up once and
        // kept. Later calls only return it and leave the file alone.
        if (m_file.isEmpty())
            m_file = TFilenameToTagSubClass(settings().GetFN2TTemplatePath(), false).SettingsFile();
        return m_file;
    }
    // A file that cannot be opened gives an empty array, so a test that compares two readings
    // should first make sure that one is not empty.
    QByteArray fileBytes()
    {
        QFile file(settingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The lists as a fresh engine reads them from the file.
    std::unique_ptr<TFilenameToTagSubClass> reread()
    {
        return std::make_unique<TFilenameToTagSubClass>(settings().GetFN2TTemplatePath(), false);
    }
    QString m_file;
};

// Edits all four lists through their pages, saves once, and compares the result with the lists
// read before the edits.
TEST_F(FN2TPages, TheListsAreEditedAndWrittenAfterOK)
{
    TSettingsForm form;
    auto *remove = pageOf<TFN2TWordsSettingsPage>(form, 11);
    auto *removeEnd = pageOf<TFN2TWordsSettingsPage>(form, 12);
    auto *replace = pageOf<TFN2TReplaceSettingsPage>(form, 13);
    auto *templates = pageOf<TFN2TTemplatesSettingsPage>(form, 14);
    ASSERT_TRUE(remove && removeEnd && replace && templates);
    // The engine's defaults, as the file holds them.
    const auto before = reread();
    EXPECT_EQ(remove->Words(), before->RemoveWords);
    EXPECT_EQ(removeEnd->Words(), before->RemoveLastWords);
    // The defaults must not be empty here, or the later check that "-promo" is appended to them
    // could not tell appending from replacing.
    EXPECT_FALSE(removeEnd->Words().isEmpty());
    EXPECT_EQ(rowTexts(replace->List, 0), before->OriginalWords);
    EXPECT_EQ(remove->List->headerItem()->text(0), "Text");

    QString caption;
    // The answer is queued first, because Add() blocks in the input box until it is closed. The
    // caption is filled in by the time Add() returns.
    answerInputBox("[www.example.com]", true, &caption);
    remove->Add();
    EXPECT_EQ(caption, "Add");
    // Neither an empty text confirmed with Return nor a text dismissed with Escape may add a row,
    // so one row is left after three calls.
    answerInputBox("", true);
    remove->Add();
    answerInputBox("ignored", false);
    remove->Add();
    EXPECT_EQ(remove->Words(), QStringList{"[www.example.com]"});
    // Edit() works on the current row, so one has to be chosen first.
    remove->List->setCurrentItem(remove->List->topLevelItem(0));
    QString shown;
    answerInputBox("(www)", true, &caption, &shown);
    remove->Edit();
    EXPECT_EQ(caption, "Edit");
    EXPECT_EQ(shown, "[www.example.com]");
    // An empty answer keeps the row as it was.
    answerInputBox("", true);
    remove->Edit();
    EXPECT_EQ(remove->Words(), QStringList{"(www)"});

    answerInputBox("-promo", true);
    removeEnd->Add();

    // A single blank replaced by "_" (the engine writes it in its own form).
    replace->List->clear();
    // Both dialogs use a blank, first as the word to replace and then as the replacement, since a
    // blank is easily lost by trimming in the dialog or in the file.
    whenShown<TWordPropsToolBaseForm>([](TWordPropsToolBaseForm &dialog) {
        QTest::keyClicks(dialog.OriginalEdit, " ");
        QTest::keyClicks(dialog.ReplaceEdit, "_");
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    replace->Add();
    whenShown<TWordPropsToolBaseForm>([](TWordPropsToolBaseForm &dialog) {
        QTest::keyClicks(dialog.OriginalEdit, "feat");
        QTest::keyClicks(dialog.ReplaceEdit, " ");
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    replace->Add();

    whenShown<TFN2TEditorForm>([](TFN2TEditorForm &editor) {
        EXPECT_EQ(editor.TemplateEdit->text(), "");
        QTest::keyClicks(editor.TemplateEdit, "%art - %tit");
        QTest::mouseClick(editor.OKButton, Qt::LeftButton);
    });
    templates->Add();
    // An empty template adds nothing.
    whenShown<TFN2TEditorForm>(
        [](TFN2TEditorForm &editor) { QTest::mouseClick(editor.OKButton, Qt::LeftButton); });
    templates->Add();
    // Row 0 is the only row, as the empty template was not added.
    templates->List->setCurrentItem(templates->List->topLevelItem(0));
    whenShown<TFN2TEditorForm>([](TFN2TEditorForm &editor) {
        EXPECT_EQ(editor.TemplateEdit->text(), "%art - %tit");
        editor.TemplateEdit->setText("%trk. %art - %tit");
        QTest::mouseClick(editor.OKButton, Qt::LeftButton);
    });
    templates->Edit();

    // Taken after all the edits and right before the save, so a difference can only come from
    // SaveAll().
    const QByteArray untouched = fileBytes();
    ASSERT_TRUE(form.SaveAll());
    EXPECT_NE(fileBytes(), untouched);
    const auto after = reread();
    EXPECT_EQ(after->RemoveWords, QStringList{"(www)"});
    // The new word comes after the defaults, whose order is kept.
    EXPECT_EQ(after->RemoveLastWords, before->RemoveLastWords + QStringList{"-promo"});
    // The two lists belong together by index: entry 0 turns " " into "_", entry 1 turns "feat"
    // into " ".
    EXPECT_EQ(after->OriginalWords, (QStringList{" ", "feat"}));
    EXPECT_EQ(after->ReplacementWords, (QStringList{"_", " "}));
    // Editing replaced the template in its row; a second entry would mean that the old text or the
    // empty one was stored too.
    EXPECT_EQ(after->UserTemplates, QStringList{"%trk. %art - %tit"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // The next dialog shows them again, the blanks included.
    TSettingsForm again;
    auto *replaceAgain = pageOf<TFN2TReplaceSettingsPage>(again, 13);
    ASSERT_NE(replaceAgain, nullptr);
    EXPECT_EQ(rowTexts(replaceAgain->List, 0), (QStringList{" ", "feat"}));
    EXPECT_EQ(rowTexts(replaceAgain->List, 1), (QStringList{"_", " "}));
}

// Changes a word list, the replacements and a switch before a single Cancel, so a change that gets
// through on any of these three pages is noticed.
TEST_F(FN2TPages, CancelLeavesTheSettingsFileAsItWas)
{
    {
        TSettingsForm first;
    } // writes the defaults of a new user
    const QByteArray before = fileBytes();
    ASSERT_FALSE(before.isEmpty());
    // Equal bytes would not reveal a file rewritten with the same content, so the time of the last
    // change is compared as well.
    const QDateTime modified = QFileInfo(settingsFile()).lastModified();
    TSettingsForm form;
    executeAtPage(form, 15, [](TSettingsForm &f) {
        auto *remove = qobject_cast<TFN2TWordsSettingsPage *>(f.Page(11));
        ASSERT_NE(remove, nullptr);
        answerInputBox("gone", true);
        remove->Add();
        auto *replace = qobject_cast<TFN2TReplaceSettingsPage *>(f.Page(13));
        ASSERT_NE(replace, nullptr);
        replace->List->clear();
        auto *page = qobject_cast<TFN2TSettingsPage *>(f.Page(15));
        ASSERT_NE(page, nullptr);
        page->VerboseCheckBox->setChecked(!page->VerboseCheckBox->isChecked());
        QTest::mouseClick(f.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(QFileInfo(settingsFile()).lastModified(), modified);
    // The switch is read from the settings and not from the XML file, so it needs its own check.
    // It was off, the box was turned on, and it must still be off.
    EXPECT_FALSE(settings().GetFN2TVerboseMode());
}

TEST_F(FN2TPages, TheSixSwitchesRoundTrip)
{
    // Pairs each check box, found by its object name, with the getter that reads its stored value.
    // A new switch needs only a line in this table.
    struct Switch {
        const char *box;
        bool (TRegZelvar::*get)();
    } const switches[] = {
        {"AutomaticReadingCheckBox", &TRegZelvar::GetFN2TAutomaticFilenameReading},
        {"OverwriteCheckBox", &TRegZelvar::GetFN2TOverwriteExistingTagData},
        {"FullPathCheckBox", &TRegZelvar::GetFN2TUseFullPath},
        {"VerboseCheckBox", &TRegZelvar::GetFN2TVerboseMode},
        {"AutoSaveCheckBox", &TRegZelvar::GetFN2TAutomaticTemplateSaving},
        {"UseFN2TCheckBox", &TRegZelvar::GetUseFN2T},
    };
    // A new user's defaults: only the automatic reading is on.
    {
        TSettingsForm form;
        auto *page = pageOf<TFN2TSettingsPage>(form, 15);
        ASSERT_NE(page, nullptr);
        for (const Switch &s : switches)
            EXPECT_EQ(page->findChild<QCheckBox *>(s.box)->isChecked(),
                      QLatin1String(s.box) == "AutomaticReadingCheckBox")
                << s.box;
    }
    // Switches flipped in earlier passes stay flipped, so each one is compared with its own value
    // from before its pass, not with the defaults.
    for (const Switch &s : switches) {
        SCOPED_TRACE(s.box);
        const bool was = (settings().*s.get)();
        {
            TSettingsForm form;
            executeAtPage(form, 15, [&s](TSettingsForm &f) {
                auto *box = f.Page(15)->findChild<QCheckBox *>(s.box);
                ASSERT_NE(box, nullptr);
                // A check box reacts only on its indicator and label, not over its whole width.
                // The default click in the middle could miss on a stretched box, so this one goes
                // near the left edge.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                QTest::mouseClick(f.OKButton, Qt::LeftButton);
            });
        }
        // The form that made the change is gone and the cache is dropped, so the comparison is
        // with the stored value. For a switch that was off, both the getter and a new form must
        // now say on.
        forgetCache();
        EXPECT_EQ((settings().*s.get)(), !was);
        TSettingsForm form;
        EXPECT_EQ(form.Page(15)->findChild<QCheckBox *>(s.box)->isChecked(), !was);
    }
}

// A broken file must disable the lists without blocking the rest of the dialog: the switches can
// still be changed and saved.
TEST_F(FN2TPages, AnUnreadableSettingsFileIsSaidOnceAndKept)
{
    {
        TSettingsForm first;
    }
    {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The tag breaks off before its attribute has a value, so this is not well-formed XML.
        file.write("<template id=");
    }
    const QByteArray broken = fileBytes();
    messages.clear();
    TSettingsForm form;
    // Several pages show lists from this one file, yet the user is told only once.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("fn2tsettings.xml")) << messages.first().toStdString();
    auto *remove = pageOf<TFN2TWordsSettingsPage>(form, 11);
    ASSERT_NE(remove, nullptr);
    // The page could not load its words, so it must not offer an empty list for editing.
    EXPECT_FALSE(remove->isEnabled());
    auto *page = pageOf<TFN2TSettingsPage>(form, 15);
    page->UseFN2TCheckBox->setChecked(true);
    // The unreadable file does not make the save fail.
    ASSERT_TRUE(form.SaveAll());
    // The switches are stored; the file stays as it was for the user to mend.
    EXPECT_TRUE(settings().GetUseFN2T());
    EXPECT_EQ(fileBytes(), broken);
}

} // namespace
