#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Header-only so that the lists which fill a writer (main window, player) need
// only this header, not the formats' library.

struct TPlaylistIOEntry {
    QString FileName; // full path, or a stream address (PLS)
    QString Title;
    qint32 Length = 0; // seconds
};

// A playlist file's entries, in file order; the formats read and write them.
class TPlaylistIOClass {
public:
    virtual ~TPlaylistIOClass() = default;

    // Appends the entries of the file. Throws (file and reason) when it cannot be read.
    virtual void LoadFromFile(const QString &fileName) = 0;
    // Writes the entries; an existing file is replaced. Throws when it cannot be written.
    virtual void SaveToFile(const QString &fileName) = 0;

    virtual void ClearEntries() { m_entries.clear(); }
    // fileName: folder and name; seconds: the play length.
    virtual void AddEntry(const QString &fileName, const QString &title, qint32 seconds)
    {
        m_entries.append({fileName, title, seconds});
    }

    const QList<TPlaylistIOEntry> &Entries() const { return m_entries; }
    int EntryCount() const { return int(m_entries.size()); }

    // Appends; the list is not cleared first.
    void GetFileNames(QStringList &names) const
    {
        for (const TPlaylistIOEntry &e : m_entries)
            names.append(e.FileName);
    }
    QString GetEntryTitle(int index) const
    {
        return index >= 0 && index < m_entries.size() ? m_entries.at(index).Title : QString();
    }

    QString PictureFileName;

    // ext with its dot; case ignored.
    static bool IsAudioExtension(const QString &ext)
    {
        const QString upper = ext.toUpper();
        return upper == QLatin1String(".MP3") || upper == QLatin1String(".OGG") ||
               upper == QLatin1String(".WMA");
    }
    // Written with either separator; absolute paths start at the root.
    static bool IsRelativePath(const QString &path)
    {
        return path.size() >= 3 && !path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('\\'));
    }

protected:
    void SetEntryTitle(int index, const QString &title) { m_entries[index].Title = title; }

private:
    QList<TPlaylistIOEntry> m_entries;
};

// A playlist in one format, with the two writer options (readers ignore them).
class IPlaylistWriter : public TPlaylistIOClass {
public:
    bool ExtendedInfo = false;
    bool RelativePaths = false;
};
