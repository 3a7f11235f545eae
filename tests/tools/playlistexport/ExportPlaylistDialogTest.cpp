// The playlist export dialog driven as the user drives it: what enables OK, when
// the overwrite warning shows, where the tree starts, and what OK and Cancel leave
// in the caller's choice.
#include "tools/gui/ExportPlaylistDialogForm.h"

#include "tools/core/PlaylistIO.h"

#include "mainwindow/core/FolderTreeModel.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Checks the export dialog's controls against the choice its caller hands in. open() copies a
// preset into the form, loads it into the controls and shows the window; typeName() then types as
// a user would and warned() reads the overwrite warning. The folders and the one existing playlist
// made in SetUp() decide what the form finds on disk. The last case runs the dialog modally and
// compares OK with Cancel, down to the writer that is created from the choice.
class ExportPlaylistDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_x = m_home.file("x");
        ASSERT_TRUE(QDir().mkpath(m_x));
        // The only playlist on disk: the name Rock clashes in folder x with the second type, .pls,
        // and with nothing else.
        ASSERT_TRUE(zvtest::writeAll(m_x + "/Rock.pls", "[playlist]\r\n"));
        ASSERT_TRUE(QDir().mkpath(m_home.file("music/album")));
    }

    // Preset as the caller presets it, then shown.
    void open(TExportPlaylistDialogBaseForm &form, const TPlaylistExportChoice &preset)
    {
        // The choice has to be filled before LoadChoice(), which carries it over into the
        // controls.
        form.Choice() = preset;
        form.LoadChoice();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    static void typeName(TExportPlaylistDialogBaseForm &form, const QString &name)
    {
        form.FilenameEdit->setFocus();
        form.FilenameEdit->selectAll();
        // Delete empties the field by itself, because keyClicks sends nothing for an empty name
        // and the old text would stay.
        QTest::keyClick(form.FilenameEdit, Qt::Key_Delete);
        QTest::keyClicks(form.FilenameEdit, name);
    }
    static bool warned(const TExportPlaylistDialogBaseForm &form)
    {
        return form.InfoLabel->isVisible() && form.WarningImage->isVisible();
    }

    zvtest::ScopedHome m_home;
    QString m_x;
};

TEST_F(ExportPlaylistDialog, EmptyNameKeepsOKDisabled)
{
    TExportPlaylistDialogBaseForm form;
    // The preset lists file name, folder, path of the first file, type index, relative and
    // extended, in this order.
    open(form, {QString(), m_x, QString(), 0, false, false});
    EXPECT_EQ(form.SelectedFolder(), m_x);
    EXPECT_FALSE(form.OKButton->isEnabled());
    typeName(form, "a");
    EXPECT_TRUE(form.OKButton->isEnabled());
    typeName(form, "");
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(ExportPlaylistDialog, WarnsOverAnExistingFileAndATypeChangeAloneDoesNotRecheck)
{
    TExportPlaylistDialogBaseForm form;
    open(form, {QString(), m_x, QString(), 0, false, false});
    typeName(form, "Rock");
    EXPECT_FALSE(warned(form)); // Rock.m3u does not exist
    form.TypeComboBox->setCurrentIndex(1);
    // The name now points at the existing Rock.pls, yet no warning appears, because changing the
    // type does not look at the disk.
    EXPECT_EQ(form.GetFileName(), m_x + "/Rock.pls");
    EXPECT_FALSE(warned(form));
    // Editing the name does look again. Roc.pls does not exist and Rock.pls does, so the warning
    // is there after the second name. It does not disable OK.
    typeName(form, "Roc");
    typeName(form, "Rock");
    EXPECT_TRUE(warned(form));
    EXPECT_TRUE(form.OKButton->isEnabled());
    // The same rule the other way round: the third type leaves the .pls name behind, but the
    // warning from the last check stays.
    form.TypeComboBox->setCurrentIndex(2);
    EXPECT_TRUE(warned(form));
    // The folder change checks again.
    form.SelectFolder(m_home.file("music"));
    EXPECT_FALSE(warned(form));
}

TEST_F(ExportPlaylistDialog, AMissingFolderSelectsDesktop)
{
    TExportPlaylistDialogBaseForm form;
    open(form, {"a", m_home.file("gone"), QString(), 0, false, false});
    // The folder gone was never created, so the tree cannot select it and falls back to the
    // desktop entry.
    const QModelIndex current = form.VirtualExplorerTree->currentIndex();
    EXPECT_EQ(current, form.FolderModel->DesktopIndex());
    EXPECT_EQ(current.data().toString(), "Desktop");
}

TEST_F(ExportPlaylistDialog, JumpSelectsTheFirstFilesFolder)
{
    TExportPlaylistDialogBaseForm form;
    open(form, {"a", m_x, m_home.file("music/album/one.mp3"), 0, false, false});
    form.JumpToFirstFileAction->trigger();
    EXPECT_EQ(form.SelectedFolder(), m_home.file("music/album"));
    // With no first file in the preset the jump has no target and must leave the selected folder
    // alone.
    TExportPlaylistDialogBaseForm player;
    open(player, {"a", m_x, QString(), 0, false, false});
    player.JumpToFirstFileAction->trigger();
    EXPECT_EQ(player.SelectedFolder(), m_x);
}

TEST_F(ExportPlaylistDialog, OKStoresTheControlsCancelLeavesThePreset)
{
    const TPlaylistExportChoice preset{"Rock", m_x, QString(), 2, true, false};
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TExportPlaylistDialogBaseForm form;
        // LoadChoice() is not called here; the checks in the lambda show that Execute() loads the
        // preset into the controls by itself.
        form.Choice() = preset;
        // Queued before Execute() blocks. With the form as context object, the call is dropped if
        // the form is destroyed first.
        QTimer::singleShot(0, &form, [&form, ok] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            EXPECT_EQ(form.TypeComboBox->currentText(), "BPL");
            EXPECT_TRUE(form.RelativePathCLVFlatCheckBox->isChecked());
            EXPECT_EQ(form.FilenameEdit->text(), "Rock");
            QCheckBox *extended = form.ExtendedInfoCLVFlatCheckBox; // on its box, not the row's empty end
            QTest::mouseClick(extended, Qt::LeftButton, {}, QPoint(6, extended->height() / 2));
            form.TypeComboBox->setCurrentIndex(1);
            QTest::mouseClick(ok ? form.OKButton : form.CancelButton, Qt::LeftButton);
        });
        const int result = form.Execute();
        EXPECT_EQ(result, ok ? QDialog::Accepted : QDialog::Rejected);
        const TPlaylistExportChoice &c = form.Choice();
        EXPECT_EQ(c.FileName, "Rock");
        EXPECT_EQ(c.Folder, m_x);
        // Both rounds change the type from 2 to 1 and tick extended. OK copies that into the
        // choice; Cancel keeps 2 and false, although the controls were changed.
        EXPECT_EQ(c.TypeIndex, ok ? 1 : 2);
        EXPECT_TRUE(c.Relative);
        EXPECT_EQ(c.Extended, ok);
        // The writer follows the choice and not the controls: after Cancel the type list stands at
        // 1, but the writer is still the BPL one of the preset.
        const std::unique_ptr<IPlaylistWriter> writer = form.CreateWriter();
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->ExtendedInfo, ok);
        EXPECT_TRUE(writer->RelativePaths);
        EXPECT_TRUE(ok ? bool(dynamic_cast<TPLSClass *>(writer.get())) : bool(dynamic_cast<TBPLClass *>(writer.get())));
    }
}

} // namespace
