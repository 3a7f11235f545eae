#include "ManagementDataModule.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/MediaObject.h"
#include "tagmodel/SubtrackManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <array>

using namespace MP3ObjectConst;

const QString TManagementDataModule::UntitledAlbum = QStringLiteral("[Untitled Album]");
const QString TManagementDataModule::ErrorPageName = QStringLiteral("~adderror.html");

namespace {

// Files per transaction while adding: large enough to spare the journal, small
// enough that another process waiting on the file gets its turn.
constexpr int kFilesPerTransaction = 48;

// The columns of a new file row, in the order they are filled.
constexpr std::array kDetailColumns = {
    "alias_id",
    "path",
    "filename",
    "songlength",
    "filesize",
    "file_timestamp",
    "vbr_cbr",
    "bitrate",
    "frequency",
    "artist",
    "title",
    "album",
    "subtitle",
    "remix",
    "recyear",
    "bpm",
    "genre",
    "tags",
    "track",
    "cd",
    "tempo",
    "mood",
    "preference",
    "situation",
    "featured_artist",
    "artistsortorder",
    "titlesortorder",
    "albumsortorder",
    "itemtype",
    "comment",
    "composer",
    "copyright",
    "encoded_by",
    "media",
    "produced",
    "publisher",
    "band_orch",
    "conductor",
    "relyear",
    "software_settings",
    "lyricist",
    "set_subtitle",
    "lang",
    "org_artist",
    "org_title",
    "org_lyricist",
    "orgyear",
    "rating",
    "pics",
    "mixmaster",
    "releasetype",
    "PictureID",
    "Quality",
    "PartOfSeries",
};

QString insertDetailSql()
{
    QStringList names;
    QStringList marks;
    for (const char *c : kDetailColumns) {
        names << QLatin1String(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO tblDetail (%1) VALUES (%2)").arg(names.join(", "), marks.join(", "));
}

int itemTypeOf(quint8 fileType)
{
    switch (fileType) {
    case kTypeMusepack:
        return 5;
    case kTypeOggVorbis:
        return 6;
    case kTypeWMA:
        return 8;
    default:
        return 0;
    }
}

// A whole decimal number; 0 otherwise.
int numberOr0(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString twoDigits(int n)
{
    return QString::asprintf("%.2d", n);
}

// "%.2d/%.2d" with both, "%.2d" with the first only, empty without it.
QString numberPair(const QString &number, const QString &total)
{
    if (number.trimmed().isEmpty())
        return QString();
    const int n = numberOr0(number);
    if (total.trimmed().isEmpty())
        return twoDigits(n);
    return twoDigits(n) + QLatin1Char('/') + twoDigits(numberOr0(total));
}

QString mediaCode(const TMP3Object &mp3, const TMediaObject &media)
{
    const int index = mp3.GetID32MediaIndex();
    if (index < 0 || index > 255)
        return QString();
    return media.GetCode(uint8_t(index));
}

QString orFallback(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

class NoFilenameParser : public IFilenameTagParser {
public:
    bool ParseFileName(const QString &, TFilenameTagFields &) override { return false; }
};

} // namespace

TManagementHost &TManagementHost::Complete()
{
    Base.Complete();
    if (!ShowErrorLog)
        ShowErrorLog = [](const QString &, const QString &, const QString &) {};
    if (!ProcessEvents)
        ProcessEvents = [] { QCoreApplication::processEvents(); };
    if (!MakeFilenameParser)
        MakeFilenameParser = [](const QString &) { return std::make_unique<NoFilenameParser>(); };
    return *this;
}

TManagementDataModule::TManagementDataModule(TSqlConnection &connection, IManagementSettings &settings,
                                             TManagementHost host)
    : m_db(connection), m_settings(settings), m_host(std::move(host.Complete()))
{
    m_detectTags = m_settings.GetDetectTags();
    m_templateFolder = m_settings.GetFN2TTemplatePath();
}

TManagementDataModule::~TManagementDataModule()
{
    // Never leave a half-done batch open on the shared connection.
    if (m_ownTransaction && m_db.InTransaction())
        m_db.CommitTrans();
}

// ---------------------------------------------------------------- statements

QSqlQuery TManagementDataModule::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = m_db.NewQuery();
    if (!m_db.Run(query, sql, values))
        throw EManagementError(m_db.LastError());
    return query;
}

QSqlQuery &TManagementDataModule::prepared(QSqlQuery &query, const QString &sql)
{
    if (query.lastQuery() != sql) {
        query = m_db.NewQuery();
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw EManagementError(query.lastError().text());
    }
    return query;
}

void TManagementDataModule::execPrepared(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw EManagementError(query.lastError().text());
}

void TManagementDataModule::beginBatch()
{
    // A caller's own transaction (the tag editor keeps one) takes our rows with it.
    if (m_db.InTransaction())
        return;
    if (!m_db.BeginTrans())
        throw EManagementError(m_db.LastError());
    m_ownTransaction = true;
}

void TManagementDataModule::commitBatch()
{
    if (!m_ownTransaction)
        return;
    m_ownTransaction = false;
    if (!m_db.CommitTrans()) {
        const QString reason = m_db.LastError();
        m_db.RollbackTrans();
        throw EManagementError(reason);
    }
}

// ---------------------------------------------------------------- helpers

QString TManagementDataModule::StoredFolder(const QString &folder)
{
    QString f = folder;
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

void TManagementDataModule::SplitFileName(const QString &fileName, QString &folder, QString &name)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    folder = StoredFolder(slash < 0 ? QString() : fileName.left(slash));
    name = fileName.mid(slash + 1);
}

QString TManagementDataModule::CleanText(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

int TManagementDataModule::PictureCountColumn(qint64 count)
{
    return count < 0 || count > 65535 ? 0 : int(count);
}

qint64 TManagementDataModule::MegabytesRounded(qint64 bytes)
{
    constexpr qint64 mb = 1048576;
    qint64 q = bytes / mb;
    const qint64 r = bytes % mb;
    if (2 * r > mb || (2 * r == mb && (q & 1)))
        ++q;
    return q;
}

QString TManagementDataModule::NewGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TManagementDataModule::ErrorPagePath() const
{
    QString folder = m_settings.GetTempFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + ErrorPageName;
}

// ---------------------------------------------------------------- adding files

bool TManagementDataModule::AddFiles(int volumeId, const QStringList &files, bool checkDuplicates,
                                     bool extractPictures)
{
    m_errorList.clear();
    m_albumNames.clear();
    QStringList skipList;
    const bool copyRecToRel = m_settings.GetDBECopyRecToRel();
    if (files.isEmpty())
        return false;

    m_host.Base.SetBusyCursor(true);
    struct CursorBack {
        TManagementHost &host;
        ~CursorBack() { host.Base.SetBusyCursor(false); }
    } cursorBack{m_host};

    if (checkDuplicates)
        GetVolumeFiles(volumeId, skipList);
    m_insertedCount = 0;
    AddFileRecord(files, volumeId, checkDuplicates ? &skipList : nullptr, extractPictures, copyRecToRel);

    if (!m_errorList.isEmpty()) {
        WriteAddErrorsPage();
        m_host.ShowErrorLog(ErrorPagePath(), QStringLiteral("Add To Database Results"),
                            QStringLiteral("There was error when the files was added to the database"));
    }
    const bool result = m_insertedCount >= 1;
    m_albumNames.sort(Qt::CaseInsensitive);

    const int untitled = FindUntitledAlbumId();
    if (untitled != -1)
        UpdateAlbumTotals(untitled);
    return result;
}

void TManagementDataModule::GetVolumeFiles(int volumeId, QStringList &list)
{
    QSqlQuery q = run(QStringLiteral("SELECT path, filename FROM tblDetail WHERE alias_id = ?"), {volumeId});
    while (q.next()) {
        QString path = q.value(0).toString();
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        list << path + q.value(1).toString();
    }
}

void TManagementDataModule::AddFileRecord(const QStringList &files, int volumeId, const QStringList *skipList,
                                          bool extractPictures, bool copyRecordingYear)
{
    const int apicType = m_settings.GetAddDBPicsAPICType();
    m_albumList.Clear();
    m_newAlbumList.Clear();
    m_joinedAlbums.clear();
    m_batchCount = 0;

    // Duplicates compare without regard to case; a set keeps large volumes cheap.
    QSet<QString> skip;
    if (skipList)
        for (const QString &name : *skipList)
            skip.insert(name.toCaseFolded());

    TMediaObject media;
    std::unique_ptr<IFilenameTagParser> parser = m_host.MakeFilenameParser(m_templateFolder);
    TMP3Object mp3(false, false, true);

    int index = 0;
    int sinceCommit = 0;
    beginBatch();
    for (const QString &fileName : files) {
        try {
            if (OnAddProgress)
                OnAddProgress(m_insertedCount);
            if (!skip.isEmpty() && skip.contains(fileName.toCaseFolded()))
                continue;
            ++index;
            m_currentFile = fileName;
            addOneFile(fileName, volumeId, extractPictures, copyRecordingYear, apicType, mp3, media,
                       parser.get());
            ++m_insertedCount;
            ++m_batchCount;
        } catch (...) {
            // Any failure of one file, the progress handler's included, only skips that file.
            m_errorList << fileName;
        }
        if (index == 1 || index % 64 == 0)
            m_host.ProcessEvents();
        if (++sinceCommit >= kFilesPerTransaction) {
            sinceCommit = 0;
            commitBatch();
            beginBatch();
        }
    }
    commitBatch();
    CommitAlbumChanges(false);
    // Files that joined an album stored by an earlier batch (by its album id)
    // change its totals too.
    for (int i = 0; i < m_newAlbumList.Count(); ++i)
        m_joinedAlbums.remove(m_newAlbumList.Items(i).PictureId);
    for (int pictureId : std::as_const(m_joinedAlbums))
        UpdateAlbumTotals(pictureId);
    m_joinedAlbums.clear();
}

void TManagementDataModule::addOneFile(const QString &fileName, int volumeId, bool extractPictures,
                                       bool copyRecordingYear, int apicType, TMP3Object &mp3,
                                       const TMediaObject &media, IFilenameTagParser *parser)
{
    mp3.ResetTags();
    if (!mp3.LoadTags(fileName, true, true, false, true))
        throw EManagementError(mp3.LastError.isEmpty() ? QStringLiteral("Cannot read the file")
                                                       : mp3.LastError);

    QString folder;
    QString name;
    SplitFileName(fileName, folder, name);

    TFilenameTagFields parsed;
    const bool fromName =
        mp3.TagPresence == 0 && m_detectTags && parser && parser->ParseFileName(name, parsed);

    const QString artist = CleanText(fromName ? parsed.Artist : mp3.GetArtist());
    const QString title = CleanText(fromName ? parsed.Title : mp3.GetTitle());
    const QString album = CleanText(fromName ? parsed.Album : mp3.GetAlbum());
    if (!m_albumNames.contains(album, Qt::CaseInsensitive))
        m_albumNames << album;
    const int year = fromName ? numberOr0(parsed.Year) : mp3.GetYear();
    int releaseYear = mp3.GetReleaseYear();
    if (copyRecordingYear && releaseYear == 0)
        releaseYear = year;
    const bool hasMix = mp3.HasMixTag();

    QString guid;
    const int pictureId = albumOfNewRow(album, mp3, guid);
    m_joinedAlbums.insert(pictureId);

    const QVariantList values = {
        volumeId,
        folder,
        name,
        qint32(mp3.GetDurationSeconds()),
        mp3.GetFileSize(),
        mp3.FileAge,
        mp3.IsVBR() ? 1 : 0,
        mp3.GetBitRate(),
        mp3.GetSampleRate(),
        artist,
        title,
        album,
        CleanText(fromName ? parsed.Subtitle : mp3.GetSubtitle()),
        CleanText(fromName ? parsed.Remix : mp3.GetRemix()),
        year,
        fromName ? parsed.BPM : mp3.GetBPM(),
        CleanText(mp3.GetGenre()),
        fromName ? 1 : int(mp3.GetTagKind()),
        fromName ? numberPair(parsed.Track, parsed.TrackTotal) : mp3.GetTrackText(),
        fromName ? numberPair(parsed.Disc, parsed.DiscTotal) : mp3.GetCDText(),
        CleanText(mp3.GetTempo()),
        CleanText(mp3.GetMood()),
        CleanText(mp3.GetPreference()),
        CleanText(mp3.GetSituation()),
        CleanText(fromName ? parsed.FeaturedArtist : mp3.GetFeaturedArtist()),
        orFallback(CleanText(mp3.GetID32ArtistSortOrder()), artist),
        orFallback(CleanText(mp3.GetID32TitleSortOrder()), title),
        orFallback(CleanText(mp3.GetID32AlbumSortOrder()), album),
        itemTypeOf(mp3.FileTypeCode),
        fromName ? parsed.Comment : mp3.GetComment(),
        mp3.GetID32Composer(),
        mp3.GetID32Copyright(),
        mp3.GetID32EncodedBy(),
        mediaCode(mp3, media),
        mp3.GetID32Produced(),
        mp3.GetPublisher(),
        mp3.GetBand(),
        mp3.GetID32Conductor(),
        releaseYear,
        mp3.GetID32EncoderSettings(),
        mp3.GetID32Lyricist(),
        mp3.GetAlbumSubtitle(),
        mp3.GetID32Language(),
        mp3.GetID32OriginalArtist(),
        mp3.GetID32OriginalAlbum(),
        mp3.GetID32OriginalLyricist(),
        mp3.GetID32OriginalReleaseYear(),
        std::max(0, mp3.GetRating()),
        PictureCountColumn(mp3.GetPictureCount()),
        hasMix ? 1 : 0,
        int(mp3.GetReleaseType()),
        pictureId,
        std::clamp(mp3.GetSongsDBPreference(), 0, 5),
        mp3.GetPartOfSeries(),
    };
    Q_ASSERT(values.size() == qsizetype(kDetailColumns.size()));

    if (extractPictures) {
        if (!guid.isEmpty() && !m_albumList.HasPictureFile(guid)) {
            const int picture = mp3.FindPictureByType(apicType);
            if (picture >= 0) {
                const QString exported =
                    mp3.ExtractPictureToFolder2(m_settings.GetTempFolder(), QString(), picture);
                if (!exported.isEmpty())
                    m_albumList.SetPictureFileByGuid(guid, exported);
            }
        }
    }

    static const QString sql = insertDetailSql();
    execPrepared(prepared(m_insertDetail, sql), values);
    m_lastFileId = m_insertDetail.lastInsertId().toInt();

    if (hasMix)
        AddMixRows(m_lastFileId, mp3.GetMixTag());
}

int TManagementDataModule::albumOfNewRow(const QString &albumText, const TMP3Object &mp3, QString &guid)
{
    if (!albumText.isEmpty()) {
        guid = mp3.GetAlbumID().trimmed();
        if (!guid.isEmpty()) {
            guid = guid.toUpper();
            if (!m_albumList.ContainsAlbum(albumText))
                m_albumList.Add(albumText, guid);
        } else if (m_albumList.ContainsAlbum(albumText)) {
            guid = m_albumList.GetGuidByAlbum(albumText);
        } else {
            guid = NewGuid();
            m_albumList.Add(albumText, guid);
        }
        return FindOrCreateAlbumByGuid(-1, guid, albumText);
    }
    if (m_albumList.ContainsAlbum(UntitledAlbum)) {
        guid = m_albumList.GetGuidByAlbum(UntitledAlbum);
        return FindOrCreateAlbumByGuid(-1, guid, UntitledAlbum);
    }
    const int id = FindOrCreateUntitledAlbum(guid);
    m_albumList.Add(UntitledAlbum, guid);
    return id;
}

void TManagementDataModule::AddMixRows(int detailId, const QString &mixTag)
{
    const TSubtrackManager subtracks(mixTag);
    const int n = subtracks.GetCount();
    static const QString insertMix = QStringLiteral(
        "INSERT INTO tblMix (track, artist, title, remix, featured_artist, subtitle, cd, rel_year, bpm, "
        "songlength, genre, mood, preference, situation, tempo, lyricist, composer, band_orch, conductor, "
        "Rating) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    static const QString insertLink =
        QStringLiteral("INSERT INTO tblDetail_Mix (detail_id, mix_id) VALUES (?, ?)");
    for (int i = 0; i < n; ++i) {
        const TSubtrack &s = *subtracks.GetSubtrack(i);
        execPrepared(prepared(m_insertMix, insertMix),
                     {twoDigits(i + 1) + QLatin1Char('/') + twoDigits(n),
                      s.Artist,
                      s.Title,
                      s.Remix,
                      s.FeaturedArtist,
                      s.Subtitle,
                      twoDigits(s.CurrentCD) + QLatin1Char('/') + twoDigits(s.TotalCD),
                      s.ReleaseYear,
                      s.BPM,
                      s.SongLength,
                      s.Genre,
                      s.Mood,
                      s.Preference,
                      s.Situation,
                      s.Tempo,
                      s.Lyricist,
                      s.Composer,
                      s.Band,
                      s.Conductor,
                      QString::number(s.Rating)});
        m_lastMixId = m_insertMix.lastInsertId().toInt();
        execPrepared(prepared(m_insertDetailMix, insertLink), {detailId, m_lastMixId});
    }
}

void TManagementDataModule::WriteAddErrorsPage()
{
    QString page = QStringLiteral(
        "<html><head>  <title>Untitled</title>  <style type=\"text/css\">  .pgtitle{    font-family: Tahoma, "
        "Arial, Helvetica;    font-weight : ligther;    font-size : 20pt;    color: #888BA3;  }  "
        ".menycategory {    "
        "font-family: Verdana, Geneva;    font-size : 7.5pt;    font-weight : bold;    text-transform : "
        "uppercase;    text-decoration: none;    color: #656F83;  }  TD{    font-family: Tahoma, verdana;    "
        "font-size : 8pt;  }  </style></head><body>\n");
    page += QStringLiteral(
                "  <table border=\"0\" width=\"100%\">  <tr><td class=\"pgtitle\">%1</td></tr>  <tr><td>\n")
                .arg(QStringLiteral("Add errors"));
    if (!m_errorList.isEmpty()) {
        QString items;
        // Names are outside text: a '<' or '&' in a file name must not become markup.
        for (const QString &name : m_errorList)
            items += QStringLiteral("<li>") + name.toHtmlEscaped() + QStringLiteral("<br>");
        page += QStringLiteral("<table border=0 width=\"100%\">\n");
        page += QStringLiteral(
                    "<tr><td class=\"menycategory\" bgcolor=\"#656F83\"><span style=\"font-weight: bold; "
                    "color: white;\">%1 (%2 files)</span></td></tr><tr><td><ul>%3</ul></td></tr>"
                    "</table><br><br>\n")
                    .arg(QStringLiteral("The following files caused errors when they was added"))
                    .arg(m_errorList.size())
                    .arg(items);
    }
    page += QStringLiteral("  </td></tr></body></html>\n");

    QDir().mkpath(QFileInfo(ErrorPagePath()).absolutePath());
    QSaveFile file(ErrorPagePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EManagementError(file.errorString());
    file.write(page.toUtf8());
    if (!file.commit())
        throw EManagementError(file.errorString());
}

void TManagementDataModule::AddAudioCDItems(int volumeId, const QString &album, QString &albumGuid,
                                            const QList<TAudioCDItem> &items)
{
    albumGuid = NewGuid();
    const int pictureId = AddAlbumRow(albumGuid, album.isEmpty() ? UntitledAlbum : album);
    const bool copyRecToRel = m_settings.GetDBECopyRecToRel();
    static const QString sql =
        QStringLiteral("INSERT INTO tblDetail (alias_id, PictureID, file_timestamp, songlength, path, "
                       "filename, track, cd, album, "
                       "artist, title, artistsortorder, titlesortorder, albumsortorder, subtitle, remix, "
                       "relyear, recyear, genre, "
                       "lyricist, lang, comment, copyright, bpm) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    beginBatch();
    try {
        for (const TAudioCDItem &item : items) {
            const QString folder = StoredFolder(item.Folder);
            const QFileInfo info(folder + QLatin1Char('/') + item.FileName);
            const QVariant stamp =
                info.exists() ? QVariant(PackedFileDateTime(info.lastModified())) : QVariant();
            const QString itemAlbum = CleanText(item.Album);
            const QString artist = CleanText(item.Artist);
            const QString title = CleanText(item.Title);
            // A year that is not a whole number stores 0 rather than ending the import half-way.
            int year = 0;
            if (!item.Year.isEmpty() && !item.Year.contains(QChar(0)) &&
                !item.Year.contains(QLatin1String("#0")))
                year = numberOr0(item.Year);
            execPrepared(prepared(m_insertDetail, sql),
                         {volumeId,
                          pictureId,
                          stamp,
                          item.SongLength,
                          folder,
                          item.FileName,
                          item.Track,
                          item.Disc,
                          itemAlbum,
                          artist,
                          title,
                          orFallback(CleanText(item.ArtistSortOrder), artist),
                          orFallback(CleanText(item.TitleSortOrder), title),
                          orFallback(CleanText(item.AlbumSortOrder), itemAlbum),
                          CleanText(item.Subtitle),
                          CleanText(item.Remix),
                          year,
                          copyRecToRel ? QVariant(year) : QVariant(),
                          CleanText(item.Genre),
                          item.Lyricist,
                          item.Language,
                          item.Comment,
                          item.Copyright,
                          item.BPM});
            m_lastFileId = m_insertDetail.lastInsertId().toInt();
        }
    } catch (...) {
        commitBatch(); // rows written before the failure stay
        throw;
    }
    commitBatch();
    UpdateAlbumTotals(pictureId);
}
