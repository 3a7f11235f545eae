// The dialog's file-name-to-tag panel over a stand-in engine: which fields it
// fills from the file name and how, the template box and its codes, and the
// options it keeps.
#include "WizardTestSupport.h"

#include "controls/CLVCombo.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVTrack.h"
#include "controls/CollapsibleSection.h"
#include "database/core/ManagementDataModule.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

using namespace wizardtest;

namespace {

// Templates of %codes and literal text matched as patterns, the codes taking the
// shortest text; the name's extension is dropped first.
class TStandInEngine : public IFilenameTagParser {
public:
    // The fixture owns the log and the engine keeps only a reference, so a test can read the calls
    // without reaching the engine that the dialog holds.
    struct TLog {
        QStringList Names;
        // The match mode of each ParseWithTemplate call as a number. FindTemplate adds nothing
        // here, it only raises Searches.
        QList<int> Modes;
        int Searches = 0;
    };
    // The template in found is the only one a search can offer. An empty one makes each search end
    // without a result.
    TStandInEngine(TLog &log, QString found) : m_log(log), m_found(std::move(found)) {}

    // Refuses each name, so a dialog relying on this call would get no fields. Values come only
    // through a template passed to ParseWithTemplate.
    bool ParseFileName(const QString &, TFilenameTagFields &) override { return false; }
    TFilenameTemplateSearch FindTemplate(const QString &fileName, bool) override
    {
        // Counted before the match is tried, so a search that finds nothing counts too.
        ++m_log.Searches;
        TFilenameTagFields fields;
        TFilenameTemplateSearch search;
        // The fields parsed here are dropped: the caller gets the template alone and needs
        // ParseWithTemplate for the values. With an empty or unfitting template the result goes
        // back as it was constructed.
        if (!m_found.isEmpty() && parse(fileName, m_found, TFilenameMatchMode::Anchored, fields)) {
            search.Outcome = TFilenameTemplateSearch::Found;
            search.Template = m_found;
        }
        return search;
    }
    bool ParseWithTemplate(const QString &fileName, const QString &templateText, TFilenameMatchMode mode,
                           TFilenameTagFields &fields) override
    {
        // Name and mode are logged before parsing, so a template that does not fit leaves its
        // entry as well, and last() is the latest attempt.
        m_log.Names << fileName;
        m_log.Modes << int(mode);
        return parse(fileName, templateText, mode, fields);
    }

private:
    static bool parse(const QString &fileName, const QString &templateText, TFilenameMatchMode mode,
                      TFilenameTagFields &fields)
    {
        // QFileInfo gives "." as the path of a bare name; then only the base name is matched.
        // Otherwise the folder stays in front: "/music/Abba - Waterloo.mp3" becomes "/music/Abba -
        // Waterloo". Only the last suffix goes, so "a.b.mp3" keeps "a.b".
        const QString name = QFileInfo(fileName).path() == QLatin1String(".")
                                 ? QFileInfo(fileName).completeBaseName()
                                 : QFileInfo(fileName).path() + QLatin1Char('/') + QFileInfo(fileName).completeBaseName();
        // A percent sign followed by something else is no code and has to stand in the name
        // literally.
        static const QRegularExpression code(QStringLiteral("%(art|tit|alb|ctr|ttr|rly|bpm)"));
        QString pattern;
        QStringList codes;
        // Where the text not yet taken over begins, which is just behind the last code.
        qsizetype at = 0;
        for (auto it = code.globalMatch(templateText); it.hasNext();) {
            const auto match = it.next();
            // The text between codes is escaped so that a dot or bracket in it matches only
            // itself. For "%art - %tit" the first round adds no text and one group and moves at to
            // 4; the second adds the escaped " - " and another group.
            pattern += QRegularExpression::escape(templateText.mid(at, match.capturedStart() - at)) + QStringLiteral("(.+?)");
            codes << match.captured(1);
            at = match.capturedEnd();
        }
        pattern += QRegularExpression::escape(templateText.mid(at));
        // Without a code there is nothing to fill, so the template is refused even where its text
        // equals the name.
        if (codes.isEmpty())
            return false;
        // Both modes hold the match to the end of the name. Without that the last group, taking
        // the shortest text, would stop after one character. Unanchored, the match may begin
        // anywhere, but the search still tries the leftmost place first, so a leading code takes
        // the folders of a full path along.
        const QRegularExpression expression(mode == TFilenameMatchMode::Anchored ? QLatin1Char('^') + pattern + QLatin1Char('$')
                                                                                 : pattern + QLatin1Char('$'),
                                            QRegularExpression::CaseInsensitiveOption);
        const auto match = expression.match(name);
        if (!match.hasMatch())
            return false;
        // Group 0 is the whole match, so codes[i] belongs to group i + 1. Where a code stands
        // twice in the template, the later value overwrites the earlier one.
        for (int i = 0; i < codes.size(); ++i) {
            const QString value = match.captured(i + 1);
            const QString &c = codes[i];
            // The pattern lets only seven codes through, so the last branch is reached for bpm
            // alone. A new code in the pattern needs its own branch here, or its text would land
            // in BPM.
            QString &target = c == QLatin1String("art")   ? fields.Artist
                              : c == QLatin1String("tit") ? fields.Title
                              : c == QLatin1String("alb") ? fields.Album
                              : c == QLatin1String("ctr") ? fields.Track
                              : c == QLatin1String("ttr") ? fields.TrackTotal
                              : c == QLatin1String("rly") ? fields.ReleaseYear
                                                          : fields.BPM;
            target = value;
        }
        return true;
    }

    TLog &m_log;
    QString m_found;
};

// Found is copied when the dialog has its engine made, and the settings are there for the dialog
// to read. Tests therefore change them after SetUp and before openUntagged.
class FileNameToTagTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // Each call adds its folder, so the size of Folders is the number of engines made.
        TagEditorTools().MakeFilenameParser = [this](const QString &folder) -> std::unique_ptr<IFilenameTagParser> {
            Folders << folder;
            return std::make_unique<TStandInEngine>(Log, Found);
        };
        // Every test starts from these values: the template is searched for, filled fields are
        // kept, the name is matched without its folder and the panel is open.
        settings().SetFN2TAutomaticFilenameReading(true);
        settings().SetFN2TOverwriteExistingTagData(false);
        settings().SetFN2TUseFullPath(false);
        settings().SetFN2TVisible(true);
    }
    QAction *action(const char *name) { return m_dialog->Action(QLatin1String(name)); }
    QString text(const char *code)
    {
        QString value;
        m_dialog->EditPage()->GetFieldText(QLatin1String(code), value);
        return value;
    }
    TCLVTrack *track() { return container<TTrackContainer>("TRCK")->Track(); }
    // A file without tags named as given, opened on its step.
    QString openUntagged(const QString &name, const QByteArray &artist = QByteArray(),
                         const QByteArray &trackText = "")
    {
        // Artist comes first and the track text last; the three values between them stay empty.
        const QString path = m_lib->write(name, {artist, "", "", "", trackText});
        open({path}, TTagEditorWizardDialog::ExplorerView);
        toFirstFile();
        return path;
    }

    TStandInEngine::TLog Log;
    QString Found = QStringLiteral("%art - %tit");
    QStringList Folders;
};

TEST_F(FileNameToTagTest, ClickingUseFilenameToTagFillsTheFields)
{
    const QString path = openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    // Opening the file fills nothing while the option is off, so the values further down come from
    // the click.
    EXPECT_FALSE(action("actUseFilenameToTag")->isChecked());
    EXPECT_EQ(text("TART"), QString());
    // The mouse click reaches the button only while it is visible and enabled, hence the fatal
    // checks first.
    ASSERT_TRUE(m_dialog->UseFN2TButton->isVisible());
    ASSERT_TRUE(m_dialog->UseFN2TButton->isEnabled());
    QTest::mouseClick(m_dialog->UseFN2TButton, Qt::LeftButton);
    EXPECT_TRUE(action("actUseFilenameToTag")->isChecked());
    EXPECT_EQ(text("TART"), QStringLiteral("Abba"));
    EXPECT_EQ(text("TITL"), QStringLiteral("Waterloo"));
    // A filled field counts as modified, just like a typed one.
    EXPECT_TRUE(container<TComboBoxContainer>("TART")->IsModified());
    EXPECT_EQ(m_dialog->TemplateCombo->currentText(), QStringLiteral("%art - %tit"));
    EXPECT_EQ(m_dialog->StrippedFilenameEdit->text(), QStringLiteral("Abba - Waterloo"));
    EXPECT_TRUE(m_dialog->GreenImage->isVisible());
    EXPECT_FALSE(m_dialog->RedImage->isVisible());
    // Mode 1 goes with the bare file name. In the full path test 0 is expected.
    EXPECT_EQ(Log.Modes.last(), 1);
    EXPECT_EQ(Log.Names.last(), QStringLiteral("Abba - Waterloo.mp3"));
    // One engine serves both the search and the fill.
    EXPECT_EQ(Folders.size(), 1);

    // Finish writes what was filled.
    next();
    EXPECT_TRUE(m_dialog->IsFinishing());
    EXPECT_EQ(fileTitle(path), QStringLiteral("Waterloo"));
}

TEST_F(FileNameToTagTest, FilledFieldsStayUnlessOverwritingAndLockedOnesAlways)
{
    // The artist is stored and the title is typed and locked, so each field has its own reason to
    // stay.
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"), "Stored Artist");
    auto *title = container<TComboBoxContainer>("TITL");
    title->Combo()->SetEditText(QStringLiteral("Mine"));
    title->Combo()->SetLocked(true);
    action("actUseFilenameToTag")->trigger();
    EXPECT_EQ(text("TART"), QStringLiteral("Stored Artist"));
    EXPECT_EQ(text("TITL"), QStringLiteral("Mine"));

    // Switching the option on fills again by itself, without another trigger. The artist gives way
    // now, and the title, filled too, is held by its lock alone.
    action("actOverwriteExistingData")->trigger();
    EXPECT_TRUE(m_dialog->OverwriteExistingButton->isChecked());
    EXPECT_EQ(text("TART"), QStringLiteral("Abba"));
    EXPECT_EQ(text("TITL"), QStringLiteral("Mine"));
}

TEST_F(FileNameToTagTest, NumberPairsFillEachUnlockedHalf)
{
    // On "x-12 Song" this gives "x" as the number, "12" as the total and "Song" as the title.
    Found = QStringLiteral("%ctr-%ttr %tit");
    openUntagged(QStringLiteral("x-12 Song.mp3"), QByteArray(), "4/9");
    // The second lock belongs to the total; the number stays unlocked.
    track()->SetLocked2(true);
    action("actUseFilenameToTag")->trigger();
    // "x" is no number: the number stays, the save switch goes on; the locked total stays.
    EXPECT_EQ(track()->CurrentTrack(), 4);
    EXPECT_EQ(track()->TotalTrack(), 9);
    EXPECT_TRUE(track()->SaveField());

    // Once unlocked, the total goes from 9 to 12 although overwriting is off: a stored half does
    // not hold the fill back, only its lock does.
    track()->SetLocked2(false);
    action("actFN2T")->trigger();
    EXPECT_EQ(track()->TotalTrack(), 12);
}

TEST_F(FileNameToTagTest, ALockedTotalStaysWhileTheNumberFills)
{
    Found = QStringLiteral("%ctr-%ttr %tit");
    // The counterpart with a readable number: "07" replaces the stored 4 as 7, while the lock
    // keeps 9 from becoming 12.
    openUntagged(QStringLiteral("07-12 Song.mp3"), QByteArray(), "4/9");
    track()->SetLocked2(true);
    action("actUseFilenameToTag")->trigger();
    EXPECT_EQ(track()->CurrentTrack(), 7);
    EXPECT_EQ(track()->TotalTrack(), 9);
}

TEST_F(FileNameToTagTest, CodesGoInAtTheCaret)
{
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    action("actUseFilenameToTag")->trigger();
    // Manual reading opens the template box for typing, which the next line depends on.
    action("actManualFilenameReading")->trigger();
    ASSERT_TRUE(m_dialog->TemplateCombo->isEnabled());
    QLineEdit *line = m_dialog->TemplateCombo->lineEdit();
    m_dialog->TemplateCombo->setEditText(QStringLiteral("%art - "));
    // The caret is set after the text, because the insert goes by the caret's place at the moment
    // of the click.
    line->setCursorPosition(0);
    m_dialog->CodeClickHandler(QStringLiteral("%tit"));
    EXPECT_EQ(m_dialog->TemplateCombo->currentText(), QStringLiteral("%tit%art - "));

    m_dialog->TemplateCombo->setEditText(QStringLiteral("%art - "));
    // "%art - " has 7 characters, so this is its end. The four of "%tit" then move the caret to
    // 11, with nothing selected that the next key would replace.
    line->setCursorPosition(7);
    m_dialog->CodeClickHandler(QStringLiteral("%tit"));
    EXPECT_EQ(m_dialog->TemplateCombo->currentText(), QStringLiteral("%art - %tit"));
    EXPECT_EQ(line->cursorPosition(), 11);
    EXPECT_FALSE(line->hasSelectedText());
    // The typed template fits: the fields are filled from it.
    EXPECT_EQ(text("TITL"), QStringLiteral("Waterloo"));

    // The menu shows caption and code and inserts the code.
    QAction *album = nullptr;
    // Caption and code are parted by a tab, so the search for the caption includes it and cannot
    // hit a longer caption.
    for (QAction *item : m_dialog->CodesPopupMenu->actions())
        if (item->text().startsWith(QLatin1String("Album\t")))
            album = item;
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->text(), QStringLiteral("Album\t%alb"));
    // Emptied first, so that the code from the menu is all the box holds afterwards.
    m_dialog->TemplateCombo->setEditText(QString());
    album->trigger();
    EXPECT_EQ(m_dialog->TemplateCombo->currentText(), QStringLiteral("%alb"));
}

TEST_F(FileNameToTagTest, TheRepeatCommandFillsOnceAndLeavesTheOptionOff)
{
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    action("actFN2T")->trigger();
    EXPECT_EQ(text("TART"), QStringLiteral("Abba"));
    EXPECT_FALSE(action("actUseFilenameToTag")->isChecked());
    // The single search belongs to the command; opening the file with the option off made none.
    EXPECT_EQ(Log.Searches, 1);
}

TEST_F(FileNameToTagTest, TheFullPathIsMatchedUnanchored)
{
    // Set before the dialog opens, so that it starts with the full path.
    settings().SetFN2TUseFullPath(true);
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    action("actUseFilenameToTag")->trigger();
    EXPECT_EQ(Log.Modes.last(), 0);
    EXPECT_EQ(Log.Names.last(), m_dialog->EditPage()->CurrentFile());
    // Only the title is compared: unanchored, the artist code begins at the start of the path and
    // takes the folders with it.
    EXPECT_EQ(text("TITL"), QStringLiteral("Waterloo"));
}

TEST_F(FileNameToTagTest, NoTemplateFitsShowsRedAndChangesNothing)
{
    // With no template to offer, the engine's search ends without a result.
    Found = QString();
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    action("actUseFilenameToTag")->trigger();
    EXPECT_TRUE(m_dialog->RedImage->isVisible());
    EXPECT_FALSE(m_dialog->GreenImage->isVisible());
    EXPECT_EQ(text("TART"), QString());
    EXPECT_EQ(m_dialog->TemplateCombo->currentText(), QString());
}

TEST_F(FileNameToTagTest, RevertLoadsTheStoredValuesWithoutFilling)
{
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    action("actUseFilenameToTag")->trigger();
    EXPECT_EQ(text("TART"), QStringLiteral("Abba"));
    // The option was switched on before, yet reloading must not start another fill, or the artist
    // would be back at once.
    action("actRevert")->trigger();
    EXPECT_EQ(text("TART"), QString());
}

TEST_F(FileNameToTagTest, WithoutAnEngineTheOptionIsOffAndSaysSo)
{
    // Taken away before the dialog opens, so that the dialog is built without an engine.
    TagEditorTools().MakeFilenameParser = nullptr;
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    EXPECT_FALSE(action("actUseFilenameToTag")->isEnabled());
    EXPECT_TRUE(m_dialog->UseFN2TButton->toolTip().contains(QStringLiteral("not available yet")))
        << m_dialog->UseFN2TButton->toolTip().toStdString();
    // The repeat command has no option to stop it, so it is tried too and must leave the field
    // empty.
    action("actFN2T")->trigger();
    EXPECT_EQ(text("TART"), QString());
}

TEST_F(FileNameToTagTest, TheOptionsAndThePanelStateAreKept)
{
    // Both differ from what SetUp stores, so the checks after opening show that the dialog reads
    // them.
    settings().SetFN2TVisible(false);
    settings().SetFN2TAutomaticFilenameReading(false);
    openUntagged(QStringLiteral("Abba - Waterloo.mp3"));
    EXPECT_TRUE(m_dialog->FN2TrmPanel->IsCollapsed());
    EXPECT_TRUE(action("actManualFilenameReading")->isChecked());
    action("actUseFilenameToTag")->trigger();
    action("actAutomaticFilenameReading")->trigger();
    action("actAutomaticTemplateSaving")->trigger();
    m_dialog->FN2TrmPanel->SetCollapsed(false);
    // The options are kept even though the dialog is cancelled: they do not depend on Finish.
    cancel();
    EXPECT_TRUE(settings().GetFN2TVisible());
    EXPECT_TRUE(settings().GetFN2TAutomaticFilenameReading());
    EXPECT_TRUE(settings().GetFN2TAutomaticTemplateSaving());
    EXPECT_TRUE(settings().GetUseFN2T());
}

} // namespace
