#pragma once

#include <QString>
#include <QStringList>

// Names of the list fields and of the enumerated tag values. The field and
// picture-type names are fixed English texts; ratings, release types and
// qualities come from the loaded language file, whose missing text raises EETE
// while a table is being filled. An index or name outside a table raises the list
// index error ("List index out of bounds (%d)").

// The 47 list fields: display name, plural, library database column.
class TViewFields {
public:
    TViewFields();
    // The plural of the first field whose column equals the argument, without regard to case.
    QString GetPluralName(const QString &column) const;
    // The column of the first field whose display name equals the argument, without
    // regard to case; empty for the date fields, which have none.
    QString GetColumnName(const QString &displayName) const;

    const QStringList &DisplayNames() const { return m_names; }
    const QStringList &PluralNames() const { return m_plurals; }
    const QStringList &Columns() const { return m_columns; }

private:
    QStringList m_names;
    QStringList m_plurals;
    QStringList m_columns;
};

// Line k names rating k (0 none .. 5): the "Ratings" texts 6 down to 1.
class TRatingFields {
public:
    TRatingFields();
    const QStringList &Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Line n names release type n (0 none .. 7): the "Release Types" texts 1 to 8.
class TReleaseTypeFields {
public:
    TReleaseTypeFields();
    const QStringList &Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// Line n names quality n (0 none .. 5): the "Custom View" texts 36, then 31 to 35.
class TQualityTypeFields {
public:
    TQualityTypeFields();
    QString GetName(int index) const;
    const QStringList &Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The 21 picture types of ID3v2 attached pictures, by the type byte, in English.
class TPictureTypeList {
public:
    TPictureTypeList();
    QString GetName(int pictureType) const;
    // Every name, each ended by CR LF.
    QString GetNamesText() const;
    const QStringList &Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The lines of a fresh table, each ended by CR LF.
QString GetRatingNamesText();
QString GetReleaseTypeNamesText();
QString GetQualityNamesText();
