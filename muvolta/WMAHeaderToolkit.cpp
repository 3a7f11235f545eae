// WMA attributes as a linked list of nodes: read from the ASF header, changed by the caller,
// written back. A store builds the whole new header in memory and writes it once: over the old
// one when it keeps its size (padding takes up the difference), else as a verified rewrite.
#include "WMAHeaderToolkit.h"

#include "ErrorList.h"
#include "WmaAttributeTables.h"

#include "platform/AsfHeader.h"
#include "platform/AsfHeaderWriter.h"
#include "tagmodel/SafeFileRewrite.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace muvolta {

namespace {

// The count includes the terminating NUL, so a name may have at most 99 characters; setNodeName
// and insertNewWmaAttribute both refuse 100 or more.
constexpr int kNameChars = 100;
// In bytes. Even a node for a tiny value gets this much, so a caller can edit in place: 300 bytes
// hold a text of 149 UTF-16 units and its NUL.
constexpr int kMinBuffer = 300;
constexpr size_t kFileNameBytes = sizeof(WmaTag::fileName);
// The values of WmaTag::type. They are coarser than the runtime types: DWORD, QWORD and WORD all
// become kNodeNumber, so the exact type has to be found again when a node is stored.
constexpr int kNodeText = 1, kNodeNumber = 2, kNodeFlag = 3, kNodeBinary = 4;

// --- the header as an editable model --------------------------------------------------------

struct Item {
    // An item keeps its position in the list while a store is collecting changes, because
    // AttributeRef::item refers to it by index. Deletion therefore sets the removed flag, and
    // removeItems drops the item later.
    QString name;
    quint16 asfType = 0;
    quint16 language = 0;
    quint16 stream = 0;
    QByteArray value;
    bool removed = false;
    WmaTag *owner = nullptr; // the node that refers to it, for its new index after a store
};

// One object of the header, in file order. Objects of kind Raw are not interpreted and go back
// byte for byte; the other kinds also carry their parsed content. Which members are in use depends
// on kind: fields and fieldOwners for Content, items for Extended, Metadata and Library, children
// for Extension.
struct ModelObject {
    enum Kind { Raw, FileProps, Content, Extended, Metadata, Library, Padding, Extension };
    Kind kind = Raw;
    QByteArray raw; // as read; written as is while unchanged
    // Whoever edits fields or items must set this as well. serializeObject returns raw while it is
    // false, so an edit without the flag would be lost.
    bool changed = false;
    std::array<QByteArray, 5> fields{};
    std::array<WmaTag *, 5> fieldOwners{};
    std::vector<Item> items;
    std::vector<ModelObject> children; // of the header extension
};

// The working copy of a header for a single read or store. loadModel fills it, storeAllWmaTags
// edits its objects, and serialize turns them back into bytes. The file itself stays untouched
// until those bytes are complete.
struct Model {
    QString fileName;
    qint64 fileSize = 0;
    qint64 headerSize = 0;
    QByteArray reserved; // the header object's two trailing bytes
    bool exact = true;   // every byte of the header belongs to an object we rebuild or copy
    Asf::Header header;
    std::vector<ModelObject> objects;
};

// One attribute as the runtime lists it, pointing into the model.
struct AttributeRef {
    // The position of an AttributeRef in the list from listAttributes is the number a node keeps
    // in its index, so the list must come out in the same order on read and on store.
    QString name;
    int wmtType = WmtString;
    quint16 language = 0;
    quint16 stream = 0;
    QByteArray value; // runtime form: text as stored, 4-byte DWORD and BOOL, 8-byte QWORD, 2-byte WORD
    // Computed from other header objects instead of being stored as an attribute. Such an entry
    // has no object, so it cannot be changed or deleted, but it still takes up an index.
    bool derived = false;
    // Points into the model's vectors. It holds as long as those vectors do not reallocate, which
    // the reserve calls in loadModel ensure for the objects a store can add.
    ModelObject *object = nullptr;
    int item = -1; // field of a content description, else item
};

const QString kContentNames[5] = {QStringLiteral("Title"), QStringLiteral("Author"),
                                  QStringLiteral("Copyright"), QStringLiteral("Description"),
                                  QStringLiteral("Rating")};

QString fromTable(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Maps WMA attribute names to ID3 names. Table rows without an ID3 name are left out, so a lookup
// for them gives an empty string, which getAllWmaTags takes as the sign to skip the attribute when
// translating. The table ends at a row with an empty name.
const QHash<QString, QString> &id3Names()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const WmaNameMapRow *row = kWmaNameMap; row->name[0]; ++row)
            if (row->id3Name[0])
                m.insert(fromTable(row->name), fromTable(row->id3Name));
        return m;
    }();
    return map;
}

// The runtime type the table lists for a name, or nothing for a name it does not know; the store
// then falls back on the form of the node.
std::optional<int> tableType(const QString &name)
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (const WmaTypeRow *row = kWmaTypeTable; row->name[0]; ++row)
            m.insert(fromTable(row->name), row->type);
        return m;
    }();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

int wmtFromAsf(quint16 asfType)
{
    switch (Asf::DataType(asfType)) {
    case Asf::DataType::UnicodeString:
        return WmtString;
    case Asf::DataType::ByteArray:
        return WmtBinary;
    case Asf::DataType::Bool:
        return WmtBool;
    case Asf::DataType::DWord:
        return WmtDword;
    case Asf::DataType::QWord:
        return WmtQword;
    case Asf::DataType::Word:
        return WmtWord;
    case Asf::DataType::Guid:
        return WmtGuid;
    }
    // A type number outside the known ones. getAllWmaTags reports the attribute and makes no node
    // for it, yet the item stays in the model with its own asfType and is written back as it was.
    return -1;
}

quint16 asfFromWmt(int wmt)
{
    switch (wmt) {
    case WmtDword:
        return quint16(Asf::DataType::DWord);
    case WmtBinary:
        return quint16(Asf::DataType::ByteArray);
    case WmtBool:
        return quint16(Asf::DataType::Bool);
    case WmtQword:
        return quint16(Asf::DataType::QWord);
    case WmtWord:
        return quint16(Asf::DataType::Word);
    case WmtGuid:
        return quint16(Asf::DataType::Guid);
    default:
        return quint16(Asf::DataType::UnicodeString);
    }
}

int nodeTypeOf(int wmt)
{
    switch (wmt) {
    case WmtDword:
    case WmtQword:
    case WmtWord:
        return kNodeNumber;
    case WmtBool:
        return kNodeFlag;
    case WmtBinary:
        return kNodeBinary;
    default:
        return kNodeText;
    }
}

template <typename T> QByteArray leBytes(T value)
{
    QByteArray b(sizeof(T), '\0');
    qToLittleEndian<T>(value, b.data());
    return b;
}

// Reads up to width bytes as a little-endian number, going from the highest byte down. The bytes
// 34 12 with width 2 give 0x12, then 0x1234. A value shorter than width counts as if padded with
// zeros, and an empty one is 0.
quint64 numberOf(const QByteArray &value, int width)
{
    quint64 n = 0;
    const int take = qMin<int>(width, int(value.size()));
    for (int i = take - 1; i >= 0; --i)
        n = (n << 8) | quint8(value[i]);
    return n;
}

// The runtime's form of a stored value: booleans are 32-bit whatever the object stores.
QByteArray runtimeValue(int wmt, const QByteArray &stored)
{
    if (wmt == WmtBool)
        return leBytes<quint32>(numberOf(stored, int(stored.size())) != 0 ? 1 : 0);
    return stored;
}

// The object's form of a runtime value: booleans take 4 bytes in the extended content
// description, 2 in the metadata objects.
QByteArray storedValue(int wmt, const QByteArray &runtime, ModelObject::Kind kind)
{
    if (wmt == WmtBool) {
        const bool on = numberOf(runtime, 4) != 0;
        return kind == ModelObject::Extended ? leBytes<quint32>(on) : leBytes<quint16>(on);
    }
    return runtime;
}

QByteArray objectBytes(const QByteArray &header, const Asf::HeaderObjectEntry &entry)
{
    return header.mid(entry.Offset, entry.Size);
}

// Descriptors of the extended content description carry no language or stream, so both are set to
// 0. The owner stays null until a store finds the node that refers to the item.
std::vector<Item> itemsOf(const QList<Asf::Descriptor> &list)
{
    std::vector<Item> items;
    for (const Asf::Descriptor &d : list)
        items.push_back(Item{d.Name, d.Type, 0, 0, d.Value});
    return items;
}

std::vector<Item> itemsOf(const QList<Asf::MetadataRecord> &list)
{
    std::vector<Item> items;
    for (const Asf::MetadataRecord &r : list)
        items.push_back(Item{r.Name, r.Type, r.LanguageIndex, r.StreamNumber, r.Value});
    return items;
}

// Reads the header object of the file into the model; a check fails on anything that is not a
// whole, well-formed ASF header.
void loadModel(const QString &fileName, Model &model)
{
    QFile file(fileName);
    MV_CHECK(file.open(QIODevice::ReadOnly), "!hr", "The wma toolkit failed to open the wma file.");
    model.fileName = fileName;
    model.fileSize = file.size();
    QByteArray head = file.read(Asf::HeaderObjectFixedSize);
    MV_CHECK(head.size() == Asf::HeaderObjectFixedSize, "!hr",
             "The wma toolkit failed to retrieve the wma header.");
    // An ASF object starts with a 16-byte GUID followed by its 64-bit size, so the size of the
    // whole header is at offset 16. It is checked against the file size before it is used as a
    // read length, so a damaged size cannot ask for a huge buffer.
    const quint64 declared = qFromLittleEndian<quint64>(head.constData() + 16);
    MV_CHECK(declared >= quint64(Asf::HeaderObjectFixedSize) && declared <= quint64(model.fileSize), "!hr",
             "The wma toolkit failed to retrieve the wma header.");
    QByteArray bytes = head + file.read(qint64(declared) - Asf::HeaderObjectFixedSize);
    MV_CHECK(bytes.size() == qint64(declared), "!hr", "The wma toolkit failed to retrieve the wma header.");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Asf::Header &h = model.header;
    MV_CHECK(Asf::ReadHeader(&buffer, h) && h.IsAsf && !h.Truncated, "!hr",
             "The wma toolkit failed to retrieve the wma header.");
    // If fewer objects were parsed than the header declares, rebuilding it would drop the rest, so
    // such a file is refused here.
    MV_CHECK(quint32(h.Objects.size()) == h.DeclaredObjects, "!hr",
             "The wma toolkit failed to retrieve the wma header.");
    // The spare capacity matters for correctness. A store keeps AttributeRef pointers to these
    // objects while it appends up to three more: a content description, an extended content
    // description and a header extension. A reallocation in between would leave those pointers
    // dangling. The children of an extension get the same treatment for a new metadata library.
    model.headerSize = qint64(declared);
    // Room for the objects a store may add, so pointers into the lists stay valid.
    model.objects.reserve(size_t(h.Objects.size()) + 4);
    // The two bytes follow the GUID (16), the size (8) and the object count (4), hence offset 28.
    // serialize hands them back to the header writer unchanged.
    model.reserved = bytes.mid(28, 2);

    // Adds up the sizes of the fixed part and the top-level objects. If the sum differs from the
    // declared size, the header holds bytes that no object accounts for, and a rebuilt header
    // would lose them.
    qint64 covered = Asf::HeaderObjectFixedSize;
    for (const Asf::HeaderObjectEntry &entry : h.Objects) {
        ModelObject o;
        o.raw = objectBytes(bytes, entry);
        covered += entry.Size;
        // An entry with a negative Index has no parsed content to refer to. It stays Raw and is
        // copied as it is, and its attributes are not listed.
        if (entry.Id == Asf::FilePropertiesObject && entry.Index >= 0) {
            o.kind = ModelObject::FileProps;
        } else if (entry.Id == Asf::ContentDescriptionObject && entry.Index >= 0) {
            o.kind = ModelObject::Content;
            o.fields = h.Contents[entry.Index].Raw;
        } else if (entry.Id == Asf::ExtendedContentDescriptionObject && entry.Index >= 0) {
            o.kind = ModelObject::Extended;
            o.items = itemsOf(h.ExtendedContents[entry.Index]);
        } else if (entry.Id == Asf::PaddingObject) {
            o.kind = ModelObject::Padding;
        } else if (entry.Id == Asf::HeaderExtensionObject) {
            o.kind = ModelObject::Extension;
            o.children.reserve(size_t(h.ExtensionObjects.size()) + 2);
            qint64 childBytes = 0;
            for (const Asf::HeaderObjectEntry &child : h.ExtensionObjects) {
                // The parser returns the children of all header extensions in one list, so each
                // child is matched to its parent by whether its offset lies inside the parent's
                // bytes.
                if (child.Offset < entry.Offset || child.Offset >= entry.Offset + entry.Size)
                    continue;
                ModelObject c;
                c.raw = objectBytes(bytes, child);
                childBytes += child.Size;
                if (child.Id == Asf::MetadataObject && child.Index >= 0) {
                    c.kind = ModelObject::Metadata;
                    c.items = itemsOf(h.Metadata[child.Index]);
                } else if (child.Id == Asf::MetadataLibraryObject && child.Index >= 0) {
                    c.kind = ModelObject::Library;
                    c.items = itemsOf(h.MetadataLibrary[child.Index]);
                } else if (child.Id == Asf::PaddingObject) {
                    c.kind = ModelObject::Padding;
                }
                o.children.push_back(std::move(c));
            }
            // Rebuilt from its children, the extension must consist of nothing else.
            if (Asf::ObjectHeaderSize + 22 + childBytes != entry.Size)
                model.exact = false;
        }
        model.objects.push_back(std::move(o));
    }
    if (covered != model.headerSize)
        model.exact = false;
}

// The attributes of stream 0 in the runtime's order: the file's properties first, then the
// header's attributes in header order.
std::vector<AttributeRef> listAttributes(Model &model)
{
    // Entries must not be added, dropped or reordered here without thought: the store calls this
    // again on a freshly loaded header and looks nodes up by position, and renumber uses it a
    // third time for the new positions.
    std::vector<AttributeRef> out;
    const Asf::Header &h = model.header;
    const auto derived = [&](const char *name, int wmt, const QByteArray &value) {
        AttributeRef a;
        a.name = QString::fromLatin1(name);
        a.wmtType = wmt;
        a.value = value;
        a.derived = true;
        out.push_back(a);
    };
    if (!h.FileProps.isEmpty()) {
        const Asf::FileProperties &fp = h.FileProps.first();
        // Preroll is in milliseconds and PlayDuration in units of 100 ns, so the factor is 10000.
        // A PlayDuration of 50,000,000 with a preroll of 3000 gives 50,000,000 - 30,000,000 =
        // 20,000,000, or two seconds. A preroll that is not shorter than the duration gives 0
        // instead of wrapping around.
        const quint64 preroll = fp.Preroll * 10000;
        derived("Duration", WmtQword,
                leBytes<quint64>(fp.PlayDuration > preroll ? fp.PlayDuration - preroll : 0));
        derived("Bitrate", WmtDword, leBytes<quint32>(fp.MaxBitrate));
        derived("FileSize", WmtQword, leBytes<quint64>(fp.FileSize));
        derived("Seekable", WmtBool, leBytes<quint32>((fp.Flags & 2) ? 1 : 0));
        derived("Broadcast", WmtBool, leBytes<quint32>((fp.Flags & 1) ? 1 : 0));
    }
    bool audio = false, video = false;
    for (const Asf::StreamProperties &sp : h.Streams) {
        audio = audio || sp.IsAudio();
        video = video || sp.StreamType == Asf::VideoMedia;
    }
    // These two are listed even when the header has no file properties object, so the file's own
    // attributes start at index 7 with that object and at index 2 without it.
    derived("HasAudio", WmtBool, leBytes<quint32>(audio));
    derived("HasVideo", WmtBool, leBytes<quint32>(video));

    const auto addItems = [&](ModelObject &o) {
        for (int i = 0; i < int(o.items.size()); ++i) {
            const Item &item = o.items[size_t(i)];
            // Items of other streams get no entry and no index. They remain in the model, so a
            // store that rebuilds their object still writes them.
            if (item.stream != 0)
                continue;
            AttributeRef a;
            a.name = item.name;
            a.wmtType = wmtFromAsf(item.asfType);
            a.language = o.kind == ModelObject::Library ? item.language : 0;
            a.value = runtimeValue(a.wmtType, item.value);
            a.object = &o;
            a.item = i;
            out.push_back(a);
        }
    };
    for (ModelObject &o : model.objects) {
        if (o.kind == ModelObject::Content) {
            for (int f = 0; f < 5; ++f) {
                // An empty field takes no index. Clearing a field in a store therefore moves the
                // attributes after it down by one, which is why renumber runs afterwards.
                if (o.fields[size_t(f)].isEmpty())
                    continue;
                AttributeRef a;
                a.name = kContentNames[f];
                a.wmtType = WmtString;
                a.value = o.fields[size_t(f)];
                a.object = &o;
                a.item = f;
                out.push_back(a);
            }
        } else if (o.kind == ModelObject::Extended) {
            addItems(o);
        } else if (o.kind == ModelObject::Extension) {
            for (ModelObject &c : o.children)
                if (c.kind == ModelObject::Metadata || c.kind == ModelObject::Library)
                    addItems(c);
        }
    }
    return out;
}

// --- nodes ----------------------------------------------------------------------------------

void freeNode(WmaTag *node)
{
    // Nodes and their buffers come from calloc and realloc, so they must go back through free. A
    // null buffer is fine here, which lets allocateNode use this on a half-built node.
    std::free(node->value);
    std::free(node->valueAsRead);
    std::free(node);
}

void freeList(WmaTag *list)
{
    while (list) {
        // The link is read before the node is freed, since it lies in the memory being released.
        WmaTag *next = list->next;
        freeNode(list);
        list = next;
    }
}

// Lets getAllWmaTags hold the growing list by its head, so an exception halfway frees the nodes
// made so far.
struct ListDeleter {
    void operator()(WmaTag *list) const { freeList(list); }
};

// Makes a zeroed node with two buffers of equal size: value, which the caller edits, and
// valueAsRead, the baseline that buildValue compares it with. The node starts out marked as not in
// the file; makeNode overwrites that with a real index. Failure throws and leaks nothing.
WmaTag *allocateNode(int bytes)
{
    auto *node = static_cast<WmaTag *>(std::calloc(1, sizeof(WmaTag)));
    MV_CHECK(node, "pNode", "The wma toolkit failed to allocate memory for the attribute.");
    bytes = qMax(bytes, kMinBuffer);
    node->value = std::calloc(1, size_t(bytes));
    node->valueAsRead = std::calloc(1, size_t(bytes));
    if (!node->value || !node->valueAsRead) {
        freeNode(node);
        MV_CHECK(false, "pbAttribValue",
                 "The wma toolkit failed to allocate memory for the attribute value.");
    }
    node->valueSize = bytes;
    node->valueAsReadSize = bytes;
    node->index = MUVOLTA_WMA_NOT_IN_FILE;
    return node;
}

// Characters of a node name before its NUL, bounded by the field.
QString nodeName(const WmaTag *node)
{
    // The name field belongs to the caller and may have lost its NUL, so the scan stops at the end
    // of the field.
    int length = 0;
    while (length < kNameChars && node->name[length])
        ++length;
    return QString::fromUtf16(node->name, length);
}

// Refuses a name that would leave no room for the NUL and then leaves the node as it was. The
// whole field is cleared first, so no part of an earlier, longer name remains behind the new one.
bool setNodeName(WmaTag *node, const QString &name)
{
    if (name.size() >= kNameChars)
        return false;
    std::memset(node->name, 0, sizeof node->name);
    std::memcpy(node->name, name.utf16(), size_t(name.size()) * 2);
    return true;
}

// The text of a UTF-16 buffer up to its NUL; nothing when there is no NUL inside the bytes.
std::optional<QString> bufferText(const void *buffer, int bytes)
{
    const auto *p = static_cast<const char16_t *>(buffer);
    for (int i = 0; i < bytes / 2; ++i)
        if (p[i] == 0)
            return QString::fromUtf16(p, i);
    return std::nullopt;
}

// Converts a listed attribute to the form callers see. Numbers of any width become 8 bytes, a flag
// becomes one byte, a GUID becomes text, and binary data is copied as it is. Both buffers get the
// same bytes, so a node that is not edited compares as unchanged when it is stored.
WmaTag *makeNode(const AttributeRef &a, const QString &name, int index, const char *fileName)
{
    QByteArray value;
    int type = kNodeText, count = 1;
    switch (a.wmtType) {
    case WmtDword:
        // Widened to 64 bits so that a caller can read each number node the same way; buildValue
        // cuts it back to the width of the stored type.
        value = leBytes<quint64>(numberOf(a.value, 4));
        type = kNodeNumber;
        break;
    case WmtWord:
        value = leBytes<quint64>(numberOf(a.value, 2));
        type = kNodeNumber;
        break;
    case WmtQword:
        value = leBytes<quint64>(numberOf(a.value, 8));
        type = kNodeNumber;
        break;
    case WmtBool:
        value = QByteArray(1, numberOf(a.value, 4) != 0 ? '\1' : '\0');
        type = kNodeFlag;
        break;
    case WmtBinary:
        value = a.value;
        type = kNodeBinary;
        // For binary values count is the length in bytes, and the store relies on it to know how
        // much of the buffer to write.
        count = int(a.value.size());
        break;
    case WmtGuid: {
        const QString text =
            a.value.size() == 16
                ? QLatin1Char('{') + Asf::Guid::FromBytes(a.value.constData()).ToString() + QLatin1Char('}')
                : QString();
        value = Asf::EncodeUtf16(text);
        // The length of a GUID in braces: 32 hex digits, 4 hyphens and 2 braces, without a NUL.
        count = 38;
        break;
    }
    default: {
        // The whole text as stored, up to its NUL; an empty text still counts its NUL.
        const QString text = Asf::DecodeUtf16(a.value).section(QChar(0), 0, 0);
        value = Asf::EncodeUtf16(text);
        count = int(text.size()) + 1;
        break;
    }
    }
    WmaTag *node = allocateNode(int(value.size()));
    std::memcpy(node->value, value.constData(), size_t(value.size()));
    std::memcpy(node->valueAsRead, value.constData(), size_t(value.size()));
    setNodeName(node, name);
    node->count = count;
    node->type = type;
    node->languageIndex = a.language;
    node->streamNumber = a.stream;
    node->index = quint16(index);
    // Copies at most one byte less than the field holds. The node was zeroed when allocated, so
    // the last byte stays a NUL.
    std::strncpy(node->fileName, fileName, kFileNameBytes - 1);
    return node;
}

// --- storing --------------------------------------------------------------------------------

struct NodeValue {
    QByteArray bytes; // runtime form
    bool changed = false;
    bool supported = true;
};

// The value to write for a node of runtime type wmt, and whether it differs from the value read.
std::optional<NodeValue> buildValue(const WmaTag *node, int wmt, const AttributeRef *inFile)
{
    NodeValue v;
    const auto *value = static_cast<const char *>(node->value);
    const auto *asRead = static_cast<const char *>(node->valueAsRead);
    // Takes the first n bytes, or fewer when the buffer is smaller, so a short buffer is never
    // read past its end.
    const auto first = [&](const char *p, int size, int n) { return QByteArray(p, qMin(size, n)); };
    switch (wmt) {
    case WmtDword:
        v.bytes = first(value, node->valueSize, 4);
        v.changed = v.bytes != first(asRead, node->valueAsReadSize, 4);
        return v;
    case WmtWord:
        v.bytes = first(value, node->valueSize, 2);
        v.changed = first(value, node->valueSize, 4) != first(asRead, node->valueAsReadSize, 4);
        return v;
    case WmtQword:
        // All 64 bits, compared and written.
        v.bytes = first(value, node->valueSize, 8);
        v.changed = v.bytes != first(asRead, node->valueAsReadSize, 8);
        return v;
    case WmtBool:
        v.bytes = leBytes<quint32>(value[0] != 0);
        v.changed = (value[0] != 0) != (asRead[0] != 0);
        return v;
    case WmtBinary: {
        if (node->count < 0 || node->count > node->valueSize)
            return std::nullopt;
        v.bytes = QByteArray(value, node->count);
        // The order of the tests matters: the length of the baseline buffer is checked first, so
        // the comparison after it cannot read beyond it. The last test catches a new length over
        // equal bytes: cutting count from 12 to 10 leaves the first 10 bytes the same, yet the
        // value has changed.
        v.changed = node->count > node->valueAsReadSize || v.bytes != QByteArray(asRead, node->count) ||
                    (inFile && inFile->value.size() != node->count);
        return v;
    }
    default: {
        const auto text = bufferText(value, node->valueSize);
        if (!text)
            return std::nullopt;
        v.changed = *text != bufferText(asRead, node->valueAsReadSize).value_or(QString());
        // A GUID is shown as text but not parsed back, so an edited one is reported by the caller
        // and not written.
        v.supported = wmt != WmtGuid;
        v.bytes = Asf::EncodeUtf16(*text);
        return v;
    }
    }
}

// A node from a translated list carries the ID3 name while the model has the WMA name, so either
// one counts as a match. The check also notices when the file has changed since it was read and an
// index now refers to another attribute.
bool nameMatches(const QString &nodeName, const QString &attributeName)
{
    return nodeName == attributeName || id3Names().value(attributeName) == nodeName;
}

void recordNodeError(const char *message, const std::string &text)
{
    MV_PUSH_HANDLER_ERROR(message, text);
}

// Replaces the value of an existing item and keeps its name, stream and position. The language
// comes from the node for library items alone; elsewhere the one read from the file stays, since
// listAttributes reports 0 for it.
void putItem(ModelObject &o, int index, int wmt, const QByteArray &runtime, quint16 language)
{
    Item &item = o.items[size_t(index)];
    item.asfType = asfFromWmt(wmt);
    item.value = storedValue(wmt, runtime, o.kind);
    if (o.kind == ModelObject::Library)
        item.language = language;
    o.changed = true;
}

ModelObject *findKind(std::vector<ModelObject> &objects, ModelObject::Kind kind)
{
    for (ModelObject &o : objects)
        if (o.kind == kind)
            return &o;
    return nullptr;
}

// Returns the header extension and appends one if the header has none. The new one is marked as
// changed because it has no raw bytes to fall back on, and it reserves room for children so that
// pointers to them survive an added library.
ModelObject &extension(Model &model)
{
    if (ModelObject *e = findKind(model.objects, ModelObject::Extension))
        return *e;
    ModelObject e;
    e.kind = ModelObject::Extension;
    e.changed = true;
    e.children.reserve(2);
    model.objects.push_back(std::move(e));
    return model.objects.back();
}

// Puts a new attribute where the format lets it live: the content description for its five
// texts, the extended content description for the usual ones, the metadata library for large,
// per-language or GUID values.
void addAttribute(Model &model, WmaTag *node, const QString &name, int wmt, const QByteArray &runtime)
{
    const quint16 language = quint16(node->languageIndex);
    const quint16 stream = quint16(node->streamNumber);
    for (int f = 0; f < 5; ++f) {
        // The content description has no place for a type or a stream, so a node with one of its
        // names but another type or stream goes on to the other objects. A language index does not
        // matter here and is not stored.
        if (name != kContentNames[f] || wmt != WmtString || stream != 0)
            continue;
        ModelObject *cd = findKind(model.objects, ModelObject::Content);
        if (!cd) {
            ModelObject o;
            o.kind = ModelObject::Content;
            model.objects.push_back(std::move(o));
            cd = &model.objects.back();
        }
        cd->fields[size_t(f)] = runtime;
        cd->fieldOwners[size_t(f)] = node;
        cd->changed = true;
        return;
    }
    // A descriptor records its value length in 16 bits, hence the limit of 0xFFFF bytes. A value
    // of 70,000 bytes fails this test and goes to the metadata library, whose length field has 32
    // bits.
    if (stream == 0 && language == 0 && runtime.size() <= 0xFFFF) {
        ModelObject *ecd = findKind(model.objects, ModelObject::Extended);
        if (!ecd) {
            ModelObject o;
            o.kind = ModelObject::Extended;
            model.objects.push_back(std::move(o));
            ecd = &model.objects.back();
        }
        ecd->items.push_back(
            Item{name, asfFromWmt(wmt), 0, 0, storedValue(wmt, runtime, ModelObject::Extended), false, node});
        ecd->changed = true;
        return;
    }
    ModelObject &ext = extension(model);
    ModelObject *library = findKind(ext.children, ModelObject::Library);
    if (!library) {
        ModelObject o;
        o.kind = ModelObject::Library;
        ext.children.push_back(std::move(o));
        library = &ext.children.back();
    }
    library->items.push_back(Item{name, asfFromWmt(wmt), language, stream,
                                  storedValue(wmt, runtime, ModelObject::Library), false, node});
    library->changed = true;
    ext.changed = true;
}

// Runs once no more AttributeRef is used, because closing the gaps shifts the item indexes they
// hold.
void removeItems(ModelObject &o)
{
    std::vector<Item> kept;
    for (Item &item : o.items)
        if (!item.removed)
            kept.push_back(std::move(item));
    o.items = std::move(kept);
}

QByteArray built(const std::optional<QByteArray> &bytes)
{
    // The writers return nothing when a value does not fit their format. Throwing here ends the
    // store before the file has been opened for writing.
    MV_CHECK(bytes.has_value(), "WriteObject",
             "The wma toolkit failed to build an attribute object: a value is too large.");
    return *bytes;
}

// An item bigger than its object allows moves to the metadata library.
void moveOversized(Model &model)
{
    std::vector<Item> moving;
    const auto collect = [&](ModelObject &o, qint64 limit) {
        for (Item &item : o.items) {
            if (!item.removed && item.value.size() > limit) {
                // The copy takes the owner along, so renumber still finds the node after the move.
                // The original is just flagged, which keeps the loop and the other item indexes
                // valid.
                Item copy = item;
                if (copy.asfType == quint16(Asf::DataType::Bool) && o.kind == ModelObject::Extended)
                    copy.value = leBytes<quint16>(numberOf(copy.value, 4) != 0);
                moving.push_back(copy);
                item.removed = true;
                o.changed = true;
            }
        }
    };
    for (ModelObject &o : model.objects) {
        if (o.kind == ModelObject::Extended)
            collect(o, 0xFFFF);
        if (o.kind == ModelObject::Extension)
            for (ModelObject &c : o.children)
                if (c.kind == ModelObject::Metadata)
                    collect(c, 0xFFFF);
    }
    if (moving.empty())
        return;
    ModelObject &ext = extension(model);
    ext.changed = true;
    ModelObject *library = findKind(ext.children, ModelObject::Library);
    if (!library) {
        ModelObject o;
        o.kind = ModelObject::Library;
        ext.children.push_back(std::move(o));
        library = &ext.children.back();
    }
    for (Item &item : moving)
        library->items.push_back(std::move(item));
    library->changed = true;
}

QByteArray serializeObject(const ModelObject &o)
{
    // Copying the raw bytes keeps an untouched object identical to the one in the file, including
    // details that parsing and rebuilding might not reproduce.
    if (!o.changed)
        return o.raw;
    switch (o.kind) {
    case ModelObject::Content:
        return built(Asf::WriteContentDescription(o.fields));
    case ModelObject::Extended: {
        QList<Asf::Descriptor> list;
        for (const Item &item : o.items)
            list.append(Asf::Descriptor{item.name, item.asfType, item.value});
        return built(Asf::WriteExtendedContent(list));
    }
    case ModelObject::Metadata:
    case ModelObject::Library: {
        QList<Asf::MetadataRecord> list;
        for (const Item &item : o.items)
            list.append(Asf::MetadataRecord{item.language, item.stream, item.name, item.asfType, item.value});
        return built(Asf::WriteMetadata(
            o.kind == ModelObject::Metadata ? Asf::MetadataObject : Asf::MetadataLibraryObject, list));
    }
    default:
        return o.raw;
    }
}

struct Serialized {
    QByteArray bytes;
    // Remembered because the file size field can be filled in only after the padding, and with it
    // the final size, is settled. It stays -1 when there is no such object.
    qint64 filePropsAt = -1; // where the file properties object starts in bytes
};

// The header with the first padding object given paddingSize bytes (0: left out); the other
// padding objects are kept as they are.
Serialized serialize(const Model &model, const ModelObject *padding, qint64 paddingSize)
{
    Serialized out;
    QList<QByteArray> top;
    // Runs along with the objects as they are added and so gives the offset of each one in the
    // finished header. Padding that is left out does not advance it.
    qint64 at = Asf::HeaderObjectFixedSize;
    for (const ModelObject &o : model.objects) {
        QByteArray bytes;
        if (&o == padding) {
            if (paddingSize == 0)
                continue;
            bytes = Asf::WritePadding(paddingSize);
        } else if (o.kind == ModelObject::Extension) {
            bool rebuild = o.changed;
            QByteArray children;
            for (const ModelObject &c : o.children) {
                if (&c == padding) {
                    // Padding inside the extension changes the extension's length, so its raw
                    // bytes no longer apply even if no attribute in it was touched.
                    rebuild = true;
                    if (paddingSize > 0)
                        children += Asf::WritePadding(paddingSize);
                    continue;
                }
                rebuild = rebuild || c.changed;
                children += serializeObject(c);
            }
            bytes = rebuild ? built(Asf::WriteHeaderExtension(children)) : o.raw;
        } else {
            if (o.kind == ModelObject::FileProps)
                out.filePropsAt = at;
            bytes = serializeObject(o);
        }
        at += bytes.size();
        top.append(bytes);
    }
    out.bytes = Asf::WriteHeader(top, model.reserved);
    return out;
}

// Finds the padding that serialize will resize, at the top level or inside a header extension,
// whichever comes first in header order.
const ModelObject *firstPadding(const Model &model)
{
    for (const ModelObject &o : model.objects) {
        if (o.kind == ModelObject::Padding)
            return &o;
        if (o.kind == ModelObject::Extension)
            for (const ModelObject &c : o.children)
                if (c.kind == ModelObject::Padding)
                    return &c;
    }
    return nullptr;
}

// Overwrites the start of the file without truncating it. The new header must be exactly as long
// as the old one, or the data behind it would be damaged or misread; the caller ensures this.
bool writeInPlace(const QString &fileName, const QByteArray &header, qint64 expectedSize, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    // The header was computed for a file of the size seen by loadModel. A different size now means
    // something else wrote to it, so nothing is written.
    if (file.size() != expectedSize) {
        *error = QStringLiteral("the file changed while it was being stored");
        return false;
    }
    // flush passes Qt's buffer to the system and fsync waits until the system has put it on the
    // disk, so success is reported only after both.
    if (file.write(header) != header.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Numbers every node that lives in the model by its new place in the attribute list.
void renumber(Model &model)
{
    // Uses the edited model in place of a fresh read. The header properties in it are still the
    // old ones, but just the positions count here, and those match what the next read of the file
    // will list.
    const std::vector<AttributeRef> list = listAttributes(model);
    for (size_t i = 0; i < list.size(); ++i) {
        const AttributeRef &a = list[i];
        if (!a.object)
            continue;
        WmaTag *owner = a.object->kind == ModelObject::Content ? a.object->fieldOwners[size_t(a.item)]
                                                               : a.object->items[size_t(a.item)].owner;
        // The cap keeps the cast to 16 bits from wrapping and leaves 0xFFFF unused.
        if (owner)
            owner->index = quint16(qMin<size_t>(i, 0xFFFE));
    }
}

bool copyIntoValueAsRead(WmaTag *node)
{
    // The caller may have enlarged value through reallocWmaData since the node was read, so the
    // baseline buffer grows to match before the copy.
    if (node->valueAsReadSize < node->valueSize) {
        void *grown = std::realloc(node->valueAsRead, size_t(node->valueSize));
        if (!grown)
            return false;
        node->valueAsRead = grown;
        node->valueAsReadSize = node->valueSize;
    }
    std::memcpy(node->valueAsRead, node->value, size_t(node->valueSize));
    return true;
}

} // namespace

WmaTag *getAllWmaTags(const char *fileName, bool translate)
{
    std::unique_ptr<WmaTag, ListDeleter> first;
    try {
        MV_CHECK(fileName && *fileName, "!hr", "The wma toolkit failed to convert the filename");
        MV_CHECK(std::strlen(fileName) < kFileNameBytes, "!hr",
                 "The wma toolkit failed to convert the filename");
        Model model;
        loadModel(QFile::decodeName(fileName), model);
        const std::vector<AttributeRef> list = listAttributes(model);
        WmaTag *last = nullptr;
        // The index is the position in the full list, not the count of nodes made. Attributes
        // skipped below still use up their number, so a node can have index 9 while being the
        // fourth in the list.
        for (size_t i = 0; i < list.size() && i < 0xFFFF; ++i) {
            const AttributeRef &a = list[i];
            QString name = a.name;
            if (translate) {
                name = id3Names().value(a.name);
                if (name.isEmpty())
                    continue;
            }
            if (a.wmtType < 0) {
                recordNodeError("Bad data type", formatText("Bad data type: value not displayed (%s)",
                                                            a.name.toUtf8().constData()));
                continue;
            }
            if (name.size() >= kNameChars) {
                // Kept in the file; a node could not name it whole.
                recordNodeError(
                    "Attribute name too long",
                    formatText("The wma toolkit left out an attribute whose name is longer than 99 "
                               "characters: %s",
                               name.toUtf8().constData()));
                continue;
            }
            WmaTag *node = makeNode(a, name, int(i), fileName);
            if (last)
                last->next = node;
            else
                first.reset(node);
            last = node;
        }
        // Gives the list to the caller, who frees it with freeAllWmaTagStructs. The result is null
        // when no attribute produced a node, as well as on failure.
        return first.release();
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Error when getting tags from wma file",
                              "Error when getting tags from a wma file");
        return nullptr;
    }
}

WmaTag *insertNewWmaAttribute(WmaTag *after, const char16_t *name, int32_t type, int32_t languageIndex,
                              int32_t streamNumber)
{
    try {
        MV_CHECK(name, "name", "The wma toolkit got no attribute name.");
        int length = 0;
        while (length < kNameChars && name[length])
            ++length;
        MV_CHECK(length < kNameChars, "wcslen(name) < 100",
                 "The attribute name is longer than 99 characters.");
        WmaTag *node = allocateNode(kMinBuffer);
        std::memcpy(node->name, name, size_t(length) * 2);
        // Marks the node as not yet filled in: storeAllWmaTags passes over a new node while its
        // count is negative, and also when it is 0.
        node->count = -1;
        node->type = type;
        node->languageIndex = languageIndex;
        node->streamNumber = streamNumber;
        // With a null after, the node stands alone and the caller has to link it. Its fileName is
        // empty, and a store takes the file from the first node, so it should follow a node that
        // was read from the file.
        if (after) {
            node->next = after->next;
            after->next = node;
        }
        return node;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Error when adding new attribute", "Error when adding a new wma tag.");
        return nullptr;
    }
}

// Works in two stages. First each node is checked against a fresh read of the header and its
// change is made in the model; then the header is built and written once. A problem with one value
// is recorded and that node is skipped, while a failed MV_CHECK ends the store. Returns 1 on
// success or when nothing had to be written, 0 on failure and -1 for an empty list.
int32_t storeAllWmaTags(WmaTag *list)
{
    if (!list)
        return -1;
    try {
        // The field must contain a NUL before it can be used as a string, and memchr looks for one
        // without leaving the field.
        MV_CHECK(std::memchr(list->fileName, 0, kFileNameBytes) && list->fileName[0], "!hr",
                 "The wma toolkit failed to convert the filename.");
        Model model;
        loadModel(QFile::decodeName(list->fileName), model);
        std::vector<AttributeRef> attributes = listAttributes(model);

        // Every node that refers to an attribute of the file owns it, for renumbering.
        for (WmaTag *node = list; node; node = node->next) {
            // Nodes that do not match are just passed over here; the next loop checks them again
            // and fails the store.
            if (node->index == MUVOLTA_WMA_NOT_IN_FILE || node->index >= attributes.size())
                continue;
            AttributeRef &a = attributes[node->index];
            if (!a.object || !nameMatches(nodeName(node), a.name))
                continue;
            if (a.object->kind == ModelObject::Content)
                a.object->fieldOwners[size_t(a.item)] = node;
            else
                a.object->items[size_t(a.item)].owner = node;
        }

        std::vector<WmaTag *> written;
        for (WmaTag *node = list; node; node = node->next) {
            const QString name = nodeName(node);
            const bool inFile = node->index != MUVOLTA_WMA_NOT_IN_FILE;
            AttributeRef *a = nullptr;
            if (inFile) {
                MV_CHECK(node->index < attributes.size() && nameMatches(name, attributes[node->index].name),
                         "!hr",
                         node->count == 0 ? "The wma toolkit failed to delete an attribute."
                                          : "The wma toolkit failed to modify an attribute.");
                a = &attributes[node->index];
            }
            if (node->count == 0) {
                // An empty binary value read from the file also has count 0: it stays.
                if (!a || (a->wmtType == WmtBinary && a->value.isEmpty()))
                    continue;
                if (a->derived) {
                    recordNodeError("Read-only attribute",
                                    formatText("The wma toolkit cannot delete the read-only attribute %s.",
                                               name.toUtf8().constData()));
                    continue;
                }
                if (a->object->kind == ModelObject::Content)
                    a->object->fields[size_t(a->item)].clear();
                else
                    a->object->items[size_t(a->item)].removed = true;
                a->object->changed = true;
                written.push_back(node);
                continue;
            }
            int wmt = tableType(name).value_or(node->type == kNodeNumber   ? WmtQword
                                               : node->type == kNodeFlag   ? WmtBool
                                               : node->type == kNodeBinary ? WmtBinary
                                                                           : WmtString);
            // A file may store a name with another type than the table's: its own type holds
            // while the node still has that form.
            if (a && a->wmtType >= 0 && nodeTypeOf(a->wmtType) == node->type)
                wmt = a->wmtType;
            // A new node is written once the caller has given it a count.
            if (!a && node->count < 0)
                continue;
            const std::optional<NodeValue> value = buildValue(node, wmt, a);
            if (!value) {
                recordNodeError("Bad attribute value",
                                formatText("The value of %s does not fit its buffer or has no end.",
                                           name.toUtf8().constData()));
                continue;
            }
            // Comes before the tests for unsupported and read-only attributes, so a list that
            // still contains an untouched GUID or Duration node can be stored without errors.
            if (a && !value->changed)
                continue;
            if (!value->supported) {
                recordNodeError(
                    "Unsupported data type",
                    formatText("Unsupported data type for SetAttribute (%s)", name.toUtf8().constData()));
                continue;
            }
            if (a && a->derived) {
                recordNodeError("Read-only attribute",
                                formatText("The wma toolkit cannot change the read-only attribute %s.",
                                           name.toUtf8().constData()));
                continue;
            }
            if (!a) {
                addAttribute(model, node, name, wmt, value->bytes);
                written.push_back(node);
                continue;
            }
            if (a->object->kind == ModelObject::Content) {
                MV_CHECK(wmt == WmtString, "!hr", "The wma toolkit failed to modify an attribute.");
                a->object->fields[size_t(a->item)] = value->bytes;
                a->object->changed = true;
            } else {
                putItem(*a->object, a->item, wmt, value->bytes, quint16(node->languageIndex));
            }
            written.push_back(node);
        }
        // Nothing to write, so the file is not opened for writing and its header need not pass the
        // check below.
        if (written.empty())
            return 1;

        MV_CHECK(model.exact, "!hr",
                 "The wma toolkit failed to flush the wma file: the header holds bytes outside its objects.");
        // Must come before removeItems: moved items are flagged as removed in their old object and
        // would otherwise be written twice.
        moveOversized(model);
        for (ModelObject &o : model.objects) {
            removeItems(o);
            for (ModelObject &c : o.children) {
                removeItems(c);
                // An extension is rebuilt when one of its children changed, so the flag is passed
                // up to it.
                o.changed = o.changed || c.changed;
            }
        }

        const ModelObject *padding = firstPadding(model);
        // Built without the padding first to learn the smallest size. With an old header of 5000
        // bytes and 4200 bytes now, 800 are spare: the padding object gets exactly those, the
        // header is 5000 bytes again and the file can be updated in place.
        Serialized header = serialize(model, padding, 0);
        const qint64 spare = model.headerSize - header.bytes.size();
        bool inPlace = spare == 0;
        // Padding is an object too and needs at least its own header. With 10 bytes to spare it
        // cannot fill the gap, so it keeps its former size and the file is rewritten. If exactly 0
        // bytes are spare, the header already fits without padding.
        if (padding && spare >= Asf::ObjectHeaderSize) {
            header = serialize(model, padding, spare);
            inPlace = true;
        } else if (padding && !inPlace) {
            header = serialize(model, padding, qint64(padding->raw.size()));
        }
        const qint64 audioBytes = model.fileSize - model.headerSize;
        const qint64 newSize = header.bytes.size() + audioBytes;
        if (header.filePropsAt >= 0 && !model.header.FileProps.isEmpty()) {
            const quint64 stored = model.header.FileProps.first().FileSize;
            // A size of 0 (a broadcast file) stays 0.
            if (stored != 0)
                qToLittleEndian<quint64>(stored + quint64(newSize - model.fileSize),
                                         header.bytes.data() + header.filePropsAt + 40);
        }

        QString error;
        bool ok;
        if (inPlace) {
            ok = writeInPlace(model.fileName, header.bytes, model.fileSize, &error);
        } else {
            // Puts the new file together from the new header and everything after the old header,
            // taken from the existing file without change.
            ok = SafeFileRewrite::RewriteFileVerified(
                model.fileName,
                {SafeFileRewrite::TPiece::literal(header.bytes),
                 SafeFileRewrite::TPiece::range(model.fileName, model.headerSize, audioBytes)},
                &error);
        }
        MV_CHECK(ok, "!hr", "The wma toolkit failed to flush the wma file. " + error.toStdString());

        // Only after the write has succeeded do the nodes change, so after a failed write they
        // still describe the old file and the store can be tried again.
        renumber(model);
        for (WmaTag *node : written) {
            // A deleted node stays in the caller's list, but no longer refers to an attribute.
            // Written nodes take their value as the new baseline, so storing the same list again
            // finds no change.
            if (node->count == 0)
                node->index = MUVOLTA_WMA_NOT_IN_FILE;
            else
                MV_CHECK(copyIntoValueAsRead(node), "pbAttribValue",
                         "The wma toolkit failed to allocate memory for the attribute value.");
        }
        return 1;
    } catch (...) {
        MV_PUSH_HANDLER_ERROR("Error when writing attributes", "Error when saving wma tags.");
        return 0;
    }
}

int32_t freeAllWmaTagStructs(WmaTag *list)
{
    if (!list)
        return -1;
    freeList(list);
    return 1;
}

// Resizes the buffer a caller edits; valueAsRead is left alone. For text nodes size counts
// characters and is doubled to bytes: 400 gives 800 bytes, and 100 is first raised to 300 and
// gives 600. Other nodes take it as bytes. Failure throws from here, since this function has no
// handler of its own.
int32_t reallocWmaData(WmaTag *node, int32_t size)
{
    MV_CHECK(node, "node", "The wma toolkit got no node.");
    // Computed in 64 bits because doubling a large 32-bit size would overflow before the limit
    // could be checked.
    qint64 bytes = qMax<qint64>(size, kMinBuffer);
    if (node->type == kNodeText)
        bytes *= 2;
    MV_CHECK(bytes <= std::numeric_limits<int32_t>::max(), "size",
             "The wma toolkit cannot make a buffer that large.");
    void *grown = std::realloc(node->value, size_t(bytes));
    // A failed realloc leaves the old buffer valid. The node is not updated until after this
    // check, so it still owns that buffer.
    MV_CHECK(grown, "pbAttribValue", "The wma toolkit failed to allocate memory for the attribute value.");
    if (bytes > node->valueSize)
        std::memset(static_cast<char *>(grown) + node->valueSize, 0, size_t(bytes - node->valueSize));
    node->value = grown;
    node->valueSize = int32_t(bytes);
    return 1;
}

} // namespace muvolta
