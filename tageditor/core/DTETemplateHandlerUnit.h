#pragma once

#include "platform/XmlDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// A tag-editor template that cannot be used: XML that does not parse (the message
// names file, line and column), a document of another kind, a whole-number
// attribute that is not a number, or a file that cannot be written.
class ETemplateError : public std::runtime_error {
public:
    enum class Kind { Parse, Interface, Conversion, Write };

    ETemplateError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
    {
    }
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// Typed access to the elements of a template. Text attributes that are absent read
// as ""; whole-number attributes that are absent, empty or not a number throw
// ETemplateError (Conversion). Handles share their document.

class TXMLTabType {
public:
    TXMLTabType() = default;
    explicit TXMLTabType(Xml::Node node) : m_node(std::move(node)) {}

    // Stored escaped (see EscapeXML); callers unescape.
    QString Name() const;
    int Id() const;
    void SetName(const QString &value);
    void SetId(int value);

private:
    Xml::Node m_node;
};

class TXMLFieldType {
public:
    TXMLFieldType() = default;
    explicit TXMLFieldType(Xml::Node node) : m_node(std::move(node)) {}

    QString DisplayName() const;
    QString ControlName() const;
    int Type() const;
    int Order() const;
    int InUse() const;
    int Tab() const;
    void SetDisplayName(const QString &value);
    void SetControlName(const QString &value);
    void SetType(int value);
    void SetOrder(int value);
    void SetInUse(int value);
    void SetTab(int value);

private:
    Xml::Node m_node;
};

// The "tabs" or "fields" list of the root. A root without the list element reads
// as an empty list; the element is made by the first Add.
template <class ItemType> class TXMLItemList {
public:
    TXMLItemList(Xml::Node root, QString listName, QString itemName)
        : m_root(std::move(root)), m_listName(std::move(listName)), m_itemName(std::move(itemName))
    {
    }

    int Count() const { return int(Nodes().size()); }
    // Throws the list index error outside 0..Count()-1.
    ItemType Item(int index) const;
    // Every item in document order.
    QList<ItemType> Items() const;
    // Appends a new item element as the last child of the list element.
    ItemType Add();
    // Removes the item element; handles to it must not be used afterwards.
    void Delete(int index);

private:
    QList<Xml::Node> Nodes() const;

    Xml::Node m_root;
    QString m_listName;
    QString m_itemName;
};

using TXMLTabsType = TXMLItemList<TXMLTabType>;
using TXMLFieldsType = TXMLItemList<TXMLFieldType>;

// The root element "DTETemplate". The tag-editor dialog reads templates of every
// version through it and simply never asks for Version().
class TXMLDTETemplateType {
public:
    TXMLDTETemplateType() = default;
    TXMLDTETemplateType(Xml::Document document, Xml::Node root)
        : m_document(std::move(document)), m_root(std::move(root))
    {
    }

    QString Description() const; // stored escaped
    QString Id() const;
    QString Version() const;
    TXMLTabsType Tabs() const;
    TXMLFieldsType Fields() const;
    void SetDescription(const QString &value);
    void SetId(const QString &value);
    void SetVersion(const QString &value);

    const Xml::Document &OwnerDocument() const { return m_document; }

private:
    Xml::Document m_document;
    Xml::Node m_root;
};

// Throws ETemplateError: Parse for a missing, unreadable or malformed file,
// Interface for a root other than "DTETemplate".
TXMLDTETemplateType LoadDTETemplate(const QString &fileName);
// A new document holding the root with its empty "tabs" and "fields" lists.
TXMLDTETemplateType NewDTETemplate();

// The built-in default template, byte for byte as the program carries it.
QByteArray BuiltInDTETemplate();

// The document as template files hold it: the declaration line and the tree as it
// stands, lines ended by CR LF.
QByteArray DTETemplateFileBytes(const Xml::Document &document);
// Written atomically. An existing file that may not be written is left as it is.
// Throws ETemplateError (Write).
void SaveDTETemplateFile(const QString &fileName, const QByteArray &bytes);
