/*
 * Fills a catalogue of pickable tblDetail columns from the fixed table kMaster and translates
 * between column names, display names and kinds. The constructor chooses the entries and fetches
 * their display names once, so a change of language needs a new catalogue. Lookups walk the list
 * from the front and the first match wins.
 */
#include "DatabaseFields.h"

#include "foundation/core/TranslationEngine.h"

namespace {

// One line of the master table. Its place decides the number of its display text, so inserting or
// moving a line shifts the texts of those after it.
struct MasterEntry {
    const char *Column;
    quint8 Kind;
    bool Filter;
    bool Hierarchy;
};

constexpr quint8 N = TDatabaseFields::NumberKind;
constexpr quint8 T = TDatabaseFields::TextKind;

// In the order of their "DBFields" texts 1..53.
constexpr MasterEntry kMaster[] = {
    {"id", N, false, false},
    {"alias_id", N, false, false},
    {"rating", N, true, true},
    {"path", T, true, true},
    {"filename", T, true, true},
    {"artist", T, true, true},
    {"title", T, true, true},
    {"subtitle", T, true, true},
    {"album", T, true, true},
    {"remix", T, true, true},
    {"recyear", N, true, true},
    {"songlength", N, false, true},
    {"filesize", N, false, true},
    {"bpm", T, false, true},
    {"genre", T, true, true},
    {"tags", N, false, true},
    {"track", T, false, true},
    {"cd", T, false, true},
    {"vbr_cbr", N, false, true},
    {"bitrate", N, true, true},
    {"frequency", N, false, true},
    {"tempo", T, true, true},
    {"mood", T, true, true},
    {"preference", T, true, true},
    {"situation", T, true, true},
    {"featured_artist", T, true, true},
    {"artistsortorder", T, false, true},
    {"titlesortorder", T, false, true},
    {"albumsortorder", T, false, true},
    {"itemtype", N, false, false},
    {"comment", T, false, true},
    {"composer", T, true, true},
    {"copyright", T, true, true},
    {"encoded_by", T, false, true},
    {"media", T, true, true},
    {"produced", T, true, true},
    {"publisher", T, true, true},
    {"relyear", N, true, true},
    {"software_settings", T, true, true},
    {"lyricist", T, true, true},
    {"set_subtitle", T, true, true},
    {"lang", T, true, true},
    {"org_artist", T, true, true},
    {"org_title", T, true, true},
    {"org_lyricist", T, true, true},
    {"orgyear", N, true, true},
    {"pics", N, false, true},
    {"band_orch", T, true, true},
    {"conductor", T, true, true},
    {"file_timestamp", N, false, true},
    {"mixmaster", N, false, true},
    {"releasetype", N, true, true},
    {"partofseries", T, true, true},
};

} // namespace

TDatabaseFields::TDatabaseFields(bool filter, bool hierarchy)
{
    const auto engine = TTranslationEngine::Create();
    int textId = 0;
    for (const MasterEntry &entry : kMaster) {
        // Counted before the skip, so that numbers follow the master table and not the chosen
        // catalogue: rating is the first field of the filter catalogue and still takes text 3.
        ++textId;
        // With filter set only the Filter flag counts, otherwise hierarchy applies the Hierarchy
        // flag. So songlength is missing from the filter catalogue but present in the hierarchy
        // one, and id appears only when both are false.
        if (filter ? !entry.Filter : hierarchy && !entry.Hierarchy)
            continue;
        // No language file, or one without the category, leaves the names empty.
        AddField(engine->GetTextDef(QStringLiteral("DBFields"), textId, QString()),
                 QString::fromLatin1(entry.Column), entry.Kind);
    }
}

void TDatabaseFields::AddField(const QString &displayName, const QString &column, quint8 kind)
{
    // Nothing checks for duplicates. The column must be given in lower case, because findColumn
    // lowers only the text it looks for.
    m_fields.push_back({displayName, column, kind});
}

// The pointer leads into m_fields and may dangle after the next AddField, so the callers here use
// it at once.
const TDatabaseField *TDatabaseFields::findColumn(const QString &column) const
{
    // "RecYear" becomes "recyear" and is found.
    const QString wanted = column.toLower();
    for (const TDatabaseField &field : m_fields) {
        if (field.ColumnName == wanted)
            return &field;
    }
    return nullptr;
}

QString TDatabaseFields::DisplayNameOf(const QString &column) const
{
    const TDatabaseField *field = findColumn(column);
    return field ? field->DisplayName : QString();
}

QString TDatabaseFields::ColumnOf(const QString &displayName) const
{
    // The empty entry is "no field", also when a field's name has no text.
    if (displayName.isEmpty())
        return QString();
    const QString wanted = displayName.toLower();
    for (const TDatabaseField &field : m_fields) {
        // Two fields with the same display name cannot be told apart here; the earlier one is
        // returned.
        if (field.DisplayName.toLower() == wanted)
            return field.ColumnName;
    }
    return QString();
}

int TDatabaseFields::KindOf(const QString &column) const
{
    const TDatabaseField *field = findColumn(column);
    return field ? field->FieldKind : 0;
}

QString TDatabaseFields::DisplayNames() const
{
    QString text;
    for (const TDatabaseField &field : m_fields)
        text += field.DisplayName + QStringLiteral("\r\n");
    // Removes the last CR LF and, with it, empty names at the end: the names "A", "B" and "" give
    // "A", CR LF, "B". An empty name further up keeps its line. The text can thus have fewer lines
    // than Count().
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}
