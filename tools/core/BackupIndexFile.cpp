/*
 * Holds the index in memory as a list of sections and converts it to and from text. Load passes
 * the file's bytes to SetText, which rebuilds the list through WriteString; Save writes what Text
 * builds from it. The text written carries the escape marker, and SetText looks for that marker
 * before it splits a line, because the marker decides how keys and values are read. Sections and
 * entries are found by linear search, which keeps them in the order they were added.
 */
#include "BackupIndexFile.h"

#include "platform/CheckedSaveFile.h"
#include <QFile>
#include <QStringList>

namespace {

const QLatin1String kVersionSection("Version");
const QLatin1String kEscapesKey("Escapes");

// Works character by character, so what it adds is not escaped again. The key "[a]=b" becomes
// "\[a]\=b"; as a value it stays as it is, since only the first unescaped "=" separates and only a
// line's start can open a header.
QString escaped(const QString &text, bool key)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (key &&
                 (c == QLatin1Char('=') || (i == 0 && (c == QLatin1Char('[') || c == QLatin1Char(';')))))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

// Apart from "n" and "r", the character after a backslash stands for itself, so one rule undoes
// "\=", "\[", "\;" and "\\". A lone backslash at the end is kept.
QString unescaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            // Stepping past the second character keeps pairs together: an escaped backslash
            // followed by "n" yields a backslash and "n", not a line break.
            c = text.at(++i);
            if (c == QLatin1Char('n'))
                c = QLatin1Char('\n');
            else if (c == QLatin1Char('r'))
                c = QLatin1Char('\r');
        }
        out += c;
    }
    return out;
}

// The first "=" that no backslash escapes; -1 when there is none.
qsizetype separatorOf(QStringView line, bool escapes)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // The character after a backslash is skipped too: in "a\=b=c" the "=" at 2 is passed over
        // and 4 is returned.
        if (escapes && line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

TBackupIndexFile::TBackupIndexFile(const QString &fileName) : m_fileName(fileName) {}

// The pointer leads into m_sections and holds only until a section is added or the list is
// cleared.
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
        // Taken after push_back, which may move the sections.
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

QStringList TBackupIndexFile::Keys(const QString &sectionName) const
{
    QStringList keys;
    if (const Section *s = section(sectionName))
        for (const auto &entry : s->entries)
            keys << entry.first;
    return keys;
}

QByteArray TBackupIndexFile::Text() const
{
    QString text;
    bool marked = false;
    const auto markLine = QString(kEscapesKey) + QLatin1String("=1\n");
    for (const Section &s : m_sections) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto &entry : s.entries) {
            // An entry of this name held in memory gives way to the marker line below, so the
            // section states it once.
            if (s.name == kVersionSection && entry.first == kEscapesKey)
                continue;
            text += escaped(entry.first, true) + QLatin1Char('=') + escaped(entry.second, false) +
                    QLatin1Char('\n');
        }
        if (s.name == kVersionSection) {
            text += markLine;
            marked = true;
        }
    }
    // Without a [Version] section one is put in front; the blank line after it is added only when
    // other sections follow.
    if (!marked)
        text.prepend(QLatin1Char('[') + kVersionSection + QLatin1String("]\n") + markLine +
                     (text.isEmpty() ? QString() : QStringLiteral("\n")));
    return text.toUtf8();
}

void TBackupIndexFile::SetText(const QByteArray &bytes)
{
    m_sections.clear();
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Escapes are read only where the index says it has them.
    bool escapes = false;
    bool inVersion = false;
    // A pass of its own, because the marker may stand below lines that it governs.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            inVersion = line.mid(1, line.size() - 2) == kVersionSection;
        else if (inVersion && line == QString(kEscapesKey) + QLatin1String("=1"))
            escapes = true;
    }
    QString current;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            // A repeated header continues the earlier section, and a header without entries still
            // makes SectionExists true.
            if (!section(current))
                m_sections.push_back(Section{current, {}});
            continue;
        }
        const qsizetype at = separatorOf(line, escapes);
        // Lines without a separator are dropped. The marker is not stored as an entry, since Text
        // writes its own.
        if (at < 0 || (escapes && current == kVersionSection &&
                       line.startsWith(QString(kEscapesKey) + QLatin1Char('='))))
            continue;
        const QStringView key = QStringView(line).left(at);
        const QStringView value = QStringView(line).mid(at + 1);
        WriteString(current, escapes ? unescaped(key) : key.toString(),
                    escapes ? unescaped(value) : value.toString());
    }
}

bool TBackupIndexFile::Load()
{
    m_error.clear();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so the error is checked before SetText
    // discards the sections held.
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
    SetText(bytes);
    return true;
}

bool TBackupIndexFile::Save()
{
    m_error.clear();
    CheckedSaveFile file(m_fileName);
    const QByteArray bytes = Text();
    // commit is reached only once the whole text has been accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}
