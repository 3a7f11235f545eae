/*
 * Supplies lookup texts for audio properties and helpers for file names, folder operations, XML
 * text and size display. The extension tests share one upper-casing routine, and the three cache
 * name makers share one builder that limits the length of the name. Folder operations are
 * translated into calls to FileOps, whose item result is reduced to a bool. EscapeXML and
 * UnescapeXML form a pair: the decoder accepts just the forms the encoder writes, so a change to
 * one needs the same change in the other. The Latin-1 writer is a separate path that produces
 * bytes rather than a QString.
 */
#include "HelperRoutines.h"

#include "FileOps.h"

#include "platform/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

// Indexes 0 to 7 work as a sum of bits: 1 for ID3 v1, 2 for ID3 v2 and 4 for Lyrics 3, so 5 (1 +
// 4) gives "ID3 v1.x,Lyrics 3 v2.0". From 8 on the entries are single values, so the order must
// not change.
const char *const TagKindLongTexts[11] = {"No tags",
                                          "ID3 v1.x",
                                          "ID3 v2.x",
                                          "ID3 v1.x,ID3 v2.x",
                                          "Lyrics 3 v2.0",
                                          "ID3 v1.x,Lyrics 3 v2.0",
                                          "ID3 v2,x,Lyrics 3 v2.0",
                                          "ID3 v1,x,ID3 v2,x,Lyrics 3 v2.0",
                                          "Reserved",
                                          "Ogg Vorbis",
                                          "WMA"};
// Same indexes as the long texts above; the two tables must be kept in step.
const char *const TagKindShortTexts[11] = {"-", "1", "2", "21", "L", "1L", "2L", "21L", "Res", "Ogg", "WMA"};
const char *const MPEGChannelModeTexts[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const char *const MusepackChannelTexts[3] = {"Unknown", "Stereo", "Joint Stereo"};
const char *const OggChannelTexts[3] = {"Unknown", "Mono", "Stereo"};
const char *const WMAChannelTexts[3] = {"Unknown", "Mono", "Stereo"};
const char *const BitrateKindTexts[2] = {"CBR", "VBR"};
const char *const RatingNameTexts[6] = {"No Rating", "Bad", "Poor", "Good", "Very Good", "Awesome"};
// Differs from RatingNameTexts only at index 0.
const char *const RatingStatisticsTexts[6] = {"Unrated", "Bad", "Poor", "Good", "Very Good", "Awesome"};
const char *const EncoderTexts[7] = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine"};
const char *const ChannelModeLongTexts[4] = {"Stereo", "Joint-Stereo", "Dual-Channel", "Single-Channel"};
const char *const ChannelModeShortTexts[4] = {"S", "JS", "DC", "SC"};
const char *const MPEGLayerTexts[5] = {"-", "Layer I", "Layer II", "Layer III", "-"};
const char *const MPEGVersionTexts[5] = {"-", "MPEG-1", "MPEG-2", "-", "MPEG-2.5"};
const char *const EmphasisTexts[4] = {"None", "50/15ms", "Unknown", "CCITT j.17"};

// The result includes the dot: "a/Song.mp3" gives ".MP3". A name without a dot gives an empty
// string.
QString UpperFileExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last separator belongs to a folder, so "my.dir/song" has no extension.
    if (dot < 0 || dot < slash)
        return QString();
    return fileName.mid(dot).toUpper();
}

namespace {

QString withTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty; adding "/" would turn a relative name into one at the file
    // system root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// The longest side-file name (not path) we build: well inside NAME_MAX of every
// Linux file system, counted in UTF-8 bytes.
constexpr int kSideFileNameLimit = 240;

// Builds folder, "~", the cleaned name, the number padded to five digits and the extension:
// "/tmp", "My Song", 7 and ".ID32" give "/tmp/~MySong00007.ID32".
QString makeCacheName(const QString &folder, const QString &name, int number, const char *extension)
{
    QString prepared = name;
    // Separators would put the side file somewhere else than the cache folder.
    prepared.remove(QLatin1Char(' '));
    prepared.remove(QLatin1Char('/'));
    prepared.remove(QLatin1Char('\\'));
    prepared.remove(QLatin1Char(':'));
    const QString tail = QString::asprintf("%.5d", number) + QLatin1String(extension);
    // Captures by reference, so each call sees the name as shortened so far.
    auto fileName = [&] { return QLatin1Char('~') + prepared + tail; };
    // Shortens from the front, which keeps the end of the name, the number and the extension. The
    // limit applies to the file name alone, not to the folder.
    while (!prepared.isEmpty() && fileName().toUtf8().size() > kSideFileNameLimit) {
        const qsizetype excess = fileName().toUtf8().size() - kSideFileNameLimit;
        // A quarter of the excess bytes is a cautious step, since no UTF-16 unit needs more than
        // three bytes in UTF-8. With 71 bytes too many, 17 units go and the loop measures again;
        // the minimum of 1 guarantees progress.
        qsizetype cut = std::min<qsizetype>(std::max<qsizetype>(excess / 4, 1), prepared.size());
        // Never split a surrogate pair.
        if (cut < prepared.size() && prepared.at(cut).isLowSurrogate())
            ++cut;
        prepared.remove(0, cut);
    }
    return withTrailingSeparator(folder) + fileName();
}

} // namespace

TPictureFormats::TPictureFormats(const TextSource &texts)
{
    // The source numbers its texts from 1 while the list counts from 0, so text 1 is stored at
    // index 0 and text 21 at index 20.
    for (int number = 1; number <= 21; ++number)
        m_names.append(texts(QStringLiteral("PictureFormats"), number));
}

QString TPictureFormats::GetName(int index) const
{
    // at() requires an index inside the list, so the check has to come first.
    CheckListIndex(index, m_names.size());
    return m_names.at(index);
}

void TPictureFormats::FillStrings(QStringList &list) const
{
    // Replaces whatever the caller's list held; nothing is appended.
    list = m_names;
}

QString EscapeXMLText(const QString &text)
{
    return Xml::escapeText(text);
}

// The three makers differ only in extension, so side files made for the same name and number do
// not collide.
QString MakeID32CacheName(const QString &folder, const QString &name, int number)
{
    return makeCacheName(folder, name, number, ".ID32");
}

QString MakeID31CacheName(const QString &folder, const QString &name, int number)
{
    return makeCacheName(folder, name, number, ".ID31");
}

QString MakeL3CacheName(const QString &folder, const QString &name, int number)
{
    return makeCacheName(folder, name, number, ".L3");
}

bool IsSupportedAudioFile(const QString &fileName)
{
    static const QStringList known = {".MP3", ".MP2", ".MP+", ".MPC", ".OGG", ".WMA"};
    // The comparison is case-sensitive and relies on the extension already being upper case; new
    // entries need capitals and the leading dot.
    return known.contains(UpperFileExtension(fileName));
}

bool IsMusepackFile(const QString &fileName)
{
    const QString ext = UpperFileExtension(fileName);
    return ext == QLatin1String(".MP+") || ext == QLatin1String(".MPC");
}

// Numbering starts at 1 and the bare base is never returned: "Mix" gives "Mix(1)", or "Mix(2)" if
// the list holds "mix(1)". The loop ends because a finite list cannot hold every number.
QString MakeUniqueListName(const QStringList &list, const QString &base)
{
    for (qint64 n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("(%1)").arg(n);
        if (!list.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

// Works on existing folders only; a plain file as source returns false. The operation word is
// matched without regard to case, and an unknown word returns false before anything is touched.
bool ShellFileOperation(const QString &operation, bool renameOnCollision, bool noConfirmation, bool silent,
                        bool simpleProgress, const QString &source, const QString &destination)
{
    Q_UNUSED(silent)
    Q_UNUSED(simpleProgress)
    const QFileInfo src(source);
    if (source.isEmpty() || !src.isDir())
        return false;
    const QString op = operation.toUpper();
    const QString from = src.absoluteFilePath();

    if (op == QLatin1String("DELETE"))
        return FileOps::Trash({from}).value(0).Succeeded(); // undo stays possible

    if (destination.isEmpty())
        return false;
    QString target = QFileInfo(destination).absoluteFilePath();
    const bool rename = op == QLatin1String("RENAME");
    if (op == QLatin1String("COPY") || op == QLatin1String("MOVE")) {
        // Into an existing folder, or as the new folder of that name.
        if (QFileInfo(target).isDir())
            target += QLatin1Char('/') + src.fileName();
        else if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return false;
    } else if (!rename) {
        return false;
    }
    // An existing target fails the call unless a flag allows more. Renaming on collision wins over
    // merging, and RENAME never merges, even with noConfirmation set.
    FileOps::TCollision collision = FileOps::TCollision::Fail;
    if (renameOnCollision)
        collision = FileOps::TCollision::Rename;
    else if (noConfirmation && !rename)
        collision = FileOps::TCollision::Merge;
    // Everything except COPY runs as a move, so RENAME is a move to the exact target path.
    return FileOps::CopyOrMoveTo(from, target, op != QLatin1String("COPY"), collision).Succeeded();
}

// Characters from 0x20 to 0xFF become one byte each, the rest decimal references: "é" is the byte
// E9, "€" becomes "&#8364;". Markup characters such as "&" and "<" pass through unchanged, so text
// that needs them escaped must arrive that way.
void AppendLatin1Xml(QByteArray &out, QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c < 0x100) {
            out += char(c);
            continue;
        }
        // The test for a full pair must precede the one for a lone half. Reading the low half
        // advances i, so the pair yields one reference and is not visited twice.
        char32_t code = c;
        // Tab and line ends as references survive a reader's attribute
        // normalisation; other control characters XML cannot hold at all.
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            code = QChar::ReplacementCharacter;
        else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            code = QChar::surrogateToUcs4(c, text.at(++i).unicode());
        else if (QChar::isSurrogate(c))
            code = QChar::ReplacementCharacter; // half a pair names no character
        out += "&#";
        out += QByteArray::number(quint32(code));
        out += ';';
    }
}

QByteArray Latin1XmlBytes(QStringView text)
{
    QByteArray out;
    // One byte per UTF-16 unit is the least plain text needs; references make the buffer grow.
    out.reserve(text.size());
    AppendLatin1Xml(out, text);
    return out;
}

// Besides the markup characters, "@", control characters other than line feed and carriage return,
// and codes 180 to 255 become references: a tab gives "&#9;", "é" gives "&#233;". Other characters
// stay as they are.
QString EscapeXML(const QString &text, bool escapeBackslash)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '\'':
            out += QLatin1String("&apos;");
            continue;
        case '"':
            out += QLatin1String("&quot;");
            continue;
        case '@':
            out += QLatin1String("&#64;");
            continue;
        case '\\':
            // Doubling is not undone by UnescapeXML, so text escaped with this flag does not come
            // back identical.
            out += escapeBackslash ? QStringLiteral("\\\\") : QStringLiteral("\\");
            continue;
        default:
            break;
        }
        if ((u < 32 && u != 10 && u != 13) || (u >= 180 && u <= 255))
            out += QStringLiteral("&#%1;").arg(int(u));
        else
            out += c;
    }
    return out;
}

// Decodes in a single pass and never rereads its output, so "&amp;lt;" becomes "&lt;" and not "<".
QString UnescapeXML(const QString &text)
{
    static const struct {
        QLatin1String entity;
        QChar character;
    } named[] = {
        {QLatin1String("&lt;"), QLatin1Char('<')},   {QLatin1String("&gt;"), QLatin1Char('>')},
        {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&apos;"), QLatin1Char('\'')},
        {QLatin1String("&quot;"), QLatin1Char('"')}, {QLatin1String("&#64;"), QLatin1Char('@')},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out += text.at(i);
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        bool decoded = false;
        for (const auto &n : named) {
            if (rest.startsWith(n.entity)) {
                out += n.character;
                i += n.entity.size() - 1;
                // One less than the entity's length, because the loop's own increment adds the
                // last step.
                decoded = true;
                break;
            }
        }
        if (decoded)
            continue;
        // "&#N;" exactly as EscapeXML writes it: decimal without leading zeros.
        if (rest.startsWith(QLatin1String("&#"))) {
            const qsizetype semi = rest.indexOf(QLatin1Char(';'));
            // The semicolon at position 3 to 5 means one to three digits, enough for the highest
            // code, 255.
            if (semi > 2 && semi <= 5) {
                const QStringView digits = rest.mid(2, semi - 2);
                bool ok = false;
                const int code = digits.toInt(&ok);
                // toInt also accepts a sign, so the first character must be a digit. Leading zeros
                // are refused, but a single "0" is valid.
                const bool canonical =
                    ok && digits.at(0).isDigit() && (digits.size() == 1 || digits.at(0) != QLatin1Char('0'));
                // Must match the numeric range in EscapeXML. "&#233;" is decoded, while "&#65;"
                // stays as text because the encoder would never write it.
                if (canonical && ((code < 32 && code != 10 && code != 13) || (code >= 180 && code <= 255))) {
                    out += QChar(char16_t(code));
                    i += semi;
                    continue;
                }
            }
        }
        // An ampersand that starts no known form is copied alone, and the characters after it are
        // read as ordinary text.
        out += text.at(i);
    }
    return out;
}

// Up to and including 1024 whole megabytes the unit is MB, above that GB. Without a fraction the
// value is cut, not rounded: 1536 MB gives "1 GB", or 1.50 GB with a fraction.
QString FormatFileSize(bool asFraction, qint64 bytes)
{
    QLocale locale;
    // Keeps a value such as 1024.00 free of a thousands separator; the decimal sign still follows
    // the locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const qint64 megabytes = bytes / 1024 / 1024;
    if (megabytes <= 1024) {
        if (asFraction)
            return locale.toString(double(bytes) / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" MB");
        return QString::number(megabytes) + QStringLiteral(" MB");
    }
    if (asFraction)
        return locale.toString(double(bytes) / 1024.0 / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" GB");
    return QString::number(megabytes / 1024) + QStringLiteral(" GB");
}

// With "_" as replacement, "AC/DC: Live" becomes "AC_DC_ Live"; an empty replacement deletes the
// characters. The passes run one after another on the same string, so the replacement should
// contain none of these characters itself.
QString ReplaceIllegalFileNameChars(const QString &name, const QString &replacement)
{
    QString out = name;
    for (QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        out.replace(c, replacement);
    return out;
}
