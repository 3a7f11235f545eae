/*
 * Reads and writes a tree of named keys and typed values as line-based UTF-8 text. Reading goes
 * line by line: a bracketed line walks down from the root, creating nodes on the way, and selects
 * the current node; a quoted line is taken apart by LineParser and added to that node. Writing
 * walks the tree depth first and escapes names and texts of values so that the reader can restore
 * them. Key and value names are matched without regard to case. The first bad line ends reading,
 * and no partial tree is returned.
 */
#include "KeyStoreFormat.h"

#include <algorithm>

namespace KeyStoreFormat {

namespace {

// Lookups, removals and the duplicate check rest on this comparison. The ordering in ensureChild
// uses the same case-insensitive compare, so the two have to change together.
bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Covers U+0000 to U+001F and U+007F. Key names are written without escapes, so isValidKeyName
// refuses these; a line feed in a name would split its section line in two.
bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7f;
}

// The inverse of LineParser::quoted: an escape written here needs a matching case there, or the
// file can no longer be read back.
void appendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '"')
            out += QLatin1String("\\\"");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (isControl(u)) {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            // The extra step consumes the low half too. Without it the next round would take that
            // half for a lone surrogate and escape it.
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            // A lone surrogate cannot travel through UTF-8.
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

// A cursor over one line. It holds a view, so the text behind the line must outlive the parser.
// After a failure the position stays where parsing stopped, and callers give up on the line.
class LineParser {
public:
    LineParser(QStringView line) : m_s(line) {}

    bool atEnd() const { return m_pos >= m_s.size(); }
    // At the end this yields a null QChar, which lets eat() test for a character without its own
    // bounds check.
    QChar peek() const { return atEnd() ? QChar() : m_s.at(m_pos); }
    bool eat(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipBlanks()
    {
        while (!atEnd() && (peek() == QLatin1Char(' ') || peek() == QLatin1Char('\t')))
            ++m_pos;
    }
    QStringView rest() const { return m_s.mid(m_pos); }
    QStringView takeWord()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && peek().isLetter())
            ++m_pos;
        return m_s.mid(start, m_pos - start);
    }

    // Expects the cursor on the opening quote and leaves it just behind the closing one. Each
    // failing path fills reason, which parse() relies on to notice the error.
    bool quoted(QString *out, QString *reason)
    {
        if (!eat(QLatin1Char('"'))) {
            *reason = QStringLiteral("expected '\"'");
            return false;
        }
        out->clear();
        while (!atEnd()) {
            const QChar c = m_s.at(m_pos++);
            if (c == QLatin1Char('"'))
                return true;
            if (c != QLatin1Char('\\')) {
                out->append(c);
                continue;
            }
            // A backslash as the last character has nothing to escape, so the text counts as
            // unterminated.
            if (atEnd())
                break;
            const QChar e = m_s.at(m_pos++);
            switch (e.unicode()) {
            case '\\':
                out->append(QLatin1Char('\\'));
                break;
            case '"':
                out->append(QLatin1Char('"'));
                break;
            case 'n':
                out->append(QLatin1Char('\n'));
                break;
            case 'r':
                out->append(QLatin1Char('\r'));
                break;
            case 't':
                out->append(QLatin1Char('\t'));
                break;
            case 'u': {
                if (m_s.size() - m_pos < 4) {
                    *reason = QStringLiteral("incomplete \\u escape");
                    return false;
                }
                bool ok = false;
                const uint code = m_s.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok) {
                    *reason = QStringLiteral("bad \\u escape");
                    return false;
                }
                m_pos += 4;
                out->append(QChar(char16_t(code)));
                break;
            }
            default:
                *reason = QStringLiteral("unknown escape \\%1").arg(e);
                return false;
            }
        }
        *reason = QStringLiteral("unterminated text");
        return false;
    }

private:
    QStringView m_s;
    qsizetype m_pos = 0;
};

// The length test comes first, so a byte needs both digits: "0a" gives 10, while "a" and "00a" are
// refused.
bool parseHexByte(QStringView s, char *out)
{
    if (s.size() != 2)
        return false;
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    if (!ok || v > 0xff)
        return false;
    *out = char(v);
    return true;
}

// Parses "name"=type:data in that order and adds the result to node. The line must come trimmed at
// the front, since the quote has to be its first character.
bool parseValueLine(QStringView line, Node *node, QString *reason)
{
    LineParser p(line);
    QString name;
    if (!p.quoted(&name, reason))
        return false;
    p.skipBlanks();
    if (!p.eat(QLatin1Char('='))) {
        *reason = QStringLiteral("expected '=' after the value name");
        return false;
    }
    p.skipBlanks();
    // Lower-cased, so DWORD: is read like dword:. The word ends at the first character that is not
    // a letter, which must be the colon.
    const QString type = p.takeWord().toString().toLower();
    if (!p.eat(QLatin1Char(':'))) {
        *reason = QStringLiteral("expected a type followed by ':'");
        return false;
    }
    // Ignores case and also sees values from an earlier section of the same key, because repeated
    // sections lead to the same node.
    if (node->value(name)) {
        *reason = QStringLiteral("value \"%1\" given twice").arg(name);
        return false;
    }
    Value v;
    v.name = name;
    if (type == QLatin1String("sz") || type == QLatin1String("expand")) {
        v.type = type == QLatin1String("sz") ? RegValueType::String : RegValueType::ExpandString;
        if (!p.quoted(&v.text, reason))
            return false;
    } else if (type == QLatin1String("dword")) {
        v.type = RegValueType::DWord;
        const QStringView digits = p.rest().trimmed();
        bool ok = false;
        const qulonglong n = digits.toULongLong(&ok, 16);
        // The length limit counts characters, so nine digits fail even if the leading ones are
        // zeros. Fewer than eight are fine: 1f90 gives 8080.
        if (!ok || digits.isEmpty() || digits.size() > 8 || n > 0xffffffffULL ||
            digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
            *reason = QStringLiteral("bad dword \"%1\"").arg(digits);
            return false;
        }
        v.dword = quint32(n);
        // The digits were taken through rest(), which does not move the cursor. An empty parser
        // makes the shared check for trailing text below succeed.
        p = LineParser(QStringView());
    } else if (type == QLatin1String("hex")) {
        v.type = RegValueType::Binary;
        const QStringView bytes = p.rest().trimmed();
        // Empty data is a valid empty binary. Splitting it would give one empty piece, which
        // parseHexByte refuses.
        if (!bytes.isEmpty()) {
            for (QStringView piece : bytes.split(QLatin1Char(','))) {
                char b = 0;
                if (!parseHexByte(piece.trimmed(), &b)) {
                    *reason = QStringLiteral("bad byte \"%1\"").arg(piece);
                    return false;
                }
                v.binary.append(b);
            }
        }
        p = LineParser(QStringView());
    } else {
        *reason = QStringLiteral("unknown type \"%1\"").arg(type);
        return false;
    }
    p.skipBlanks();
    if (!p.atEnd()) {
        *reason = QStringLiteral("unexpected text after the value");
        return false;
    }
    // Added after the last check, so a refused line leaves the node unchanged.
    node->values.push_back(std::move(v));
    return true;
}

// Writes the node's own section, then its children, each with its full path. path is the finished
// path of this node, and is empty for the root.
void serializeNode(const Node &node, const QString &path, QString &out, bool isRoot)
{
    // The root gets a section just when it holds values. It is written as [], which parse() maps
    // back to the root.
    if (!isRoot || !node.values.empty()) {
        out += QLatin1Char('[');
        out += path;
        out += QLatin1String("]\n");
    }
    for (const Value &v : node.values) {
        appendQuoted(out, v.name);
        out += QLatin1Char('=');
        switch (v.type) {
        case RegValueType::String:
        case RegValueType::ExpandString:
            out += v.type == RegValueType::String ? QLatin1String("sz:") : QLatin1String("expand:");
            appendQuoted(out, v.text);
            break;
        case RegValueType::DWord:
            // Eight digits with leading zeros: 8080 is written as dword:00001f90.
            out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
            break;
        case RegValueType::Binary:
        // Both types share the hex form, so a None value is read back as Binary. Bytes are joined
        // by commas, as in 01,ff.
        case RegValueType::None: {
            out += QLatin1String("hex:");
            out += QString::fromLatin1(v.binary.toHex(','));
            break;
        }
        }
        out += QLatin1Char('\n');
    }
    if (!isRoot || !node.values.empty())
        out += QLatin1Char('\n');
    // Top-level names get no leading backslash, since parse() would see an empty, invalid key name
    // before it. Key B below A becomes A\B.
    for (const auto &c : node.children)
        serializeNode(*c, isRoot ? c->name : path + QLatin1Char('\\') + c->name, out, false);
}

} // namespace

Node *Node::child(QStringView childName) const
{
    for (const auto &c : children)
        if (sameName(c->name, childName))
            return c.get();
    return nullptr;
}

// An existing child is returned with its old spelling. Nodes are held through pointers, so the
// result stays valid when the vector grows, until that child or one of its parents is removed.
Node *Node::ensureChild(const QString &childName)
{
    if (Node *existing = child(childName))
        return existing;
    auto node = std::make_unique<Node>();
    node->name = childName;
    // Finds the first child not ordered before the new name, which keeps the list sorted. The
    // binary search depends on that order, so children must not be appended directly.
    auto pos = std::lower_bound(children.begin(), children.end(), childName,
                                [](const std::unique_ptr<Node> &n, const QString &name) {
                                    return n->name.compare(name, Qt::CaseInsensitive) < 0;
                                });
    return children.insert(pos, std::move(node))->get();
}

bool Node::removeChild(QStringView childName)
{
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const std::unique_ptr<Node> &n) { return sameName(n->name, childName); });
    if (it == children.end())
        return false;
    children.erase(it);
    return true;
}

// The pointer leads into the values vector, so adding or removing a value can invalidate it. Null
// means there is no such value.
const Value *Node::value(QStringView valueName) const
{
    for (const Value &v : values)
        if (sameName(v.name, valueName))
            return &v;
    return nullptr;
}

Value *Node::value(QStringView valueName)
{
    for (Value &v : values)
        if (sameName(v.name, valueName))
            return &v;
    return nullptr;
}

// Text, number and bytes are all reset, so no data of the former type remains; the caller fills in
// the field that fits the type. The reference is valid until values are next added or removed.
Value &Node::setValue(const QString &valueName, RegValueType type)
{
    Value *v = value(valueName);
    if (!v) {
        values.push_back(Value{valueName, type, {}, 0, {}});
        return values.back();
    }
    v->type = type;
    v->text.clear();
    v->dword = 0;
    v->binary.clear();
    return *v;
}

bool Node::removeValue(QStringView valueName)
{
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value &v) { return sameName(v.name, valueName); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool isValidKeyName(QStringView name)
{
    if (name.isEmpty())
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == QLatin1Char('\\') || isControl(c.unicode()); });
}

// The error is filled on failure and left untouched on success; it may be null. Empty input gives
// an empty root.
std::unique_ptr<Node> parse(const QByteArray &bytes, ParseError *error)
{
    auto root = std::make_unique<Node>();
    // Stays null until the first key line, so that a value with no key above it is reported
    // instead of landing in the root.
    Node *current = nullptr;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xfeff))) // left by some editors
        text.remove(0, 1);
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';')))
            continue;
        QString reason;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (!trimmed.endsWith(QLatin1Char(']'))) {
                reason = QStringLiteral("a key line must end with ']'");
            } else {
                const QStringView path = trimmed.mid(1, trimmed.size() - 2);
                // Each path starts at the root again, whatever section came before. [A\B] creates
                // A if needed, then B below it, so parents need no section of their own.
                current = root.get();
                if (!path.isEmpty()) {
                    for (QStringView part : path.split(QLatin1Char('\\'))) {
                        if (!isValidKeyName(part)) {
                            reason = QStringLiteral("bad key name in \"%1\"").arg(path);
                            break;
                        }
                        current = current->ensureChild(part.toString());
                    }
                }
            }
        } else if (trimmed.startsWith(QLatin1Char('"'))) {
            if (!current)
                reason = QStringLiteral("a value before any key line");
            else
                parseValueLine(trimmed, current, &reason);
        } else {
            reason =
                QStringLiteral("expected a key line \"[...]\" or a value line \"\\\"name\\\"=type:data\"");
        }
        // A non-empty reason is the sign of failure. The result of parseValueLine is not looked
        // at, so a new failing path there must set a reason too.
        if (!reason.isEmpty()) {
            if (error) {
                error->line = lineNo;
                error->reason = reason;
            }
            return nullptr;
        }
    }
    return root;
}

// The header comment must fit on one line, because the # is put before its first line alone.
QByteArray serialize(const Node &root, const QString &headerComment)
{
    QString out;
    out.reserve(16 * 1024);
    if (!headerComment.isEmpty())
        out += QLatin1String("# ") + headerComment + QLatin1String("\n\n");
    serializeNode(root, QString(), out, true);
    return out.toUtf8();
}

} // namespace KeyStoreFormat
