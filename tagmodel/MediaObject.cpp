/*
 * Serves a fixed table of media codes and their long names, and translates between the two. The
 * constructor turns the table into two parallel string lists on first use, and later objects take
 * their copies from that result. A row number is therefore the link between both lists: lookups
 * scan one list and read the same row of the other. Nothing here changes the lists after
 * construction, so the lookups can be called in any order.
 */
#include "MediaObject.h"

#include <utility>

namespace {

struct MediaRow {
    const char *code;
    const char *name;
};

// The position in this table is the row number that callers see, so inserting or reordering rows
// shifts the numbers of those behind. Codes and names must each stay unique even when case is
// ignored, because the lookups stop at the first match.
const MediaRow kMedia[] = {
    {"DIG", "Other digital media"},
    {"DIG/A", "Other digital media (Analogue transfer from media)"},
    {"ANA", "Other analogue media"},
    {"ANA/WAC", "Other analogue media (Wax cylinder)"},
    {"ANA/8CA", "Other analogue media (8-track tape cassette)"},
    {"CD", "CD"},
    {"CD/A", "CD (Analogue transfer from media)"},
    {"CD/DD", "CD (DDD)"},
    {"CD/AD", "CD (ADD)"},
    {"CD/AA", "CD (AAD)"},
    {"LD", "Laserdisc"},
    {"TT", "Turntable records"},
    {"TT/33", "Turntable records (33.33 rpm)"},
    {"TT/45", "Turntable records (45 rpm)"},
    {"TT/71", "Turntable records (71.29 rpm)"},
    {"TT/76", "Turntable records (76.59 rpm)"},
    {"TT/78", "Turntable records (78.26 rpm)"},
    {"TT/80", "Turntable records (80 rpm)"},
    {"MD", "MiniDisc"},
    {"MD/A", "MiniDisc (Analogue transfer from media)"},
    {"DAT", "DAT"},
    {"DAT/A", "DAT (Analogue transfer from media)"},
    {"DAT/1", "DAT (standard, 48 kHz/16 bits, linear)"},
    {"DAT/2", "DAT (mode 2, 32 kHz/16 bits, linear)"},
    {"DAT/3", "DAT (mode 3, 32 kHz/12 bits, non-linear, low speed)"},
    {"DAT/4", "DAT (mode 4, 32 kHz/12 bits, 4 channels)"},
    {"DAT/5", "DAT (mode 5, 44.1 kHz/16 bits, linear)"},
    {"DAT/6", "DAT (mode 6, 44.1 kHz/16 bits, 'wide track' play)"},
    {"DCC", "DCC"},
    {"DCC/A", "DCC (Analogue transfer from media)"},
    {"DVD", "DVD"},
    {"DVD/A", "DVD (Analogue transfer from media)"},
    {"TV", "Television"},
    {"TV/PAL", "Television (PAL)"},
    {"TV/NTSC", "Television (NTSC)"},
    {"TV/SECAM", "Television (SECAM)"},
    {"VID", "Video"},
    {"VID/PAL", "Video (PAL)"},
    {"VID/NTSC", "Video (NTSC)"},
    {"VID/SECAM", "Video (SECAM)"},
    {"VID/VHS", "Video (VHS)"},
    {"VID/SVHS", "Video (S-VHS)"},
    {"VID/BETA", "Video (BETAMAX)"},
    {"RAD", "Radio"},
    {"RAD/FM", "Radio (FM)"},
    {"RAD/AM", "Radio (AM)"},
    {"RAD/LW", "Radio (LW)"},
    {"RAD/MW", "Radio (MW)"},
    {"TEL", "Telephone"},
    {"TEL/I", "Telephone (ISDN)"},
    {"MC", "MC (normal cassette)"},
    {"MC/4", "MC (4.75 cm/s (normal speed for a two sided cassette))"},
    {"MC/9", "MC (9.5 cm/s)"},
    {"MC/I", "MC (Type I cassette (ferric/normal))"},
    {"MC/II", "MC (Type II cassette (chrome))"},
    {"MC/III", "MC (Type III cassette (ferric chrome))"},
    {"MC/IV", "MC (Type IV cassette (metal))"},
    {"REE", "Reel"},
    {"REE/9", "Reel (9.5 cm/s)"},
    {"REE/19", "Reel (19 cm/s)"},
    {"REE/38", "Reel (38 cm/s)"},
    {"REE/76", "Reel (76 cm/s)"},
    {"REE/I", "Reel (Type I cassette (ferric/normal))"},
    {"REE/II", "Reel (Type II cassette (chrome))"},
    {"REE/III", "Reel (Type III cassette (ferric chrome))"},
    {"REE/IV", "Reel (Type IV cassette (metal))"},
};

// Adding or removing a row stops the build until this count is adjusted too.
static_assert(sizeof(kMedia) / sizeof(kMedia[0]) == 66);

} // namespace

TMediaObject::TMediaObject()
{
    // Built once; every object shares the lists.
    static const std::pair<QStringList, QStringList> table = [] {
        std::pair<QStringList, QStringList> t;
        for (const MediaRow &row : kMedia) {
            t.first.append(QString::fromLatin1(row.code));
            t.second.append(QString::fromLatin1(row.name));
        }
        return t;
    }();
    // QStringList is implicitly shared, so these copies cost no string duplication.
    Codes = table.first;
    Names = table.second;
    // The last valid row, 65 for the 66 rows.
    MaxIndex = int(Codes.size()) - 1;
}

QString TMediaObject::GetCode(uint8_t row) const
{
    // The parameter is unsigned and eight bits wide, so a -1 from IndexOfCode arrives as 255 and
    // gives an empty string too. That holds only while the table has fewer than 256 rows.
    if (int(row) > MaxIndex)
        return QString();
    return Codes.at(row);
}

int TMediaObject::IndexOfCode(const QString &code) const
{
    // The whole code must match, with no fallback from a subtype to its main type: "cd/a" gives
    // row 6, while "CD/X" gives -1.
    for (qsizetype i = 0; i < Codes.size(); ++i) {
        if (Codes.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString TMediaObject::GetNameOfCode(const QString &code) const
{
    const int row = IndexOfCode(code);
    // The row is tested first because QList::at must not be given a negative index.
    return row < 0 ? QString() : Names.at(row);
}

QString TMediaObject::GetCodeOfName(const QString &name) const
{
    for (qsizetype i = 0; i < Names.size(); ++i) {
        if (Names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return Codes.at(i);
    }
    return QString();
}

void TMediaObject::AssignNames(QStringList &strings) const
{
    // Assignment drops whatever the caller's list held, so its indexes equal the row numbers
    // GetCode takes.
    strings = Names;
}
