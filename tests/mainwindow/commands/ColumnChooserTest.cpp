// The column chooser, driven as the user drives it, and the column commands.

#include "CommandTestSupport.h"

#include "mainwindow/gui/ColumnChooser.h"

#include "controls/CLVDragTree.h"
#include "controls/CLVSpinEditXP.h"
#include "foundation/core/ColumnTemplate.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace commandtest;

namespace {

// The template dialog: answers with the path and description it is given and
// notes how it was opened.
class FakeTemplateDialog : public ITemplateDialog {
public:
    // The path is also the user's answer: an empty one stands for a cancelled dialog. The calls go
    // to a list of the test, since the factory makes a new dialog for each use and the button's
    // handler is the one that uses it.
    FakeTemplateDialog(QStringList &calls, const QString &path, const QString &description)
        : m_calls(calls), m_path(path), m_description(description)
    {
    }
    // Path and description are handed back through the parameters, and the kind is noted as "open
    // 3", for example. The two are set even when the answer is Rejected.
    int ExecuteOpen(int kind, QString &path, QString &description) override
    {
        m_calls << QStringLiteral("open %1").arg(kind);
        path = m_path;
        description = m_description;
        return m_path.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
    }
    int ExecuteSave(int kind, QString &path, QString &description) override
    {
        m_calls << QStringLiteral("save %1").arg(kind);
        path = m_path;
        description = m_description;
        return m_path.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
    }
    void ListTemplates(int, QStringList &, QStringList &) override {}

private:
    QStringList &m_calls;
    QString m_path;
    QString m_description;
};

// Helpers to open the chooser on a template file and work it with mouse clicks, so that the tests
// go through the same buttons and rows as the user.
class ColumnChooserTest : public CommandTest {
protected:
    // Shows the dialog without waiting for it to close, so the test can go on and click in it. The
    // kind decides which id is saved: 1 and 2 have one each, 7 has none.
    std::unique_ptr<TSelectColumnsDialogBaseForm> open(quint8 kind, const QString &file)
    {
        auto dialog =
            std::make_unique<TSelectColumnsDialogBaseForm>(nullptr, file, LibraryColumnsSetup(kind));
        dialog->show();
        // Clicks and row positions need a window that is really on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Finds the button through its action, so that the tests press what the user sees instead of
    // triggering the action. Gives a null pointer if no button carries it.
    static QToolButton *button(TSelectColumnsDialogBaseForm &dialog, QAction *action)
    {
        for (QToolButton *b : dialog.findChildren<QToolButton *>())
            if (b->defaultAction() == action)
                return b;
        return nullptr;
    }
    static void clickRow(TSelectColumnsDialogBaseForm &dialog, int row)
    {
        TCLVDragTree *tree = dialog.TemplateCLVDragTree;
        // The rectangle is in the coordinates of the viewport, which is why the click goes to the
        // viewport and not to the tree.
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 120, rect.center().y()));
    }
    // The names in file order, so comparing two of these lists checks both which columns there are
    // and where they stand.
    static QStringList namesOf(const TXMLColumnsTemplateType &columns)
    {
        QStringList names;
        for (int i = 0; i < columns.Count(); ++i)
            names << columns.Column(i).Name();
        return names;
    }
};

} // namespace

TEST_F(ColumnChooserTest, NoneThenOKWritesEveryColumnHiddenAtItsPlace)
{
    // Read before the first save, because both rounds write to this same file.
    const TXMLColumnsTemplateType before = LoadColumnsTemplate(m_columns);
    for (quint8 kind : {quint8(1), quint8(7)}) {
        SCOPED_TRACE(int(kind));
        auto dialog = open(kind, m_columns);
        QTest::mouseClick(button(*dialog, dialog->actNone), Qt::LeftButton);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
        // Clicking OK is followed by an explicit save, in the way the opener of the dialog would
        // do it.
        dialog->SaveTemplate();

        const TXMLColumnsTemplateType after = LoadColumnsTemplate(m_columns);
        EXPECT_EQ(after.Version(), QStringLiteral("1.4"));
        // The second round starts from the file saved with kind 1, so this also shows that saving
        // with kind 7 drops the id that was there.
        EXPECT_EQ(after.Id(), kind == 1 ? QStringLiteral("#zv_columns_afe") : QString());
        // An empty Id() could mean an empty attribute or none at all; this tells them apart.
        EXPECT_EQ(after.document().documentElement().hasAttribute(QStringLiteral("id")), kind == 1);
        EXPECT_EQ(after.Description(), before.Description());
        EXPECT_EQ(namesOf(after), namesOf(before));
        for (int i = 0; i < after.Count(); ++i) {
            // Hiding touches visibility alone: the names, their order and the widths must come
            // through unchanged.
            EXPECT_EQ(after.Column(i).Visible(), 0) << i;
            EXPECT_EQ(after.Column(i).Width(), before.Column(i).Width()) << i;
        }
    }
}

TEST_F(ColumnChooserTest, TheMoveCommandsFollowTheSelection)
{
    auto dialog = open(1, m_columns);
    // Nothing is selected yet, so there is no row to move and no width to edit.
    EXPECT_FALSE(dialog->actUp->isEnabled());
    EXPECT_FALSE(dialog->actDown->isEnabled());
    EXPECT_FALSE(dialog->WidthSpinEdit->ControlEnabled());
    EXPECT_EQ(dialog->WidthSpinEdit->Value(), 0);
    clickRow(*dialog, 0);
    // The first row can't go further up, but it can go down.
    EXPECT_FALSE(dialog->actUp->isEnabled());
    EXPECT_TRUE(dialog->actDown->isEnabled());
    EXPECT_TRUE(dialog->WidthSpinEdit->ControlEnabled());
    QTest::mouseClick(button(*dialog, dialog->actDown), Qt::LeftButton);
    // The first row was cn_filename and now stands at index 1. That Up is enabled next shows that
    // the selection moved along with it.
    EXPECT_EQ(TSelectColumnsDialogBaseForm::ColumnName(dialog->TemplateCLVDragTree->topLevelItem(1)),
              QStringLiteral("cn_filename"));
    EXPECT_TRUE(dialog->actUp->isEnabled());

    // One row: neither.
    const QString single = writeTemplate(QStringLiteral("single.xml"), {{"cn_title", 90}});
    // The new dialog is built before the assignment destroys the old one.
    dialog = open(1, single);
    clickRow(*dialog, 0);
    // Makes sure that the row is selected, so the disabled commands come from its being the only
    // row and not from an empty selection.
    EXPECT_EQ(dialog->TemplateCLVDragTree->FirstSelectedIndex(), 0);
    EXPECT_FALSE(dialog->actUp->isEnabled());
    EXPECT_FALSE(dialog->actDown->isEnabled());
}

TEST_F(ColumnChooserTest, TheSpinEditSetsTheWidthOfTheSelectedRow)
{
    const QString file =
        writeTemplate(QStringLiteral("three.xml"), {{"cn_artist", 100}, {"cn_title", 90}, {"cn_album", 80}});
    auto dialog = open(2, file);
    clickRow(*dialog, 1);
    EXPECT_EQ(dialog->WidthSpinEdit->Value(), 90);
    QLineEdit *edit = dialog->WidthSpinEdit->EditControl();
    // Selecting the old 90 makes the typed digits replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("123"));
    // No Enter is pressed: the width of the row follows the typing.
    EXPECT_EQ(TSelectColumnsDialogBaseForm::ColumnWidth(dialog->TemplateCLVDragTree->topLevelItem(1)), 123);
    EXPECT_EQ(dialog->TemplateCLVDragTree->topLevelItem(1)->text(2), QStringLiteral("123"));
    dialog->SaveTemplate();
    const TXMLColumnsTemplateType saved = LoadColumnsTemplate(file);
    EXPECT_EQ(saved.Id(), QStringLiteral("#zv_columns_dbe"));
    // The neighbours keep their 100 and 80, so the edit reached the selected row alone.
    EXPECT_EQ(saved.Column(0).Width(), 100);
    EXPECT_EQ(saved.Column(1).Width(), 123);
    EXPECT_EQ(saved.Column(2).Width(), 80);
    // A double click toggles the box.
    TCLVDragTree *tree = dialog->TemplateCLVDragTree;
    const QRect rect = tree->visualItemRect(tree->topLevelItem(2));
    const QPoint at(rect.left() + 120, rect.center().y());
    // Counts the double clicks that the tree really reports, so the check state below is known to
    // be the effect of exactly one.
    QSignalSpy spy(tree, &QTreeWidget::itemDoubleClicked);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(spy.count(), 1);
    // One toggle takes the shown column to unchecked; toggling twice would have left the box as it
    // was.
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::Unchecked);
}

TEST_F(ColumnChooserTest, TheBoxOfARowShowsOrHidesItsColumnAndHasNoThirdState)
{
    const QString file = writeTemplate(QStringLiteral("boxes.xml"), {{"cn_artist", 100}, {"cn_title", 90}});
    auto dialog = open(1, file);
    TCLVDragTree *tree = dialog->TemplateCLVDragTree;
    tree->setFocus();
    // The space key acts on the current item, and the box is in column 0.
    tree->setCurrentItem(tree->topLevelItem(1), 0);
    // Three presses go back and forth between two states. With a third state, Qt::PartiallyChecked
    // would turn up in this row.
    for (Qt::CheckState expected : {Qt::Unchecked, Qt::Checked, Qt::Unchecked}) {
        QTest::keyClick(tree, Qt::Key_Space);
        EXPECT_EQ(tree->topLevelItem(1)->checkState(0), expected);
    }
    // The fourth press checks the box again, which is saved as visible 1.
    QTest::keyClick(tree, Qt::Key_Space);
    dialog->SaveTemplate();
    EXPECT_EQ(LoadColumnsTemplate(file).Column(1).Visible(), 1);
}

TEST_F(ColumnChooserTest, DisplayNamesComeFromTheLanguageAndSurviveOutsideLatin1)
{
    const QString file = m_home->file(QStringLiteral("named.xml"));
    // The display names in the file are wrong on purpose, and one column is hidden, so that the
    // checks can tell what is taken from the file and what is not.
    ASSERT_TRUE(zvtest::writeAll(
        file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<ColumnsTemplate version=\"1.4\" description=\"\">\n"
              "<column name=\"cn_artist\" displayname=\"Wrong\" width=\"50\" visible=\"1\"/>\n"
              "<column name=\"cn_title\" displayname=\"Wrong\" width=\"60\" visible=\"0\"/>\n"
              "</ColumnsTemplate>\n"));
    auto dialog = open(7, file);
    QTreeWidgetItem *artist = dialog->TemplateCLVDragTree->topLevelItem(0);
    // The name comes from the language and not from the file, while the check boxes below do
    // follow the file.
    EXPECT_EQ(artist->text(1), QStringLiteral("Artist"));
    EXPECT_EQ(artist->checkState(0), Qt::Checked);
    EXPECT_EQ(dialog->TemplateCLVDragTree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // The label shows the file name without its folder.
    EXPECT_EQ(dialog->TemplateFilenameLabel->text(), QStringLiteral("named.xml"));
    EXPECT_EQ(dialog->TemplateCLVDragTree->headerItem()->text(1), ZvGlobal()->GetMiscText(24));
    EXPECT_EQ(dialog->TemplateCLVDragTree->headerItem()->text(2), ZvGlobal()->GetMiscText(25));

    // A name no 8-bit encoding holds, as another language file could give it.
    const QString name = QStringLiteral("K\u00fcnstler \u2014 \u827a\u672f\u5bb6");
    TSelectColumnsDialogBaseForm::SetDisplayName(artist, name);
    dialog->SaveTemplate();
    const QByteArray bytes = zvtest::readAll(file);
    // The declaration stays Latin-1, which can hold neither the dash nor the Chinese characters.
    // For them to come back unchanged under it, they have to be written as character references.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << bytes.constData();
    const TXMLColumnsTemplateType saved = LoadColumnsTemplate(file);
    EXPECT_EQ(saved.Column(0).Displayname(), name);
    // The row that was not renamed is saved with its name from the language, which replaces the
    // "Wrong" in the file.
    EXPECT_EQ(saved.Column(1).Displayname(), QStringLiteral("Title"));
    EXPECT_EQ(saved.Description(), QString());
    EXPECT_EQ(saved.Column(1).Visible(), 0);
}

TEST_F(ColumnChooserTest, LoadAndSaveGoThroughTheTemplateDialog)
{
    QStringList calls;
    const QString other = writeTemplate(QStringLiteral("other.xml"), {{"cn_genre", 70}, {"cn_album", 71}});
    // Captured by reference below, so a new value changes what the next template dialog answers.
    QString answer = other;
    ToolFactory().TemplateDialog.Set([&calls, &answer](QWidget *) {
        return std::make_unique<FakeTemplateDialog>(calls, answer, QStringLiteral("Mine"));
    });
    auto dialog = open(1, m_columns);
    QTest::mouseClick(button(*dialog, dialog->actLoad), Qt::LeftButton);
    // The template dialog is asked for kind 3, although the chooser itself was opened with kind 1.
    EXPECT_EQ(calls, QStringList{QStringLiteral("open 3")});
    // Loading makes the chosen file the current one, and its two columns replace those shown
    // before.
    EXPECT_EQ(dialog->TemplateFile(), other);
    EXPECT_EQ(dialog->TemplateCLVDragTree->topLevelItemCount(), 2);
    EXPECT_EQ(dialog->TemplateFilenameLabel->text(), QStringLiteral("other.xml"));

    answer = m_home->file(QStringLiteral("saved.xml"));
    QTest::mouseClick(button(*dialog, dialog->actSave), Qt::LeftButton);
    EXPECT_EQ(calls.last(), QStringLiteral("save 3"));
    // The file is written at once, without OK in the chooser. It holds the columns loaded from the
    // other file, in their order, and the description the dialog gave back.
    const TXMLColumnsTemplateType saved = LoadColumnsTemplate(answer);
    EXPECT_EQ(saved.Description(), QStringLiteral("Mine"));
    EXPECT_EQ(namesOf(saved), (QStringList{QStringLiteral("cn_genre"), QStringLiteral("cn_album")}));
    EXPECT_EQ(dialog->TemplateFilenameLabel->text(), QStringLiteral("saved.xml"));

    // Without the template dialog: its message, nothing changes.
    ToolFactory().TemplateDialog.Reset();
    QTest::mouseClick(button(*dialog, dialog->actLoad), Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Templates: not available yet.")});
    // Still the file saved above: saving had made it the current one, and the failed load did not
    // change that.
    EXPECT_EQ(dialog->TemplateFile(), answer);
}

TEST_F(ColumnChooserTest, AfterOKTheListShowsTheFilesColumns)
{
    const QString file =
        writeTemplate(QStringLiteral("list.xml"), {{"cn_artist", 100}, {"cn_title", 90}, {"cn_album", 80}});
    m_list->CreateColumnsFromFile(file);
    // The column must be visible to begin with, or finding it hidden later would prove nothing.
    ASSERT_FALSE(m_tree->header()->isSectionHidden(column("cn_title")));
    bool seen = false;
    // Scheduled before the command, because run does not return until the dialog closes; the timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&seen] {
        auto *dialog = qobject_cast<TSelectColumnsDialogBaseForm *>(QApplication::activeModalWidget());
        // If no chooser is open there is nothing to click; seen then stays false and the ASSERT
        // after the command reports it.
        if (!dialog)
            return;
        seen = true;
        // Instance names the chooser while it is open and is null again once the command has
        // returned.
        EXPECT_EQ(TSelectColumnsDialogBaseForm::Instance(), dialog);
        dialog->TemplateCLVDragTree->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    run("actConfigureColumns");
    ASSERT_TRUE(seen);
    EXPECT_EQ(TSelectColumnsDialogBaseForm::Instance(), nullptr);
    // The change shows in three places: the list hides the column, its neighbour stays visible,
    // and the file has visible 0.
    EXPECT_TRUE(m_tree->header()->isSectionHidden(column("cn_title")));
    EXPECT_FALSE(m_tree->header()->isSectionHidden(column("cn_album")));
    EXPECT_EQ(LoadColumnsTemplate(file).Column(1).Visible(), 0);

    // Cancel writes nothing.
    const QByteArray written = zvtest::readAll(file);
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<TSelectColumnsDialogBaseForm *>(QApplication::activeModalWidget())) {
            // One column is hidden at this point, so showing all of them gives Cancel a real
            // change to throw away.
            QTest::mouseClick(button(*dialog, dialog->actAll), Qt::LeftButton);
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        }
    });
    run("actConfigureColumns");
    EXPECT_EQ(zvtest::readAll(file), written);
}

TEST_F(ColumnChooserTest, ATemplateThatCannotBeReadIsShownAndNoDialogOpens)
{
    const QString file = m_home->file(QStringLiteral("broken.xml"));
    // The text breaks off inside a tag, so it is not well-formed XML.
    ASSERT_TRUE(zvtest::writeAll(file, "<ColumnsTemplate><column"));
    // The error comes from the constructor, so there is never a dialog to show.
    EXPECT_THROW(TSelectColumnsDialogBaseForm(nullptr, file, LibraryColumnsSetup(1)), EColumnTemplateError);
    // No destructor runs for an object whose constructor threw, so the constructor must not leave
    // Instance pointing at it.
    EXPECT_EQ(TSelectColumnsDialogBaseForm::Instance(), nullptr);
}
