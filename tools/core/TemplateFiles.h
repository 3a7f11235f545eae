#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TRegZelvar;

// The template kinds of the program: each kind's files lie in a folder of its own
// (named by a setting) and carry the kind's id on their root element.
namespace TemplateFiles {

enum Kind : int {
    RenameTemplates = 1,
    RemoveTagsTemplates = 2,
    ExplorerColumns = 3,
    DatabaseColumns = 4,
    TagEditorTemplates = 5,
    QueryTemplates = 6,
    TranslationFiles = 7,
};

// The root id of the kind's files; empty for a kind outside 1 to 7.
QString ExpectedId(int kind);

// The kind's folder with a trailing "/"; empty for a kind outside 1 to 7. The
// folders of kinds 1, 2, 5 and 6 are made when missing. Throws ERegistryException
// when the settings cannot be read.
QString Folder(int kind, TRegZelvar &settings);

struct TTemplateEntry {
    QString Name;        // the file name without ".xml"
    QString Description; // as the file stores it
    QString FileName;    // folder + Name + ".xml"
};

// The files "*.xml" of the folder (hidden ones too) that are templates of the id,
// in name order. A missing folder has none.
QList<TTemplateEntry> FindTemplates(const QString &folder, const QString &expectedId);

// Every template of the kind, index for index: the descriptions decoded as the
// template dialog shows them, and the full paths. Both lists are emptied first.
// Throws ERegistryException when the settings cannot be read.
void ListTemplates(int kind, QStringList &descriptions, QStringList &fileNames);
void ListTemplates(int kind, TRegZelvar &settings, QStringList &descriptions, QStringList &fileNames);

// The description a template's list row shows.
QString DisplayDescription(const TTemplateEntry &entry);

// The file a typed name saves to: folder + name, with ".xml" added unless the name
// ends in it. Empty when the folder is empty or the name is no plain file name
// (empty, ".", "..", or holding a separator), so the file stays inside the folder.
QString SavePath(const QString &folder, const QString &typedName);

} // namespace TemplateFiles
