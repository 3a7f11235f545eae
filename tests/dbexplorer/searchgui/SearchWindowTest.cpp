// The search sub-view inside the database view: a word typed into the simple
// search, the classes and the subtrack choice, the advanced frame's controls,
// query templates loaded through the template dialog and saved by name, and the
// library lists kept by the library events.
#include "dbexplorer/view/DBEViewTestSupport.h"

#include "controls/CollapsibleSection.h"
#include "dbexplorer/gui/CustomQueryFrame.h"
#include "dbexplorer/gui/DBSearchMainForm.h"
#include "dbexplorer/gui/DBSearchSimpleFrame.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/RegZelvar.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

using namespace dbeviewtest;

namespace {

// A radio button takes clicks only on its mark and caption, not on the rest of
// its width, so click where a user would.
void clickRadio(QAbstractButton *button)
{
    // Six pixels from the left edge at half height falls on the mark, whatever the width of the
    // button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The template dialog answering with a fixed file (or Cancel).
class FakeTemplateDialog : public ITemplateDialog {
public:
    // The call log is borrowed and has to outlive the dialog; the fixture passes its own
    // DialogCalls.
    explicit FakeTemplateDialog(QString path, QStringList *calls) : m_path(std::move(path)), m_calls(calls) {}
    // An empty path plays the user's Cancel. The kind is logged so a test can check which sort of
    // template was asked for.
    int ExecuteOpen(int kind, QString &path, QString &) override
    {
        *m_calls << QStringLiteral("ExecuteOpen(%1)").arg(kind);
        path = m_path;
        return m_path.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
    }
    int ExecuteSave(int, QString &, QString &) override { return QDialog::Rejected; }
    void ListTemplates(int, QStringList &, QStringList &) override {}

private:
    QString m_path;
    QStringList *m_calls;
};

class SearchWindowTest : public DBEViewTest {
protected:
    // The word "beat" stands in the artist of 1.mp3, the title of 2.mp3 and the album of 3.mp3,
    // but for 4.mp3 just in its subtrack. A search that wrongly adds or drops subtracks therefore
    // changes the result. The base SetUp runs first because file() and lib depend on it.
    void SetUp() override
    {
        DBEViewTest::SetUp();
        file(QStringLiteral("1.mp3"), {{"artist", "Beat Club"}, {"songlength", 500}});
        file(QStringLiteral("2.mp3"), {{"title", "Upbeat"}, {"genre", "Jazz"}});
        file(QStringLiteral("3.mp3"), {{"album", "Beats"}, {"vbr_cbr", 1}});
        const qint64 other = file(QStringLiteral("4.mp3"), {{"artist", "O'Brien"}, {"filesize", 102400}});
        lib->subtrack(other, QStringLiteral("Beat Part"));
    }
    void TearDown() override
    {
        // The factory outlives a single test and may hold a lambda that captured this fixture, so
        // it is emptied before the fixture goes.
        ToolFactory().Reset();
        DBEViewTest::TearDown();
    }

    // The view with the search shown, in simple or advanced mode.
    TDBSearchMainForm *searchView(bool advanced)
    {
        // The mode is set before the view exists, because the search form takes its starting mode
        // from the settings.
        ZvGlobal()->Settings().SetAdvancedSearch(advanced);
        createView();
        main->show();
        view->ShowSubView(TDBEViewBaseFrame::SearchKind);
        return view->SearchForm;
    }
    // Names are sorted, so tests do not depend on the query's row order. Duplicates stay: a
    // subtrack row shows the name of its file, which can then appear twice.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << rowFileName(row);
        names.sort();
        return names;
    }
    // The fields and root attributes go into the XML as they are, so callers pass text that is
    // already escaped. Each call writes the same stored.xml, and a second template replaces the
    // first.
    QString writeTemplate(const QByteArray &fields, const QByteArray &root = "version=\"2\"")
    {
        const QString path = lib->home.file(QStringLiteral("stored.xml"));
        EXPECT_TRUE(zvtest::writeAll(
            path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<template id=\"#Zelvar2_dbq\" " + root +
                      "><fields operator=\"AND\">" + fields + "</fields></template>\r\n"));
        return path;
    }
    void useTemplateDialog(const QString &path)
    {
        // Every opening gets a new dialog, while all of them write to the one log. The lambda
        // captures this, which is why TearDown resets the factory.
        ToolFactory().TemplateDialog.Set(
            [this, path](QWidget *) { return std::make_unique<FakeTemplateDialog>(path, &DialogCalls); });
    }

    QStringList DialogCalls;
};

TEST_F(SearchWindowTest, TypingAWordAndEnterListsTheMatchingRows)
{
    TDBSearchMainForm *search = searchView(false);
    ASSERT_TRUE(search->IsSimpleMode());
    TDBSearchSimpleFrame *simple = search->SimpleFrame();
    ASSERT_TRUE(simple->isVisible());
    EXPECT_FALSE(search->CoolBar->isVisible());
    // Created after the view is shown, so the count below covers the typed search and not the
    // events of building the view.
    viewtest::EventRecorder events;
    simple->SearchWordEdit->setFocus();
    QTest::keyClicks(simple->SearchWordEdit, QStringLiteral("beat"));
    QTest::keyClick(simple->SearchWordEdit, Qt::Key_Return);
    // Matching ignores case and looks inside values: "beat" finds "Beat Club", "Upbeat" and
    // "Beats". 4.mp3 is absent because its subtrack is not searched here.
    EXPECT_EQ(listed(), (QStringList{"1.mp3", "2.mp3", "3.mp3"}));
    EXPECT_EQ(events.Count(ZvEvent::SearchSummary), 1);
    EXPECT_EQ(lastHeaderText(events), QStringLiteral("Search - 3 matching files"));
}

TEST_F(SearchWindowTest, SimpleSearchClassesAndTheSubtrackCheckBox)
{
    TDBSearchMainForm *search = searchView(false);
    TDBSearchSimpleFrame *simple = search->SimpleFrame();
    simple->SearchWordEdit->setText(QStringLiteral("o'brien"));
    search->actSearch->trigger();
    EXPECT_EQ(listed(), QStringList{"4.mp3"});

    // The tool bar's subtrack choice does not count in simple mode.
    search->actSearchInMixedTracks->setChecked(true);
    // "Beat Part" exists just as a subtrack title, so zero rows prove that the tool bar's choice
    // was ignored.
    simple->SearchWordEdit->setText(QStringLiteral("beat part"));
    search->actSearch->trigger();
    EXPECT_EQ(model()->rowCount(), 0);
    simple->SubtracksCLVFlatCheckBox->setChecked(true);
    simple->SearchWordEdit->setText(QStringLiteral("beat"));
    search->actSearch->trigger();
    EXPECT_EQ(model()->rowCount(), 4) << "three files and the subtrack";

    // The word and the subtrack choice are taken back so that the length class alone decides the
    // next result.
    simple->SubtracksCLVFlatCheckBox->setChecked(false);
    simple->SearchWordEdit->clear();
    // 1.mp3 with its 500 seconds is the one file given a length in SetUp, so it is the single long
    // one.
    clickRadio(simple->LengthLongCLVFlatRadioButton);
    search->actSearch->trigger();
    EXPECT_EQ(listed(), QStringList{"1.mp3"});

    // Specified size in KB; the edits follow their radio button.
    EXPECT_FALSE(simple->SizeCLVFlatSpinEdit->isEnabled());
    clickRadio(simple->SpecifySizeCLVFlatRadioButton);
    EXPECT_TRUE(simple->SizeCLVFlatSpinEdit->isEnabled());
    // The classes combine with AND; if "long" stayed chosen, 4.mp3, which has no length set, would
    // drop out of the size search.
    clickRadio(simple->LengthIgnoreCLVFlatRadioButton);
    // 100 KB equals the 102400 bytes of 4.mp3, so the file is found exactly on the limit.
    simple->SizeCLVFlatSpinEdit->setValue(100);
    search->actSearch->trigger();
    EXPECT_EQ(listed(), QStringList{"4.mp3"});
}

TEST_F(SearchWindowTest, NothingToSearchClearsTheListAndRunsNoQuery)
{
    TDBSearchMainForm *search = searchView(false);
    // The list is filled first, as clearing an empty one would prove nothing.
    listAll();
    ASSERT_EQ(model()->rowCount(), 4);
    viewtest::EventRecorder events;
    // No word is typed and no class chosen, so the statement is empty: the form broadcasts the
    // clearing and no search summary.
    search->actSearch->trigger();
    EXPECT_EQ(events.Count(ZvEvent::DatabaseListCleared), 1);
    EXPECT_EQ(events.Count(ZvEvent::SearchSummary), 0);
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(SearchWindowTest, AdvancedSearchFromTheControlsAndAndOr)
{
    TDBSearchMainForm *search = searchView(true);
    ASSERT_FALSE(search->IsSimpleMode());
    TCustomQueryFrame *advanced = search->AdvancedFrame();
    ASSERT_TRUE(advanced->isVisible());
    EXPECT_TRUE(search->CoolBar->isVisible());
    EXPECT_EQ(advanced->CollectionComboBox->count(), 2); // the empty entry and "Lib"

    // Subtracks are switched off so that the first results come from file rows alone.
    search->actSearchInMixedTracks->setChecked(false);
    advanced->ArtistEdit->setText(QStringLiteral("beat"));
    advanced->GenreComboBox->setEditText(QStringLiteral("jazz"));
    search->actSearch->trigger();
    // With AND no file fits: 1.mp3 has the artist but no genre, 2.mp3 has the genre but no artist.
    EXPECT_TRUE(listed().isEmpty());

    // Changing AND/OR searches at once.
    search->ConditionComboBox->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it to start the search.
    emit search->ConditionComboBox->activated(1);
    EXPECT_EQ(search->GetCombinator(), QStringLiteral("OR"));
    // With OR one condition is enough: 1.mp3 comes in by its artist, 2.mp3 by its genre.
    EXPECT_EQ(listed(), (QStringList{"1.mp3", "2.mp3"}));

    // Is not, for a field at the end of a section.
    advanced->GenreComboBox->setEditText(QString());
    advanced->ArtistExprComboBox->setCurrentIndex(1);
    QTest::keyClick(advanced->ArtistEdit, Qt::Key_Return);
    // Files without an artist count as "is not beat", so 2.mp3 and 3.mp3 are listed beside
    // O'Brien's 4.mp3. A plain NOT LIKE would lose them, since it yields NULL for a NULL column.
    EXPECT_EQ(listed(), (QStringList{"2.mp3", "3.mp3", "4.mp3"}));
    // With the subtracks: the subtrack of 4.mp3 by "Mix Artist" too.
    search->actSearchInMixedTracks->setChecked(true);
    search->actSearch->trigger();
    EXPECT_EQ(listed(), (QStringList{"2.mp3", "3.mp3", "4.mp3", "4.mp3"}));

    // With the artist emptied, the VBR choice is the one condition left, and 3.mp3 is the one file
    // stored with vbr_cbr 1.
    advanced->ArtistEdit->clear();
    advanced->AnyRadioButton->setChecked(false);
    advanced->VBRRadioButton->setChecked(true);
    search->actSearch->trigger();
    EXPECT_EQ(listed(), QStringList{"3.mp3"});

    search->actClear->trigger();
    EXPECT_TRUE(advanced->AnyRadioButton->isChecked());
    // After clearing, the controls must build no condition for files or for subtracks, so a
    // following search has nothing to run.
    EXPECT_TRUE(advanced->BuildDetailSQL().IsEmpty());
    EXPECT_TRUE(advanced->BuildSubtrackSQL().IsEmpty());
    EXPECT_EQ(advanced->LanguageOPComboBox->currentText(), QStringLiteral("Equals"));
    EXPECT_EQ(advanced->RecYearSpinEdit->value(), 2003);
    // isVisibleTo asks whether the field would show if the frame did, so the result does not
    // depend on the window's own state.
    EXPECT_FALSE(advanced->RecYearSpinEdit2->isVisibleTo(advanced));
}

TEST_F(SearchWindowTest, AdvancedSectionsCollapseAndOperatorsShowTheSecondValue)
{
    TCustomQueryFrame *advanced = searchView(true)->AdvancedFrame();
    EXPECT_EQ(advanced->RecordingPanel->Title(), QStringLiteral("Song/Title/Album"));
    advanced->RecordingPanel->ToggleButton()->click();
    EXPECT_TRUE(advanced->RecordingPanel->IsCollapsed());
    // The panel hides its contents when collapsed, so a field inside it is no longer visible
    // although it was not hidden itself.
    EXPECT_FALSE(advanced->ArtistEdit->isVisible());

    EXPECT_EQ(advanced->BROpComboBox->count(), 8);
    EXPECT_EQ(advanced->BROpComboBox->itemText(7), QStringLiteral("between"));
    EXPECT_FALSE(advanced->BRSpinEdit2->isVisibleTo(advanced));
    // Index 7 is "between", the choice that needs an upper value; moving to index 4 must hide the
    // second field again.
    advanced->BROpComboBox->setCurrentIndex(7);
    EXPECT_TRUE(advanced->BRSpinEdit2->isVisibleTo(advanced));
    advanced->BROpComboBox->setCurrentIndex(4);
    EXPECT_FALSE(advanced->BRSpinEdit2->isVisibleTo(advanced));
    EXPECT_EQ(advanced->RatingComboBox->itemText(1), QStringLiteral("Awesome"));
}

TEST_F(SearchWindowTest, LoadedTemplateComesBackIntoTheControlsAndSearches)
{
    TDBSearchMainForm *search = searchView(true);
    TCustomQueryFrame *advanced = search->AdvancedFrame();
    // A range is stored as two fields, orgyear and orgyear2, both with operator 7, the index of
    // "between" in the operator box. An expr of 1 means "Is not" and 0 leaves the condition
    // positive.
    useTemplateDialog(writeTemplate("<field name=\"genre\" value=\"Rock\" expr=\"1\"/>"
                                    "<field name=\"orgyear\" value=\"1970\" operator=\"7\"/>"
                                    "<field name=\"orgyear2\" value=\"1980\" operator=\"7\"/>"
                                    "<field name=\"vbr_cbr\" value=\"1\"/>"
                                    "<field name=\"library\" value=\"Lib\" expr=\"0\"/>"
                                    "<field name=\"volume\" value=\"Vol\" expr=\"0\"/>",
                                    "version=\"2\" exact=\"1\" mixed=\"0\" sizeformat=\"1\""));
    viewtest::EventRecorder events;
    search->actLoadQuery->trigger();
    EXPECT_EQ(DialogCalls, QStringList{"ExecuteOpen(6)"});
    EXPECT_EQ(advanced->GenreComboBox->currentText(), QStringLiteral("Rock"));
    EXPECT_EQ(advanced->GenreExprComboBox->currentText(), QStringLiteral("Is not"));
    EXPECT_EQ(advanced->OrgYearOPComboBox->currentIndex(), 7);
    EXPECT_TRUE(advanced->OrgYearSpinEdit2->isVisibleTo(advanced));
    EXPECT_EQ(advanced->OrgYearSpinEdit2->value(), 1980);
    EXPECT_TRUE(advanced->VBRRadioButton->isChecked());
    EXPECT_EQ(advanced->FileSizeSizeComboBox->currentIndex(), 1);
    EXPECT_EQ(advanced->CollectionComboBox->currentText(), QStringLiteral("Lib"));
    EXPECT_EQ(advanced->AliasComboBox->currentText(), QStringLiteral("Vol"));
    EXPECT_TRUE(search->actStarts->isChecked());
    EXPECT_FALSE(search->actSearchInMixedTracks->isChecked());
    // The search ran: no VBR file of 1970-1980 outside rock.
    EXPECT_EQ(events.Count(ZvEvent::SearchSummary), 1);
    // 3.mp3 is the one VBR file and has no original year, so the range 1970 to 1980 leaves it out.
    EXPECT_EQ(model()->rowCount(), 0);

    // A template without version changes nothing and says so.
    useTemplateDialog(writeTemplate("<field name=\"genre\" value=\"Pop\" expr=\"0\"/>", "exact=\"0\""));
    search->actLoadQuery->trigger();
    // The refused template asked for "Pop"; "Rock" must still stand from the first one, so nothing
    // was applied halfway.
    EXPECT_EQ(advanced->GenreComboBox->currentText(), QStringLiteral("Rock"));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), m_engine->GetText(QStringLiteral("CustomQueryFrame"), 3));
}

TEST_F(SearchWindowTest, LoadSaysItIsNotAvailableWithoutTheTemplateDialog)
{
    TDBSearchMainForm *search = searchView(true);
    // No dialog was registered in this test, and TearDown clears those of earlier tests, so the
    // form meets an empty factory.
    search->actLoadQuery->trigger();
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("not available yet")))
        << Messages.first().toStdString();
}

TEST_F(SearchWindowTest, SavingNamesTheFileAfterTheTypedNameInTheQueryFolder)
{
    const QString folder = lib->home.file(QStringLiteral("queries"));
    ZvGlobal()->Settings().SetDBQPath(folder);
    TDBSearchMainForm *search = searchView(true);
    // Letters outside ASCII, an ampersand and quotes have to survive the XML escaping and encoding
    // on the way to the file and back.
    search->AdvancedFrame()->ArtistEdit->setText(QStringLiteral("Ölçü & \"x\""));
    search->actStarts->setChecked(true);

    // Read back through the getter, so the comparisons use the folder in the form in which the
    // settings return it.
    const QString folderPath = ZvGlobal()->Settings().GetDBQPath();
    const auto save = [&](const QString &name) {
        // The answer is set up before the action is triggered, because the input box is modal and
        // trigger() does not return until it closes.
        onNextModal([name](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(input, nullptr) << "no input box";
            input->setTextValue(name);
            input->accept();
        });
        search->actSaveQuery->trigger();
    };
    // Records each saved query as the typed name, a bar and the file path. Senders of another type
    // give a null cast and are skipped.
    struct Saved : IEventListener {
        QString GetListenerName() const override { return QStringLiteral("saved-listener"); }
        void HandleEvent(quint8 event, QObject *sender) override
        {
            if (auto *item = qobject_cast<TTextNotificationItem *>(sender);
                item && event == ZvEvent::SearchQuerySaved)
                Items << item->Text1 + QLatin1Char('|') + item->Text2;
        }
        QStringList Items;
    } saved;
    EventManager().AddListener(&saved);
    save(QStringLiteral("a/b:c"));
    save(QStringLiteral("../x"));
    // The listener is a local object, so it has to be deregistered before the test ends and
    // destroys it.
    EventManager().RemoveListener(saved.GetListenerName());

    // The slash and the colon cannot stay in a file name and become underscores: a/b:c is saved as
    // a_b_c.xml.
    const QString first = QDir(folderPath).absoluteFilePath(QStringLiteral("a_b_c.xml"));
    ASSERT_TRUE(QFile::exists(first));
    // The typed "../x" must still end up as a file inside the query folder, not in its parent.
    EXPECT_TRUE(QFile::exists(QDir(folderPath).absoluteFilePath(QStringLiteral("..xml"))));
    ASSERT_EQ(saved.Items.size(), 2);
    // The event carries the name as typed, slash and colon included, next to the path of the file
    // actually written.
    EXPECT_EQ(saved.Items[0], QStringLiteral("a/b:c|") + first);

    // The saved template brings the query back.
    TSQLManager loaded;
    ASSERT_TRUE(loaded.LoadQueryTemplate(first));
    EXPECT_EQ(loaded.Condition(TSQLManager::Artist).Value, QStringLiteral("Ölçü & \"x\""));
    EXPECT_TRUE(loaded.Exact());
    // The name inside the template follows the cleaned file name, not the typed one.
    EXPECT_TRUE(zvtest::readAll(first).contains("name=\"a_b_c\""));
}

TEST_F(SearchWindowTest, LibraryEventsKeepTheLists)
{
    TCustomQueryFrame *advanced = searchView(true)->AdvancedFrame();
    const auto items = [](QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // A chosen library lists its volumes after an empty entry.
    advanced->CollectionComboBox->setCurrentIndex(1);
    emit advanced->CollectionComboBox->activated(1);
    EXPECT_EQ(items(advanced->AliasComboBox), (QStringList{"", "Vol"}));

    TNewLibraryItem added(QStringLiteral("Second"), QString(), 2);
    EventManager().Broadcast(ZvEvent::LibraryAdded, &added);
    // The second argument is the old name. "Absent" is not in the list, so this rename must not
    // add "New".
    TNewLibraryItem notListed(QStringLiteral("New"), QStringLiteral("Absent"), 3);
    EventManager().Broadcast(ZvEvent::LibraryRenamed, &notListed);
    EXPECT_EQ(items(advanced->CollectionComboBox), (QStringList{"", "Lib", "Second"}));
    // Here the old name is listed, so "Lib" turns into "First" in its place.
    TNewLibraryItem renamed(QStringLiteral("First"), QStringLiteral("Lib"), 1);
    EventManager().Broadcast(ZvEvent::LibraryRenamed, &renamed);
    TNewLibraryItem removed(QStringLiteral("Second"), QString(), 2);
    EventManager().Broadcast(ZvEvent::LibraryRemoved, &removed);
    EXPECT_EQ(items(advanced->CollectionComboBox), (QStringList{"", "First"}));

    // The volume list still belongs to the chosen library, even after that library was renamed, so
    // "Vol" changes to "Disc".
    TNewVolumeItem volume(QStringLiteral("Disc"), QStringLiteral("Vol"), 1, 0, 1);
    EventManager().Broadcast(ZvEvent::VolumeChanged, &volume);
    EXPECT_EQ(items(advanced->AliasComboBox), (QStringList{"", "Disc"}));

    EventManager().Broadcast(ZvEvent::DatabaseManagementClosed);
    // The events were broadcast without touching the database. Closing the management makes the
    // frame read the libraries again, and "Lib" is the one really stored.
    EXPECT_EQ(items(advanced->CollectionComboBox), (QStringList{"", "Lib"}));
}

TEST_F(SearchWindowTest, RecreatedFramesAreWiredAsBefore)
{
    TDBSearchMainForm *search = searchView(true);
    search->AdvancedFrame()->ArtistEdit->setText(QStringLiteral("beat"));
    EventManager().Broadcast(ZvEvent::SidebarShownAgain);
    // The broadcast replaces the frames, so the pointer has to be fetched again; the emptied
    // artist field shows that this is a new one.
    TCustomQueryFrame *advanced = search->AdvancedFrame();
    ASSERT_TRUE(advanced->isVisible());
    EXPECT_TRUE(advanced->ArtistEdit->text().isEmpty());
    advanced->ArtistEdit->setText(QStringLiteral("beat"));
    // Return starts a search only if the new frame's signals were connected again.
    QTest::keyClick(advanced->ArtistEdit, Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{"1.mp3"});

    QTest::mouseClick(advanced->SimpleModeLabel, Qt::LeftButton);
    ASSERT_TRUE(search->IsSimpleMode());
    // The rebuild happens once more in simple mode, which must be kept, with the simple frame
    // shown and working.
    EventManager().Broadcast(ZvEvent::SidebarShownAgain);
    TDBSearchSimpleFrame *simple = search->SimpleFrame();
    ASSERT_TRUE(simple->isVisible());
    simple->SearchWordEdit->setText(QStringLiteral("upbeat"));
    // Key_Enter is the key of the number pad; it has to search just as Key_Return does.
    QTest::keyClick(simple->SearchWordEdit, Qt::Key_Enter);
    EXPECT_EQ(listed(), QStringList{"2.mp3"});
    QTest::mouseClick(simple->AdvancedModeLabel, Qt::LeftButton);
    EXPECT_FALSE(search->IsSimpleMode());
}

TEST_F(SearchWindowTest, SettingsAreReadAndWrittenBack)
{
    // Both settings are written before the view is created, since the form reads them while it is
    // being built.
    ZvGlobal()->Settings().SetAdvancedSearchExactMatch(true);
    ZvGlobal()->Settings().SetAdvancedSearchSubtracks(false);
    TDBSearchMainForm *search = searchView(false);
    EXPECT_TRUE(search->actStarts->isChecked());
    EXPECT_FALSE(search->actSearchInMixedTracks->isChecked());
    // Triggering a checkable action toggles it, here from off to on, so the stored value has to
    // change.
    search->actSearchInMixedTracks->trigger();
    search->ShowAdvanced();
    // Destroying the view makes the form write its settings. The pointer is cleared because the
    // fixture keeps it beyond this point.
    delete view;
    view = nullptr;
    EXPECT_TRUE(ZvGlobal()->Settings().GetAdvancedSearch());
    EXPECT_TRUE(ZvGlobal()->Settings().GetAdvancedSearchSubtracks());
    // The exact choice was not touched, so writing back must keep the value it was read with.
    EXPECT_TRUE(ZvGlobal()->Settings().GetAdvancedSearchExactMatch());
}

} // namespace
