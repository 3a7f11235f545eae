#pragma once

#include <QString>

// Finds the active language index file and reads it. An index is a small XML
// file naming a language and its two files: the strings file (the translation
// file of the translation engine) and the resources file (the wizards' welcome
// pages). The files it names are always taken from the languages folder.
class TLanguageManager {
public:
    // The program's languages folder ("<resources>/languages").
    static QString LanguageFolder();
    // The folder's default index, "eng_trindex.xml".
    static QString DefaultLanguageIndexFile();

    // The stored Preferences "Language File" when that file exists, else the
    // default index. The key is opened without being created.
    static QString GetLanguageIndexFile();

    // The "filename" attributes of the "strings" and "resources" entries (the last
    // of each counts). Only the file-name part of an attribute is kept, so an
    // index can never point outside the languages folder; a name that is only a
    // folder part is ignored. Outputs stay unchanged for a file that does not
    // load or lacks an entry. False when the file did not load.
    static bool ReadLanguageIndex(const QString &indexFile, QString &stringsFile, QString &resourcesFile);

    // The root's "name" attribute; empty when the file cannot be loaded.
    static QString GetLanguageName(const QString &indexFile);

    // The file-name part of a name written with either separator; empty for
    // ".", ".." or a name that ends in a separator.
    static QString SafeFileName(const QString &name);
};
