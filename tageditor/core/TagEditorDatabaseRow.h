#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class TMP3Object;
class TSqlConnection;

// The library row of a file that is missing on disk, as the tag editor reads it
// in database mode: the tag columns of tblDetail and its length, size and bit
// rate, read by a bound id.
class TTagEditorDatabaseRow {
public:
    // False when the library has no row of that id or cannot be read; the reason is
    // in LastError then.
    bool Read(TSqlConnection &db, int id);
    bool IsRead() const { return m_read; }
    QString LastError() const { return m_lastError; }

    // "" for a NULL or a column not read.
    QString Text(const char *column) const;
    int Number(const char *column) const;

    // "n/m": n and m as whole numbers (0 for anything else); without "/", the whole
    // text and 0; then a first number other than 0 with a second of 0 gives both
    // the first.
    static void ParseNumberPair(const QString &text, int &first, int &second);

    // The row's values as ID3v2 frames of the tag: the text fields, years, rating,
    // track and disc, and the ordinary, preference, situation and tempo comments,
    // so that a side file built on it keeps what the template does not show.
    void BuildTag(TMP3Object &tag) const;

private:
    QHash<QString, QVariant> m_values;
    QString m_lastError;
    bool m_read = false;
};
