/*
 * Runs form translation on a hand-built dialog and checks which properties change and which must
 * stay as designed. The fixture saves the sample manager to a temporary language file and loads it
 * into the engine; each test then builds its own dialog and passes it to FormTranslation. Entries
 * find their components by object name, so the names set in the dialog have to agree with those in
 * sampleManager().
 */
#include "TranslationFixtures.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The parent needs a layout before this is called, since the new widget is added through it. The
// parent owns the widget, so the returned pointer is valid only while the parent lives.
template <typename T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(w);
    return w;
}

// A dialog standing in for a designed form: every component named as in the file.
struct TestForm {
    QDialog form;
    QLabel *info;
    QComboBox *combo;
    QTreeWidget *tree;
    QPushButton *plain;
    QToolButton *run;
    QAction *runAction;
    QCheckBox *emptyCheck;
    QGroupBox *group;
    QTabWidget *tabs;
    QLineEdit *edit;
    QListWidget *list;
    QTableView *table;
    // Held by value with two columns and no rows, which is enough for a header to translate.
    // Setting it on the view does not hand over ownership.
    QStandardItemModel tableModel{0, 2};
    QWidget *frame;
    QLabel *deep;
    QPlainTextEdit *memo;
    QLabel *unnamedLookalike;
    QMenu *menu;
    QAction *openAction;
    QFileDialog *openDialog;
    QLabel *labelInDialog;

    TestForm()
    {
        form.setObjectName(QStringLiteral("TestForm"));
        form.setWindowTitle(QStringLiteral("Designed caption"));
        new QVBoxLayout(&form);
        info = named<QLabel>(&form, "InfoLabel");
        info->setText(QStringLiteral("designed"));
        combo = named<QComboBox>(&form, "ModeCombo");
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        // Index 1 is not the default, so a test can see that the choice survives when two items
        // become three.
        combo->setCurrentIndex(1);
        tree = named<QTreeWidget>(&form, "FileTree");
        tree->setColumnCount(3);
        plain = named<QPushButton>(&form, "PlainButton");
        runAction = new QAction(QStringLiteral("Run (designed)"), &form);
        runAction->setObjectName(QStringLiteral("actRun"));
        run = named<QToolButton>(&form, "RunButton");
        // A tool button takes its text and tooltip from its default action, so the button's own
        // entry in the language file competes with the action's.
        run->setDefaultAction(runAction);
        emptyCheck = named<QCheckBox>(&form, "EmptyCheck");
        emptyCheck->setText(QStringLiteral("designed"));
        group = named<QGroupBox>(&form, "OptionsGroup");
        tabs = named<QTabWidget>(&form, "Tabs");
        auto *page = new QWidget;
        // The caption and hint of a tab are stored under the name of its page, not of the tab
        // widget.
        page->setObjectName(QStringLiteral("GeneralTab"));
        tabs->addTab(page, QStringLiteral("designed"));
        edit = named<QLineEdit>(&form, "NameEdit");
        list = named<QListWidget>(&form, "ChoiceList");
        list->addItems({QStringLiteral("x"), QStringLiteral("y")});
        list->item(1)->setSelected(true);
        table = named<QTableView>(&form, "ResultView");
        table->setModel(&tableModel);
        frame = named<QWidget>(&form, "InnerFrame");
        // The mark makes the form pass stop at this widget: it can still get a hint of its own,
        // but its children belong to the section named after the frame.
        FormTranslation::MarkAsFrame(frame);
        frame->setLayout(new QVBoxLayout);
        deep = named<QLabel>(frame, "DeepLabel");
        deep->setText(QStringLiteral("frame's own"));
        memo = named<QPlainTextEdit>(&form, "NotesMemo");
        unnamedLookalike = named<QLabel>(&form, "");
        unnamedLookalike->setText(QStringLiteral("untouched"));
        menu = new QMenu(&form);
        menu->setObjectName(QStringLiteral("FileMenu"));
        openAction = menu->addAction(QStringLiteral("designed"));
        openAction->setObjectName(QStringLiteral("actOpen"));
        openDialog = new QFileDialog(&form);
        openDialog->setOption(QFileDialog::DontUseNativeDialog);
        openDialog->setObjectName(QStringLiteral("OpenDialog"));
        labelInDialog = new QLabel(openDialog);
        // Has the same name as the form's label, so a search that went down into child dialogs
        // would wrongly translate this one as well.
        labelInDialog->setObjectName(QStringLiteral("InfoLabel"));
        labelInDialog->setText(QStringLiteral("dialog's own"));
    }
};

// gtest builds a new fixture for each test, so the engine pointer is released in between and
// loaded texts do not carry over.
class TranslateFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("forms.etf"));
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(translationtest::sampleManager().SaveToBytes());
        // Closing flushes the bytes to disk before the engine opens the same path.
        f.close();
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(m_path);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<TTranslationEngine> m_engine;
};

} // namespace

TEST_F(TranslateFormTest, AppliesEachComponentByItsKind)
{
    TestForm t;
    FormTranslation::TranslateForm(*m_engine, &t.form);

    EXPECT_EQ(t.form.windowTitle(), QStringLiteral("Translated Form"));
    EXPECT_EQ(t.info->text(), QStringLiteral("Information"));
    EXPECT_EQ(t.info->toolTip(), QStringLiteral("Label hint"));
    ASSERT_EQ(t.combo->count(), 3);
    EXPECT_EQ(t.combo->itemText(2), QStringLiteral("Third"));
    EXPECT_EQ(t.combo->currentIndex(), 1);
    EXPECT_EQ(t.combo->toolTip(), QStringLiteral("Pick a mode"));
    // Three columns take the first three lines; the fourth has no column.
    EXPECT_EQ(t.tree->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(t.tree->headerItem()->text(2), QStringLiteral("Date"));
    EXPECT_EQ(t.tree->columnCount(), 3);
    EXPECT_EQ(t.plain->text(), QStringLiteral("Go"));
    EXPECT_EQ(t.plain->toolTip(), QStringLiteral("Runs it"));
    EXPECT_EQ(t.emptyCheck->text(), QString()); // an empty caption clears
    EXPECT_EQ(t.group->title(), QStringLiteral("Options"));
    EXPECT_EQ(t.tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(t.tabs->tabToolTip(0), QStringLiteral("General settings"));
    EXPECT_EQ(t.edit->text(), QStringLiteral("Default name"));
    EXPECT_EQ(t.edit->toolTip(), QStringLiteral("Your name"));
    EXPECT_EQ(t.list->item(0)->text(), QStringLiteral("One"));
    EXPECT_TRUE(t.list->item(1)->isSelected()); // renamed in place
    // The item lines become column headers in the view's model, so the second line is read back
    // from section 1.
    EXPECT_EQ(t.tableModel.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Column B"));
    // The memo takes its text from Items, where lines end in CR LF; QPlainTextEdit reports them
    // with a plain LF.
    EXPECT_EQ(t.memo->toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(t.frame->toolTip(), QStringLiteral("Frame hint"));
    EXPECT_EQ(t.unnamedLookalike->text(), QStringLiteral("untouched"));
    EXPECT_EQ(t.menu->title(), QStringLiteral("&File"));
    EXPECT_EQ(t.openAction->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(t.openDialog->windowTitle(), QStringLiteral("Open audio files"));
    // The entry's Hint holds the filter as parts split by bars: Audio files|*.mp3;*.ogg turns into
    // one filter with its patterns in brackets, separated by a space.
    EXPECT_EQ(t.openDialog->nameFilters(),
              QStringList({QStringLiteral("Audio files (*.mp3 *.ogg)"), QStringLiteral("All files (*.*)")}));
    EXPECT_EQ(t.labelInDialog->text(), QStringLiteral("dialog's own")); // a dialog has its own section
}

TEST_F(TranslateFormTest, ActionBoundButtonsKeepTheActionsTranslation)
{
    TestForm t;
    FormTranslation::TranslateForm(*m_engine, &t.form);
    EXPECT_EQ(t.runAction->text(), QStringLiteral("&Run"));
    EXPECT_EQ(t.runAction->toolTip(), QStringLiteral("Run the job"));
    // What the button shows is derived by Qt from the action, so the check is only that the texts
    // of the RunButton entry were skipped.
    EXPECT_NE(t.run->text(), QStringLiteral("Not applied"));
    EXPECT_NE(t.run->toolTip(), QStringLiteral("Not applied"));

    // The same rule for a button bound through the "action" property.
    t.plain->setText(QStringLiteral("designed"));
    // The first pass had set this button to Go, which is why the designed text was put back; if
    // the entry were applied again, Go would return.
    t.plain->setProperty("action", QVariant::fromValue<QObject *>(t.runAction));
    FormTranslation::TranslateForm(*m_engine, &t.form);
    EXPECT_EQ(t.plain->text(), QStringLiteral("designed"));
}

TEST_F(TranslateFormTest, NestedFramesKeepTheirOwnSection)
{
    TestForm t;
    FormTranslation::TranslateForm(*m_engine, &t.form);
    // The form's section has a DeepLabel entry too, so this fails if the form pass enters the
    // marked frame.
    EXPECT_EQ(t.deep->text(), QStringLiteral("frame's own"));

    FormTranslation::TranslateFrame(*m_engine, t.frame);
    EXPECT_EQ(t.deep->text(), QStringLiteral("From the frame's section"));
    EXPECT_EQ(t.frame->windowTitle(), QString()); // frames get no caption
}

TEST_F(TranslateFormTest, TranslateActionsOnlyTouchesActions)
{
    TestForm t;
    t.form.setObjectName(QStringLiteral("TestForm"));
    FormTranslation::TranslateActions(*m_engine, &t.form);
    EXPECT_EQ(t.runAction->text(), QStringLiteral("&Run"));
    EXPECT_EQ(t.info->text(), QStringLiteral("designed"));
    EXPECT_EQ(t.form.windowTitle(), QStringLiteral("Designed caption"));
}

TEST_F(TranslateFormTest, UnknownFormsAndUnloadedEnginesChangeNothing)
{
    TestForm t;
    t.form.setObjectName(QStringLiteral("OtherForm"));
    FormTranslation::TranslateForm(*m_engine, &t.form);
    EXPECT_EQ(t.form.windowTitle(), QStringLiteral("Designed caption"));
    EXPECT_EQ(t.info->text(), QStringLiteral("designed"));

    t.form.setObjectName(QStringLiteral("TestForm"));
    // Loading a path that does not exist does not throw but leaves the engine unloaded. The form
    // has its known name again, so the unloaded state alone must stop the translation.
    m_engine->LoadLanguageFile(m_dir.filePath(QStringLiteral("gone.etf")));
    FormTranslation::TranslateForm(*m_engine, &t.form);
    EXPECT_EQ(t.info->text(), QStringLiteral("designed"));
}
