// The filter frame driven through its controls: the lists it fills, the value
// controls of each field kind, and the condition it gives.
#include "dbexplorer/DBETestSupport.h"

#include "controls/CLVSpinEditXP.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "dbexplorer/gui/FilterFrame.h"
#include "mainwindow/core/ViewFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives the entries in the order of the box, so comparing with a list checks the order as well as
// the content. A box without entries gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Sets up two databases for each test, a library database and a standard database, and puts one
// frame on top of them. The tests then act through the frame's public controls with QTest keys and
// mouse clicks and read back the lists, the visibility of the controls and GetWhere.
class FilterFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests look entries up by their English texts, such as "(All)" or "Release Type", so
        // the texts must be loaded before the frame is built.
        m_engine = dbetest::englishTexts();
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
        m_lib = std::make_unique<dbetest::Library>();
        const int jazz = m_lib->library(QStringLiteral("Jazz"));
        m_lib->volume(jazz, QStringLiteral("A"));
        m_lib->volume(jazz, QStringLiteral("B"));
        m_lib->volume(m_lib->library(QStringLiteral("Rock")), QStringLiteral("R"));
        // Added with a second argument of 1, unlike the two above. LibrariesAndTheirVolumes
        // expects this library to be absent from LibraryComboBox.
        m_lib->library(QStringLiteral("Elsewhere"), 1);

        const QString data = m_lib->home.file(QStringLiteral("standard"));
        QDir().mkpath(data);
        const QString file = data + QStringLiteral("/zelvar2.mdb");
        ASSERT_TRUE(QFile::copy(dbtest::builtTemplates() + QStringLiteral("/zelvar2.dat"), file));
        // QFile::copy takes over the permissions of its source, so a read-only template would give
        // a read-only database. The copy is made writable before the data module opens it and
        // AddArtist and AddAlbum write to it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        m_standard = std::make_unique<TStandardDatabaseDataModule>(data, dbtest::recordingHost(m_rec));
        ASSERT_TRUE(m_standard->IsConnected());
        // Added out of alphabetical order on purpose for the list check:
        // EachFieldKindHasItsValueControls expects Abba ahead of Beatles.
        m_standard->AddArtist(QStringLiteral("Beatles"));
        m_standard->AddArtist(QStringLiteral("Abba"));
        m_standard->AddAlbum(QStringLiteral("Blue"));

        m_frame = std::make_unique<TFilterFrame>();
        // The frame gets raw pointers, and the fixture keeps ownership of both modules. They are
        // set before FillLibraries, which needs a database to read from.
        m_frame->SetDataModules(m_lib->zelvar.get(), m_standard.get());
        m_frame->FillLibraries();
        // TheHeaderFoldsTheFrame expects this height of 124 before folding and again after
        // unfolding.
        m_frame->resize(600, 124);
    }

    void TearDown() override
    {
        // The frame goes first because it was given raw pointers to the two modules. TearDown also
        // runs when an ASSERT in SetUp failed, and resetting a pointer that is still empty does
        // nothing.
        m_frame.reset();
        m_standard.reset();
        m_lib.reset();
    }

    // Picks the entry as the user does, with the arrow keys of the closed list.
    void choose(QComboBox *box, const QString &text)
    {
        // findText gives -1 for an unknown text. The ASSERT then leaves this helper, but the
        // calling test goes on with the choice unchanged.
        const int wanted = box->findText(text);
        ASSERT_GE(wanted, 0) << text.toStdString();
        // Each key moves the choice by one entry, so the entries in between are chosen on the way
        // and their change signals count too. The loop ends when the wanted index is reached, so
        // the box must be one that reacts to the arrow keys.
        while (box->currentIndex() != wanted)
            QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    // Asks for the widget's own hidden flag. isVisible would be false for each control as long as
    // the frame itself is not shown, and most tests never show it.
    bool shown(const QWidget *w) const { return !w->isHidden(); }

    std::shared_ptr<TTranslationEngine> m_engine;
    // Declared ahead of m_standard, whose host is built from it, so it is destroyed after the
    // module.
    dbtest::Recorder m_rec;
    std::unique_ptr<dbetest::Library> m_lib;
    std::unique_ptr<TStandardDatabaseDataModule> m_standard;
    std::unique_ptr<TFilterFrame> m_frame;
};

TEST_F(FilterFrameTest, EnterAppliesTheChoiceOfLibraryVolumeAndArtist)
{
    TFilterFrame &f = *m_frame;
    QSignalSpy applied(f.SearchCLVBitBtn, &QPushButton::clicked);
    choose(f.LibraryComboBox, QStringLiteral("Jazz"));
    choose(f.VolumeComboBox, QStringLiteral("A"));
    choose(f.TypeComboBox, QStringLiteral("Artist"));
    ASSERT_TRUE(shown(f.SearchesComboBox));
    // The list holds "Beatles" at this point, so the next check also shows that typing "beat" is
    // not completed to that entry.
    QTest::keyClicks(f.SearchesComboBox->lineEdit(), QStringLiteral("beat*"));
    EXPECT_EQ(f.SearchesComboBox->currentText(), QStringLiteral("beat*"));
    QTest::keyClick(f.SearchesComboBox->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(applied.count(), 1);

    // The library and volume tests share one pair of brackets and the field test has its own. The
    // values follow the order of the question marks.
    const TSqlCondition where = f.GetWhere(false);
    EXPECT_EQ(where.Fragment(),
              QStringLiteral("(tblCollections.DisplayName=? AND tblAliases.DisplayName=?) AND "
                             "(tblDetail.artist LIKE ? ESCAPE '\\')"));
    // The typed star and the added trailing wildcard give one percent sign: "beat*" becomes
    // "%beat%", not "%beat%%".
    EXPECT_EQ(where.Values(),
              (QVariantList{QStringLiteral("Jazz"), QStringLiteral("A"), QStringLiteral("%beat%")}));
    // Now the leading percent sign is gone, while the typed star still stands as a wildcard:
    // "beat*" becomes "beat%".
    f.ExactMatchesCheckbox->setChecked(true);
    EXPECT_EQ(f.GetWhere(true).Values().last(), QStringLiteral("beat%"));
}

TEST_F(FilterFrameTest, LibrariesAndTheirVolumes)
{
    TFilterFrame &f = *m_frame;
    QSignalSpy cleared(&f, &TFilterFrame::ClearSummaryRequested);
    EXPECT_EQ(items(f.LibraryComboBox), (QStringList{"(All)", "Jazz", "Rock"}));
    EXPECT_EQ(f.LibraryComboBox->currentIndex(), 0);
    EXPECT_FALSE(f.VolumeComboBox->isEnabled());
    EXPECT_FALSE(f.VolumeLabel->isEnabled());
    // The entry "(All)" adds no condition, and no field is chosen yet.
    EXPECT_TRUE(f.GetWhere(false).IsEmpty());

    choose(f.LibraryComboBox, QStringLiteral("Jazz"));
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(f.VolumeComboBox->isEnabled());
    EXPECT_EQ(items(f.VolumeComboBox), (QStringList{"(All)", "A", "B"}));
    // The volume stands at its own "(All)", so the library alone is tested.
    EXPECT_EQ(f.GetWhere(false).Fragment(), QStringLiteral("tblCollections.DisplayName=?"));
    choose(f.LibraryComboBox, QStringLiteral("Rock"));
    EXPECT_EQ(items(f.VolumeComboBox), (QStringList{"(All)", "R"}));
    choose(f.LibraryComboBox, QStringLiteral("(All)"));
    EXPECT_FALSE(f.VolumeComboBox->isEnabled());
    // Without a library the volume list is emptied altogether; not even its "(All)" entry stays.
    EXPECT_EQ(f.VolumeComboBox->count(), 0);
    // One signal for each step: (All) to Jazz, Jazz to Rock, Rock to Jazz, Jazz to (All).
    EXPECT_EQ(cleared.count(), 4); // the arrow keys passed Jazz on the way back
}

TEST_F(FilterFrameTest, EachFieldKindHasItsValueControls)
{
    // One field with the controls that must be visible for it. The flags stand in the order of the
    // checks in the loop below.
    struct Case {
        const char *field;
        bool op, spin, arg, edit, searches, exact;
    };
    const Case cases[] = {
        {"", false, false, false, false, false, false},
        {"Bitrate", true, true, false, false, false, false},
        {"Release Type", false, false, true, false, false, false},
        {"Genre", false, false, false, true, false, true},
        {"Artist", false, false, false, false, true, true},
        {"Album", false, false, false, false, true, true},
        {"Part of Series", false, false, false, false, true, true},
    };
    TFilterFrame &f = *m_frame;
    // The count includes the empty first entry, which stands for no field, so there are 34 fields
    // to choose from.
    EXPECT_EQ(f.TypeComboBox->count(), 35);
    EXPECT_EQ(f.TypeComboBox->itemText(0), QString());
    EXPECT_EQ(f.TypeComboBox->itemText(1), QStringLiteral("Album")); // sorted by name
    // One frame serves all the cases, so a control left over from the field before makes the next
    // case fail: going from Genre to Artist must hide the edit and show the searches.
    for (const Case &c : cases) {
        choose(f.TypeComboBox, QString::fromUtf8(c.field));
        EXPECT_EQ(shown(f.OpComboBox), c.op) << c.field;
        EXPECT_EQ(shown(f.CLVSpinEditXP), c.spin) << c.field;
        EXPECT_EQ(shown(f.ArgComboBox), c.arg) << c.field;
        EXPECT_EQ(shown(f.CustFilterEdit), c.edit) << c.field;
        EXPECT_EQ(shown(f.SearchesComboBox), c.searches) << c.field;
        EXPECT_EQ(shown(f.ExactMatchesCheckbox), c.exact) << c.field;
    }
    choose(f.TypeComboBox, QStringLiteral("Release Type"));
    EXPECT_EQ(items(f.ArgComboBox), TReleaseTypeFields().Lines());
    choose(f.TypeComboBox, QStringLiteral("Artist"));
    EXPECT_EQ(items(f.SearchesComboBox), (QStringList{"Abba", "Beatles"}));
    // Changing the field swaps the entries of the list but must keep what was typed, as the two
    // checks after the next choice show.
    f.SearchesComboBox->setEditText(QStringLiteral("typed"));
    choose(f.TypeComboBox, QStringLiteral("Album"));
    EXPECT_EQ(items(f.SearchesComboBox), QStringList{"Blue"});
    EXPECT_EQ(f.SearchesComboBox->currentText(), QStringLiteral("typed"));
}

TEST_F(FilterFrameTest, ValuesAreBoundAsTheControlsHoldThem)
{
    TFilterFrame &f = *m_frame;
    choose(f.TypeComboBox, QStringLiteral("Release Type"));
    // The index in the list is itself the bound value: entry 3 gives the number 3, not its text.
    f.ArgComboBox->setCurrentIndex(3);
    EXPECT_EQ(f.GetWhere(false).Fragment(), QStringLiteral("tblDetail.releasetype=?"));
    EXPECT_EQ(f.GetWhere(false).Values(), QVariantList{3});

    choose(f.TypeComboBox, QStringLiteral("Bitrate"));
    choose(f.OpComboBox, QStringLiteral(">"));
    // With the old number selected the digits replace it; otherwise they would be inserted into it
    // and the value would not be 192.
    f.CLVSpinEditXP->EditControl()->selectAll();
    QTest::keyClicks(f.CLVSpinEditXP->EditControl(), QStringLiteral("192"));
    EXPECT_EQ(f.GetWhere(false).Fragment(), QStringLiteral("tblDetail.bitrate>?"));
    EXPECT_EQ(f.GetWhere(false).Values(), QVariantList{192});

    choose(f.TypeComboBox, QStringLiteral("Title"));
    EXPECT_TRUE(f.GetWhere(false).IsEmpty()); // no text typed
    // The quote reaches the value undoubled, because the text is bound and not written into the
    // fragment.
    QTest::keyClicks(f.CustFilterEdit, QStringLiteral("O'Brien"));
    EXPECT_EQ(f.GetWhere(false).Values(), QVariantList{QStringLiteral("%O'Brien%")});
}

TEST_F(FilterFrameTest, ResetChoosesTheFirstEntriesAndKeepsTheTexts)
{
    TFilterFrame &f = *m_frame;
    QSignalSpy cleared(&f, &TFilterFrame::ClearSummaryRequested);
    choose(f.LibraryComboBox, QStringLiteral("Jazz"));
    choose(f.VolumeComboBox, QStringLiteral("B"));
    choose(f.TypeComboBox, QStringLiteral("Genre"));
    QTest::keyClicks(f.CustFilterEdit, QStringLiteral("jazz"));
    f.ExactMatchesCheckbox->setChecked(true);

    f.Reset();
    EXPECT_EQ(f.LibraryComboBox->currentIndex(), 0);
    EXPECT_EQ(f.TypeComboBox->currentIndex(), 0);
    EXPECT_FALSE(f.VolumeComboBox->isEnabled());
    EXPECT_FALSE(f.ExactMatchesCheckbox->isChecked());
    EXPECT_FALSE(shown(f.CustFilterEdit));
    // Hiding the edit does not clear it. The text has no effect on GetWhere while no field is
    // chosen.
    EXPECT_EQ(f.CustFilterEdit->text(), QStringLiteral("jazz"));
    EXPECT_TRUE(f.GetWhere(false).IsEmpty());
    // Choosing Jazz is one step and gives one signal. The volume, the field and Reset together add
    // just one more.
    EXPECT_EQ(cleared.count(), 2);
}

TEST_F(FilterFrameTest, EnterInAValueControlClicksApply)
{
    TFilterFrame &f = *m_frame;
    QSignalSpy applied(f.SearchCLVBitBtn, &QPushButton::clicked);
    // The keys are sent straight to each widget, so being hidden, or disabled like VolumeComboBox
    // while no library is chosen, does not keep a control from clicking Apply.
    const QList<QWidget *> controls = {f.CustFilterEdit,
                                       f.ArgComboBox,
                                       f.LibraryComboBox,
                                       f.VolumeComboBox,
                                       f.CLVSpinEditXP->EditControl(),
                                       f.SearchesComboBox->lineEdit()};
    for (QWidget *w : controls)
        QTest::keyClick(w, Qt::Key_Return);
    // Key_Enter is the key of the number pad, a different code from Key_Return. With the six
    // controls above this makes seven clicks.
    QTest::keyClick(f.CustFilterEdit, Qt::Key_Enter);
    EXPECT_EQ(applied.count(), controls.size() + 1);
    // The field list is the exception: Return there leaves the count at seven.
    QTest::keyClick(f.TypeComboBox, Qt::Key_Return);
    EXPECT_EQ(applied.count(), controls.size() + 1);
}

TEST_F(FilterFrameTest, TheHeaderFoldsTheFrame)
{
    TFilterFrame &f = *m_frame;
    // This test needs the frame on screen, since isVisible is true only for a child whose parents
    // are shown.
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.height(), 124);
    EXPECT_FALSE(f.IsCollapsed());
    QTest::mouseDClick(f.HeaderPanel, Qt::LeftButton);
    EXPECT_TRUE(f.IsCollapsed());
    EXPECT_EQ(f.height(), 17);
    EXPECT_FALSE(f.LibraryComboBox->isVisible());
    // Folding was done by a double click on the header, unfolding by a single click on the button,
    // so both ways act on the same state.
    QTest::mouseClick(f.CloseFilterSpeedButton, Qt::LeftButton);
    EXPECT_FALSE(f.IsCollapsed());
    EXPECT_EQ(f.height(), 124);
    EXPECT_TRUE(f.LibraryComboBox->isVisible());
    EXPECT_EQ(f.HeaderPanel->text(), QStringLiteral("Filter"));
}

TEST_F(FilterFrameTest, ListsFollowLibraryAndVolumeEvents)
{
    TFilterFrame &f = *m_frame;
    // Choosing Jazz fills the volume list, which the volume events further down change.
    choose(f.LibraryComboBox, QStringLiteral("Jazz"));
    f.AddLibrary(QStringLiteral("Pop"));
    // Names are matched without regard to case, and a renamed entry keeps its place. Pop was added
    // at the end, not sorted in, and removing an unknown name changes nothing.
    f.RenameLibrary(QStringLiteral("ROCK"), QStringLiteral("Stone"));
    f.RemoveLibrary(QStringLiteral("nothing"));
    EXPECT_EQ(items(f.LibraryComboBox), (QStringList{"(All)", "Jazz", "Stone", "Pop"}));
    f.RemoveLibrary(QStringLiteral("pop"));
    EXPECT_EQ(items(f.LibraryComboBox), (QStringList{"(All)", "Jazz", "Stone"}));

    f.AddVolume(QStringLiteral("C"));
    f.RenameVolume(QStringLiteral("a"), QStringLiteral("A1"));
    f.RemoveVolume(QStringLiteral("b"));
    EXPECT_EQ(items(f.VolumeComboBox), (QStringList{"(All)", "A1", "C"}));
}

} // namespace
