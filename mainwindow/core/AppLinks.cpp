/*
 * Stores the user's external programs in tblAppLinks and turns a link's parameter text into
 * argument lists for a set of files. The reading functions share linkOf, and WriteLinks replaces
 * the whole table inside one transaction. Launches picks one of three modes by the placeholder it
 * finds and leaves the last mode to FirstFileLaunch. Nothing is started here; the callers get
 * plain lists of arguments.
 */
#include "AppLinks.h"

#include "database/core/SqlConnection.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace AppLinks {

namespace {

const QString kWaFiles = QStringLiteral("%wafiles%");
const QString kFiles = QStringLiteral("%files%");

// Reads by position, so both SELECT statements must keep the column order name, path, parameters,
// id, default mark.
TAppLink linkOf(const QSqlQuery &query)
{
    TAppLink link;
    link.Name = query.value(0).toString();
    link.Program = query.value(1).toString();
    link.Parameters = query.value(2).toString();
    link.Id = query.value(3).toInt();
    link.IsDefault = query.value(4).toInt() == 1;
    return link;
}

} // namespace

QList<TAppLink> ReadLinks(TSqlConnection &connection)
{
    QList<TAppLink> links;
    ReadLinks(connection, links, nullptr);
    return links;
}

// The list is emptied first, so after a failure it holds no links from before.
bool ReadLinks(TSqlConnection &connection, QList<TAppLink> &links, QString *error)
{
    links.clear();
    QSqlQuery query = connection.NewQuery();
    if (!connection.Run(
            query,
            QStringLiteral("SELECT appname, apppath, appparams, app_id, isdefault FROM tblAppLinks"))) {
        if (error)
            *error = connection.LastError();
        return false;
    }
    while (query.next())
        links << linkOf(query);
    return true;
}

bool WriteLinks(TSqlConnection &connection, const QList<TAppLink> &links, QString *error)
{
    // Takes the reason as a value and returns false, so that every failing step can leave in one
    // statement. Leaving before Commit is what gives up the transaction.
    const auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    TSqlAtomic atomic(connection);
    if (!atomic.Started())
        return failed(connection.LastError());
    // The delete and the inserts share the transaction, since a failed insert would otherwise
    // leave the table empty or half filled.
    if (!connection.Exec(QStringLiteral("DELETE FROM tblAppLinks")))
        return failed(connection.LastError());
    // One statement prepared for every row.
    QSqlQuery insert = connection.NewQuery();
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO tblAppLinks (AppName, AppPath, AppParams, isdefault) VALUES (?, ?, ?, ?)")))
        return failed(insert.lastError().text());
    // Empty texts go in as '', never NULL.
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    for (const TAppLink &link : links) {
        insert.bindValue(0, text(link.Name));
        insert.bindValue(1, text(link.Program));
        insert.bindValue(2, text(link.Parameters));
        insert.bindValue(3, link.IsDefault ? 1 : 0);
        if (!insert.exec())
            return failed(insert.lastError().text());
    }
    // Releases the prepared statement before the commit, which a statement still in use could hold
    // up.
    insert.finish();
    if (!atomic.Commit())
        return failed(connection.LastError());
    return true;
}

// Takes the first row when several are marked. On false the caller's link is left as it was.
bool ReadDefaultLink(TSqlConnection &connection, TAppLink &link)
{
    QSqlQuery query = connection.NewQuery();
    if (!connection.Run(query, QStringLiteral("SELECT appname, apppath, appparams, app_id, isdefault FROM "
                                              "tblAppLinks WHERE isdefault = 1")) ||
        !query.next())
        return false;
    link = linkOf(query);
    return true;
}

QString MakeHint(const TAppLink &link)
{
    return link.Program + QLatin1Char('|') + link.Parameters;
}

void SplitHint(const QString &hint, QString &program, QString &parameters)
{
    // Only the first bar divides, so the parameters may hold more of them: "player|-a|b" gives
    // "player" and "-a|b". Without a bar the whole hint is the program.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    program = bar < 0 ? hint : hint.left(bar);
    parameters = bar < 0 ? QString() : hint.mid(bar + 1);
}

QList<QStringList> Launches(const QString &parameters, const QStringList &files)
{
    const QStringList arguments = QProcess::splitCommand(parameters);
    QList<QStringList> launches;
    // This test comes first, so in a text with both placeholders "%files%" stays as written. An
    // empty file list gives no launch at all here.
    if (parameters.contains(kWaFiles)) {
        for (const QString &file : files) {
            QStringList launch;
            for (QString argument : arguments)
                launch << argument.replace(kWaFiles, file);
            launches << launch;
        }
        return launches;
    }
    // With the files a and b, "-x in=%files%" becomes "-x", "in=a", "in=b". With no files the
    // argument holding the placeholder drops out, but one launch remains.
    if (parameters.contains(kFiles)) {
        QStringList launch;
        for (const QString &argument : arguments) {
            if (!argument.contains(kFiles)) {
                launch << argument;
                continue;
            }
            for (const QString &file : files)
                launch << QString(argument).replace(kFiles, file);
        }
        return {launch};
    }
    // value(0) gives an empty text for an empty list, and both placeholders then become empty.
    return {FirstFileLaunch(parameters, files.value(0))};
}

QStringList FirstFileLaunch(const QString &parameters, const QString &first)
{
    const QStringList arguments = QProcess::splitCommand(parameters);
    QString folder;
    QString name;
    if (!first.isEmpty()) {
        const QFileInfo info(first);
        name = info.fileName();
        folder = info.path();
        // Stops at one character so that the root folder stays "/".
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
    }
    // One pass, so that a name holding a placeholder's text stays as it is.
    static const QRegularExpression placeholder(QStringLiteral("%(filename|directory)%"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList launch;
    // at marks the end of the last match, so the text between matches is copied unchanged. For
    // "/music/a.mp3", "in=%directory%/%filename%" becomes "in=/music/a.mp3".
    for (const QString &argument : arguments) {
        QString out;
        qsizetype at = 0;
        for (auto it = placeholder.globalMatch(argument); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += argument.mid(at, match.capturedStart() - at);
            out += match.captured(1).compare(QStringLiteral("filename"), Qt::CaseInsensitive) == 0 ? name
                                                                                                   : folder;
            at = match.capturedEnd();
        }
        launch << out + argument.mid(at);
    }
    return launch;
}

} // namespace AppLinks
