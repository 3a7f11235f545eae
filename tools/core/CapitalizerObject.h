#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TRegZelvar;
class TStandardDatabaseDataModule;

// Normalises the case of tag texts and then replaces whole words by the user's
// replacements (the standard database's "tblReplaceWords").
class TCapitalizerObject {
public:
    // The modes of Preferences\Capitalizer "Mode"; any other value converts no case.
    enum TMode : int { LowerCase = 0, UpperCase = 1, FirstLetters = 2, Sentence = 3 };

    TCapitalizerObject();
    // Journals "Capitalizer - Free".
    ~TCapitalizerObject();
    TCapitalizerObject(const TCapitalizerObject &) = delete;
    TCapitalizerObject &operator=(const TCapitalizerObject &) = delete;

    // The pairs of "tblReplaceWords" in table order, then Configure with the
    // settings. A table that cannot be read (or no module) is journalled as an
    // error and leaves no pairs; the settings are read all the same.
    void LoadWords(TStandardDatabaseDataModule *standard, TRegZelvar &settings);

    // Copies the pairs (index for index; surplus entries of the longer list are
    // dropped) and reads mode, character list and the matching from the store; a
    // store that cannot be read is journalled and keeps the values held.
    void Configure(const QStringList &originals, const QStringList &replacements, TRegZelvar &settings);
    void Configure(const QStringList &originals, const QStringList &replacements, int mode,
                   const QString &charList, bool caseInsensitive);

    QString ConvertText(const QString &text, bool enabled) const;

    QStringList Originals() const { return m_originals; }
    QStringList Replacements() const { return m_replacements; }
    int Mode() const { return m_mode; }
    QString CharList() const { return m_charList; }
    bool CaseInsensitive() const { return m_caseInsensitive; }

private:
    QString convertCase(const QString &text) const;
    QString replaceWords(const QString &text) const;
    QString matchKey(const QString &word) const;
    void buildIndex();

    QStringList m_originals;
    QStringList m_replacements;
    int m_mode = FirstLetters;
    QString m_charList = QStringLiteral(" -):/.");
    bool m_caseInsensitive = true;
    // Match key -> the indexes of the originals with that key, ascending: a word
    // that was replaced is looked up again only among the later pairs.
    QHash<QString, QList<int>> m_index;
};
