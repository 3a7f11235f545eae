#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TSqlConnection;

// SQLite cannot change a column's type, nullability or default, nor drop a
// constraint, in place: the table is made anew under another name, its rows are
// copied over, and the new table takes the old one's name. Callers run this inside
// a transaction with foreign keys switched off and check them before committing.
// Table and column names are the callers' fixed identifiers.
namespace TableRebuild {

// The items between the outer parentheses of a CREATE TABLE text (column
// definitions and table constraints), split at the top-level commas.
QStringList DefinitionItems(const QString &createSql);

// The column an item defines; empty for a table constraint.
QString ColumnName(const QString &item);

// The item with its declared type replaced and its NOT NULL dropped; collation,
// default and references stay.
QString WithType(const QString &item, const QString &type);

// The item with its default set to the given SQL literal, replacing one it had.
QString WithDefault(const QString &item, const QString &literal);

// Replaces the table by one with the given definition items, copying every column
// that both share by name. The table's indexes and triggers are made again, and its
// AUTOINCREMENT counter never goes back.
bool Rebuild(TSqlConnection &connection, const QString &table, const QString &definition, QString &error);

// Rebuild with the items of the named columns passed through change, everything else
// as it is.
bool ChangeColumns(TSqlConnection &connection, const QString &table, const QStringList &columns,
                   const std::function<QString(const QString &item)> &change, QString &error);

// Rebuild with the types of the named columns changed, everything else as it is.
bool ChangeColumnTypes(TSqlConnection &connection, const QString &table,
                       const QList<QPair<QString, QString>> &columnTypes, QString &error);

} // namespace TableRebuild
