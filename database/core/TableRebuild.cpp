/*
 * Works on the CREATE TABLE text that SQLite keeps in sqlite_master. ChangeColumnTypes gives
 * ChangeColumns a function that edits one item; ChangeColumns reads the text, has DefinitionItems
 * cut it up, lets the function rewrite the chosen items and passes them, joined again, to Rebuild.
 * Rebuild does the writing: it saves what dropping the table would lose, then creates, copies,
 * drops, renames and restores. No transaction is opened here, so after a false return the work may
 * be half done, even with the old table gone, until the caller rolls back.
 */
#include "TableRebuild.h"

#include "SqlConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Doubling the inner quotes keeps the name one identifier inside an SQL text: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The end of a quoted part that starts at `start`, just past its closing mark.
qsizetype skipQuoted(const QString &text, qsizetype start)
{
    // The opening mark decides the closing one. For 'it''s' starting at 0, the pair at 3 and 4 is
    // stepped over and the mark at 6 ends the part, so 7 is returned. Brackets have no doubled
    // form, so the first ] ends them. An unclosed part runs to the end of the text, which lets
    // callers go on without a check.
    const QChar open = text.at(start);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    qsizetype i = start + 1;
    while (i < text.size()) {
        if (text.at(i) == close) {
            // A doubled quote stands for itself.
            if (close != QLatin1Char(']') && i + 1 < text.size() && text.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

// Past a comment starting at i, or i itself when none starts there.
qsizetype skipComment(const QString &text, qsizetype i)
{
    // Only for positions outside quoted parts: DefinitionItems jumps over those whole, so a --
    // inside a quoted default is never taken for a comment. An unclosed comment reaches to the end
    // of the text.
    if (text.mid(i, 2) == QLatin1String("--")) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? text.size() : end + 1;
    }
    if (text.mid(i, 2) == QLatin1String("/*")) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? text.size() : end + 2;
    }
    return i;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The end of the first token of an item (a column name or a keyword).
qsizetype nameEnd(const QString &item)
{
    if (item.isEmpty())
        return 0;
    // A quoted name may hold spaces or parentheses, so it ends at its closing mark. A bare one
    // also ends at a parenthesis, which makes UNIQUE(a) give UNIQUE.
    if (isQuote(item.at(0)))
        return skipQuoted(item, 0);
    qsizetype i = 0;
    while (i < item.size() && !item.at(i).isSpace() && item.at(i) != QLatin1Char('('))
        ++i;
    return i;
}

// The words that end a declared type in WithType. A keyword missing here would be taken for part
// of the type and lost when the type is replaced.
const QStringList &constraintKeywords()
{
    static const QStringList words = {
        QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("NOT"),
        QStringLiteral("NULL"),       QStringLiteral("UNIQUE"),  QStringLiteral("CHECK"),
        QStringLiteral("DEFAULT"),    QStringLiteral("COLLATE"), QStringLiteral("REFERENCES"),
        QStringLiteral("GENERATED"),  QStringLiteral("AS")};
    return words;
}

} // namespace

// Splits only at commas outside inner parentheses, quotes and comments: from "CREATE TABLE t (a
// DECIMAL(10,2), b TEXT, UNIQUE (a, b))" come "a DECIMAL(10,2)", "b TEXT" and "UNIQUE (a, b)". A
// text without an opening parenthesis gives an empty list, which ChangeColumns reads as a table
// that does not exist. What follows the closing parenthesis is not returned.
QStringList TableRebuild::DefinitionItems(const QString &createSql)
{
    QStringList items;
    qsizetype i = 0;
    // The opening parenthesis of the definitions, past a possibly quoted table name.
    while (i < createSql.size() && createSql.at(i) != QLatin1Char('(')) {
        i = isQuote(createSql.at(i)) ? skipQuoted(createSql, i) : i + 1;
    }
    if (i >= createSql.size())
        return items;
    ++i;
    int depth = 0;
    QString current;
    while (i < createSql.size()) {
        const QChar c = createSql.at(i);
        const qsizetype afterComment = skipComment(createSql, i);
        if (afterComment != i) {
            // The space keeps the words on both sides of the comment apart. The comment itself
            // must go, because WithType folds line breaks into spaces and a kept -- would then
            // swallow the rest of the definition.
            current += QLatin1Char(' ');
            i = afterComment;
            continue;
        }
        if (isQuote(c)) {
            const qsizetype end = skipQuoted(createSql, i);
            current += createSql.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // A closing parenthesis at depth 0 is the one that matches the opening of the
            // definitions, so the list ends here.
            if (depth == 0)
                break;
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

QString TableRebuild::ColumnName(const QString &item)
{
    const QString text = item.trimmed();
    const qsizetype end = nameEnd(text);
    QString name = text.left(end);
    // Tested before the keywords: a quoted "check" is a column name, while a bare CHECK opens a
    // table constraint.
    if (!name.isEmpty() && isQuote(name.at(0)))
        return name.mid(1, name.size() - 2);
    static const QStringList tableConstraints = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                                 QStringLiteral("UNIQUE"), QStringLiteral("CHECK"),
                                                 QStringLiteral("FOREIGN")};
    if (tableConstraints.contains(name, Qt::CaseInsensitive))
        return QString();
    return name;
}

// Keeps the name, skips the old type and appends what is left. With the type INTEGER, "name
// TEXT(8) NOT NULL COLLATE NOCASE" has its type skipped up to NOT; the rest loses NOT NULL, and
// the result is "name INTEGER COLLATE NOCASE".
QString TableRebuild::WithType(const QString &item, const QString &type)
{
    const QString text = item.trimmed();
    const qsizetype end = nameEnd(text);
    qsizetype i = end;
    // The declared type runs up to the first constraint keyword.
    while (i < text.size()) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        // A length such as (10,2) belongs to the type and is skipped with it.
        if (text.at(i) == QLatin1Char('(')) {
            const qsizetype close = text.indexOf(QLatin1Char(')'), i);
            i = close < 0 ? text.size() : close + 1;
            continue;
        }
        qsizetype wordEnd = i;
        while (wordEnd < text.size() && isWordChar(text.at(wordEnd)))
            ++wordEnd;
        // A character that can start no word, such as a quote or a comma, also ends the type;
        // without that test the loop would stay at the same place for ever.
        if (wordEnd == i || constraintKeywords().contains(text.mid(i, wordEnd - i), Qt::CaseInsensitive))
            break;
        i = wordEnd;
    }
    static const QRegularExpression notNull(QStringLiteral("\\bNOT\\s+NULL\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString rest = text.mid(i);
    rest.remove(notNull);
    rest = rest.simplified();
    QString result = text.left(end) + QLatin1Char(' ') + type;
    if (!rest.isEmpty())
        result += QLatin1Char(' ') + rest;
    return result;
}

bool TableRebuild::Rebuild(TSqlConnection &connection, const QString &table, const QString &definition,
                           QString &error)
{
    auto fail = [&connection, &error]() {
        error = connection.LastError();
        return false;
    };
    const QStringList oldColumns = connection.ColumnNames(table);
    // Read before anything is written, so an unknown table is reported with the database
    // untouched.
    if (oldColumns.isEmpty()) {
        error = QStringLiteral("The table %1 does not exist.").arg(table);
        return false;
    }

    // Dropping the table drops its indexes and triggers with it.
    QStringList dependents;
    {
        // The SQL of the dependents must be read before the drop. Indexes that SQLite makes itself
        // for UNIQUE or PRIMARY KEY have a null sql and come back with the new definition, so they
        // are left out. Sorting by type puts indexes ahead of triggers. The block ends the query
        // early, since SQLite refuses to drop a table while a statement still reads.
        QSqlQuery query = connection.NewQuery();
        if (!connection.Run(query,
                            QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                           "AND tbl_name=? COLLATE NOCASE AND sql IS NOT NULL ORDER BY type"),
                            {table}))
            return fail();
        while (query.next())
            dependents << query.value(0).toString();
    }
    QVariant counter;
    // SQLite makes sqlite_sequence only with the first AUTOINCREMENT table, and asking for it
    // earlier would be an error. A table without a row there leaves counter invalid, and the
    // restoring below is skipped.
    if (connection.TableExists(QStringLiteral("sqlite_sequence"))) {
        bool ok = false;
        counter = connection.Scalar(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=? COLLATE NOCASE"), {table}, &ok);
        if (!ok)
            return fail();
    }

    const QString temporary = QStringLiteral("zv_rebuild_") + table;
    // Clears a leftover of the same name first. The two-argument arg fills both places in one
    // pass, so a %1 inside the definition stays as it is.
    if (!connection.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(temporary)) ||
        !connection.Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(temporary), definition)))
        return fail();

    QStringList targets;
    QStringList sources;
    // Pairs the columns by name without regard to case, so their order may differ between the two
    // tables. A column only in the new table gets its default or null, and one only in the old
    // table is not copied.
    for (const QString &column : connection.ColumnNames(temporary)) {
        for (const QString &old : oldColumns) {
            if (old.compare(column, Qt::CaseInsensitive) == 0) {
                targets << quoted(column);
                sources << quoted(old);
                break;
            }
        }
    }
    if (!targets.isEmpty() && !connection.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                                                   .arg(quoted(temporary), targets.join(QLatin1Char(',')),
                                                        sources.join(QLatin1Char(',')), quoted(table))))
        return fail();
    if (!connection.Exec(QStringLiteral("DROP TABLE ") + quoted(table)) ||
        !connection.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temporary), quoted(table))))
        return fail();
    // Only now, after the rename, does the name these statements refer to belong to the new table.
    // Triggers made after the copy also cannot fire for the copied rows.
    for (const QString &dependent : dependents) {
        if (!connection.Exec(dependent))
            return fail();
    }

    // Ids of deleted rows are never handed out again.
    if (counter.isValid() && !counter.isNull()) {
        bool ok = false;
        // No NOCASE is needed here, as the rename gave the table exactly this spelling. If the
        // saved counter was 50 and the copied rows end at 42, the row is raised to 50; the seq<?
        // condition keeps a higher value. Without a row, one is inserted.
        const QVariant now =
            connection.Scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"), {table}, &ok);
        if (!ok)
            return fail();
        const bool written =
            now.isValid()
                ? connection.Exec(QStringLiteral("UPDATE sqlite_sequence SET seq=? WHERE name=? AND seq<?"),
                                  {counter, table, counter})
                : connection.Exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                                  {table, counter});
        if (!written)
            return fail();
    }
    return true;
}

// The old default is cut out wherever it stands and the new one goes to the end, as SQLite takes
// column constraints in any order: "a TEXT DEFAULT 'x y' COLLATE NOCASE" with 0 becomes "a TEXT
// COLLATE NOCASE DEFAULT 0". The quoted form is tried first, since the plain-word form would stop
// at the space and leave y' behind.
QString TableRebuild::WithDefault(const QString &item, const QString &literal)
{
    // A default is a quoted text, a number or a word; quoted texts may hold spaces.
    static const QRegularExpression existing(
        QStringLiteral("\\s+DEFAULT\\s+('(?:[^']|'')*'|\\([^)]*\\)|[^\\s,]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = item.trimmed();
    result.remove(existing);
    return result + QStringLiteral(" DEFAULT ") + literal;
}

bool TableRebuild::ChangeColumns(TSqlConnection &connection, const QString &table, const QStringList &columns,
                                 const std::function<QString(const QString &item)> &change, QString &error)
{
    bool ok = false;
    const QString createSql =
        connection
            .Scalar(
                QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                {table}, &ok)
            .toString();
    // Only a failed query ends here. A missing table gives no row, hence an empty text and no
    // items, and is reported below.
    if (!ok) {
        error = connection.LastError();
        return false;
    }
    QStringList items = DefinitionItems(createSql);
    if (items.isEmpty()) {
        error = QStringLiteral("The table %1 does not exist.").arg(table);
        return false;
    }
    for (const QString &column : columns) {
        bool found = false;
        for (QString &item : items) {
            if (ColumnName(item).compare(column, Qt::CaseInsensitive) == 0) {
                // change must keep the column's name: Rebuild pairs old and new columns by name
                // and would not copy the values of a renamed one. A column listed twice is passed
                // through change twice.
                item = change(item);
                found = true;
                break;
            }
        }
        // All columns are looked up before Rebuild runs, so a wrong name leaves the database
        // untouched.
        if (!found) {
            error = QStringLiteral("The table %1 has no column %2.").arg(table, column);
            return false;
        }
    }
    return Rebuild(connection, table, items.join(QStringLiteral(",\n  ")), error);
}

bool TableRebuild::ChangeColumnTypes(TSqlConnection &connection, const QString &table,
                                     const QList<QPair<QString, QString>> &columnTypes, QString &error)
{
    QStringList columns;
    for (const auto &[column, type] : columnTypes)
        columns << column;
    // Capturing columnTypes by reference is enough, because ChangeColumns calls the function only
    // before it returns. If a column is listed with two types, the first pair wins.
    return ChangeColumns(
        connection, table, columns,
        [&columnTypes](const QString &item) {
            for (const auto &[column, type] : columnTypes)
                if (ColumnName(item).compare(column, Qt::CaseInsensitive) == 0)
                    return WithType(item, type);
            return item;
        },
        error);
}
