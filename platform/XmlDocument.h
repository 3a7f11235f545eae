#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

// A small DOM over libxml2 and libxslt for every XML file of the suite: templates,
// column files, query files, skins. Parsing never loads a DTD, an external entity
// or anything from the network, and a document that declares entities is refused,
// so a hostile file cannot read local files or blow up memory.
namespace Xml {

struct Error {
    QString message;
    int line = 0;
    int column = 0;
    bool isSet() const { return !message.isEmpty(); }
    QString toString() const;
};

class Document;

// Text as the suite stores it inside XML it writes by hand (mix tags, reports):
// each of & < > ' " blank @ replaced by its entity.
QString escapeText(const QString &text);

// A handle to an element (or other node) of a document; keeps the document alive.
class Node {
public:
    Node() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return !isNull(); }
    bool isElement() const;

    QString name() const;
    // All text below this node, as the DOM's text property.
    QString text() const;
    void setText(const QString &text);

    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name, const QString &defaultValue = QString()) const;
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);

    Node parent() const;
    // Element children only, in document order; with a name, only those so named.
    QList<Node> children(const QString &name = QString()) const;
    Node firstChild(const QString &name = QString()) const;
    Node nextSibling(const QString &name = QString()) const;

    Node appendChild(const QString &name);
    // Detaches the node from its document and frees it; the handle becomes null.
    void remove();

    // XPath relative to this node.
    Node selectSingle(const QString &xpath, Error *error = nullptr) const;
    QList<Node> selectList(const QString &xpath, Error *error = nullptr) const;

    bool operator==(const Node &other) const { return m_node == other.m_node; }

private:
    friend class Document;
    Node(std::shared_ptr<_xmlDoc> doc, _xmlNode *node) : m_doc(std::move(doc)), m_node(node) {}

    std::shared_ptr<_xmlDoc> m_doc;
    _xmlNode *m_node = nullptr;
};

class Document {
public:
    Document() = default;

    static Document fromFile(const QString &path, Error *error = nullptr);
    static Document fromBytes(const QByteArray &bytes, Error *error = nullptr);
    // A new document with a root element; encoding as written in the declaration.
    static Document create(const QString &rootName, const QString &encoding = QStringLiteral("UTF-8"));

    bool isNull() const { return !m_doc; }
    explicit operator bool() const { return !isNull(); }

    Node documentElement() const;
    // The encoding the declaration names (UTF-8 when none).
    QString encoding() const;
    void setEncoding(const QString &encoding);

    Node selectSingle(const QString &xpath, Error *error = nullptr) const;
    QList<Node> selectList(const QString &xpath, Error *error = nullptr) const;

    // Serialised in the declared encoding; characters it cannot hold become
    // character references. Unindented, the tree is written as it stands.
    QByteArray toBytes(bool indent = true) const;
    // Atomic: the old file stays whole until the new one is complete.
    bool save(const QString &path, Error *error = nullptr) const;

    // Applies an XSLT stylesheet; the stylesheet may not write files or use the network.
    Document transform(const Document &stylesheet, Error *error = nullptr) const;
    // The result of a transform as text, honouring the stylesheet's output method.
    QByteArray transformToBytes(const Document &stylesheet, Error *error = nullptr) const;

private:
    explicit Document(std::shared_ptr<_xmlDoc> doc) : m_doc(std::move(doc)) {}
    static Document adopt(_xmlDoc *doc);

    std::shared_ptr<_xmlDoc> m_doc;
};

} // namespace Xml
