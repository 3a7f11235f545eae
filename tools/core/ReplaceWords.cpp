/*
 * Moves word pairs between a database table, a plain text format and lists in memory. Read and
 * Write handle the table; ExportFile and ImportFile are thin wrappers that do the file access
 * around ExportText and ImportText. Order matters throughout: rows are inserted in list order and
 * read back by rowid, and the text format pairs lines purely by position. The functions that can
 * fail return false and pass the reason through replaceWordsFailed.
 */
#include "ReplaceWords.h"

#include "database/core/SqlConnection.h"
#include "platform/TextCodecs.h"

#include "platform/CheckedSaveFile.h"
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

namespace ReplaceWords {

namespace {

bool replaceWordsFailed(QString *error, const QString &reason)
{
    // Callers may pass null when they do not want the reason.
    if (error)
        *error = reason;
    return false;
}

// Empty texts are stored as '', never NULL.
QString replaceWordsText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

bool Read(TSqlConnection &connection, QList<TWordPair> &pairs, QString *error)
{
    pairs.clear();
    QSqlQuery query = connection.NewQuery();
    // Table order is the order the pairs were written in.
    if (!connection.Run(query,
                        QStringLiteral("SELECT Original, Replacement FROM tblReplaceWords ORDER BY rowid")))
        return replaceWordsFailed(error, connection.LastError());
    while (query.next())
        pairs << TWordPair{query.value(0).toString(), query.value(1).toString()};
    return true;
}

bool Write(TSqlConnection &connection, const QList<TWordPair> &pairs, QString *error)
{
    TSqlAtomic atomic(connection);
    if (!atomic.Started())
        return replaceWordsFailed(error, connection.LastError());
    if (!connection.Exec(QStringLiteral("DELETE FROM tblReplaceWords")))
        return replaceWordsFailed(error, connection.LastError());
    // insert is declared after atomic, so on an early return it is destroyed first and no
    // statement is left open when the uncommitted change is dropped.
    QSqlQuery insert = connection.NewQuery();
    if (!insert.prepare(QStringLiteral("INSERT INTO tblReplaceWords (Original, Replacement) VALUES (?, ?)")))
        return replaceWordsFailed(error, insert.lastError().text());
    for (const TWordPair &pair : pairs) {
        insert.bindValue(0, replaceWordsText(pair.Original));
        insert.bindValue(1, replaceWordsText(pair.Replacement));
        if (!insert.exec())
            return replaceWordsFailed(error, insert.lastError().text());
    }
    insert.finish();
    if (!atomic.Commit())
        return replaceWordsFailed(error, connection.LastError());
    return true;
}

QByteArray ExportText(const QList<TWordPair> &pairs)
{
    QByteArray out;
    for (const TWordPair &pair : pairs) {
        out += pair.Original.toUtf8();
        out += '\n';
        out += pair.Replacement.toUtf8();
        out += '\n';
    }
    return out;
}

QList<TWordPair> ImportText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a remainder
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError())
        text = TextCodecs::fromWindows1252(view);
    // "a\n\n" splits into "a", "" and "". Just one empty entry is removed below, so the pair with
    // an empty replacement survives.
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line break that ends the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<TWordPair> pairs;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        QString original = lines.at(i);
        QString replacement = lines.at(i + 1);
        // Files with CR LF line ends leave a CR on both texts after the split at LF.
        if (original.endsWith(QLatin1Char('\r')))
            original.chop(1);
        if (replacement.endsWith(QLatin1Char('\r')))
            replacement.chop(1);
        pairs << TWordPair{original, replacement};
    }
    return pairs;
}

bool ExportFile(const QString &path, const QList<TWordPair> &pairs, QString *error)
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ExportText(pairs)) < 0 || !file.commit())
        return replaceWordsFailed(error, QStringLiteral("Cannot write \"%1\": %2")
                                             .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

bool ImportFile(const QString &path, QList<TWordPair> &pairs, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return replaceWordsFailed(
            error,
            QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got and reports no failure itself, so the error state is asked.
    // pairs is assigned after this point and keeps its old content on failure.
    if (file.error() != QFileDevice::NoError)
        return replaceWordsFailed(
            error,
            QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    pairs = ImportText(bytes);
    return true;
}

} // namespace ReplaceWords
