#pragma once

#include "foundation/core/TagSideFileCommit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMP3Object;

// The CDDB wizard's result grid: its columns in order, one row of texts per file.
namespace CDDBWizardColumns {

enum TColumn : int {
    Track,
    CD,
    Album,
    AlbumSortOrder,
    AlbumSubtitle,
    Artist,
    ArtistSortOrder,
    FeatArtist,
    Title,
    TitleSortOrder,
    Subtitle,
    Remix,
    RelYear,
    Genre,
    Tempo,
    Mood,
    Preference,
    Situation,
    Language,
    Comment,
    Copyright,
    Publisher,
    ProducedNote,
    Composer,
    Lyrics,
    BPM,
    Count
};

// The grid's comma lists of titles and widths.
QString Titles();
QString Widths();

} // namespace CDDBWizardColumns

// Writes the wizard's rows into the files' tags.
class TCDDBWizardWriter {
public:
    struct TFailure {
        QString FileName;
        QString Reason;
    };
    struct TResult {
        QStringList Written;
        QList<TFailure> Failures;
        // The user stopped the batch (free-space box); the files after it are untouched.
        bool Aborted = false;
    };

    // The private frame every written file carries.
    static QString PrivateOwner() { return QStringLiteral("Zelvar12ID"); }
    static QString PrivateData() { return QStringLiteral("Tagged With Zelvar2"); }

    // Sets the loaded tags from one row (cells by TColumn; missing cells are empty):
    // numbers, texts, years, comments, the private frame and the ID3v1 fields.
    static void ApplyRow(const QStringList &row, bool saveTaggingTime, TMP3Object &tag);

    // Whether "Tagging Time" is set on every file; "Save TDTG" by default.
    bool SaveTaggingTime = true;
    // Writes the prepared tags into the file; CommitTagSideFiles by default.
    std::function<TTagSideFileOutcome(TMP3Object &tag, const QString &fileName)> Commit;

    // rows[i] goes into files[i]. An empty row, and a file without one, leaves the
    // file as it is. Through the tag tools' host: progress window, player pause,
    // the library's batch lists, each written file's record refreshed and the album
    // details of all files recounted. A file that was not written is named in the
    // result with why; the others still follow, unless the user aborts.
    TResult Finish(const QStringList &files, const QList<QStringList> &rows) const;
};
