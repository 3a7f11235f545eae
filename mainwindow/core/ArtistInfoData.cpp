/*
 * Fills an artist record from XML text. The text is turned into UTF-8 bytes whose declaration
 * agrees with them, parsed, and then read by the position of the root's children. Missing children
 * and unreadable numbers do not stop the reading.
 */
#include "ArtistInfoData.h"

#include "platform/XmlDocument.h"

#include <QRegularExpression>

namespace {

// Text that is not wholly a number, or is too large for 32 bits, counts as 0: " 1990 " gives 1990,
// "1990s" gives 0.
qint32 numberOrZero(const QString &text)
{
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The text arrives decoded; a declaration naming another encoding would make the
// parser decode the UTF-8 bytes a second time.
QByteArray asUtf8Document(const QString &text)
{
    // Matches only at the very start of the text. Group 1 keeps all up to the equals sign, and
    // group 2 makes the closing quote match the opening one. A text without a declared encoding
    // passes unchanged.
    static const QRegularExpression declaredEncoding(
        QStringLiteral(R"(^(\s*<\?xml[^>]*?\sencoding\s*=\s*)(["'])[^"']*\2)"));
    QString document = text;
    document.replace(declaredEncoding, QStringLiteral("\\1\"UTF-8\""));
    return document.toUtf8();
}

} // namespace

void TArtistInfoData::LoadFromText(const QString &text)
{
    *this = TArtistInfoData();
    ParseXML(text);
}

// The two lists are appended to, so the record must be empty beforehand, as LoadFromText sees to.
void TArtistInfoData::ParseXML(const QString &text)
{
    const Xml::Document document = Xml::Document::fromBytes(asUtf8Document(text));
    const Xml::Node root = document ? document.documentElement() : Xml::Node();
    if (!root)
        return;
    Artist = root.attribute(QStringLiteral("artist"));
    const QList<Xml::Node> children = root.children();
    // Gives an empty node past the end, so a document with fewer children does not index outside
    // the list.
    auto child = [&children](int index) { return index < children.size() ? children[index] : Xml::Node(); };
    URL1 = child(0).attribute(QStringLiteral("url"));
    URL2 = child(1).attribute(QStringLiteral("url"));
    Value = child(2).attribute(QStringLiteral("value"));
    Formed = child(3).attribute(QStringLiteral("formed"));
    Disbanded = child(3).attribute(QStringLiteral("disbanded"));
    Biography = child(4).text();
    if (const Xml::Node relations = child(5))
        for (const Xml::Node &item : relations.children())
            Relations.push_back({item.attribute(QStringLiteral("artist")),
                                 numberOrZero(item.attribute(QStringLiteral("type")))});
    if (const Xml::Node discography = child(6))
        for (const Xml::Node &item : discography.children())
            Discography.push_back({item.attribute(QStringLiteral("name")),
                                   item.attribute(QStringLiteral("label")),
                                   numberOrZero(item.attribute(QStringLiteral("year"))),
                                   numberOrZero(item.attribute(QStringLiteral("type")))});
}
