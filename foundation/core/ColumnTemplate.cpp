/*
 * Reads, edits, upgrades and writes column templates, XML files whose "ColumnsTemplate" root holds
 * one "column" element per list column. The column and template wrappers keep no values of their
 * own: getters and setters go straight to the XML nodes, so a change made through a column is part
 * of the document that is saved later. Loading checks the root element but not the version;
 * bringing an older file up to date is a separate call that loads, changes and saves it. Two
 * lookups stand beside this, from column ids to display texts and from quick-filter names to
 * database columns.
 */
#include "ColumnTemplate.h"

#include "ListErrors.h"
#include "TranslationEngine.h"

#include "platform/CheckedSaveFile.h"

#include <array>

namespace {

// Must stay equal to the literal in TXMLColumnsTemplateType::Count(), or Count() and Column()
// would look at different elements.
const QString kColumn = QStringLiteral("column");
const QString kColumnsRoot = QStringLiteral("ColumnsTemplate");
// Also the version set by the last upgrade step. When a step is added after it, the "1.3" step
// must set "1.4" as a literal; otherwise it would jump straight to the new version and the added
// step would not run.
const QString kCurrentVersion = QStringLiteral("1.4");
const QString kAfeId = QStringLiteral("#zv_columns_afe");

// Blanks around the number are accepted, so " 70 " gives 70. A missing attribute reads as empty
// text and therefore throws instead of giving 0, as do "0x46" and a number too large for int.
int attributeNumber(const Xml::Node &node, const QString &name)
{
    const QString text = node.attribute(name);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EColumnTemplateError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// The array's size is written out by hand, so it has to grow with the table.
struct FilterField {
    const char *field;
    const char *column; // nullptr: no database column
};

// The quick filter's field names and their columns of the library table.
const std::array<FilterField, 58> kFilterFields = {{
    {"Path", "path"},
    {"Filename", "filename"},
    {"Artist", "artist"},
    {"Album", "album"},
    {"Title", "title"},
    {"Genre", "genre"},
    {"Rec. Year", "recyear"},
    {"Track", "track"},
    {"Comment", "comment"},
    {"Band/Orchestra", "band_orch"},
    {"Bitrate", "bitrate"},
    {"BPM", "bpm"},
    {"CD", "cd"},
    {"Channels", nullptr},
    {"Composer", "composer"},
    {"Conductor", "conductor"},
    {"Copyright", "copyright"},
    {"Enc. Type", "vbr_cbr"},
    {"Encoded By", "encoded_by"},
    {"Encoder", nullptr},
    {"Featured Artist", "featured_artist"},
    {"File Date", nullptr},
    {"Format", nullptr},
    {"Frequency", "frequency"},
    {"Language", "lang"},
    {"Songlength", "songlength"},
    {"Lyricist", "lyricist"},
    {"Media", "media"},
    {"Mixed CD", nullptr},
    {"Mood", "mood"},
    {"Org. Artist", "org_artist"},
    {"Org. Lyricist", "org_lyricist"},
    {"Org. Title", "org_title"},
    {"Org. Year", "orgyear"},
    {"Pics", "pics"},
    {"Preference", "preference"},
    {"Produced", "produced"},
    {"Publisher", "publisher"},
    {"Rating", "rating"},
    {"Rel. Year", "relyear"},
    {"Remix", "remix"},
    {"Situation", "situation"},
    {"Size", "filesize"},
    {"Software Settings", "software_settings"},
    {"Subtitle", "subtitle"},
    {"Tags", "tags"},
    {"Tempo", "tempo"},
    {"Artist Sort Order", "artistsortorder"},
    {"Album Sort Order", "albumsortorder"},
    {"Title Sort Order", "titlesortorder"},
    {"Produced Note", nullptr},
    {"Lyrics", nullptr},
    {"Volume", nullptr},
    {"Library", nullptr},
    {"Studio", nullptr},
    {"Org. Filename", nullptr},
    {"File Owner", nullptr},
    {"Encoding Date", nullptr},
}};

} // namespace

int TXMLColumnType::Width() const
{
    return attributeNumber(m_node, QStringLiteral("width"));
}

int TXMLColumnType::Visible() const
{
    return attributeNumber(m_node, QStringLiteral("visible"));
}

int TXMLColumnType::Id() const
{
    return attributeNumber(m_node, QStringLiteral("id"));
}

// The child list is fetched anew on each call, so the index counts the "column" elements as they
// are now.
TXMLColumnType TXMLColumnsTemplateType::Column(int index) const
{
    const QList<Xml::Node> columns = m_root.children(kColumn);
    CheckListIndex(index, columns.size());
    return TXMLColumnType(columns.at(index));
}

TXMLColumnType TXMLColumnsTemplateType::Add()
{
    return TXMLColumnType(m_root.appendChild(kColumn));
}

TXMLColumnType TXMLColumnsTemplateType::Insert(int index)
{
    const QList<Xml::Node> columns = m_root.children(kColumn);
    // Checked before anything is appended, so a bad index leaves the template unchanged. An index
    // equal to the size is allowed and skips the loop below.
    if (index < 0 || index > columns.size())
        throw EListError::indexOutOfBounds(index);
    // The wrapper only appends: a new element goes to the end and the attributes of
    // the columns from index on move one place down, so no held node is freed.
    QList<Xml::Node> shifted = columns;
    shifted.append(m_root.appendChild(kColumn));
    // Runs from the end down, so each column is copied before it is overwritten. With A, B, C and
    // index 1, C goes to place 3, then B to place 2, and place 1 is left for the new column.
    for (int i = int(shifted.size()) - 1; i > index; --i) {
        for (const char *attribute : {"name", "displayname", "width", "visible"}) {
            const QString name = QLatin1String(attribute);
            // An attribute the source column lacks is removed from the target too; otherwise the
            // target would keep the value of the column that stood there before.
            if (shifted.at(i - 1).hasAttribute(name))
                shifted[i].setAttribute(name, shifted.at(i - 1).attribute(name));
            else
                shifted[i].removeAttribute(name);
        }
    }
    // This element still carries the values of the column that moved on, so they are cleared.
    // Width() and Visible() of the returned column throw until the caller sets them.
    Xml::Node fresh = shifted[index];
    for (const char *attribute : {"name", "displayname", "width", "visible"})
        fresh.removeAttribute(QLatin1String(attribute));
    return TXMLColumnType(fresh);
}

TXMLColumnsTemplateType LoadColumnsTemplate(const QString &fileName)
{
    Xml::Error error;
    Xml::Document document = Xml::Document::fromFile(fileName, &error);
    // The parser's own message is preferred; the general text covers a failure that left no error
    // set.
    if (document.isNull())
        throw EColumnTemplateError(error.isSet() ? error.toString()
                                                 : QStringLiteral("Cannot read %1").arg(fileName));
    Xml::Node root = document.documentElement();
    if (root.isNull() || root.name() != kColumnsRoot)
        throw EColumnTemplateError(
            QStringLiteral("%1 is not a column template: its root element is not \"%2\"")
                .arg(fileName, kColumnsRoot));
    return TXMLColumnsTemplateType(document, root);
}

// The new template has no id and no version. A caller should set the version before saving,
// because Upgrade() takes an empty version for the oldest format and would append the columns of
// every later one.
TXMLColumnsTemplateType NewColumnsTemplate()
{
    Xml::Document document = Xml::Document::create(kColumnsRoot, QStringLiteral("ISO-8859-1"));
    return TXMLColumnsTemplateType(document, document.documentElement());
}

// --- translator ---

const QStringList &TColumnTranslator::ColumnIds()
{
    // The order is part of the contract: the text number in the language file is the position here
    // plus one, so "cn_artist" at index 2 has text 3. New ids belong at the end, since one put in
    // the middle would shift the texts of all that follow.
    static const QStringList ids = {
        QStringLiteral("cn_path"),
        QStringLiteral("cn_filename"),
        QStringLiteral("cn_artist"),
        QStringLiteral("cn_album"),
        QStringLiteral("cn_title"),
        QStringLiteral("cn_genre"),
        QStringLiteral("cn_recyear"),
        QStringLiteral("cn_track"),
        QStringLiteral("cn_comment"),
        QStringLiteral("cn_bandorch"),
        QStringLiteral("cn_bitrate"),
        QStringLiteral("cn_bpm"),
        QStringLiteral("cn_cd"),
        QStringLiteral("cn_channels"),
        QStringLiteral("cn_composer"),
        QStringLiteral("cn_conductor"),
        QStringLiteral("cn_copyright"),
        QStringLiteral("cn_enctype"),
        QStringLiteral("cn_encodedby"),
        QStringLiteral("cn_encoder"),
        QStringLiteral("cn_featuredartist"),
        QStringLiteral("cn_filedate"),
        QStringLiteral("cn_format"),
        QStringLiteral("cn_frequency"),
        QStringLiteral("cn_language"),
        QStringLiteral("cn_length"),
        QStringLiteral("cn_lyricist"),
        QStringLiteral("cn_media"),
        QStringLiteral("cn_mixedcd"),
        QStringLiteral("cn_mood"),
        QStringLiteral("cn_orgartist"),
        QStringLiteral("cn_orglyricist"),
        QStringLiteral("cn_orgtitle"),
        QStringLiteral("cn_orgyear"),
        QStringLiteral("cn_numpics"),
        QStringLiteral("cn_preference"),
        QStringLiteral("cn_produced"),
        QStringLiteral("cn_publisher"),
        QStringLiteral("cn_rating"),
        QStringLiteral("cn_relyear"),
        QStringLiteral("cn_remix"),
        QStringLiteral("cn_albumsubtitle"),
        QStringLiteral("cn_situation"),
        QStringLiteral("cn_size"),
        QStringLiteral("cn_softwaresettings"),
        QStringLiteral("cn_subtitle"),
        QStringLiteral("cn_tags"),
        QStringLiteral("cn_tempo"),
        QStringLiteral("cn_studio"),
        QStringLiteral("cn_volume"),
        QStringLiteral("cn_library"),
        QStringLiteral("Encoding Date"),
        QStringLiteral("File Owner"),
        QStringLiteral("Org. Filename"),
        QStringLiteral("cn_releasetype"),
        QStringLiteral("cn_albumid"),
        QStringLiteral("cn_quality"),
        QStringLiteral("cn_tagtime"),
        QStringLiteral("cn_enctime"),
        QStringLiteral("cn_partofseries"),
    };
    return ids;
}

// Fetches all texts up front, in the order of ColumnIds(), so that both lists share one index.
// Text numbers start at 1, list positions at 0.
TColumnTranslator::TColumnTranslator()
{
    const auto engine = TTranslationEngine::Create();
    const QString category = QStringLiteral("AFEDBEColumns");
    for (int id = 1; id <= ColumnIds().size(); ++id)
        m_displayNames.append(engine->GetText(category, id));
}

QString TColumnTranslator::GetDisplayName(const QString &id) const
{
    const QStringList &ids = ColumnIds();
    for (int i = 0; i < ids.size(); ++i) {
        if (ids.at(i).compare(id, Qt::CaseInsensitive) == 0)
            return m_displayNames.value(i);
    }
    return {};
}

// A known field without a column and an unknown field both give an empty string, so the caller
// cannot tell them apart by the result.
QString TTranslationClass::GetDBColumn(const QString &fieldName) const
{
    for (const FilterField &entry : kFilterFields) {
        if (fieldName.compare(QLatin1String(entry.field), Qt::CaseInsensitive) == 0)
            return entry.column ? QString::fromLatin1(entry.column) : QString();
    }
    return {};
}

int TTranslationClass::Count()
{
    return int(kFilterFields.size());
}

// --- upgrade ---

TColumnTemplateManager::TColumnTemplateManager(const QString &fileName)
    : m_fileName(fileName), m_template(LoadColumnsTemplate(fileName))
{
}

// The column goes to the end and is visible. No look is taken at the columns already there: the
// version alone keeps a step from adding its columns twice.
void TColumnTemplateManager::Append(const QString &name, const QString &displayName, int width)
{
    TXMLColumnType column = m_template.Add();
    column.SetName(name);
    column.SetDisplayname(displayName);
    column.SetWidth(width);
    column.SetVisible(1);
}

void TColumnTemplateManager::Save()
{
    Xml::Error error;
    if (!m_template.document().save(m_fileName, &error))
        throw EColumnTemplateError(error.toString());
}

// Each test reads the version again after the step before it, so an old file passes through all
// later steps in one call. A file with no version and the id "#zv_columns_afe" gains six columns
// in four saves; with another id it gains three. The order of the steps must therefore follow the
// versions.
void TColumnTemplateManager::Upgrade()
{
    const bool explorer = m_template.Id() == kAfeId;
    if (m_template.Version().isEmpty()) {
        Append(QStringLiteral("cn_releasetype"), QStringLiteral("Release Type"), 70);
        if (explorer)
            Append(QStringLiteral("cn_albumid"), QStringLiteral("Album ID"), 70);
        // The version is set before the save, so the new columns and their version reach the file
        // together and a later run goes on from the next step.
        m_template.SetVersion(QStringLiteral("1.1"));
        Save();
    }
    if (m_template.Version() == QLatin1String("1.1")) {
        Append(QStringLiteral("cn_quality"), QStringLiteral("Quality"), 70);
        m_template.SetVersion(QStringLiteral("1.2"));
        Save();
    }
    if (m_template.Version() == QLatin1String("1.2")) {
        // Other kinds get no column here but still move to "1.3", without which the next step
        // would not match.
        if (explorer) {
            Append(QStringLiteral("cn_tagtime"), QStringLiteral("Tagging Time"), 70);
            Append(QStringLiteral("cn_enctime"), QStringLiteral("Encoding Time"), 70);
        }
        m_template.SetVersion(QStringLiteral("1.3"));
        Save();
    }
    if (m_template.Version() == QLatin1String("1.3")) {
        Append(QStringLiteral("cn_partofseries"), QStringLiteral("Part Of Series"), 100);
        m_template.SetVersion(kCurrentVersion);
        Save();
    }
}

// The constructor loads the file, so a missing file or a wrong root element throws before any step
// runs.
void UpgradeColumnsTemplateFile(const QString &fileName)
{
    TColumnTemplateManager(fileName).Upgrade();
}

// --- writing ---

QString ColumnsTemplateKindId(int kind)
{
    switch (kind) {
    case 1:
        // The same constant that Upgrade() compares with, so a template written with this id also
        // gets the columns meant for that kind alone.
        return kAfeId;
    case 2:
        return QStringLiteral("#zv_columns_dbe");
    case 3:
        return QStringLiteral("#zv_columns_orsen");
    default:
        return QString();
    }
}

QString CurrentColumnsTemplateVersion()
{
    return kCurrentVersion;
}

void WriteColumnsTemplate(const TXMLColumnsTemplateType &columnsTemplate, const QString &fileName)
{
    QByteArray text = columnsTemplate.document().toBytes();
    if (text.isEmpty())
        throw EColumnTemplateError(QStringLiteral("Cannot encode the column template %1").arg(fileName));
    // Line ends are first brought to a bare LF. Without this, an existing CR LF would become CR CR
    // LF in the replacement below.
    text.replace("\r\n", "\n");
    if (!text.endsWith('\n'))
        text.append('\n');
    text.replace("\n", "\r\n");
    CheckedSaveFile out(fileName);
    // Stops at the first failure, so a short write does not reach commit().
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw EColumnTemplateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}
