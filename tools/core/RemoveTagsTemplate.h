#pragma once

// Typed access to a tag-remove template file: the root "template" (id, name,
// version) and its five lists "tagfields", "id31fields", "id32fields",
// "lyrics3fields" and "oggfields", whose items carry "name" and "include".
// Switches and "include" are whole numbers; only 1 counts as on.

#include "platform/XmlDocument.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A template that cannot be read (no XML, a missing element or attribute, a
// value that is no whole number) or written.
class ERTWTemplateError : public std::runtime_error {
public:
    explicit ERTWTemplateError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One item of a list: a tag kind or a field code.
class TXMLRTWFieldType {
public:
    explicit TXMLRTWFieldType(Xml::Node node) : m_node(std::move(node)) {}
    QString GetName() const;
    void SetName(const QString &name);
    int GetInclude() const;
    void SetInclude(int include);

private:
    Xml::Node m_node;
};

using TXMLTagfieldType = TXMLRTWFieldType;
using TXMLId31fieldType = TXMLRTWFieldType;
using TXMLId32fieldType = TXMLRTWFieldType;
using TXMLLyrics3fieldType = TXMLRTWFieldType;
using TXMLOggfieldType = TXMLRTWFieldType;

// One of the five lists, with its switch ("alltags" or "allfields").
class TXMLRTWFieldListType {
public:
    TXMLRTWFieldListType(Xml::Node node, const QString &itemName, const QString &switchName)
        : m_node(std::move(node)), m_itemName(itemName), m_switchName(switchName)
    {
    }
    int GetSwitch() const;
    void SetSwitch(int value);
    int Count() const;
    TXMLRTWFieldType Item(int index) const;
    TXMLRTWFieldType Add();

private:
    Xml::Node m_node;
    QString m_itemName;
    QString m_switchName;
};

class TXMLTagfieldsType : public TXMLRTWFieldListType {
public:
    explicit TXMLTagfieldsType(Xml::Node node)
        : TXMLRTWFieldListType(std::move(node), QStringLiteral("tagfield"), QStringLiteral("alltags"))
    {
    }
    int GetAlltags() const { return GetSwitch(); }
    void SetAlltags(int value) { SetSwitch(value); }
};

class TXMLId31fieldsType : public TXMLRTWFieldListType {
public:
    explicit TXMLId31fieldsType(Xml::Node node)
        : TXMLRTWFieldListType(std::move(node), QStringLiteral("id31field"), QStringLiteral("alltags"))
    {
    }
    int GetAlltags() const { return GetSwitch(); }
    void SetAlltags(int value) { SetSwitch(value); }
};

class TXMLId32fieldsType : public TXMLRTWFieldListType {
public:
    explicit TXMLId32fieldsType(Xml::Node node)
        : TXMLRTWFieldListType(std::move(node), QStringLiteral("id32field"), QStringLiteral("alltags"))
    {
    }
    int GetAlltags() const { return GetSwitch(); }
    void SetAlltags(int value) { SetSwitch(value); }
};

class TXMLLyrics3fieldsType : public TXMLRTWFieldListType {
public:
    explicit TXMLLyrics3fieldsType(Xml::Node node)
        : TXMLRTWFieldListType(std::move(node), QStringLiteral("lyrics3field"), QStringLiteral("allfields"))
    {
    }
    int GetAllfields() const { return GetSwitch(); }
    void SetAllfields(int value) { SetSwitch(value); }
};

class TXMLOggfieldsType : public TXMLRTWFieldListType {
public:
    explicit TXMLOggfieldsType(Xml::Node node)
        : TXMLRTWFieldListType(std::move(node), QStringLiteral("oggfield"), QStringLiteral("allfields"))
    {
    }
    int GetAllfields() const { return GetSwitch(); }
    void SetAllfields(int value) { SetSwitch(value); }
};

// The template document; copies share the document.
class TXMLTemplateType {
public:
    static constexpr const char *kTemplateId = "#Zelvar2_removetags_template";

    explicit TXMLTemplateType(Xml::Document document);

    QString GetId() const;
    void SetId(const QString &id);
    QString GetName() const;
    void SetName(const QString &name);
    QString GetVersion() const;
    void SetVersion(const QString &version);

    // Each throws ERTWTemplateError when the file lacks the list.
    TXMLTagfieldsType GetTagfields() const;
    TXMLId31fieldsType GetId31fields() const;
    TXMLId32fieldsType GetId32fields() const;
    TXMLLyrics3fieldsType GetLyrics3fields() const;
    TXMLOggfieldsType GetOggfields() const;
    // The list of a field kind (0 ID3v1, 1 ID3v2, 2 Lyrics3, 3 Ogg).
    TXMLRTWFieldListType GetFieldList(quint8 kind) const;

    // The file's text: the ISO-8859-1 declaration, lines ending in CR LF.
    QByteArray ToBytes() const;
    // Replaces the file whole (the old one stays until the new one is complete).
    // Throws ERTWTemplateError when it cannot be written.
    void SaveToFile(const QString &fileName) const;

    const Xml::Document &Document() const { return m_document; }

private:
    Xml::Node list(const char *name) const;

    Xml::Document m_document;
    Xml::Node m_root;
};

// Loads and binds a template file. Throws ERTWTemplateError when the file does
// not load as XML or its root is no "template".
TXMLTemplateType LoadRemoveTagsTemplate(const QString &fileName);
// An empty template: the root and its five empty lists, in file order.
TXMLTemplateType NewRemoveTagsTemplate();

// The built-in default template, as stored (ISO-8859-1).
QByteArray DefaultRemoveTagsTemplateBytes();
// Writes it unchanged to the file. Throws ERTWTemplateError when it cannot.
void WriteDefaultRemoveTagsTemplate(const QString &fileName);
