#pragma once

// The file-rename wizard's work below the windows: the proposed new names of its
// files from a rename template and their tags, and the run that copies or moves
// each file to its new name, records the outcome in the wizard's file list and
// collects the failures into an HTML log.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TToolFileList;
struct TFRW_Template;

// One file of the preview: the new name the user may edit and whether to rename.
struct TRenameProposal {
    enum : quint8 { Rename = 1, Leave = 2 };

    QString NewName;   // full path
    QString OldName;   // name only in place, else the full path
    quint8 Action = Rename;
    int FileIndex = -1; // in the wizard's file list
};

struct TRenamePreviewOptions {
    // New names in each file's own folder (or the destination folder when the
    // template has one) rather than below the destination's folder levels.
    bool InPlace = true;
    bool ExcludeEmpty = false;
    bool PadNumbers = false;
    bool DeleteIllegalChars = false;
};

// One proposal per file of the list, in list order. A file whose tags cannot be
// read is named from what was read (its path and name fields). A file whose built
// name is empty would become a hidden ".ext" file: it starts as Leave.
QList<TRenameProposal> BuildRenameProposals(const TToolFileList &files, const TFRW_Template &t,
                                            const TRenamePreviewOptions &options);

// Each folder and file name of the path cut to 255 bytes of UTF-8 at a character
// boundary; the last name keeps its extension.
QString LimitPathComponents(const QString &path);

// The "View Errors" page of a run: the failures, HTML-escaped.
class TRenameLog {
public:
    bool IsEmpty() const { return m_entries.isEmpty(); }
    int Count() const { return int(m_entries.size()); }

    // title, then "<b>label</b>name" lines; the first ends in "<br>".
    void AddFailure(const QString &title, const QList<QPair<QString, QString>> &labelledNames,
                    bool destinationExists = false, const QString &reason = QString());

    QString Html() const;
    // Writes "ffwlog.html" into the folder (made when missing); the path written.
    // Throws std::runtime_error naming the file when it cannot be written.
    QString WriteTo(const QString &folder) const;

private:
    QStringList m_entries;
};

// Renames the proposals marked Rename, in order. Every file gets its own result:
// the entry is marked processed and takes both names before anything is tried; a
// folder that cannot be made or a file operation that fails clears the mark and
// is logged, and the run goes on with the next.
class TRenameRun {
public:
    TRenameRun(TToolFileList &files, const QList<TRenameProposal> &proposals, bool inPlace, bool moveFiles);

    // Shows the shared progress window (kind 19) while it runs.
    void Run();
    // Hands each processed entry's library id to moveRow, in list order, under the
    // progress window.
    void MoveProcessedToVolume(const std::function<void(qint32 id)> &moveRow);

    const TRenameLog &Log() const { return m_log; }
    // Renamed or copied files.
    int Done() const { return m_done; }

private:
    void renameOne(const TRenameProposal &proposal);

    TToolFileList &m_files;
    QList<TRenameProposal> m_proposals;
    bool m_inPlace;
    bool m_moveFiles;
    TRenameLog m_log;
    QStringList m_texts; // the log's titles and labels ("Misc Strings" 14 to 16, 18, 19)
    int m_done = 0;
};
