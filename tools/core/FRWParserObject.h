#pragma once

#include <QHash>
#include <QList>
#include <QString>

class TMP3Object;
struct TFRW_Template;

// One placeholder of the rename patterns ("%Artist%") with its value for the
// current file.
struct TFRWField {
    QString DisplayName; // in the active language; templates name fields by it
    QString Code;
    QString Value;
    QString EmptyText;
    int LimitLength = 0; // 0: no limit
};

// The 47 placeholders in their fixed order.
class TFRWParserObject {
public:
    static constexpr int kFieldCount = 47;

    // Display names are the "FRW Strings" texts 1 to 47 of the active language
    // file, the English names where it lacks them.
    TFRWParserObject();

    // The English display name of the placeholder at the index (0 to 46).
    static QString EnglishName(int index);

    const QList<TFRWField> &Fields() const { return m_fields; }

    void ClearValues();
    // Exact, case-sensitive; empty when no field has the name.
    QString CodeOfName(const QString &displayName) const;
    // By exact code; an unknown code is ignored or reads as empty.
    void SetValue(const QString &code, const QString &value);
    QString GetValue(const QString &code) const;
    void SetEmptyTextByName(const QString &displayName, const QString &text);
    void SetLimit(const QString &code, int length);
    // Track and CD numbers and totals count only when not "0" or "00".
    bool HasValue(const QString &code) const;
    void ApplyEmptyTexts();
    // One-digit track and CD numbers and totals get a leading "0".
    void PadNumbers();
    // Each code in the text, in any case, replaced by its value (cut to the
    // field's limit). One pass: a value is never searched for codes again.
    QString ReplaceAll(const QString &text) const;

private:
    TFRWField *fieldOfCode(const QString &code);
    const TFRWField *fieldOfCode(const QString &code) const;

    QList<TFRWField> m_fields;
    QHash<QString, int> m_indexOfCode;      // exact codes
    QHash<QString, int> m_indexOfLowerCode; // codes in lower case, for ReplaceAll
};

// Builds the new file and folder names of the rename from a template and the tags
// of one file.
class TParseObject {
public:
    TParseObject();

    TFRWParserObject &Parser() { return m_parser; }
    const TFRWParserObject &Parser() const { return m_parser; }

    // The 47 values from the loaded file object and the file's full name (its
    // folder and name parts); numbers padded when PadNumbers is set.
    void FillFromTag(const TMP3Object &audioFile, const QString &fileName);
    // The file name without extension from the template's file node.
    QString BuildFileName(const TFRW_Template &t);
    // The folder levels from the template's folder nodes, each ended by "/"; a
    // level none of whose fields has a value is left out; "/" when none is left.
    QString BuildFolderPath(const TFRW_Template &t);
    // The codes replaced, then each character no file name may hold replaced by
    // "_" (deleted with DeleteIllegalChars).
    QString Expand(const QString &pattern) const;

    // The rating's word; below 0 counts as 0, above 5 as 5.
    static QString RatingText(int rating);

    bool UseEmptyText = false;
    bool DeleteIllegalChars = false;
    bool ExcludeEmpty = false;
    bool PadNumbers = false;

private:
    TFRWParserObject m_parser;
};
