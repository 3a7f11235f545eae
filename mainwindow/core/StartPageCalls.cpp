/*
 * Takes apart calls written in links and page placeholders, and fills those placeholders. A Reader
 * moves one position forward through the text; its call method reads the member name and then the
 * arguments one by one. ParseExternalCall and ParseExternalLink wrap it and insist that nothing is
 * left over, so a call is accepted whole or not at all. FillPlaceholders cuts the placeholders out
 * of a page, parses each with ParseExternalCall and lets the caller's function supply the
 * replacement.
 */
#include "StartPageCalls.h"

#include "platform/LoggerUnit.h"

namespace {

const QLatin1String kScheme("javascript:");
const QLatin1String kObject("window.external.");
const QLatin1String kPlaceholderStart("<!--zv:");
const QLatin1String kPlaceholderEnd("-->");

// A failed take, takeWord or hex leaves the position where it was. The larger steps do not go
// back, so after one of them fails the whole parse has to be given up.
class Reader {
public:
    explicit Reader(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end matches nothing the callers look for, so take needs no end
    // test of its own.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    void skipBlanks()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool takeWord(QLatin1String word, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        // Near the end mid returns a shorter piece, which then compares unequal.
        if (QStringView(m_text).mid(m_pos, word.size()).compare(word, cs) != 0)
            return false;
        m_pos += word.size();
        return true;
    }

    // ASCII letters, digits and underscore, not starting with a digit: "Open_2" is read, "2Open"
    // is refused.
    std::optional<QString> identifier()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == QLatin1Char('_')) &&
               peek().unicode() < 128)
            ++m_pos;
        if (m_pos == start || m_text.at(start).isDigit())
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    // The first character decides: a quote starts a string, anything else must be a whole number.
    std::optional<QVariant> argument()
    {
        const QChar c = peek();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return quoted();
        return number();
    }

    // Member(arguments) from the current place.
    std::optional<TExternalCall> call()
    {
        skipBlanks();
        TExternalCall result;
        const std::optional<QString> name = identifier();
        if (!name)
            return std::nullopt;
        result.Member = *name;
        skipBlanks();
        if (!take(QLatin1Char('(')))
            return std::nullopt;
        skipBlanks();
        // Empty parentheses are settled here, because the loop below demands an argument on each
        // round. That is also why "F(1,)" is refused.
        if (take(QLatin1Char(')')))
            return result;
        for (;;) {
            skipBlanks();
            const std::optional<QVariant> value = argument();
            if (!value)
                return std::nullopt;
            result.Arguments << *value;
            skipBlanks();
            if (take(QLatin1Char(')')))
                return result;
            if (!take(QLatin1Char(',')))
                return std::nullopt;
        }
    }

private:
    static int hexValue(QChar c)
    {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Reads exactly the given count of digits: for "41" the value goes 4, then 4 * 16 + 1 = 65,
    // the letter A. Four digits at most are asked for, so the result fits char16_t.
    std::optional<char16_t> hex(int digits)
    {
        if (m_pos + digits > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            const int d = hexValue(m_text.at(m_pos + i));
            if (d < 0)
                return std::nullopt;
            value = value * 16 + d;
        }
        m_pos += digits;
        return char16_t(value);
    }

    std::optional<QVariant> quoted()
    {
        // The opening quote is remembered, so the other kind may stand inside unescaped.
        const QChar quote = m_text.at(m_pos++);
        QString out;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == quote)
                return QVariant(out);
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            const QChar e = m_text.at(m_pos++);
            // Stays empty only when hex fails, which keeps a valid null character from "\0" apart
            // from an error.
            std::optional<char16_t> code;
            switch (e.unicode()) {
            case 'u':
                code = hex(4);
                break;
            case 'x':
                code = hex(2);
                break;
            case 'n':
                code = u'\n';
                break;
            case 'r':
                code = u'\r';
                break;
            case 't':
                code = u'\t';
                break;
            case 'b':
                code = u'\b';
                break;
            case 'f':
                code = u'\f';
                break;
            case 'v':
                code = u'\v';
                break;
            case '0':
                code = u'\0';
                break;
            default:
                // Any other escaped character stands for itself, quotes and backslash included.
                code = e.unicode();
                break;
            }
            if (!code)
                return std::nullopt;
            out += QChar(*code);
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::optional<QVariant> number()
    {
        const qsizetype start = m_pos;
        take(QLatin1Char('-'));
        const qsizetype digits = m_pos;
        // isDigit also accepts digits of other scripts, hence the ASCII limit.
        while (!atEnd() && peek().unicode() < 128 && peek().isDigit())
            ++m_pos;
        if (m_pos == digits)
            return std::nullopt;
        // Fails when the digits exceed the range of qint64, so 9223372036854775808 makes the call
        // unreadable instead of wrapping.
        bool ok = false;
        const qint64 value = QStringView(m_text).mid(start, m_pos - start).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(value);
    }

    // Only a reference: the text must outlive the Reader, so never construct one from a temporary.
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<TExternalCall> ParseExternalCall(const QString &text)
{
    Reader reader(text);
    std::optional<TExternalCall> call = reader.call();
    reader.skipBlanks();
    // Text after the closing parenthesis spoils the call: "F(1) x" is refused.
    if (!call || !reader.atEnd())
        return std::nullopt;
    return call;
}

std::optional<TExternalCall> ParseExternalLink(const QString &href)
{
    Reader reader(href);
    reader.skipBlanks();
    // The scheme may be in any case, but the object name below must match exactly.
    if (!reader.takeWord(kScheme, Qt::CaseInsensitive))
        return std::nullopt;
    reader.skipBlanks();
    if (!reader.takeWord(kObject))
        return std::nullopt;
    std::optional<TExternalCall> call = reader.call();
    reader.skipBlanks();
    // The result is ignored since the semicolon is optional; a second one would fail the end test.
    reader.take(QLatin1Char(';'));
    reader.skipBlanks();
    if (!call || !reader.atEnd())
        return std::nullopt;
    return call;
}

QString FillPlaceholders(const QString &html, const std::function<QString(const TExternalCall &)> &fill)
{
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = html.indexOf(kPlaceholderStart, from);
        if (start < 0)
            break;
        const qsizetype inner = start + kPlaceholderStart.size();
        // The first end marker counts, even within a quoted argument, so no argument can contain
        // "-->".
        const qsizetype end = html.indexOf(kPlaceholderEnd, inner);
        // An unclosed placeholder ends the search and is copied to the page with the rest.
        if (end < 0)
            break;
        out += QStringView(html).mid(from, start - from);
        const QString text = html.mid(inner, end - inner);
        if (const std::optional<TExternalCall> call = ParseExternalCall(text))
            out += fill(*call);
        else
            Log(QStringLiteral("Page placeholder not understood: ") + text, LogLevel::Warning);
        // The search goes on in the source page, so markers in a text that fill returned are not
        // expanded.
        from = end + kPlaceholderEnd.size();
    }
    out += QStringView(html).mid(from);
    return out;
}
