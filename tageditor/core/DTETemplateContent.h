#pragma once

#include <QList>
#include <QString>

class TTEFieldNameTranslator;

struct TDTETemplateTab {
    QString Name; // as the user typed it
    int Id = 0;
};

// A field of a template as the pages use it: its code, the catalogue's display
// name, the control kind and its tab (-1 when unused).
struct TAdjustFieldData {
    QString Code;
    QString DisplayName;
    int FieldType = 0;
    int TabId = -1;
};

// What a tag-editor template says, read from or written to its file.
struct TDTETemplateContent {
    QString Description; // as the user typed it
    QList<TDTETemplateTab> Tabs;
    // In file order, which is the order of the page; a field whose tab id names no
    // tab is kept here, but not written.
    QList<TAdjustFieldData> ActiveFields;
    QList<TAdjustFieldData> UnusedFields;

    // The first tab with that id; -1 when none.
    int TabIndexOf(int id) const;

    // Any version. Fields with InUse 1 are active, any other value unused; display
    // names come from the catalogue, the file's Order and DisplayName are not read.
    // Throws ETemplateError.
    static TDTETemplateContent Load(const QString &fileName, const TTEFieldNameTranslator &names);

    // Writes version "1.3" to the file name with its extension made ".xml" and
    // returns that name: the tabs in order, each followed by its active fields with
    // Order counted within the tab, then the unused fields (InUse 0, Tab -1).
    // Written atomically as ISO-8859-1; characters it lacks become references.
    // Throws ETemplateError.
    QString Save(const QString &fileName) const;
};
