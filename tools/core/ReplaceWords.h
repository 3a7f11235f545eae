#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class TSqlConnection;

// The capitalizer's word pairs as the standard database's "tblReplaceWords" and the
// word replacer's import and export files hold them.
struct TWordPair {
    QString Original;
    QString Replacement;
    bool operator==(const TWordPair &other) const = default;
};

namespace ReplaceWords {

// Every pair in table order; false with the reason when the table cannot be read.
bool Read(TSqlConnection &connection, QList<TWordPair> &pairs, QString *error);
// Replaces every pair by these, in order; all of them or, on a failure, the old
// ones untouched.
bool Write(TSqlConnection &connection, const QList<TWordPair> &pairs, QString *error);

// Two lines a pair, original then replacement, in UTF-8.
QByteArray ExportText(const QList<TWordPair> &pairs);
// The lines taken two at a time; a last line without its partner is dropped. UTF-8,
// or Windows-1252 when the bytes are no valid UTF-8.
QList<TWordPair> ImportText(const QByteArray &bytes);

// The files; false with the reason when they cannot be read or written (a file
// that cannot be written completely keeps its old content).
bool ExportFile(const QString &path, const QList<TWordPair> &pairs, QString *error);
bool ImportFile(const QString &path, QList<TWordPair> &pairs, QString *error);

} // namespace ReplaceWords
