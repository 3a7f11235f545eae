/*
 * Turns the text of an xmcd entry into a TCddbDisc and back. Parse first gathers the raw bytes of
 * each key from the lines, then decodes, unescapes and splits them into disc and track fields.
 * Build goes the opposite way: it joins artist and title, escapes the values and cuts them into
 * short lines. The two have to stay in step, because what Build folds into DTITLE, TTITLE and
 * DGENRE is what Parse takes apart again. No state is kept between calls.
 */
#include "XmcdEntry.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace {

QString decodeXmcdBytes(const QByteArray &bytes)
{
    // decode() returns a lazy result that runs when it is assigned to the QString, so hasError()
    // has an answer only after that. Stateless makes a sequence cut off at the end count as an
    // error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// Works in one pass from left to right, so an escaped backslash cannot start a second escape: the
// characters \\n become a backslash and the letter n, not a line feed. An unknown escape such as
// \x keeps both characters, and a lone backslash at the end stays.
QString unescapeXmcd(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else
            out.append(c).append(next);
    }
    return out;
}

// Carriage returns are dropped, so a CR LF in a note is written as the single escape \n.
QString escapeXmcd(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out.append(QLatin1String("\\\\"));
        else if (c == QLatin1Char('\n'))
            out.append(QLatin1String("\\n"));
        else if (c == QLatin1Char('\t'))
            out.append(QLatin1String("\\t"));
        else if (c != QLatin1Char('\r'))
            out.append(c);
    }
    return out;
}

// Keeps each line well below the format's 256 bytes, never cutting an escape or a
// surrogate pair apart.
void appendXmcdKey(QByteArray &out, const QByteArray &key, const QString &value)
{
    const QString escaped = escapeXmcd(value);
    constexpr qsizetype kChunk = 60;
    qsizetype pos = 0;
    // The body runs once even for an empty value, which leaves a bare "KEY=" line.
    do {
        qsizetype end = std::min(escaped.size(), pos + kChunk);
        if (end < escaped.size()) {
            // An odd run of backslashes before the cut means the last one begins an escape whose
            // second half would land on the next line. With a single backslash at index 59 the end
            // moves from 60 to 59, and the next chunk starts with the whole escape.
            qsizetype backslashes = 0;
            for (qsizetype i = end - 1; i >= pos && escaped[i] == QLatin1Char('\\'); --i)
                ++backslashes;
            if (backslashes % 2 == 1 || escaped[end - 1].isHighSurrogate())
                --end;
        }
        out += key + '=' + escaped.mid(pos, end - pos).toUtf8() + '\n';
        pos = end;
    } while (pos < escaped.size());
}

// Reads the digits at the start of the text: " 2345 seconds" gives 2345. Text that starts with
// anything else, even a sign, gives -1, and so does a number too large for int.
int leadingNumber(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    qsizetype n = 0;
    while (n < trimmed.size() && trimmed[n] >= '0' && trimmed[n] <= '9')
        ++n;
    bool ok = false;
    const int value = trimmed.left(n).toInt(&ok);
    return ok ? value : -1;
}

} // namespace

namespace XmcdEntry {

// The first separator decides, so "A / B / C" gives the artist "A" and the title "B / C".
void SplitTitle(const QString &text, QString &artist, QString &title)
{
    const qsizetype slash = text.indexOf(QLatin1String(" / "));
    if (slash < 0) {
        artist = text.trimmed();
        title = text.trimmed();
        return;
    }
    artist = text.left(slash).trimmed();
    title = text.mid(slash + 3).trimmed();
}

TCddbDisc Parse(const QByteArray &entry, const QString &category, const QString &discId)
{
    TCddbDisc disc;
    disc.Category = category;
    disc.DiscId = discId;
    disc.Full = true;

    QHash<QByteArray, QByteArray> values;
    int maxTrack = -1;
    bool inFrameOffsets = false;
    const QList<QByteArray> lines = entry.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('#')) {
            const QByteArray comment = line.mid(1).trimmed();
            if (comment.startsWith("Track frame offsets")) {
                // Numeric comment lines directly after this heading are the offsets. A bare "#",
                // other text or a key line ends the list, so a number in a later comment is not
                // taken for a track.
                inFrameOffsets = true;
            } else if (inFrameOffsets && leadingNumber(comment) >= 0 && !comment.isEmpty()) {
                disc.TrackFrames.append(leadingNumber(comment));
            } else {
                inFrameOffsets = false;
                if (comment.startsWith("Disc length:"))
                    disc.DiscLengthSeconds = std::max(0, leadingNumber(comment.mid(12)));
                else if (comment.startsWith("Revision:"))
                    disc.Revision = std::max(0, leadingNumber(comment.mid(9)));
            }
            continue;
        }
        inFrameOffsets = false;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed().toUpper();
        // The pieces are joined as bytes and decoded later, because a line may end inside a UTF-8
        // character or an escape. They are not trimmed: a space at the break belongs to the value.
        values[key] += line.mid(equals + 1);
        if (key.startsWith("TTITLE")) {
            bool ok = false;
            const int n = key.mid(6).toInt(&ok);
            // The bound keeps a stray huge number from making the loop below create that many
            // tracks.
            if (ok && n >= 0 && n < 100)
                maxTrack = std::max(maxTrack, n);
        }
    }
    auto value = [&values](const QByteArray &key) {
        return unescapeXmcd(decodeXmcdBytes(values.value(key)));
    };

    XmcdEntry::SplitTitle(value("DTITLE"), disc.Artist, disc.Title);
    disc.Year = value("DYEAR").trimmed();
    disc.Notes = value("EXTD");
    const QString genre = value("DGENRE").trimmed();
    disc.GenreId = genre.isEmpty() ? category : genre;

    // Offsets without titles still count: with TTITLE2 as the highest title and five offsets there
    // are five tracks, the missing titles being empty.
    const int trackCount = std::max(maxTrack + 1, int(disc.TrackFrames.size()));
    QStringList rawTitles;
    for (int n = 0; n < trackCount; ++n) {
        TCddbTrack track;
        rawTitles.append(value("TTITLE" + QByteArray::number(n)));
        track.Title = rawTitles.last();
        track.Notes = value("EXTT" + QByteArray::number(n));
        track.Year = disc.Year;
        track.GenreId = disc.GenreId;
        disc.Tracks.append(track);
    }

    const bool variousArtist =
        disc.Artist.compare(QLatin1String("Various"), Qt::CaseInsensitive) == 0 ||
        disc.Artist.compare(QLatin1String("Various Artists"), Qt::CaseInsensitive) == 0;
    // The check for an empty list is needed because all_of is true for no elements, which would
    // make a disc without tracks a compilation.
    const bool everyTitleSplit =
        !rawTitles.isEmpty() && std::all_of(rawTitles.cbegin(), rawTitles.cend(), [](const QString &t) {
            return t.contains(QLatin1String(" / "));
        });
    disc.Compilation = variousArtist || everyTitleSplit;
    if (disc.Compilation) {
        for (TCddbTrack &track : disc.Tracks) {
            const qsizetype slash = track.Title.indexOf(QLatin1String(" / "));
            if (slash < 0)
                continue;
            track.Artist = track.Title.left(slash).trimmed();
            track.Title = track.Title.mid(slash + 3).trimmed();
        }
    }
    return disc;
}

QByteArray Build(const TCddbDisc &disc)
{
    QByteArray out("# xmcd\n#\n# Track frame offsets:\n");
    for (int frame : disc.TrackFrames)
        out += "#\t" + QByteArray::number(frame) + '\n';
    // The bare "#" ends the offset list when Parse reads the entry back.
    out += "#\n# Disc length: " + QByteArray::number(disc.DiscLengthSeconds) + " seconds\n#\n";
    out += "# Revision: " + QByteArray::number(disc.Revision) + '\n';
    out += "# Submitted via: Zelvar2\n#\n";
    appendXmcdKey(out, "DISCID", disc.DiscId);
    const QString title =
        disc.Artist.isEmpty() ? disc.Title : disc.Artist + QLatin1String(" / ") + disc.Title;
    appendXmcdKey(out, "DTITLE", title);
    appendXmcdKey(out, "DYEAR", disc.Year);
    // A genre equal to the category is left empty; Parse puts the category back in its place.
    appendXmcdKey(out, "DGENRE", disc.GenreId == disc.Category ? QString() : disc.GenreId);
    for (int n = 0; n < disc.Tracks.size(); ++n) {
        const TCddbTrack &track = disc.Tracks[n];
        const QString trackTitle = disc.Compilation && !track.Artist.isEmpty()
                                       ? track.Artist + QLatin1String(" / ") + track.Title
                                       : track.Title;
        appendXmcdKey(out, "TTITLE" + QByteArray::number(n), trackTitle);
    }
    appendXmcdKey(out, "EXTD", disc.Notes);
    for (int n = 0; n < disc.Tracks.size(); ++n)
        appendXmcdKey(out, "EXTT" + QByteArray::number(n), disc.Tracks[n].Notes);
    out += "PLAYORDER=\n";
    return out;
}

} // namespace XmcdEntry
