#include "PlaylistIO.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/PathHelpers.h"
#include "platform/TextCodecs.h"
#include "platform/XmlDocument.h"

#include "platform/CheckedSaveFile.h"
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Written by SaveToFile and searched for by LoadFromFile, so a new spelling would lose the picture
// of lists already on disk.
const QLatin1String kPicMarker("Zv_PIC_FILENAME");
const QLatin1String kBPLLoadError("Error loading BPL playlist");

// Blanks and control characters at both ends go, as the lists were always trimmed.
QString trimmedLine(QStringView line)
{
    // QString::trimmed() would also take a no-break space (160), which may belong to a file name;
    // here only codes up to 32 go. In a line of blanks start reaches end, and the result is empty.
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && line.at(start).unicode() <= 32)
        ++start;
    while (end > start && line.at(end - 1).unicode() <= 32)
        --end;
    return line.mid(start, end - start).toString();
}

// UTF-8 when the bytes are valid UTF-8 (a BOM skipped), else the old 8-bit lists.
QStringList readPlaylistLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPlaylistIOError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll() returns bytes without any sign of failure, so a read that broke off halfway shows
    // only in error().
    if (file.error() != QFileDevice::NoError)
        throw EPlaylistIOError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    // Removed before either decoding: the Windows-1252 fallback would turn the three bytes into
    // letters, and the first line would no longer start with "#EXTM3U".
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() means something only
    // after this assignment. Stateless makes a sequence cut off at the end of the file an error
    // too. One bad byte sends the whole file to the fallback: 0xE9 followed by an ASCII letter,
    // for example.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = TextCodecs::fromWindows1252(bytes);
    // "\r\n" must come first, or each CR LF would count as two breaks. A break at the end of the
    // file gives a last empty line, which the loaders skip.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

void writePlaylistText(const QString &fileName, const QString &text)
{
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EPlaylistIOError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = text.toUtf8();
    // The order matters: commit() is reached only when write() has taken all bytes, so a short
    // write is never committed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EPlaylistIOError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

QString playlistFolder(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

// Either separator is read; a relative name lies below the playlist's folder.
QString resolvedName(const QString &name, const QString &folder)
{
    // With the folder "/music/lists", "rock\a.mp3" becomes "/music/lists/rock/a.mp3". The
    // separators change first, so the result has one kind whichever the list used. Parts such as
    // ".." stay in the path.
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (TPlaylistIOClass::IsRelativePath(path))
        return PathHelpers::WithTrailingSlash(folder) + path;
    return path;
}

// The suffix is tested before isFile(), so the disk is asked only about names that look like
// audio. suffix() comes without its dot, which IsAudioExtension expects. A folder named "x.mp3" is
// refused.
bool isExistingAudioFile(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    return !suffix.isEmpty() && TPlaylistIOClass::IsAudioExtension(QLatin1Char('.') + suffix) && info.isFile();
}

// The name as a list stores it: unchanged, or relative to the folder of the playlist being
// written, not to the current directory.
QString writtenName(const IPlaylistWriter &writer, const QString &fileName, const QString &playlistFile)
{
    if (!writer.RelativePaths)
        return fileName;
    return PathHelpers::RelativeOnSameMount(fileName, playlistFolder(playlistFile));
}

const QLatin1String kCrLf("\r\n");

} // namespace

// ---- M3U

void TM3UClass::LoadFromFile(const QString &fileName)
{
    // The picture belongs to one file and is reset, while the entries are not: a second load adds
    // to the first.
    PictureFileName.clear();
    const QStringList lines = readPlaylistLines(fileName);
    const QString folder = playlistFolder(fileName);
    // Only a list that opens with this header has its "#" lines skipped as information; in a plain
    // list they are tried as file names.
    const bool extended = !lines.isEmpty() && lines.first().startsWith(QLatin1String("#EXTM3U"));
    for (const QString &raw : lines) {
        const QString line = trimmedLine(raw);
        if (line.isEmpty())
            continue;
        if (extended && line.startsWith(QLatin1Char('#'))) {
            if (line.contains(kPicMarker)) {
                // For #EXTM3U (Zv_PIC_FILENAME="a.jpg") the text after "=" is "a.jpg") with both
                // quotes; chopping two characters and removing the remaining quote leaves a.jpg.
                // Without "=" the name stays empty, as chop() on an empty string does nothing.
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                QString picture = eq < 0 ? QString() : line.mid(eq + 1);
                picture.chop(2); // the header's closing quote and parenthesis
                picture.remove(QLatin1Char('"'));
                PictureFileName = picture;
            }
            continue;
        }
        const QString path = resolvedName(line, folder);
        // Titles and lengths of "#EXTINF" lines are not read back, so entries start with an empty
        // title and length 0.
        if (isExistingAudioFile(path))
            AddEntry(path, QString(), 0);
    }
}

void TM3UClass::SaveToFile(const QString &fileName)
{
    QString text;
    if (ExtendedInfo) {
        text += PictureFileName.isEmpty()
                    ? QStringLiteral("#EXTM3U")
                    : QStringLiteral("#EXTM3U (%1=\"%2\")").arg(kPicMarker, PictureFileName);
        text += kCrLf;
    }
    for (const TPlaylistIOEntry &e : Entries()) {
        // The title is filled in last, so a "%1" inside it is not taken for a placeholder.
        if (ExtendedInfo)
            text += QStringLiteral("#EXTINF:%1,%2").arg(e.Length).arg(e.Title) + kCrLf;
        text += writtenName(*this, e.FileName, fileName) + kCrLf;
    }
    writePlaylistText(fileName, text);
}

// ---- PLS

void TPLSClass::LoadFromFile(const QString &fileName)
{
    const QStringList lines = readPlaylistLines(fileName);
    const QString folder = playlistFolder(fileName);
    // TitleN belongs to FileN: the entry each file number added, if any.
    QHash<QString, int> entryOfNumber;
    // Case matters here, and keys such as "Length1" or "NumberOfEntries" do not match and are
    // passed over.
    static const QRegularExpression keyed(QStringLiteral("^(File|Title)(\\d+)$"));
    for (const QString &raw : lines) {
        const QString line = trimmedLine(raw);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('[')) || eq < 0)
            continue;
        const QRegularExpressionMatch key = keyed.match(QStringView(line).left(eq).trimmed());
        if (!key.hasMatch())
            continue;
        const QString value = line.mid(eq + 1);
        // Through a number and back, so that "File01" and "Title1" meet under the same key "1".
        const QString number = QString::number(key.captured(2).toULongLong());
        if (key.captured(1) == QLatin1String("Title")) {
            // A title counts only after its file line. When that file was dropped or has not come
            // yet, the title is ignored instead of landing on another entry.
            const auto found = entryOfNumber.constFind(number);
            if (found == entryOfNumber.constEnd())
                continue;
            SetEntryTitle(int(*found), value);
            continue;
        }
        QString path = value;
        // A stream address has no file to check and must not get the playlist's folder put before
        // it.
        if (!value.contains(QLatin1String("http://"))) {
            path = resolvedName(value, folder);
            if (!isExistingAudioFile(path))
                continue;
        }
        AddEntry(path, QString(), 0);
        // The position in the entry list, not the file number: if File1 is missing on disk, File2
        // may be entry 0. When a number comes twice, a later title goes to the newer entry.
        entryOfNumber.insert(number, EntryCount() - 1);
    }
}

void TPLSClass::SaveToFile(const QString &fileName)
{
    QString text = QStringLiteral("[playlist]") + kCrLf;
    // Numbering starts at 1, and one number ties together the File, Title and Length lines of an
    // entry.
    int number = 0;
    for (const TPlaylistIOEntry &e : Entries()) {
        ++number;
        text += QStringLiteral("File%1=%2").arg(number).arg(writtenName(*this, e.FileName, fileName)) + kCrLf;
        if (ExtendedInfo) {
            text += QStringLiteral("Title%1=%2").arg(number).arg(e.Title) + kCrLf;
            text += QStringLiteral("Length%1=%2").arg(number).arg(e.Length) + kCrLf;
        }
    }
    text += QStringLiteral("NumberOfEntries=%1").arg(EntryCount()) + kCrLf;
    text += QStringLiteral("Version=%1").arg(ExtendedInfo ? 2 : 1) + kCrLf;
    writePlaylistText(fileName, text);
}

// ---- BPL

void TBPLClass::LoadFromFile(const QString &fileName)
{
    // Unlike the other two loaders this one starts from an empty list, so a failed load leaves no
    // old entries behind.
    ClearEntries();
    const Xml::Document doc = Xml::Document::fromFile(fileName);
    const Xml::Node playlist = doc ? doc.selectSingle(QStringLiteral("//playlist")) : Xml::Node();
    bool ok = false;
    const int count = playlist ? playlist.attribute(QStringLiteral("num_entries")).trimmed().toInt(&ok) : 0;
    // ok stays false for a file that is no XML, has no playlist element or has no numeric count,
    // so one test covers them all. A count of 0 is reported as well. The count is not compared
    // with the entries found below.
    if (!ok || count == 0) {
        MessageService::ShowInformation(kBPLLoadError);
        return;
    }
    for (const Xml::Node &child : playlist.children()) {
        if (!child.hasAttribute(QStringLiteral("Playstring")))
            continue;
        QString path = child.attribute(QStringLiteral("Playstring"));
        path.remove(QLatin1String("file:"));
        if (QFileInfo(path).isFile())
            AddEntry(path, QString(), 0);
    }
}

void TBPLClass::SaveToFile(const QString &fileName)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>") + kCrLf;
    text += QStringLiteral("<WinampXML>") + kCrLf;
    text += QStringLiteral("<!-- Generated by: Zelvar2 - https://www.calverin-design.example/zelvar2 -->") + kCrLf;
    text += QStringLiteral("<playlist num_entries=\"%1\" label=\"[zelvar playlist]\">").arg(EntryCount()) + kCrLf;
    // Lengths are written as seconds times 1000, so 245 becomes 245000. The value is widened to 64
    // bits first, since a 32-bit product would overflow above 2147483 seconds.
    for (const TPlaylistIOEntry &e : Entries()) {
        // One pass: a name holding "%2" must not take the next value.
        text +=
            QStringLiteral(
                "<entry Playstring=\"file:%1\">\r\n  <Name>%2</Name>\r\n  <Length>%3</Length>\r\n</entry>")
                .arg(PlaylistIO::EscapeBPLText(e.FileName), PlaylistIO::EscapeBPLText(e.Title),
                     QString::number(qint64(e.Length) * 1000)) +
            kCrLf;
    }
    text += QStringLiteral("</playlist>\r\n</WinampXML>") + kCrLf;
    writePlaylistText(fileName, text);
}

// ---- choosing the class

namespace PlaylistIO {

// Only the part after the last dot counts. The caller must test for null, and sets ExtendedInfo
// and RelativePaths itself, as both start false.
std::unique_ptr<IPlaylistWriter> CreateForFile(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("m3u"))
        return std::make_unique<TM3UClass>();
    if (ext == QLatin1String("pls"))
        return std::make_unique<TPLSClass>();
    if (ext == QLatin1String("bpl"))
        return std::make_unique<TBPLClass>();
    return nullptr;
}

QString EscapeBPLText(const QString &text)
{
    // The XML escaping must run first; afterwards it would escape the "&" of the references added
    // below.
    const QString escaped = Xml::escapeText(text);
    QString out;
    out.reserve(escaped.size());
    for (const QChar c : escaped) {
        const char16_t u = c.unicode();
        // Tab becomes "&#9;" and the letter with code 233 becomes "&#233;". Characters above 255
        // stay as they are and reach the file as UTF-8.
        if (u == '\t' || (u >= 180 && u <= 255))
            out += QStringLiteral("&#%1;").arg(int(u));
        else if (u < 32 && u != '\n' && u != '\r')
            continue; // not allowed in an XML 1.0 document, not even as a reference
        else
            out += c;
    }
    return out;
}

} // namespace PlaylistIO
