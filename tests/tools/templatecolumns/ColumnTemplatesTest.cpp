// The main window's column templates saved and loaded through the template
// dialog, as a user does it.

#include "mainwindow/mainform/MainFormTestSupport.h"
#include "tools/TemplateDialogDriver.h"

#include "tools/gui/InstallTagTools.h"

#include "mainwindow/gui/ToolFactory.h"

#include "foundation/core/ColumnTemplate.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace mainformtest {
namespace {

// Takes the main window's explorer columns through a full round: save them as a template, change
// them, load the template and compare. The base class supplies the window and its settings, and
// SetUp installs the tag tools on top of it so that the column commands can open the template
// dialog. What the user sees is reduced to a list of strings by shownColumns, and equal lists mean
// equal columns, order and widths.
class ColumnTemplatesTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InstallTagTools();
    }
    void TearDown() override
    {
        // The tools go first, in the reverse order of SetUp, where they were installed after the
        // base had been set up.
        ToolFactory().Reset();
        MainFormTest::TearDown();
    }

    // The explorer's columns as the user sees them: caption and width, in order.
    QStringList shownColumns() const
    {
        QTreeView *tree = ExplorerView->List->GetTree();
        QHeaderView *header = tree->header();
        QStringList columns;
        for (int visual = 0; visual < header->count(); ++visual) {
            // The loop goes by position on screen, but the model and the widths are asked for by
            // logical index, so each position is translated first. Without this a moved column
            // would not show in the list.
            const int section = header->logicalIndex(visual);
            if (header->isSectionHidden(section))
                continue;
            columns << QStringLiteral("%1 %2").arg(
                tree->model()->headerData(section, Qt::Horizontal).toString(),
                QString::number(header->sectionSize(section)));
        }
        return columns;
    }
};

} // namespace

TEST_F(ColumnTemplatesTest, SaveAsWritesTheTemplateAndLoadBringsTheColumnsBack)
{
    settings().SetLastView(0);
    create(true);
    // The window starts in view 0 and the key has to take it to view 1; the events are run so that
    // the switch is complete before it is checked.
    QTest::keyClick(Window.get(), Qt::Key_F6);
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->GetViewKind(), 1);
    // As the file explorer's own list.
    ExplorerView->List->SetTemplateKind(1);
    const QStringList saved = shownColumns();
    ASSERT_GE(saved.size(), 3);
    const QString folder = TRegZelvar::AddTrailingBackslash(settings().GetColumnPaths());
    // The real explorer's list makes its columns file in the column folder at the first start.
    const QString generated = settings().GetMP3EColumnFile();
    ASSERT_EQ(generated, folder + QStringLiteral("afegenerated.xml"));

    // The steps are handed over before the command is triggered, because the dialog blocks the
    // trigger call until it closes.
    templatetest::onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        EXPECT_EQ(form.Kind, 3);
        QTest::keyClicks(form.FilenameEdit, QStringLiteral("Mine"));
        QTest::keyClick(form.FilenameEdit, Qt::Key_Tab);
        QTest::keyClicks(form.DescriptionEdit, QStringLiteral("My columns"));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    Window->Commands()->actSaveColumnsAs->trigger();
    const QString file = folder + QStringLiteral("Mine.xml");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const TXMLColumnsTemplateType written = LoadColumnsTemplate(file);
    EXPECT_EQ(written.Id(), QStringLiteral("#zv_columns_afe"));
    EXPECT_EQ(written.Description(), QStringLiteral("My columns"));

    // The user changes the columns, then loads the saved ones.
    QHeaderView *header = ExplorerView->List->GetTree()->header();
    // Hiding a section keeps its place in the visual order, so position 1 in the next line is
    // still the second column.
    header->hideSection(header->logicalIndex(0));
    header->resizeSection(header->logicalIndex(1), 211);
    // If the changes had no effect, the comparison after loading would pass without any loading.
    ASSERT_NE(shownColumns(), saved);

    templatetest::onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        EXPECT_FALSE(form.OKButton->isEnabled());
        const QList<QTreeWidgetItem *> rows =
            form.TemplateListView->findItems(QStringLiteral("Mine"), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(form.TemplateListView->topLevelItemCount(), 2); // and "afegenerated"
        EXPECT_EQ(rows.at(0)->text(1), QStringLiteral("My columns"));
        const QRect rect = form.TemplateListView->visualItemRect(rows.at(0));
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree itself.
        QTest::mouseClick(form.TemplateListView->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    Window->Commands()->actLoadColumns->trigger();
    EXPECT_EQ(shownColumns(), saved);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace mainformtest
