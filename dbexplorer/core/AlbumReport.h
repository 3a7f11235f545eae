#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

class IJobProgress;
class TSqlConnection;

// One album handed to the album report.
struct TAlbumReportItem {
    qint32 PictureId = -1;
    QString Title;
    QString Artist;
    qint32 NumFiles = 0;
    qint32 TotalSize = 0;   // MB
    qint32 TotalLength = 0; // seconds
    qint64 Bytes = -1;      // of the files, when known
};

// The report's settings (Tools\DBEAR); colours as six hex digits RRGGBB.
struct TAlbumReportSettings {
    bool IncludeDetails = true;
    bool UseSymbols = true;
    quint8 TitleItem = 0; // non-zero: artist before title in the title line
    QString DetailFormat = QStringLiteral("%art% %far% - %tit% %rmx% %sti% - %len%");
    bool RowColoring = true;
    QString OddColor = QStringLiteral("FEFEFE");
    QString EvenColor = QStringLiteral("FFFFFF");
};

// One file row of an album's track table.
struct TAlbumReportTrack {
    QString Track;
    QString Artist;
    QString Title;
    QString Subtitle;
    QString Remix;
    QString FeaturedArtist;
    qint64 RecordingYear = 0;
    qint64 ReleaseYear = 0;
    qint64 Length = 0; // seconds
    QString Cd;
};

class EAlbumReportError : public std::runtime_error {
public:
    explicit EAlbumReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The album report: one UTF-8 HTML page listing albums with their cover (copied
// as "<id>.jpg" into the folder "<name> Images" beside the page), a title line and,
// when configured, their track lists. Every value from the library is
// HTML-escaped; the title-line template (the language file's) and the track-line
// template (the user's setting) are markup and stay as they are, and their
// placeholders are filled in one pass, so a value is never read as a placeholder.
class TAlbumReport {
public:
    // titleTemplate: five values in order, "%s" or "%d": title and artist (artist
    // first when TitleItem is set), number of files, length, size.
    // oneFileTitleTemplate the same for an album of one file (titleTemplate when empty).
    TAlbumReport(TSqlConnection &library, TAlbumReportSettings settings, QString titleTemplate,
                 QString oneFileTitleTemplate = {});

    // The progress window (kind 11) with its text while the page is written.
    void SetProgress(IJobProgress *progress, const QString &text);

    // "dir/Music.htm" -> "dir/Music.html": the file with its extension made ".html".
    static QString PagePath(const QString &fileName);
    // The picture folder of a page: "dir/Music Images".
    static QString PictureFolder(const QString &pagePath);

    // Writes the page of the albums and their pictures; returns the page's path.
    // Throws EAlbumReportError (the page or folder cannot be written) or
    // EDatabaseError; the progress window is closed on every path.
    QString Write(const QString &fileName, const QList<TAlbumReportItem> &albums);

    // The lines of the page, pictures written into pictureFolder and referred to
    // by pictureSource (already percent-encoded, ending in "/").
    QStringList PageLines(const QList<TAlbumReportItem> &albums, const QString &pictureFolder,
                          const QString &pictureSource);
    QString TitleLine(const TAlbumReportItem &album) const;
    // The track line of DetailFormat, values escaped; album is the album's title.
    QString TrackLine(const TAlbumReportTrack &track, const QString &album) const;
    QString TrackTable(int pictureId, const QString &album);

    const TAlbumReportSettings &Settings() const { return m_settings; }

private:
    // The album's stored JPEG as folder/<id>.jpg; "" without one.
    QString exportPicture(int pictureId, const QString &folder);

    TSqlConnection &m_db;
    TAlbumReportSettings m_settings;
    QString m_titleTemplate;
    QString m_oneFileTitleTemplate;
    IJobProgress *m_progress = nullptr;
    QString m_progressText;
};
