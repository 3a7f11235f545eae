// The template selection dialog and the template editor, offscreen, driven with
// clicks and keys; the selection dialog also as the engine's chooser.
#include "tools/gui/FN2TEditorForm.h"
#include "tools/gui/TemplateSelectionForm.h"

#include "foundation/core/MessageService.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Gives each test its own home and settings folder, and records messages and questions instead of
// showing them, so that no message box can block a test.
class FN2TDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        // Answer is read when the question arrives, so a test can change the reply between two
        // clicks on the same dialog.
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return Answer;
        });
        folder = home.file(QStringLiteral("fn2t"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        // The handlers hold a pointer to this fixture and, like the chooser, are shared by the
        // whole process. Left in place, they would be called by a later test after the fixture is
        // gone.
        MessageService::setHandler({});
        MessageService::setQuestionHandler({});
        TFilenameToTag::SetTemplateChooser({});
    }

    // A dialog as the engine sets it up, shown.
    std::unique_ptr<TTemplateSelectionForm> selection(const QString &cleanedName, const QStringList &candidates,
                                                      int mode = 1)
    {
        auto dialog = std::make_unique<TTemplateSelectionForm>();
        // Mode 1 is anchored matching, where the template has to cover the whole name. It is what
        // the engine uses for plain file names.
        dialog->SetSettingsFolder(folder, mode);
        dialog->AddTemplates(candidates);
        dialog->SetFileName(cleanedName);
        dialog->show();
        return dialog;
    }
    // A label that does not exist yields "<no name>" with its name filled in, so a renamed label
    // shows up as a readable mismatch and not as a crash.
    static QString value(TTemplateSelectionForm &dialog, const char *name)
    {
        QLabel *label = dialog.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    static void clickItem(QListWidget *list, int row)
    {
        // Item views take mouse events on their viewport, and visualItemRect is in viewport
        // coordinates, so the click has to go there. The row must exist.
        QListWidgetItem *item = list->item(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Runs body on the modal dialog that opens next.
    static void whenModal(std::function<void(QWidget *)> body)
    {
        // The zero timer fires once an event loop runs, which is the dialog's own. So this must be
        // called before the call that opens the dialog, and body must close the dialog or that
        // call never returns.
        QTimer::singleShot(0, [body] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            body(modal);
        });
    }

    zvtest::ScopedHome home;
    QString folder;
    QStringList Messages;
    QStringList Questions;
    bool Answer = true;
};

// The two templates differ in the last placeholder alone, so both fit a name ending in "(Club
// Mix)". Tests count on the order: row 0 fills the remix, row 1 the subtitle.
const QStringList kClubMix = {QStringLiteral("%ctr. %art - %tit (%rmx)"), QStringLiteral("%ctr. %art - %tit (%sti)")};

TEST_F(FN2TDialogsTest, AClickedCandidateShowsItsValuesAndEnablesOK)
{
    auto dialog = selection(QStringLiteral("03. Some Band - Song (Club Mix)"), kClubMix);
    EXPECT_FALSE(dialog->OKButton->isEnabled());
    EXPECT_EQ(dialog->FileNameEdit->text(), QStringLiteral("03. Some Band - Song (Club Mix)"));
    EXPECT_FALSE(dialog->AlwaysUseCheckBox->isVisible());

    clickItem(dialog->TemplateListBox, 1);
    EXPECT_TRUE(dialog->OKButton->isEnabled());
    EXPECT_EQ(value(*dialog, "LeadArtistValue"), QStringLiteral("Some Band"));
    EXPECT_EQ(value(*dialog, "TitleValue"), QStringLiteral("Song"));
    EXPECT_EQ(value(*dialog, "SubtitleValue"), QStringLiteral("Club Mix"));
    EXPECT_EQ(value(*dialog, "RemixValue"), QString());
    EXPECT_EQ(value(*dialog, "CurrentTrackValue"), QStringLiteral("03"));

    // Going from row 1 to row 0 moves "Club Mix" from subtitle to remix. The subtitle has to be
    // cleared, because the new template has no placeholder that would overwrite it.
    clickItem(dialog->TemplateListBox, 0);
    EXPECT_EQ(value(*dialog, "RemixValue"), QStringLiteral("Club Mix"));
    EXPECT_EQ(value(*dialog, "SubtitleValue"), QString());
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Result(), kClubMix.at(0));
}

TEST_F(FN2TDialogsTest, PreviewsSplitTheNameAsTheOpeningEngineDoesWithoutCleaningItAgain)
{
    // Anchored with the shortest values, as the engine that opened the dialog
    // matches; the name arrives cleaned and "-aft" is not cut a second time.
    auto dialog = selection(QStringLiteral("01 - A - B - C-aft"), {QStringLiteral("%ctr - %art - %tit")});
    // The shortest artist that still lets the rest fit is "A", which leaves "B - C-aft" to the
    // title. With longest values the split would be "A - B" and "C-aft".
    clickItem(dialog->TemplateListBox, 0);
    EXPECT_EQ(value(*dialog, "LeadArtistValue"), QStringLiteral("A"));
    EXPECT_EQ(value(*dialog, "TitleValue"), QStringLiteral("B - C-aft"));
}

TEST_F(FN2TDialogsTest, ATypedTemplateShowsItsMarkAndOnlyAFittingOneEnablesOK)
{
    auto dialog = selection(QStringLiteral("03. Some Band - Song (Club Mix)"), kClubMix);
    clickItem(dialog->TemplateListBox, 0);
    ASSERT_TRUE(dialog->OKButton->isEnabled());

    // This template wants " - " straight after the digits, but the name has ". " after "03", so it
    // cannot fit. Typing also drops the list selection, so the candidate clicked before no longer
    // keeps OK on.
    QTest::keyClicks(dialog->UserTemplateEdit, QStringLiteral("%ctr - %tit"));
    EXPECT_TRUE(dialog->TemplateListBox->selectedItems().isEmpty());
    EXPECT_TRUE(dialog->RedImage->isVisible());
    EXPECT_FALSE(dialog->GreenImage->isVisible());
    EXPECT_FALSE(dialog->OKButton->isEnabled());
    EXPECT_FALSE(dialog->actSaveTemplate->isEnabled());

    dialog->UserTemplateEdit->selectAll();
    // An empty field is neither right nor wrong: both marks are hidden. The earlier list selection
    // does not come back, so OK stays off.
    QTest::keyClick(dialog->UserTemplateEdit, Qt::Key_Delete);
    EXPECT_FALSE(dialog->RedImage->isVisible());
    EXPECT_FALSE(dialog->GreenImage->isVisible());
    EXPECT_FALSE(dialog->OKButton->isEnabled());

    // The last placeholder runs to the end of the name, so the comment takes the brackets too:
    // "Song (Club Mix)".
    QTest::keyClicks(dialog->UserTemplateEdit, QStringLiteral("%ctr. %art - %com"));
    EXPECT_TRUE(dialog->GreenImage->isVisible());
    EXPECT_TRUE(dialog->OKButton->isEnabled());
    EXPECT_EQ(value(*dialog, "CommentValue"), QStringLiteral("Song (Club Mix)"));
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_EQ(dialog->Result(), QStringLiteral("%ctr. %art - %com"));
}

TEST_F(FN2TDialogsTest, SavingATypedTemplateTwiceStoresItOnce)
{
    auto dialog = selection(QStringLiteral("Abba = Waterloo"), {QStringLiteral("%tit")});
    QTest::keyClicks(dialog->UserTemplateEdit, QStringLiteral("%art = %tit"));
    ASSERT_TRUE(dialog->actSaveTemplate->isEnabled());
    QTest::mouseClick(dialog->SaveTemplateButton, Qt::LeftButton);
    QTest::mouseClick(dialog->SaveTemplateButton, Qt::LeftButton);
    EXPECT_TRUE(dialog->SaveTemplateChosen());
    // A new engine reads the settings file again, so this checks what reached the disk and not
    // what the dialog holds in memory.
    TFilenameToTagSubClass reread(folder, false);
    EXPECT_EQ(reread.UserTemplates, QStringList{QStringLiteral("%art = %tit")});
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(FN2TDialogsTest, OKWithoutSelectionTakesTheFirstAndCancelAsksFirst)
{
    auto dialog = selection(QStringLiteral("03. Some Band - Song (Club Mix)"), kClubMix);
    // Called directly because the OK button is off while nothing is selected. Accepting then falls
    // back to the first candidate.
    dialog->accept();
    EXPECT_EQ(dialog->ChosenTemplate, kClubMix.at(0));

    dialog = selection(QStringLiteral("03. Some Band - Song (Club Mix)"), kClubMix);
    // A refused question leaves the dialog open, and the next click on Cancel asks again, which
    // makes two questions in all.
    Answer = false;
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    Answer = true;
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(Questions.size(), 2);
}

TEST_F(FN2TDialogsTest, TheEngineAsksThroughTheDialog)
{
    // The chooser is static: it serves engines made later as well, and the engine needs no
    // knowledge of the dialog class.
    TFilenameToTag::SetTemplateChooser(&TTemplateSelectionForm::Choose);
    TFilenameToTag engine(nullptr, folder, false);

    // Queued before FindTemplate, since that call does not return until the dialog is closed.
    whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TTemplateSelectionForm *>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->TemplateListBox->count(), 2);
        dialog->TemplateListBox->setCurrentRow(1);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    TFilenameTemplateSearch search = engine.FindTemplate(QStringLiteral("03. Some Band - Song (Club Mix).mp3"), true);
    EXPECT_EQ(search.Outcome, TFilenameTemplateSearch::Found);
    EXPECT_EQ(search.Template, kClubMix.at(1));

    // Answer is still true here, so the question raised by Cancel is confirmed and the engine
    // reports the search as cancelled.
    whenModal([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    search = engine.FindTemplate(QStringLiteral("03. Some Band - Song (Club Mix).mp3"), true);
    EXPECT_EQ(search.Outcome, TFilenameTemplateSearch::Cancelled);
    EXPECT_FALSE(Questions.isEmpty());
}

TEST_F(FN2TDialogsTest, TheEditorInsertsCodesAtTheCaret)
{
    TFN2TEditorForm editor;
    editor.show();
    // Looks through the menu and one level of submenus, and triggers the first item whose caption
    // matches. The part after a tab is cut off first, as menus show shortcut text there.
    const auto choose = [&editor](const QString &caption) {
        QList<QAction *> actions = editor.CodesPopupMenu->actions();
        // Walks a fresh list because the loop appends to the other one, which would upset an
        // iteration over it.
        for (QAction *a : editor.CodesPopupMenu->actions())
            if (a->menu())
                actions << a->menu()->actions();
        for (QAction *a : actions)
            if (a->text().section(QLatin1Char('\t'), 0, 0) == caption) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << caption.toStdString();
    };
    choose(QStringLiteral("Artist"));
    EXPECT_EQ(editor.TemplateEdit->text(), QStringLiteral("%art"));

    editor.TemplateEdit->setText(QStringLiteral("%ctr - %tit"));
    // Position 7 lies just after "%ctr - ", four characters plus three. Inserting the four of
    // "%art" moves the caret to 11, so the next code lands between "%art" and "%tit".
    editor.TemplateEdit->setCursorPosition(7);
    choose(QStringLiteral("Artist"));
    EXPECT_EQ(editor.TemplateEdit->text(), QStringLiteral("%ctr - %art%tit"));
    EXPECT_EQ(editor.TemplateEdit->cursorPosition(), 11);
    choose(QStringLiteral("BLANK - BLANK"));
    EXPECT_EQ(editor.TemplateEdit->text(), QStringLiteral("%ctr - %art - %tit"));

    editor.TemplateEdit->setCursorPosition(0);
    // In a menu caption "&&" stands for one ampersand, and one is what gets inserted.
    choose(QStringLiteral("&&"));
    EXPECT_EQ(editor.TemplateEdit->text(), QStringLiteral("&%ctr - %art - %tit"));
    EXPECT_FALSE(editor.TemplateEdit->hasSelectedText());
}

TEST_F(FN2TDialogsTest, EditTemplateHandsBackTheTextOnlyOnOK)
{
    QString text = QStringLiteral("%art");
    whenModal([](QWidget *modal) {
        auto *editor = qobject_cast<TFN2TEditorForm *>(modal);
        ASSERT_NE(editor, nullptr);
        // Puts the caret behind the four characters of "%art", so the typed text is appended.
        editor->TemplateEdit->setCursorPosition(4);
        QTest::keyClicks(editor->TemplateEdit, QStringLiteral(" - %tit"));
        QTest::mouseClick(editor->OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(TFN2TEditorForm::EditTemplate(nullptr, text), QDialog::Accepted);
    EXPECT_EQ(text, QStringLiteral("%art - %tit"));

    whenModal([](QWidget *modal) {
        auto *editor = qobject_cast<TFN2TEditorForm *>(modal);
        ASSERT_NE(editor, nullptr);
        // The text is changed before Cancel, so an editor that wrote straight into the caller's
        // string would be caught.
        QTest::keyClicks(editor->TemplateEdit, QStringLiteral("xyz"));
        QTest::mouseClick(editor->CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(TFN2TEditorForm::EditTemplate(nullptr, text), QDialog::Rejected);
    EXPECT_EQ(text, QStringLiteral("%art - %tit"));
}

} // namespace
