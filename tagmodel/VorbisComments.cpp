/*
 * Takes the comment header packet of a Vorbis stream apart and puts it together again. Parse cuts
 * the packet into vendor, raw entries and tail; EntryName and EntryValue decode a single entry
 * when asked, and MakeEntry builds a new one. Render writes the same layout back and counts the
 * entries itself, so callers can add or drop entries without keeping a count. The name table and
 * the UTF-8 helpers serve the same data.
 */
#include "VorbisComments.h"

#include <QtEndian>

namespace {

const char kCommentHeader[] = "\x03vorbis";
// Leaves out the zero that ends the C string, which is not part of the packet.
constexpr int kHeaderTagSize = 7;

} // namespace

const QStringList &VorbisKnownCommentNames()
{
    // The position in this list is the index VorbisKnownCommentIndex returns, so a new name in the
    // middle shifts the later ones.
    static const QStringList names = {
        QStringLiteral("TITLE"),
        QStringLiteral("VERSION"),
        QStringLiteral("ALBUM"),
        QStringLiteral("TRACKNUMBER"),
        QStringLiteral("ARTIST"),
        QStringLiteral("ORGANIZATION"),
        QStringLiteral("COMMENT"),
        QStringLiteral("GENRE"),
        QStringLiteral("DATE"),
        QStringLiteral("LOCATION"),
        QStringLiteral("COPYRIGHT"),
        QStringLiteral("ZV_SUBTITLE"),
        QStringLiteral("ZV_ALBUM_SUBTITLE"),
        QStringLiteral("ZV_BAND_ORCH"),
        QStringLiteral("ZV_FEAT_ARTIST"),
        QStringLiteral("ZV_CD"),
        QStringLiteral("ZV_BPM"),
        QStringLiteral("ZV_RATING"),
        QStringLiteral("ZV_MOOD"),
        QStringLiteral("ZV_SITUATION"),
        QStringLiteral("ZV_PREFERENCE"),
        QStringLiteral("ZV_TEMPO"),
        QStringLiteral("ZV_RELEASE_TYPE"),
        QStringLiteral("ZV_RELEASE_YEAR"),
        QStringLiteral("ZV_ASO"),
        QStringLiteral("ZV_ARSO"),
        QStringLiteral("ZV_TSO"),
        QStringLiteral("ZV_BIO"),
        QStringLiteral("ZV_CONDUCTOR"),
        QStringLiteral("ZV_COMP"),
        QStringLiteral("ZV_ENCODEDBY"),
        QStringLiteral("ZV_FILEOWNER"),
    };
    return names;
}

int VorbisKnownCommentIndex(const QString &name)
{
    return int(VorbisKnownCommentNames().indexOf(name.toUpper()));
}

QString UTF8ToWide(QByteArrayView text)
{
    // Find the longest well-formed prefix; QString then decodes it exactly.
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each round accepts one whole character or leaves the loop, so i stays on a character
    // boundary. C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so
    // no branch takes them.
    while (i < n) {
        const uchar c = p[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            break;
        }
        // The last continuation byte sits at i + extra: a two-byte lead at 4 in a text of 5 bytes
        // would need byte 5.
        if (i + extra >= n) // the sequence runs past the end
            break;
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const uchar cc = p[i + k];
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // E0 80 80 decodes to 0, below the 0x800 a three-byte form must reach, and ends the text
        // here.
        if (!ok || cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            break;
        i += extra + 1;
    }
    return QString::fromUtf8(text.data(), i);
}

QByteArray WideToUTF8(const QString &text)
{
    return text.toUtf8();
}

QString TVorbisCommentPacket::EntryName(QByteArrayView entry)
{
    const qsizetype eq = entry.indexOf('=');
    if (eq < 0)
        return QString();
    return QString::fromLatin1(entry.first(eq)).toUpper();
}

QByteArray TVorbisCommentPacket::EntryValue(QByteArrayView entry)
{
    const qsizetype eq = entry.indexOf('=');
    if (eq < 0)
        return QByteArray();
    return entry.sliced(eq + 1).toByteArray();
}

QByteArray TVorbisCommentPacket::MakeEntry(const QString &name, const QString &value)
{
    return name.toUpper().toLatin1() + '=' + WideToUTF8(value);
}

bool TVorbisCommentPacket::Parse(QByteArrayView packet, TVorbisCommentPacket &out)
{
    // A reused object must not keep entries of an earlier packet, and a refused packet leaves it
    // empty.
    out = TVorbisCommentPacket();
    if (!packet.startsWith(QByteArrayView(kCommentHeader, kHeaderTagSize)))
        return false;
    const auto *p = reinterpret_cast<const uchar *>(packet.data());
    const qsizetype n = packet.size();
    qsizetype pos = kHeaderTagSize;

    // Moves pos only on success, so after a failure the tail begins with the length field that
    // could not be used.
    auto readString = [&](QByteArray &s) {
        if (n - pos < 4)
            return false;
        const quint32 len = qFromLittleEndian<quint32>(p + pos);
        if (len > quint64(n - pos - 4))
            return false;
        s = QByteArray(packet.data() + pos + 4, qsizetype(len));
        pos += 4 + qsizetype(len);
        return true;
    };

    if (!readString(out.Vendor)) {
        out.Tail = packet.sliced(qMin(pos, n)).toByteArray();
        return true;
    }
    if (n - pos < 4) {
        out.Tail = packet.sliced(pos).toByteArray();
        return true;
    }
    const quint32 count = qFromLittleEndian<quint32>(p + pos);
    // With 10 bytes left, a count of 3 is refused because two lengths already take 8; this also
    // bounds the loop below.
    pos += 4;
    // Each entry takes at least its four-byte length.
    if (count > quint64(n - pos) / 4) {
        out.Tail = packet.sliced(pos).toByteArray();
        return true;
    }
    for (quint32 k = 0; k < count; ++k) {
        QByteArray entry;
        if (!readString(entry)) {
            out.Tail = packet.sliced(pos).toByteArray();
            return true;
        }
        out.Entries.append(entry);
    }
    out.Tail = packet.sliced(pos).toByteArray();
    out.Complete = true;
    return true;
}

// A packet that parsed completely with a non-empty tail comes back byte for byte.
QByteArray TVorbisCommentPacket::Render() const
{
    QByteArray out(kCommentHeader, kHeaderTagSize);
    auto putLength = [&out](quint32 v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        out.append(b, 4);
    };
    putLength(quint32(Vendor.size()));
    out += Vendor;
    putLength(quint32(Entries.size()));
    for (const QByteArray &e : Entries) {
        putLength(quint32(e.size()));
        out += e;
    }
    // A header without its framing bit is rejected by decoders.
    out += Tail.isEmpty() ? QByteArray(1, '\x01') : Tail;
    return out;
}
