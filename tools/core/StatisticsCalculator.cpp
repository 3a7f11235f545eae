/*
 * Counts the files of the library per value of one column and prepares the result for display. A
 * caption becomes a column through ColumnOfCaption, Calculate reads that column and builds the
 * groups, and Sort, BarLabel, PageCount and CountAxis shape them for a chart. RowsetXml and
 * SaveRowset write the groups out as an XML rowset. Totals and TotalsRows are a separate path that
 * gives overall figures. Database failures are thrown as EDatabaseError, while SaveRowset reports
 * by its return value.
 */
#include "StatisticsCalculator.h"

#include "database/core/DatabaseError.h"
#include "database/core/SqlConnection.h"
#include "database/core/SqlStatement.h"
#include "foundation/core/HelperRoutines.h"
#include "mainwindow/core/ViewFields.h"

#include "platform/CheckedSaveFile.h"
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Statistics {

// Cannot clash with a tag that reads "[None]": groupKey turns that into "[none]", as its first
// character is no letter.
const QLatin1String NoneLabel("[None]");
const QLatin1String RowsetFileName("~xmlstat.xml");

namespace {

// The position in this table ties a caption to its column: FieldCaptions and statisticsColumns are
// both built from it in this order, and ColumnOfCaption uses the index of one in the other.
const char *const kFieldCaptions[] = {
    "Artist",    "Album",      "Band/Orchestra", "Bitrate",   "BPM",      "Composer", "Conductor",
    "Enc. Type", "Encoded By", "Feat. Artist",   "Frequency", "Genre",    "Language", "Length",
    "Lyricist",  "Mood",       "Preference",     "Rating",    "Rec.Year", "Rel.Year", "Remix",
    "Situation", "Size",       "Subtitle",       "Tags",      "Tempo",    "Title",
};

const QStringList &statisticsColumns()
{
    static const QStringList columns = [] {
        const TViewFields fields;
        QStringList list;
        for (const char *caption : kFieldCaptions)
            list << fields.GetColumnName(QString::fromLatin1(caption));
        return list;
    }();
    return columns;
}

bool isAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool isAsciiLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

// The group a value falls into: lower case with a capital first letter, ASCII
// letters only (the order of the text columns folds no other letters either).
QString groupKey(QString value)
{
    // value is a copy, so it can be changed in place. Upper and lower case lie 32 apart in ASCII:
    // "AC/DC" becomes "ac/dc" and then "Ac/dc", while "Ä" stays as it is.
    QChar *chars = value.data();
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (isAsciiUpper(chars[i].unicode()))
            chars[i] = QChar(chars[i].unicode() + 32);
    }
    if (!value.isEmpty() && isAsciiLower(chars[0].unicode()))
        chars[0] = QChar(chars[0].unicode() - 32);
    return value;
}

QString cutLabel(const QString &label)
{
    if (label.size() <= LabelLength)
        return label;
    qsizetype length = LabelLength;
    // Half a surrogate pair names no character.
    if (label.at(length - 1).isHighSurrogate())
        --length;
    return label.left(length);
}

// The label as an attribute value; characters XML cannot hold are left out.
QString attributeText(const QString &label)
{
    QString out;
    out.reserve(label.size() + 8);
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'\'':
            out += QLatin1String("&apos;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString clockText(qint64 seconds)
{
    // 3725 seconds give "01:02:05". The hours are not wrapped at a day and may grow past two
    // digits: 360000 seconds give "100:00:00".
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

template <std::size_t N>
QString tableName(const char *const (&table)[N], qint64 index, const QString &fallback)
{
    return index >= 0 && index < qint64(N) ? QString::fromLatin1(table[index]) : fallback;
}

// An average read as a whole number; NULL (no rows) reads as 0.
qint64 wholeNumber(const QVariant &value)
{
    if (value.isNull())
        return 0;
    // llround takes halves away from zero: an average of 191.5 becomes 192.
    return qint64(std::llround(value.toDouble()));
}

qint64 scalarCount(TSqlConnection &library, const QString &sql)
{
    bool ok = false;
    const QVariant value = library.Scalar(sql, {}, &ok);
    if (!ok)
        throw EDatabaseError(library.LastError());
    return value.toLongLong();
}

} // namespace

const QStringList &FieldCaptions()
{
    static const QStringList captions = [] {
        QStringList list;
        for (const char *caption : kFieldCaptions)
            list << QString::fromLatin1(caption);
        return list;
    }();
    return captions;
}

QString ColumnOfCaption(const QString &caption)
{
    // The & that marks a menu shortcut is dropped before the search, so "&Genre" finds "Genre". An
    // unknown caption gives an empty string, which IsStatisticsColumn refuses.
    const qsizetype index = FieldCaptions().indexOf(QString(caption).remove(QLatin1Char('&')));
    return index < 0 ? QString() : statisticsColumns().at(index);
}

bool IsStatisticsColumn(const QString &column)
{
    return !column.isEmpty() && statisticsColumns().contains(column);
}

TStatGroups Calculate(TSqlConnection &library, const QString &column)
{
    // A column name cannot be bound as a value and goes into the SQL text, so just names from the
    // fixed list may pass.
    if (!IsStatisticsColumn(column))
        throw std::invalid_argument("\"" + column.toStdString() + "\" is no statistics field");
    const TSqlStatement statement =
        TSqlStatement::WithColumn("SELECT %1 FROM tblDetail ORDER BY %1 ASC", column);
    QSqlQuery query = library.NewQuery();
    query.setForwardOnly(true);
    if (!library.Run(query, statement.Text(), statement.Values()))
        throw EDatabaseError(library.LastError());

    const bool yearColumn = column == QLatin1String("recyear") || column == QLatin1String("relyear");
    TStatGroups groups;
    QHash<QString, qsizetype> byKey;
    // The rows come ordered, so a value mostly equals the one before it.
    QString lastValue;
    // -1 stands for no row seen yet. Without it an empty first value would equal the empty
    // lastValue and index a group that does not exist.
    qsizetype lastGroup = -1;
    while (query.next()) {
        QString value = query.value(0).toString();
        if (lastGroup >= 0 && value == lastValue) {
            ++groups[lastGroup].Num;
            continue;
        }
        lastValue = value;
        // A year of 0 counts as no year and joins the empty values under NoneLabel.
        if (yearColumn && value == QLatin1String("0"))
            value.clear();
        const QString key = value.isEmpty() ? QString(NoneLabel) : groupKey(value);
        // Values that differ in case can be separate runs of rows, so the group is looked up by
        // key: "rock", "Rock" and "rock" count into the one group "Rock", giving 3. The full key
        // is used, so long values that are alike up to the cut stay separate groups with the same
        // label.
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, groups.size());
            groups.append({cutLabel(key), 0});
        }
        lastGroup = *found;
        ++groups[lastGroup].Num;
    }
    // next() returns false at the end and on an error alike; without this test a broken read would
    // pass as a short result.
    if (query.lastError().isValid())
        throw EDatabaseError(query.lastError().text());
    return groups;
}

QByteArray RowsetXml(const TStatGroups &groups)
{
    QByteArray xml;
    xml.reserve(1024 + groups.size() * 48);
    // The attribute names in the schema, label and num, have to match those written in the rows
    // below, and the declared encoding has to match the bytes that Latin1XmlBytes makes.
    xml += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
           "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
           "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
           "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\r\n"
           "<s:Schema id='RowsetSchema'>\r\n"
           "<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n"
           "<s:AttributeType name='label' rs:number='1' rs:nullable='true' rs:writeunknown='true' "
           "rs:basetable='tblStat' rs:basecolumn='label'>\r\n"
           "<s:datatype dt:type='string' dt:maxLength='50'/>\r\n"
           "</s:AttributeType>\r\n"
           "<s:AttributeType name='num' rs:number='2' rs:nullable='true' rs:writeunknown='true' "
           "rs:basetable='tblStat' rs:basecolumn='num'>\r\n"
           "<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>\r\n"
           "</s:AttributeType>\r\n"
           "<s:extends type='rs:rowbase'/>\r\n"
           "</s:ElementType>\r\n"
           "</s:Schema>\r\n"
           "<rs:data>\r\n";
    for (const TStatGroup &group : groups) {
        xml += "<z:row label=\"";
        xml += Latin1XmlBytes(attributeText(group.Label));
        xml += "\" num=\"";
        xml += QByteArray::number(group.Num);
        xml += "\"/>\r\n";
    }
    xml += "</rs:data>\r\n</xml>\r\n";
    return xml;
}

bool SaveRowset(const QString &fileName, const TStatGroups &groups, QString &error)
{
    CheckedSaveFile file(fileName);
    const QByteArray bytes = RowsetXml(groups);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void Sort(TStatGroups &groups, bool onValues, bool ascending)
{
    std::stable_sort(groups.begin(), groups.end(),
                     [onValues, ascending](const TStatGroup &a, const TStatGroup &b) {
                         // stable_sort keeps ties in their earlier order: Rock 3, Jazz 3, Pop 5
                         // sorted by descending count gives Pop, Rock, Jazz. Descending tests c >
                         // 0 rather than negating c < 0, since equal elements must not compare as
                         // ordered.
                         int c = 0;
                         if (onValues)
                             c = a.Num < b.Num ? -1 : (a.Num > b.Num ? 1 : 0);
                         else
                             c = a.Label.compare(b.Label, Qt::CaseInsensitive);
                         return ascending ? c < 0 : c > 0;
                     });
}

QString BarLabel(const QString &column, const QString &label)
{
    if (label == NoneLabel)
        return label;
    bool ok = false;
    // Labels that are no number are shown as stored; the cases below work on numeric columns.
    const qint64 number = label.toLongLong(&ok);
    if (!ok)
        return label;
    if (column == QLatin1String("vbr_cbr"))
        return QString::fromLatin1(BitrateKindTexts[number == 1 ? 1 : 0]);
    if (column == QLatin1String("songlength")) {
        // Minutes are not split into hours here, unlike in clockText: 3725 gives "62:05".
        const qint64 seconds = std::max<qint64>(0, number);
        return QStringLiteral("%1:%2")
            .arg(seconds / 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    if (column == QLatin1String("filesize"))
        return FormatFileSize(true, number);
    if (column == QLatin1String("tags"))
        return tableName(TagKindLongTexts, number, label);
    if (column == QLatin1String("bitrate"))
        return QStringLiteral("%1 kbps").arg(number);
    if (column == QLatin1String("frequency"))
        return QStringLiteral("%1 Hz").arg(number);
    if (column == QLatin1String("rating"))
        return tableName(RatingStatisticsTexts, number, label);
    return label;
}

int PageCount(int bars, int perPage)
{
    if (bars <= 0)
        return 0;
    perPage = std::max(1, perPage);
    // Rounds up: 21 bars at 10 per page give (21 + 9) / 10 = 3. The lower bound of 1 above
    // prevents a division by zero.
    return (bars + perPage - 1) / perPage;
}

TCountAxis CountAxis(int highest)
{
    constexpr int kMostSteps = 10;
    const int top = std::max(1, highest);
    TCountAxis axis;
    // Tries 1, 2, 5, 10, 20, 50 and so on until ten steps or fewer reach the highest count. For 37
    // the step 1 needs 37 steps, 2 needs 19 and 5 needs 8, so Step is 5 and Top 40. A highest of 0
    // is raised to 1 and gives Step 1 and Top 1.
    for (int power = 1;; power *= 10) {
        for (const int factor : {1, 2, 5}) {
            const int step = factor * power;
            const int steps = (top + step - 1) / step;
            if (steps <= kMostSteps || step > top) {
                axis.Step = step;
                axis.Top = steps * step;
                return axis;
            }
        }
    }
}

TStatTotals Totals(TSqlConnection &library)
{
    TStatTotals totals;
    totals.Libraries =
        scalarCount(library, QStringLiteral("SELECT COUNT(*) AS collections FROM tblCollections"));
    totals.Volumes = scalarCount(library, QStringLiteral("SELECT COUNT(*) AS Aliases FROM tblAliases"));
    QSqlQuery query = library.NewQuery();
    if (!library.Run(query, QStringLiteral("SELECT Count(tblDetail.id) AS files, "
                                           "Sum(tblDetail.filesize) AS totalsize, "
                                           "Avg(tblDetail.filesize) AS avgsize, "
                                           "Avg(tblDetail.bitrate) AS avg_bitrate, "
                                           "Sum(tblDetail.songlength) AS totallength, "
                                           "Avg(tblDetail.songlength) AS avg_length FROM tblDetail")))
        throw EDatabaseError(library.LastError());
    // An aggregate without GROUP BY gives one row even for an empty table, so a missing row means
    // the read failed.
    if (!query.next())
        throw EDatabaseError(query.lastError().text());
    // An empty library sums and averages to NULL: that reads as 0.
    totals.Files = query.value(0).toLongLong();
    totals.TotalSize = query.value(1).isNull() ? 0 : query.value(1).toLongLong();
    totals.AverageSize = wholeNumber(query.value(2));
    totals.AverageBitrate = wholeNumber(query.value(3));
    totals.TotalLength = query.value(4).isNull() ? 0 : query.value(4).toLongLong();
    totals.AverageLength = wholeNumber(query.value(5));
    return totals;
}

QList<QPair<QString, QString>> TotalsRows(const TStatTotals &totals)
{
    // The rows come out in the order listed here, with sizes and lengths already formatted as
    // text.
    return {
        {QStringLiteral("Total Libraries"), QString::number(totals.Libraries)},
        {QStringLiteral("Total Volumes"), QString::number(totals.Volumes)},
        {QStringLiteral("Total files"), QString::number(totals.Files)},
        // In whole megabytes a small library would read "0 MB".
        {QStringLiteral("Total size"), FormatFileSize(true, totals.TotalSize)},
        {QStringLiteral("Average size"), FormatFileSize(true, totals.AverageSize)},
        {QStringLiteral("Average bitrate"), QStringLiteral("%1 kbps").arg(totals.AverageBitrate)},
        {QStringLiteral("Total length"), clockText(totals.TotalLength)},
        {QStringLiteral("Average length"), clockText(totals.AverageLength)},
    };
}

} // namespace Statistics
