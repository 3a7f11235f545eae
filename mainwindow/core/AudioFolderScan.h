#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The audio files of a folder or a folder tree, in the order the explorer lists
// them: one pass per mask ("*.MP?", "*.OGG", "*.WMA", without regard to case),
// each pass over the folder's files, and a tree walk over its subfolders, in natural
// name order (2 before 10).
// A file counts when it is larger than 417 bytes and has a supported extension;
// hidden files count. Folders given and listed end with "/".
class TAudioFolderScan {
public:
    using TCancelQuery = std::function<bool()>;

    static const QStringList &Masks();

    // Asked once per folder of a tree walk; true stops the walk.
    void SetCancelQuery(TCancelQuery query) { m_cancelQuery = std::move(query); }

    // Empties both lists and the cancelled mark.
    void Clear();
    // The folder's own files; the folder is listed.
    void ScanFolder(const QString &folder);
    // The files of the folder and all its subfolders, depth first: a folder is
    // listed once for every mask that some entry of it matched. Links to folders
    // are not followed, so a link back to a parent cannot loop. True when the
    // cancel query stopped it (the lists hold what was found until then).
    bool ScanTree(const QString &folder);

    const QStringList &Files() const { return m_files; }
    QStringList &Files() { return m_files; }
    const QStringList &Folders() const { return m_folders; }
    bool Cancelled() const { return m_cancelled; }

private:
    // Appends the folder's matching files, and its subfolders to subfolders when
    // given; true when any file entry matched the mask.
    bool addMatches(const QString &folder, const QString &mask, QStringList *subfolders);
    void walk(const QString &folder, const QString &mask);

    TCancelQuery m_cancelQuery;
    QStringList m_files;
    QStringList m_folders;
    bool m_cancelled = false;
};
