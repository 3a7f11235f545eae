#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The TMED media codes with their long names, row by row.
class TMediaObject {
public:
    TMediaObject();

    int GetMaxIndex() const { return MaxIndex; }
    // Empty above GetMaxIndex().
    QString GetCode(uint8_t row) const;
    // Case-insensitive; -1 for an unknown code.
    int IndexOfCode(const QString &code) const;
    // Empty for an unknown code.
    QString GetNameOfCode(const QString &code) const;
    // Case-insensitive; empty for an unknown name.
    QString GetCodeOfName(const QString &name) const;
    // Replaces the list's contents with the long names in row order.
    void AssignNames(QStringList &strings) const;

    const QStringList &names() const { return Names; }
    const QStringList &codes() const { return Codes; }

private:
    QStringList Names;
    QStringList Codes;
    int MaxIndex = -1;
};
