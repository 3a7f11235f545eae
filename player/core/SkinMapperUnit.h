#pragma once

// The binding of a skin's "index.xml": its root "skin" and the collections of
// fonts, controls and options, read through getters. Integer attributes throw
// ESkinError when missing or not a number.

#include "platform/XmlDocument.h"

#include <QList>
#include <QString>

class TXMLSkinItem {
public:
    explicit TXMLSkinItem(Xml::Node node) : m_node(std::move(node)) {}
    QString Text(const QString &attribute) const;
    int Integer(const QString &attribute) const;

protected:
    Xml::Node m_node;
};

class TXMLFontType : public TXMLSkinItem {
public:
    using TXMLSkinItem::TXMLSkinItem;
    QString Name() const { return Text(QStringLiteral("name")); }
    QString Face() const { return Text(QStringLiteral("face")); }
    int Size() const { return Integer(QStringLiteral("size")); }
    QString Color() const { return Text(QStringLiteral("color")); }
    QString Bold() const { return Text(QStringLiteral("bold")); }
    QString Italic() const { return Text(QStringLiteral("italic")); }
};

class TXMLControlType : public TXMLSkinItem {
public:
    using TXMLSkinItem::TXMLSkinItem;
    QString Name() const { return Text(QStringLiteral("name")); }
    int X() const { return Integer(QStringLiteral("x")); }
    int Y() const { return Integer(QStringLiteral("y")); }
    int W() const { return Integer(QStringLiteral("w")); }
    int H() const { return Integer(QStringLiteral("h")); }
    QString Visible() const { return Text(QStringLiteral("visible")); }
};

class TXMLOptionType : public TXMLSkinItem {
public:
    using TXMLSkinItem::TXMLSkinItem;
    QString Name() const { return Text(QStringLiteral("name")); }
    QString Content() const { return Text(QStringLiteral("content")); }
};

class TXMLSkinType : public TXMLSkinItem {
public:
    using TXMLSkinItem::TXMLSkinItem;
    QString Name() const { return Text(QStringLiteral("name")); }
    QString Author() const { return Text(QStringLiteral("author")); }
    QString Url() const { return Text(QStringLiteral("url")); }
    QString Comment() const { return Text(QStringLiteral("comment")); }
    QString TransparentColor() const { return Text(QStringLiteral("transparent-color")); }
    int Width() const { return Integer(QStringLiteral("width")); }
    int Height() const { return Integer(QStringLiteral("height")); }
    // A missing collection is empty.
    QList<TXMLFontType> Fonts() const;
    QList<TXMLControlType> Controls() const;
    QList<TXMLOptionType> Options() const;

private:
    template <class Item> QList<Item> collection(const QString &name, const QString &item) const;
};

// Parses the file; throws ESkinError when it does not parse or its root is not "skin".
TXMLSkinType LoadSkinIndex(const QString &file);
