// The playlist manager's entry list over a real data module in a scratch home: the
// column file, moving rows by dragging, sorting, the quick filter, drops, the file
// commands and the export; the manager window is a stand-in that hands the module's
// calls to the panel.
#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenColumnChooser.h"
#include "player/gui/PlaylistContentsModel.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlayerBaseClass.h"
#include "player/core/PlaylistHandler.h"

#include "mainwindow/gui/ToolInterfaces.h"

#include "controls/CLVDragTree.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/XmlDocument.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/pulse/PulseAudioOutput.h"

#include "EntryListTestSupport.h"
#include "player/OrsenTestEnv.h"
#include "player/trackcontrol/TrackControlFixtures.h"
#include "support/PulseServer.h"
#include "tageditor/TagLibView.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace mp3fixture;

namespace {

// The main window as the track operations reach it.
struct FakePlayerWindow : IOrsenMainFormInterface {
    // Keeps the subtrack indices in the order they were asked for, so a test can check both how
    // many jumps came and where each one went.
    QList<int> gotos;
    int refreshes = 0;
    int resets = 0;
    // The button and position calls have no effect and give fixed answers; the tests here look
    // only at the subtrack calls.
    void SetPlaylistManagerButtonDown(bool) override {}
    void SetShuffleButtonDown(bool) override {}
    void SetContinuousButtonDown(bool) override {}
    bool ContinuousButtonDown() const override { return false; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    void RefreshSubtracks() override { ++refreshes; }
    void GotoSubtrack(int index) override { gotos << index; }
    void ResetPosition() override { ++resets; }
    void StopAndReset() override {}
};

// The fields the tests vary. playlistOf gives fixed values for the rest of an entry. The length is
// in seconds: 3725 is shown as 62:05.
struct EntrySpec {
    QString file;
    QString artist;
    QString title;
    quint32 length = 0;
};

// What the writer held when it was saved, and where.
struct ExportRecord {
    int writers = 0;
    QList<TPlaylistIOEntry> entries;
    QStringList saved;
};

// Copies its entries into the record at the moment of saving, because the writer belongs to the
// export and is gone by the time the test looks. No file is written.
class RecordingWriter : public IPlaylistWriter {
public:
    explicit RecordingWriter(ExportRecord *record) : m_record(record) {}
    void LoadFromFile(const QString &) override {}
    void SaveToFile(const QString &fileName) override
    {
        m_record->entries = Entries();
        m_record->saved << fileName;
    }

private:
    // Not owned; the record is a local of the test and must outlive the writer.
    ExportRecord *m_record;
};

// Answers the export dialog at once, without a window: Execute fills in the choice and accepts.
// CreateWriter counts its calls, so a test can see that an export makes just one writer.
class FakeExportDialog : public IPlaylistExportDialog {
public:
    explicit FakeExportDialog(ExportRecord *record) : m_record(record) {}
    int Execute() override
    {
        // The name has no extension. The export adds it for the chosen type, so type 1 turns
        // "party" into party.pls.
        m_choice.FileName = QStringLiteral("party");
        m_choice.Folder = QStringLiteral("/tmp/exported");
        m_choice.TypeIndex = 1;
        return QDialog::Accepted;
    }
    TPlaylistExportChoice &Choice() override { return m_choice; }
    std::unique_ptr<IPlaylistWriter> CreateWriter() override
    {
        ++m_record->writers;
        return std::make_unique<RecordingWriter>(m_record);
    }

private:
    TPlaylistExportChoice m_choice;
    ExportRecord *m_record;
};

class EntryListTest : public ::testing::Test {
protected:
    // The order matters. The store path, the language and beforeModule come before the module is
    // made, so it finds them in place. The panel needs the module, and the manager gets its panel
    // before it is registered, because from then on the module may call through it.
    void SetUp() override
    {
        m_world.SetStorePath(QStringLiteral("data/store.ops"));
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        beforeModule();
        TOrsenHost host;
        host.Engine = &m_engine;
        m_module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        m_panel = std::make_unique<TContentsEmbedPanel>(*m_module);
        m_manager.panel = m_panel.get();
        m_module->RegisterPlaylistManager(&m_manager);
        m_module->SetMainForm(&m_window);
        m_panel->resize(900, 600);
        // Reads m_chosenFolder when it is asked and not now, so a test sets its answer any time
        // before it runs a command.
        m_panel->SetFolderChooser([this](const QString &) { return m_chosenFolder; });
    }
    // Undoes SetUp from the outside in. The manager is unregistered before the panel goes, or the
    // module could still call into a destroyed panel; playback stops before the main window is
    // taken away.
    void TearDown() override
    {
        m_module->UnregisterPlaylistManager(&m_manager);
        m_panel.reset();
        m_module->Stop();
        m_module->SetMainForm(nullptr);
        // The question handler and the export creator are shared by the whole program and may hold
        // references to a test's locals, so they must not survive the test.
        MessageService::setQuestionHandler({});
        TContentsEmbedPanel::SetPlaylistExportCreator({});
        m_language->LoadLanguageFile(QString());
    }

    // Before the module (and its engine's output) is made.
    virtual void beforeModule() {}

    QString write(const QString &relative, const QByteArray &bytes)
    {
        return m_world.WriteFile(relative, bytes);
    }
    // A playable file with a title and an artist tag. The list shows what the entry was given, not
    // these tags, until something reads the file again, so a test can make the two differ on
    // purpose.
    QString mp3(const QString &relative, const QByteArray &artist, const QByteArray &title)
    {
        return write(relative,
                     id3v23(textFrame23("TIT2", title) + textFrame23("TPE1", artist), 256) + mpegFrames(40));
    }
    // A selected playlist of those entries, shown in the list.
    TPlaylistItem *playlistOf(const QList<EntrySpec> &entries, const QString &name = QStringLiteral("List"))
    {
        // The returned pointer belongs to the module. It stays usable for the test as long as the
        // playlist is not deleted.
        TPlaylistItem *playlist = m_module->AddPlaylist(name, QString(), QString());
        for (const EntrySpec &e : entries)
            playlist->AddEntry(e.file, e.artist, e.title, QString(), QString(), QString(), QString(),
                               QString(), quint8(0), 0, e.length, quint32(128), QString(), quint32(0));
        // Selecting comes before loading, because LoadSelectedPlaylist shows whatever the module
        // has selected at that moment.
        m_module->SetSelectedPlaylist(playlist);
        m_panel->LoadSelectedPlaylist();
        return playlist;
    }
    // Entries whose number appears in each field: number 3 is /nowhere/3.mp3, "Artist 3", "Title
    // 3", 103 seconds long. None of the files exists, which is enough where nothing is played or
    // read.
    QList<EntrySpec> numbered(int count)
    {
        QList<EntrySpec> out;
        for (int i = 0; i < count; ++i)
            out << EntrySpec{QStringLiteral("/nowhere/%1.mp3").arg(i), QStringLiteral("Artist %1").arg(i),
                             QStringLiteral("Title %1").arg(i), quint32(100 + i)};
        return out;
    }
    // Reads the stored playlist and not the rows, so a comparison with it shows whether a change
    // on screen has reached the store.
    static QStringList titles(const TPlaylistItem *playlist)
    {
        QStringList out;
        for (int i = 0; i < playlist->EntryCount(); ++i)
            out << playlist->EntryCollection.GetEntry(i)->Title;
        return out;
    }
    // The filter hides rows in the tree and leaves them in the model, so the model's rows are
    // walked and those the tree hides are skipped.
    QStringList visibleArtists() const
    {
        QStringList out;
        for (int i = 0; i < m_panel->Model->TopLevelCount(); ++i)
            if (!m_panel->ContentsTree->isRowHidden(i, QModelIndex()))
                out << m_panel->Model->CellText(*m_panel->Model->TopLevelRow(i), ContentsColumn::Artist);
        return out;
    }
    // Numbers the files, so a test may write several column files without one replacing another.
    // The root carries no id unless it is passed in.
    QString columnsFile(const QByteArray &columns, const QByteArray &rootAttributes = {})
    {
        return write(QStringLiteral("cols/%1.xml").arg(++m_files),
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<ColumnsTemplate" + rootAttributes +
                         ">" + columns + "</ColumnsTemplate>\n");
    }
    // Shows artist (2), title (3), length (5) and rating (14), in that order. The "#" column comes
    // first on its own, so these are the logical columns 1 to 4.
    void loadStandardColumns()
    {
        m_panel->ContentsTree->LoadColumns(columnsFile(
            R"(<column width="100" visible="1" id="2"/><column width="120" visible="1" id="3"/>)"
            R"(<column width="50" visible="1" id="5"/><column width="80" visible="1" id="14"/>)"));
    }
    // In viewport coordinates, as the mouse events need them. Column 1 is the default because
    // column 0 holds only the row number.
    QPoint cellCentre(int row, int column = 1) const
    {
        return m_panel->ContentsTree->visualRect(m_panel->Model->index(row, column)).center();
    }
    // Clicks five pixels inside the section, since a press right at its border would begin to
    // resize the column and not sort by it.
    void clickHeader(int logical)
    {
        QHeaderView *header = m_panel->ContentsTree->header();
        const QPoint at(header->sectionViewportPosition(logical) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    orsentest::OrsenWorld m_world;
    std::shared_ptr<TTranslationEngine> m_language;
    // Lent to the module through the host, so it has to live longer than the module.
    TAudioEngine m_engine;
    entrylisttest::PanelManager m_manager;
    FakePlayerWindow m_window;
    // Declared after the engine, the manager and the window. Members are destroyed in reverse
    // order, so the module goes before the things it points to, and the panel before the module.
    std::unique_ptr<TOrsenDataModule> m_module;
    std::unique_ptr<TContentsEmbedPanel> m_panel;
    QString m_chosenFolder;
    int m_files = 0;
};

// --- columns ---------------------------------------------------------------------------

TEST_F(EntryListTest, TheRatingColumnIsShownWhateverTheFileSays)
{
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    tree->LoadColumns(
        columnsFile(R"(<column width="120" visible="1" id="3"/><column width="90" visible="1" id="1"/>)"
                    R"(<column width="33" visible="0" id="14"/>)"));
    // 9999 is the tag of the "#" column, which the list puts in front although no file names it.
    // The rating column, tag 14, is there although the file says visible="0".
    EXPECT_EQ(tree->VisibleColumnTags(), (QList<int>{9999, 3, 1, 14}));
    // The file's 33 pixels are ignored too: the column has the width the list works out for the
    // stars and names, and the fixed resize mode below keeps the user from changing it.
    EXPECT_EQ(tree->header()->sectionSize(3), tree->RatingColumnWidth());
    EXPECT_GE(tree->RatingColumnWidth(), 80);
    EXPECT_EQ(tree->header()->sectionSize(0), 65);
    EXPECT_EQ(tree->header()->sectionResizeMode(3), QHeaderView::Fixed);
    EXPECT_EQ(m_panel->Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
    EXPECT_EQ(m_panel->Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Title"));
    EXPECT_EQ(m_panel->Model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(239, 239, 255));
}

TEST_F(EntryListTest, SavingPutsHiddenColumnsBackAtTheirPlace)
{
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    // A shown, B hidden at index 2, C shown; the user drags C before A.
    tree->LoadColumns(
        columnsFile(R"(<column width="101" visible="1" id="2"/><column width="102" visible="0" id="6"/>)"
                    R"(<column width="103" visible="1" id="3"/>)"));
    // Both arguments are visual positions. Before the move they are "#" at 0, A at 1, the hidden B
    // at 2 and C at 3; afterwards "#", C, A, B. That is why the saved ids are 3, 2, 6.
    tree->header()->moveSection(3, 1);
    ASSERT_EQ(tree->VisibleColumnTags(), (QList<int>{9999, 3, 2}));
    const QString saved = m_world.File(QStringLiteral("cols/saved.xml"));
    tree->SaveColumns(saved, 3, QStringLiteral("Orsen Column File"));

    const TXMLColumnsTemplateType columns = LoadColumnsTemplate(saved);
    EXPECT_EQ(columns.Id(), QStringLiteral("#zv_columns_orsen"));
    EXPECT_EQ(columns.Description(), QStringLiteral("Orsen Column File"));
    // Three and not four: the "#" column belongs to the list and is not written to the file.
    ASSERT_EQ(columns.Count(), 3);
    const int ids[] = {3, 2, 6};
    const int visible[] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(columns.Column(i).Id(), ids[i]) << i;
        EXPECT_EQ(columns.Column(i).Visible(), visible[i]) << i;
    }
    // The width moves along with its column: 103 was C's, and C is now first.
    EXPECT_EQ(columns.Column(0).Width(), 103);

    // Loaded again, the list shows what it showed.
    tree->LoadColumns(saved);
    EXPECT_EQ(tree->VisibleColumnTags(), (QList<int>{9999, 3, 2}));
}

TEST_F(EntryListTest, AFileWithoutRootIdLoadsAlikeAndAMissingFileIsMadeFromTheDefault)
{
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    tree->LoadColumns(
        columnsFile(R"(<column width="100" visible="1" id="2"/><column width="70" visible="1" id="5"/>)"));
    EXPECT_EQ(tree->VisibleColumnTags(), (QList<int>{9999, 2, 5}));

    const QString file = TContentsEmbedPanel::ColumnFileName();
    // Makes sure that no column file exists yet, otherwise the test would not reach the step that
    // makes one.
    ASSERT_FALSE(QFileInfo::exists(file));
    QDir().mkpath(m_world.Resources() + QStringLiteral("/columns"));
    // The default is looked for among the resources of the scratch world, so the real one is
    // copied there first.
    ASSERT_TRUE(QFile::copy(zvtest::dataPath(QStringLiteral("../../resources/columns/orsencolumns.xml")),
                            m_world.Resources() + QStringLiteral("/columns/orsencolumns.xml")));
    m_panel->LoadColumnFile();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(tree->ColumnFile(), file);
    EXPECT_TRUE(tree->VisibleColumnTags().contains(ContentsColumn::Rating));
    EXPECT_EQ(LoadColumnsTemplate(file).Id(), QStringLiteral("#zv_columns_orsen"));
    // Neither a file without an id nor a missing one is an error for the user, so no message may
    // appear.
    EXPECT_TRUE(m_world.Messages.empty()) << m_world.AllTexts().toStdString();
}

TEST_F(EntryListTest, AMalformedColumnFileIsSaidAndTheDefaultStandsIn)
{
    QDir().mkpath(m_world.Resources() + QStringLiteral("/columns"));
    ASSERT_TRUE(QFile::copy(zvtest::dataPath(QStringLiteral("../../resources/columns/orsencolumns.xml")),
                            m_world.Resources() + QStringLiteral("/columns/orsencolumns.xml")));
    // The file exists but breaks off inside a tag, so the case differs from a missing file: here
    // the user is told, once, and the list still gets usable columns.
    ASSERT_TRUE(zvtest::writeAll(TContentsEmbedPanel::ColumnFileName(), "<ColumnsTemplate><column"));
    m_panel->LoadColumnFile();
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(m_panel->ContentsTree->VisibleColumnTags().contains(ContentsColumn::Artist));
}

TEST_F(EntryListTest, ConfigureColumnsEditsTheColumnFileAndTheListFollows)
{
    playlistOf(numbered(2));
    loadStandardColumns();
    m_panel->ContentsTree->header()->resizeSection(1, 222); // Artist, as the user left it
    bool seen = false;
    // The action runs the dialog and returns only when it closes. The zero timer is therefore set
    // beforehand and fires inside the dialog's own event loop, where it can work the controls.
    QTimer::singleShot(0, [&] {
        TSelectColumnsDialogBaseForm *dialog = TSelectColumnsDialogBaseForm::Instance();
        ASSERT_NE(dialog, nullptr);
        seen = true;
        QTreeWidgetItem *artist = dialog->TemplateCLVDragTree->topLevelItem(0);
        // The dialog shows the width the user dragged to, 222, and not the 100 of the loaded file,
        // so the list's present layout has to be saved before the dialog reads it.
        EXPECT_EQ(TSelectColumnsDialogBaseForm::ColumnWidth(artist), 222);
        artist->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    m_panel->actConfigureColumns->trigger();
    // An assertion that fails in the timer's function leaves only that function, so this checks
    // that it got as far as the dialog.
    EXPECT_TRUE(seen);
    EXPECT_EQ(TSelectColumnsDialogBaseForm::Instance(), nullptr);
    EXPECT_EQ(m_panel->ContentsTree->ColumnFile(), TContentsEmbedPanel::ColumnFileName());
    // Artist (2) was unchecked and is gone; title, length and the rating keep their order.
    EXPECT_EQ(m_panel->ContentsTree->VisibleColumnTags(), (QList<int>{9999, 3, 5, 14}));
    EXPECT_FALSE(m_panel->Model->ColumnUpdate());
    EXPECT_TRUE(m_world.Messages.empty()) << m_world.AllTexts().toStdString();
}

TEST_F(EntryListTest, KeysAndDoubleClicksOnEmptySpace)
{
    TPlaylistItem *playlist = playlistOf(numbered(3));
    loadStandardColumns();
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    m_panel->ContentsTree->setFocus();
    m_panel->ContentsTree->SelectPositions({1});
    // Delete takes the entry out of the playlist; the row selected was the middle one of three, so
    // numbers 0 and 2 remain.
    QTest::keyClick(m_panel->ContentsTree, Qt::Key_Delete);
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("Title 0"), QStringLiteral("Title 2")}));

    int filesAsked = 0;
    m_panel->SetFilesChooser([&](const QString &) {
        ++filesAsked;
        return QStringList();
    });
    QStringList foldersAsked;
    m_panel->SetFolderChooser([&](const QString &start) {
        foldersAsked << start;
        return QString();
    });
    // Three pixels above the bottom edge, well below the two rows that are left, so the clicks
    // meet no row.
    const QPoint empty(20, m_panel->ContentsTree->viewport()->height() - 3);
    QTest::mouseClick(m_panel->ContentsTree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseDClick(m_panel->ContentsTree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseRelease(m_panel->ContentsTree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(filesAsked, 1);
    EXPECT_TRUE(foldersAsked.isEmpty());
    // The mouse events that follow carry no modifier. It is the key event itself that the list
    // notes, and it turns the next double click from asking for files into asking for a folder.
    QTest::keyClick(m_panel->ContentsTree, Qt::Key_Shift);
    QTest::mouseClick(m_panel->ContentsTree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseDClick(m_panel->ContentsTree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseRelease(m_panel->ContentsTree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_EQ(foldersAsked.size(), 1);

    // Locked: Delete leaves the entries.
    playlist->LockedState = TLockedState::lsPasswordLocked;
    // The state was set on the playlist directly, so the panel has to be told to look at it again.
    m_panel->UpdateLockActions();
    m_panel->ContentsTree->SelectPositions({0});
    QTest::keyClick(m_panel->ContentsTree, Qt::Key_Delete);
    EXPECT_EQ(playlist->EntryCount(), 2);
}

// --- rows --------------------------------------------------------------------------------

TEST_F(EntryListTest, TextsByColumnTagAndAMissingFileGreyItalic)
{
    const QString present = mp3(QStringLiteral("music/a.mp3"), "A", "T");
    TPlaylistItem *playlist =
        playlistOf({{present, QStringLiteral("Band"), QStringLiteral("Song"), 3725},
                    {QStringLiteral("/nowhere/gone.mp3"), QString(), QStringLiteral("Lost"), 61}});
    playlist->EntryCollection.GetEntry(0)->Year = 1999;
    playlist->EntryCollection.GetEntry(0)->Rating = 4;
    loadStandardColumns();
    TPlaylistContentsModel *model = m_panel->Model;
    const TContentsRow &first = *model->TopLevelRow(0);
    // The folder text ends in a slash, so folder and file name put together give the path again.
    EXPECT_EQ(model->CellText(first, ContentsColumn::Folder),
              QFileInfo(present).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(model->CellText(first, ContentsColumn::FileName), QStringLiteral("a.mp3"));
    // 3725 seconds are 62 minutes and 5 seconds. Minutes run on past 59 and don't turn into hours.
    EXPECT_EQ(model->CellText(first, ContentsColumn::Length), QStringLiteral("62:05"));
    EXPECT_EQ(model->CellText(first, ContentsColumn::Year), QStringLiteral("1999"));
    EXPECT_EQ(model->CellText(first, ContentsColumn::Rating), QStringLiteral("Very Good"));
    EXPECT_EQ(model->CellText(first, ContentsColumn::RowNumber), QStringLiteral("1"));
    // A year of 0 means that none is known and is shown as an empty cell, not as "0".
    EXPECT_EQ(model->CellText(*model->TopLevelRow(1), ContentsColumn::Year), QString());

    const QModelIndex gone = model->index(1, 1);
    EXPECT_TRUE(gone.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(gone.data(Qt::ForegroundRole).value<QColor>(), model->Colours().MissingFile);
    // The row of a file that exists gives no font of its own, so the view's font applies. Only
    // missing files set one.
    EXPECT_FALSE(model->index(0, 1).data(Qt::FontRole).isValid());
}

TEST_F(EntryListTest, TheCurrentEntrysRowsTakeTheCurrentColour)
{
    TPlaylistItem *playlist = playlistOf(numbered(3));
    playlist->EntryCollection.GetEntry(1)->MixEntryCollection.AddMixEntry(
        QStringLiteral("DJ"), QStringLiteral("Intro"), QString(), QString(), QString(), 0, 0, 65, 0);
    // The subtrack was added after the list was loaded, so the list is loaded again to make the
    // row expandable.
    m_panel->LoadSelectedPlaylist();
    loadStandardColumns();
    TPlaylistContentsModel *model = m_panel->Model;
    // Not the active playlist: the columns' own colours.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(239, 239, 255));
    // No background at all, not white: in a playlist that isn't active the cells are left to the
    // view's own base colour.
    EXPECT_FALSE(model->index(0, 1).data(Qt::BackgroundRole).isValid());

    m_module->SetActive(playlist);
    // Active without a current entry: every cell white.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    playlist->SetCurrentEntry(playlist->EntryCollection.GetEntry(1));
    m_panel->ContentsTree->expand(model->index(1, 0));
    // The subtrack rows may be made through the event loop after the expansion, so it runs once
    // before they are looked up.
    QCoreApplication::processEvents();
    const QModelIndex current = model->index(1, 2);
    const QModelIndex sub = model->index(0, 2, model->index(1, 0));
    EXPECT_EQ(current.data(Qt::BackgroundRole).value<QColor>(), model->Colours().CurrentEntry);
    EXPECT_EQ(model->Colours().CurrentEntry, QColor(184, 213, 243));
    // A subtrack row of the current entry shares its colour but not the role below, so the lines
    // are drawn across the entry's own row alone.
    EXPECT_EQ(sub.data(Qt::BackgroundRole).value<QColor>(), model->Colours().CurrentEntry);
    EXPECT_TRUE(current.data(TPlaylistContentsModel::CurrentEntryRowRole).toBool());
    EXPECT_FALSE(sub.data(TPlaylistContentsModel::CurrentEntryRowRole).toBool());
    EXPECT_FALSE(model->index(0, 2).data(TPlaylistContentsModel::CurrentEntryRowRole).toBool());

    // The lines across the current row, darkest at its edges.
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    const QRect rect = m_panel->ContentsTree->visualRect(current);
    const QImage image = m_panel->ContentsTree->viewport()->grab().toImage();
    // The lines grow lighter away from the edge: (168, 199, 227) at the top, (180, 211, 239) three
    // pixels in, then the row's plain (184, 213, 243).
    EXPECT_EQ(QColor(image.pixel(rect.center().x(), rect.top())), QColor(168, 199, 227));
    EXPECT_EQ(QColor(image.pixel(rect.center().x(), rect.top() + 3)), QColor(180, 211, 239));
}

// The current row's lines lie under its text and under the selection: a glyph taller
// than the row is drawn over them, and a selected current row shows the selection whole.
TEST_F(EntryListTest, TheCurrentRowsLinesLieUnderItsTextAndItsSelection)
{
    // Files that exist: a missing file's row has a font of its own.
    QList<EntrySpec> specs;
    for (const char *name : {"a", "WWWWWWWW", "c"})
        specs << EntrySpec{mp3(QStringLiteral("lines/%1.mp3").arg(QLatin1String(name)), "A", name),
                           QStringLiteral("A"), QString::fromLatin1(name), 60};
    TPlaylistItem *playlist = playlistOf(specs);
    loadStandardColumns();
    m_module->SetActive(playlist);
    playlist->SetCurrentEntry(playlist->EntryCollection.GetEntry(1));
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    const QModelIndex title = m_panel->Model->index(1, m_panel->Model->ColumnOfTag(ContentsColumn::Title));
    // The colour expected for the second line from the edge, derived from the row's colour so that
    // the test follows a change of that colour.
    const QColor second = DarkenColor(m_panel->Model->Colours().CurrentEntry, 12);

    // A cell 16 pixels high, its text in a 40-pixel bold font.
    QImage cell(200, 16, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = cell.rect();
    option.widget = tree;
    // The text is far taller than the 16-pixel cell, so its strokes must cross the lines at the
    // bottom. With the usual font they would never meet, and the drawing order could not be seen.
    option.font.setPixelSize(40);
    option.font.setBold(true);
    option.state |= QStyle::State_Enabled;
    {
        // The block ends the painter before the image is read.
        QPainter painter(&cell);
        tree->itemDelegate()->paint(&painter, option, title);
    }
    // The glyphs reach down through the lines at the cell's bottom; the second of them
    // from the edge lies one pixel above it.
    const int lineRow = cell.height() - 2;
    // Counts the pixels in row 14 that don't have the line's colour. Were the lines drawn over the
    // text, the row would have that colour throughout and the count would be 0.
    int otherThanTheLine = 0;
    for (int x = 0; x < cell.width(); ++x)
        otherThanTheLine += QColor(cell.pixel(x, lineRow)) != second ? 1 : 0;
    EXPECT_GT(otherThanTheLine, 20) << "the text is drawn over the second line";
    EXPECT_EQ(QColor(cell.pixel(cell.width() - 1, lineRow)), second) << "beside the text the line shows";

    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    tree->SelectPositions({1});
    QCoreApplication::processEvents();
    const QRect rect = tree->visualRect(title);
    const QImage image = tree->viewport()->grab().toImage();
    const QColor highlight = tree->palette().color(QPalette::Active, QPalette::Highlight);
    // The first four pixel rows cover the place of the upper lines. Near the right edge there is
    // no text, so each pixel there must be the pure selection colour.
    for (int y = rect.top(); y < rect.top() + 4; ++y)
        EXPECT_EQ(QColor(image.pixel(rect.right() - 2, y)), highlight) << "row " << y - rect.top();
}

// The rating column draws each strip of stars at its size (60 x 12), and is as wide as
// the stars beside the longest rating name.
TEST_F(EntryListTest, TheRatingColumnShowsWholeStarsAndWholeNames)
{
    TPlaylistItem *playlist = playlistOf(numbered(2));
    playlist->EntryCollection.GetEntry(0)->Rating = 5;
    playlist->EntryCollection.GetEntry(1)->Rating = 0;
    loadStandardColumns();
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    const int column = m_panel->Model->ColumnOfTag(ContentsColumn::Rating);
    ASSERT_GE(column, 0);
    const QModelIndex notRated = m_panel->Model->index(1, column);
    EXPECT_EQ(notRated.data().toString(), QStringLiteral("Not rated"));
    QStyleOptionViewItem option;
    option.initFrom(tree);
    // Row 0 has five stars and row 1 the name "Not rated"; the column must be wide enough for what
    // the delegate asks for in both.
    for (int row = 0; row < 2; ++row)
        EXPECT_GE(tree->header()->sectionSize(column),
                  tree->itemDelegate()->sizeHint(option, m_panel->Model->index(row, column)).width());

    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    const QRect rect = tree->visualRect(m_panel->Model->index(0, column));
    const QImage image = tree->viewport()->grab().toImage().copy(rect);
    // Start values for the search. If no pixel has the star colour they stay as they are, and
    // right - left is negative, so the check below fails and doesn't pass by accident.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == QColor(255, 200, 0)) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    // The strip is 60 pixels wide and the outer points of the stars don't fill it to the edge,
    // hence 50. A strip squeezed or cut off would span less.
    EXPECT_GE(right - left, 50) << "five filled stars across 60 pixels";
}

TEST_F(EntryListTest, SubtrackRowsAreMadeOnTheFirstExpansion)
{
    TPlaylistItem *playlist = playlistOf(numbered(2));
    TPlaylistEntryItem *mixed = playlist->EntryCollection.GetEntry(1);
    mixed->MixEntryCollection.AddMixEntry(QStringLiteral("DJ"), QStringLiteral("Intro"), QString(), QString(),
                                          QString(), 0, 0, 65, 0);
    mixed->MixEntryCollection.AddMixEntry(QStringLiteral("DJ"), QStringLiteral("Outro"), QString(), QString(),
                                          QString(), 0, 0, 70, 0);
    m_panel->LoadSelectedPlaylist();
    loadStandardColumns();
    TPlaylistContentsModel *model = m_panel->Model;
    const QModelIndex entry = model->index(1, 0);
    // The entry says it has children while its row count is still 0. The tree can show the mark
    // for expanding without a row being built for each subtrack of a long playlist.
    EXPECT_TRUE(model->hasChildren(entry));
    EXPECT_EQ(model->rowCount(entry), 0);
    m_panel->ContentsTree->expand(entry);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(entry), 2);
    const TContentsRow *sub = TPlaylistContentsModel::Row(model->index(1, 0, entry));
    EXPECT_TRUE(sub->SubtrackRow);
    EXPECT_EQ(model->CellText(*sub, ContentsColumn::Title), QStringLiteral("Outro"));
    // The track number is the subtrack's place within its file, counted from 1. The row number
    // stays empty, because only entries are numbered in the list.
    EXPECT_EQ(model->CellText(*sub, ContentsColumn::Track), QStringLiteral("2"));
    EXPECT_EQ(model->CellText(*sub, ContentsColumn::Length), QStringLiteral("01:10"));
    EXPECT_EQ(model->CellText(*sub, ContentsColumn::RowNumber), QString());
    EXPECT_FALSE(model->hasChildren(model->index(0, 0)));
}

TEST_F(EntryListTest, DraggingMovesTheBlockOnlyWhereItFitsAndTellsOnceOnRelease)
{
    TPlaylistItem *playlist = playlistOf(numbered(8));
    loadStandardColumns();
    playlist->SetCurrentEntry(playlist->EntryCollection.GetEntry(3));
    // The counters in the original order. Entry i has the title "Title i", so the number in a
    // title later finds the right counter wherever the entry has moved.
    const QList<quint32> countersBefore = [&] {
        QList<quint32> out;
        for (int i = 0; i < playlist->EntryCount(); ++i)
            out << playlist->EntryCollection.GetEntry(i)->PlayCounter;
        return out;
    }();
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    tree->SelectPositions({2, 3, 4});
    QSignalSpy moves(tree, &TCLVDragVirtualStringTree::OnMoveItems);

    QWidget *viewport = tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    EXPECT_EQ(tree->PressedIndex(), 3);
    // Pressing on a row that is already selected keeps the whole selection, otherwise a block
    // could never be dragged.
    EXPECT_EQ(tree->SelectedPositions(), (QList<int>{2, 3, 4}));
    // The first move only passes the distance at which a press becomes a drag, and stays in the
    // same row.
    QTest::mouseMove(viewport, cellCentre(3) + QPoint(30, 0));
    // The block covers rows 2 to 4 and is held at its middle row. With the mouse on row 0 it would
    // have to begin at -1, so it doesn't move at all.
    QTest::mouseMove(viewport, cellCentre(0));
    EXPECT_EQ(titles(playlist).mid(0, 5),
              (QStringList{QStringLiteral("Title 0"), QStringLiteral("Title 1"), QStringLiteral("Title 2"),
                           QStringLiteral("Title 3"), QStringLiteral("Title 4")}));
    EXPECT_EQ(tree->SelectedPositions(), (QList<int>{2, 3, 4}));
    // With the held row at 1 the block begins at 0 and fits, so it moves to rows 0 to 2.
    QTest::mouseMove(viewport, cellCentre(1));
    EXPECT_EQ(tree->SelectedPositions(), (QList<int>{0, 1, 2}));
    // While the button is down only the rows have moved. Row 1 shows the entry that the store
    // still keeps at index 3; the store follows on release.
    EXPECT_EQ(m_panel->Model->TopLevelRow(1)->EntryID, playlist->EntryCollection.GetEntry(3)->ID());
    EXPECT_EQ(moves.count(), 0);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(1));
    // One signal for the whole drag, however many steps the rows took on the way.
    EXPECT_EQ(moves.count(), 1);

    EXPECT_EQ(titles(playlist),
              (QStringList{QStringLiteral("Title 2"), QStringLiteral("Title 3"), QStringLiteral("Title 4"),
                           QStringLiteral("Title 0"), QStringLiteral("Title 1"), QStringLiteral("Title 5"),
                           QStringLiteral("Title 6"), QStringLiteral("Title 7")}));
    // The current entry is the same entry as before, now at index 1; it is not whatever has come
    // to stand at index 3.
    ASSERT_NE(playlist->CurrentEntry(), nullptr);
    EXPECT_EQ(playlist->CurrentEntry()->Title, QStringLiteral("Title 3"));
    for (int i = 0; i < playlist->EntryCount(); ++i) {
        const TPlaylistEntryItem *entry = playlist->EntryCollection.GetEntry(i);
        // mid(6) cuts off "Title " and leaves the original number: "Title 3" gives 3, the index of
        // its counter before the drag.
        EXPECT_EQ(entry->PlayCounter, countersBefore.at(entry->Title.mid(6).toInt())) << i;
        EXPECT_EQ(m_panel->Model->TopLevelRow(i)->EntryIndex, i);
        EXPECT_EQ(m_panel->Model->TopLevelRow(i)->EntryID, entry->ID());
    }
}

TEST_F(EntryListTest, ALockedListNeitherMovesNorSorts)
{
    TPlaylistItem *playlist = playlistOf(numbered(5));
    loadStandardColumns();
    playlist->LockedState = TLockedState::lsLocked;
    m_panel->UpdateLockActions();
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    TCLVDragVirtualStringTree *tree = m_panel->ContentsTree;
    EXPECT_FALSE(tree->Editable());
    // A single row dragged from 3 to 0 would fit, so it is the lock and not the range that stops
    // it.
    tree->SelectPositions({3});
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    QTest::mouseMove(tree->viewport(), cellCentre(3) + QPoint(30, 0));
    QTest::mouseMove(tree->viewport(), cellCentre(0));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0));
    clickHeader(m_panel->Model->ColumnOfTag(ContentsColumn::Length));
    EXPECT_EQ(titles(playlist).first(), QStringLiteral("Title 0"));
    // -1 means that the list isn't sorted by any column; the header click must not even leave a
    // mark.
    EXPECT_EQ(m_panel->SortColumn(), -1);
    EXPECT_FALSE(m_panel->actCopy->isEnabled());
    EXPECT_FALSE(m_panel->actAddFiles->isEnabled());
}

TEST_F(EntryListTest, HeaderClicksSortAscendingThenDescendingAndTheStoreFollows)
{
    QList<EntrySpec> specs = {
        {QStringLiteral("/n/a.mp3"), QStringLiteral("b"), QStringLiteral("beta"), 300},
        {QStringLiteral("/n/b.mp3"), QStringLiteral("a"), QStringLiteral("Alpha"), 90},
        {QStringLiteral("/n/c.mp3"), QStringLiteral("c"), QStringLiteral("gamma"), 1200},
        {QStringLiteral("/n/d.mp3"), QStringLiteral("d"), QStringLiteral("Delta"), 5}};
    TPlaylistItem *playlist = playlistOf(specs);
    loadStandardColumns();
    playlist->SetCurrentEntry(playlist->EntryCollection.GetEntry(0));
    const quint32 played = playlist->CurrentEntry()->PlayCounter;
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));

    const int length = m_panel->Model->ColumnOfTag(ContentsColumn::Length);
    // The lengths are 300, 90, 1200 and 5, so ascending order gives Delta, Alpha, beta, gamma. The
    // check reads the store, which the sort has to rewrite along with the rows.
    clickHeader(length);
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("Delta"), QStringLiteral("Alpha"),
                                             QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(m_panel->Model->SortColumn(), length);
    EXPECT_EQ(m_panel->Model->index(0, length).data(Qt::BackgroundRole).value<QColor>(),
              m_panel->Model->Colours().SortColumn);
    // A second click on the same column turns the order round.
    clickHeader(length);
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("gamma"), QStringLiteral("beta"),
                                             QStringLiteral("Alpha"), QStringLiteral("Delta")}));
    // The current entry was at index 0 and is at 1 after both sorts. It is kept as an entry and
    // not as a place, and moving it doesn't count as playing it.
    EXPECT_EQ(playlist->CurrentEntry()->Title, QStringLiteral("beta"));
    EXPECT_EQ(playlist->CurrentEntry()->PlayCounter, played);

    // Titles ignore case.
    clickHeader(m_panel->Model->ColumnOfTag(ContentsColumn::Title));
    // Comparing by character code would put Alpha and Delta before beta. A click on another column
    // also starts again in ascending order.
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                             QStringLiteral("Delta"), QStringLiteral("gamma")}));
    // The rating and "#" columns are not clicked.
    clickHeader(m_panel->Model->ColumnOfTag(ContentsColumn::Rating));
    clickHeader(0);
    // Both clicks leave the sort where it was, on the title.
    EXPECT_EQ(m_panel->SortColumn(), m_panel->Model->ColumnOfTag(ContentsColumn::Title));
}

TEST_F(EntryListTest, QuickFilterMatchesContainedOrLeadingTextInAnyCase)
{
    QList<EntrySpec> specs;
    // The lengths are multiples of 61 seconds, so they read 01:01, 02:02, 03:03 and so on, and a
    // search for "03:" can match only the third, ABBA.
    for (const char *artist : {"Beatles", "The Bee Gees", "ABBA", "Queen", "bEck"})
        specs << EntrySpec{QStringLiteral("/n/%1.mp3").arg(specs.size()), QString::fromUtf8(artist),
                           QStringLiteral("t"), quint32(61 * (specs.size() + 1))};
    playlistOf(specs);
    loadStandardColumns();
    QComboBox *field = m_panel->FieldComboBox;
    // With no field chosen there is nothing to match against, so the text box is disabled.
    EXPECT_FALSE(m_panel->FieldFilterEdit->isEnabled());
    field->setCurrentIndex(3); // Artist
    EXPECT_TRUE(m_panel->FieldFilterEdit->isEnabled());
    QTest::keyClicks(m_panel->FieldFilterEdit, QStringLiteral("be"));
    EXPECT_EQ(visibleArtists(), (QStringList{QStringLiteral("Beatles"), QStringLiteral("The Bee Gees"),
                                             QStringLiteral("bEck")}));
    // Changes the match from "contains" to "begins with", which drops "The Bee Gees". The rows
    // follow at once, without the text being typed again.
    QTest::mouseClick(m_panel->ExactWithCLVFlatCheckBox, Qt::LeftButton);
    EXPECT_EQ(visibleArtists(), (QStringList{QStringLiteral("Beatles"), QStringLiteral("bEck")}));

    // Length is matched as the list shows it.
    field->setCurrentIndex(6);
    m_panel->FieldFilterEdit->setText(QStringLiteral("03:"));
    EXPECT_EQ(visibleArtists(), (QStringList{QStringLiteral("ABBA")}));

    // Index 0 switches the filter off. The text is still in the box, yet all five rows come back.
    field->setCurrentIndex(0);
    EXPECT_FALSE(m_panel->FieldFilterEdit->isEnabled());
    EXPECT_EQ(visibleArtists().size(), 5);
}

TEST_F(EntryListTest, IncrementalSearchTakesTheFirstShownColumnWithoutSortColumn)
{
    playlistOf(numbered(4));
    loadStandardColumns();
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    m_panel->ContentsTree->setFocus();
    // Without a sort column the search uses the first column after "#", here the artist. Only the
    // last character tells the rows apart, so the whole text, with its space, has to count as one
    // search; it also ignores case.
    QTest::keyClicks(m_panel->ContentsTree, QStringLiteral("artist 2"));
    EXPECT_EQ(m_panel->ContentsTree->SelectedPositions(), (QList<int>{2}));
}

TEST_F(EntryListTest, RefreshWithoutSelectionRereadsEveryEntry)
{
    QList<EntrySpec> specs;
    for (int i = 0; i < 4; ++i)
        specs << EntrySpec{mp3(QStringLiteral("music/%1.mp3").arg(i), "Old", "Old"), QStringLiteral("Old"),
                           QStringLiteral("Old"), 1};
    TPlaylistItem *playlist = playlistOf(specs);
    loadStandardColumns();
    // Rewrites the files after the list was loaded. The entries still hold "Old", so a new title
    // in the store shows that this entry was read again.
    for (int i = 0; i < 4; ++i)
        mp3(QStringLiteral("music/%1.mp3").arg(i), "New", QByteArray::number(i));
    // With a selection only its rows are read; entries 0 and 2 keep their old titles.
    m_panel->ContentsTree->SelectPositions({1, 3});
    m_panel->RefreshTags();
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("Old"), QStringLiteral("1"),
                                             QStringLiteral("Old"), QStringLiteral("3")}));
    // No selection means the whole list, not nothing.
    m_panel->ContentsTree->clearSelection();
    m_panel->RefreshTags();
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                             QStringLiteral("3")}));
    // The progress display is put away when the work is over, both the bar and its text.
    EXPECT_TRUE(m_panel->ProgressBar->isHidden());
    EXPECT_TRUE(m_panel->StatusPanels[2]->text().isEmpty());

    m_panel->StartProgress(4);
    m_panel->ShowProgress(2, 4, QStringLiteral("/music/two.mp3"));
    // Two of four files is 50%. The first panel shows the name without its folder.
    EXPECT_EQ(m_panel->StatusPanels[2]->text(), QStringLiteral("50% (File 2 of 4)"));
    EXPECT_EQ(m_panel->StatusPanels[0]->text(), QStringLiteral("two.mp3"));
    EXPECT_EQ(m_panel->ProgressBar->value(), 2);
}

TEST_F(EntryListTest, DroppedFilesLandInOrderOnTheRowOrBelowAndALockedListRefuses)
{
    TPlaylistItem *playlist = playlistOf(numbered(8));
    loadStandardColumns();
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    QList<QUrl> urls;
    for (const char *name : {"x", "y", "z"})
        urls << QUrl::fromLocalFile(
            mp3(QStringLiteral("drop/%1.mp3").arg(QLatin1String(name)), "D", QByteArray("drop ") + name));
    // Sends the enter and the drop to the viewport at the same point, since that is where an item
    // view takes its drag events. The position decides where the files land.
    auto drop = [&](const QPoint &at) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_panel->ContentsTree->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_panel->ContentsTree->viewport(), &dropped);
        return dropped.isAccepted();
    };
    // Dropped on row 5, the files take indices 5, 6 and 7 in the order of the urls, and what was
    // at 5 moves to 8. 8 entries and 3 files make 11.
    EXPECT_TRUE(drop(cellCentre(5)));
    QStringList got = titles(playlist);
    ASSERT_EQ(got.size(), 11);
    EXPECT_EQ(got.mid(5, 3),
              (QStringList{QStringLiteral("drop x"), QStringLiteral("drop y"), QStringLiteral("drop z")}));
    EXPECT_EQ(got.at(8), QStringLiteral("Title 5"));
    EXPECT_EQ(m_panel->Model->TopLevelCount(), 11);

    // Below the last row there is no entry to insert before, so the files go to the end, at 11 to
    // 13.
    EXPECT_TRUE(drop(QPoint(20, m_panel->ContentsTree->viewport()->height() - 3)));
    got = titles(playlist);
    ASSERT_EQ(got.size(), 14);
    EXPECT_EQ(got.mid(11),
              (QStringList{QStringLiteral("drop x"), QStringLiteral("drop y"), QStringLiteral("drop z")}));

    playlist->LockedState = TLockedState::lsLocked;
    m_panel->UpdateLockActions();
    // Refused already, so the program the files come from learns that they were not taken.
    EXPECT_FALSE(drop(cellCentre(1)));
    EXPECT_EQ(playlist->EntryCount(), 14);
}

TEST_F(EntryListTest, RemovingEntriesRenumbersTheRows)
{
    TPlaylistItem *playlist = playlistOf(numbered(5));
    loadStandardColumns();
    m_panel->ContentsTree->SelectPositions({1, 3});
    // Two rows that aren't neighbours go in one step. Once row 1 is gone the other has moved up to
    // 2, so removing by stale indices would take out "Title 4" in place of "Title 3".
    m_panel->RemoveSelectedEntries();
    EXPECT_EQ(titles(playlist),
              (QStringList{QStringLiteral("Title 0"), QStringLiteral("Title 2"), QStringLiteral("Title 4")}));
    ASSERT_EQ(m_panel->Model->TopLevelCount(), 3);
    // The rows keep the index of their entry, so it has to be set anew after a removal. The number
    // shown is that index plus 1, which makes "3" for the last.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_panel->Model->TopLevelRow(i)->EntryIndex, i);
    EXPECT_EQ(m_panel->Model->CellText(*m_panel->Model->TopLevelRow(2), ContentsColumn::RowNumber),
              QStringLiteral("3"));
}

// --- playing and rating -------------------------------------------------------------

TEST_F(EntryListTest, ADoubleClickPlaysTheRowAndPaintsItCurrent)
{
    QList<EntrySpec> specs;
    for (int i = 0; i < 4; ++i)
        specs << EntrySpec{mp3(QStringLiteral("play/%1.mp3").arg(i), "A", QByteArray::number(i)),
                           QStringLiteral("A"), QString::number(i), 1};
    TPlaylistItem *playlist = playlistOf(specs);
    loadStandardColumns();
    m_panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    // A person's double click: press, release, the second press as a double click, release.
    QWidget *viewport = m_panel->ContentsTree->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    // The whole sequence is sent because a list that reacts to the single clicks as well might
    // start the file more than once; the counter of 1 below shows that it didn't.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    EXPECT_EQ(m_module->ActivePlaylist(), playlist);
    ASSERT_EQ(playlist->CurrentEntry(), playlist->EntryCollection.GetEntry(3));
    EXPECT_EQ(playlist->CurrentEntry()->PlayCounter, 1u);
    // The file named by the entry is the one the module has loaded, so the row and the player
    // agree.
    EXPECT_EQ(m_module->PlayingFile(), specs.at(3).file);
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_TRUE(m_panel->Model->index(3, 1).data(TPlaylistContentsModel::CurrentEntryRowRole).toBool());
    EXPECT_EQ(m_panel->Model->index(3, 1).data(Qt::BackgroundRole).value<QColor>(),
              m_panel->Model->Colours().CurrentEntry);
    EXPECT_FALSE(m_panel->Model->index(2, 1).data(TPlaylistContentsModel::CurrentEntryRowRole).toBool());
}

TEST_F(EntryListTest, ASubtrackRowPlaysItsFileOnceThenGoesToTheSubtrack)
{
    const QString file = mp3(QStringLiteral("mix/mix.mp3"), "DJ", "Mix");
    // A plain entry stands in front, so the mix is at row 1 and a subtrack number can't be
    // mistaken for the row of its entry.
    TPlaylistItem *playlist =
        playlistOf(numbered(1) << EntrySpec{file, QStringLiteral("DJ"), QStringLiteral("Mix"), 2});
    TPlaylistEntryItem *mix = playlist->EntryCollection.GetEntry(1);
    for (const char *title : {"One", "Two", "Three"})
        mix->MixEntryCollection.AddMixEntry(QStringLiteral("DJ"), QString::fromUtf8(title), QString(),
                                            QString(), QString(), 0, 0, 1, 0);
    m_panel->LoadSelectedPlaylist();
    loadStandardColumns();
    TPlaylistContentsModel *model = m_panel->Model;
    m_panel->ContentsTree->expand(model->index(1, 0));
    QCoreApplication::processEvents();
    // Selects the nth child row of the mix and runs the play command on it. The parent has to be
    // an index of column 0, since that is where the children hang.
    auto playSubtrack = [&](int n) {
        m_panel->ContentsTree->selectionModel()->select(model->index(n, 0, model->index(1, 0)),
                                                        QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        m_panel->actPlay->trigger();
    };
    // The file isn't playing yet, so it is started, the main window is told to refresh its
    // subtracks, and then the jump to subtrack 2 follows.
    playSubtrack(2);
    EXPECT_EQ(m_module->PlayingFile(), file);
    EXPECT_EQ(m_window.refreshes, 1);
    // The file already plays, so only the jump is made. A second refresh would mean that it had
    // been started again.
    playSubtrack(1);
    EXPECT_EQ(m_window.refreshes, 1);
    EXPECT_EQ(m_window.gotos, (QList<int>{2, 1}));
    EXPECT_EQ(playlist->CurrentEntry(), mix);
}

TEST_F(EntryListTest, AFileGoneSinceLoadingIsMarkedAndNotPlayed)
{
    const QString file = mp3(QStringLiteral("gone/x.mp3"), "A", "x");
    TPlaylistItem *playlist = playlistOf({{file, QStringLiteral("A"), QStringLiteral("x"), 1}});
    // The list looked for the file when it was loaded. It is deleted only afterwards, so the row
    // is out of date when play is asked for.
    ASSERT_TRUE(m_panel->Model->TopLevelRow(0)->FileExists);
    ASSERT_TRUE(QFile::remove(file));
    m_panel->ContentsTree->SelectPositions({0});
    m_panel->PlaySelected();
    // Playing looks at the disk again, marks the row as missing and leaves the current entry and
    // the player untouched.
    EXPECT_FALSE(m_panel->Model->TopLevelRow(0)->FileExists);
    EXPECT_EQ(playlist->CurrentEntry(), nullptr);
    EXPECT_TRUE(m_module->PlayingFile().isEmpty());
}

TEST_F(EntryListTest, SelectAndPreloadShowsTheFirstEntryWithoutPlayingIt)
{
    const QString file = mp3(QStringLiteral("pre/x.mp3"), "A", "x");
    TPlaylistItem *playlist = playlistOf({{file, QStringLiteral("A"), QStringLiteral("x"), 1}});
    // Preloading works on the active playlist. The selected one isn't active yet, so nothing is
    // done and false is returned.
    EXPECT_FALSE(m_panel->SelectAndPreload()); // no active playlist
    m_module->SetActive(playlist);
    EXPECT_TRUE(m_panel->SelectAndPreload());
    EXPECT_EQ(playlist->CurrentEntry(), playlist->EntryCollection.GetEntry(0));
    // PlayingFile names the loaded file even while nothing sounds, so the player's state has to be
    // checked on its own.
    EXPECT_EQ(m_module->PlayingFile(), file);
    EXPECT_NE(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(m_panel->ContentsTree->SelectedPositions(), (QList<int>{0}));
}

// The rating goes into every file whose kind keeps one, the Ogg file's too (as its comment
// ZV_RATING, the other comments as they were); a WMA file keeps none: it is left as it is, and
// its entry keeps its rating, as does one whose file cannot be written; the user is told which.
TEST_F(EntryListTest, RatingWritesMpegAndOggFilesAndKeepsARefusedEntrysRating)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Ogg", "ARTIST=Someone"};
    const QString ogg = write(QStringLiteral("rate/c.ogg"), oggtest::buildFile(spec));
    const QString a = mp3(QStringLiteral("rate/a.mp3"), "A", "a");
    const QString b =
        write(QStringLiteral("rate/b.mp3"),
              id3v23(textFrame23("TIT2", "b") + txxxFrame23("#Zelvar2 Rating", "1"), 64) + mpegFrames(40));
    const QString wma = m_world.File(QStringLiteral("rate/d.wma"));
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 1.0), wma.toStdString(), "wmav2", 64000),
              std::string());
    // Never written, so the rating fails for want of a file.
    const QString gone = m_world.File(QStringLiteral("rate/gone.mp3"));
    // Its reason repeats the name, whose ": " must not be taken for the reason's start.
    const QString folder = m_world.File(QStringLiteral("rate/live: set.mp3"));
    // A folder with the name of an mp3 file: the path exists, yet no tag can be written to it.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Taken before the rating, so the later comparison covers all comments and the audio pages,
    // not just the new comment.
    const taglibview::TOggView oggBefore = taglibview::readOgg(ogg);
    const QByteArray wmaBefore = zvtest::readAll(wma);
    TPlaylistItem *playlist = playlistOf({{a, QStringLiteral("A"), QStringLiteral("a"), 1},
                                          {b, QStringLiteral("B"), QStringLiteral("b"), 1},
                                          {ogg, QStringLiteral("C"), QStringLiteral("c"), 1},
                                          {gone, QStringLiteral("G"), QStringLiteral("g"), 1},
                                          {folder, QStringLiteral("F"), QStringLiteral("f"), 1},
                                          {wma, QStringLiteral("W"), QStringLiteral("w"), 1}});
    // The three entries that will be refused begin with 2, a value neither command writes, so any
    // change to them would show.
    playlist->EntryCollection.GetEntry(3)->Rating = 2;
    playlist->EntryCollection.GetEntry(4)->Rating = 2;
    playlist->EntryCollection.GetEntry(5)->Rating = 2;
    m_panel->ContentsTree->SelectPositions({0, 1, 2});
    // "Good1" stands for 3 and "Awesome1" for 5. In b.mp3 the rating of 1 already in the file has
    // to be replaced and its title kept.
    m_panel->findChild<QAction *>(QStringLiteral("Good1"))->trigger();
    EXPECT_EQ(taglibview::readMpeg(a).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("3"));
    EXPECT_EQ(taglibview::readMpeg(b).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("3"));
    EXPECT_EQ(taglibview::readMpeg(b).Text(QStringLiteral("TIT2")), QStringLiteral("b"));
    const taglibview::TOggView oggAfter = taglibview::readOgg(ogg);
    QMap<QString, QStringList> expected = oggBefore.Comments;
    expected.insert(QStringLiteral("ZV_RATING"), {QStringLiteral("3")});
    EXPECT_EQ(oggAfter.Comments, expected);
    // Only the comments may change; the sound must come through the rewrite as it was.
    EXPECT_EQ(oggAfter.AudioPages, oggBefore.AudioPages);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(playlist->EntryCollection.GetEntry(i)->Rating, 3) << i;
    EXPECT_EQ(m_panel->Model->CellText(*m_panel->Model->TopLevelRow(0), ContentsColumn::Rating),
              QStringLiteral("Good"));
    EXPECT_TRUE(m_world.Messages.empty()) << m_world.AllTexts().toStdString();

    // A file whose tags cannot be written, or that keeps no rating, keeps its entry's rating.
    m_panel->ContentsTree->SelectPositions({0, 3, 4, 5});
    m_panel->findChild<QAction *>(QStringLiteral("Awesome1"))->trigger();
    // The first file is written although the others in the same selection fail, so one refusal
    // doesn't end the run.
    EXPECT_EQ(playlist->EntryCollection.GetEntry(0)->Rating, 5);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(3)->Rating, 2);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(4)->Rating, 2);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(5)->Rating, 2);
    // Compared byte for byte, since a kind that keeps no rating must not even be saved again.
    EXPECT_EQ(zvtest::readAll(wma), wmaBefore);
    // Three files were refused, but the user gets one message that covers them all.
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("gone.mp3")));
    EXPECT_TRUE(m_world.AllTexts().contains(wma + QStringLiteral(": A WMA file keeps no rating in its tags.")))
        << m_world.AllTexts().toStdString();
}

TEST_F(EntryListTest, RatingThePlayingFileStopsWritesAndResumesWhereItWas)
{
    const QString file = write(QStringLiteral("rate/playing.mp3"),
                               id3v23(textFrame23("TIT2", "p"), 64) + trackcontrol::encodedAudio(8.0));
    TPlaylistItem *playlist = playlistOf({{file, QStringLiteral("P"), QStringLiteral("p"), 5}});
    m_panel->ContentsTree->SelectPositions({0});
    m_panel->PlaySelected();
    ASSERT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    // Waits until playback has moved off the start. Otherwise going on from the old position would
    // look the same as starting again.
    ASSERT_TRUE(trackcontrol::processUntil([&] { return m_module->StreamPosition() > 0; }));
    const qint64 before = m_module->StreamPosition();
    // With true as the last argument the current entry and the now-playing data take the new
    // rating as well.
    m_panel->RateFiles(file, 4, true);
    EXPECT_EQ(taglibview::readMpeg(file).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("4"));
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(m_module->PlayingFile(), file);
    // Where it was, give or take a frame; the write takes its time, so later by how
    // long a loaded machine needs, not from the start.
    EXPECT_GT(m_module->StreamPosition(), before - 1000);
    // The position is held against the file's size, so it counts bytes and not time.
    EXPECT_LT(m_module->StreamPosition(), QFileInfo(file).size());
    EXPECT_EQ(m_module->NowPlaying().Rating, 4);
    EXPECT_EQ(playlist->CurrentEntry()->Rating, 4);

    // Paused, it stays paused.
    m_module->PauseResume();
    ASSERT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPaused);
    m_panel->RateFiles(file, 2, false);
    EXPECT_EQ(taglibview::readMpeg(file).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("2"));
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPaused);
    // With false the file gets its 2 but the current entry keeps the 4 from before, so the caller
    // decides whether the list follows.
    EXPECT_EQ(playlist->CurrentEntry()->Rating, 4);
}

// The list over the sound server's device output, heard through a private PulseAudio server's
// null sink (one server for the program's tests).
class EntryListSoundTest : public EntryListTest {
protected:
    // Made on first use and kept until the program ends, so the tests share one server and pay for
    // its start once.
    static zvtest::PulseServer &server()
    {
        static zvtest::PulseServer instance;
        return instance;
    }
    // Called from SetUp before the module is made, which is early enough for it to find the sound
    // server's output. The variable would otherwise keep the null output, so it is removed.
    void beforeModule() override
    {
        ASSERT_TRUE(server().Ready()) << server().Error().toStdString();
        m_pulse.emplace(server().Address());
        qunsetenv("ZV_AUDIO_OUTPUT");
        TPulseAudioDeviceOutput::install();
    }
    void TearDown() override
    {
        // The base stops playback first, so the device output isn't taken away from a running
        // stream. The null output is put back last, for the tests that follow.
        EntryListTest::TearDown();
        server().StopRecording();
        TAudioEngine::setDeviceOutput(nullptr);
        m_pulse.reset();
        qputenv("ZV_AUDIO_OUTPUT", "null");
    }
    // The loudest sample of a recording, as a part of full scale.
    static double peak(const QByteArray &recording)
    {
        int loudest = 0;
        const auto *samples = reinterpret_cast<const qint16 *>(recording.constData());
        // Two bytes make one sample. Each is widened to int before its sign is dropped, because
        // 32768, the size of the lowest sample, doesn't fit in 16 bits. An empty recording gives
        // 0.
        for (qsizetype i = 0; i < recording.size() / 2; ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        return loudest / 32768.0;
    }
    // Lets time pass while events are still handled, which a plain sleep would not. The limit lies
    // a second above the time asked for, so the clock and not the limit ends the wait.
    static void listen(int milliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        trackcontrol::processUntil([&] { return waited.elapsed() >= milliseconds; }, milliseconds + 1000);
    }

    // Set up in beforeModule and reset in TearDown, so the server's address is in force only while
    // such a test runs.
    std::optional<zvtest::ScopedPulseServer> m_pulse;
};

// A rating key pressed while the track is paused (the main window hands it to the list): the
// rating is written, and the player takes the file back paused where it was without a sound;
// the resume goes on from there.
TEST_F(EntryListSoundTest, ARatingWhilePausedIsWrittenWithoutASound)
{
    // A steady tone is loud at every moment, so any stretch of it that plays by mistake will show
    // in the recording.
    const QString file = m_world.File(QStringLiteral("rate/tone.mp3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_EQ(mvtest::encodeFile(mvtest::tone(440.0, 8.0), file.toStdString(), "libmp3lame"), std::string());
    playlistOf({{file, QStringLiteral("T"), QStringLiteral("tone"), 8}});
    m_panel->ContentsTree->SelectPositions({0});
    m_panel->PlaySelected();
    ASSERT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    // Heard a while (a sound server that has had no stream before may take a moment to start).
    ASSERT_TRUE(trackcontrol::processUntil([&] {
        // Has the player bring its position up to date before it is read.
        m_module->Player()->UpdatePosition();
        return m_module->StreamPosition() > 0;
    }));
    listen(500);
    m_module->PauseResume();
    ASSERT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPaused);
    m_module->Player()->UpdatePosition();
    const qint64 pausedAt = m_module->StreamPosition();
    ASSERT_GT(pausedAt, 0);
    // The pause's own end has left the server before the listening starts.
    listen(500);

    ASSERT_TRUE(server().StartRecording());
    // Waits for the first frames, so the recorder is known to be running before the rating and
    // can't miss a sound right after it.
    ASSERT_TRUE(trackcontrol::processUntil([] { return server().RecordedFrames() > 0; }));
    m_panel->RateFiles(file, 4, true);
    // A second of what the sink played after the rating, however late the recorder runs.
    const qint64 rated = server().FrameAt(zvtest::PulseServer::Clock::now());
    ASSERT_GE(rated, 0);
    EXPECT_TRUE(trackcontrol::processUntil(
        [rated] { return server().RecordedFrames() >= rated + zvtest::PulseServer::kRate; }, 10000));
    // A hundredth of full scale is a sample value of about 328, which leaves room for faint noise
    // but not for the tone.
    EXPECT_LT(peak(server().StopRecording()), 0.01);
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPaused);
    EXPECT_EQ(taglibview::readMpeg(file).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("4"));
    EXPECT_EQ(m_module->NowPlaying().Rating, 4);
    EXPECT_TRUE(m_world.Messages.empty()) << m_world.AllTexts().toStdString();

    ASSERT_TRUE(server().StartRecording());
    m_module->PauseResume();
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    // The same recorder now hears the tone, so the silence before was real and not the mark of a
    // recording that doesn't work.
    EXPECT_TRUE(trackcontrol::processUntil([] { return peak(server().Recorded()) > 0.1; }));
    server().StopRecording();
    // From where it was paused (the tag grew in front of the sound: within a few per cent).
    m_module->Player()->UpdatePosition();
    // Allows 5% of the stream, a twentieth of its length, below the old position. Starting from
    // the beginning again would fall short of that.
    EXPECT_GT(m_module->StreamPosition(), pausedAt - m_module->StreamLength() / 20);
}

// --- files -------------------------------------------------------------------------------

// The main program renames the album's folder while its first track plays: its Rename Folder
// reaches the player as the folder's two names (the bus's FollowRenamedFile). Every entry below
// the folder, the playing file and the follower that continuous play holds ready take the new
// folder; a folder whose name only begins alike, or differs in case, keeps its own. Continuous
// play goes on to track 2 there, and Play plays it.
TEST_F(EntryListTest, AFolderRenamedUnderThePlayingAlbumIsFollowedAndContinuousPlayGoesOn)
{
    const QString album = m_world.File(QStringLiteral("music/Album"));
    const QString one =
        write(QStringLiteral("music/Album/1.mp3"), id3v23(textFrame23("TIT2", "one"), 64) + trackcontrol::encodedAudio(2.5));
    const QString two =
        write(QStringLiteral("music/Album/2.mp3"), id3v23(textFrame23("TIT2", "two"), 64) + trackcontrol::encodedAudio(3.0));
    // "music/Album" is also the start of "music/Albums", so the comparison must stop at a slash
    // and not merely at equal letters.
    const QString alike = mp3(QStringLiteral("music/Albums/3.mp3"), "A", "alike");
    const QString otherCase = mp3(QStringLiteral("music/album/4.mp3"), "A", "other case");
    TPlaylistItem *playlist = playlistOf({{one, QStringLiteral("A"), QStringLiteral("one"), 3},
                                          {two, QStringLiteral("A"), QStringLiteral("two"), 3},
                                          {alike, QStringLiteral("A"), QStringLiteral("alike"), 1},
                                          {otherCase, QStringLiteral("A"), QStringLiteral("other case"), 1}});
    // Set before playing, since it is continuous play that makes the player hold the next file
    // ready.
    m_module->Settings().Continious = true;
    m_panel->ContentsTree->SelectPositions({0});
    m_panel->PlaySelected();
    ASSERT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    // The follower has to be loaded before the rename, or the test would not show that a file
    // already held ready gets its new name.
    ASSERT_TRUE(trackcontrol::processUntil([&] { return m_module->Player()->PreloadedFile() == two; }));

    const FileOps::TItemResult renamed = FileOps::Rename(album, QStringLiteral("Album (2001)"));
    ASSERT_TRUE(renamed.Succeeded()) << renamed.Error.toStdString();
    const QString folder = renamed.Target;
    // Given the two folder names only, the module has to work out the new path of each file below
    // it.
    m_module->FollowRenamedFile(album, folder);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(0)->Filename, folder + QStringLiteral("/1.mp3"));
    EXPECT_EQ(playlist->EntryCollection.GetEntry(1)->Filename, folder + QStringLiteral("/2.mp3"));
    EXPECT_EQ(playlist->EntryCollection.GetEntry(2)->Filename, alike);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(3)->Filename, otherCase);
    EXPECT_EQ(m_module->PlayingFile(), folder + QStringLiteral("/1.mp3"));
    EXPECT_EQ(m_module->Player()->GetFileName(), folder + QStringLiteral("/1.mp3"));
    // The follower keeps its readiness and takes the new path too; with the old one the player and
    // the list would no longer name the same file.
    EXPECT_EQ(m_module->Player()->PreloadedFile(), folder + QStringLiteral("/2.mp3"));
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);

    // The first track lasts 2.5 seconds, so ten are plenty for it to end and the second to begin
    // by itself.
    EXPECT_TRUE(trackcontrol::processUntil(
        [&] { return m_module->PlayingFile() == folder + QStringLiteral("/2.mp3") && m_module->IsPlaying(); },
        10000))
        << m_module->PlayingFile().toStdString();
    EXPECT_EQ(playlist->CurrentEntry(), playlist->EntryCollection.GetEntry(1));
    EXPECT_TRUE(trackcontrol::processUntil([&] { return m_module->StreamPosition() > 0; }));

    m_module->Stop();
    // Opens the file anew by the name the player holds, so that name must be the one on disk and
    // not the old one.
    m_module->Play(m_module->Player()->GetFileName(), 0);
    EXPECT_EQ(m_module->GetPlayerState(), TPlayerBaseClass::psPlaying);
    EXPECT_EQ(m_module->PlayingFile(), folder + QStringLiteral("/2.mp3"));
    EXPECT_TRUE(m_world.Messages.empty()) << m_world.AllTexts().toStdString();
}

TEST_F(EntryListTest, ACopyLeavesTheEntriesAndRenamesOnCollision)
{
    const QString a = mp3(QStringLiteral("src/a.mp3"), "A", "a");
    const QString target = m_world.File(QStringLiteral("copies"));
    // Takes the name in the target folder, so the copy has to find another and becomes "a
    // (2).mp3".
    mp3(QStringLiteral("copies/a.mp3"), "Taken", "taken");
    TPlaylistItem *playlist = playlistOf({{a, QStringLiteral("A"), QStringLiteral("a"), 1}});
    m_panel->ContentsTree->SelectPositions({0});
    m_chosenFolder = target;
    m_panel->CopyFiles();
    // After a copy the entry still points to the original; the new file isn't taken into the list.
    EXPECT_EQ(playlist->EntryCollection.GetEntry(0)->Filename, a);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/a (2).mp3")));
    EXPECT_TRUE(m_world.Messages.empty());
}

TEST_F(EntryListTest, DeleteAsksOnceAndRemovesOnlyEntriesWhoseFileWentOrWasGone)
{
    const QString a = mp3(QStringLiteral("del/a.mp3"), "A", "a");
    const QString b = mp3(QStringLiteral("del/b.mp3"), "B", "b");
    TPlaylistItem *playlist = playlistOf(
        {{a, QStringLiteral("A"), QStringLiteral("a"), 1},
         {b, QStringLiteral("B"), QStringLiteral("b"), 1},
         {m_world.File(QStringLiteral("del/gone.mp3")), QStringLiteral("G"), QStringLiteral("g"), 1},
         {m_world.File(QStringLiteral("keep.mp3")), QStringLiteral("K"), QStringLiteral("k"), 1}});
    int asked = 0;
    bool answer = false;
    // Counts the questions and returns whatever answer holds when it is asked, so one handler
    // serves both the refusal and the consent.
    MessageService::setQuestionHandler([&](const QString &, const QString &) {
        ++asked;
        return answer;
    });
    m_panel->ContentsTree->SelectPositions({0, 1, 2});
    m_panel->DeleteFiles();
    EXPECT_EQ(asked, 1);
    // A "no" stops everything: even the entry whose file was missing from the start stays in the
    // list.
    EXPECT_EQ(playlist->EntryCount(), 4);
    EXPECT_TRUE(QFileInfo::exists(a));

    answer = true;
    m_panel->ContentsTree->SelectPositions({0, 1, 2});
    m_panel->DeleteFiles();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    // "k" has no file either, but it wasn't selected. Only selected entries may leave.
    EXPECT_EQ(titles(playlist), (QStringList{QStringLiteral("k")}));

    // Entries whose files are all gone leave without a question about no files at all.
    m_panel->ContentsTree->SelectPositions({0});
    // keep.mp3 was never written, so there is nothing to delete. The entry goes, and the count of
    // questions stays at 2.
    m_panel->DeleteFiles();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(playlist->EntryCount(), 0);
}

// The question names what would go: one file by its name, more by their number.
TEST_F(EntryListTest, DeleteAsksAboutOneFileByItsNameAndAboutMoreByTheirNumber)
{
    const QString a = mp3(QStringLiteral("ask/a.mp3"), "A", "a");
    const QString b = mp3(QStringLiteral("ask/b.mp3"), "B", "b");
    playlistOf(
        {{a, QStringLiteral("A"), QStringLiteral("a"), 1}, {b, QStringLiteral("B"), QStringLiteral("b"), 1}});
    QStringList asked;
    MessageService::setQuestionHandler([&](const QString &, const QString &text) {
        asked << text;
        // Answering no keeps both files and entries, so the second case finds the list as the
        // first did.
        return false;
    });
    const struct {
        QList<int> rows;
        const char *question;
    } cases[] = {
        {{0}, "Do you want to move a.mp3 to the trash?"},
        {{0, 1}, "Do you want to move the 2 selected files to the trash?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        m_panel->ContentsTree->SelectPositions(c.rows);
        m_panel->DeleteFiles();
        // Asking an empty list for its last element is not allowed, so a missing question has to
        // end the test here.
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last(), QLatin1String(c.question));
    }
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}

// The file commands are a locked playlist's too, and refuse it themselves: a key or a
// menu left open reaches them whatever their enabled state says.
TEST_F(EntryListTest, ALockedPlaylistsFilesAreNeitherCopiedMovedNorDeleted)
{
    const QString a = mp3(QStringLiteral("locked/a.mp3"), "A", "a");
    TPlaylistItem *playlist = playlistOf({{a, QStringLiteral("A"), QStringLiteral("a"), 1}});
    playlist->LockedState = TLockedState::lsLocked;
    m_panel->UpdateLockActions();
    const QString target = m_world.File(QStringLiteral("elsewhere"));
    QDir().mkpath(target);
    m_chosenFolder = target;
    int asked = 0;
    MessageService::setQuestionHandler([&](const QString &, const QString &) {
        ++asked;
        // Answers yes, so if a command got as far as asking, the file would really go and the
        // checks would notice.
        return true;
    });
    const struct {
        const char *what;
        // The commands are called as methods and not through their actions, which are disabled
        // while the list is locked and would never reach the check inside.
        void (TContentsEmbedPanel::*command)();
    } commands[] = {{"copy", &TContentsEmbedPanel::CopyFiles},
                    {"move", &TContentsEmbedPanel::MoveFiles},
                    {"delete", &TContentsEmbedPanel::DeleteFiles}};
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        m_panel->ContentsTree->SelectPositions({0});
        (m_panel.get()->*c.command)();
        EXPECT_TRUE(QFileInfo::exists(a));
        EXPECT_TRUE(QDir(target).isEmpty());
        EXPECT_EQ(titles(playlist), QStringList{QStringLiteral("a")});
        EXPECT_EQ(playlist->EntryCollection.GetEntry(0)->Filename, a);
    }
    // The refusal comes before the question; the user isn't asked about something that will not
    // happen.
    EXPECT_EQ(asked, 0);
}

// Next plays the entry that follows the playing one in the list as it stands now: after
// rows above it went, after it went itself, after the list was sorted (the play order
// leaves out missing files, so its places differ from the rows').
TEST_F(EntryListTest, NextPlaysWhatFollowsInTheListAsItStandsNow)
{
    QList<EntrySpec> specs;
    // Lengths that sort the list the other way round.
    for (int i = 0; i < 5; ++i)
        specs << EntrySpec{i == 1 ? m_world.File(QStringLiteral("next/gone.mp3"))
                                  : mp3(QStringLiteral("next/%1.mp3").arg(i), "A", QByteArray::number(i)),
                           QStringLiteral("A"), QString::number(i), quint32(50 - 10 * i)};
    // One situation: the row that plays, what happens to the list meanwhile, and the titles that
    // Next and Previous must then reach.
    struct Case {
        const char *what;
        int playRow;
        std::function<void()> change;
        QString next;
        QString previous;
    };
    // Returns the change as a function to be run later. The row is copied into it, because the
    // parameter is gone by then.
    const auto removeRow = [this](int row) {
        return [this, row] {
            m_panel->ContentsTree->SelectPositions({row});
            m_panel->RemoveSelectedEntries();
        };
    };
    // Row 1 has no file and is skipped. With row 0 removed the list is 1, 2, 3, 4, so around 3 lie
    // 4 and 2. With the playing row 2 removed it is 0, 1, 3, 4: next is 3, previous 0. Sorted by
    // length it is 4, 3, 2, 1, 0, and around 3 lie 2 and 4.
    const std::vector<Case> cases = {
        {"a row above went", 3, removeRow(0), QStringLiteral("4"), QStringLiteral("2")},
        {"the playing row went", 2, removeRow(2), QStringLiteral("3"), QStringLiteral("0")},
        {"sorted by length", 3,
         [this] {
             // Shortest first; the list remembers its last sort, and a second click turns it round.
             const int column = m_panel->Model->ColumnOfTag(ContentsColumn::Length);
             m_panel->SortByColumn(column);
             if (titles(m_module->SelectedPlaylist()).first() != QStringLiteral("4"))
                 m_panel->SortByColumn(column);
         },
         QStringLiteral("2"), QStringLiteral("4")},
    };
    for (const bool forwards : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (forwards ? ", next" : ", previous"));
            // A new playlist for each run, since the changes before have removed or reordered the
            // entries of the old one. The name differs as well, by case and direction.
            TPlaylistItem *playlist =
                playlistOf(specs, QString::fromLatin1(c.what) + QString::number(forwards));
            loadStandardColumns();
            m_panel->ContentsTree->SelectPositions({c.playRow});
            m_panel->PlaySelected();
            // The change must come while this playlist plays, so it has to be the active one
            // first.
            ASSERT_EQ(m_module->ActivePlaylist(), playlist);
            c.change();
            if (forwards)
                m_module->Next();
            else
                m_module->Previous();
            ASSERT_NE(playlist->CurrentEntry(), nullptr);
            EXPECT_EQ(playlist->CurrentEntry()->Title, forwards ? c.next : c.previous);
            // The current entry and the loaded file must agree, so the player has really gone
            // there and not just moved the mark.
            EXPECT_EQ(m_module->PlayingFile(), playlist->CurrentEntry()->Filename);
        }
    }
}

// --- export ------------------------------------------------------------------------------

TEST_F(EntryListTest, ExportWithoutSelectionWritesEveryEntryAsArtistAndTitle)
{
    const QString a = mp3(QStringLiteral("e/a.mp3"), "A", "a");
    playlistOf({{a, QStringLiteral("Band"), QStringLiteral("Song"), 200},
                {QStringLiteral("/n/b.mp3"), QString(), QStringLiteral("Alone"), 100},
                {QStringLiteral("/n/c.mp3"), QStringLiteral("Only"), QString(), 50}});
    // No creator is set yet, so the export can only tell the user so.
    m_panel->ExportPlaylist();
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("not available yet")));

    ExportRecord record;
    // The creator keeps a reference to the local record. TearDown removes it, so no later test can
    // call it with the record gone.
    TContentsEmbedPanel::SetPlaylistExportCreator(
        [&](QWidget *) { return std::make_unique<FakeExportDialog>(&record); });
    m_panel->ExportPlaylist();
    EXPECT_EQ(record.writers, 1);
    // Nothing is selected, so all three entries go out, also the two whose files don't exist.
    ASSERT_EQ(record.entries.size(), 3);
    EXPECT_EQ(record.entries.at(0).FileName, a);
    EXPECT_EQ(record.entries.at(0).Title, QStringLiteral("Band - Song"));
    EXPECT_EQ(record.entries.at(0).Length, 200);
    // Without an artist the title stands alone, with no dash before it. Without a title the dash
    // stays, which gives "Only - ".
    EXPECT_EQ(record.entries.at(1).Title, QStringLiteral("Alone"));
    EXPECT_EQ(record.entries.at(2).Title, QStringLiteral("Only - "));
    EXPECT_EQ(record.saved, (QStringList{QStringLiteral("/tmp/exported/party.pls")}));
    // The type and the folder chosen are kept in the settings, where the next export can find
    // them.
    EXPECT_EQ(m_module->Settings().ExportType, 1);
    EXPECT_EQ(m_module->Settings().LastExportPath, QStringLiteral("/tmp/exported"));
}

} // namespace
