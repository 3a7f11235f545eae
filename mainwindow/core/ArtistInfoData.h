#pragma once

#include <QString>

#include <vector>

// The artist record that an artist-information plug-in returns as XML: the root
// element carries the artist name, and its element children, taken by position
// whatever their names, carry two addresses, a value, the formed and disbanded
// texts, the biography, the related artists and (when present) the discography.
// Only the biography is used by the program; the rest is kept as read.

struct TRelationItem {
    QString Artist;
    qint32 Type = 0;
};

struct TDiscographyItem {
    QString Name;
    QString Label;
    qint32 Year = 0;
    qint32 Type = 0;
};

class TArtistInfoData {
public:
    QString Artist;
    QString URL1;
    QString URL2;
    QString Value;
    QString Formed;
    QString Disbanded;
    QString Biography;
    std::vector<TRelationItem> Relations;
    std::vector<TDiscographyItem> Discography;

    // Replaces the record by the one the text holds. A text that is not XML, or
    // that declares entities, leaves every field empty; nothing is ever fetched.
    void LoadFromText(const QString &text);

private:
    void ParseXML(const QString &text);
};
