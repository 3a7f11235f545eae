// A saved rename template as the user finds it again in the template dialog.

#include "tools/TemplateDialogDriver.h"
#include "tools/TemplateTestSupport.h"

#include "tools/core/FRWTemplateHandling.h"
#include "tools/gui/SaveWizardTemplateDialogForm.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace templatetest;

// Saves a rename template into a folder of mixed files, picks it in the open dialog by mouse and
// loads the path the dialog returns. The record read back must equal the saved one, so saving,
// listing, choosing and loading are checked as one chain.
TEST(RenameTemplateDialogTest, SavedTemplateIsListedAndOpensAsSaved)
{
    TemplateHome home;
    const QString folder = home.folder(QStringLiteral("renw"));
    // Set before the handler below is made, since a handler built without a folder takes it from
    // this setting.
    TRegZelvar().SetRENWPath(folder);
    writeMixedFolder(folder); // "a" is another rename template, the rest no rename templates

    TFRW_TemplateHandling saved;
    saved.Template.Name = QStringLiteral("Artist & Album");
    saved.Template.Version = QStringLiteral("1.0");
    saved.Template.FileNode.Fields = {
        TFRW_Field{QStringLiteral("Title"), {}, {}, QStringLiteral("Unknown"), 20}};
    saved.Template.FolderNodes = {TFRW_NodeInfo{{TFRW_Field{QStringLiteral("Artist"), {}, {}, {}, 0}}}};
    saved.Template.UseFolders = true;
    saved.Template.MoveFiles = true;
    saved.Template.DestinationDir = QStringLiteral("/music");
    const QString path = saved.SaveTemplate(QStringLiteral("sorted"));

    QStringList rows;
    QString chosen = QStringLiteral("before");
    QString description;
    bool driven = false;
    // Registered before ExecuteOpen, which does not return until the dialog is closed, so the
    // clicks have to be waiting for it.
    onTemplateDialog(
        [&rows](TSaveWizardTemplateDialogForm &form) {
            QTreeWidget *list = form.TemplateListView;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
            const QList<QTreeWidgetItem *> found =
                list->findItems(QStringLiteral("sorted"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(found.first()).center());
            ASSERT_TRUE(form.OKButton->isEnabled());
            QTest::mouseClick(form.OKButton, Qt::LeftButton);
        },
        &driven);
    EXPECT_EQ(TSaveWizardTemplateDialogForm::ExecuteOpen(nullptr, 1, chosen, description), QDialog::Accepted);
    // A failed ASSERT in the callback leaves just the callback, so this flag is checked on its
    // own.
    EXPECT_TRUE(driven);
    // The comparison is exact, so it also fails if one of the folder's other files is listed.
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("a|Artist - Title"), QStringLiteral("sorted|Artist & Album")}));
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(description, QStringLiteral("Artist & Album"));

    TFRW_TemplateHandling opened;
    opened.LoadTemplate(chosen);
    EXPECT_EQ(opened.Template, saved.Template);
}
