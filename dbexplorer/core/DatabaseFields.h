#pragma once

#include <QString>

#include <vector>

// One column of the file table that the user may pick.
struct TDatabaseField {
    QString DisplayName;
    QString ColumnName; // lower case, a tblDetail column
    quint8 FieldKind = 0;
};

// The columns of tblDetail offered in the database explorer's field lists, with
// their display names (texts "DBFields" 1..53 by their place in the master list)
// and kinds. Three catalogues, each a subset of the master list in its order: the
// filter catalogue (34 columns) of the filter frames, the hierarchy catalogue (50)
// of the custom view's field chooser, and the full catalogue (53).
//
// Column names are the one source of identifiers for statements built from a
// user's choice of field: they never come from what the user typed.
class TDatabaseFields {
public:
    static constexpr quint8 NumberKind = 1;
    static constexpr quint8 TextKind = 2;

    // filter wins over hierarchy; neither gives the full catalogue.
    TDatabaseFields(bool filter, bool hierarchy);

    void AddField(const QString &displayName, const QString &column, quint8 kind);

    // Compared in lower case: "" when not catalogued.
    QString DisplayNameOf(const QString &column) const;
    // Both sides compared in lower case; "" when none matches.
    QString ColumnOf(const QString &displayName) const;
    // 1 number, 2 text; 0 when not catalogued.
    int KindOf(const QString &column) const;
    // One display name a line (CR LF), in catalogue order, without trailing blanks
    // or line breaks.
    QString DisplayNames() const;

    const std::vector<TDatabaseField> &Fields() const { return m_fields; }
    int Count() const { return int(m_fields.size()); }

private:
    const TDatabaseField *findColumn(const QString &column) const;

    std::vector<TDatabaseField> m_fields;
};
