#include "BackupIndexFile.h"

#include <QSaveFile>

TBackupIndexFile::TBackupIndexFile(const QString &fileName) : m_fileName(fileName) {}

TBackupIndexFile::Section *TBackupIndexFile::section(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

const TBackupIndexFile::Section *TBackupIndexFile::section(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

void TBackupIndexFile::WriteString(const QString &sectionName, const QString &key, const QString &value)
{
    Section *s = section(sectionName);
    if (!s) {
        m_sections.push_back(Section{sectionName, {}});
        s = &m_sections.back();
    }
    for (auto &entry : s->entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    s->entries.emplace_back(key, value);
}

QString TBackupIndexFile::ReadString(const QString &sectionName, const QString &key) const
{
    if (const Section *s = section(sectionName))
        for (const auto &entry : s->entries)
            if (entry.first == key)
                return entry.second;
    return QString();
}

bool TBackupIndexFile::SectionExists(const QString &sectionName) const
{
    return section(sectionName) != nullptr;
}

QByteArray TBackupIndexFile::Text() const
{
    QString text;
    for (const Section &s : m_sections) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto &entry : s.entries)
            text += entry.first + QLatin1Char('=') + entry.second + QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool TBackupIndexFile::Save()
{
    m_error.clear();
    QSaveFile file(m_fileName);
    const QByteArray bytes = Text();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}
