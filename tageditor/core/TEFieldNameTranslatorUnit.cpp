/*
 * Builds the tag editor's list of field codes, joining a fixed catalogue of codes and tag kinds
 * with display names from the translation engine. The constructor fills the list once; the lookups
 * afterwards only read it. Both public lookups go through Find and turn a missing code into an
 * empty value.
 */
#include "TEFieldNameTranslatorUnit.h"

#include "foundation/core/TranslationEngine.h"

namespace {

struct CatalogueRow {
    const char *code;
    TTagFlags flags; // ID3v1, ID3v2, Ogg, flag 4, Lyrics
};

// In the order of the language file's texts: row i takes text i + 1.
constexpr CatalogueRow kCatalogue[] = {
    {"TART", {1, 1, 1, 1, 1}},  {"TFEA", {0, 1, 1, 0, 0}},  {"TITL", {1, 1, 1, 1, 1}},
    {"TSUB", {0, 1, 1, 1, 0}},  {"TALB", {1, 1, 1, 1, 1}},  {"TALBS", {0, 1, 1, 0, 1}},
    {"TREM", {0, 1, 1, 1, 0}},  {"TGEN", {1, 1, 1, 1, 0}},  {"TRCK", {1, 1, 1, 1, 0}},
    {"TCD", {0, 1, 1, 0, 0}},   {"TRAT", {0, 1, 1, 1, 0}},  {"TRECY", {1, 1, 1, 1, 0}},
    {"TRELY", {0, 1, 1, 0, 0}}, {"TRTY", {0, 1, 1, 1, 0}},  {"TPIC", {0, 1, 0, 0, 0}},
    {"TFDT", {1, 1, 1, 1, 1}},  {"TASO", {0, 1, 1, 0, 0}},  {"TARSO", {0, 1, 1, 0, 0}},
    {"TBAND", {0, 1, 1, 0, 0}}, {"TBIO", {0, 1, 1, 0, 1}},  {"TBPM", {0, 1, 1, 0, 0}},
    {"TCOMM", {1, 1, 1, 1, 1}}, {"TCOM", {0, 1, 0, 0, 0}},  {"TCONDU", {0, 1, 0, 0, 0}},
    {"TCOP", {0, 1, 1, 1, 0}},  {"TENC", {0, 1, 0, 0, 0}},  {"TOWN", {0, 1, 0, 0, 0}},
    {"TLYR", {0, 1, 0, 0, 0}},  {"TMED", {0, 1, 0, 0, 0}},  {"TMOO", {0, 1, 1, 0, 0}},
    {"TOFN", {0, 1, 0, 0, 0}},  {"TORGY", {0, 1, 0, 0, 0}}, {"TPREF", {0, 1, 1, 0, 0}},
    {"TPRO", {0, 1, 0, 0, 0}},  {"TPUB", {0, 1, 1, 1, 0}},  {"TSIT", {0, 1, 1, 0, 0}},
    {"TSST", {0, 1, 0, 0, 0}},  {"TSTU", {0, 1, 1, 1, 0}},  {"TEMP", {0, 1, 0, 0, 0}},
    {"TTSO", {0, 1, 1, 0, 0}},  {"TOAR", {0, 1, 0, 0, 0}},  {"TOALB", {0, 1, 0, 0, 0}},
    {"WOAR", {0, 1, 0, 0, 0}},  {"WOAF", {0, 1, 0, 0, 0}},  {"WCOM", {0, 1, 0, 0, 0}},
    {"WPUB", {0, 1, 0, 0, 0}},  {"WORS", {0, 1, 0, 0, 0}},  {"TOLY", {0, 1, 0, 0, 0}},
    {"TLAN", {0, 1, 0, 1, 0}},  {"TLYRI", {0, 1, 0, 0, 1}}, {"TQUAL", {0, 1, 0, 0, 0}},
    {"TIPL", {0, 1, 0, 0, 0}},  {"TMCL", {0, 1, 0, 0, 0}},  {"TPARTOF", {0, 1, 0, 0, 0}},
};
// Catches a row added or lost by accident, but not two rows swapped, which would give both codes
// the wrong names.
static_assert(std::size(kCatalogue) == 54);

} // namespace

TTEFieldNameTranslator::TTEFieldNameTranslator()
{
    const auto engine = TTranslationEngine::Create();
    const QString category = QStringLiteral("Tag Editor Field Names");
    // Raised before each use, so TART, the first row, takes text 1 and TPARTOF, the last, text 54.
    // A row put in the middle would shift the names of all rows after it.
    int id = 0;
    for (const CatalogueRow &row : kCatalogue)
        AddField(QLatin1String(row.code), engine->GetText(category, ++id), row.flags);
}

void TTEFieldNameTranslator::AddField(const QString &code, const QString &displayName, const TTagFlags &flags)
{
    m_items.append(TTEFieldItem{code, displayName, flags});
}

// A linear search, giving null for an unknown code. The pointer leads into m_items and holds only
// until the list changes; the callers copy what they need at once.
const TTEFieldItem *TTEFieldNameTranslator::Find(const QString &code) const
{
    for (const TTEFieldItem &item : m_items) {
        if (item.Code == code)
            return &item;
    }
    return nullptr;
}

QString TTEFieldNameTranslator::GetDisplayName(const QString &code) const
{
    const TTEFieldItem *item = Find(code);
    return item ? item->DisplayName : QString();
}

// All flags 0 means an unknown code, as every catalogue row has at least the ID3v2 flag set.
TTagFlags TTEFieldNameTranslator::GetTagFlags(const QString &code) const
{
    const TTEFieldItem *item = Find(code);
    return item ? item->Flags : TTagFlags{};
}
