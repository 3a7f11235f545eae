// Building the edit page from templates: controls, containers, tabs, item lists.
#include "EditPageTestSupport.h"

#include "controls/CLVCombo.h"
#include "controls/CLVGenre.h"
#include "mainwindow/core/ViewFields.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>

using namespace edittest;

namespace {

// The container kind each template type builds.
int kindOfType(int type)
{
    // Types 0 and 1 share kind 0, so the map cannot be reversed. A type without an entry gives -1
    // and not QMap's default of 0, which would pass for a combo field.
    static const QMap<int, int> kinds = {{0, 0}, {1, 0},  {2, 3},   {3, 4},   {7, 6},   {8, 7},
                                         {9, 2}, {10, 9}, {11, 10}, {12, 11}, {13, 12}, {14, 13}};
    return kinds.value(type, -1);
}

// Lists the codes whose controls lie somewhere below the content widget of the tab, in the order
// of the page's containers. The index counts tabs from zero and is not the tab number that a
// template gives.
QStringList codesOnTab(const TTagEditorEditWizardPageFrame &page, int tab)
{
    QStringList codes;
    for (const auto &container : page.Containers()) {
        // The picture container has no single control of its own, so its first image shows which
        // tab it is on.
        QWidget *control = container->Control;
        if (!control && container->Kind == TAbstractContainer::KindPictures)
            control = static_cast<const TPictureContainer &>(*container).Images[0].data();
        if (page.Tab(tab)->Content()->isAncestorOf(control))
            codes << container->Code;
    }
    return codes;
}

} // namespace

// The containers must follow the order of the template's active fields, with TENCD as the one
// field left out. The three tabs together account for all of them: 13 + 1 + 27 = 41.
TEST_F(EditPageTest, TheDefaultTemplateBuildsOneContainerOfItsKindPerFieldButTENCD)
{
    const TDTETemplateContent content = loadTemplate(defaultTemplate());
    auto &page = buildPage(content);

    ASSERT_EQ(page.Containers().size(), 41u);
    EXPECT_EQ(page.FindContainer(QStringLiteral("TENCD")), nullptr);
    EXPECT_TRUE(page.findChildren<QWidget *>(QRegularExpression(QStringLiteral("TENCD$"))).isEmpty());
    // The index moves on only for fields that build a container, so the skipped TENCD does not
    // shift the comparison of those after it.
    size_t index = 0;
    for (const TAdjustFieldData &field : content.ActiveFields) {
        if (field.Code == QLatin1String("TENCD"))
            continue;
        const TAbstractContainer &container = *page.Containers()[index++];
        EXPECT_EQ(container.Code, field.Code);
        EXPECT_EQ(int(container.Kind), kindOfType(field.FieldType)) << field.Code.toStdString();
        EXPECT_EQ(container.DisplayName, field.DisplayName);
    }
    ASSERT_EQ(page.TabCount(), 3);
    EXPECT_EQ(codesOnTab(page, 0).size(), 13);
    EXPECT_EQ(codesOnTab(page, 1), QStringList{QStringLiteral("TPIC")});
    EXPECT_EQ(codesOnTab(page, 2).size(), 27);
    EXPECT_EQ(page.Tab(0)->Frame->objectName(), QStringLiteral("EmbedFrame00"));
    // isVisibleTo() asks whether the frame would show if the page did, which works here although
    // the page itself was never shown.
    EXPECT_TRUE(page.Tab(0)->Frame->isVisibleTo(&page));
    EXPECT_FALSE(page.Tab(2)->Frame->isVisibleTo(&page));
    // The fields of a tab follow each other by their row heights.
    auto *artist = page.findChild<QWidget *>(QStringLiteral("ctrl_cmb_zzTART"));
    auto *featured = page.findChild<QWidget *>(QStringLiteral("ctrl_cmb_zzTFEA"));
    // The first field starts 8 pixels down and the second one row of 24 pixels later, at 32.
    EXPECT_EQ(artist->y(), 8);
    EXPECT_EQ(featured->y(), 32);
}

TEST_F(EditPageTest, FixedListsAreUnsortedDropDownListsAndCombosWithoutATableStartEmpty)
{
    // The albums must be in the table before the page is built, since the lists are checked
    // straight after building. "abba" is expected before "Zebra", which only a sort that ignores
    // case gives: by character code the capital Z comes first.
    ASSERT_TRUE(m_standard->AddAlbum(QStringLiteral("Zebra")));
    ASSERT_TRUE(m_standard->AddAlbum(QStringLiteral("abba")));
    buildPage(allFieldsTemplate());

    // The order of these lines carries meaning, so the combos must offer them exactly as the field
    // classes list them, neither sorted nor open to typing.
    const struct {
        const char *code;
        QStringList lines;
    } fixed[] = {
        {"TRAT", TRatingFields().Lines()},
        {"TRTY", TReleaseTypeFields().Lines()},
        {"TQUAL", TQualityTypeFields().Lines()},
    };
    for (const auto &list : fixed) {
        TCLVCombo *combo = field<TComboBoxContainer>(QLatin1String(list.code)).Combo();
        EXPECT_EQ(combo->Style(), TComboStyle::csDropDownList) << list.code;
        EXPECT_FALSE(combo->Combo()->isEditable()) << list.code;
        EXPECT_FALSE(combo->Sorted()) << list.code;
        EXPECT_EQ(combo->Items(), list.lines) << list.code;
    }
    EXPECT_TRUE(field<TComboBoxContainer>(QStringLiteral("TCOMM")).Combo()->Items().isEmpty());
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TALB")).Combo()->Items(),
              (QStringList{QStringLiteral("abba"), QStringLiteral("Zebra")}));
    // Original titles are listed at save but offered nowhere.
    EXPECT_TRUE(field<TComboBoxContainer>(QStringLiteral("TOALB")).Combo()->Items().isEmpty());
    TCLVCombo *media = field<TComboBoxContainer>(QStringLiteral("TMED")).Combo();
    EXPECT_EQ(media->Style(), TComboStyle::csDropDownList);
    // value(0) also answers an empty string for an empty list, so the size check after it is what
    // proves that the blank first line is really there.
    EXPECT_EQ(media->Items().value(0), QString());
    EXPECT_GT(media->Items().size(), 10);
}

// The genre field's height decides where the track field below it starts: 24 pixels for the simple
// control, 5 * 24 = 120 for the full one.
TEST_F(EditPageTest, SimpleGenreTakesOneRowAndTheFullGenreFieldFive)
{
    for (const bool simple : {true, false}) {
        // The setting has to be made before the page is built, because building picks the genre
        // control; a new page is built for each of the two values.
        settings().SetDynamicSimpleGenre(simple);
        auto &page = buildDefaultPage();
        auto *genre = field<TGenreContainer>(QStringLiteral("TGEN")).Genre();
        auto *track = page.findChild<QWidget *>(QStringLiteral("ctrl_track_zzTRCK"));
        const int row = simple ? 24 : 120;
        EXPECT_EQ(track->y() - genre->y(), row) << simple;
        EXPECT_EQ(qobject_cast<TCLVSimpleGenre *>(genre) != nullptr, simple);
        EXPECT_EQ(genre->height(), simple ? 24 : 120);
    }
}

TEST_F(EditPageTest, AFieldWithoutItsTabGoesOnTheFirstAndARepeatedCodeIsSkipped)
{
    // The tab numbers 1 and 2 belong to the template; on the page the same tabs have the indexes 0
    // and 1.
    TDTETemplateContent content;
    content.Tabs = {{QStringLiteral("One"), 1}, {QStringLiteral("Two"), 2}};
    const TTEFieldNameTranslator names;
    auto add = [&](const char *code, int type, int tab) {
        content.ActiveFields.append(
            {QLatin1String(code), names.GetDisplayName(QLatin1String(code)), type, tab});
    };
    // TITL names tab 9, which does not exist, and lands on "One". The second TART would go there
    // too but is dropped, as is the second TGEN, so the first entry of a code decides both its tab
    // and its kind: five entries leave three containers.
    add("TART", 0, 2);
    add("TITL", 0, 9);
    add("TART", 0, 1);
    add("TGEN", 10, 2);
    add("TGEN", 0, 1);
    auto &page = buildPage(content);

    ASSERT_EQ(page.Containers().size(), 3u);
    EXPECT_EQ(codesOnTab(page, 0), QStringList{QStringLiteral("TITL")});
    EXPECT_EQ(codesOnTab(page, 1), (QStringList{QStringLiteral("TART"), QStringLiteral("TGEN")}));
    // Searching the widgets as well as the containers shows that a skipped entry leaves no stray
    // control behind on the page.
    const auto artists = page.findChildren<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTART"));
    ASSERT_EQ(artists.size(), 1);
    EXPECT_EQ(page.FindContainer(QStringLiteral("TART"))->Control.data(), artists.first());
    EXPECT_EQ(page.FindContainer(QStringLiteral("TGEN"))->Kind, TAbstractContainer::KindGenre);
    EXPECT_TRUE(page.findChildren<QWidget *>(QStringLiteral("ctrl_cmb_zzTGEN")).isEmpty());
}

// The template with all fields must give a container for each rule of the catalogue, so a rule
// added without a way to build its field fails here by its code.
TEST_F(EditPageTest, EveryCodeOfTheCatalogueBuildsAndFieldsFollowThePageWidth)
{
    auto &page = buildPage(allFieldsTemplate());
    EXPECT_EQ(page.Containers().size(), 54u);
    for (const TTagEditorFieldRule &rule : TagEditorFieldRules::All())
        EXPECT_NE(page.FindContainer(QLatin1String(rule.Code)), nullptr) << rule.Code;

    // Qt holds back the resize events of hidden widgets, so the owner, the page and the tab are
    // shown and the events processed before any width is measured.
    m_owner->show();
    page.show();
    page.ShowTab(2);
    QCoreApplication::processEvents();
    auto *comments = page.findChild<QWidget *>(QStringLiteral("ctrl_cmb_zzTCOMM"));
    auto *lyricsButtons = page.findChild<QWidget *>(QStringLiteral("ctrl_memopanel_zzTLYRI"));
    const int before = comments->width();
    const int buttonsBefore = lyricsButtons->width();
    // The page grows by 100 pixels: the comment field takes up all of them, while the button panel
    // of the lyrics keeps its width.
    page.resize(page.width() + 100, page.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(comments->width(), before + 100);
    EXPECT_EQ(lyricsButtons->width(), buttonsBefore);
}
