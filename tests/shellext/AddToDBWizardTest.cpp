// The extension's database access and its add-to-database wizard, offscreen, over
// a scratch home: the data module's reads and writes, the "New Library" dialog,
// and the wizard driven by its buttons down to the rows and thumbnails stored.
#include "ShellAddTestSupport.h"

#include "database/addfiles/AddFilesSupport.h"
#include "database/albumview/AlbumViewSupport.h"
#include "database/upgradechain/UpgradeFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "NewLibraryForm.h"
#include "ZvShellExtAddToDBFilesWizardPageFrame.h"
#include "ZvShellExtAddToDBWizardDialog.h"
#include "ZvShellExtDataModuleUnit.h"
#include "ZvSxModuleUnit.h"

#include "database/core/DataModuleZelvar.h"
#include "database/core/SqlConnection.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/core/UpgradeDataModuleUnit.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "platform/JpegCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <initializer_list>
#include <optional>

using shellexttest::ShellAddTest;
using shellexttest::onNextShellModal;

TEST_F(ShellAddTest, NamesTravelAsValuesAndTheStampAndExcludeListAreStoredAsTheMainProgramDoes)
{
    // Pasted into a statement, this name would close the quoted text and go on to drop the table
    // of volumes. Bound as a value it is plain text and must come back unchanged.
    const QString name = QStringLiteral("O'Brien'); DROP TABLE tblAliases;--");
    data().AddLibrary(name);
    const int id = data().GetLibraryIdByName(name);
    ASSERT_GT(id, 0);
    EXPECT_EQ(data().GetLibraryName(id), name);
    // Taking the flag also clears it: adding the library raised it, the first call reports that,
    // and the second finds nothing new.
    EXPECT_TRUE(data().TakeLibraryChangedFlag());
    EXPECT_FALSE(data().TakeLibraryChangedFlag());

    TLibraryServices services;
    // A fixed clock makes the stamp predictable, and it has to be in place before the volume is
    // added. The date is stored as year * 10000 + month * 100 + day, giving 20240307. The time is
    // packed likewise, so 09:30:05 becomes 93005 without its leading zero.
    services.Now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 30, 5)); };
    data().Main().SetLibraryServices(services);
    data().AddVolume(id, QStringLiteral("Disc"), 1);
    const int volume = data().GetVolumeIdByName(id, QStringLiteral("Disc"));
    ASSERT_GT(volume, 0) << "tblAliases is still there";
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CreateDate FROM tblAliases WHERE alias_id = ?"), {volume}).toInt(),
        20240307);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CreateTime FROM tblAliases WHERE alias_id = ?"), {volume}).toInt(),
        93005);
    EXPECT_EQ(data().GetVolumeName(id, volume), QStringLiteral("Disc"));

    // The list is stored in a single row with a semicolon after each entry, the last one included.
    // Loading must not turn that final semicolon into an empty third entry.
    data().SaveExcludeList({QStringLiteral("cover"), QStringLiteral("back")});
    TSqlConnection &standard = data().Standard().ADOConnection();
    QSqlQuery q = standard.NewQuery();
    ASSERT_TRUE(standard.Run(q, QStringLiteral("SELECT ExcludeString FROM tblDBPicsExclude")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("cover;back;"));
    EXPECT_FALSE(q.next()) << "one row";
    QStringList back;
    data().LoadExcludeList(back);
    EXPECT_EQ(back, (QStringList{QStringLiteral("cover"), QStringLiteral("back")}));
    EXPECT_TRUE(data().IsExcludedPicture(QStringLiteral("/m/back.jpg")));
    EXPECT_FALSE(data().IsExcludedPicture(QStringLiteral("/m/Back.jpg"))) << "letter case counts";
}

TEST_F(ShellAddTest, RemovingALibraryTakesItsVolumesAndFilesAlong)
{
    rememberLibraryAndVolume();
    const QString a = song(QStringLiteral("a.mp3"), "Album", 1);
    // A second library, so that the tree still has a node once the first is removed.
    data().AddLibrary(QStringLiteral("Other"));
    show(Files, {a});
    next();
    ASSERT_TRUE(Wizard->IsFinishing());
    EXPECT_EQ(
        wizardScalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {VolumeId}).toInt(),
        1);
    // The first wizard is done with before its successor is set up. Its run put the one file row
    // in place that the removal below has to take away.
    Wizard.reset();

    // With no remembered library the wizard cannot go straight to adding, so Next stops at the
    // page where library and volume are chosen, which is the page under test.
    Store->SetADBWLastLibrary(QString());
    show(Files, {a});
    next();
    ASSERT_EQ(Wizard->GetPageIndex(), TZvShellExtAddToDBWizardDialog::LibraryVolumePageIndex);
    TSelectLibraryVolumePageFrame &page = *Wizard->LibraryVolumePage();
    ASSERT_EQ(page.VST->topLevelItemCount(), 2);

    // Without a question the first library goes with its volume and files; there is
    // no node before it, so nothing is selected.
    page.SelectLibraryVolume(LibraryId, -1);
    page.actRemoveExecute();
    EXPECT_EQ(page.VST->topLevelItemCount(), 1);
    EXPECT_TRUE(page.VST->selectedItems().isEmpty());
    EXPECT_EQ(wizardScalar(QStringLiteral("SELECT count(*) FROM tblAliases WHERE alias_id = ?"), {VolumeId})
                  .toInt(),
              0);
    // Counted over the whole table: the only file belonged to the removed library, so a row left
    // here would point to a volume that no longer exists.
    EXPECT_EQ(wizardScalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 0);
    // With nothing selected there is no volume to add to, so the wizard must not let the user go
    // on.
    EXPECT_FALSE(Wizard->NextButton->isEnabled());
}

// The remembered library is looked up without regard to case, so "rock" beside
// "Rock" would resolve to the other one: such a name is refused.
TEST_F(ShellAddTest, NewLibraryRefusesANameThatDiffersOnlyInCase)
{
    data().AddLibrary(QStringLiteral("Rock"));
    // The list holds the names to be refused: the exact duplicate and two that differ in case. The
    // last name only begins with the same word and must be accepted.
    EXPECT_EQ(typeNewLibrary({"Rock", "rock", "ROCK"}, "Rock Ballads"), QStringLiteral("Rock Ballads"));
    // LIKE without wildcards ignores the case of ASCII letters in SQLite, so rock and ROCK would
    // be counted too. One row means that only the original is there, and Rock Ballads does not
    // match the pattern.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName LIKE 'rock'")).toInt(),
        1);
}

// Blanks around a name are not stored, and a name of blanks is no name.
TEST_F(ShellAddTest, NewLibraryStoresTheNameWithoutBlanksAndRefusesBlanks)
{
    data().AddLibrary(QStringLiteral("Rock"));
    // The second and third names clash with Rock only once their blanks are gone, so trimming has
    // to come before the comparison that ignores case.
    EXPECT_EQ(typeNewLibrary({"   ", "ROCK  ", " rock"}, "  Jazz "), QStringLiteral("Jazz"));
    // The equals sign compares blanks too, so a name stored with its blanks would not be counted.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count(*) FROM tblCollections WHERE DisplayName = 'Jazz'")).toInt(), 1);
}

// The window's title says what it does, as the command that opens it.
TEST_F(ShellAddTest, TheWizardWindowIsTitledAsItsCommand)
{
    show(Files, {});
    EXPECT_EQ(Wizard->windowTitle(), QStringLiteral("Add to Database"));
}

// Follows one album through both stages of the wizard: the first Next stores the songs, the second
// stores the thumbnail and copies the cover.
TEST_F(ShellAddTest, OneAlbumWithItsCoverGoesInOnTheRememberedVolume)
{
    rememberLibraryAndVolume();
    // The excluded word is the name of a folder here, and the picture inside that folder must stay
    // out of the list.
    data().SaveExcludeList({QStringLiteral("scans")});
    QStringList songs;
    for (int t = 1; t <= 3; ++t)
        songs << song(QStringLiteral("album/%1.mp3").arg(t), "One Album", t);
    const QString cover = picture(QStringLiteral("album/cover.jpg"), 0x336699);
    picture(QStringLiteral("album/scans/x.jpg"), 0x993366);
    // A file already listed is not listed again.
    show(Files + QStringLiteral("/album"), songs + QStringList{songs.first()});
    QStringList rows;
    Wizard->FilesPage()->GetFileNames(rows);
    // The song passed twice appears once, and the order of the selection is kept.
    EXPECT_EQ(rows, songs);
    EXPECT_EQ(Wizard->FilesPage()->PictureFiles, QStringList{cover});
    ASSERT_TRUE(Wizard->IsLibraryVolumeChosen()) << "remembered";
    ASSERT_TRUE(Wizard->NextButton->isEnabled());

    // Copying the cover meets a file of its name in the destination.
    const QString covers = Home->file(QStringLiteral("covers"));
    QDir().mkpath(covers);
    // The name is taken beforehand, so the copy has to find another one. The contents let the test
    // tell afterwards whether the old file was touched.
    ASSERT_TRUE(zvtest::writeAll(covers + QStringLiteral("/cover.jpg"), "taken"));

    next();
    ASSERT_EQ(Wizard->GetPageIndex(), TZvShellExtAddToDBWizardDialog::PicturesPageIndex)
        << "straight to adding";
    // The rows are in the library while the pictures page is still showing, so adding the files
    // does not wait for the choice of covers.
    EXPECT_EQ(
        wizardScalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {VolumeId}).toInt(),
        3);
    TZvShellExtAddToDBPicturesWizardPageFrame &pictures = *Wizard->PicturesPage();
    // The page has a row for each album, not for each song: three songs of one album make one row.
    ASSERT_EQ(pictures.RowCount(), 1);
    EXPECT_EQ(pictures.Pictures().Rows.first().PictureFile, cover);
    EXPECT_TRUE(pictures.SummaryPanel->text().contains(QStringLiteral("0")))
        << qPrintable(pictures.SummaryPanel->text());
    // Both settings are made before the next step, since that step does the copying.
    pictures.CopyCoversCheckBox->setChecked(true);
    pictures.DestinationEdit->setText(covers);

    next();
    EXPECT_TRUE(Wizard->IsFinishing());
    EXPECT_EQ(Wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo::exists(covers + QStringLiteral("/Copy (1) Of cover.jpg")));
    EXPECT_EQ(zvtest::readAll(covers + QStringLiteral("/cover.jpg")), QByteArray("taken"))
        << "never overwritten";
    const QByteArray thumbnail =
        wizardScalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE Album = 'One Album'"))
            .toByteArray();
    // The size is read from the stored bytes themselves, so this also shows that the column holds
    // a readable JPEG and not the path or the raw pixels.
    EXPECT_EQ(JpegCodec::PictureSize(thumbnail), QSize(64, 64));

    // The wizard is closed before the remembered names are read back, so the check sees what it
    // leaves for the next run.
    Wizard.reset();
    EXPECT_EQ(Store->GetADBWLastLibrary(), QStringLiteral("Lib"));
    EXPECT_EQ(Store->GetADBWLastVolume(), QStringLiteral("Vol"));
}

TEST_F(ShellAddTest, FiveAlbumFoldersEachGetTheirOwnCover)
{
    rememberLibraryAndVolume();
    data().SaveExcludeList({QStringLiteral("back")});
    QStringList songs;
    // Five folders of ten songs and two pictures each. Of the ten pictures the five named back are
    // excluded, so five covers remain and fifty songs are added.
    for (int a = 1; a <= 5; ++a) {
        for (int t = 1; t <= 10; ++t)
            songs << song(QStringLiteral("Albums/Album %1/%2.mp3").arg(a).arg(t, 2, 10, QLatin1Char('0')),
                          "Album " + QByteArray::number(a), t);
        picture(QStringLiteral("Albums/Album %1/cover.jpg").arg(a), 0x101010u * quint32(a));
        picture(QStringLiteral("Albums/Album %1/back.jpg").arg(a), 0x202020u * quint32(a));
    }
    show(Files + QStringLiteral("/Albums"), songs);
    EXPECT_EQ(Wizard->FilesPage()->PictureFiles.size(), 5);
    next();
    ASSERT_EQ(Wizard->GetPageIndex(), TZvShellExtAddToDBWizardDialog::PicturesPageIndex);
    const auto &rows = Wizard->PicturesPage()->Pictures().Rows;
    ASSERT_EQ(rows.size(), 5);
    // Starts below the lowest status so that the first row passes. After that a row may not have a
    // lower status than the one before it, which puts the albums that need attention at the top.
    int previous = -1;
    for (const TAlbumPictureRow &row : rows) {
        // Each folder is named after its album, so the expected path follows from the row itself.
        // The check holds in whatever order the rows come, and a cover given to the wrong album
        // fails it.
        EXPECT_EQ(row.PictureFile,
                  Files + QStringLiteral("/Albums/") + row.Album + QStringLiteral("/cover.jpg"));
        EXPECT_GE(row.Status(), previous) << "not found, uncertain, sure";
        previous = row.Status();
    }
    next();
    EXPECT_EQ(wizardScalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 50);
    // Rows with an empty picture are not counted, so five means that each album really has its
    // image stored.
    EXPECT_EQ(
        wizardScalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE length(Picture) > 0")).toInt(),
        5);
}

TEST_F(ShellAddTest, AddFolderRecursiveThroughTheMenuCommand)
{
    rememberLibraryAndVolume();
    // The menu command opens the library itself, so the connection held by the test is closed
    // first. The call to data() further down opens it again for the checks.
    Data.reset();
    song(QStringLiteral("top.mp3"), "Top", 1);
    song(QStringLiteral("sub/one.mp3"), "Sub", 1);
    song(QStringLiteral("sub/deeper/two.mp3"), "Sub", 2);
    ASSERT_TRUE(zvtest::writeAll(Files + QStringLiteral("/notes.txt"), "text"));
    picture(QStringLiteral("sub/cover.jpg"), 0x445566);

    // Has to exist before the command runs, because the command returns only when its wizard has
    // closed and this object is what presses Next. It hides the next() of the fixture within this
    // test.
    const shellexttest::TNextUntilClosed next;
    TZvSxModule module;
    module.FoldersSxContextMenu->SelectedNames = {Files};
    module.actAddToDatabaseRecursiveExecute();

    TZvShellExtDataModule &check = data();
    (void)check;
    // One song at each of three depths, so the count shows that the search goes below the first
    // level of folders. The text file gets no row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {VolumeId}).toInt(),
              3);
    // Only a lower bound: Sub has a cover beside its first song, while the folder of Top holds no
    // picture of its own.
    EXPECT_GE(scalar(QStringLiteral("SELECT count(*) FROM tblPictures WHERE length(Picture) > 0")).toInt(),
              1);
}

TEST_F(ShellAddTest, AddFilesThroughTheMenuCommandTakesOnlyTheAudioFiles)
{
    rememberLibraryAndVolume();
    Data.reset();
    const QString a = song(QStringLiteral("first/a.mp3"), "First", 1);
    const QString notes = file(QStringLiteral("first/notes.txt"), "text");
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=B", "ARTIST=Artist", "ALBUM=Second"};
    QDir().mkpath(Files + QStringLiteral("/second"));
    const QString b = file(QStringLiteral("second/b.ogg"), oggtest::buildFile(spec));
    const QString cover = picture(QStringLiteral("first/cover.jpg"), 0x224466);
    // A decoy in the folder of the second audio file. It must not be offered, since pictures are
    // looked for in the folder of the first file.
    picture(QStringLiteral("second/other.jpg"), 0x664422);

    QStringList listed;
    QStringList pictures;
    shellexttest::TNextUntilClosed next;
    // The lists are copied while the first page is up, because the wizard no longer exists when
    // the command returns.
    next.OnFirstPage = [&](TZvShellExtAddToDBWizardDialog &wizard) {
        wizard.FilesPage()->GetFileNames(listed);
        pictures = wizard.FilesPage()->PictureFiles;
    };
    TZvSxModule module;
    // The text file stands between the two songs, so leaving it out must not disturb the order of
    // the others.
    module.FilesSxContextMenu->SelectedNames = {a, notes, b};
    module.actAddToDatabaseExecute();

    EXPECT_EQ(listed, (QStringList{a, b}));
    EXPECT_EQ(pictures, QStringList{cover}) << "the first file's folder";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE alias_id = ?"), {VolumeId}).toInt(),
              2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = ?"),
                     {QStringLiteral("notes.txt")})
                  .toInt(),
              0);
}

TEST_F(ShellAddTest, AnOlderLibraryIsUpgradedToTheMainProgramsTablesWhenOpened)
{
    // The recent library as an older program left it, with a volume and a file.
    const QString path = Home->file(QStringLiteral("data/dbe.zdf"));
    // The old file takes the place of the library before data() opens it below, since opening is
    // what starts the upgrade.
    ASSERT_TRUE(QFile::remove(path));
    const QString error = upgradefixture::make(
        path, QStringLiteral("zv1.6"),
        {"INSERT INTO tblCollections (collection_id, DisplayName) VALUES (1, 'Music')",
         "INSERT INTO tblAliases (alias_id, collection_id, DisplayName) VALUES (1, 1, 'Disk')",
         "INSERT INTO tblDetail (id, alias_id, path, filename, artist, album, songlength, filesize) VALUES "
         "(1, 1, '/m/a', '01.mp3', 'Ann', 'Blue', 100, 1048576)"});
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);

    // The tables the main program makes for a new library: its template, opened once.
    const QString freshPath = Home->file(QStringLiteral("fresh.zdf"));
    ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/db.dat"), freshPath));
    // QFile::copy carries the permissions over, and a template installed read-only would give a
    // copy that the upgrade cannot write to.
    QFile::setPermissions(freshPath, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The inner block closes this connection before the same file is opened again below to
        // read its columns.
        dbtest::Recorder quiet;
        TDatabaseHost host = dbtest::recordingHost(quiet);
        TSqlConnection fresh(QStringLiteral("fresh"));
        ASSERT_TRUE(fresh.Open(freshPath));
        ASSERT_TRUE(UpgradeLibraryDatabase(fresh, host, Home->file(QStringLiteral("freshdata"))));
    }
    auto columnsOf = [](TSqlConnection &db) {
        QStringList out;
        for (const QString &table : db.TableNames()) {
            QSqlQuery q = db.NewQuery();
            EXPECT_TRUE(db.Run(q, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}));
            while (q.next())
                out << table + QLatin1Char('.') + q.value(0).toString() + QLatin1Char(' ') +
                           q.value(1).toString();
        }
        return out;
    };
    QStringList expected;
    {
        dbtest::Peek fresh(freshPath, QStringLiteral("freshpeek"));
        ASSERT_TRUE(fresh.ok());
        expected = columnsOf(fresh.db());
    }
    // Two empty lists would be equal, so without this the comparison below could pass without
    // having compared anything.
    ASSERT_FALSE(expected.isEmpty());

    TZvShellExtDataModule &opened = data();
    EXPECT_EQ(columnsOf(opened.Main().DBEConnection()), expected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT version FROM tblVersion")).toString(),
              TUpgradeDataModule::CurrentVersion);
    // The upgrade must keep the ids as well as the names, since volumes refer to their library,
    // and files to their volume, by number.
    const int library = opened.GetLibraryIdByName(QStringLiteral("Music"));
    EXPECT_EQ(library, 1);
    EXPECT_EQ(opened.GetVolumeIdByName(library, QStringLiteral("Disk")), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT artist FROM tblDetail WHERE filename = ?"), {QStringLiteral("01.mp3")})
            .toString(),
        QStringLiteral("Ann"));
}

// zelvar2's own wizard leaves "Do not add existing files" on, and the extension's hidden box
// takes it: a file added again after its album changed is left as it was, and the add says
// so, with how many of the listed files that were and their names, rather than close
// without a word.
TEST_F(ShellAddTest, FilesTheLibraryHoldsAlreadyAreLeftAsTheyWereAndTheAddSaysSo)
{
    rememberLibraryAndVolume();
    // The setting works against its name: true means that files the library already holds are left
    // alone.
    Store->SetALWAddDuplicates(true);
    Data.reset();
    QStringList messages;
    MessageService::setHandler(
        [&messages](TMessageKind, const QString &, const QString &text) { messages << text; });
    // The handler writes into a local list by reference, so it must be gone before the list is.
    // Declared after the list, the guard runs before the list is destroyed, also when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([] { MessageService::setHandler({}); });
    // "Add to Database..." on the files, Next until the wizard closes.
    const auto add = [this](const QStringList &files) {
        // One library connection at a time.
        Data.reset();
        // Declared before the module and the command, so that it is ready when the wizard appears.
        const shellexttest::TNextUntilClosed next;
        TZvSxModule module;
        module.FilesSxContextMenu->SelectedNames = files;
        module.actAddToDatabaseExecute();
    };
    const QString a = song(QStringLiteral("again/a.mp3"), "Old Album", 1);
    add({a});
    // A file that is new to the library gives no message, so whatever is collected from here on
    // comes from the repeated adds.
    ASSERT_EQ(messages, QStringList());
    ASSERT_EQ(scalar(QStringLiteral("SELECT album FROM tblDetail WHERE filename = 'a.mp3'")).toString(),
              QStringLiteral("Old Album"));

    // Retagged, and added again alone, then with a new file.
    song(QStringLiteral("again/a.mp3"), "New Album", 1);
    const QString b = song(QStringLiteral("again/b.mp3"), "New Album", 2);
    // One file's row, in the singular also where it is one of several.
    const QString row = QStringLiteral("\r\rIts row in the library keeps the tags read when it was added.");
    // Two adds give two messages. Alone, the file is named without a count. Together with the new
    // file it is 1 of 2, and the new one is not mentioned.
    add({a});
    add({a, b});
    const QStringList said = {
        QStringLiteral("The file was already in the library and was left as it was:\r\r") + a + row,
        QStringLiteral("1 of the 2 files was already in the library and was left as it was:\r\r") + a + row};
    // Joined into one text, the comparison covers the number of messages and their order as well
    // as the wording, and a failure prints them whole.
    EXPECT_EQ(messages.join(QStringLiteral("\n----\n")).toStdString(),
              said.join(QStringLiteral("\n----\n")).toStdString());
    // The file itself says New Album by now, so the old value shows that its tags were not read
    // again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT album FROM tblDetail WHERE filename = 'a.mp3'")).toString(),
              QStringLiteral("Old Album"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT album FROM tblDetail WHERE filename = 'b.mp3'")).toString(),
              QStringLiteral("New Album"));
    // The first file was added three times and still has a single row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 2);
}

// The folder command run again on a folder whose files the library holds, whatever zelvar2's
// wizard left in "ALW Add Duplicates" (on an account where it never ran, nothing): the add
// says how many of the listed files were in the library already and what it did with them,
// rather than close without a word.
TEST_F(ShellAddTest, AFolderAddedAgainSaysWhatItDidWithTheFilesTheLibraryHeld)
{
    rememberLibraryAndVolume();
    const QString a = song(QStringLiteral("again/a.mp3"), "Old Album", 1);
    const QString b = song(QStringLiteral("again/b.mp3"), "Old Album", 2);
    const QString folder = QFileInfo(a).path();
    struct TCase {
        const char *name;
        std::optional<bool> avoid; // "ALW Add Duplicates", unset on a fresh account
        QString said;
        const char *album; // a's album in the library after the add
    };
    // The order matters. The unset case must come first, because a later case stores a value that
    // stays, and because its round makes the first add that the other two build on. Unset and off
    // must give the same result: rows read again and no second copy.
    const TCase cases[] = {
        {"never set", std::nullopt,
         QStringLiteral("All 2 files were already in the library; they were not added again, and their rows "
                        "were read again from the files:\r\r") +
             a + QLatin1Char('\r') + b,
         "New Album"},
        {"off", false,
         QStringLiteral("All 2 files were already in the library; they were not added again, and their rows "
                        "were read again from the files:\r\r") +
             a + QLatin1Char('\r') + b,
         "New Album"},
        {"on", true,
         QStringLiteral("All 2 files were already in the library and were left as they were:\r\r") + a +
             QLatin1Char('\r') + b +
             QStringLiteral("\r\rTheir rows in the library keep the tags read when they were added."),
         "Old Album"},
    };
    QStringList messages;
    MessageService::setHandler(
        [&messages](TMessageKind, const QString &, const QString &text) { messages << text; });
    const auto restore = qScopeGuard([] { MessageService::setHandler({}); });
    const auto addFolder = [this, &folder] {
        // One library connection at a time.
        Data.reset();
        const shellexttest::TNextUntilClosed next;
        TZvSxModule module;
        module.FoldersSxContextMenu->SelectedNames = {folder};
        module.actAddToDatabaseDirectoryExecute();
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.avoid)
            Store->SetALWAddDuplicates(*c.avoid);
        // Each round starts with the file tagged Old Album, so that the retagging below is a real
        // change every time.
        song(QStringLiteral("again/a.mp3"), "Old Album", 1);
        if (!c.avoid) {
            // The first add of the folder: nothing was there before.
            addFolder();
            ASSERT_EQ(messages, QStringList());
            ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 2);
        } else {
            // The round before may have read New Album into the row. It is put back directly in
            // the table, since adding the folder again would itself depend on the setting being
            // tested.
            ASSERT_TRUE(data().Main().DBEConnection().Exec(
                QStringLiteral("UPDATE tblDetail SET album = 'Old Album' WHERE filename = 'a.mp3'")));
        }
        // Leaves only the message of the add that follows.
        messages.clear();
        // Retagged meanwhile.
        song(QStringLiteral("again/a.mp3"), "New Album", 1);

        addFolder();

        EXPECT_EQ(messages.join(QStringLiteral("\n----\n")).toStdString(), c.said.toStdString());
        // The row tells the two behaviours apart: New Album where the tags were read again, Old
        // Album where the file was left alone.
        EXPECT_EQ(scalar(QStringLiteral("SELECT album FROM tblDetail WHERE filename = 'a.mp3'")).toString(),
                  QLatin1String(c.album));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toInt(), 2);
    }
}

// Many files left as they were: the count, the first ten names and how many more.
TEST(ShellAddText, ManyFilesLeftAsTheyWereNameTheFirstTen)
{
    // Twelve names numbered 00 to 11, two more than the message spells out.
    QStringList stored;
    for (int i = 0; i < 12; ++i)
        stored << QStringLiteral("/m/%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
    // The second argument is the number of files listed. It equals the number already held, so the
    // text says all 12 rather than 12 of a larger number.
    const QString text = TZvShellExtAddToDBWizardDialog::LeftAsTheyWereText(stored, 12);
    EXPECT_TRUE(text.startsWith(QStringLiteral("All 12 files were already in the library and were left as they "
                                               "were:\r\r/m/00.mp3\r")))
        << qPrintable(text);
    // The tenth name is 09, and 12 - 10 leaves the 2 that are only counted. The name 10 is the
    // eleventh and must not appear.
    EXPECT_TRUE(text.contains(QStringLiteral("/m/09.mp3\rand 2 more\r\r"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("/m/10.mp3"))) << qPrintable(text);
}
