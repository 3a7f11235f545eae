/*
 * Converts people lists between field text and a flat list of entries.
 */
#include "PeopleListText.h"

namespace PeopleListText {

QStringList Entries(const QString &text)
{
    // "a", CR LF, "b", CR LF gives three entries, padded to four; Text trims them back.
    QStringList entries = text.split(QStringLiteral("\r\n"));
    entries.last() = entries.last().trimmed();
    if (entries.size() % 2 != 0)
        entries << QString();
    return entries;
}

QString Text(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + QStringLiteral("\r\n");
    return text.trimmed();
}

} // namespace PeopleListText
