// The edit page's CDDB look-up with a stand-in handler: what is looked up, the
// outcomes' messages, and the results written into the side files field by field.
#include "LookupsTestSupport.h"

#include "tageditor/core/CDDBResultWriter.h"
#include "tageditor/gui/CDDBQueryDialogBaseFormUnit.h"

#include "controls/CLVCombo.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "foundation/core/ToolFileList.h"
#include "mainwindow/core/ICDDBHandler.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QRadioButton>

using namespace lookuptest;
using namespace mp3fixture;

namespace {

struct THandlerLog {
    QStringList Files;
    int Mode = -1;
    int Lookups = 0;
    int Submits = 0;
};

class TFakeHandler : public ICDDBHandler {
public:
    // The outcome and the results are fixed when the handler is made, so a test has to set them
    // before it triggers the look-up.
    TFakeHandler(THandlerLog &log, TToolFileList *files, int result, QList<TCDDBTrackItem> results)
        : m_log(log), m_result(result), m_results(std::move(results))
    {
        // The names are copied out now because the list pointer is not kept. They are appended, so
        // a second look-up in the same test adds its files behind those of the first.
        for (int i = 0; i < files->Count(); ++i)
            m_log.Files << QFileInfo(files->GetFileName(i)).fileName();
    }
    void SetSourceMode(int mode) override { m_log.Mode = mode; }
    int Lookup(bool) override
    {
        ++m_log.Lookups;
        return m_result;
    }
    int GetResultCount() const override { return int(m_results.size()); }
    // value() gives a default-built item for an index past the end, so being asked for more
    // results than the test set does no harm here.
    TCDDBTrackItem GetResult(int index) const override { return m_results.value(index); }
    void SubmitTOC() override { ++m_log.Submits; }

private:
    // A reference into the fixture, which has to outlive the handler.
    THandlerLog &m_log;
    int m_result;
    QList<TCDDBTrackItem> m_results;
};

// Builds one result from a title and a "number/total" text: "5/9" goes into Track as it stands, 5
// into TrackNumber and 9 into NumberOfTracks. Artist, album and year are the same in every result,
// so title and number tell two results apart.
TCDDBTrackItem track(const char *title, const char *number)
{
    TCDDBTrackItem item;
    item.Title = QLatin1String(title);
    item.Artist = QStringLiteral("cddb artist");
    item.Album = QStringLiteral("cddb album");
    item.Track = QLatin1String(number);
    item.Year = QStringLiteral("1976");
    // A look-up of the file's own disc names the track it placed the file on.
    item.TrackNumber = quint8(TCDDBResultWriter::NumberPart(item.Track, false));
    item.NumberOfTracks = quint8(TCDDBResultWriter::NumberPart(item.Track, true));
    return item;
}

class CDDBLookupTest : public LookupsTest {
protected:
    void SetUp() override
    {
        // The base resets the tools, so the two replacements have to come after it. They read
        // Mode, Result and Results when they are called, which lets a test set these after SetUp
        // has run.
        LookupsTest::SetUp();
        TagEditorTools().ChooseCDDBMode = [this](QWidget *) { return Mode; };
        TagEditorTools().MakeCDDBHandler = [this](QWidget *, TToolFileList *files) {
            return std::make_unique<TFakeHandler>(Log, files, Result, Results);
        };
    }
    void TearDown() override
    {
        // A test may have put a lambda holding this fixture's pointer into the factory, so it is
        // dropped while the fixture still exists.
        ToolFactory().Reset();
        LookupsTest::TearDown();
    }
    // Takes the same way as a click on the button. The action's slots run before trigger()
    // returns, so the tests can check the side files right after it.
    void lookup() { m_page->Action(QStringLiteral("actCDDB"))->trigger(); }
    QString sideTitle(int index)
    {
        const QString side = m_owner->Files.GetID32CacheName(index);
        if (!QFileInfo::exists(side))
            return QStringLiteral("<none>");
        return sideTag(index)->GetID32Title();
    }

    THandlerLog Log;
    // 1 looks up all files of the list, 2 the current file, and -1 stands for Cancel in the
    // options.
    int Mode = 1;
    // 0 is the outcome under which the results are written.
    int Result = 0;
    QList<TCDDBTrackItem> Results;
};

TEST_F(CDDBLookupTest, AllFilesTakeTheirTrackAndLockedFieldsStay)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One") + textFrame23("TPE1", "Mine"))));
    addFile(QStringLiteral("2.mp3"), mp3(id3v23(textFrame23("TIT2", "Two") + textFrame23("TPE1", "Mine"))));
    buildDefaultPage();
    clearAndLoad(0);
    // The lock is set on the page, where file 1 is shown, yet it holds for the whole look-up: file
    // 2 must keep "Mine" as well.
    field<TComboBoxContainer>(QStringLiteral("TART")).Combo()->SetLocked(true);
    // Results pair with the files by position, "first" with index 0 and "second" with index 1.
    Results = {track("first", "1/2"), track("second", "2/2")};
    lookup();
    EXPECT_EQ(Log.Mode, 1);
    EXPECT_EQ(Log.Files, (QStringList{"1.mp3", "2.mp3"}));
    for (int i = 0; i < 2; ++i) {
        const auto side = sideTag(i);
        EXPECT_EQ(side->GetID32Title(), i == 0 ? QStringLiteral("first") : QStringLiteral("second"));
        EXPECT_EQ(side->GetID32Artist(), QStringLiteral("Mine"));
        EXPECT_EQ(side->GetID32Album(), QStringLiteral("cddb album"));
        EXPECT_EQ(side->GetID32TrackNumber(), i + 1);
        EXPECT_EQ(side->GetID32TrackTotal(), 2);
        // Both are committed at Finish.
        EXPECT_TRUE(m_owner->Files.GetProcessed(i));
    }
    // The page shows what was written into the current file.
    QString title;
    m_page->GetFieldText(QStringLiteral("TITL"), title);
    EXPECT_EQ(title, QStringLiteral("first"));
}

TEST_F(CDDBLookupTest, CurrentFileOnlyWritesThatFileFromTheFirstResult)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One"))));
    addFile(QStringLiteral("2.mp3"), mp3(id3v23(textFrame23("TIT2", "Two"))));
    buildDefaultPage();
    // Index 1 makes 2.mp3 the current file.
    clearAndLoad(1);
    Mode = 2;
    // The handler gets a list of one file, so its result 0 belongs to index 1 of the page's list.
    // Taking the result by the page's own index would write "unused".
    Results = {track("only", "5/9"), track("unused", "6/9")};
    lookup();
    EXPECT_EQ(Log.Mode, 2);
    EXPECT_EQ(Log.Files, QStringList{QStringLiteral("2.mp3")});
    EXPECT_EQ(sideTitle(0), QStringLiteral("<none>"));
    EXPECT_EQ(sideTitle(1), QStringLiteral("only"));
}

TEST_F(CDDBLookupTest, CurrentFileOnTrackNoneKeepsItsFieldsAndSaysNoMatch)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One") + textFrame23("TPE1", "Mine"))));
    buildDefaultPage();
    clearAndLoad(0);
    Mode = 2;
    // The item carries an album text but no track number. Result is still 0, so the message
    // expected below comes from the item and not from the outcome, and the placeholder album must
    // not reach the file.
    TCDDBTrackItem placeholder;
    placeholder.Album = QStringLiteral("(no CDDB data)");
    Results = {placeholder};
    // Drops whatever was said while loading, so that the count of one below speaks of the look-up
    // alone.
    Messages.clear();
    lookup();
    EXPECT_EQ(sideTitle(0), QStringLiteral("<none>"));
    QString title;
    m_page->GetFieldText(QStringLiteral("TITL"), title);
    EXPECT_EQ(title, QStringLiteral("One"));
    ASSERT_EQ(Messages.size(), 1);
    // The text is fetched from the translation engine, so the test does not depend on its wording.
    EXPECT_EQ(Messages.first(), TTranslationEngine::Create()->GetText(QStringLiteral("CDDBW_BaseForm"), 15));
}

TEST_F(CDDBLookupTest, AYearGoesToTheEditableYearsAndToID3v1OnlyWithTheReleaseYear)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One")), id3v1("One", "Artist")));
    buildDefaultPage();
    clearAndLoad(0);
    // With just the release year locked, 1976 still goes into the plain year, while the release
    // year stays 0 and the ID3v1 tag keeps its 1999. The ID3v1 title is written all the same, so
    // the lock holds back the year and not the whole tag.
    field<TSpinContainer>(QStringLiteral("TRELY")).Spin()->SetLocked(true);
    Results = {track("first", "1/1")};
    lookup();
    auto side = sideTag(0);
    EXPECT_EQ(side->GetID32Year(), 1976);
    EXPECT_EQ(side->GetID32ReleaseYear(), 0);
    EXPECT_EQ(sideID31(0)->GetID31Year(), 1999);
    EXPECT_EQ(sideID31(0)->GetID31Title(), QStringLiteral("first"));

    // The same look-up once more with the lock gone: now the release year takes 1976, and the
    // ID3v1 year goes from 1999 to 1976 with it.
    field<TSpinContainer>(QStringLiteral("TRELY")).Spin()->SetLocked(false);
    lookup();
    EXPECT_EQ(sideTag(0)->GetID32ReleaseYear(), 1976);
    EXPECT_EQ(sideID31(0)->GetID31Year(), 1976);
}

TEST_F(CDDBLookupTest, AnEmptyCommentOrBPMKeepsTheFiles)
{
    addFile(QStringLiteral("1.mp3"),
            mp3(id3v23(commFrame23("", "kept comment") + textFrame23("TBPM", "12000"))));
    buildDefaultPage();
    clearAndLoad(0);
    // track() sets neither a comment nor a BPM, and such empty values must not wipe what the file
    // already has.
    Results = {track("first", "1/1")};
    lookup();
    const auto side = sideTag(0);
    EXPECT_EQ(side->GetComment(), QStringLiteral("kept comment"));
    EXPECT_EQ(side->GetBPM(), QStringLiteral("12000"));
}

TEST_F(CDDBLookupTest, EveryOtherOutcomeIsSaidAndTouchesNoFile)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One"))));
    buildDefaultPage();
    clearAndLoad(0);
    // A usable result is on offer in every case, so a write in spite of the outcome would show up
    // as the title "first".
    Results = {track("first", "1/1")};
    const struct {
        int result;
        // Null where no message may appear.
        const char *message;
        int submits;
    } cases[] = {
        {1, "The CDDB service needs a registered user.", 0},
        {2, "No audio CD was inserted.", 0},
        {3, nullptr, 1},
        {4, "No matching disc was found.", 0},
        // The handler has shown why itself: no second box.
        {5, nullptr, 0},
        {6, "No disc was chosen among the candidates.", 0},
        // Bits above the seventh do not count.
        {128 + 4, "No matching disc was found.", 0},
    };
    // All cases run on one page, so messages and submits start afresh each round. In the last row
    // 128 + 4 is 132; without the bit worth 128 it is 4 again, hence the message of the fourth
    // case.
    for (const auto &c : cases) {
        Messages.clear();
        Log.Submits = 0;
        Result = c.result;
        lookup();
        EXPECT_EQ(Messages, c.message ? QStringList{QLatin1String(c.message)} : QStringList()) << c.result;
        EXPECT_EQ(Log.Submits, c.submits) << c.result;
        EXPECT_EQ(sideTitle(0), QStringLiteral("<none>")) << c.result;
    }
}

TEST_F(CDDBLookupTest, CancelInTheOptionsLooksNothingUp)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One"))));
    buildDefaultPage();
    clearAndLoad(0);
    Mode = -1;
    lookup();
    // Cancel has to stop before the handler's look-up, not just throw its results away.
    EXPECT_EQ(Log.Lookups, 0);
    EXPECT_EQ(Log.Mode, -1);
}

TEST_F(CDDBLookupTest, WithoutAHandlerTheLookUpIsNotAvailable)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One"))));
    buildDefaultPage();
    clearAndLoad(0);
    // Neither this entry nor the tool factory offers a handler for the first look-up.
    TagEditorTools().MakeCDDBHandler = nullptr;
    bool asked = false;
    // Notes whether the options were shown: the user should not be asked about a look-up that
    // cannot run. It answers 1 for the second look-up below, which does run.
    TagEditorTools().ChooseCDDBMode = [&asked](QWidget *) {
        asked = true;
        return 1;
    };
    lookup();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("CDDB look-up is not available yet.")});
    EXPECT_FALSE(asked);
    EXPECT_EQ(sideTitle(0), QStringLiteral("<none>"));

    // The tool factory's handler, once the CD tools give one.
    ToolFactory().CDDBHandler.Set([this](QWidget *, TToolFileList *files) -> std::unique_ptr<ICDDBHandler> {
        // Outcome and track are given here and not taken from the fixture, whose Results are
        // empty, so the title "factory" can come from this handler alone.
        return std::make_unique<TFakeHandler>(Log, files, 0, QList<TCDDBTrackItem>{track("factory", "1/1")});
    });
    lookup();
    EXPECT_EQ(sideTitle(0), QStringLiteral("factory"));
}

// --- the options dialog ---------------------------------------------------------------

TEST_F(LookupsTest, TheOptionsDialogStartsFromTheStoredModeAndGivesTheLookUpMode)
{
    // Each row holds the stored mode, the buttons it should check and the mode the dialog should
    // give back. Mode 2 checks neither of the two data sources.
    const struct {
        int stored;
        bool audioCD;
        bool files;
        bool currentOnly;
        int mode;
    } cases[] = {
        {0, true, false, false, 0},
        {1, false, true, false, 1},
        {2, false, false, true, 2},
    };
    for (const auto &c : cases) {
        // Stored before the dialog is built, because the buttons take their state from it during
        // construction.
        settings().SetCDDBTOCMode(quint8(c.stored));
        TCDDBQueryDialogBaseForm dialog;
        // Instance() follows the dialog's lifetime: it gives the dialog of this round, and null
        // after the loop, when the last one has been destroyed.
        EXPECT_EQ(TCDDBQueryDialogBaseForm::Instance(), &dialog);
        EXPECT_EQ(dialog.AudioCDCLVFlatRadioButton->isChecked(), c.audioCD) << c.stored;
        EXPECT_EQ(dialog.MP3CLVFlatRadioButton->isChecked(), c.files) << c.stored;
        EXPECT_EQ(dialog.FilesCLVFlatRadioButton->isChecked(), c.currentOnly) << c.stored;
        EXPECT_EQ(dialog.AlbumCLVFlatRadioButton->isChecked(), !c.currentOnly) << c.stored;
        EXPECT_EQ(dialog.LookupMode(), c.mode);
        // The data source stays enabled until a button is clicked.
        EXPECT_TRUE(dialog.MP3CLVFlatRadioButton->isEnabled());
    }
    EXPECT_EQ(TCDDBQueryDialogBaseForm::Instance(), nullptr);
    // 2 is what the last round stored, so building, asking and destroying the dialog has left the
    // setting alone.
    EXPECT_EQ(settings().GetCDDBTOCMode(), 2);
}

TEST_F(LookupsTest, CurrentFileOnlyGreysTheDataSourceAndWins)
{
    settings().SetCDDBTOCMode(0);
    TCDDBQueryDialogBaseForm dialog;
    // click() emits clicked(), which setChecked() would not, and the greying hangs on a button
    // being clicked.
    dialog.FilesCLVFlatRadioButton->click();
    EXPECT_FALSE(dialog.MP3CLVFlatRadioButton->isEnabled());
    EXPECT_FALSE(dialog.AudioCDCLVFlatRadioButton->isEnabled());
    // The stored source was the audio CD, mode 0, but the narrower scope decides.
    EXPECT_EQ(dialog.LookupMode(), 2);
    dialog.AlbumCLVFlatRadioButton->click();
    EXPECT_TRUE(dialog.MP3CLVFlatRadioButton->isEnabled());
    dialog.MP3CLVFlatRadioButton->click();
    EXPECT_EQ(dialog.LookupMode(), 1);
}

// What the user sees of the shown dialog: each choice's caption in dark text on the
// dialog's light background, never in a box left unpainted.
TEST_F(LookupsTest, TheOptionsDialogShowsEveryChoiceOnItsBackground)
{
    TCDDBQueryDialogBaseForm dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    const QColor background = dialog.palette().color(QPalette::Window);
    for (QRadioButton *choice : {dialog.MP3CLVFlatRadioButton, dialog.AudioCDCLVFlatRadioButton,
                                 dialog.FilesCLVFlatRadioButton, dialog.AlbumCLVFlatRadioButton}) {
        // A choice may sit inside another widget, so its corner is translated into the dialog's
        // coordinates, which are those of the picture.
        const QRect area(choice->mapTo(&dialog, QPoint(0, 0)), choice->size());
        int backgroundPixels = 0;
        int textPixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                // The box may shade its inside a little; black is no shade of it.
                const int grey = qGray(shot.pixel(x, y));
                // With a background grey of 240, values from 216 up count as background and those
                // below 120 as text. What lies between, such as the smoothed edges of letters,
                // counts as neither.
                if (qAbs(grey - qGray(background.rgb())) <= 24)
                    ++backgroundPixels;
                else if (grey < qGray(background.rgb()) / 2)
                    ++textPixels;
            }
        const std::string name = choice->objectName().toStdString();
        // A box left black would pass the text check with ease, as all its pixels are dark. It is
        // this check, for background on more than half of the area, that it fails.
        EXPECT_GT(backgroundPixels, area.width() * area.height() / 2) << name;
        EXPECT_GT(textPixels, 20) << name;
    }
}

} // namespace

TEST_F(CDDBLookupTest, WhatWasTypedOnTheStepSurvivesALookUpOfTheCurrentFile)
{
    // In both scopes the current file is reloaded from its side files afterwards.
    for (const int mode : {1, 2}) {
        // The emptied list puts this round's file at index 0. Its name comes from the mode, 1.mp3
        // and then 2.mp3, so it does not meet the side files of the round before.
        m_owner->Files = TToolFileList();
        addFile(QStringLiteral("%1.mp3").arg(mode),
                mp3(id3v23(textFrame23("TIT2", "One") + textFrame23("TCOM", "Old composer"))));
        buildDefaultPage();
        clearAndLoad(0);
        // No result carries a composer. The typed one therefore has to get into the side file, or
        // the reload would bring back "Old composer".
        field<TComboBoxContainer>(QStringLiteral("TCOM"))
            .Combo()
            ->SetEditText(QStringLiteral("Typed composer"));
        // Typed into a field the result does cover, to show which of the two wins.
        field<TComboBoxContainer>(QStringLiteral("TITL")).Combo()->SetEditText(QStringLiteral("Typed title"));
        Mode = mode;
        Results = {track("cddb title", "1/1")};
        lookup();

        SCOPED_TRACE(mode);
        QString text;
        m_page->GetFieldText(QStringLiteral("TCOM"), text);
        EXPECT_EQ(text, QStringLiteral("Typed composer"));
        // The result covers the title and wins there.
        m_page->GetFieldText(QStringLiteral("TITL"), text);
        EXPECT_EQ(text, QStringLiteral("cddb title"));
        const auto side = sideTag(0);
        EXPECT_EQ(side->GetID32Composer(), QStringLiteral("Typed composer"));
        EXPECT_EQ(side->GetID32Album(), QStringLiteral("cddb album"));
        EXPECT_TRUE(m_owner->Files.GetProcessed(0));
    }
}

TEST_F(CDDBLookupTest, AnOutcomeOtherThanFoundStoresNothing)
{
    addFile(QStringLiteral("1.mp3"), mp3(id3v23(textFrame23("TIT2", "One"))));
    buildDefaultPage();
    clearAndLoad(0);
    field<TComboBoxContainer>(QStringLiteral("TCOM")).Combo()->SetEditText(QStringLiteral("Typed composer"));
    // The typed text has to stay on the page without being stored: no side file appears and the
    // file is not marked as processed.
    Result = ICDDBHandler::NoFileMatch;
    lookup();
    EXPECT_EQ(sideTitle(0), QStringLiteral("<none>"));
    EXPECT_FALSE(m_owner->Files.GetProcessed(0));
    QString text;
    m_page->GetFieldText(QStringLiteral("TCOM"), text);
    EXPECT_EQ(text, QStringLiteral("Typed composer"));
}
