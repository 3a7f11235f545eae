#pragma once

// The backup's index "index.zrf": an INI file of sections holding "key=value"
// lines. Keys are full paths, so no INI reader that treats "/" as a group
// separator (QSettings) can write it; this one keeps keys as they are, in the
// order they were first written. The whole file is replaced in one step on Save.

#include <QString>

#include <utility>
#include <vector>

class TBackupIndexFile {
public:
    explicit TBackupIndexFile(const QString &fileName);

    QString FileName() const { return m_fileName; }

    // A key already in the section gets the new value (keys compare exactly);
    // a section appears with its first key.
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Empty when the section or the key is absent.
    QString ReadString(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;

    // Writes the file (UTF-8); false with the reason in ErrorString() when it
    // could not be written, and the file on disk stays as it was.
    bool Save();
    QString ErrorString() const { return m_error; }

    // The file's text as Save writes it.
    QByteArray Text() const;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    Section *section(const QString &name);
    const Section *section(const QString &name) const;

    QString m_fileName;
    QString m_error;
    std::vector<Section> m_sections;
};
