// The rename pattern parser: the names it builds from a template and the values
// of one file.

#include "tools/TemplateTestSupport.h"

#include "tools/core/FRWParserObject.h"
#include "tools/core/FRWTemplateHandling.h"

#include "tagmodel/MP3Object.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace templatetest;

namespace {

// Feeds templates and values to the rename parser and compares the file names and folder paths
// that come out. field() and level() build the templates in short form, and configure() sets the
// options and values by hand, so most cases need no audio file. Table-driven tests cover names,
// paths, number fields and ratings. Towards the end the values come from a tag object through
// FillFromTag(), which joins both halves: reading the tag and building the names from it.
TFRW_Field field(const char *name, const char *prefix = "", const char *suffix = "",
                 const char *emptyText = "", int limit = 0)
{
    return TFRW_Field{QString::fromUtf8(name), QString::fromUtf8(prefix), QString::fromUtf8(suffix),
                      QString::fromUtf8(emptyText), limit};
}

TFRW_NodeInfo level(std::initializer_list<TFRW_Field> fields)
{
    TFRW_NodeInfo node;
    node.Fields = fields;
    return node;
}

// Each flag is a bit of its own, so a case can combine them: Exclude | Pad is 1 + 8 = 9 and
// switches on just these two.
enum Flag { Exclude = 1, EmptyTexts = 2, DeleteIllegal = 4, Pad = 8 };

void configure(TParseObject &parse, int flags, const QMap<QString, QString> &values)
{
    parse.ExcludeEmpty = flags & Exclude;
    parse.UseEmptyText = flags & EmptyTexts;
    parse.DeleteIllegalChars = flags & DeleteIllegal;
    parse.PadNumbers = flags & Pad;
    // Values are cleared first, so a code missing from the map has no value instead of an old one.
    parse.Parser().ClearValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parse.Parser().SetValue(it.key(), it.value());
    // As FillFromTag does once the values are in.
    if (parse.PadNumbers)
        parse.Parser().PadNumbers();
}

class RenameParserTest : public ::testing::Test {
protected:
    TemplateHome m_home; // the English texts: templates name fields by them
};

} // namespace

TEST_F(RenameParserTest, BuildsTheFileNameFromTheFileNode)
{
    // The artist brings its own separator as a suffix, so what happens to the " - " shows how an
    // empty title is treated. With Exclude only the title field goes and "Abba -" is left; with
    // EmptyTexts the title becomes Unknown.
    const TFRW_NodeInfo artistTitle = level({field("Artist", "", " - "), field("Title", "", "", "Unknown")});
    // The space belongs to the track field. When track 0 is excluded, it goes with it and the name
    // is "Waterloo" without a leading blank; without Exclude the 0 is padded and gives "00
    // Waterloo".
    const TFRW_NodeInfo trackTitle = level({field("Current Track", "", " "), field("Title")});
    // Illegal characters are replaced one for one: "AC/DC: Live" becomes "AC_DC_ Live", or "ACDC
    // Live" when they are deleted. In the long case nine characters and the NUL give ten
    // underscores between eleven letters. Field names that match no code still leave their
    // prefixes and suffixes: " - " and "[]" are trimmed to "- []". Text in percent signs that is
    // no known code, such as %YEAR%, stays as typed.
    const struct {
        const char *what;
        TFRW_NodeInfo node;
        QMap<QString, QString> values;
        int flags;
        const char *expected;
    } cases[] = {
        {"artist and title",
         artistTitle,
         {{"%Artist%", "Abba"}, {"%Title%", "Waterloo"}},
         0,
         "Abba - Waterloo"},
        {"empty title left out, the kept suffix trimmed",
         artistTitle,
         {{"%Artist%", "Abba"}},
         Exclude,
         "Abba -"},
        {"empty title takes its empty text",
         artistTitle,
         {{"%Artist%", "Abba"}},
         EmptyTexts,
         "Abba - Unknown"},
        // The pattern is trimmed before the values go in.
        {"empty title without empty texts", artistTitle, {{"%Artist%", "Abba"}}, 0, "Abba - "},
        {"track 0 is no value",
         trackTitle,
         {{"%CurrentTrack%", "0"}, {"%Title%", "Waterloo"}},
         Exclude | Pad,
         "Waterloo"},
        {"track 0 padded when kept",
         trackTitle,
         {{"%CurrentTrack%", "0"}, {"%Title%", "Waterloo"}},
         Pad,
         "00 Waterloo"},
        {"track 7 padded",
         trackTitle,
         {{"%CurrentTrack%", "7"}, {"%Title%", "Waterloo"}},
         Exclude | Pad,
         "07 Waterloo"},
        {"track 12 as it is",
         trackTitle,
         {{"%CurrentTrack%", "12"}, {"%Title%", "Waterloo"}},
         Exclude | Pad,
         "12 Waterloo"},
        {"illegal characters replaced",
         level({field("Title")}),
         {{"%Title%", "AC/DC: Live"}},
         0,
         "AC_DC_ Live"},
        {"illegal characters deleted",
         level({field("Title")}),
         {{"%Title%", "AC/DC: Live"}},
         DeleteIllegal,
         "ACDC Live"},
        {"all nine illegal characters and NUL",
         level({field("Title")}),
         {{"%Title%", QStringLiteral("a\\b/c:d*e?f\"g<h>i|j") + QChar(0) + QStringLiteral("k")}},
         0,
         "a_b_c_d_e_f_g_h_i_j_k"},
        {"limit of 5", level({field("Title", "", "", "", 5)}), {{"%Title%", "Waterloo"}}, 0, "Water"},
        {"part of set keeps its slash until the illegal characters go",
         level({field("CD")}),
         {{"%WholeCD%", "1/2"}},
         0,
         "1_2"},
        {"names of another language find no codes",
         level({field("Künstler", "", " - "), field("Titel", "[", "]")}),
         {{"%Artist%", "Abba"}, {"%Title%", "Waterloo"}},
         Exclude,
         ""},
        {"names of another language leave prefixes and suffixes",
         level({field("Künstler", "", " - "), field("Titel", "[", "]")}),
         {{"%Artist%", "Abba"}, {"%Title%", "Waterloo"}},
         0,
         "- []"},
        {"the list ends at the first field without a name",
         level({field("Artist"), field(""), field("Title")}),
         {{"%Artist%", "Abba"}, {"%Title%", "Waterloo"}},
         0,
         "Abba"},
        {"an empty node", level({}), {{"%Artist%", "Abba"}}, 0, ""},
        // A value is never searched for codes: a title "%Path%" is no folder.
        {"a value holding a code stays as it is",
         level({field("Title")}),
         {{"%Title%", "%Path%"}, {"%Path%", "/music/"}},
         0,
         "%Path%"},
        {"a value holding a later code stays as it is",
         level({field("Artist", "", " "), field("Album")}),
         {{"%Artist%", "%album%"}, {"%Album%", "Arrival"}},
         Exclude,
         "%album% Arrival"},
        {"codes typed into a prefix expand in any case",
         level({field("Title", "%artist% - ", " (%YEAR%)")}),
         {{"%Artist%", "Abba"}, {"%Title%", "Waterloo"}},
         0,
         "Abba - Waterloo (%YEAR%)"},
        {"a lone percent sign before a code",
         level({field("Title", "100% ")}),
         {{"%Title%", "Abba"}},
         0,
         "100% Abba"},
    };
    for (const auto &c : cases) {
        // A new parser for each case, so that no option or value carries over from the case
        // before.
        TParseObject parse;
        configure(parse, c.flags, c.values);
        TFRW_Template t;
        t.FileNode = c.node;
        EXPECT_EQ(parse.BuildFileName(t), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST_F(RenameParserTest, BuildsTheFolderPathFromLevelsWithValues)
{
    // The brackets are prefix and suffix of the album, so a level wrongly kept without a value
    // would show up as "[]/".
    const QList<TFRW_NodeInfo> artistAlbum = {level({field("Artist")}), level({field("Album", "[", "]")})};
    // Most cases run with no flags, which shows that levels without a value vanish even when
    // Exclude is off. Each kept level ends in a slash, and with none left the path is just "/". A
    // level of dots is changed only for one or two dots: ".." becomes "__", or is emptied and
    // dropped when illegal characters are deleted, while "..." stays. Track 0 is padded to "00" in
    // the last case and still counts as no value.
    const struct {
        const char *what;
        QList<TFRW_NodeInfo> levels;
        QMap<QString, QString> values;
        int flags;
        const char *expected;
    } cases[] = {
        {"two levels", artistAlbum, {{"%Artist%", "Abba"}, {"%Album%", "Arrival"}}, 0, "Abba/[Arrival]/"},
        {"a level without values disappears", artistAlbum, {{"%Artist%", "Abba"}}, 0, "Abba/"},
        {"no level with a value", artistAlbum, {}, 0, "/"},
        {"a slash in a value stays inside its level", artistAlbum, {{"%Artist%", "AC/DC"}}, 0, "AC_DC/"},
        {"fields of one level side by side",
         {level({field("Artist", "", " - "), field("Recording Year")})},
         {{"%Artist%", "Abba"}, {"%RecordingYear%", "1976"}},
         0,
         "Abba - 1976/"},
        {"limit in a level", {level({field("Album", "", "", "", 3)})}, {{"%Album%", "Arrival"}}, 0, "Arr/"},
        {"levels end at the first without a name",
         {level({field("Artist")}), level({}), level({field("Album")})},
         {{"%Artist%", "Abba"}, {"%Album%", "Arrival"}},
         0,
         "Abba/"},
        // "." and ".." would name the level itself or the one above it.
        {"an artist \"..\" is no step up",
         artistAlbum,
         {{"%Artist%", ".."}, {"%Album%", "Waterloo"}},
         0,
         "__/[Waterloo]/"},
        {"an artist \".\" is no step",
         artistAlbum,
         {{"%Artist%", "."}, {"%Album%", "Waterloo"}},
         0,
         "_/[Waterloo]/"},
        {"deleted dots empty the level",
         artistAlbum,
         {{"%Artist%", ".."}, {"%Album%", "Waterloo"}},
         DeleteIllegal,
         "[Waterloo]/"},
        {"more dots are a name", artistAlbum, {{"%Artist%", "..."}}, 0, ".../"},
        {"a track 0 is no value in a level",
         {level({field("Current Track")})},
         {{"%CurrentTrack%", "0"}},
         Pad,
         "/"},
    };
    for (const auto &c : cases) {
        TParseObject parse;
        configure(parse, c.flags, c.values);
        TFRW_Template t;
        t.FolderNodes = c.levels;
        EXPECT_EQ(parse.BuildFolderPath(t), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST_F(RenameParserTest, EmptyTextsOfTheFileNameNeverReachTheFolderPath)
{
    TParseObject parse;
    configure(parse, EmptyTexts, {{"%Artist%", "Abba"}});
    TFRW_Template t;
    // The album has an empty text in the file name but none in the folder level, although both
    // refer to the same field.
    t.FileNode = level({field("Artist", "", " - "), field("Album", "", "", "Unknown")});
    t.FolderNodes = {level({field("Artist")}), level({field("Album")})};
    EXPECT_EQ(parse.BuildFileName(t), QStringLiteral("Abba - Unknown"));
    // If Unknown were carried over from the name built before, this would be "Abba/Unknown/".
    EXPECT_EQ(parse.BuildFolderPath(t), QStringLiteral("Abba/"));
    // Built once more to show that the folder path in between has not taken the empty text away
    // from the file name.
    EXPECT_EQ(parse.BuildFileName(t), QStringLiteral("Abba - Unknown"));
}

TEST_F(RenameParserTest, NumberFieldsCountOnlyWhenNotZero)
{
    TFRWParserObject parser;
    // For the track and CD numbers "0" and "00" count as empty, but "000" does not. A year or
    // title "0" is a value like any other, and a code the parser does not know has none even after
    // SetValue().
    const struct {
        const char *code, *value;
        bool has;
    } cases[] = {
        {"%CurrentTrack%", "0", false}, {"%MaxTrack%", "00", false},   {"%CurrentCD%", "", false},
        {"%MaxCD%", "000", true},       {"%CurrentTrack%", "7", true}, {"%ReleaseYear%", "0", true},
        {"%Title%", "0", true},         {"%Title%", "", false},        {"%NoSuchCode%", "x", false},
    };
    for (const auto &c : cases) {
        // One parser serves all cases, so the value of the last one has to go before the next is
        // set.
        parser.ClearValues();
        parser.SetValue(QLatin1String(c.code), QLatin1String(c.value));
        EXPECT_EQ(parser.HasValue(QLatin1String(c.code)), c.has) << c.code << " = '" << c.value << "'";
    }
}

TEST_F(RenameParserTest, DisplayNamesComeFromTheLanguageFile)
{
    TFRWParserObject parser;
    ASSERT_EQ(parser.Fields().size(), TFRWParserObject::kFieldCount);
    for (int i = 0; i < TFRWParserObject::kFieldCount; ++i) {
        // Fields count from 0 and the texts of the language file from 1, so field 0 takes text 1.
        // The order of the fields therefore has to match the order of the texts.
        EXPECT_EQ(parser.Fields().at(i).DisplayName,
                  m_home.Engine->GetText(QStringLiteral("FRW Strings"), i + 1));
        EXPECT_EQ(parser.Fields().at(i).DisplayName, TFRWParserObject::EnglishName(i));
    }
    // Names are matched with their exact case, so "artist" finds nothing. "Track" stands for the
    // whole track text and not for the current number, which has the name "Current Track".
    EXPECT_EQ(parser.CodeOfName(QStringLiteral("Band/Orchestra")), QStringLiteral("%Band%"));
    EXPECT_EQ(parser.CodeOfName(QStringLiteral("Track")), QStringLiteral("%WholeTrack%"));
    EXPECT_EQ(parser.CodeOfName(QStringLiteral("artist")), QString());
    EXPECT_EQ(parser.Fields().last().Code, QStringLiteral("%InitialKey%"));
}

TEST_F(RenameParserTest, RatingWords)
{
    // Values outside the scale take the word at its nearer end: -1 reads like 0, and 9 like 5.
    const struct {
        int rating;
        const char *word;
    } cases[] = {{-1, "No Rating"}, {0, "No Rating"}, {1, "Bad"},
                 {4, "Very Good"},  {5, "Awesome"},   {9, "Awesome"}};
    for (const auto &c : cases)
        EXPECT_EQ(TParseObject::RatingText(c.rating), QLatin1String(c.word)) << c.rating;
}

TEST_F(RenameParserTest, FillsTheValuesFromTheAudioFile)
{
    TMP3Object file;
    file.SetID32Artist(QStringLiteral("Abba"));
    file.SetID32Title(QStringLiteral("Waterloo"));
    file.SetID32Album(QStringLiteral("Waterloo"));
    // The two parts are split at the slash: "1/12" gives the current track 1 and the maximum 12,
    // and the CD text below works the same way.
    file.SetID32TrackText(QStringLiteral("1/12"));
    file.SetID32CDText(QStringLiteral("1/2"));
    file.SetID32Composer(QStringLiteral("Andersson"));
    file.SetRating(4);

    TParseObject parse;
    parse.PadNumbers = true;
    // Left in the parser on purpose: FillFromTag() has to remove empty texts from an earlier use,
    // which the loop over all fields checks.
    parse.Parser().SetEmptyTextByName(QStringLiteral("Title"), QStringLiteral("left over"));
    parse.FillFromTag(file, QStringLiteral("/music/a b/01 waterloo.mp3"));
    // A reference, so the checks after the second FillFromTag() see the new values.
    const TFRWParserObject &p = parse.Parser();
    // With padding on, track "1/12" becomes "01" and "12", joined as "01-12", while CD "1/2" is
    // joined with a slash as "01/02". The path is cut after its last slash: the folder keeps that
    // slash and the rest is the file name. Missing tags give empty texts.
    const QMap<QString, QString> expected = {
        {"%Artist%", "Abba"},      {"%Title%", "Waterloo"},
        {"%Album%", "Waterloo"},   {"%Composer%", "Andersson"},
        {"%CurrentTrack%", "01"},  {"%MaxTrack%", "12"},
        {"%WholeTrack%", "01-12"}, {"%CurrentCD%", "01"},
        {"%MaxCD%", "02"},         {"%WholeCD%", "01/02"},
        {"%Rating%", "Very Good"}, {"%FileName%", "01 waterloo.mp3"},
        {"%Path%", "/music/a b/"}, {"%ReleaseYear%", ""}, // no year "0"
        {"%Genre%", ""},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(p.GetValue(it.key()), it.value()) << qPrintable(it.key());
    for (const TFRWField &f : p.Fields())
        EXPECT_TRUE(f.EmptyText.isEmpty()) << qPrintable(f.Code);

    // Filling again without padding must bring back the plain "1", so the earlier "01" may not
    // survive. A bare file name has no folder part, which leaves %Path% empty.
    parse.PadNumbers = false;
    parse.FillFromTag(file, QStringLiteral("song.mp3"));
    EXPECT_EQ(p.GetValue(QStringLiteral("%CurrentTrack%")), QStringLiteral("1"));
    EXPECT_EQ(p.GetValue(QStringLiteral("%FileName%")), QStringLiteral("song.mp3"));
    EXPECT_EQ(p.GetValue(QStringLiteral("%Path%")), QString());

    TFRW_Template t;
    t.FileNode = level({field("Track", "", " "), field("Title")});
    t.FolderNodes = {level({field("Artist")}), level({field("CD", "CD ")})};
    // Padding is still off, yet the joined track text reads "01-12": the option changes the single
    // numbers but not the whole ones.
    EXPECT_EQ(parse.BuildFileName(t), QStringLiteral("01-12 Waterloo"));
    // "CD " is the prefix typed into the template. The slash in "01/02" would start another
    // folder, so it turns into an underscore.
    EXPECT_EQ(parse.BuildFolderPath(t), QStringLiteral("Abba/CD 01_02/"));
}

TEST_F(RenameParserTest, FileWithoutTagsGivesTrackZeroAndNoRating)
{
    TMP3Object file;
    TParseObject parse;
    parse.PadNumbers = true;
    parse.FillFromTag(file, QStringLiteral("/m/x.mp3"));
    // An untagged file has track 0, which padding turns into "00". HasValue() still treats that as
    // empty, so a template that excludes empty fields drops it.
    EXPECT_EQ(parse.Parser().GetValue(QStringLiteral("%CurrentTrack%")), QStringLiteral("00"));
    EXPECT_FALSE(parse.Parser().HasValue(QStringLiteral("%CurrentTrack%")));
    // The rating always yields a word, even for an untagged file, whereas a missing artist stays
    // empty.
    EXPECT_EQ(parse.Parser().GetValue(QStringLiteral("%Rating%")), QStringLiteral("No Rating"));
    EXPECT_EQ(parse.Parser().GetValue(QStringLiteral("%Artist%")), QString());
}
