// Reading the calls the program's pages make: members with quoted strings and
// whole numbers, the one link form, placeholders, and everything else refused.
#include "mainwindow/core/StartPageCalls.h"
#include "mainwindow/core/HtmlPrintHeader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The call as text for comparing: Member|arg|arg, numbers as #n.
QString shown(const std::optional<TExternalCall> &call)
{
    // A refused text gets a marker of its own, so accepted and refused rows can share one table
    // and one comparison.
    if (!call)
        return QStringLiteral("<none>");
    // The member name is the first part and each argument adds one more, even an empty string:
    // Member_2('',0) becomes "Member_2||#0", with nothing between the two bars.
    QStringList parts{call->Member};
    // The # keeps the argument's type visible: the number 1999 reads #1999 while the string '1999'
    // would read 1999, so a number handed over as a string fails the comparison.
    for (const QVariant &a : call->Arguments)
        parts << (a.typeId() == QMetaType::QString ? a.toString() : QStringLiteral("#") + a.toString());
    return parts.join(QLatin1Char('|'));
}

struct Case {
    const char *text;
    const char *expected;
};

} // namespace

TEST(StartPageCalls, MembersWithStringsAndWholeNumbers)
{
    const std::vector<Case> cases = {
        {"NumberOfDBRecords()", "NumberOfDBRecords"},
        {"  Top10Artists ( '#E8EEF4' )  ", "Top10Artists|#E8EEF4"},
        {R"(BrowseArtist('O\u0027Brien'))", "BrowseArtist|O'Brien"},
        {R"(BrowseArtist('\u005BUntitled\u0020Artist\u005D'))", "BrowseArtist|[Untitled Artist]"},
        {R"(BrowseAlbum("say \"hi\" \\ 'there'"))", R"(BrowseAlbum|say "hi" \ 'there')"},
        {R"(ShowHelpTopic('\x41\tB\nC\q'))", "ShowHelpTopic|A\tB\nCq"},
        {R"(BrowseGenre('\u00e9t\u00C9'))", "BrowseGenre|\xC3\xA9t\xC3\x89"},
        {"PlayFileFromOffset('/m/a b.mp3', 95)", "PlayFileFromOffset|/m/a b.mp3|#95"},
        {"OpenDBEInView(-1)", "OpenDBEInView|#-1"},
        {"BrowseYear(1999)", "BrowseYear|#1999"},
        {"Member_2('',0)", "Member_2||#0"},
        // Not calls.
        {"", "<none>"},
        {"alert(1", "<none>"},
        {"Top10Artists('x)", "<none>"},
        {"Top10Artists('x',)", "<none>"},
        {"F(,)", "<none>"},
        {"F(1.5)", "<none>"},
        {"F(x)", "<none>"},
        {"F(1 2)", "<none>"},
        {"F() G()", "<none>"},
        {"F();", "<none>"},
        {"1F()", "<none>"},
        {"a.b()", "<none>"},
        {R"(F('\u12'))", "<none>"},
        {R"(F('\u12G4'))", "<none>"},
        {R"(F('ends with \'))", "<none>"},
        {"F(99999999999999999999)", "<none>"},
        {"F(-)", "<none>"},
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed text tells which row
    // failed.
    for (const Case &c : cases)
        EXPECT_EQ(shown(ParseExternalCall(QString::fromUtf8(c.text))), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(StartPageCalls, OnlyTheExternalObjectsLinkForm)
{
    // The scheme may be in any case, with blanks around the parts and at most one closing
    // semicolon. The object's name is matched exactly, so window.External is refused. alert(1) has
    // the same shape as BrowseYear(1999), which is accepted as a call above; here it fails for
    // lack of window.external before it.
    const std::vector<Case> cases = {
        {R"(JavaScript: window.external.BrowseArtist('O\u0027Brien');)", "BrowseArtist|O'Brien"},
        {"javascript:window.external.NextTOD()", "NextTOD"},
        {"  JAVASCRIPT:  window.external.BrowseToView('AFE') ;  ", "BrowseToView|AFE"},
        {"JavaScript: alert(1)", "<none>"},
        {"JavaScript: alert(1);", "<none>"},
        {"JavaScript: window.external.NextTOD(); alert(1)", "<none>"},
        {"JavaScript: window.external.NextTOD();;", "<none>"},
        {"JavaScript: window.External.NextTOD();", "<none>"},
        {"JavaScript: window.external.a.b();", "<none>"},
        {"JavaScript: window.external.NextTOD", "<none>"},
        {"JavaScript window.external.NextTOD()", "<none>"},
        {"http://example.com/window.external.NextTOD()", "<none>"},
        {"window.external.NextTOD()", "<none>"},
        {"vbscript: window.external.NextTOD()", "<none>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(ParseExternalLink(QString::fromUtf8(c.text))), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(StartPageCalls, PlaceholdersAreReplacedInOrderAndTheRestKept)
{
    // Filled by reference across all rows below, so the order and number of requests can be
    // checked once at the end.
    QStringList asked;
    const auto fill = [&asked](const TExternalCall &call) {
        asked << shown(call);
        // The brackets mark text that came from the callback: X in the page's own text could not
        // be taken for the answer [X].
        return QStringLiteral("[%1]").arg(call.Member);
    };
    // A placeholder starts with exactly <!--zv: and a blank before zv leaves it an ordinary
    // comment that is kept. One that is closed but holds no valid call vanishes from the text,
    // while one that is never closed stays as it was.
    const std::vector<Case> cases = {
        {"a<!--zv:X(1)-->b<!--zv:Y('q')-->c", "a[X]b[Y]c"},
        {"<!--zv: Spaced ( ) -->", "[Spaced]"},
        {"<p><!--zv:bad(--></p>", "<p></p>"},
        {"<!-- zv:X() --> <!-- plain -->", "<!-- zv:X() --> <!-- plain -->"},
        {"before <!--zv:X()", "before <!--zv:X()"},
        {"<!--zv:X()--><!--zv:X()-->", "[X][X]"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillPlaceholders(QString::fromUtf8(c.text), fill), QString::fromUtf8(c.expected)) << c.text;
    // The rows with a malformed, blank-led or unclosed placeholder add nothing here, so the
    // callback is not asked for them. The repeated X() is asked for twice: one answer is not
    // reused for the next.
    EXPECT_EQ(asked, (QStringList{"X|#1", "Y|q", "Spaced", "X", "X"}));
}

TEST(HtmlPrintLine, CodesAndSections)
{
    TPrintLineValues values;
    values.Title = QStringLiteral("Welcome");
    values.Address = QStringLiteral("res://english.res/HTT/INDEX");
    values.Date = QStringLiteral("07/03/2024");
    values.Page = 2;
    values.Pages = 5;
    struct LineCase {
        const char *format;
        TPrintLine expected;
    };
    // &b divides the line. With one, the text after it goes to the right and the centre stays
    // empty; with two, the middle part is the centre. In "&bright" the code is &b and the text
    // "right". Case matters: &p is page 2, &P the 5 pages. && gives a single &, and an unknown
    // code or a lone & at the end is kept as written.
    const std::vector<LineCase> cases = {
        {"&w&bPage &p of &P", {"Welcome", "", "Page 2 of 5"}},
        {"&u&b&d", {"res://english.res/HTT/INDEX", "", "07/03/2024"}},
        {"left&bmiddle&bright", {"left", "middle", "right"}},
        {"&bcentre&b", {"", "centre", ""}},
        {"a && b &x &", {"a & b x &", "", ""}},
        {"", {"", "", ""}},
    };
    for (const LineCase &c : cases) {
        const TPrintLine line = ExpandPrintLine(QString::fromUtf8(c.format), values);
        EXPECT_EQ(line.Left, c.expected.Left) << c.format;
        EXPECT_EQ(line.Centre, c.expected.Centre) << c.format;
        EXPECT_EQ(line.Right, c.expected.Right) << c.format;
    }
}
