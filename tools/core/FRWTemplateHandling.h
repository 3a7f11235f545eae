#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// A rename template that cannot be read ("Error in template.", "Invalid Template
// ID") or written (the file-creation error, naming the file and the reason).
class EFRWTemplateError : public std::runtime_error {
public:
    explicit EFRWTemplateError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One placeholder of a name level, named by its display name in the active
// language (see TFRWParserObject), not by its code.
struct TFRW_Field {
    QString Name;
    QString Prefix;
    QString Suffix;
    QString EmptyText;
    qint32 LimitLength = 0; // 0: no limit

    bool operator==(const TFRW_Field &) const = default;
};

// The fields of one level. Those in use come first: the list ends at the first
// field without a name.
struct TFRW_NodeInfo {
    static constexpr int kMaxFields = 100;

    QList<TFRW_Field> Fields;

    int FieldsInUse() const;
    // The name of the first field; empty when the level has none.
    QString FirstName() const { return Fields.isEmpty() ? QString() : Fields.first().Name; }

    bool operator==(const TFRW_NodeInfo &) const = default;
};

struct TFRW_Template {
    static constexpr int kMaxLevels = 100;

    QString Folder; // where SaveTemplate writes
    QString Name;
    QString Version;
    TFRW_NodeInfo FileNode;
    // The folder levels from the outermost down; those in use come first, and the
    // list ends at the first level whose first field has no name.
    QList<TFRW_NodeInfo> FolderNodes;
    bool UseFolders = false;
    QString DestinationDir;
    bool MoveFiles = false; // else copied
    bool ExcludeEmpty = true;
    bool PadNumbers = true;
    bool RemoveIllegal = true;

    int LevelsInUse() const;

    bool operator==(const TFRW_Template &) const = default;
};

// One rename template in memory and its XML file: version "1.0" is read and
// written, the older layout without a version only read.
class TFRW_TemplateHandling {
public:
    static constexpr const char *kTemplateId = "#Zelvar2_rename_template";

    // The template's folder is the rename-template folder of the settings.
    // Throws ERegistryException when the settings cannot be read.
    TFRW_TemplateHandling();
    explicit TFRW_TemplateHandling(const QString &folder);

    // Every level emptied, DestinationDir empty, MoveFiles off, ExcludeEmpty,
    // PadNumbers and RemoveIllegal on; Folder, Name, Version and UseFolders kept.
    void ClearTemplate();
    // A missing file changes nothing. Throws EFRWTemplateError for a file that is
    // no XML or carries another id; the record is then cleared.
    void LoadTemplate(const QString &fileName);
    // Writes Folder + fileName (+ ".xml" unless it ends so) as a version "1.0"
    // file, replacing it whole; the folder is made when missing. Throws
    // EFRWTemplateError when the name is no plain file name or the file cannot be
    // written. Returns the path written.
    QString SaveTemplate(const QString &fileName);

    // The bytes SaveTemplate writes.
    QByteArray TemplateBytes() const;

    TFRW_Template Template;
};
