#pragma once

#include <QString>
#include <QStringList>

// The fixed table of three-letter language codes (ID3v2 language fields) and
// their English names. Some languages have two codes, and three codes appear
// twice with different names; every row is kept, in table order.
class TLANObject
{
public:
    static constexpr int Count = 427;

    TLANObject();

    // Replaces the list's contents with the names in table order.
    void AssignNames(QStringList &strings) const;

    // Name of the first row with the code (case-insensitive); empty when none.
    QString NameOfCode(const QString &code) const;
    // Code of the first row with the name (case-insensitive); empty when none.
    QString CodeOfName(const QString &name) const;

    QStringList Codes;
    QStringList Names;
};
