#pragma once

#include "database/core/SqlStatement.h"

#include <QString>

#include <array>
#include <stdexcept>

// One condition of a search: a text pattern ("Is not" when Expr is 1), or a
// number, length or BPM compared by the operator code, with a second value for
// "between".
struct TSQLArgument {
    TSQLArgument() = default;
    explicit TSQLArgument(QString name) : Name(std::move(name)) {}

    qint32 Expr = 0;
    QString Name;
    QString Value;
    QString Value2;
    // "0" none, "1" =, "2" >, "3" <, "4" >=, "5" <=, "6" <>, "7" between.
    QString Operator;

    bool operator==(const TSQLArgument &) const = default;
};

// A value that the search cannot use: a number field holding no number, a length
// that is no "HH:MM:SS". Message() is the text for the user.
class EQueryValueError : public std::runtime_error {
public:
    explicit EQueryValueError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// A query template that cannot be written (bad name, folder not writable).
class EQueryTemplateError : public std::runtime_error {
public:
    explicit EQueryTemplateError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// The query builder of the search: 37 condition slots turned into the statements
// that fill the database list, one on the standard record query and one on the
// subtrack search, every value bound. It also writes the slots into a query
// template file (root "template", id "#Zelvar2_dbq") and reads them back.
class TSQLManager {
public:
    enum Slot : int {
        Library,
        Volume,
        Artist,
        FeaturedArtist,
        Title,
        Subtitle,
        Remix,
        Album,
        Composer,
        Lyricist,
        RecYear,
        RelYear,
        Rating,
        Bpm,
        Genre,
        Mood,
        Preference,
        Situation,
        Tempo,
        Path,
        FileName,
        Bitrate,
        Frequency,
        SongLength,
        FileSize,
        OrgArtist,
        OrgTitle,
        OrgLyricist,
        OrgYear,
        Publisher,
        BandOrch,
        Comment,
        Language,
        PartOfSeries,
        VbrCbr,
        ReleaseType,
        Quality,
        SlotCount
    };

    TSQLManager();

    // "AND" or "OR" (any case); anything else counts as "AND".
    void SetCombinator(const QString &combinator);
    QString Combinator() const { return m_combinator; }
    void SetExact(bool exact) { m_exact = exact; }
    bool Exact() const { return m_exact; }
    void SetMixed(bool mixed) { m_mixed = mixed; }
    bool Mixed() const { return m_mixed; }
    // Unit of the file-size values: 0 bytes, 1 KB, 2 MB, 3 GB; others count as 1.
    void SetSizeFormat(int format);
    int SizeFormat() const { return m_sizeFormat; }
    // The version attribute of the last loaded template.
    int Version = 0;

    std::array<TSQLArgument, SlotCount> Conditions;
    TSQLArgument &Condition(Slot slot) { return Conditions[std::size_t(slot)]; }
    const TSQLArgument &Condition(Slot slot) const { return Conditions[std::size_t(slot)]; }
    // The slot of that name; -1 for none.
    static int SlotOf(const QString &name);

    // "" for code 0, a code that does not parse or one outside 0 to 7.
    static QString GetOperatorText(const QString &code);

    // The statements; empty when no condition applies. Throw EQueryValueError
    // when a slot that is used holds a value of the wrong kind.
    TSqlStatement BuildDetailSQL() const;
    TSqlStatement BuildSubtrackSQL() const;

    // Writes the template into the folder (created when missing) and returns the
    // file's full name: the name with characters a file name cannot hold made "_"
    // and its extension made ".xml". Throws EQueryTemplateError.
    QString SaveQueryTemplate(const QString &folder, const QString &name) const;
    // The template file's bytes, name as given.
    QByteArray QueryTemplateBytes(const QString &name) const;
    // The template file name SaveQueryTemplate writes; throws EQueryTemplateError
    // for a name that gives no file inside the folder.
    static QString QueryTemplateFileName(const QString &folder, const QString &name);

    // Reads a template into the flags and the slots it names. A file that cannot
    // be read, or has no version, is reported to the user and changes nothing.
    bool LoadQueryTemplate(const QString &fileName);
    bool LoadQueryTemplateBytes(const QByteArray &bytes, const QString &sourceName = QString());

    // The statements of a stored template: the subtrack statement only when the
    // template searches subtracks (else empty). False, both empty, when the
    // template cannot be read or holds an unusable value (reported to the user).
    static bool BuildQueriesFromTemplate(const QString &templateFile, TSqlStatement &detail,
                                         TSqlStatement &subtrack);

private:
    TSqlCondition buildCondition(bool subtracks) const;

    bool m_exact = false;
    bool m_mixed = false;
    QString m_combinator = QStringLiteral("AND");
    int m_sizeFormat = 1;
};
