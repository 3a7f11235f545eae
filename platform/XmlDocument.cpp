/*
 * Loads, edits, queries, transforms and writes XML by wrapping libxml2 trees in shared handles. A
 * parsed, created or transformed tree goes through adopt(), which gives it one shared owner; node
 * handles carry a share of that owner plus a raw pointer into the tree, so the tree lives as long
 * as any handle, but a single node can be freed under other handles that point to it. Text crosses
 * the border as UTF-8 in both directions. Parsing, XPath and transforms run under an ErrorCapture
 * whose first report becomes the caller's Error, with a fixed message when nothing was captured.
 */
#include "XmlDocument.h"

#include "CheckedSaveFile.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

namespace Xml {

namespace {

// The pointer borrows the array's bytes, so it is valid only while the array lives. A temporary
// such as xc(name.toUtf8()) lasts until the end of the full expression, long enough for a call
// that copies or only reads it.
const xmlChar *xc(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

// The first element from `from` on (its later siblings) named `name`, or of
// any name when it is empty.
xmlNodePtr elementFrom(xmlNodePtr from, const QString &name)
{
    const QByteArray wanted = name.toUtf8();
    for (xmlNodePtr n = from; n; n = n->next) {
        // For an element with a namespace prefix, libxml2 keeps only the local part in name, so
        // "item" finds both <item> and <x:item>. The comparison is case-sensitive.
        if (n->type == XML_ELEMENT_NODE && (wanted.isEmpty() || xmlStrEqual(n->name, xc(wanted))))
            return n;
    }
    return nullptr;
}

// Copies the text and leaves ownership alone, for strings that belong to the tree such as node
// names. Null gives a null QString.
QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

// For strings libxml2 allocates for the caller: copies the text, then releases it with libxml2's
// own deallocator. Using fromXml() on such a string would leak it.
QString takeXml(xmlChar *text)
{
    QString result = fromXml(text);
    xmlFree(text);
    return result;
}

// Collects libxml2's reports for one call instead of letting them go to stderr.
class ErrorCapture {
public:
    ErrorCapture()
    {
        // The handlers receive this object's address, so the capture has to stay in place until
        // its destructor runs.
        xmlSetStructuredErrorFunc(this, &ErrorCapture::onError);
        xmlSetGenericErrorFunc(this, &ErrorCapture::onGeneric);
        xsltSetGenericErrorFunc(this, &ErrorCapture::onGeneric);
    }
    ~ErrorCapture()
    {
        // Puts back the library defaults, not the handlers set before. An inner capture ending
        // would therefore also end an outer one, so captures must not be nested.
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }

    Error first;

private:
    static void onError(void *self, xmlErrorPtr e)
    {
        auto *capture = static_cast<ErrorCapture *>(self);
        // Later errors are often consequences of the first, so the first one is kept. Warnings lie
        // below XML_ERR_ERROR and are dropped.
        if (!e || capture->first.isSet() || e->level < XML_ERR_ERROR)
            return;
        capture->first.message = QString::fromUtf8(e->message ? e->message : "XML error").trimmed();
        capture->first.line = e->line;
        // For parser errors libxml2 passes the column in int2.
        capture->first.column = e->int2;
    }
    static void onGeneric(void *self, const char *msg, ...)
    {
        auto *capture = static_cast<ErrorCapture *>(self);
        if (!capture->first.isSet() && msg)
            capture->first.message = QString::fromUtf8(msg).trimmed();
    }
};

void setError(Error *error, const QString &message, int line = 0, int column = 0)
{
    if (error)
        *error = Error{message, line, column};
}

void freeDoc(xmlDoc *doc)
{
    xmlFreeDoc(doc);
}

// Looks at general and parameter entities of the internal subset, the DOCTYPE part inside the
// document itself.
bool declaresEntities(xmlDoc *doc)
{
    if (!doc->intSubset)
        return false;
    return doc->intSubset->entities || doc->intSubset->pentities;
}

// An expression that yields a number, string or boolean, such as count(item), gives an empty list
// just like a node set without matches.
QList<Node> collect(xmlXPathObjectPtr result, const std::function<Node(xmlNodePtr)> &wrap)
{
    QList<Node> nodes;
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.append(wrap(result->nodesetval->nodeTab[i]));
    }
    return nodes;
}

} // namespace

// Works one character at a time on the input, so the "&" of an entity just written is never
// escaped again. "a & b" becomes "a&#32;&amp;&#32;b"; 32 and 64 are the decimal codes of the blank
// and "@".
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case ' ':
            out += QLatin1String("&#32;");
            break;
        case '@':
            out += QLatin1String("&#64;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString Error::toString() const
{
    // All three values go into one arg() call, so a "%2" inside the message stays as it is instead
    // of being replaced by the line number.
    if (line > 0)
        return QStringLiteral("%1 (line %2, column %3)")
            .arg(message, QString::number(line), QString::number(column));
    return message;
}

// ---- Node ----

bool Node::isElement() const
{
    // XPath can also return attribute or text nodes; for these the attribute methods act as if
    // nothing were there.
    return m_node && m_node->type == XML_ELEMENT_NODE;
}

QString Node::name() const
{
    return m_node ? fromXml(m_node->name) : QString();
}

QString Node::text() const
{
    return m_node ? takeXml(xmlNodeGetContent(m_node)) : QString();
}

// The old children are freed, so handles to them must not be used afterwards.
void Node::setText(const QString &text)
{
    if (!m_node)
        return;
    // Replace the children by one text node; the text is stored as is, never parsed
    // for entity references.
    xmlNodeSetContent(m_node, nullptr);
    xmlAddChild(m_node, xmlNewDocText(m_node->doc, xc(text.toUtf8())));
}

bool Node::hasAttribute(const QString &name) const
{
    return isElement() && xmlHasProp(m_node, xc(name.toUtf8())) != nullptr;
}

QString Node::attribute(const QString &name, const QString &defaultValue) const
{
    if (!isElement())
        return defaultValue;
    // Null means the attribute is missing. One that is present but empty returns an empty string,
    // not the default.
    xmlChar *value = xmlGetProp(m_node, xc(name.toUtf8()));
    return value ? takeXml(value) : defaultValue;
}

void Node::setAttribute(const QString &name, const QString &value)
{
    if (isElement())
        xmlSetProp(m_node, xc(name.toUtf8()), xc(value.toUtf8()));
}

void Node::removeAttribute(const QString &name)
{
    if (!isElement())
        return;
    if (xmlAttrPtr attr = xmlHasProp(m_node, xc(name.toUtf8())))
        xmlRemoveProp(attr);
}

Node Node::parent() const
{
    // The parent of the root element is the document node, which is not an element, so the root
    // has a null parent here.
    if (!m_node || !m_node->parent || m_node->parent->type != XML_ELEMENT_NODE)
        return {};
    return Node(m_doc, m_node->parent);
}

QList<Node> Node::children(const QString &name) const
{
    QList<Node> result;
    for (Node child = firstChild(name); child; child = child.nextSibling(name))
        result.append(child);
    return result;
}

Node Node::firstChild(const QString &name) const
{
    if (!m_node)
        return {};
    if (xmlNodePtr n = elementFrom(m_node->children, name))
        return Node(m_doc, n);
    return {};
}

Node Node::nextSibling(const QString &name) const
{
    if (!m_node)
        return {};
    if (xmlNodePtr n = elementFrom(m_node->next, name))
        return Node(m_doc, n);
    return {};
}

Node Node::appendChild(const QString &name)
{
    if (!m_node)
        return {};
    // The child is created without a namespace, even if this node has one.
    xmlNodePtr child = xmlNewDocNode(m_node->doc, nullptr, xc(name.toUtf8()), nullptr);
    xmlAddChild(m_node, child);
    return Node(m_doc, child);
}

void Node::remove()
{
    if (!m_node)
        return;
    // Unlinking comes first because xmlFreeNode does not repair the links of parent and siblings.
    // Everything below the node is freed too, so other handles to it or its descendants must not
    // be used again; only this handle is set to null.
    xmlUnlinkNode(m_node);
    xmlFreeNode(m_node);
    m_node = nullptr;
}

Node Node::selectSingle(const QString &xpath, Error *error) const
{
    const QList<Node> nodes = selectList(xpath, error);
    return nodes.isEmpty() ? Node() : nodes.first();
}

// No namespace prefixes are registered: an expression using one fails, and a plain name matches
// only elements outside any namespace, unlike firstChild(). On success *error is left untouched,
// so pass a fresh one to tell failure from no match.
QList<Node> Node::selectList(const QString &xpath, Error *error) const
{
    if (!m_node) {
        setError(error, QStringLiteral("XPath on an empty node"));
        return {};
    }
    ErrorCapture capture;
    xmlXPathContextPtr ctx = xmlXPathNewContext(m_node->doc);
    // Makes relative paths start at this node; a path beginning with "/" still starts at the
    // document.
    ctx->node = m_node;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(xc(xpath.toUtf8()), ctx);
    if (!result) {
        setError(error, capture.first.isSet() ? capture.first.message
                                              : QStringLiteral("Invalid XPath expression: %1").arg(xpath));
    }
    const auto doc = m_doc;
    QList<Node> nodes = collect(result, [doc](xmlNodePtr n) { return Node(doc, n); });
    // Frees the result set, while the elements it pointed to stay in the document.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return nodes;
}

// ---- Document ----

Document Document::adopt(xmlDoc *doc)
{
    return Document(std::shared_ptr<xmlDoc>(doc, &freeDoc));
}

Document Document::fromFile(const QString &path, Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        return {};
    }
    Document doc = fromBytes(file.readAll(), error);
    // Only the message gets the path in front; line and column from the parser are kept.
    if (doc.isNull() && error)
        error->message = QStringLiteral("%1: %2").arg(path, error->message);
    return doc;
}

Document Document::fromBytes(const QByteArray &bytes, Error *error)
{
    // Entity declarations have no use in our files and are the door for expansion
    // bombs and external reads; refuse them before libxml2 sees them.
    if (bytes.contains("<!ENTITY")) {
        setError(error, QStringLiteral("Entity declarations are not allowed"));
        return {};
    }
    // The byte search above misses a document in UTF-16, where zero bytes separate the letters, so
    // the parsed tree is checked again below. It also refuses files that merely mention the
    // declaration in a comment.
    ErrorCapture capture;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc *raw = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, options);
    if (!raw) {
        Error e = capture.first;
        if (!e.isSet())
            e.message = QStringLiteral("Malformed XML document");
        setError(error, e.message, e.line, e.column);
        return {};
    }
    // Adopted before the remaining checks, so that their early returns free the tree.
    Document doc = adopt(raw);
    if (declaresEntities(raw)) {
        setError(error, QStringLiteral("Entity declarations are not allowed"));
        return {};
    }
    if (!xmlDocGetRootElement(raw)) {
        setError(error, QStringLiteral("The document has no root element"));
        return {};
    }
    // Clears an earlier error, so one Error object can be reused for several loads.
    if (error)
        *error = Error{};
    return doc;
}

Document Document::create(const QString &rootName, const QString &encoding)
{
    xmlDoc *raw = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    xmlNodePtr root = xmlNewDocNode(raw, nullptr, xc(rootName.toUtf8()), nullptr);
    xmlDocSetRootElement(raw, root);
    Document doc = adopt(raw);
    doc.setEncoding(encoding);
    return doc;
}

Node Document::documentElement() const
{
    return m_doc ? Node(m_doc, xmlDocGetRootElement(m_doc.get())) : Node();
}

QString Document::encoding() const
{
    if (!m_doc || !m_doc->encoding)
        return QStringLiteral("UTF-8");
    return fromXml(m_doc->encoding);
}

void Document::setEncoding(const QString &encoding)
{
    if (!m_doc)
        return;
    // The document owns this string and frees it at the end, hence the old one is released and a
    // copy is stored. Both encoding() and toBytes() read it.
    if (m_doc->encoding)
        xmlFree(const_cast<xmlChar *>(m_doc->encoding));
    m_doc->encoding = xmlStrdup(xc(encoding.toUtf8()));
}

Node Document::selectSingle(const QString &xpath, Error *error) const
{
    // The context is the root element, not the document. For a file with the root <book>, "book"
    // looks for a child of that root, while "/book" finds the root itself. An empty document
    // reports an XPath error through the null node.
    return documentElement().selectSingle(xpath, error);
}

QList<Node> Document::selectList(const QString &xpath, Error *error) const
{
    return documentElement().selectList(xpath, error);
}

QByteArray Document::toBytes(bool indent) const
{
    if (!m_doc)
        return {};
    xmlChar *buffer = nullptr;
    int size = 0;
    const QByteArray enc = encoding().toUtf8();
    // With an encoding name libxml2 does not know, buffer stays null and size 0, so the result is
    // empty; save() relies on this to detect it.
    xmlDocDumpFormatMemoryEnc(m_doc.get(), &buffer, &size, enc.constData(), indent ? 1 : 0);
    QByteArray out(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    return out;
}

bool Document::save(const QString &path, Error *error) const
{
    if (!m_doc) {
        setError(error, QStringLiteral("Nothing to save"));
        return false;
    }
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("Cannot encode the document as %1").arg(encoding()));
        return false;
    }
    CheckedSaveFile file(path);
    // The checks run left to right, so a short write stops before commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

namespace {

// Owns what a transform produces and frees it on each way out. Whoever wants to keep the result
// must set the member to null.
struct Transformed {
    xmlDocPtr result = nullptr;
    xsltStylesheetPtr style = nullptr;
    ~Transformed()
    {
        if (result)
            xmlFreeDoc(result);
        if (style)
            xsltFreeStylesheet(style);
    }
};

bool runTransform(xmlDoc *source, xmlDoc *stylesheet, Transformed &out, Error *error)
{
    ErrorCapture capture;
    // The stylesheet object takes over its document, so hand it a copy.
    out.style = xsltParseStylesheetDoc(xmlCopyDoc(stylesheet, 1));
    if (!out.style) {
        setError(error, capture.first.isSet() ? capture.first.message : QStringLiteral("Invalid stylesheet"));
        return false;
    }
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltTransformContextPtr ctxt = xsltNewTransformContext(out.style, source);
    // The context stores only a pointer to the preferences. They must be attached before the
    // stylesheet runs and freed after the context.
    xsltSetCtxtSecurityPrefs(prefs, ctxt);
    out.result = xsltApplyStylesheetUser(out.style, source, nullptr, nullptr, nullptr, ctxt);
    // A tree may exist even though the run broke off, for example at an xsl:message with
    // terminate="yes", so the state counts as well. It is read before the context is freed.
    const bool failed = !out.result || ctxt->state != XSLT_STATE_OK;
    xsltFreeTransformContext(ctxt);
    xsltFreeSecurityPrefs(prefs);
    if (failed) {
        setError(error, capture.first.isSet() ? capture.first.message : QStringLiteral("The transform failed"));
        return false;
    }
    return true;
}

} // namespace

Document Document::transform(const Document &stylesheet, Error *error) const
{
    if (!m_doc || !stylesheet.m_doc) {
        setError(error, QStringLiteral("Empty document or stylesheet"));
        return {};
    }
    Transformed t;
    if (!runTransform(m_doc.get(), stylesheet.m_doc.get(), t, error))
        return {};
    xmlDocPtr result = t.result;
    // The returned document owns the tree from here on; without this the destructor of t would
    // free it a second time.
    t.result = nullptr;
    return adopt(result);
}

QByteArray Document::transformToBytes(const Document &stylesheet, Error *error) const
{
    if (!m_doc || !stylesheet.m_doc) {
        setError(error, QStringLiteral("Empty document or stylesheet"));
        return {};
    }
    Transformed t;
    if (!runTransform(m_doc.get(), stylesheet.m_doc.get(), t, error))
        return {};
    xmlChar *buffer = nullptr;
    int size = 0;
    // Needs the stylesheet besides the tree, as its xsl:output decides method and encoding. A
    // result without any nodes gives empty bytes and sets no error.
    if (xsltSaveResultToString(&buffer, &size, t.result, t.style) != 0) {
        setError(error, QStringLiteral("Cannot serialise the transform result"));
        return {};
    }
    QByteArray out(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    return out;
}

} // namespace Xml
