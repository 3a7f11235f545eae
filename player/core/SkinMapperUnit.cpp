/*
 * Reads a parsed skin index through thin wrappers that each hold one XML node: LoadSkinIndex
 * parses the file and checks its root, and the getters look attributes up when called. A bad
 * number therefore surfaces as ESkinError when its getter runs, not while the file loads.
 */
#include "SkinMapperUnit.h"

#include "SkinFormat.h"

QString TXMLSkinItem::Text(const QString &attribute) const
{
    return m_node.attribute(attribute);
}

int TXMLSkinItem::Integer(const QString &attribute) const
{
    const QString text = m_node.attribute(attribute);
    bool ok = false;
    // Blanks around the number are accepted, so " 12 " gives 12, while the message below quotes
    // the text untrimmed.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ESkinError(QStringLiteral("\"%1\" is not a valid integer value for \"%2\" of \"%3\"")
                             .arg(text, attribute, m_node.name()));
    return value;
}

template <class Item> QList<Item> TXMLSkinType::collection(const QString &name, const QString &item) const
{
    QList<Item> items;
    const Xml::Node holder = m_node.firstChild(name);
    if (holder.isNull())
        return items;
    for (const Xml::Node &child : holder.children(item))
        items.append(Item(child));
    return items;
}

QList<TXMLFontType> TXMLSkinType::Fonts() const
{
    return collection<TXMLFontType>(QStringLiteral("fonts"), QStringLiteral("font"));
}

QList<TXMLControlType> TXMLSkinType::Controls() const
{
    return collection<TXMLControlType>(QStringLiteral("controls"), QStringLiteral("control"));
}

QList<TXMLOptionType> TXMLSkinType::Options() const
{
    return collection<TXMLOptionType>(QStringLiteral("options"), QStringLiteral("option"));
}

TXMLSkinType LoadSkinIndex(const QString &file)
{
    Xml::Error error;
    const Xml::Document document = Xml::Document::fromFile(file, &error);
    // The document can be null without an error being set; the message then names the file
    // instead.
    if (document.isNull())
        throw ESkinError(error.isSet() ? error.toString() : QStringLiteral("Cannot read ") + file);
    const Xml::Node root = document.documentElement();
    if (root.isNull() || root.name() != QLatin1String("skin"))
        throw ESkinError(QStringLiteral("The root element of %1 is not \"skin\"").arg(file));
    return TXMLSkinType(root);
}
