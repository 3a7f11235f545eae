// The top-10 tables of the welcome page.
#include "DataModuleZelvar.h"

#include "foundation/core/CLVHelpersUnit.h"

#include <QSqlQuery>

namespace {

// The column name is spliced into the SQL text, because a bound parameter cannot stand for an
// identifier.
struct TopKind {
    const char *column;
    const char *browse; // the welcome page's member the link calls
    const char *plural; // for "No %s found."
    const char *untitled;
    bool ties; // every value tied at the tenth place, or ten rows at most
};

// The index is a TopColumn cast to int and is not range-checked, so these entries must keep that
// enumeration's order.
const TopKind &kindOf(int index)
{
    static const TopKind kinds[] = {
        {"artist", "BrowseArtist", "artists", "[Untitled Artist]", true},
        {"album", "BrowseAlbum", "albums", "[Untitled Album]", false},
        {"genre", "BrowseGenre", "genres", "[Unnamned Genre]", true},
    };
    return kinds[index];
}

struct TYearItem {
    int year = 0;
    qint64 count = 0;
};

QString emptyRow(const QString &colour, const char *plural)
{
    return QStringLiteral("<tr><td colspan=2 bgcolor=\"%1\">%2</td></tr>")
        .arg(colour, QStringLiteral("No %1 found.").arg(QLatin1String(plural)));
}

QString tableRow(int n, const QString &colour, const QString &link, const QString &count)
{
    // Pads to two digits: 3 gives 03, 10 stays 10.
    const QString place = QString::asprintf("%.2d", n);
    // Odd places carry the colour in both cells and even ones none, which makes the stripes. All
    // values go into one arg call, so a "%1" inside an artist's name is not taken for a
    // placeholder.
    if (n % 2 == 1)
        return QStringLiteral(
                   "<tr><td bgcolor=\"%1\">%2 - <b>%3</b></td><td bgcolor=\"%1\" align=right>%4</td></tr>")
            .arg(colour, place, link, count);
    return QStringLiteral("<tr><td>%1 - <b>%2</b></td><td align=right>%3</td></tr>").arg(place, link, count);
}

// The argument is pasted in as script and the text as HTML, so the caller must quote the one and
// escape the other; a year can go in as a bare number.
QString link(const char *member, const QString &argument, const QString &text)
{
    return QStringLiteral("<a href=\"JavaScript: window.external.%1(%2);\">%3</a>")
        .arg(QLatin1String(member), argument, text);
}

} // namespace

void TZelvarDataModule::topTable(TopColumn column, const QString &colour, QString &html)
{
    const TopKind &kind = kindOf(int(column));
    const QString name = QLatin1String(kind.column);
    // RANK leaves gaps after ties: three values tied behind the ninth all get place 10, and twelve
    // rows come out. LIMIT would cut the same tie to ten rows, keeping the values that sort first.
    const QString sql =
        kind.ties
            ? QStringLiteral("SELECT value, n FROM (SELECT %1 AS value, count(%1) AS n, "
                             "RANK() OVER (ORDER BY count(%1) DESC) AS place FROM tblDetail GROUP BY %1) "
                             "WHERE place <= 10 ORDER BY n DESC, value")
                  .arg(name)
            : QStringLiteral(
                  "SELECT %1, count(%1) AS n FROM tblDetail GROUP BY %1 ORDER BY n DESC, %1 LIMIT 10")
                  .arg(name);
    QSqlQuery q = run(sql);
    const QString shownColour = colour.toHtmlEscaped();
    QStringList rows;
    while (q.next()) {
        QString value = q.value(0).toString();
        // The placeholder is set before the link is built, so the link passes it as its argument
        // too.
        if (value.isEmpty())
            value = QLatin1String(kind.untitled);
        // The number is the row's position and not its rank, so values tied at the tenth place are
        // shown as 10, 11, 12.
        rows << tableRow(int(rows.size()) + 1, shownColour,
                         link(kind.browse, QuoteScriptString(value), value.toHtmlEscaped()),
                         q.value(1).toString());
    }
    if (rows.isEmpty())
        html = emptyRow(shownColour, kind.plural);
    else
        html += rows.join(QStringLiteral("\r\n"));
}

void TZelvarDataModule::GetTopArtistsHtml(const QString &colour, QString &html)
{
    topTable(TopColumn::Artist, colour, html);
}

void TZelvarDataModule::GetTopAlbumsHtml(const QString &colour, QString &html)
{
    topTable(TopColumn::Album, colour, html);
}

void TZelvarDataModule::GetTopGenresHtml(const QString &colour, QString &html)
{
    topTable(TopColumn::Genre, colour, html);
}

// Counting a file once per year rests on UNION, which drops equal pairs of id and year. With UNION
// ALL a file recorded and released in 1990 would count twice for 1990.
void TZelvarDataModule::GetTopYearsHtml(const QString &colour, QString &html)
{
    // A file counts once for each year it carries: its recording year and its release
    // year, once when both are the same year. A file without a year (NULL) counts in none.
    QSqlQuery q =
        run(QStringLiteral("SELECT year, count(*) AS n FROM ("
                           "SELECT id, recyear AS year FROM tblDetail WHERE recyear IS NOT NULL "
                           "UNION SELECT id, relyear AS year FROM tblDetail WHERE relyear IS NOT NULL) "
                           "GROUP BY year ORDER BY n DESC, year LIMIT 10"));
    QList<TYearItem> years;
    while (q.next())
        years.append({q.value(0).toInt(), q.value(1).toLongLong()});

    // Reset before the early return, so that an empty result makes GetTopYearsRowCount report 0
    // and not the count of an earlier call.
    m_yearRowCount = 0;
    const QString shownColour = colour.toHtmlEscaped();
    if (years.isEmpty()) {
        html = emptyRow(shownColour, "years");
        return;
    }
    for (const TYearItem &item : std::as_const(years)) {
        ++m_yearRowCount;
        const QString year = QString::number(item.year);
        html += tableRow(m_yearRowCount, shownColour, link("BrowseYear", year, year),
                         QString::number(item.count));
    }
}

QString TZelvarDataModule::GetTopYearsRowCount() const
{
    return QString::number(m_yearRowCount);
}
