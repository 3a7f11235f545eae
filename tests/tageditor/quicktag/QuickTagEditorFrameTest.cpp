// The quick tag editor on its widgets: files shown and remembered, typing and
// Ctrl+S, the toolbar's Apply once per load, the fields by file type, filling from
// the file name through a stand-in engine, and the options broadcast.
#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"
#include "tageditor/wizard/WizardTestSupport.h"

#include "tageditor/gui/QTEEmbedFrameUnit.h"
#include "tageditor/gui/QuickTagEditorFrameUnit.h"

#include "controls/CLVComboBoxEx.h"
#include "controls/CLVGenreEx.h"
#include "controls/CLVPictureComboBoxEx.h"
#include "controls/CLVSpinEditXP.h"
#include "controls/CLVTrackEx.h"
#include "controls/CLVXPPanel.h"
#include "controls/EllipsLabel.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/helpers/PopupMenuCatcher.h"
#include "foundation/helpers/QtPrinters.h"
#include "mainwindow/FakeMainForm.h"
#include "mainwindow/gui/QuickTagEditorStandIn.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

using wizardtest::WizardTest;

// The broadcasts while it lives, with the options of event 51.
class Broadcasts : public IEventListener {
public:
    // Registers from the body, when the members already have their values, so the manager can ask
    // for the name at once.
    Broadcasts() { EventManager().AddListener(this); }
    // Removal goes by name, so the name must stay the same for the object's life and differ
    // between listeners. The random UUID in m_name gives both.
    ~Broadcasts() override { EventManager().RemoveListener(m_name); }
    QString GetListenerName() const override { return m_name; }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        Events << event;
        // Other events come with another sender or none, for which the cast gives null. They are
        // still counted in Events, while Options keeps the last set received.
        if (auto *options = qobject_cast<TQTESettingsEventObject *>(sender))
            Options = {options->SaveID3v1, options->MergeWithExisting, options->UseCapitalizer,
                       options->AutoSetSortOrder};
    }
    QList<int> Events;
    QList<bool> Options;

private:
    QString m_name = QUuid::createUuid().toString();
};

// Hands out one template and one parse for every file name.
class StandInParser : public IFilenameTagParser {
public:
    // The search and the fields are copies, so a parser keeps the answers it was made with. The
    // list of calls is only pointed to and belongs to the test, which has to outlive the parser.
    StandInParser(TFilenameTemplateSearch search, TFilenameTagFields fields, QStringList *calls)
        : m_search(std::move(search)), m_fields(std::move(fields)), m_calls(calls)
    {
    }
    // Fails without leaving a trace in the list of calls. The tests expect the other way,
    // FindTemplate first and then ParseWithTemplate.
    bool ParseFileName(const QString &, TFilenameTagFields &) override { return false; }
    // Only the name without its folder is recorded, since the temporary folder differs from run to
    // run. The flag is written as 0 or 1.
    TFilenameTemplateSearch FindTemplate(const QString &fileName, bool askUser) override
    {
        *m_calls << QStringLiteral("find %1 %2").arg(QFileInfo(fileName).fileName()).arg(askUser);
        return m_search;
    }
    // The template's own percent signs do no harm to the record, as only a % followed by digits is
    // a place marker: "%art - %tit" with mode 1 becomes "parse %art - %tit 1".
    bool ParseWithTemplate(const QString &, const QString &templateText, TFilenameMatchMode mode,
                           TFilenameTagFields &fields) override
    {
        *m_calls << QStringLiteral("parse %1 %2").arg(templateText).arg(int(mode));
        fields = m_fields;
        return true;
    }

private:
    TFilenameTemplateSearch m_search;
    TFilenameTagFields m_fields;
    QStringList *m_calls;
};

class QuickTagEditorTest : public WizardTest {
protected:
    // The window has to be shown and active before a test starts, because typed keys and shortcuts
    // depend on the focus. If it does not become active, the failed ASSERT keeps the test body
    // from running.
    void SetUp() override
    {
        WizardTest::SetUp();
        host.resize(320, 900);
        editor = new TQuickTagEditorFrame(&host);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(editor);
        editor->LoadValueLists();
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // The host is a member and would delete its child only after this function. Deleting the
    // editor here makes sure it is gone before the base class takes down what it set up; the child
    // also leaves its parent's list, so it is not deleted twice.
    void TearDown() override
    {
        delete editor;
        WizardTest::TearDown();
    }

    // The rich file, stored in the library.
    QString rich(const QString &name)
    {
        const QString path = m_lib->home.file(QStringLiteral("music/") + name);
        EXPECT_TRUE(zvtest::writeAll(path, editfixtures::richMp3()));
        EXPECT_TRUE(m_lib->module->AddFiles(1, {path}, false, false));
        return path;
    }
    TQTEEmbedFrame &panel() { return *editor->FieldPanel(); }
    // Goes through real key events, so the field sees an edit by the user. Selecting all first
    // makes the first key replace the old value instead of adding to it.
    void typeInto(TCLVComboBoxEx *combo, const QString &text)
    {
        combo->lineEdit()->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
    }
    // The keys go to the title's line edit whichever field was typed into, so the shortcut has to
    // work from inside a field.
    void ctrlS() { QTest::keyClick(panel().TitleComboBox->lineEdit(), Qt::Key_S, Qt::ControlModifier); }

    mainformtest::FakeMainForm host;
    TQuickTagEditorFrame *editor = nullptr;
    // Listens from before SetUp creates the editor, so an event sent while the editor is built
    // would be counted too.
    Broadcasts broadcasts;
};

TEST_F(QuickTagEditorTest, AShownFileFillsTheFieldsAndIsRememberedOnce)
{
    const QString path = rich(QStringLiteral("song.mp3"));
    editor->LoadFile(path, nullptr, rowOf(path));
    EXPECT_EQ(panel().FilenameLabel->text(), QStringLiteral("song.mp3"));
    EXPECT_EQ(panel().TitleComboBox->currentText(), QStringLiteral("Old title"));
    EXPECT_EQ(panel().CommentComboBox->currentText(), QStringLiteral("Old comment"));
    EXPECT_EQ(panel().MoodCLVComboBoxEx->currentText(), QStringLiteral("Calm"));
    EXPECT_EQ(panel().RatingComboBox->currentIndex(), 2);
    EXPECT_EQ(panel().RecYearSpinEdit->Value(), 1999);
    EXPECT_EQ(panel().TrackCLVTrackEx->Current(), 3);
    EXPECT_EQ(panel().TrackCLVTrackEx->Total(), 12);
    EXPECT_EQ(editor->GetRecordId(), rowOf(path));
    // Filling the fields from a file is not an edit, so there is nothing to apply yet.
    EXPECT_FALSE(editor->CanApply());
    EXPECT_EQ(editor->GetStatusText(), QStringLiteral("Quick Tag Editor: ") + path);

    editor->LoadFile(path, nullptr, rowOf(path));
    // The second load of the same path adds no second entry.
    EXPECT_EQ(editor->TouchedFiles(), QStringList{path});
    EXPECT_TRUE(editor->HasTouchedFiles());
    // Taking the list also empties it, as the next line shows, so a caller gets each touched file
    // once.
    EXPECT_EQ(editor->TakeTouchedFiles(), path);
    EXPECT_FALSE(editor->HasTouchedFiles());

    // A name that no longer exists clears the panel.
    editor->LoadFile(path + QStringLiteral(".gone"), nullptr, 7);
    EXPECT_FALSE(editor->IsLoaded());
    // The record number 7 passed with the missing file is dropped, not kept for a panel that shows
    // nothing.
    EXPECT_EQ(editor->GetRecordId(), -1);
    EXPECT_EQ(panel().FilenameLabel->text(), QStringLiteral("No file selected"));
    EXPECT_FALSE(panel().TitleComboBox->isEnabled());
    EXPECT_EQ(editor->GetStatusText(), QStringLiteral("Quick Tag Editor: No file selected"));
}

// In the side bar's 290 pixels every field takes the panel's width, shows its
// value whole, and no row lies over another (the genre's three lines included).
TEST_F(QuickTagEditorTest, TheFieldsFillTheSideBarWithoutOverlapping)
{
    // A long entry of the drop-down list does not widen the panel.
    panel().AlbumComboBox->addItem(
        QStringLiteral("A Very Long Album Title From The Library Lists, Deluxe Edition"));
    const QString path = rich(QStringLiteral("song.mp3"));
    editor->LoadFile(path, nullptr, rowOf(path));
    // A value longer than its field shows from its start.
    for (TCLVComboBoxEx *combo : panel().Combos())
        EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0) << combo->objectName().toStdString();
    // Set without typing, to give the width check at the end a value longer than the fixture's own
    // artist.
    panel().ArtistCombobox->LoadText(QStringLiteral("The Alan Parsons Project"));
    // The side bar of an 800-pixel window: lower than the fields.
    host.resize(290, 560);
    QApplication::processEvents();
    // Resizing only asks for a new layout. The events are processed and the layout forced here,
    // otherwise the geometry read below could be the old one.
    host.layout()->activate();

    QWidget *area = panel().CLVXPPanel;
    // QRect::right() is x + width - 1, so the last pixel inside a 290-pixel host is 289.
    ASSERT_LE(editor->geometry().right(), host.width() - 1);
    QList<QWidget *> rows;
    for (QWidget *child : area->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            rows << child;
    // Guards the loops below, which would pass without checking anything if no visible child were
    // found.
    ASSERT_GE(rows.size(), 30);
    // Rows share one parent, so their rectangles can be compared directly. The parts of a row are
    // measured against the row itself; those that are windows of their own, such as drop-down
    // lists, are left out because their position is in screen coordinates.
    for (QWidget *row : rows) {
        const std::string name = row->objectName().toStdString();
        EXPECT_GE(row->x(), 0) << name;
        EXPECT_LE(row->geometry().right(), area->width() - 1) << name;
        // What a composite field draws stays inside it.
        for (QWidget *part : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (part->isVisible() && !part->isWindow())
                EXPECT_TRUE(row->rect().contains(part->geometry()))
                    << name << " > " << part->objectName().toStdString();
        for (QWidget *other : rows)
            if (other != row)
                EXPECT_FALSE(row->geometry().intersects(other->geometry()))
                    << name << " overlaps " << other->objectName().toStdString();
    }
    for (TCLVComboBoxEx *combo : panel().Combos()) {
        const std::string name = combo->objectName().toStdString();
        // Up to 15 pixels may stay free at the right: in an area 270 wide the edge must reach at
        // least 254, where 269 is the last pixel.
        EXPECT_GE(combo->geometry().right(), area->width() - 16) << name;
        EXPECT_GE(combo->width(), area->width() / 2) << name;
        // Compares the room in the line edit with the drawn width of the value, so a text that
        // would be cut off fails.
        EXPECT_GE(combo->lineEdit()->width(),
                  combo->lineEdit()->fontMetrics().horizontalAdvance(combo->currentText()))
            << name << ": " << combo->currentText().toStdString();
    }
    EXPECT_GE(panel().Genre->geometry().right(), area->width() - 16);
    EXPECT_GE(panel().Genre->CategoryCombo()->width(), area->width() / 2);
}

// The first-start window (790 by 590) leaves the side bar 218 pixels; the user may
// narrow it further. At every such width each field, its drop-down arrow with it,
// is in view or can be scrolled into view.
TEST_F(QuickTagEditorTest, AtEverySideBarWidthEachFieldCanBeReached)
{
    const QString path = rich(QStringLiteral("song.mp3"));
    editor->LoadFile(path, nullptr, rowOf(path));
    // Without margins the editor can use the full width of the host, so the widths in the loop are
    // those of the side bar itself.
    host.layout()->setContentsMargins(0, 0, 0, 0);
    auto *scroll = editor->findChild<QScrollArea *>(QStringLiteral("QTEScrollBox"));
    ASSERT_NE(scroll, nullptr);
    // 290 down to 150 in steps of 4 makes 36 widths, the last one exactly 150.
    for (int width = 290; width >= 150; width -= 4) {
        SCOPED_TRACE(width);
        host.resize(width, 360);
        QApplication::processEvents();
        ASSERT_LE(editor->width(), width);
        QWidget *shown = scroll->viewport();
        QScrollBar *across = scroll->horizontalScrollBar();
        // The pixels of the panel that do not fit the viewport, or 0 when all fit. A panel 240
        // wide in a viewport of 200 leaves 40, and the scroll bar must then be able to move at
        // least that far.
        const int beyond = qMax(0, panel().width() - shown->width());
        // What lies beyond the right edge is reached by the scroll bar, which the user sees.
        if (beyond > 0) {
            EXPECT_TRUE(across->isVisible());
            EXPECT_GE(across->maximum(), beyond);
        }
        // The right edge of each combo box, where its arrow sits, is taken in the panel's
        // coordinates. Scrolled fully to the right, the viewport ends at its width plus the bar's
        // maximum, 200 + 40 = 240 in the example above, and no edge may lie beyond it.
        for (TCLVComboBoxEx *combo : panel().Combos())
            EXPECT_LE(combo->mapTo(&panel(), QPoint(combo->width(), 0)).x(),
                      shown->width() + across->maximum())
                << combo->objectName().toStdString();
    }
}

// The tool bar's pictures fit the side bar. In a narrower one its "»" drops down
// every command that did not fit, instead of doing nothing.
TEST_F(QuickTagEditorTest, TheToolBarFitsAndItsOverflowButtonOffersTheRest)
{
    const QList<QToolButton *> buttons = {editor->QTEToolsToolButton, editor->QTECapitalizerToolButton,
                                          editor->FilenameToTagToolButton, editor->ApplyToolButton,
                                          editor->RevertToolButton};
    host.resize(290, 700);
    QApplication::processEvents();
    // Qt makes this button itself and offers no access to it, so it is found by the object name Qt
    // gives it.
    auto *extension = editor->QTEToolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_FALSE(extension->isVisible());
    for (QToolButton *button : buttons)
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();

    // Counts the widths at which the overflow button appeared. Without the check at the end, a
    // tool bar that always fitted would pass the loop untested.
    int narrowed = 0;
    for (int width = 280; width >= 60; width -= 8) {
        host.resize(width, 700);
        QApplication::processEvents();
        if (!extension->isVisible())
            continue;
        ++narrowed;
        SCOPED_TRACE(width);
        EXPECT_TRUE(extension->isEnabled());
        // Opens the menu by a click and collects its entries; those of a submenu carry "> " in
        // front, which the check of the inner actions below looks for.
        const QStringList offered = PopupMenuEntriesOfClick(extension);
        for (QToolButton *button : buttons) {
            if (button->isVisible())
                continue;
            // A button that drops down a menu of its own comes with it, as a submenu.
            EXPECT_TRUE(offered.contains(button->defaultAction()->text()))
                << button->objectName().toStdString();
            if (button->menu())
                for (QAction *inner : button->menu()->actions())
                    EXPECT_TRUE(offered.contains(QStringLiteral("> ") + inner->text()))
                        << button->objectName().toStdString() << " > " << inner->text().toStdString();
        }
    }
    EXPECT_GT(narrowed, 2);
}

TEST_F(QuickTagEditorTest, TypingAndCtrlSWriteTheTitleOnceRefreshTheRowAndBroadcast)
{
    const QString path = rich(QStringLiteral("song.mp3"));
    editor->LoadFile(path, nullptr, rowOf(path));
    // Read before the edit, so that the comparison after saving shows the title as the only frame
    // that changed and the audio as untouched.
    const taglibview::TMpegView before = taglibview::readMpeg(path);

    typeInto(panel().TitleComboBox, QStringLiteral("Typed title"));
    EXPECT_TRUE(editor->CanApply());
    ctrlS();
    taglibview::TMpegView after = taglibview::readMpeg(path);
    EXPECT_EQ(after.Text(QStringLiteral("TIT2")), QStringLiteral("Typed title"));
    EXPECT_EQ(taglibview::changedFrames(before, after), QStringList{"TIT2"});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    // The library's row must follow the file without a rescan.
    EXPECT_EQ(rowText(path, "title"), QStringLiteral("Typed title"));
    EXPECT_EQ(broadcasts.Events.count(ZvEvent::QuickTagEditorApplied), 1);
    EXPECT_TRUE(editor->IsApplied());
    EXPECT_FALSE(editor->CanApply());

    // The toolbar's Apply does nothing more until the file is loaded again...
    typeInto(panel().TitleComboBox, QStringLiteral("Second title"));
    // The field does hold a new title, so the unchanged file and the unchanged count of broadcasts
    // come from the applied state, not from a lack of edits.
    QTest::mouseClick(editor->ApplyToolButton, Qt::LeftButton);
    EXPECT_EQ(taglibview::readMpeg(path).Text(QStringLiteral("TIT2")), QStringLiteral("Typed title"));
    EXPECT_EQ(broadcasts.Events.count(ZvEvent::QuickTagEditorApplied), 1);
    // ... but Ctrl+S applies again.
    ctrlS();
    EXPECT_EQ(taglibview::readMpeg(path).Text(QStringLiteral("TIT2")), QStringLiteral("Second title"));
    EXPECT_EQ(broadcasts.Events.count(ZvEvent::QuickTagEditorApplied), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A file the editor cannot write, whatever refuses it, gets one error box naming
// it once and why, and stays as it was.
TEST_F(QuickTagEditorTest, AFileThatWasNotWrittenGetsOneErrorBox)
{
    QList<TMessageKind> kinds;
    // Replaces the handler so that the kind of each message is recorded along with its text; the
    // kind tells an error box from a mere notice.
    MessageService::setHandler([&](TMessageKind kind, const QString &, const QString &text) {
        kinds << kind;
        Messages << text;
    });
    const struct {
        const char *name;
        const char *file;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"FLAC audio under an MP3 name", "flac.mp3", QByteArray("fLaC\0\0\0\x22") + QByteArray(600, '\x11'),
         "FLAC audio"},
        {"an Ogg file whose pages end early", "broken.ogg", editfixtures::oggFile().left(60), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_lib->home.file(QStringLiteral("music/") + QLatin1String(c.file));
        ASSERT_TRUE(zvtest::writeAll(path, c.bytes));
        // Both lists start empty for each case, so the single message counted below belongs to
        // this file.
        kinds.clear();
        Messages.clear();
        // These files are not in the library, hence no record number.
        editor->LoadFile(path, nullptr, -1);
        typeInto(panel().TitleComboBox, QStringLiteral("Typed title"));
        ctrlS();
        EXPECT_EQ(zvtest::readAll(path), c.bytes);
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_EQ(kinds, QList<TMessageKind>{TMessageKind::Error});
        // Named once, with what it is.
        EXPECT_EQ(Messages[0].count(path), 1) << Messages[0].toStdString();
        EXPECT_TRUE(Messages[0].contains(QLatin1String(c.reason))) << Messages[0].toStdString();
    }
}

TEST_F(QuickTagEditorTest, TheRatingPickedIsWrittenAsItsNumber)
{
    const QString path = rich(QStringLiteral("song.mp3"));
    editor->LoadFile(path, nullptr, rowOf(path));
    // The index in the list is the rating itself, so index 3 must reach the file as "3". An entry
    // put in front of the others would shift the stored ratings.
    panel().RatingComboBox->setCurrentIndex(3);
    ASSERT_TRUE(editor->Apply());
    EXPECT_EQ(taglibview::readMpeg(path).Text(QStringLiteral("TXXX:#Zelvar2 Rating")), QStringLiteral("3"));
}

TEST_F(QuickTagEditorTest, TheFieldsFollowTheFileType)
{
    const QString ogg = m_lib->home.file(QStringLiteral("music/song.ogg"));
    ASSERT_TRUE(zvtest::writeAll(ogg, editfixtures::oggFile()));
    editor->LoadFile(ogg, nullptr, -1);
    EXPECT_TRUE(panel().TitleComboBox->isEnabled());
    EXPECT_TRUE(panel().RecYearSpinEdit->ControlEnabled());
    // Lyricist and release year are the fields an Ogg file is shown without, while title and
    // recording year stay open for editing.
    EXPECT_FALSE(panel().LyricistComboBox->isEnabled());
    EXPECT_FALSE(panel().RelYearSpinEdit->ControlEnabled());

    const QString wma = m_lib->home.file(QStringLiteral("music/song.wma"));
    ASSERT_TRUE(zvtest::writeAll(wma, editfixtures::wmaFile()));
    editor->LoadFile(wma, nullptr, -1);
    // A WMA file counts as loaded although every field is locked, so IsLoaded() does not mean that
    // the file can be edited. That is what CanApply() is for.
    EXPECT_TRUE(editor->IsLoaded());
    for (TCLVComboBoxEx *combo : panel().Combos())
        EXPECT_FALSE(combo->isEnabled()) << combo->objectName().toStdString();
    EXPECT_FALSE(panel().RatingComboBox->isEnabled());
    EXPECT_FALSE(editor->CanApply());
}

TEST_F(QuickTagEditorTest, WithoutAnEngineTheFileNameButtonSaysItIsNotAvailable)
{
    const QString path = rich(QStringLiteral("song.mp3"));
    editor->LoadFile(path, nullptr, -1);
    // No parser has been provided here, and the disabled action explains itself by its tool tip.
    EXPECT_FALSE(editor->actFN2T->isEnabled());
    EXPECT_EQ(editor->actFN2T->toolTip(),
              QStringLiteral("Get tag-data from the filename: not available yet."));
}

TEST_F(QuickTagEditorTest, TheFileNameFillsTheFieldsItParsed)
{
    QStringList calls;
    TFilenameTemplateSearch search;
    search.Outcome = TFilenameTemplateSearch::Found;
    search.Template = QStringLiteral("%art - %tit");
    TFilenameTagFields fields;
    fields.Artist = QStringLiteral("Parsed artist");
    fields.Title = QStringLiteral("Parsed title");
    fields.Track = QStringLiteral("5");
    fields.ReleaseYear = QStringLiteral("2004");
    fields.BPM = QStringLiteral("128");
    // Captures by reference, so each parser made later copies the search as it is at that moment.
    // The cancelled case further down depends on this, and the three variables have to live as
    // long as the factory is used.
    TagEditorTools().MakeFilenameParser = [&](const QString &) {
        return std::make_unique<StandInParser>(search, fields, &calls);
    };
    const QString path = rich(QStringLiteral("Parsed artist - Parsed title.mp3"));
    editor->LoadFile(path, nullptr, -1);
    ASSERT_TRUE(editor->actFN2T->isEnabled());
    EXPECT_EQ(editor->actFN2T->toolTip(), QStringLiteral("Get tag-data from the filename"));

    QTest::mouseClick(editor->FilenameToTagToolButton, Qt::LeftButton);
    // The order matters: the template is looked for first, with the user allowed to be asked, and
    // only then is the name parsed with what was found.
    EXPECT_EQ(calls, QStringList({"find Parsed artist - Parsed title.mp3 1", "parse %art - %tit 1"}));
    EXPECT_EQ(panel().ArtistCombobox->currentText(), QStringLiteral("Parsed artist"));
    EXPECT_EQ(panel().TitleComboBox->currentText(), QStringLiteral("Parsed title"));
    // The parser delivers text, and the track and year fields have to turn it into numbers: "5"
    // becomes 5 and "2004" becomes 2004.
    EXPECT_EQ(panel().TrackCLVTrackEx->Current(), 5);
    EXPECT_EQ(panel().RelYearSpinEdit->Value(), 2004);
    // Fields the name did not give keep their values.
    EXPECT_EQ(panel().AlbumComboBox->currentText(), QStringLiteral("Album"));
    // Filled fields are marked as changed, so applying would write them, while the album the name
    // did not give stays unmarked.
    EXPECT_TRUE(panel().TitleComboBox->State());
    EXPECT_FALSE(panel().AlbumComboBox->State());

    // A cancelled choice of templates changes nothing.
    search.Outcome = TFilenameTemplateSearch::Cancelled;
    // Loading again drops the values filled in above, which were not saved. "Old title" afterwards
    // therefore means that the cancelled search filled in nothing.
    editor->LoadFile(path, nullptr, -1);
    QTest::mouseClick(editor->FilenameToTagToolButton, Qt::LeftButton);
    EXPECT_EQ(panel().TitleComboBox->currentText(), QStringLiteral("Old title"));
    EXPECT_FALSE(editor->CanApply());
}

TEST_F(QuickTagEditorTest, TogglingAnOptionBroadcastsAllFour)
{
    editor->actSaveID31->setChecked(true);
    editor->actMergeWithOld->setChecked(true);
    editor->actUseCapitalizer->setChecked(true);
    editor->actAutoSetSortOrder->setChecked(true);
    // setChecked changes the state without the triggered signal, so the options can be set from
    // code without a broadcast. Only a choice by the user, as trigger() acts it out, sends one.
    EXPECT_TRUE(broadcasts.Events.isEmpty());
    editor->actSaveID31->trigger();
    EXPECT_EQ(broadcasts.Events, QList<int>{ZvEvent::QuickTagEditorOptions});
    // The trigger flips the first option from on to off, and the other three travel along with
    // their current state. The order is the one in which Broadcasts collects them.
    EXPECT_EQ(broadcasts.Options, QList<bool>({false, true, true, true}));
}

TEST_F(QuickTagEditorTest, TheCapitalizerSettingsComeFromTheHostOrAreAskedFor)
{
    // Unbound, the item asks for the capitalizer settings by event 32.
    editor->miCapitalizer->trigger();
    EXPECT_EQ(broadcasts.Events, QList<int>{ZvEvent::OpenCapitalizerSettings});

    QAction wordPrefs(QStringLiteral("Word Replacer/Capitalizer Settings..."));
    int triggered = 0;
    QObject::connect(&wordPrefs, &QAction::triggered, [&triggered] { ++triggered; });
    // Given an action by its host, the editor puts that one in its menu in place of its own. The
    // action is declared first so that it outlives the editor using it.
    TQuickTagEditorFrame bound(&host, &wordPrefs);
    EXPECT_EQ(bound.miCapitalizer, &wordPrefs);
    EXPECT_TRUE(bound.QTECapitalizerPopupMenu->actions().contains(&wordPrefs));
    EXPECT_FALSE(bound.QTECapitalizerPopupMenu->actions().contains(bound.actConfigureCapitalizer));
    // The button's default action has to lead to the host's action too, not only the entry in the
    // menu.
    bound.QTECapitalizerToolButton->defaultAction()->trigger();
    EXPECT_EQ(triggered, 1);
}

TEST_F(QuickTagEditorTest, TheMainViewsGetThisEditorOnceTheProgramInstallsIt)
{
    QAction wordPrefs(QStringLiteral("Word Replacer/Capitalizer Settings..."));
    std::unique_ptr<IQuickTagEditor> before = CreateQuickTagEditor(&host, &wordPrefs);
    // Until the tools are installed the factory makes some other editor, for which the cast gives
    // null.
    EXPECT_EQ(dynamic_cast<TQuickTagEditorFrame *>(before.get()), nullptr);

    InstallTagEditorTools();
    std::unique_ptr<IQuickTagEditor> installed = CreateQuickTagEditor(&host, &wordPrefs);
    // Put back before the assertions, because a failed ASSERT leaves the test at once and the
    // installed factory would then reach the tests that follow. The editor already made is not
    // affected.
    SetQuickTagEditorFactory({});
    ToolFactory().Reset();
    auto *frame = dynamic_cast<TQuickTagEditorFrame *>(installed.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->miCapitalizer, &wordPrefs);
    EXPECT_EQ(frame->parentWidget(), &host);
}

TEST_F(QuickTagEditorTest, RevertShowsTheStoredValuesAgain)
{
    const QString path = rich(QStringLiteral("song.mp3"));
    // The number 12 is arbitrary. Revert has to keep it while it brings back the stored values, so
    // that a later save still belongs to the same record.
    editor->LoadFile(path, nullptr, 12);
    typeInto(panel().AlbumComboBox, QStringLiteral("Other album"));
    QTest::mouseClick(editor->RevertToolButton, Qt::LeftButton);
    EXPECT_EQ(panel().AlbumComboBox->currentText(), QStringLiteral("Album"));
    EXPECT_EQ(editor->GetRecordId(), 12);
    EXPECT_FALSE(editor->CanApply());
}

} // namespace
