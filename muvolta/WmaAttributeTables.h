#pragma once

namespace muvolta {

// The runtime's data types of an attribute.
enum WmtType : int {
    WmtDword = 0,
    WmtString = 1,
    WmtBinary = 2,
    WmtBool = 3,
    WmtQword = 4,
    WmtWord = 5,
    WmtGuid = 6
};

struct WmaNameMapRow {
    const char16_t *name;
    const char16_t *id3Name; // empty: no ID3 frame
};

struct WmaTypeRow {
    const char16_t *name;
    WmtType type;
};

// 131 rows and an empty one.
extern const WmaNameMapRow kWmaNameMap[];
// The 131 attribute names, then the 45 ID3 names, then an empty row.
extern const WmaTypeRow kWmaTypeTable[];

} // namespace muvolta
