#pragma once

// The subtrack list of one file: the pieces of a long recording, kept in the
// file's ID3v2 tag as the XML document of the user text "#Zelvar2 MixTag".
// Widget-free, so the library, the explorer list, the player and the
// file-manager extension all share it.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TSubtrack {
public:
    QString Artist;
    QString FeaturedArtist;
    QString Remix;
    QString Title;
    QString Subtitle;
    qint32 CurrentCD = 0;
    qint32 TotalCD = 0;
    qint32 ReleaseYear = -1;
    QString BPM; // as edited: "999,99" with the locale's decimal separator
    QString Genre;
    QString Mood;
    QString Preference;
    QString Situation;
    QString Tempo;
    QString Lyricist;
    QString Composer;
    QString Studio;
    QString ProductionCredits;
    QString MusicianCredits;
    QString Band;
    QString Conductor;
    qint32 SongLength = 0; // seconds
    quint8 Rating = 0;     // 0 none .. 5

    bool operator==(const TSubtrack &) const = default;
};

class TSubtrackManager {
public:
    TSubtrackManager() = default;
    // Never fails: a text that does not parse gives an empty list (LastError says why).
    explicit TSubtrackManager(const QString &mixTag);
    TSubtrackManager(const TSubtrackManager &) = delete;
    TSubtrackManager &operator=(const TSubtrackManager &) = delete;

    void SetXML(const QString &mixTag);
    QString GetXML() const { return m_text; }

    int GetCount() const { return int(m_subtracks.size()); }
    // Owned by the manager; an index outside 0 .. count-1 throws std::out_of_range.
    TSubtrack *GetSubtrack(int index) const;
    void CopySubtrack(TSubtrack &destination, int index) const;
    // Appends a subtrack with the defaults.
    TSubtrack *AddSubtrack();

    // Why the last text gave no list; empty when it parsed.
    QString LastError() const { return m_lastError; }

private:
    void Parse();

    QString m_text;
    QString m_lastError;
    std::vector<std::unique_ptr<TSubtrack>> m_subtracks;
};

// The mix-tag document of a list, CR LF between lines, trimmed.
QString BuildTracksXML(const QList<TSubtrack> &subtracks);
// The lines of one Track element.
void AppendTrackXML(QStringList &lines, const TSubtrack &subtrack);
// Each of & < > ' " blank @ replaced once by its entity; the mix tag's escaping.
QString EncodeMixTagText(const QString &text);
