/*
 * Wraps the XML of a tag-remove template in typed getters and setters that work on the nodes
 * directly and cache no values. Loading checks only that the file is XML with the right root;
 * lists, attributes and numbers are checked when they are asked for, so an incomplete template may
 * load and throw later. Saving turns the document into bytes with a fixed declaration and line
 * ends, then writes them in one go. The built-in template takes a separate path, as raw bytes that
 * are not parsed.
 */
#include "RemoveTagsTemplate.h"

#include "platform/CheckedSaveFile.h"
#include <QFile>

namespace {

// A missing attribute is as much an error as a broken file: the remover must
// not guess what a template meant.
QString rtwAttribute(const Xml::Node &node, const QString &name)
{
    if (!node.hasAttribute(name))
        throw ERTWTemplateError(
            QStringLiteral("The template element \"%1\" has no attribute \"%2\".").arg(node.name(), name));
    return node.attribute(name);
}

int rtwNumber(const Xml::Node &node, const QString &name)
{
    // Blanks around the number are accepted, so " 1 " gives 1, while an empty text, "1.5" or a
    // value beyond the int range throws. The message quotes the text untrimmed, as the file has
    // it.
    const QString text = rtwAttribute(node, name);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ERTWTemplateError(
            QStringLiteral("The attribute \"%1\" of the template element \"%2\" is no whole "
                           "number: \"%3\".")
                .arg(name, node.name(), text));
    return value;
}

} // namespace

QString TXMLRTWFieldType::GetName() const
{
    return rtwAttribute(m_node, QStringLiteral("name"));
}

void TXMLRTWFieldType::SetName(const QString &name)
{
    m_node.setAttribute(QStringLiteral("name"), name);
}

int TXMLRTWFieldType::GetInclude() const
{
    return rtwNumber(m_node, QStringLiteral("include"));
}

void TXMLRTWFieldType::SetInclude(int include)
{
    m_node.setAttribute(QStringLiteral("include"), QString::number(include));
}

int TXMLRTWFieldListType::GetSwitch() const
{
    // The attribute's name differs between the lists, so it comes from the derived class's
    // constructor.
    return rtwNumber(m_node, m_switchName);
}

void TXMLRTWFieldListType::SetSwitch(int value)
{
    m_node.setAttribute(m_switchName, QString::number(value));
}

int TXMLRTWFieldListType::Count() const
{
    return int(m_node.children(m_itemName).size());
}

TXMLRTWFieldType TXMLRTWFieldListType::Item(int index) const
{
    // The list is fetched anew on each call, so an index may mean another item once the document
    // has changed, and a loop over Count() and Item() walks the children each time.
    const QList<Xml::Node> items = m_node.children(m_itemName);
    if (index < 0 || index >= items.size())
        throw ERTWTemplateError(
            QStringLiteral("The template list \"%1\" has no item %2.").arg(m_node.name()).arg(index));
    return TXMLRTWFieldType(items.at(index));
}

TXMLRTWFieldType TXMLRTWFieldListType::Add()
{
    // The new item has no attributes yet: SetName and SetInclude must follow, or the getters
    // throw.
    return TXMLRTWFieldType(m_node.appendChild(m_itemName));
}

// m_root is taken from the member, as the parameter has already been moved from. This relies on
// m_document being declared before m_root in the class. A null document gives a null root and so
// ends in the same error as a wrong root name.
TXMLTemplateType::TXMLTemplateType(Xml::Document document)
    : m_document(std::move(document)), m_root(m_document ? m_document.documentElement() : Xml::Node())
{
    if (!m_root || m_root.name() != QLatin1String("template"))
        throw ERTWTemplateError(
            QStringLiteral("The file is no template: its root element is no \"template\"."));
}

QString TXMLTemplateType::GetId() const
{
    return rtwAttribute(m_root, QStringLiteral("id"));
}

void TXMLTemplateType::SetId(const QString &id)
{
    m_root.setAttribute(QStringLiteral("id"), id);
}

QString TXMLTemplateType::GetName() const
{
    return rtwAttribute(m_root, QStringLiteral("name"));
}

void TXMLTemplateType::SetName(const QString &name)
{
    m_root.setAttribute(QStringLiteral("name"), name);
}

QString TXMLTemplateType::GetVersion() const
{
    return rtwAttribute(m_root, QStringLiteral("version"));
}

void TXMLTemplateType::SetVersion(const QString &version)
{
    m_root.setAttribute(QStringLiteral("version"), version);
}

// Each list getter comes through here, so a template without "oggfields" can still be used until
// that list is asked for.
Xml::Node TXMLTemplateType::list(const char *name) const
{
    const Xml::Node node = m_root.firstChild(QLatin1String(name));
    if (!node)
        throw ERTWTemplateError(
            QStringLiteral("The template has no element \"%1\".").arg(QLatin1String(name)));
    return node;
}

TXMLTagfieldsType TXMLTemplateType::GetTagfields() const
{
    return TXMLTagfieldsType(list("tagfields"));
}

TXMLId31fieldsType TXMLTemplateType::GetId31fields() const
{
    return TXMLId31fieldsType(list("id31fields"));
}

TXMLId32fieldsType TXMLTemplateType::GetId32fields() const
{
    return TXMLId32fieldsType(list("id32fields"));
}

TXMLLyrics3fieldsType TXMLTemplateType::GetLyrics3fields() const
{
    return TXMLLyrics3fieldsType(list("lyrics3fields"));
}

TXMLOggfieldsType TXMLTemplateType::GetOggfields() const
{
    return TXMLOggfieldsType(list("oggfields"));
}

// The derived list is cut down to its base on return. Nothing is lost, because the derived classes
// add no data: item name and switch name are held by the base. "tagfields" has no kind and is not
// reached here, and a kind above 2 gives the Ogg list.
TXMLRTWFieldListType TXMLTemplateType::GetFieldList(quint8 kind) const
{
    switch (kind) {
    case 0:
        return GetId31fields();
    case 1:
        return GetId32fields();
    case 2:
        return GetLyrics3fields();
    default:
        return GetOggfields();
    }
}

QByteArray TXMLTemplateType::ToBytes() const
{
    Xml::Document copy = m_document;
    // Set before toBytes(), because the declaration put in front at the end is only text and would
    // not re-encode the bytes.
    copy.setEncoding(QStringLiteral("ISO-8859-1"));
    QByteArray text = copy.toBytes(true);
    // The document's own declaration goes; the files carry ours.
    if (text.startsWith("<?xml")) {
        const qsizetype end = text.indexOf("?>");
        text.remove(0, end < 0 ? text.size() : end + 2);
    }
    // Breaks left over from the removed declaration would otherwise show as blank lines after the
    // new one.
    while (text.startsWith('\n') || text.startsWith('\r'))
        text.remove(0, 1);
    // First everything to LF, then LF to CR LF; without the first step an existing CR LF would
    // become CR CR LF.
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    if (!text.endsWith("\r\n"))
        text.append("\r\n");
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n") + text;
}

void TXMLTemplateType::SaveToFile(const QString &fileName) const
{
    // The bytes are built before the target is opened, so a failure while building them does not
    // touch the file.
    const QByteArray bytes = ToBytes();
    CheckedSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ERTWTemplateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}

TXMLTemplateType LoadRemoveTagsTemplate(const QString &fileName)
{
    Xml::Error error;
    Xml::Document document = Xml::Document::fromFile(fileName, &error);
    // The reader's own message is added when there is one. A wrong root element is found
    // afterwards, by the constructor below.
    if (!document)
        throw ERTWTemplateError(
            QStringLiteral("The template \"%1\" cannot be read: %2")
                .arg(fileName, error.isSet() ? error.toString() : QStringLiteral("no XML")));
    return TXMLTemplateType(std::move(document));
}

TXMLTemplateType NewRemoveTagsTemplate()
{
    Xml::Document document = Xml::Document::create(QStringLiteral("template"), QStringLiteral("ISO-8859-1"));
    Xml::Node root = document.documentElement();
    // These names must match those the list getters ask for. The lists start without a switch, and
    // the root without id, name and version, so the getters throw until the setters have run.
    for (const char *name : {"tagfields", "id31fields", "id32fields", "lyrics3fields", "oggfields"})
        root.appendChild(QLatin1String(name));
    return TXMLTemplateType(std::move(document));
}

QByteArray DefaultRemoveTagsTemplateBytes()
{
    // The path lies in the Qt resources built into the program, so a failure here means a build
    // without that resource, not a user's missing file.
    QFile resource(QStringLiteral(":/RTW/RTWTEMPLATE"));
    if (!resource.open(QIODevice::ReadOnly))
        throw ERTWTemplateError(QStringLiteral("The built-in tag-remove template is missing."));
    return resource.readAll();
}

void WriteDefaultRemoveTagsTemplate(const QString &fileName)
{
    // Fetched first, so a missing resource throws before the target file is opened.
    const QByteArray bytes = DefaultRemoveTagsTemplateBytes();
    CheckedSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ERTWTemplateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}
