// The list's playlist export as a user runs it: three rows selected, the real
// dialog answered with the keyboard and mouse, the M3U on disk and the choice in
// the settings.
#include "mainwindow/commands/CommandTestSupport.h"

#include "tools/gui/ExportPlaylistDialogForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace commandtest;

// Runs the export command on three selected rows and compares the playlist on disk with the
// expected bytes. The real dialog is registered as the export tool, and a queued lambda answers it
// while the command waits: it types a name, ticks the extended info, picks the first type and
// presses OK. Afterwards the settings must hold the same choices.
TEST_F(CommandTest, ExportPlaylistThroughTheDialogWritesTheSelectedRows)
{
    ToolFactory().PlaylistExport.Set([](QWidget *owner) -> std::unique_ptr<IPlaylistExportDialog> {
        return std::make_unique<TExportPlaylistDialogBaseForm>(owner);
    });
    const QString lists = path(QStringLiteral("lists"));
    ASSERT_TRUE(QDir().mkpath(lists));
    TRegZelvar &settings = ZvGlobal()->Settings();
    // With this format the text after the comma in each #EXTINF line is the title alone.
    settings.SetPlaylistExportInfoFormat(QStringLiteral("Title"));
    settings.SetPlaylistExportLastPath(lists);

    QStringList files;
    for (const char *title : {"One", "Two", "Three"}) {
        TListItemData row;
        row.Path = m_home->path() + QLatin1Char('/');
        row.FileName = QString::fromLatin1(title) + QStringLiteral(".mp3");
        row.Title = QString::fromLatin1(title);
        row.LengthSeconds = 30;
        row.FileExists = true;
        ASSERT_TRUE(zvtest::writeAll(row.FullName(), QByteArray("audio")));
        files << row.FullName();
        model()->AppendRow(row);
    }
    m_list->SelectAll();

    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto *form = qobject_cast<TExportPlaylistDialogBaseForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // Selecting everything lets the typed name replace whatever the field already holds.
        form->FilenameEdit->selectAll();
        QTest::keyClicks(form->FilenameEdit, QStringLiteral("mix"));
        QCheckBox *extended = form->ExtendedInfoCLVFlatCheckBox;
        // The click lands 6 pixels from the left edge, on the box itself, because the widget can
        // be wider than its box and label.
        QTest::mouseClick(extended, Qt::LeftButton, {}, QPoint(6, extended->height() / 2));
        form->TypeComboBox->setCurrentIndex(0);
        // Set before the click, since OK ends the dialog and lets the command go on.
        answered = true;
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
    });
    run("actExportPlaylist");
    ASSERT_TRUE(answered);
    EXPECT_EQ(texts(), QStringList());
    // Type 0 adds the .m3u ending. Lines end in CR LF, the 30 is the row's LengthSeconds, and the
    // paths are written in full because the relative option stays off.
    EXPECT_EQ(zvtest::readAll(lists + QStringLiteral("/mix.m3u")),
              ("#EXTM3U\r\n#EXTINF:30,One\r\n" + files[0] + "\r\n#EXTINF:30,Two\r\n" + files[1] +
               "\r\n#EXTINF:30,Three\r\n" + files[2] + "\r\n")
                  .toUtf8());
    EXPECT_TRUE(settings.GetPlaylistExportExtended());
    EXPECT_FALSE(settings.GetPlaylistExportRelative());
    EXPECT_EQ(settings.GetPlaylistExportFormat(), 0);
    EXPECT_EQ(settings.GetPlaylistExportLastPath(), lists);
}
