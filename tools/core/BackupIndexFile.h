#pragma once

// The backup's index "index.zrf": an INI file of sections holding "key=value"
// lines. Keys are full paths, so no INI reader that treats "/" as a group
// separator (QSettings) can write it; this one keeps keys as they are, in the
// order they were first written. The whole file is replaced in one step on Save.
//
// A path may hold "=", a line break or a backslash, which would split or join
// lines: written keys and values escape them ("\=", "\n", "\r", "\\"; a key's
// leading "[" or ";" as "\[" or "\;"), and the [Version] section says so with
// "Escapes=1". A file without that line is an index of the older form, read
// as it stands: each line split at its first "=".

#include <QString>
#include <QStringList>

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
    // The keys of a section in file order.
    QStringList Keys(const QString &section) const;

    // Writes the file (UTF-8); false with the reason in ErrorString() when it
    // could not be written, and the file on disk stays as it was.
    bool Save();
    // Replaces what is held by the file's sections (either form); false with the
    // reason in ErrorString() when it cannot be read.
    bool Load();
    QString ErrorString() const { return m_error; }

    // The file's text as Save writes it.
    QByteArray Text() const;
    // Reads an index's text, of either form.
    void SetText(const QByteArray &text);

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
