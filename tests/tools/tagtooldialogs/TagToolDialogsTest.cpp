// The switch, merge, export and import dialogs offscreen: what their controls
// allow, and what OK leaves on disk.
#include "tools/TagToolsTestSupport.h"

#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "tools/gui/ExportTagsToolBaseForm.h"
#include "tools/gui/ImportTagsToolBaseForm.h"
#include "tools/gui/MergeID3TagsForm.h"
#include "tools/gui/SwitchTagsToolBaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

using namespace mp3fixture;

class TagToolDialogsTest : public tagtools::Fixture {
protected:
    // The ID3v1 title is empty and the artist exists only in ID3v1. A merge into ID3v1 can
    // therefore fill the title, while the artist has no ID3v2 source and has to stay.
    QString song(const char *name)
    {
        return write(QLatin1String(name),
                     id3v23(textFrame23("TIT2", "V2 Title"), 64) + mpegFrames(6) + id3v1("", "V1 Artist"));
    }
};

TEST_F(TagToolDialogsTest, SwitchOKNeedsTwoDifferentFields)
{
    TSwitchTagsToolBaseForm form;
    // Both boxes start on the same field, which is why OK is disabled when the dialog opens.
    EXPECT_EQ(form.SwitchComboBox->currentText(), QStringLiteral("Artist"));
    EXPECT_EQ(form.WithComboBox->currentText(), QStringLiteral("Artist"));
    EXPECT_EQ(form.SwitchComboBox->count(), 8);
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.WithComboBox->setCurrentIndex(form.WithComboBox->findText(QStringLiteral("Album Subtitle")));
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_EQ(form.FieldA(), QStringLiteral("Artist"));
    EXPECT_EQ(form.FieldB(), QStringLiteral("Album Subtitle"));
    // Index 7 is the last of the eight entries, the same "Album Subtitle" that the other box now
    // shows. The fields are equal again, so OK must go off; the check has to react to either box.
    form.SwitchComboBox->setCurrentIndex(7);
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(TagToolDialogsTest, MergeOKFollowsTheScopeAndTheTicks)
{
    TMergeID3TagsForm form;
    // The dialog opens with the scope set to all fields, which needs no ticks, so OK is available
    // at once and the list is disabled.
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.FieldsCheckListBox->isEnabled());
    // Changing the scope is enough to disable OK, as no field is ticked yet.
    form.SpecifiedFieldsRadioButton->setChecked(true);
    EXPECT_TRUE(form.FieldsCheckListBox->isEnabled());
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Row 4 has to stand for Genre, which the options read below confirm. Reordering the list
    // without its mapping to the fields would break this.
    form.FieldsCheckListBox->item(4)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form.OKButton->isEnabled());
    const TID3MergeOptions options = form.Options();
    EXPECT_FALSE(options.AllFields);
    EXPECT_TRUE(options.Takes(TID3MergeOptions::Genre));
    EXPECT_FALSE(options.Takes(TID3MergeOptions::Track));
    form.FieldsCheckListBox->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(TagToolDialogsTest, MergeOKMergesTheFiles)
{
    const QString file = song("a.mp3");
    TMergeID3TagsForm form;
    // The files are handed over before OK is clicked, because the merge runs on them as part of
    // accepting the dialog.
    form.SetFiles({file});
    form.V2IntoV1RadioButton->setChecked(true);
    // Shown and waited for first, so that the simulated click reaches a window that is really on
    // screen.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.Changed());
    const taglibview::TMpegView after = taglibview::readMpeg(file);
    EXPECT_EQ(after.V1Title, QStringLiteral("V2 Title"));
    EXPECT_EQ(after.V1Artist, QStringLiteral("V1 Artist"));
    EXPECT_EQ(progress.Kinds, QList<int>{17});
}

TEST_F(TagToolDialogsTest, ExportOKNeedsAnExistingFolder)
{
    const QString file = song("a.mp3");
    TExportTagsToolBaseForm form;
    form.SetFiles({file});
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.FolderEdit->setText(home.file(QStringLiteral("nowhere")));
    EXPECT_FALSE(form.OKButton->isEnabled());
    // A click on a disabled button does nothing, so the dialog must not be accepted with a folder
    // that doesn't exist.
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.FolderEdit->setText(home.file(QStringLiteral("music")));
    EXPECT_TRUE(form.OKButton->isEnabled());
    // With the ID3v2 export off only the ID3v1 block is written, so exactly one file is expected
    // below.
    form.ExportID32CheckBox->setChecked(false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The extension is added to the full file name, giving a.mp3.TG1, and doesn't replace ".mp3".
    EXPECT_EQ(form.WrittenFiles(), QStringList{file + QStringLiteral(".TG1")});
    // The exported file is the raw ID3v1 block, the last 128 bytes of the song.
    EXPECT_EQ(bytes(file + QStringLiteral(".TG1")), bytes(file).right(128));
}

TEST_F(TagToolDialogsTest, ImportRowsTakeTheirFilesFromTheBrowseButtonsOnly)
{
    const QString a = song("a.mp3");
    const QString b = song("b.mp3");
    const QString tg1 = write("new.TG1", id3v1("Imported", "Someone"));
    TImportTagsToolBaseForm form;
    form.SetFiles({a, b});
    QStringList filters;
    // Takes the place of the file dialog, which would wait for a user. It records the filter it is
    // given and returns the prepared file.
    form.ChooseFile = [&](const QString &, const QString &filter) {
        filters << filter;
        return tg1;
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // No row is current yet, so there is nothing a chosen file could belong to.
    EXPECT_FALSE(form.ID31BrowseButton->isEnabled());
    EXPECT_FALSE(form.ID32Edit->isEnabled());

    form.FileList->setCurrentItem(form.FileList->topLevelItem(1));
    ASSERT_TRUE(form.ID31BrowseButton->isEnabled());
    QTest::mouseClick(form.ID31BrowseButton, Qt::LeftButton);
    EXPECT_EQ(form.ID31Edit->text(), tg1);
    EXPECT_TRUE(form.ID31Edit->isReadOnly());
    // The chosen file is stored with the row that was current when the button was clicked, here
    // the second, and with no other.
    EXPECT_EQ(form.Rows()[1].ID31File, tg1);
    EXPECT_TRUE(form.Rows()[0].ID31File.isEmpty());
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.TG1")));

    // The first row shows its own (empty) files.
    form.FileList->setCurrentItem(form.FileList->topLevelItem(0));
    EXPECT_TRUE(form.ID31Edit->text().isEmpty());

    // The first row has no file to import, so accepting the dialog must leave this song as it is,
    // byte for byte.
    const QByteArray aBefore = bytes(a);
    QTest::mouseClick(form.OKButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(bytes(a), aBefore);
    // Only the ID3v1 block of b is replaced; its ID3v2 title stays, as no ID3v2 file was chosen.
    EXPECT_EQ(taglibview::readMpeg(b).V1Title, QStringLiteral("Imported"));
    EXPECT_EQ(taglibview::readMpeg(b).Text("TIT2"), QStringLiteral("V2 Title"));
    EXPECT_TRUE(QFileInfo::exists(tg1));
}

} // namespace
