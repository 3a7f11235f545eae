#include "TextCodecs.h"

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined,
// which are kept as the C1 control of the same value so no byte is lost on reading.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0)
        return c; // an undefined byte read earlier goes back unchanged
    return -1;
}

} // namespace

// Both directions write into a buffer of the final size: large stores convert
// millions of short texts, and growing them character by character showed.
QString TextCodecs::fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *to++ = (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

QByteArray TextCodecs::toWindows1252(const QString &text, bool *lossless)
{
    QByteArray out;
    const bool ok = appendWindows1252(out, text);
    if (lossless)
        *lossless = ok;
    return out;
}

bool TextCodecs::appendWindows1252(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    bool ok = true;
    for (QChar c : text) {
        const int b = byteFor(c.unicode());
        if (b < 0)
            ok = false;
        *to++ = b < 0 ? '?' : static_cast<char>(b);
    }
    return ok;
}

bool TextCodecs::fitsWindows1252(const QString &text)
{
    for (QChar c : text) {
        if (byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

bool TextCodecs::fitsLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}
