/*
 * Opens the user's standard SQLite database, replaces an emptied or damaged file from a template,
 * upgrades the schema, and then reads and writes short value lists in it. The constructor runs the
 * sequence: connect first, and the upgrade only if that succeeded. After a failed connect the
 * connection is closed, so a creator has to ask IsConnected before using the other methods. Both
 * ways of replacing the file hold a TFolderTurn on its folder and look at the file again before
 * changing it, because another program may have acted meanwhile.
 */
#include "StandardDatabaseDataModuleUnit.h"

#include "DataModuleZelvar.h"
#include "DatabaseSchema.h"
#include "FolderTurn.h"
#include "UpgradeStandardDataModuleUnit.h"

#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

const QString TStandardDatabaseDataModule::ConnectionName = QStringLiteral("StandardConnection");
// A SQLite file in spite of its ending: it is opened through TSqlConnection.
const QString TStandardDatabaseDataModule::FileName = QStringLiteral("zelvar2.mdb");
// Its bytes become the new database unchanged, so it must itself be a SQLite file with tables;
// openProblem would refuse the result otherwise.
const QString TStandardDatabaseDataModule::TemplateFileName = QStringLiteral("zelvar2.dat");

// The names are put into SQL text as they stand, since a table name cannot be bound. Without a
// default case a compiler can warn about an enumerator that was forgotten here; the empty return
// serves only values outside the list.
QString TStandardDatabaseDataModule::TableName(TLookupTable table)
{
    switch (table) {
    case TLookupTable::Albums: return QStringLiteral("tblAlbums");
    case TLookupTable::AlbumSortNames: return QStringLiteral("tblAlbumSortNames");
    case TLookupTable::Artists: return QStringLiteral("tblArtists");
    case TLookupTable::ArtistSortNames: return QStringLiteral("tblArtistSortNames");
    case TLookupTable::Bands: return QStringLiteral("tblBands");
    case TLookupTable::Comments: return QStringLiteral("tblComments");
    case TLookupTable::Composers: return QStringLiteral("tblComposers");
    case TLookupTable::Conductors: return QStringLiteral("tblConductors");
    case TLookupTable::Copyrights: return QStringLiteral("tblCopyrights");
    case TLookupTable::EncodedBy: return QStringLiteral("tblEncodedBy");
    case TLookupTable::FeaturedArtists: return QStringLiteral("tblFeaturedArtists");
    case TLookupTable::Genres: return QStringLiteral("tblGenres");
    case TLookupTable::Lyricists: return QStringLiteral("tblLyricists");
    case TLookupTable::Moods: return QStringLiteral("tblMoods");
    case TLookupTable::Preferences: return QStringLiteral("tblPreferences");
    case TLookupTable::Produced: return QStringLiteral("tblProduced");
    case TLookupTable::Publishers: return QStringLiteral("tblPublishers");
    case TLookupTable::Remixes: return QStringLiteral("tblRemixes");
    case TLookupTable::SetSubtitles: return QStringLiteral("tblSetSubtitles");
    case TLookupTable::Situations: return QStringLiteral("tblSituations");
    case TLookupTable::SoftwareSettings: return QStringLiteral("tblSoftwareSettings");
    case TLookupTable::Studios: return QStringLiteral("tblStudios");
    case TLookupTable::Subtitles: return QStringLiteral("tblSubtitles");
    case TLookupTable::Tempos: return QStringLiteral("tblTempos");
    case TLookupTable::Titles: return QStringLiteral("tblTitles");
    case TLookupTable::TitleSortNames: return QStringLiteral("tblTitleSortNames");
    case TLookupTable::Series: return QStringLiteral("tblSeries");
    }
    return {};
}

TStandardDatabaseDataModule::TStandardDatabaseDataModule(const QString &dataFolder, TDatabaseHost host)
    : m_host(std::move(host.Complete())), m_connection(ConnectionName)
{
    Log(QStringLiteral("STDB - Entered."), LogLevel::Begin);
    Log(QStringLiteral("STDB - After inherited constructor."), LogLevel::Info);
    Log(QStringLiteral("Owner set."), LogLevel::Info);
    Log(QStringLiteral("Player"), LogLevel::Info);
    const QString section = QStringLiteral("StandardDatabaseDataModule");
    m_host.SetSplashStatus(m_host.GetText(section, 1));
    m_host.SetSplashStatus(m_host.GetText(section, 2));

    Log(QStringLiteral("Connect to DB"), LogLevel::Info);
    const QString file = QDir(dataFolder).absoluteFilePath(FileName);
    // A failed connect leaves the object constructed but unconnected, with the reason in
    // m_failureText and m_upgradeOk still false.
    if (!connect(file)) {
        Log(QStringLiteral("Connected to DB failes"), LogLevel::Info);
        Log(QStringLiteral("STDB"), LogLevel::End);
        return;
    }
    Log(QStringLiteral("Connected to DB"), LogLevel::Info);

    m_host.SetSplashStatus(m_host.GetText(section, 3));
    // A failed upgrade does not make the constructor close the connection; callers learn of it
    // from UpgradeSucceeded.
    upgradeStandardDatabase();
    Log(QStringLiteral("Exit point"), LogLevel::Info);
    Log(QStringLiteral("STDB"), LogLevel::End);
}

// When stat fails, the defaults stay. Their size of -1 fits no existing file, so a vanished file
// never compares equal to one that was there. The time is one number in nanoseconds: 2 s and 5 ns
// give 2000000005, which tells apart two changes within the same second where the file system
// records them that finely.
TStandardDatabaseDataModule::TFileIdentity TStandardDatabaseDataModule::TFileIdentity::Of(const QString &file)
{
    TFileIdentity identity;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        identity.Inode = quint64(st.st_ino);
        identity.Size = qint64(st.st_size);
        identity.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return identity;
}

// Returns true only with the connection open and ready for writing. Failures other than damage end
// with a message; damage leads to a question, and after a replacement the file is opened once
// more. A second failure is final and is not asked about again.
bool TStandardDatabaseDataModule::connect(const QString &file)
{
    // An emptied file holds nothing of the user's: it is made again from the template.
    if (QFileInfo(file).isFile() && QFileInfo(file).size() == 0) {
        // A failure here is only logged, because the open below still judges the file: an empty
        // one has no tables and is refused as SQLITE_NOTADB, which leads to the question about
        // damage.
        const QString why = remakeFromTemplate(file);
        if (!why.isEmpty())
            Log(QStringLiteral("Could not make the emptied %1 again: %2").arg(file, why), LogLevel::Error);
        else
            Log(QStringLiteral("The emptied %1 was made again from its template").arg(file), LogLevel::Info);
    }
    const QString problem = openProblem(file);
    if (problem.isEmpty())
        return true;
    const int code = m_connection.LastErrorCode();
    m_connection.Close();
    Log(QStringLiteral("Connect: ") + problem, LogLevel::Error);
    // Only SQLITE_CORRUPT and SQLITE_NOTADB count as damage. A read-only file or a full disk, for
    // example, says nothing against the contents, so no replacement is offered for it.
    if (!TSqlConnection::IsDamage(code)) {
        m_failureText = TZelvarDataModule::ConnectFailureText(QStringLiteral("(Main Database)"), file,
                                                              problem, code, m_host.FatalEnding);
        m_host.ShowError(m_failureText);
        return false;
    }

    // Every standard database is made from the template: one without tables is damaged,
    // and so is one that fails SQLite's check. The user may have it kept aside and a new
    // one made; nothing of it is deleted.
    const QFileInfo info(file);
    // For "zelvar2.mdb" the parts passed are "zelvar2 damaged" and ".mdb". The name is chosen
    // before the question because its text shows it.
    const QString aside = TZelvarDataModule::FreeFileName(
        info.absolutePath(), info.completeBaseName() + QStringLiteral(" damaged"),
        QLatin1Char('.') + info.suffix());
    m_failureText =
        QStringLiteral("The standard database is damaged:\r\rFile: %1\rReason: %2\r\r"
                       "It holds the values the tag editors remember, your linked applications and "
                       "word replacements. Zelvar can keep it aside as\r\r%3\r\r"
                       "and make a new, empty one from its template. Either way nothing in it is "
                       "changed or deleted.")
            .arg(QDir::toNativeSeparators(file), problem, QDir::toNativeSeparators(aside));
    const QStringList buttons{QStringLiteral("Keep Aside and Make New"), QStringLiteral("Quit")};
    // Taken before the question, which may stay open for a long time; keepAside compares it with
    // the file found after the answer.
    const TFileIdentity asked = TFileIdentity::Of(file);
    // The answer is the index of the button, so anything but 0 leaves the file alone. No further
    // message follows, as the question already gave the reason, and m_failureText keeps it for
    // FailureText.
    if (m_host.AskChoice(m_failureText, buttons, 1) != 0)
        return false;
    if (const QString why = keepAside(file, aside, asked); !why.isEmpty()) {
        m_failureText = TZelvarDataModule::ConnectFailureText(QStringLiteral("(Main Database)"), file, why, 0,
                                                              m_host.FatalEnding);
        m_host.ShowError(m_failureText);
        return false;
    }
    Log(QStringLiteral("The damaged %1 was kept aside as %2").arg(file, aside), LogLevel::Info);
    // Needed even after success: keepAside also returns empty when another program replaced the
    // file, and that file has not been checked here yet.
    if (const QString again = openProblem(file); !again.isEmpty()) {
        m_connection.Close();
        m_failureText = TZelvarDataModule::ConnectFailureText(
            QStringLiteral("(Main Database)"), file, again, m_connection.LastErrorCode(), m_host.FatalEnding);
        m_host.ShowError(m_failureText);
        return false;
    }
    // The question's text was stored here; an open database must not report a failure.
    m_failureText.clear();
    return true;
}

// The order is look, check, then write, so a file found damaged can be kept aside as it was. The
// connection may still be open when a reason is returned, and closing it is left to connect.
QString TStandardDatabaseDataModule::openProblem(const QString &file)
{
    // Checked before anything is written: the journal mode is the first change.
    if (!m_connection.Open(file, TSqlConnection::TContent::Tables, TSqlConnection::TUse::CheckFirst))
        return m_connection.LastError();
    // A file this user may not write is refused as that, never taken for damaged on a look alone.
    if (m_connection.IsLookOnly() && !m_connection.BeginWriting())
        return m_connection.LastError();
    if (const QString problem = m_connection.QuickCheck(); !problem.isEmpty())
        return problem;
    if (!m_connection.BeginWriting())
        return m_connection.LastError();
    return QString();
}

// The temporary file lies in the database's own folder because a rename cannot cross file systems.
// On every return before the rename its auto-remove is still on, so it disappears with the object.
QString TStandardDatabaseDataModule::remakeFromTemplate(const QString &file)
{
    // Made beside it and renamed over it in one step, so no reader ever meets half a file.
    QTemporaryFile made(file + QStringLiteral(".XXXXXX"));
    QFile source(m_host.templatePath(TemplateFileName));
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    if (!made.open())
        return made.errorString();
    const QByteArray bytes = source.readAll();
    // The flush hands Qt's buffer to the system before the rename; otherwise the file could appear
    // under its final name with its end missing.
    if (made.write(bytes) != bytes.size() || !made.flush())
        return made.errorString();
    // QTemporaryFile creates files that only the owner can read. The mode becomes 0644 before the
    // rename, so the database never shows up with the narrower one.
    made.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Only while it is still empty: another program may have made it again meanwhile.
    const TFolderTurn turn(QFileInfo(file).absolutePath());
    // A file with content counts as success, and connect goes on to open it. QFileInfo also gives
    // size 0 for a missing file, so one deleted meanwhile is made again too.
    if (QFileInfo(file).size() != 0)
        return QString();
    if (std::rename(QFile::encodeName(made.fileName()).constData(), QFile::encodeName(file).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // The temporary name is gone after the rename, so nothing is left for the destructor to
    // remove.
    made.setAutoRemove(false);
    return QString();
}

// Moves the database and its journal files to the new name, then copies the template to the freed
// one. The connection must be closed before the call, as connect does; an open one would go on
// using the renamed file.
QString TStandardDatabaseDataModule::keepAside(const QString &file, const QString &aside,
                                               const TFileIdentity &asked)
{
    // Another program that asked at the same time may have done it already: then the
    // file here is its new one.
    const TFolderTurn turn(QFileInfo(file).absolutePath());
    // Any difference in inode, size or modification time means this is no longer the file the user
    // was asked about, so it is not touched.
    if (TFileIdentity::Of(file) != asked)
        return QString();
    // Its journal files go with it: left here they would be read into the new database.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        // SQLite finds a journal by the database's full name plus the suffix. "zelvar2.mdb-wal"
        // therefore becomes "zelvar2 damaged.mdb-wal", and the kept file can still be opened
        // together with its journal changes.
        const QString from = file + QLatin1String(suffix);
        if (!QFileInfo(from).exists())
            continue;
        if (std::rename(QFile::encodeName(from).constData(),
                        QFile::encodeName(aside + QLatin1String(suffix)).constData()) != 0)
            return QStringLiteral("it could not be kept aside as %1: %2")
                .arg(QDir::toNativeSeparators(aside + QLatin1String(suffix)),
                     QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile source(m_host.templatePath(TemplateFileName));
    // QFile::copy never overwrites: it fails if a file has appeared at the name since the rename.
    if (!source.copy(file))
        return QStringLiteral("a new one could not be made from the template %1: %2")
            .arg(QDir::toNativeSeparators(source.fileName()), source.errorString());
    // QFile::copy takes over the template's permissions, so a template installed read-only would
    // give a database that cannot be written.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return QString();
}

TStandardDatabaseDataModule::~TStandardDatabaseDataModule()
{
    m_connection.Close();
}

// m_upgradeOk ends true only if the upgrade reported success, the version read afterwards is the
// current one and the base script went through. The later steps can only turn it to false. With
// the version current, the script runs even after an upgrade that reported failure.
void TStandardDatabaseDataModule::upgradeStandardDatabase()
{
    TUpgradeStandardDataModule upgrade(m_connection, m_host);
    m_upgradeOk = upgrade.UpgradeStandardDatabase();
    // A version that could not be read is an empty optional, which equals no version and so takes
    // the branch for an outdated database.
    if (upgrade.ReadVersion(m_connection) == std::optional<QString>(TUpgradeStandardDataModule::CurrentVersion)) {
        QString error;
        // This runs at each start on a current database, so the script has to tolerate tables that
        // already exist.
        if (!DatabaseSchema::Apply(m_connection, DatabaseSchema::StandardBaseScript(), &error)) {
            Log(QStringLiteral("Checking the standard tables failed: ") + error, LogLevel::Error);
            m_upgradeOk = false;
        }
    } else {
        Log(QStringLiteral("The standard database stays at version \"%1\"")
                .arg(upgrade.ReadVersion(m_connection).value_or(QString())),
            LogLevel::Error);
        m_upgradeOk = false;
    }
}

// OR IGNORE lets the statement succeed without inserting when a uniqueness rule is violated, so
// true does not tell whether a row was added.
bool TStandardDatabaseDataModule::AddLookupValue(TLookupTable table, const QString &value)
{
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO %1 (content) VALUES (?)").arg(TableName(table));
    if (m_connection.Exec(sql, {value}))
        return true;
    Log(QStringLiteral("AddLookupValue %1: %2").arg(TableName(table), m_connection.LastError()), LogLevel::Error);
    return false;
}

bool TStandardDatabaseDataModule::ReadLookupValues(TLookupTable table, QStringList &list)
{
    // Cleared before the query, so a failed read leaves an empty list and not the values of an
    // earlier call.
    list.clear();
    QSqlQuery query = m_connection.NewQuery();
    if (!m_connection.Run(query, QStringLiteral("SELECT content FROM %1 ORDER BY content").arg(TableName(table)))) {
        Log(QStringLiteral("Reading %1: %2").arg(TableName(table), m_connection.LastError()), LogLevel::Error);
        return false;
    }
    while (query.next())
        list << query.value(0).toString();
    return true;
}

bool TStandardDatabaseDataModule::GetGenresText(QString &text)
{
    text.clear();
    QStringList genres;
    if (!GetGenres(genres))
        return false;
    QString joined = genres.join(QStringLiteral("\r\n"));
    qsizetype end = joined.size();
    // Cuts characters up to code 32 (blank, tab, CR, LF) from the end only. "Pop\r\nRock " has 10
    // characters and is cut to 9; the line break between the genres stays. The test for end > 0
    // covers a table without genres.
    while (end > 0 && joined.at(end - 1).unicode() <= 32)
        --end;
    joined.truncate(end);
    text = joined;
    return true;
}

bool TStandardDatabaseDataModule::GetPictureExcludeWords(QStringList &words)
{
    words.clear();
    QSqlQuery query = m_connection.NewQuery();
    if (!m_connection.Run(query, QStringLiteral("SELECT ExcludeString FROM tblDBPicsExclude ORDER BY Exclude_ID LIMIT 1"))) {
        Log(QStringLiteral("Reading the picture exclude words: ") + m_connection.LastError(), LogLevel::Error);
        return false;
    }
    // No row means that no words were stored, which is success with an empty list.
    if (!query.next())
        return true;
    const QString stored = query.value(0).toString();
    if (stored.isEmpty())
        return true;
    // "cover;back;" gives "cover", "back" and an empty piece that is dropped below. Text without
    // the closing ';' keeps its last word.
    words = stored.split(QLatin1Char(';'));
    // Every word ends in ';', so the last piece is the empty rest after it.
    if (words.last().isEmpty())
        words.removeLast();
    return true;
}

bool TStandardDatabaseDataModule::SetPictureExcludeWords(const QStringList &words)
{
    QString stored = QStringLiteral(""); // never NULL: the column is NOT NULL
    // A word must not contain ';' itself: "a;b" would be read back as two words.
    for (const QString &word : words)
        stored += word + QLatin1Char(';');
    TSqlTransaction transaction(m_connection);
    // Each step runs only if the one before succeeded, and the commit comes last. If a statement
    // fails, the transaction's destructor undoes the DELETE, so the old words stay. That happens
    // after the log line, which therefore still finds the failed statement's reason in LastError.
    const bool ok = transaction.Started() && m_connection.Exec(QStringLiteral("DELETE FROM tblDBPicsExclude"))
                    && m_connection.Exec(QStringLiteral("INSERT INTO tblDBPicsExclude (ExcludeString) VALUES (?)"), {stored})
                    && transaction.Commit();
    if (!ok)
        Log(QStringLiteral("Writing the picture exclude words: ") + m_connection.LastError(), LogLevel::Error);
    return ok;
}
