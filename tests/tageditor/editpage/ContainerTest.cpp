// The field containers' four answers over the real controls.
#include "EditPageTestSupport.h"

#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVTrack.h"
#include "controls/EllipsLabel.h"

#include <QLocale>

using namespace edittest;

// A BPM is held behind a mask of three digits, the decimal point and two digits. EditFullText()
// gives what stands in the mask in each case below, while Text() gives it out only if the save box
// is ticked and the digits are not all zero; a caller therefore sees an unsaved 120.50 and a saved
// 000.00 alike as empty.
TEST_F(EditPageTest, ABPMReadsAsTextOnlyWhenSavedAndNotZero)
{
    buildDefaultPage();
    auto &bpm = field<TBPMContainerEx>(QStringLiteral("TBPM"));
    const QString sep = QLocale().decimalPoint();
    const struct {
        const char *digits;
        bool saved;
        bool readsEmpty;
    } cases[] = {
        {"00000", true, true},
        {"12050", false, true},
        {"12050", true, false},
        {"09845", true, false},
    };
    for (const auto &c : cases) {
        // "12050" is split into "120" and "50" around the separator of the default locale, giving
        // "120.50" or "120,50". A fixed point would make the comparisons fail on systems with a
        // decimal comma.
        const QString shown =
            QString::fromLatin1(c.digits).left(3) + sep + QString::fromLatin1(c.digits).mid(3);
        bpm.MaskEdit()->LoadText(shown);
        bpm.MaskEdit()->LoadSaveField(c.saved);
        EXPECT_EQ(bpm.MaskEdit()->EditFullText(), shown);
        EXPECT_EQ(bpm.Text(), c.readsEmpty ? QString() : shown) << c.digits << " " << c.saved;
        EXPECT_EQ(bpm.IsSaveChecked(), c.saved);
    }
    EXPECT_EQ(bpm.Kind, TAbstractContainer::KindBPM);
    EXPECT_FALSE(bpm.GetBPMButton.isNull());
    EXPECT_TRUE(bpm.GetBPMButton->isEnabled());
}

TEST_F(EditPageTest, ANumberPairIsLockedWhenEitherNumberIs)
{
    buildDefaultPage();
    auto &track = field<TTrackContainer>(QStringLiteral("TRCK"));
    // The first element spells out std::pair because a nested brace list has no type to deduce
    // from; the other three take theirs from it.
    for (const auto &[current, total] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        track.Track()->SetLocked1(current);
        track.Track()->SetLocked2(total);
        EXPECT_EQ(track.IsLocked(), current || total) << current << total;
    }
}

// Each kind of container must report an edit made through its own control and must start
// unmodified after a load. File data is only displayed, so it stays unmodified to the end, even
// after its neighbours were edited.
TEST_F(EditPageTest, ContainersReportEditsAndFileDataNeverDoes)
{
    const QString path =
        addFile(QStringLiteral("song.mp3"),
                mp3(mp3fixture::id3v23(mp3fixture::textFrame23("TIT2", "Title") + lyrics23("eng", "Words"))));
    // The bytes are read before the page touches the file, so that the last check can prove that
    // storing leaves the audio file as it was.
    const QByteArray before = zvtest::readAll(path);
    buildPage(allFieldsTemplate());
    clearAndLoad(0);
    EXPECT_FALSE(m_page->IsAnyFieldModified());

    auto &fileData = field<TStaticContainer>(QStringLiteral("TFDT"));
    EXPECT_EQ(fileData.ValueLabels[4]->text(), QStringLiteral("song.mp3"));
    EXPECT_EQ(fileData.ValueLabels[5]->text(), m_owner->NextFileName);
    EXPECT_EQ(fileData.ValueLabels[2]->text(), QStringLiteral("128"));

    auto &lyrics = field<TMemoContainer>(QStringLiteral("TLYRI"));
    EXPECT_EQ(lyrics.Text(), QStringLiteral("Words"));
    EXPECT_FALSE(lyrics.IsModified());
    lyrics.Memo()->SetEditText(QStringLiteral("Other words"));
    EXPECT_TRUE(lyrics.IsModified());
    // Containers of the same class can differ in their buttons: the lyrics memo has a fourth one,
    // the biography memo leaves that pointer null.
    EXPECT_EQ(lyrics.Buttons[3].isNull(), false);
    EXPECT_TRUE(field<TMemoContainer>(QStringLiteral("TBIO")).Buttons[3].isNull());

    auto &pictures = field<TPictureContainer>(QStringLiteral("TPIC"));
    EXPECT_FALSE(pictures.IsModified());
    EXPECT_FALSE(pictures.IsLocked());
    pictures.FindDescriptionEdit(QStringLiteral("back"))->SetEditText(QStringLiteral("Cover"));
    EXPECT_TRUE(pictures.IsModified());
    // Images are looked up by object name, here the third slot; a name that no control bears gives
    // a null pointer instead of some default slot.
    EXPECT_EQ(pictures.FindImage(QStringLiteral("ctrl_picimageother_zz")), pictures.Images[2].data());
    EXPECT_EQ(pictures.FindKeepBox(QStringLiteral("nothing")), nullptr);

    auto &title = field<TComboBoxContainer>(QStringLiteral("TITL"));
    EXPECT_EQ(title.Text(), QStringLiteral("Title"));
    title.Combo()->SetEditText(QStringLiteral("Another"));
    EXPECT_TRUE(title.IsModified());
    // The second call finds the text already in the list and must not add it again, so the count
    // stays at one.
    AddComboTextToItems(title);
    AddComboTextToItems(title);
    EXPECT_EQ(title.Combo()->Items().count(QStringLiteral("Another")), 1);

    EXPECT_FALSE(fileData.IsModified());
    store(0);
    EXPECT_EQ(zvtest::readAll(path), before) << "the page never writes the audio file";
}
