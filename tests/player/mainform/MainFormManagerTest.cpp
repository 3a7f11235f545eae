// The main window with the real playlist manager, as the program hosts it: the cover
// falls back to the active playlist's picture, the entry list's grid lines follow
// the settings, the manager starts in its stored window state, and Shift+B moves
// through the subtracks of the playing mix.

#include "MainFormSupport.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenSettings.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"
#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/ContentsEmbedPanel.h"
#include "player/gui/OrsenProgram.h"
#include "player/gui/OrsenStartup.h"
#include "player/gui/PlaylistManagerForm.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"

#include "player/subtracks/SubtracksSupport.h"
#include "player/trackcontrol/TrackControlFixtures.h"
#include "tageditor/TagLibView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Sets up a world with its own store, settings, columns and language, and makes each main form
// create a real playlist manager. The order matters: settings and store files have to be written
// before a window is constructed, because its data module starts from them, and they are read back
// after the window is gone.
class MainFormManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_world.SetStorePath(QStringLiteral("data/store.ops"));
        // The manager's entry list reads the shipped column file.
        QDir().mkpath(m_world.Resources() + QStringLiteral("/columns"));
        // The column file lies in a folder beside the one of the built base skin. It has to be
        // copied before a test constructs a window, since the manager is made along with it.
        ASSERT_TRUE(QFile::copy(QFileInfo(mainformtest::builtBaseSkin()).absolutePath() +
                                    QStringLiteral("/../columns/orsencolumns.xml"),
                                m_world.Resources() + QStringLiteral("/columns/orsencolumns.xml")));
        m_language = TTranslationEngine::Create();
        m_language->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
        // Creators() returns a reference to shared state, so a copy is kept here and TearDown puts
        // it back for the tests that follow.
        m_saved = TOrsenMainForm::Creators();
        TOrsenMainForm::Creators().PlaylistManager = [](TOrsenMainForm &owner) -> QWidget * {
            // The main form is the manager's parent and deletes it. The manager works on the
            // form's data module, which therefore has to exist when this creator runs.
            auto *manager = new TPlaylistManagerForm(*owner.DataModule(), &owner);
            manager->BuildPlaylistTree();
            manager->HidePluginsButton();
            return manager;
        };
    }
    void TearDown() override
    {
        TOrsenMainForm::Creators() = m_saved;
        m_language->LoadLanguageFile(QString());
    }

    // The settings file a previous run left.
    void writeSettings(const std::function<void(TOrsenSettings &)> &change)
    {
        TOrsenSettings settings;
        // Starting from the defaults, a test names just the settings it cares about.
        settings.SetDefaults();
        change(settings);
        QDir().mkpath(m_world.DataFolder());
        WriteStore(m_world.SettingsFile(), settings);
    }

    // A picture file of one colour.
    QString writePicture(const QString &name, const QColor &colour)
    {
        // A single colour survives scaling, so one pixel of the shown cover is enough to tell
        // which file it came from.
        QImage picture(QSize(100, 100), QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = m_world.File(name);
        EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // The store of a previous run: the active playlist "Mine" with the file as its first
    // entry, of that length in seconds (0: never known).
    void storeWithTheFirstEntry(const QString &file, quint32 length)
    {
        // Writes both files a start needs: the store with the playlist, and the settings that name
        // it as the active one. Without the name in the settings the window would have no reason
        // to open with "Mine".
        TPlaylistHandler store;
        TPlaylistItem *mine = store.PlaylistCollection.Add(QStringLiteral("Mine"), QString(), QString());
        mine->AddEntry(file, QStringLiteral("Band"), QStringLiteral("Song"), QString(), QString(), QString(),
                       QString(), QString(), quint8(4), 0, length, quint32(128), QString(), quint32(0));
        QDir().mkpath(m_world.File(QStringLiteral("data")));
        WriteStore(m_world.SetStorePath(QStringLiteral("data/store.ops")), store);
        writeSettings([](TOrsenSettings &s) { s.ActivePlaylistName = QStringLiteral("Mine"); });
    }

    // The files as entries of the active playlist, each of that length in seconds.
    static void appendEntries(TOrsenDataModule &module, const QStringList &files, quint32 length)
    {
        // Appended in list order, so in a playlist that was empty the first file gets index 0,
        // which the tests then pass to PlayEntryAt.
        for (const QString &file : files) {
            TOrsenEntryValues values;
            values.FileName = file;
            values.Length = length;
            module.AddEntryValues(module.ActivePlaylist(), values, false);
        }
    }

    static TPlaylistManagerForm *managerOf(const TOrsenMainForm &window)
    {
        // Null if the window has no manager or one of another type, so callers assert on the
        // result before using it.
        return dynamic_cast<TPlaylistManagerForm *>(window.FindPlaylistManager());
    }

    // The cover as the user sees it.
    static QImage cover(const TOrsenMainForm &window) { return window.APICImage->grab().toImage(); }
    // The centre is used because a picture that does not fill the label leaves margins at its
    // edges.
    static QColor coverCentre(const TOrsenMainForm &window)
    {
        const QImage shown = cover(window);
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }

    // Declared first and so destroyed last: the files stay until the other members are gone.
    mainformtest::SkinnedWorld m_world;
    // Held for the whole test, so the engine and its loaded language live at least as long as the
    // windows made in the test body.
    std::shared_ptr<TTranslationEngine> m_language;
    TOrsenWindowCreators m_saved;
};

// The 54 bytes that open a 24-bit BMP of that size.
QByteArray bmpHeader(int width, int height)
{
    QByteArray bytes;
    // Writes the lowest byte first, as BMP wants it: put(54, 4) appends 36 00 00 00 in
    // hexadecimal.
    const auto put = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    };
    bytes.append("BM");
    // The size of the whole file. Rows in a BMP are padded to multiples of four bytes; this sum
    // has no padding, which is right for a width of 8000, where a row takes 24000 bytes.
    put(54 + quint32(width) * quint32(height) * 3, 4);
    put(0, 4);
    // Pixel data would begin after the 14 bytes of the file header and the 40 of the info header
    // that starts on the next line.
    put(54, 4);
    put(40, 4);
    put(quint32(width), 4);
    put(quint32(height), 4);
    put(1, 2);
    put(24, 2);
    // Zero means uncompressed, and for uncompressed pixels the image size that follows may be zero
    // too.
    put(0, 4);
    put(0, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return bytes;
}

// Allows each channel to be off by 2, as scaling and painting may round: 253 passes for 255, 252
// does not. Alpha is not compared.
bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// The cover is taken from the first source that gives a picture: the track, the active playlist,
// the user's own image, then the no-picture image. A file that is missing or cannot be read counts
// as no picture, so the search goes on.
TEST_F(MainFormManagerTest, TheCoverFallsFromTheTrackToThePlaylistToTheOwnImageToNoPicture)
{
    const QString trackPicture = writePicture(QStringLiteral("track.png"), Qt::red);
    const QString playlistPicture = writePicture(QStringLiteral("playlist.png"), Qt::blue);
    const QString ownImage = writePicture(QStringLiteral("own.png"), Qt::green);
    const QString broken = m_world.File(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(zvtest::writeAll(broken, "not a picture at all"));

    mainformtest::FakeEngineForm window;
    window.show();
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    TOrsenDataModule *module = window.DataModule();
    // RowOf gives a negative number for a playlist that is not in the tree.
    const int activeRow = manager->RowOf(module->ActivePlaylist()->ID());
    ASSERT_GE(activeRow, 0);
    // The picture commands work on the selected playlist, so the active one has to be selected for
    // its picture to become the cover.
    manager->SelectRow(activeRow);
    // Answers in place of a file dialog, which would otherwise wait for the user.
    manager->SetPictureChooser([playlistPicture](const QString &) { return playlistPicture; });
    window.ShowNoPicture();
    // Taken before the cases run, as the reference for the last one, which has no colour of its
    // own to look for.
    const QImage noPicture = cover(window);

    struct Case {
        const char *name;
        QString track;
        bool playlistPicture;
        bool useOwnImage;
        QColor expected; // invalid: the no-picture image
    };
    // The first case offers all three pictures and red must win; each later case takes away or
    // spoils a source. The fourth turns the own image off as well, so blue cannot be explained by
    // it.
    const Case cases[] = {
        {"the track's picture first", trackPicture, true, true, Qt::red},
        {"the playlist's picture without one", QString(), true, true, Qt::blue},
        {"a track picture that does not load", broken, true, true, Qt::blue},
        {"a track picture that is gone", m_world.File(QStringLiteral("gone.png")), true, false, Qt::blue},
        {"the own image without either", QString(), false, true, Qt::green},
        {"the no-picture image at last", QString(), false, false, QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.playlistPicture)
            manager->AddReplacePicture();
        else
            manager->RemovePicture();
        // Makes sure the manager's command reached the active playlist before the cover is judged
        // by it.
        ASSERT_EQ(module->ActivePlaylist()->PictureFilename, c.playlistPicture ? playlistPicture : QString());
        module->Settings().UseOwnImage = c.useOwnImage;
        // The path is set in all cases, so UseOwnImage alone decides whether the green picture may
        // show.
        module->Settings().OwnImagePath = ownImage;
        window.Track.FileName = m_world.File(QStringLiteral("song.mp3"));
        window.Track.PictureFile = c.track;

        window.ShowTrackInfo();

        if (c.expected.isValid())
            EXPECT_TRUE(sameColour(coverCentre(window), c.expected))
                << coverCentre(window).name().toStdString();
        else
            EXPECT_EQ(cover(window), noPicture);
    }
}

// Applying the settings and changing the skin both set the cover anew. With a track shown they
// must go through the same order as ShowTrackInfo and not fall straight to the own image.
TEST_F(MainFormManagerTest, ThePlaylistsPictureOutlastsTheSettingsAndASkinChange)
{
    const QString playlistPicture = writePicture(QStringLiteral("playlist.png"), Qt::blue);
    const QString ownImage = writePicture(QStringLiteral("own.png"), Qt::green);
    mainformtest::FakeEngineForm window;
    window.show();
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    TOrsenDataModule *module = window.DataModule();
    manager->SelectRow(manager->RowOf(module->ActivePlaylist()->ID()));
    manager->SetPictureChooser([playlistPicture](const QString &) { return playlistPicture; });
    manager->AddReplacePicture();
    // A green own image is kept available throughout, so a wrong choice shows up as green instead
    // of blue.
    module->Settings().UseOwnImage = true;
    module->Settings().OwnImagePath = ownImage;

    // Nothing shown yet: the settings give the own image.
    window.ApplySettingsToWindows();
    EXPECT_TRUE(sameColour(coverCentre(window), Qt::green)) << coverCentre(window).name().toStdString();

    // The track has a file name but no picture of its own, so from here on the playlist's blue
    // picture is the right cover.
    window.Track.FileName = m_world.File(QStringLiteral("song.mp3"));
    window.ShowTrackInfo();
    ASSERT_TRUE(sameColour(coverCentre(window), Qt::blue)) << coverCentre(window).name().toStdString();
    // The preferences closed with OK, then another skin: the same track keeps its cover.
    window.ApplySettingsToWindows();
    EXPECT_TRUE(sameColour(coverCentre(window), Qt::blue)) << coverCentre(window).name().toStdString();
    // Loading the base skin once more is enough here: it runs the whole skin change without a
    // second skin file.
    ASSERT_TRUE(window.ApplySkin(m_world.BaseSkin()));
    EXPECT_TRUE(sameColour(coverCentre(window), Qt::blue)) << coverCentre(window).name().toStdString();
}

TEST_F(MainFormManagerTest, AnOversizedPlaylistPictureGivesNoCover)
{
    // A header over the manager's limit of pixels (and no pixels behind it): no
    // thumbnail, so the own image shows.
    const QString huge = m_world.File(QStringLiteral("huge.bmp"));
    // The header promises 8000 x 6000, that is 48 million pixels, while the file holds just its 54
    // bytes. The limit must therefore be applied to the size in the header.
    ASSERT_TRUE(zvtest::writeAll(huge, bmpHeader(8000, 6000)));
    const QString ownImage = writePicture(QStringLiteral("own.png"), Qt::green);
    mainformtest::FakeEngineForm window;
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    TOrsenDataModule *module = window.DataModule();
    manager->SelectRow(manager->RowOf(module->ActivePlaylist()->ID()));
    manager->SetPictureChooser([huge](const QString &) { return huge; });
    manager->AddReplacePicture();
    // The playlist does keep the file name, so the green cover below comes from the refused
    // picture and not from a missing one.
    ASSERT_EQ(module->ActivePlaylist()->PictureFilename, huge);
    module->Settings().UseOwnImage = true;
    module->Settings().OwnImagePath = ownImage;

    window.ShowTrackInfo();

    EXPECT_TRUE(sameColour(coverCentre(window), Qt::green)) << coverCentre(window).name().toStdString();
}

// How many pixels of the line just above the row's bottom edge have the grid colour.
int gridPixels(TCLVDragVirtualStringTree *tree, int row)
{
    // Column 0 is enough to find the height, since all cells of a row share their bottom edge; the
    // loop then walks the full width. The rectangle is used directly as image coordinates, which
    // holds at a device pixel ratio of 1.
    const QRect rect = tree->visualRect(tree->model()->index(row, 0));
    const QImage shown = tree->viewport()->grab().toImage();
    const QColor grid = tree->palette().color(QPalette::Button);
    int count = 0;
    // The comparison is exact, so pixels blended with text or another colour are not counted.
    for (int x = 0; x < shown.width(); ++x)
        count += shown.pixelColor(x, rect.bottom()) == grid ? 1 : 0;
    return count;
}

TEST_F(MainFormManagerTest, TheEntryListShowsGridLinesExactlyWhenTheSettingSaysSo)
{
    // The manager has to be visible as well, or there would be no laid-out list to measure.
    writeSettings([](TOrsenSettings &s) {
        s.ShowLines = true;
        s.PlaylistManager = true;
    });
    mainformtest::FakeEngineForm window;
    window.show();
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    TOrsenDataModule *module = window.DataModule();
    for (const char *name : {"one.mp3", "two.mp3", "three.mp3"}) {
        TOrsenEntryValues values;
        values.FileName = m_world.File(QLatin1String(name));
        module->AddEntryValues(module->ActivePlaylist(), values, false);
    }
    // Selecting the playlist fills the entry list, which the row count confirms.
    manager->SelectRow(manager->RowOf(module->ActivePlaylist()->ID()));
    TCLVDragVirtualStringTree *tree = manager->ContentsEmbedPanel->ContentsTree;
    ASSERT_EQ(tree->model()->rowCount(), 3);
    // A selected row would be painted in its highlight, which could hide the line being counted.
    tree->clearSelection();
    manager->resize(900, 500);
    // Lets the new size reach the list before its width is read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(manager->isVisible());
    const int width = tree->viewport()->width();

    EXPECT_TRUE(tree->HorizontalGridLines());
    // Asks for more than three quarters of the width, not all of it: in a list 600 pixels wide, at
    // least 451 must have the grid colour.
    EXPECT_GT(gridPixels(tree, 1), width * 3 / 4);
    EXPECT_GT(gridPixels(tree, 2), width * 3 / 4);

    // The preferences turned them off.
    module->Settings().ShowLines = false;
    // Called after each change of the setting, since this is what carries it to the open list.
    window.ApplySettingsToWindows();
    EXPECT_FALSE(tree->HorizontalGridLines());
    EXPECT_EQ(gridPixels(tree, 1), 0);

    module->Settings().ShowLines = true;
    window.ApplySettingsToWindows();
    EXPECT_GT(gridPixels(tree, 1), width * 3 / 4);
}

// A stored minimised state means shown but minimised, which must not be mistaken for the user
// minimising the manager, as that hides it. The fourth case stores the same state with the manager
// off: it stays hidden, and no window state applies.
TEST_F(MainFormManagerTest, TheManagerStartsInItsStoredWindowState)
{
    struct Case {
        quint8 stored;
        bool shown;
        bool minimised;
        bool maximised;
    };
    for (const Case &c : {Case{wsNormal, true, false, false}, Case{wsMinimized, true, true, false},
                          Case{wsMaximized, true, false, true}, Case{wsMinimized, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.stored) << (c.shown ? " shown" : " hidden"));
        writeSettings([&c](TOrsenSettings &s) {
            s.PlaylistManager = c.shown;
            s.PLMWindowState = c.stored;
        });
        {
            // The window lives in an inner block, so it is destroyed and its settings are saved
            // before the file is read again below.
            mainformtest::FakeEngineForm window;
            window.show();
            QCoreApplication::processEvents();
            TPlaylistManagerForm *manager = managerOf(window);
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(manager->isVisible(), c.shown);
            EXPECT_EQ(manager->isMinimized(), c.minimised);
            EXPECT_EQ(manager->isMaximized(), c.maximised);
            EXPECT_EQ(window.PLMDIBButton->Down(), c.shown);
            // Opening minimised must leave this setting alone, or the next start would not show
            // the manager.
            EXPECT_EQ(window.DataModule()->Settings().PlaylistManager, c.shown);
            // The state is compared for a shown manager only, because a hidden one has no state
            // the user could see.
            if (c.shown)
                EXPECT_EQ(manager->WindowState(), int(c.stored));
        }
        // What the run saved starts the next one the same way.
        TOrsenSettings saved;
        ReadStore(m_world.SettingsFile(), saved);
        EXPECT_EQ(saved.PlaylistManager, c.shown);
        if (c.shown)
            EXPECT_EQ(saved.PLMWindowState, c.stored);
    }
}

// Equal corners for both windows mean that nobody has placed them yet, whatever the numbers: 0,0
// twice and 120,80 twice both lead to a place beside the player. With 100,200 against 0,0 the
// stored corner is used as it is.
TEST_F(MainFormManagerTest, AtFirstTheManagerOpensBesideThePlayerAndLaterWhereItWasLeft)
{
    struct Case {
        int plmLeft, plmTop, mainLeft, mainTop;
        bool beside;
    };
    // Both at one corner (the first start's defaults) vs. places the user chose (within the
    // screen, clear of the player).
    for (const Case &c :
         {Case{0, 0, 0, 0, true}, Case{120, 80, 120, 80, true}, Case{100, 200, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.plmLeft << "," << c.plmTop);
        writeSettings([&c](TOrsenSettings &s) {
            s.PlaylistManager = true;
            s.PLMLeft = c.plmLeft;
            s.PLMTop = c.plmTop;
            s.MainFormLeft = c.mainLeft;
            s.MainFormTop = c.mainTop;
        });
        // Made anew for each case, after the settings were written, because the stored places are
        // used at the start.
        mainformtest::FakeEngineForm window;
        window.show();
        QCoreApplication::processEvents();
        TPlaylistManagerForm *manager = managerOf(window);
        ASSERT_NE(manager, nullptr);
        if (c.beside) {
            // To the right of the player, or below it where the screen has no room at the right.
            const QRect player = window.frameGeometry();
            const QRect placed = manager->frameGeometry();
            EXPECT_FALSE(placed.intersects(player));
            // QRect::right() is the last column inside the rectangle, so the next free one is
            // right() + 1. A player at x 0 and 300 wide has right() 299, and the manager starts at
            // 300.
            const bool right = placed.topLeft() == QPoint(player.right() + 1, player.top());
            // The same holds for bottom(). Only the top is checked here, as the left edge may have
            // to move to keep the manager on the screen.
            const bool below = placed.top() == player.bottom() + 1;
            EXPECT_TRUE(right || below) << placed.x() << "," << placed.y() << " beside " << player.x() << ","
                                        << player.y() << " " << player.width() << "x" << player.height();
            // Wherever it is put, the whole frame has to fit into the part of the screen left free
            // for windows.
            EXPECT_TRUE(manager->screen()->availableGeometry().contains(placed));
        } else {
            // The stored corner is the frame's, as the window gives it back at exit.
            EXPECT_EQ(manager->frameGeometry().topLeft(), QPoint(c.plmLeft, c.plmTop));
        }
    }
}

TEST_F(MainFormManagerTest, TheUsersMinimiseStillHidesTheManager)
{
    // Starts from the stored minimised state on purpose, so the test covers both kinds of
    // minimising: the start's, which leaves the manager shown, and the user's, which hides it.
    writeSettings([](TOrsenSettings &s) {
        s.PlaylistManager = true;
        s.PLMWindowState = wsMinimized;
    });
    mainformtest::FakeEngineForm window;
    window.show();
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->isMinimized());
    // Restored by the user: settings applied again (the preferences' OK) and the
    // button's hide and show keep it so.
    manager->showNormal();
    // The stored state belongs to the start alone; applying the settings again must not minimise a
    // manager the user has restored.
    window.ApplySettingsToWindows();
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(manager->isMinimized());
    // The first trigger hides the manager and the second shows it; the check in between makes sure
    // that both took effect.
    window.actPLMWrapper->trigger();
    ASSERT_FALSE(manager->isVisible());
    window.actPLMWrapper->trigger();
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(manager->isMinimized());
    // Minimised by the user (the window manager sets the state): hidden, the button up.
    manager->setWindowState(Qt::WindowMinimized);
    // Now the manager, its button and the setting all go to off together, whereas the stored
    // minimised state left them on.
    EXPECT_FALSE(manager->isVisible());
    EXPECT_FALSE(window.PLMDIBButton->Down());
    EXPECT_FALSE(window.DataModule()->Settings().PlaylistManager);
}

// The program's own start shows its questions in a box: Remove on a playlist card asks,
// and Yes removes the playlist (an unasked question would be answered No).
TEST_F(MainFormManagerTest, ThePlayersStartAsksInABoxAndYesRemovesThePlaylist)
{
    TPlaylistHandler store;
    // Two playlists, so the end of the test can tell that the chosen one went and the other
    // stayed.
    store.PlaylistCollection.Add(QStringLiteral("Mine"), QString(), QString());
    store.PlaylistCollection.Add(QStringLiteral("Other"), QString(), QString());
    QDir().mkpath(m_world.File(QStringLiteral("data")));
    const QString storeFile = m_world.SetStorePath(QStringLiteral("data/store.ops"));
    WriteStore(storeFile, store);
    writeSettings([](TOrsenSettings &s) { s.PlaylistManager = true; });
    // The start's guard listens in a folder of this test's own.
    QTemporaryDir runtime;
    // The old value is kept, because the change would otherwise reach all later tests in this
    // process.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Must be unset before OrsenMain runs, so that the question comes up as a real box for the
    // poll to answer.
    qunsetenv("ZV_NO_MESSAGE_BOXES");

    // The callbacks write to these three by reference, which works because OrsenMain does not
    // return until the program's loop has ended.
    QString asked;
    bool removed = false;
    bool selected = false;
    QTimer poll;
    // Runs in two phases. Until the manager is visible it just waits; then it selects the playlist
    // and schedules the removal once; from then on each tick looks for a box to answer.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<TOrsenMainForm *>(TOrsenStartup::MainWindow());
        // The main window does not exist for the first ticks, so the manager is looked up again
        // each time and may be null.
        TPlaylistManagerForm *manager = window ? managerOf(*window) : nullptr;
        if (!selected) {
            if (!manager || !manager->isVisible())
                return;
            // Set before anything else happens, so that no later tick can start a second removal.
            selected = true;
            TOrsenDataModule *module = window->DataModule();
            // The ID is kept instead of the row, since the ID can still be looked up after the
            // removal, when it must no longer be found.
            const QUuid mine =
                module->PlaylistHandler()
                    .PlaylistCollection.GetItem(module->PlaylistIndexOf(QStringLiteral("Mine")))
                    ->ID();
            manager->SelectRow(manager->RowOf(mine));
            // Asks in a box with a loop of its own: this timer runs on in it.
            QTimer::singleShot(0, manager, [manager, window, &removed, mine] {
                // Returns only after the box has been answered, so the outcome can be read
                // straight away.
                manager->DeleteSelectedPlaylist();
                // Both the tree and the collection behind it must have lost the playlist.
                removed = manager->RowOf(mine) < 0 &&
                          window->DataModule()->PlaylistIndexOf(QStringLiteral("Mine")) < 0;
                // Closing the player ends the program's loop, and with it OrsenMain.
                window->close();
            });
            return;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            // The object name keeps the poll from answering some other message box.
            if (box && box->isVisible() && box->objectName() == QLatin1String("MessageBox")) {
                asked = box->text();
                // The click ends the box's own loop and lets DeleteSelectedPlaylist go on.
                box->button(QMessageBox::Yes)->click();
            }
        }
    });
    poll.start(50);
    // After a minute all windows are closed, so a start that hangs ends in failed checks and not
    // in a test that never returns.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            top->close();
    });
    stuck.start(60000);
    TOrsenHost host;
    const int code = OrsenMain(host);
    poll.stop();
    // Presenter and question handler are shared by the process, so they are reset to keep the
    // boxes out of later tests.
    MessageService::setPresenter({});
    MessageService::setQuestionHandler({});
    qputenv("XDG_RUNTIME_DIR", savedRuntime);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(asked, QStringLiteral("Do you want to remove the selected playlist?"));
    EXPECT_TRUE(removed);
    // Reads the store from disk, as the removal has to be saved and not just made in memory.
    TPlaylistHandler saved;
    ReadStore(storeFile, saved);
    EXPECT_LT(saved.PlaylistCollection.IndexOfName(QStringLiteral("Mine")), 0);
    EXPECT_GE(saved.PlaylistCollection.IndexOfName(QStringLiteral("Other")), 0);
}

// A start that cannot go on says why in a box, not only on standard error.
TEST_F(MainFormManagerTest, WithoutTheBaseSkinThePlayersStartSaysSoInABox)
{
    // The start's first requirement is taken away before OrsenMain is called; SetUp has put the
    // rest in place.
    ASSERT_TRUE(QFile::remove(m_world.BaseSkin()));
    QTemporaryDir runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("ZV_NO_MESSAGE_BOXES");
    // The boxes come after the standard-error line, which a handler would replace.
    MessageService::setHandler({});
    // Keeps the text of the box, as the box itself is gone by the time OrsenMain returns.
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&shown] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (box && box->isVisible() && box->objectName() == QLatin1String("MessageBox")) {
                shown = box->text();
                // Without this click the box's loop would go on and OrsenMain would not return.
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    poll.start(50);
    TOrsenHost host;
    const int code = OrsenMain(host);
    poll.stop();
    MessageService::setPresenter({});
    MessageService::setQuestionHandler({});
    qputenv("XDG_RUNTIME_DIR", savedRuntime);

    EXPECT_NE(code, 0);
    EXPECT_EQ(shown, QStringLiteral("Main Skin not found. Orsen could not be started."));
    // The start must give up before a data module exists, as that would leave a settings file
    // behind.
    EXPECT_FALSE(QFileInfo::exists(m_world.SettingsFile()));
}

// Closing the player with the manager open keeps the manager for the next start: the
// application's quit, which closes every window left, is not the user closing it.
TEST_F(MainFormManagerTest, TheManagerOpenAtTheCloseOpensAtTheNextStart)
{
    // The manager starts hidden, so the true read back later can come only from opening it in this
    // run.
    writeSettings([](TOrsenSettings &s) { s.PlaylistManager = false; });
    {
        // The inner block ends this player's life before the settings are read and the second
        // player is made.
        mainformtest::FakeEngineForm window;
        window.show();
        TPlaylistManagerForm *manager = managerOf(window);
        ASSERT_NE(manager, nullptr);
        window.actPLMWrapper->trigger();
        ASSERT_TRUE(manager->isVisible());
        // As the program runs: in its loop, which the last closed window ends.
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        // If closing the player does not end the loop, this does after a minute, with exit code 1
        // so that the check on exec() fails.
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stuck.start(60000);
        ASSERT_EQ(QApplication::exec(), 0) << "the closed player did not end the loop";
    }
    TOrsenSettings saved;
    // Looked at before the second start, so that a wrong value can be told apart from a manager
    // that ignores a right one.
    ReadStore(m_world.SettingsFile(), saved);
    EXPECT_TRUE(saved.PlaylistManager);

    // No settings are written in between: this window starts from what the first one saved.
    mainformtest::FakeEngineForm again;
    again.show();
    QCoreApplication::processEvents();
    ASSERT_NE(managerOf(again), nullptr);
    EXPECT_TRUE(managerOf(again)->isVisible());
}

// A restart with a full active playlist shows its first entry at once (title, time,
// rating), without playing it.
TEST_F(MainFormManagerTest, TheFirstShowPreloadsTheActivePlaylistsFirstEntry)
{
    using namespace mp3fixture;
    // The real main form is used here instead of the fake engine's, with a file that holds three
    // seconds of audio and tags for title, artist and rating.
    const QString first = m_world.File(QStringLiteral("music/first.mp3"));
    QDir().mkpath(QFileInfo(first).path());
    ASSERT_TRUE(zvtest::writeAll(first, id3v23(textFrame23("TIT2", "Song") + textFrame23("TPE1", "Band") +
                                                   txxxFrame23("#Zelvar2 Rating", "4"),
                                               256) +
                                            trackcontrol::encodedAudio(3.0)));
    // The stored length of 3 seconds matches the audio, so the time shown is the same from either
    // source.
    storeWithTheFirstEntry(first, 3);

    TOrsenMainForm window;
    window.show();
    TOrsenDataModule *module = window.DataModule();
    ASSERT_EQ(module->ActivePlaylist()->DisplayName, QStringLiteral("Mine"));
    EXPECT_EQ(window.ArtistLabel->text(), QStringLiteral("Band"));
    EXPECT_EQ(window.TitleLabel->text(), QStringLiteral("Song"));
    // The time left comes first, then the total: nothing has been played, so both are three
    // seconds.
    EXPECT_EQ(window.PlayerTimeLabel->text(), QStringLiteral("-00:03/00:03"));
    EXPECT_EQ(window.RatingShown(), 4);
    // The entry counts as the current file although nothing plays; title, rating and the selected
    // row rely on the same preloaded entry.
    EXPECT_EQ(module->PlayingFile(), first);
    EXPECT_FALSE(module->IsPlaying());
    EXPECT_EQ(module->ActivePlaylist()->CurrentEntry(),
              module->ActivePlaylist()->EntryCollection.GetEntry(0));
    EXPECT_EQ(managerOf(window)->ContentsEmbedPanel->ContentsTree->SelectedPositions(), QList<int>{0});
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

// An entry whose length was never known shows the length its file's tags read.
TEST_F(MainFormManagerTest, TheFirstShowGivesAnEntryWithoutALengthItsFilesLength)
{
    const QString first = m_world.File(QStringLiteral("music/first.mp3"));
    QDir().mkpath(QFileInfo(first).path());
    // The file has no title or artist frames, just five seconds of audio, so the length has to be
    // read from the file itself.
    ASSERT_TRUE(zvtest::writeAll(first, trackcontrol::encodedAudio(5.0)));
    // A stored length of 0 stands for unknown, and must not be shown as 00:00.
    storeWithTheFirstEntry(first, 0);

    TOrsenMainForm window;
    window.show();
    EXPECT_EQ(window.DataModule()->PlayingFile(), first);
    EXPECT_EQ(window.PlayerTimeLabel->text(), QStringLiteral("-00:05/00:05"));
    EXPECT_FALSE(window.DataModule()->IsPlaying());
}

TEST_F(MainFormManagerTest, ShiftBMovesToTheNextSubtrackOfThePlayingMix)
{
    using namespace mp3fixture;
    // The numbers after the texts are the length in seconds and the rating. The three subtracks
    // thus start at 0, 3 and 6 seconds, well within the 12 seconds of audio.
    const QString mix = subtrackstest::mixXml({{"First DJ", "Opening", "", 3, 1},
                                               {"Second DJ", "Closing", "Dub", 3, 2},
                                               {"Third DJ", "End", "", 3, 3}});
    const QString mixFile = m_world.File(QStringLiteral("music/mix.mp3"));
    const QString nextFile = m_world.File(QStringLiteral("music/next.mp3"));
    QDir().mkpath(QFileInfo(mixFile).path());
    ASSERT_TRUE(
        zvtest::writeAll(mixFile, id3v23(textFrame23("TIT2", "Whole") + textFrame23("TPE1", "The DJ") +
                                             txxxFrame23("#Zelvar2 MixTag", mix.toLatin1()),
                                         256) +
                                      trackcontrol::encodedAudio(12.0)));
    // A second file follows in the playlist, so a jump to the next entry instead of the next
    // subtrack would be noticed.
    ASSERT_TRUE(zvtest::writeAll(nextFile,
                                 id3v23(textFrame23("TIT2", "Next"), 256) + trackcontrol::encodedAudio(2.0)));

    TOrsenMainForm window;
    window.show();
    TPlaylistManagerForm *manager = managerOf(window);
    ASSERT_NE(manager, nullptr);
    TOrsenDataModule *module = window.DataModule();
    TPlaylistItem *playlist = module->ActivePlaylist();
    appendEntries(*module, {mixFile, nextFile}, 12);
    module->PlayEntryAt(0);
    // Playing starts while events are processed, so the test waits for it, up to 20 seconds,
    // instead of checking at once.
    ASSERT_TRUE(trackcontrol::processUntil([module] { return module->IsPlaying(); }, 20000));
    ASSERT_EQ(module->PlayingFile(), mixFile);
    // The first subtrack has to be on display before the key is pressed, or the move to the second
    // could not be told from a late first update.
    ASSERT_TRUE(trackcontrol::processUntil([&window] { return window.LastSubtrackShown() == 0; }, 20000));
    EXPECT_EQ(window.ArtistLabel->text(), QStringLiteral("First DJ"));

    QTest::keyClick(&window, Qt::Key_B, Qt::ShiftModifier);

    // The same file plays on, from the second subtrack.
    EXPECT_TRUE(trackcontrol::processUntil([&window] { return window.LastSubtrackShown() == 1; }, 20000))
        << window.LastSubtrackShown();
    EXPECT_EQ(window.ArtistLabel->text(), QStringLiteral("Second DJ"));
    // The rating shown is the subtrack's own, 2, and not one of the whole file.
    EXPECT_EQ(window.RatingShown(), 2);
    EXPECT_EQ(module->PlayingFile(), mixFile);
    // The second subtrack runs from second 3 to second 6. The lower limit is one less, to allow
    // for a position slightly before its start.
    EXPECT_GE(module->ElapsedSeconds(), 2);
    EXPECT_LT(module->ElapsedSeconds(), 6);
    EXPECT_EQ(playlist->CurrentEntry(), playlist->EntryCollection.GetEntry(0));
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();
}

// The stars on the playing Ogg file store the rating in the file, as the file-manager
// extension does; a WMA file keeps no rating: the stars stay as they were, its entry too,
// and the user is told why.
TEST_F(MainFormManagerTest, TheStarsStoreTheRatingInAnOggFileAndRefuseAWmaFile)
{
    const QString ogg = m_world.File(QStringLiteral("music/tune.ogg"));
    const QString wma = m_world.File(QStringLiteral("music/tune.wma"));
    QDir().mkpath(QFileInfo(ogg).path());
    // encodeFile returns an empty string on success and otherwise a text, which the failed check
    // then prints.
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 20.0), ogg.toStdString(), "libvorbis"), std::string());
    ASSERT_EQ(mvtest::encodeFile(mvtest::clickTrack(120.0, 20.0), wma.toStdString(), "wmav2", 64000),
              std::string());
    // Kept to prove later that the refused rating did not change a byte of the file.
    const QByteArray wmaBytes = zvtest::readAll(wma);

    TOrsenMainForm window;
    window.show();
    // The click below needs a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(managerOf(window), nullptr);
    TOrsenDataModule *module = window.DataModule();
    TPlaylistItem *playlist = module->ActivePlaylist();
    appendEntries(*module, {ogg, wma}, 20);
    // Waits for the file name as well as for playing: when the second file is started the first
    // may still play, and IsPlaying alone would be true too early.
    const auto play = [&](int index, const QString &file) {
        module->PlayEntryAt(index);
        return trackcontrol::processUntil([&] { return module->IsPlaying() && module->PlayingFile() == file; },
                                          20000);
    };
    // Stars are counted from 1 and the images from 0, so the fourth star is image 3.
    const auto clickStar = [&](int tag) {
        QTest::mouseClick(window.RatingDIBImages[tag - 1], Qt::LeftButton);
        QCoreApplication::processEvents();
    };

    ASSERT_TRUE(play(0, ogg));
    clickStar(4);
    // Read straight from the Ogg comments, so the check does not depend on what the player
    // believes it has stored.
    EXPECT_EQ(taglibview::readOgg(ogg).Comments.value(QStringLiteral("ZV_RATING")),
              QStringList{QStringLiteral("4")});
    // Window, playing track and playlist entry each hold the rating, and all three have to follow
    // the file.
    EXPECT_EQ(window.RatingShown(), 4);
    EXPECT_EQ(module->NowPlaying().Rating, 4);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(0)->Rating, 4);
    EXPECT_EQ(module->PlayingFile(), ogg);
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0) << m_world.AllTexts().toStdString();

    ASSERT_TRUE(play(1, wma));
    // The four stars of the Ogg file must not linger when the WMA file starts.
    ASSERT_EQ(window.RatingShown(), 0);
    clickStar(5);
    // Storing in the file comes first: as it is refused, window, playing track and entry all stay
    // at 0.
    EXPECT_EQ(window.RatingShown(), 0);
    EXPECT_EQ(module->NowPlaying().Rating, 0);
    EXPECT_EQ(playlist->EntryCollection.GetEntry(1)->Rating, 0);
    EXPECT_EQ(zvtest::readAll(wma), wmaBytes);
    // There was no error after the Ogg file, so this one belongs to the click on the WMA file.
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_world.Messages.back().text.contains(wma + QStringLiteral(": A WMA file keeps no rating")))
        << m_world.AllTexts().toStdString();
    // The refusal must not interrupt the music.
    EXPECT_TRUE(module->IsPlaying());
}

} // namespace
