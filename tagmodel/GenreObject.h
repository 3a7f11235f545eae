#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The ID3v1 genre numbers 0..147 with their names. Stateless apart from the
// table, so callers create one wherever they need a lookup.
class TGenreObject {
public:
    TGenreObject();

    // 147.
    uint8_t GetMaxIndex() const { return MaxIndex; }
    // Empty above GetMaxIndex() (255 included).
    QString GetGenreName(uint8_t number) const;
    // Case-insensitive. 255 for an empty name, -1 for a name not in the table
    // (ID3v1 callers store -1 as 255).
    int IndexOfGenre(const QString &name) const;
    // Replaces the list's contents with the names in number order.
    void AssignNames(QStringList &strings) const;

    const QStringList &names() const { return Names; }

private:
    QStringList Names;
    uint8_t MaxIndex = 0;
};
