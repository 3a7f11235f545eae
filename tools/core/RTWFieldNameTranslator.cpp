/*
 * Ties the fixed field codes of the tag-remove templates to display names in the active language.
 * The constructor walks the code table once, numbers the rows within each kind and fetches each
 * name from the translation engine. Both lookups then search that list from the front, so order
 * decides between equal entries. The names are not fetched again, so a change of language needs a
 * new object. Codes reads the table directly and needs no engine.
 */
#include "RTWFieldNameTranslator.h"

#include "foundation/core/TranslationEngine.h"

#include <iterator>

namespace {

// kind indexes the constructor's counters and must stay within 0 to 3.
struct TRTWCodeRow {
    const char *code;
    quint8 kind;
};

// Row order is the order of each kind's texts: the i-th row of a kind takes text i.
constexpr TRTWCodeRow kRTWCodes[] = {
    {"TART_1", 0},    {"TITL_1", 0},         {"TALB_1", 0},   {"TYER_1", 0},        {"TRCK_1", 0},
    {"TGEN_1", 0},    {"TCOM_1", 0},

    {"TALB_2", 1},    {"TALBS_2", 1},        {"TART_2", 1},   {"TARTS_2", 1},       {"TAWP_2", 1},
    {"TPIC_2", 1},    {"TAFWP_2", 1},        {"TASWP_2", 1},  {"TBAND_2", 1},       {"TBPM_2", 1},
    {"TCD_2", 1},     {"TCOM_2", 1},         {"TCOMMD_2", 1}, {"TCOMMW_2", 1},      {"TCOMP_2", 1},
    {"TCOND_2", 1},   {"TCGD_2", 1},         {"TCOP_2", 1},   {"TCWP_2", 1},        {"TENCB_2", 1},
    {"TENCD_2", 1},   {"TFEA_2", 1},         {"TFOWN_2", 1},  {"TGEN_2", 1},        {"TIK_2", 1},
    {"TLAN_2", 1},    {"TLYR_2", 1},         {"TMED_2", 1},   {"TMOOD_2", 1},       {"TMCDI_2", 1},
    {"TMCL_2", 1},    {"OALB_2", 1},         {"OART_2", 1},   {"OFN_2", 1},         {"OLY_2", 1},
    {"ORD_2", 1},     {"PWP_2", 1},          {"PRIV_2", 1},   {"PRN_2", 1},         {"PCL_2", 1},
    {"PUB_2", 1},     {"PWP_2", 1},          {"RS_2", 1},     {"RSO_2", 1},         {"RSWP_2", 1},
    {"RECD_2", 1},    {"RELD_2", 1},         {"REM_2", 1},    {"SST_2", 1},         {"SS_2", 1},
    {"STU_2", 1},     {"SUB_2", 1},          {"TITL_2", 1},   {"TSO_2", 1},         {"TRCK_2", 1},
    {"ULT_2", 1},     {"UD_2", 1},           {"UDTI_2", 1},   {"UDWL_2", 1},        {"SITU_2", 1},
    {"PREF_2", 1},    {"TEMPO_2", 1},        {"BIO_2", 1},    {"RELEASETYPE_2", 1}, {"UNIQUEALBUMID_2", 1},

    {"LYRICS_L", 2},  {"TART_L", 2},         {"TALB_L", 2},   {"TITL_L", 2},        {"TLYR_L", 2},
    {"ADDINFO_L", 2}, {"LINKEDIMAGES_L", 2},

    {"TITL_O", 3},    {"REM_O", 3},          {"TALB_O", 3},   {"TRCK_O", 3},        {"TART_O", 3},
    {"TPUB_O", 3},    {"TCOM_O", 3},         {"TGEN_O", 3},   {"TRECY_O", 3},       {"TSTU_O", 3},
    {"TCOP_O", 3},
};
// A row added or removed in the middle of a kind shifts the text number of the rows after it in
// that kind, so the language texts must change along with the table. This check stops a changed
// row count from going unnoticed, but not a changed order.
static_assert(std::size(kRTWCodes) == 90);

// The category must match the one in the language texts. Kind 3 is served by the default branch.
QString rtwCategory(quint8 kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("RTW_ID31");
    case 1:
        return QStringLiteral("RTW_ID32");
    case 2:
        return QStringLiteral("RTW_L3");
    default:
        return QStringLiteral("RTW_OGG");
    }
}

} // namespace

TRTWFieldNameTranslator::TRTWFieldNameTranslator()
{
    const auto engine = TTranslationEngine::Create();
    // One counter per kind, raised before use, so numbering starts at 1. "TART_1" takes text 1 of
    // "RTW_ID31"; "TALB_2", the eighth row, takes text 1 of "RTW_ID32".
    int numbers[4] = {0, 0, 0, 0};
    for (const TRTWCodeRow &row : kRTWCodes) {
        const int n = ++numbers[row.kind];
        m_fields.append(
            TRTWField{QLatin1String(row.code), engine->GetText(rtwCategory(row.kind), n), row.kind});
    }
}

QString TRTWFieldNameTranslator::GetDisplayName(const QString &code) const
{
    // For "PWP_2" this finds text 37; the second row with that code is not reached.
    for (const TRTWField &field : m_fields) {
        if (field.Code == code)
            return field.DisplayName;
    }
    return QString();
}

QString TRTWFieldNameTranslator::GetCode(const QString &displayName, quint8 kind) const
{
    // The kind is needed because different kinds may show the same name for different codes. Both
    // "PWP_2" names lead back to that one code.
    for (const TRTWField &field : m_fields) {
        if (field.Kind == kind && field.DisplayName == displayName)
            return field.Code;
    }
    return QString();
}

QList<QString> TRTWFieldNameTranslator::Codes(quint8 kind)
{
    QList<QString> codes;
    for (const TRTWCodeRow &row : kRTWCodes) {
        if (row.kind == kind)
            codes.append(QLatin1String(row.code));
    }
    return codes;
}
