/*
 * Turns list rows into a persisted-rowset XML document and saves it. One constant table drives
 * both halves: RowsetXml walks it once to declare the schema and once more for each row to write
 * the attributes, so names and order agree. Each table entry holds a function that turns its part
 * of an item into text. The document is complete in memory before SaveRowsetXml opens the file,
 * and a failure to write becomes an exception.
 */
#include "RowsetXml.h"

#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/HelperRoutines.h"

#include "platform/CheckedSaveFile.h"

#include <iterator>

namespace {

using Item = TListItemData;

// Selects the datatype declared in the schema and whether a row's value is encoded: a Number is
// not.
enum class Kind { LongText, Number, Text };

// Length goes only into the schema's maxLength, and only for Text; the other kinds leave it 0.
struct RowsetColumn {
    const char *Name;
    Kind Type;
    int Length; // of a text column
    QString (*Value)(const Item &);
};

// The table's size is deduced, so the range test follows the table; a number outside it gives an
// empty text instead of a read past the end.
template <std::size_t N> QString rowsetTableText(const char *const (&table)[N], int index)
{
    return index >= 0 && index < int(N) ? QString::fromLatin1(table[index]) : QString();
}

// The field is a template argument, so each instance is a plain function that fits the Value
// pointer.
template <QString Item::*Field> QString text(const Item &r)
{
    return r.*Field;
}

// With auto the member's type is free, and the overload of QString::number follows from it.
template <auto Field> QString number(const Item &r)
{
    return QString::number(r.*Field);
}

// A negative size counts as 0; cast directly, -1 would become an enormous unsigned number.
QString sizeText(const Item &r)
{
    return FormatBytesAsMb(quint64(qMax<qint64>(0, r.FileSize)));
}

QString tagsText(const Item &r)
{
    return rowsetTableText(TagKindShortTexts, r.TagKind);
}

QString encodingTypeText(const Item &r)
{
    return QString::fromLatin1(BitrateModeTexts[r.IsVBR ? 1 : 0]);
}

QString channelsText(const Item &r)
{
    return rowsetTableText(MPEGChannelModeTexts, r.ChannelMode);
}

QString trackText(const Item &r)
{
    return FormatTrack(r);
}

// In the order of the schema's numbers 1 to 52.
const RowsetColumn kColumns[] = {
    {"filename", Kind::LongText, 0, &text<&Item::FileName>},
    {"path", Kind::LongText, 0, &text<&Item::Path>},
    {"artist", Kind::Text, 64, &text<&Item::Artist>},
    {"title", Kind::Text, 64, &text<&Item::Title>},
    {"subtitle", Kind::Text, 64, &text<&Item::Subtitle>},
    {"album", Kind::Text, 64, &text<&Item::Album>},
    {"remix", Kind::Text, 64, &text<&Item::Remix>},
    {"recyear", Kind::Number, 0, &number<&Item::RecordingYear>},
    {"songlength", Kind::Text, 64, &text<&Item::LengthText>},
    {"songlength_int", Kind::Number, 0, &number<&Item::LengthSeconds>},
    {"filesize", Kind::Text, 64, &sizeText},
    {"filesize_int", Kind::Number, 0, &number<&Item::FileSize>},
    {"bpm", Kind::Text, 6, &text<&Item::BPM>},
    {"genre", Kind::Text, 64, &text<&Item::Genre>},
    {"tags", Kind::Text, 3, &tagsText},
    {"track", Kind::Text, 5, &trackText},
    {"cd", Kind::Text, 5, &text<&Item::CD>},
    {"enctype", Kind::Text, 64, &encodingTypeText},
    {"enctype_int", Kind::Number, 0, &number<&Item::IsVBR>},
    {"bitrate", Kind::Number, 0, &number<&Item::Bitrate>},
    {"frequency", Kind::Number, 0, &number<&Item::Frequency>},
    {"tempo", Kind::Text, 64, &text<&Item::Tempo>},
    {"mood", Kind::Text, 64, &text<&Item::Mood>},
    {"preference", Kind::Text, 64, &text<&Item::Preference>},
    {"situation", Kind::Text, 64, &text<&Item::Situation>},
    {"featured_artist", Kind::Text, 64, &text<&Item::FeaturedArtist>},
    {"artistsortorder", Kind::Text, 64, &text<&Item::ArtistSortOrder>},
    {"titlesortorder", Kind::Text, 64, &text<&Item::TitleSortOrder>},
    {"albumsortorder", Kind::Text, 64, &text<&Item::AlbumSortOrder>},
    {"comment", Kind::Text, 64, &text<&Item::Comment>},
    {"composer", Kind::Text, 64, &text<&Item::Composer>},
    {"copyright", Kind::Text, 64, &text<&Item::Copyright>},
    {"encoded_by", Kind::Text, 64, &text<&Item::EncodedBy>},
    {"media", Kind::Text, 64, &text<&Item::Media>},
    {"orgyear", Kind::Number, 0, &number<&Item::OriginalYear>},
    {"produced", Kind::Text, 64, &text<&Item::Produced>},
    {"publisher", Kind::Text, 64, &text<&Item::Publisher>},
    {"relyear", Kind::Number, 0, &number<&Item::ReleaseYear>},
    {"software_settings", Kind::Text, 64, &text<&Item::SoftwareSettings>},
    {"lyricist", Kind::Text, 64, &text<&Item::Lyricist>},
    {"set_subtitle", Kind::Text, 64, &text<&Item::AlbumSubtitle>},
    {"language", Kind::Text, 64, &text<&Item::Language>},
    {"org_artist", Kind::Text, 64, &text<&Item::OriginalArtist>},
    {"org_title", Kind::Text, 64, &text<&Item::OriginalTitle>},
    {"org_lyricist", Kind::Text, 64, &text<&Item::OriginalLyricist>},
    {"band_orch", Kind::Text, 64, &text<&Item::BandOrchestra>},
    {"conductor", Kind::Text, 64, &text<&Item::Conductor>},
    {"collection", Kind::Text, 64, &text<&Item::Library>},
    {"alias", Kind::Text, 64, &text<&Item::Volume>},
    {"mpeg_type", Kind::Text, 64, &text<&Item::FormatText>},
    {"encoder", Kind::Text, 64, &text<&Item::Encoder>},
    {"channels", Kind::Text, 64, &channelsText},
};
// A column's number is its position, so an added or dropped entry renumbers all that follow. This
// stops the build when the count changes, but two swapped entries pass unnoticed.
static_assert(std::size(kColumns) == 52);

QString schemaLine(const RowsetColumn &column, int number)
{
    QString type;
    switch (column.Type) {
    case Kind::LongText:
        type = QStringLiteral("<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>");
        break;
    case Kind::Number:
        type = QStringLiteral(
            "<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true'/>");
        break;
    case Kind::Text:
        type = QStringLiteral("<s:datatype dt:type='string' dt:maxLength='%1'/>").arg(column.Length);
        break;
    }
    const QString name = QLatin1String(column.Name);
    // Each arg call fills the lowest place marker left: the name goes to both uses of %1, then the
    // number to %2. The datatype comes last and complete, its own length already filled in.
    return QStringLiteral("<s:AttributeType name='%1' rs:number='%2' rs:nullable='true' rs:maydefer='true' "
                          "rs:writeunknown='true' rs:basetable='tblMP3_Detail' rs:basecolumn='%1'>%3"
                          "</s:AttributeType>")
        .arg(name)
        .arg(number)
        .arg(type);
}

} // namespace

namespace {

void appendLine(QByteArray &out, QStringView line)
{
    AppendLatin1Xml(out, line);
    // The line end is spelled out because the file is opened without text translation.
    out += "\r\n";
}

} // namespace

QByteArray RowsetXml(const TListRows &rows)
{
    QByteArray xml;
    // An estimate that spares reallocations: 10 rows reserve 8192 + 10240 = 18432 bytes. A longer
    // document simply grows.
    xml.reserve(8192 + rows.size() * 1024);
    appendLine(xml, u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    appendLine(xml, u"<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                    u"xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
                    u"xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>");
    appendLine(xml, u"<s:Schema id='RowsetSchema'>");
    appendLine(xml, u"<s:ElementType name='row' content='eltOnly' rs:updatable='true'>");
    // Counted up before use, so the first column gets 1 as the schema's numbering requires.
    int number = 0;
    for (const RowsetColumn &column : kColumns)
        appendLine(xml, schemaLine(column, ++number));
    appendLine(xml, u"<s:extends type='rs:rowbase'/>");
    appendLine(xml, u"</s:ElementType>");
    appendLine(xml, u"</s:Schema>");
    appendLine(xml, u"<rs:data>");
    for (const TListItemData *row : rows) {
        xml += "<z:row";
        // Every column is written for every row, empty values included, in the schema's order.
        for (const RowsetColumn &column : kColumns) {
            xml += ' ';
            xml += column.Name;
            xml += "='";
            // The pointer is followed without a test, so the list must hold no null row.
            const QString value = column.Value(*row);
            // A number is only digits and perhaps a minus sign. Text can contain an apostrophe or
            // "<", which would break the single-quoted attribute if it were not encoded.
            AppendLatin1Xml(xml, column.Type == Kind::Number ? value : EncodeXMLText(value));
            xml += '\'';
        }
        xml += "/>\r\n";
    }
    appendLine(xml, u"</rs:data>");
    appendLine(xml, u"</xml>");
    return xml;
}

void SaveRowsetXml(const QString &fileName, const TListRows &rows)
{
    const QByteArray bytes = RowsetXml(rows);
    CheckedSaveFile file(fileName);
    // The tests run from left to right: nothing is written unless the file opened, and commit is
    // reached only when every byte was accepted, so a short write counts as a failure. Both texts
    // go into one arg call, so a "%2" within the file name is not taken for a place marker.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
}
