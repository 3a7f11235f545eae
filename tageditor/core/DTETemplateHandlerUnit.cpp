/*
 * Reads and writes template documents through typed handles on their XML elements. LoadDTETemplate
 * or NewDTETemplate yields the root handle, whose Tabs and Fields give list views; these look the
 * elements up again on each call, so changes made through one handle show in the others. Nothing
 * reaches the disk until a caller passes the document through DTETemplateFileBytes and the result
 * to SaveDTETemplateFile. Failures along the way are thrown as ETemplateError, whose kind tells a
 * malformed file from a wrong root, a bad number or a failed write.
 */
#include "DTETemplateHandlerUnit.h"

#include "foundation/core/ListErrors.h"

#include "platform/CheckedSaveFile.h"
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRoot = QStringLiteral("DTETemplate");

// The wording of the original conversion failure, with the offending value so the
// user can find it in the file.
int attributeNumber(const Xml::Node &node, const char *name)
{
    const QString attribute = QLatin1String(name);
    if (!node.hasAttribute(attribute))
        throw ETemplateError(ETemplateError::Kind::Conversion,
                             QStringLiteral("Could not convert variant of type (Null) into type (Integer): "
                                            "attribute \"%1\" of <%2> is missing")
                                 .arg(attribute, node.name()));
    const QString text = node.attribute(attribute);
    bool ok = false;
    // Blanks around the number are accepted, so " 3 " is 3. An empty text, "0x1", "2.5" or a value
    // beyond int fails; the message then quotes the text untrimmed, as the file has it.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ETemplateError(ETemplateError::Kind::Conversion,
                             QStringLiteral("Could not convert variant of type (String) into type (Integer): "
                                            "attribute \"%1\" of <%2> is \"%3\"")
                                 .arg(attribute, node.name(), text));
    return value;
}

// The node is taken by value because it is a handle: the copy still changes the element in the
// document.
void setNumber(Xml::Node node, const char *name, int value)
{
    node.setAttribute(QLatin1String(name), QString::number(value));
}

} // namespace

// --- tab ---

QString TXMLTabType::Name() const
{
    return m_node.attribute(QStringLiteral("name"));
}

int TXMLTabType::Id() const
{
    return attributeNumber(m_node, "id");
}

void TXMLTabType::SetName(const QString &value)
{
    m_node.setAttribute(QStringLiteral("name"), value);
}

void TXMLTabType::SetId(int value)
{
    setNumber(m_node, "id", value);
}

// --- field ---

QString TXMLFieldType::DisplayName() const
{
    return m_node.attribute(QStringLiteral("DisplayName"));
}

QString TXMLFieldType::ControlName() const
{
    return m_node.attribute(QStringLiteral("ControlName"));
}

int TXMLFieldType::Type() const
{
    return attributeNumber(m_node, "Type");
}

// TDTETemplateContent::Load does not call this, so a template with a missing or malformed Order
// can still be opened there.
int TXMLFieldType::Order() const
{
    return attributeNumber(m_node, "Order");
}

// The plain number, not a yes or no: callers decide what values other than 1 mean.
int TXMLFieldType::InUse() const
{
    return attributeNumber(m_node, "InUse");
}

int TXMLFieldType::Tab() const
{
    return attributeNumber(m_node, "Tab");
}

void TXMLFieldType::SetDisplayName(const QString &value)
{
    m_node.setAttribute(QStringLiteral("DisplayName"), value);
}

void TXMLFieldType::SetControlName(const QString &value)
{
    m_node.setAttribute(QStringLiteral("ControlName"), value);
}

void TXMLFieldType::SetType(int value)
{
    setNumber(m_node, "Type", value);
}

void TXMLFieldType::SetOrder(int value)
{
    setNumber(m_node, "Order", value);
}

void TXMLFieldType::SetInUse(int value)
{
    setNumber(m_node, "InUse", value);
}

void TXMLFieldType::SetTab(int value)
{
    setNumber(m_node, "Tab", value);
}

// --- lists ---

template <class ItemType> QList<Xml::Node> TXMLItemList<ItemType>::Nodes() const
{
    // Looked up anew on every call, so that an index refers to the document as it is now. Elements
    // of another name inside the list are left out and do not shift the index.
    const Xml::Node list = m_root.firstChild(m_listName);
    return list.isNull() ? QList<Xml::Node>() : list.children(m_itemName);
}

template <class ItemType> ItemType TXMLItemList<ItemType>::Item(int index) const
{
    const QList<Xml::Node> nodes = Nodes();
    // Must come before at(), whose own range check is an assertion and not an exception.
    CheckListIndex(index, nodes.size());
    return ItemType(nodes.at(index));
}

// The list is a snapshot: items added later are not in it, but its handles still change the
// document.
template <class ItemType> QList<ItemType> TXMLItemList<ItemType>::Items() const
{
    QList<ItemType> items;
    for (const Xml::Node &node : Nodes())
        items.append(ItemType(node));
    return items;
}

template <class ItemType> ItemType TXMLItemList<ItemType>::Add()
{
    // The list element is looked up first so that further items join the existing one; a second
    // "tabs" or "fields" element would not be seen by Nodes, which reads the first.
    Xml::Node list = m_root.firstChild(m_listName);
    if (list.isNull())
        list = m_root.appendChild(m_listName);
    return ItemType(list.appendChild(m_itemName));
}

// Items behind the removed one move down by one, so indexes gathered before the call no longer
// fit.
template <class ItemType> void TXMLItemList<ItemType>::Delete(int index)
{
    QList<Xml::Node> nodes = Nodes();
    CheckListIndex(index, nodes.size());
    nodes[index].remove();
}

// The member bodies are in this source file and not in the header, so other units can link only
// against the types instantiated here. A new item type needs its own line.
template class TXMLItemList<TXMLTabType>;
template class TXMLItemList<TXMLFieldType>;

// --- root ---

QString TXMLDTETemplateType::Description() const
{
    return m_root.attribute(QStringLiteral("description"));
}

QString TXMLDTETemplateType::Id() const
{
    return m_root.attribute(QStringLiteral("id"));
}

QString TXMLDTETemplateType::Version() const
{
    return m_root.attribute(QStringLiteral("version"));
}

// Each call makes a new view on the same root. It holds no items of its own and can be dropped or
// kept as the caller likes.
TXMLTabsType TXMLDTETemplateType::Tabs() const
{
    return TXMLTabsType(m_root, QStringLiteral("tabs"), QStringLiteral("tab"));
}

TXMLFieldsType TXMLDTETemplateType::Fields() const
{
    return TXMLFieldsType(m_root, QStringLiteral("fields"), QStringLiteral("field"));
}

void TXMLDTETemplateType::SetDescription(const QString &value)
{
    m_root.setAttribute(QStringLiteral("description"), value);
}

void TXMLDTETemplateType::SetId(const QString &value)
{
    m_root.setAttribute(QStringLiteral("id"), value);
}

void TXMLDTETemplateType::SetVersion(const QString &value)
{
    m_root.setAttribute(QStringLiteral("version"), value);
}

// --- documents ---

TXMLDTETemplateType LoadDTETemplate(const QString &fileName)
{
    // Two failures are kept apart: no document at all is Parse, while well-formed XML with another
    // root is Interface. The version is not checked, so the caller has to do that where it
    // matters.
    Xml::Error error;
    Xml::Document document = Xml::Document::fromFile(fileName, &error);
    if (document.isNull())
        throw ETemplateError(ETemplateError::Kind::Parse,
                             error.isSet() ? error.toString()
                                           : QStringLiteral("Cannot read %1").arg(fileName));
    Xml::Node root = document.documentElement();
    if (root.name() != kRoot)
        throw ETemplateError(ETemplateError::Kind::Interface,
                             QStringLiteral("Interface not supported: %1 is not a tag editor template "
                                            "(its root element is <%2>)")
                                 .arg(fileName, root.name()));
    return TXMLDTETemplateType(document, root);
}

TXMLDTETemplateType NewDTETemplate()
{
    Xml::Document document = Xml::Document::create(kRoot);
    Xml::Node root = document.documentElement();
    // Both lists exist from the start, so "tabs" precedes "fields" whatever is added first.
    root.appendChild(QStringLiteral("tabs"));
    root.appendChild(QStringLiteral("fields"));
    return TXMLDTETemplateType(document, root);
}

QByteArray BuiltInDTETemplate()
{
    // A resource that cannot be opened gives an empty array and no exception.
    QFile resource(QStringLiteral(":/DTE/DTETEMPLATE"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QByteArray DTETemplateFileBytes(const Xml::Document &document)
{
    // Raw line breaks can only be the library's own or whitespace between elements:
    // it writes those inside attribute values as references.
    QByteArray text = document.toBytes(false);
    // Relies on toBytes ending its lines with a bare LF; a CR LF already there would become CR CR
    // LF.
    text.replace("\n", "\r\n");
    return text;
}

void SaveDTETemplateFile(const QString &fileName, const QByteArray &bytes)
{
    // An atomic save renames a new file over the old one, which a read-only file
    // does not prevent on Linux; such a file must stay as it is. The owner's write
    // bit counts on its own, as the read-only attribute, also for root.
    const QFileInfo existing(fileName);
    // The second test catches a file whose owner's bit is set but which belongs to somebody else.
    // A file that does not exist yet skips both.
    if (existing.exists() &&
        (!existing.permissions().testFlag(QFileDevice::WriteOwner) || !existing.isWritable()))
        throw ETemplateError(
            ETemplateError::Kind::Write,
            QStringLiteral("Cannot create file \"%1\". The file is read-only.").arg(fileName));
    CheckedSaveFile out(fileName);
    // The order matters: commit is reached only after every byte was taken, so a failed open or a
    // short write leaves the old file in place. The message is asked from the same object, which
    // still knows the failing step.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ETemplateError(
            ETemplateError::Kind::Write,
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, out.errorString()));
}
