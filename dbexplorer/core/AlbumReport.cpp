/*
 * Writes a list of albums as an HTML page with a folder of pictures beside it. Write derives both
 * paths, creates the folder, lets PageLines build the page in memory and saves it last. For each
 * album PageLines exports the picture, adds the title line and, if details are wanted, a table of
 * tracks read from the library. Values from the library are escaped on their way into the page,
 * while the title templates and the detail format are inserted as they stand, so markup in them
 * takes effect.
 */
#include "AlbumReport.h"

#include "database/core/DatabaseError.h"
#include "database/core/JobProgress.h"
#include "database/core/ReportPage.h"
#include "database/core/SqlConnection.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/HelperRoutines.h"
#include "platform/JpegCodec.h"
#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>

namespace {

constexpr int kProgressKind = 11;
// Pending events are let through after every so many albums.
constexpr int kEventsEvery = 32;

const QString kPageHead = QStringLiteral(
    "<html><head><meta charset=\"utf-8\"><title>Zelvar generated report</title><style type=\"text/css\">\n"
    "TD {\n  font-family: Verdana, Tahoma, Arial, Sans;\n  font-size: 8pt;\n  color: #707090;\n}\n"
    ".tit{ \n  font-family: \"Franklin Gothic Medium\", Tahoma, Arial, Sans;\n  font-size: 14pt;\n"
    "  font-weight: lighter;\n  color: #505060;\n}\n</style></head><body bgcolor=\"white\">");
const QString kAlbumSeparator =
    QStringLiteral("<tr><td colspan=2 bgcolor=\"#505060\" height=\"1px\"></td></tr>");
const QString kDetailSeparator =
    QStringLiteral("<tr><td colspan=2 bgcolor=\"#707090\" height=\"1px\"></td></tr>");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// An empty value gets no decoration, so a track without a subtitle leaves no bare "[]" behind.
// With symbols on, the subtitle "Live" becomes "[Live]".
QString decorated(const QString &value, bool useSymbols, const char *before, const char *after)
{
    if (!useSymbols || value.isEmpty())
        return value;
    return QString::fromUtf8(before) + value + QString::fromUtf8(after);
}

// Closes the progress window on every path.
class ProgressScope {
public:
    // The progress object is not owned and may be null, in which case nothing is closed. Copying
    // is disabled so that one scope closes the window once.
    explicit ProgressScope(IJobProgress *progress) : m_progress(progress) {}
    ~ProgressScope()
    {
        if (m_progress)
            m_progress->CloseProgress();
    }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

private:
    IJobProgress *m_progress;
};

} // namespace

TAlbumReport::TAlbumReport(TSqlConnection &library, TAlbumReportSettings settings, QString titleTemplate,
                           QString oneFileTitleTemplate)
    : m_db(library), m_settings(std::move(settings)), m_titleTemplate(std::move(titleTemplate)),
      m_oneFileTitleTemplate(std::move(oneFileTitleTemplate))
{
}

// Keeps only the pointer, so the object must outlive the call to Write. Null means a report
// without progress.
void TAlbumReport::SetProgress(IJobProgress *progress, const QString &text)
{
    m_progress = progress;
    m_progressText = text;
}

// Only the last suffix is replaced: "Music" and "Music.txt" both give "Music.html", and "a.b.htm"
// gives "a.b.html".
QString TAlbumReport::PagePath(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(name + QStringLiteral(".html"));
}

// Takes the path returned by PagePath, since the last suffix is dropped: "Music.html" gives "Music
// Images" in the same directory.
QString TAlbumReport::PictureFolder(const QString &pagePath)
{
    const QFileInfo page(pagePath);
    return QDir(page.path()).filePath(page.completeBaseName() + QStringLiteral(" Images"));
}

// The folder must exist before PageLines runs, because the pictures are written while the lines
// are built. A folder or page that cannot be written raises EAlbumReportError; database errors
// from the queries pass through to the caller. Returns the path of the page, which may differ from
// fileName in its suffix.
QString TAlbumReport::Write(const QString &fileName, const QList<TAlbumReportItem> &albums)
{
    const QString page = PagePath(fileName);
    const QString folder = PictureFolder(page);
    if (!QDir().mkpath(folder))
        throw EAlbumReportError(QStringLiteral("The folder \"%1\" could not be created.").arg(folder));
    // The folder's name as a relative address: "Music Images/" -> "Music%20Images/".
    const QString source =
        QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(folder).fileName())) + QLatin1Char('/');

    QStringList lines;
    {
        // The inner block ends before the page is saved, so the progress window is closed by then,
        // and also when PageLines throws.
        ProgressScope scope(m_progress);
        if (m_progress) {
            m_progress->ShowProgress(kProgressKind, false);
            m_progress->SetProgressRange(int(albums.size()), 1);
            m_progress->SetProgress(-1, m_progressText);
        }
        lines = PageLines(albums, folder, source);
    }
    QString error;
    if (!ReportPage::Save(page, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), error))
        throw EAlbumReportError(error);
    return page;
}

QStringList TAlbumReport::PageLines(const QList<TAlbumReportItem> &albums, const QString &pictureFolder,
                                    const QString &pictureSource)
{
    QStringList lines{kPageHead, QStringLiteral("<table border=0>")};
    for (qsizetype i = 0; i < albums.size(); ++i) {
        const TAlbumReportItem &album = albums.at(i);
        // Separators stand between albums only: three albums get two.
        if (i > 0)
            lines << kAlbumSeparator;
        lines << QStringLiteral("<tr><td>");
        // Comes back empty when there is no usable picture, and the cell then holds a blank.
        // Otherwise only the file name is joined to the relative folder address, so the page and
        // its folder can be moved together.
        const QString picture = exportPicture(album.PictureId, pictureFolder);
        lines
            << (picture.isEmpty()
                    ? QStringLiteral("&nbsp;")
                    : QStringLiteral("<img src=\"%1\">").arg(pictureSource + QFileInfo(picture).fileName()));
        lines << QStringLiteral("</td><td>") << TitleLine(album);
        if (m_settings.IncludeDetails)
            lines << kDetailSeparator << QStringLiteral("<tr><td colspan=2>")
                  << TrackTable(album.PictureId, album.Title) << QStringLiteral("</td></tr>");
        lines << QStringLiteral("</td></tr>");
        if (m_progress) {
            m_progress->SetProgressPosition(int(i));
            // True for i = 31, 63 and so on. The call is made to let events through; its answer is
            // not used here.
            if (i % kEventsEvery == kEventsEvery - 1)
                m_progress->IsProgressCancelled();
        }
    }
    lines << QStringLiteral("</table>") << QStringLiteral("</body></html>");
    return lines;
}

// Returns the path of the written file, or an empty string when the album has no row, its data has
// no readable JPEG size or the file cannot be written. A missing picture therefore costs the
// report one image, while a failed query ends it with an exception.
QString TAlbumReport::exportPicture(int pictureId, const QString &folder)
{
    // Written as they are, without the data module's synced save: a report of a
    // thousand albums must not wait for a thousand disk syncs.
    QSqlQuery q = m_db.NewQuery();
    if (!m_db.Run(q, QStringLiteral("SELECT Picture FROM tblPictures WHERE Pic_ID = ?"), {pictureId}))
        throw EDatabaseError(m_db.LastError());
    if (!q.next())
        return QString();
    const QByteArray picture = q.value(0).toByteArray();
    if (JpegCodec::PictureSize(picture).isEmpty())
        return QString();
    // Named by picture id, so albums with different ids cannot collide, and a later report into
    // the same folder overwrites the file.
    const QString target = QDir(folder).filePath(QString::number(pictureId) + QStringLiteral(".jpg"));
    QFile file(target);
    // The write is tried only if the file opened. After a short write the partial file is removed,
    // and the empty result keeps the page from linking to it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(picture) != picture.size()) {
        file.close();
        file.remove();
        return QString();
    }
    return target;
}

// Fills the template with five values in a fixed order: leading text, second text, number of
// files, length and size. A nonzero TitleItem puts the artist first. The one-file template is used
// only for exactly one file and only if it is not empty.
QString TAlbumReport::TitleLine(const TAlbumReportItem &album) const
{
    const QString title = escaped(album.Title);
    const QString artist = escaped(album.Artist);
    const bool one = album.NumFiles == 1 && !m_oneFileTitleTemplate.isEmpty();
    return FormatLogText(one ? m_oneFileTitleTemplate : m_titleTemplate,
                         {m_settings.TitleItem != 0 ? artist : title,
                          m_settings.TitleItem != 0 ? title : artist, album.NumFiles,
                          FormatDuration(album.TotalLength, true),
                          // Whole megabytes show no decimals they do not have.
                          album.Bytes >= 0 ? FormatFileSize(true, album.Bytes)
                                           : FormatFileSize(false, qint64(album.TotalSize) * 1048576)});
}

// Copies the format from left to right, replacing each placeholder. With track 3 and title
// "Intro", "%trk%. %tit%" gives "3. Intro". Inserted values are not scanned again, so a title that
// contains "%art%" keeps it.
QString TAlbumReport::TrackLine(const TAlbumReportTrack &track, const QString &album) const
{
    // Static, so the pattern is built once. A code that is not listed, such as "%xyz%", does not
    // match and stays in the line as text.
    static const QRegularExpression placeholder(
        QStringLiteral("%(art|tit|sti|rmx|far|rcy|rly|len|trk|cd|alb)%"));
    const bool symbols = m_settings.UseSymbols;
    const QString &format = m_settings.DetailFormat;
    QString line;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        line += QStringView(format).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        // The last branch below stands for "alb" and relies on the pattern admitting no other
        // code. A code added to the pattern needs its own branch, or it would print the album
        // title.
        const QStringView code = match.capturedView(1);
        QString value;
        if (code == u"art")
            value = track.Artist;
        else if (code == u"tit")
            value = track.Title;
        else if (code == u"sti")
            value = decorated(track.Subtitle, symbols, "[", "]");
        else if (code == u"rmx")
            value = decorated(track.Remix, symbols, "(", ")");
        else if (code == u"far")
            value = decorated(track.FeaturedArtist, symbols, " feat. ", "");
        else if (code == u"rcy")
            value = QString::number(track.RecordingYear);
        else if (code == u"rly")
            value = QString::number(track.ReleaseYear);
        else if (code == u"len")
            value = FormatDuration(track.Length, false);
        else if (code == u"trk")
            value = track.Track;
        else if (code == u"cd")
            value = track.Cd;
        else
            value = album;
        // Escaping follows the decoration, so the finished value is escaped once.
        line += escaped(value);
    }
    // Adds the text after the last placeholder; a format without placeholders is copied whole, as
    // from is still 0.
    line += QStringView(format).mid(from);
    return line;
}

// Runs one query per album. The column numbers below follow the SELECT list, so a change to one
// needs the same change to the other.
QString TAlbumReport::TrackTable(int pictureId, const QString &album)
{
    QSqlQuery q = m_db.NewQuery();
    if (!m_db.Run(
            q,
            QStringLiteral("SELECT track, artist, title, subtitle, remix, featured_artist, recyear, relyear, "
                           "songlength, cd FROM tblDetail WHERE PictureID = ? ORDER BY cd, track"),
            {pictureId}))
        throw EDatabaseError(m_db.LastError());
    QString text = QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 width=\"100%\">");
    // Counting starts at 1, so the first track gets OddColor. It counts rows and does not depend
    // on the stored track number.
    for (int number = 1; q.next(); ++number) {
        TAlbumReportTrack track;
        track.Track = q.value(0).toString();
        track.Artist = q.value(1).toString();
        track.Title = q.value(2).toString();
        track.Subtitle = q.value(3).toString();
        track.Remix = q.value(4).toString();
        track.FeaturedArtist = q.value(5).toString();
        track.RecordingYear = q.value(6).toLongLong();
        track.ReleaseYear = q.value(7).toLongLong();
        track.Length = q.value(8).toLongLong();
        track.Cd = q.value(9).toString();
        const QString line = TrackLine(track, album);
        if (m_settings.RowColoring) {
            // Both texts go into a single arg call, which fills the markers in one pass. With
            // chained calls, a "%1" or "%2" inside a track's text could be taken for a marker.
            const QString &colour = number % 2 == 1 ? m_settings.OddColor : m_settings.EvenColor;
            text +=
                QStringLiteral("<tr><td bgcolor=\"#%1\"><span style=\"background-color: #%1\">%2</span></br>"
                               "</td></tr>\n")
                    .arg(colour, line);
        } else {
            text += QStringLiteral("<tr><td>%1</br></td></tr>\n").arg(line);
        }
    }
    return text + QStringLiteral("</table>");
}
