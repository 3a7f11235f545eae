#pragma once

#include <QString>
#include <QStringList>

// Finds the files of a folder, or of its whole tree, by a list of name masks
// ("*.MP3;*.OGG"). The one gathering routine of the program: the general data
// module, the volume synchronisation and the recursive finder of the picture
// matcher all use it.
//
// - Masks are separated by ";" (blanks around them and empty pieces are dropped; a
//   list without ";" is its one mask). "*" and "?" are the only wild cards, and a
//   mask matches a name without regard to case: "a.Mp3" matches "*.MP3".
// - Every match of the first mask, through the whole tree, comes before every match
//   of the second; a file two masks match is listed twice.
// - Only files of more than 0 bytes are listed (a symbolic link to such a file
//   counts), as the folder followed by "/" and the name.
// - In a folder its files come in name order, then its subfolders, depth first, in
//   name order. Folders whose name starts with "." and symbolic links to folders
//   are never entered, and no folder is entered twice, so a link loop ends.
// - A folder that cannot be read gathers nothing.
class TFileGatherer {
public:
    // The masks of the audio files the library takes.
    static const QString AudioMasks; // "*.MP3;*.MP2;*.MPC;*.MP+;*.OGG;*.WMA"

    explicit TFileGatherer(const QString &maskList);

    QStringList Masks() const { return m_masks; }

    // Appends the matches of folder (and of its subfolders when recursive) to files.
    void Gather(const QString &folder, bool recursive, QStringList &files) const;
    QStringList Gather(const QString &folder, bool recursive) const;

    static QStringList SplitMasks(const QString &maskList);
    // Whether the name matches the mask, "*" and "?" as wild cards, without regard to case.
    static bool MatchesMask(const QString &name, const QString &mask);

private:
    QStringList m_masks;
    QStringList m_foldedMasks;
};
