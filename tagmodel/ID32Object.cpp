/*
 * Reads an ID3v2 tag from a stream into typed frame objects and writes them back as a 2.3 or 2.4
 * tag. One table says for each frame id how it is stored; the reader, the writer and the lookups
 * go through it. A read clears the object, checks the header, brings the bytes into a plain form,
 * cuts them into frames and then merges dates and derives a rating. Frames that cannot be decoded
 * are kept as raw bytes, so that a write can carry them over. Rendering needs two passes: frames
 * first work out their bodies, then go into one buffer.
 */
#include "ID32Object.h"

#include "RegularFile.h"
#include "TagModelServices.h"
#include "TagText.h"

#include "platform/LoggerUnit.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace ID32Bytes;

namespace {

// Where the frames of an id live.
enum class TStorage : uint8_t {
    // One frame per id, held in m_singles and created on demand; further frames of the same id
    // found by a full read go to RepeatedFrames.
    Single,
    Pictures,
    Comments,
    Private,
    Popularimeters,
    UserTexts,
    UserURLs,
    Lyrics,
    // One list per id in m_undefinedLists, so several frames of the same id can stand side by
    // side.
    Undefined,
    Year, // TYER: read into TDRC
};

// Adding a row means keeping several places in step: the slot counts in the header, kCatalogued,
// kWriteOrder and the list in FrameIDs. Only the slot counts are checked by the compiler.
struct TCatalogueRow {
    const char *Id;
    TStorage Storage;
    bool Light; // decoded by the light read
};

using S = TStorage;

// The catalogue in its own order, then TORY (written when a caller sets it,
// never read) and TYER (the 2.3 year, read into TDRC).
constexpr TCatalogueRow kCatalogue[] = {
    {"AENC", S::Undefined, false},
    {"ASPI", S::Undefined, false},
    {"APIC", S::Pictures, false},
    {"COMM", S::Comments, true},
    {"COMR", S::Undefined, false},
    {"ENCR", S::Undefined, false},
    {"EQU2", S::Undefined, false},
    {"ETCO", S::Single, false},
    {"GEOB", S::Undefined, false},
    {"GRID", S::Undefined, false},
    {"LINK", S::Undefined, false},
    {"MCDI", S::Single, false},
    {"MLLT", S::Single, false},
    {"OWNE", S::Single, false},
    {"PRIV", S::Private, false},
    {"PCNT", S::Single, true},
    {"POPM", S::Popularimeters, true},
    {"POSS", S::Single, false},
    {"RBUF", S::Single, false},
    {"RVA2", S::Single, false},
    {"RVRB", S::Single, false},
    {"SEEK", S::Undefined, false},
    {"SIGN", S::Undefined, false},
    {"SYLT", S::Undefined, false},
    {"SYTC", S::Single, false},
    {"TALB", S::Single, true},
    {"TBPM", S::Single, true},
    {"TCOM", S::Single, true},
    {"TCON", S::Single, true},
    {"TCOP", S::Single, true},
    {"TDEN", S::Single, true},
    {"TDLY", S::Single, false},
    {"TDOR", S::Single, true},
    {"TDRC", S::Single, true},
    {"TDRL", S::Single, true},
    {"TDTG", S::Single, true},
    {"TENC", S::Single, true},
    {"TEXT", S::Single, true},
    {"TFEA", S::Single, true},
    {"TFLT", S::Single, false},
    {"TIPL", S::Single, false},
    {"TIT1", S::Single, true},
    {"TIT2", S::Single, true},
    {"TIT3", S::Single, true},
    {"TKEY", S::Single, true},
    {"TLAN", S::Single, true},
    {"TLEN", S::Single, false},
    {"TMCL", S::Single, true},
    {"TMED", S::Single, true},
    {"TMOO", S::Single, true},
    {"TOAL", S::Single, true},
    {"TOFN", S::Single, false},
    {"TOLY", S::Single, true},
    {"TOPE", S::Single, true},
    {"TOWN", S::Single, false},
    {"TPE1", S::Single, true},
    {"TPE2", S::Single, true},
    {"TPE3", S::Single, true},
    {"TPE4", S::Single, true},
    {"TPOS", S::Single, true},
    {"TPRO", S::Single, true},
    {"TPUB", S::Single, true},
    {"TRCK", S::Single, true},
    {"TRSN", S::Single, false},
    {"TRSO", S::Single, false},
    {"TSOA", S::Single, true},
    {"TSOP", S::Single, true},
    {"TSOT", S::Single, true},
    {"TSRC", S::Single, true},
    {"TSSE", S::Single, true},
    {"TSST", S::Single, true},
    {"TSTU", S::Single, true},
    {"TXXX", S::UserTexts, true},
    {"UFID", S::Undefined, false},
    {"USER", S::Undefined, false},
    {"USLT", S::Lyrics, false},
    {"WCOM", S::Single, false},
    {"WCOP", S::Single, false},
    {"WOAF", S::Single, false},
    {"WOAR", S::Single, false},
    {"WOAS", S::Single, false},
    {"WORS", S::Single, false},
    {"WPAY", S::Single, false},
    {"WPUB", S::Single, false},
    {"WXXX", S::UserURLs, false},
    {"TORY", S::Single, false},
    {"TYER", S::Year, true},
};
// Rows 0 to 84 are the ids offered to callers. TORY is row 85 and TYER row 86, so a test for row <
// kCatalogued leaves both out. A new id therefore belongs before them, with this number raised.
constexpr int kCatalogued = 85;
constexpr int kRows = int(std::size(kCatalogue));

// Evaluated at compile time by the assertions below, which tie the table to the array sizes
// declared in the class. Without them an extra Single row would get a slot number past the end of
// m_singles.
constexpr int countOf(TStorage storage)
{
    int n = 0;
    for (const TCatalogueRow &row : kCatalogue)
        n += row.Storage == storage ? 1 : 0;
    return n;
}
static_assert(countOf(S::Single) == TID32Object::SingleSlots);
static_assert(countOf(S::Undefined) == TID32Object::UndefinedLists);

// Write order; "*RAW" marks where undecoded frames go.
constexpr const char *kWriteOrder[] = {
    "AENC",
    "ASPI",
    "COMM",
    "COMR",
    "ENCR",
    "EQU2",
    "ETCO",
    "GEOB",
    "GRID",
    "LINK",
    "MCDI",
    "MLLT",
    "OWNE",
    "PCNT",
    "POPM",
    "POSS",
    "PRIV",
    "RBUF",
    "RVA2",
    "RVRB",
    "SEEK",
    "SIGN",
    "SYLT",
    "SYTC",
    "TALB",
    "TBPM",
    "TCOM",
    "TCON",
    "TCOP",
    "TDEN",
    "TDLY",
    "TDOR",
    "TDRC",
    "TDRL",
    "TENC",
    "TEXT",
    "TFEA",
    "TFLT",
    "TIPL",
    "TIT1",
    "TIT2",
    "TIT3",
    "TKEY",
    "TLAN",
    "TLEN",
    "TMCL",
    "TMED",
    "TMOO",
    "TOAL",
    "TOFN",
    "TOLY",
    "TOPE",
    "TORY",
    "TOWN",
    "TPE1",
    "TPE2",
    "TPE3",
    "TPE4",
    "TPOS",
    "TPRO",
    "TPUB",
    "TRCK",
    "TRSN",
    "TRSO",
    "TSOA",
    "TSOP",
    "TSOT",
    "TSRC",
    "TSSE",
    "TSST",
    "TSTU",
    "TXXX",
    "UFID",
    "USER",
    "USLT",
    "WCOM",
    "WCOP",
    "WOAF",
    "WOAR",
    "WOAS",
    "WORS",
    "WPAY",
    "WPUB",
    "WXXX",
    "*RAW",
    "TDTG",
    "APIC"
};

// Puts the first character into the highest byte, so "TALB" becomes 0x54414C42. The casts to
// quint8 keep bytes from 0x80 upwards from being sign-extended into the other positions. Four
// readable bytes are required; no terminator is looked for.
constexpr quint32 packID(const char *id)
{
    return (quint32(quint8(id[0])) << 24) | (quint32(quint8(id[1])) << 16) | (quint32(quint8(id[2])) << 8)
           | quint32(quint8(id[3]));
}

// The catalogue as the reader and writer use it: ids packed into integers and
// looked up by a binary search, frame slots by number.
struct TCatalogue {
    // Pairs of packed id and row, ordered by packed id.
    std::array<std::pair<quint32, int>, kRows> Sorted{};
    std::array<int, kRows> Slot{}; // single slot or undefined list; -1 for the typed lists
    // Ready-made strings by row, which the frame reader is handed for known ids.
    std::array<QString, kRows> Names;
    std::vector<int> WriteOrder; // rows; -1 for the undecoded frames

    // Slots are numbered separately for the two storage kinds, in table order: AENC, ASPI and COMR
    // get undefined lists 0, 1 and 2, ETCO gets single slot 0, while APIC and COMM get -1.
    TCatalogue()
    {
        int singles = 0, undefined = 0;
        for (int i = 0; i < kRows; ++i) {
            Sorted[i] = {packID(kCatalogue[i].Id), i};
            Names[i] = QString::fromLatin1(kCatalogue[i].Id);
            const TStorage storage = kCatalogue[i].Storage;
            Slot[i] = storage == S::Single ? singles++ : storage == S::Undefined ? undefined++ : -1;
        }
        // Sorting has to come before the write order is filled, because rowOf searches Sorted by
        // halves.
        std::sort(Sorted.begin(), Sorted.end());
        for (const char *id : kWriteOrder)
            WriteOrder.push_back(id[0] == '*' ? -1 : rowOf(packID(id)));
    }

    int rowOf(quint32 packed) const
    {
        // Rows start at 0, so the -1 in the search key sorts before the stored pair of the same
        // id, and the search stops on that pair instead of behind it.
        const auto it = std::lower_bound(Sorted.begin(), Sorted.end(), std::pair<quint32, int>(packed, -1));
        return it != Sorted.end() && it->first == packed ? it->second : -1;
    }
};

// Built on first use and shared by all objects afterwards; it is not changed again.
const TCatalogue &catalogue()
{
    static const TCatalogue c;
    return c;
}

// The row of an id given as text (exact letter case); -1 when it is none.
int rowOfID(QStringView id)
{
    // The length test and the limit of 0xFF keep a longer id or a wider character from being cut
    // down to bytes that happen to match a catalogued id.
    if (id.size() != 4)
        return -1;
    char bytes[4];
    for (int i = 0; i < 4; ++i) {
        const char16_t c = id[i].unicode();
        if (c > 0xFF)
            return -1;
        bytes[i] = char(c);
    }
    return catalogue().rowOf(packID(bytes));
}

const char kIllegalSizeText[] =
    "Header size is below or equal zero, tag is not valid.\rFile:\r\r%1\r\rPossible error solution:\r"
    "Run the tag wiper on this file,\rand select to remove the eintire\rID3 v2.x.0 tag.\r\r"
    "NOTE: You can turn of these error messages from the registry";
const char kUnknownVersionText[] =
    "Unsupported ID3v2 version, tag is not valid.\rFile:\r\r%1\r\rPossible error solution:\r"
    "Open the Advanced Tag Editor\rwith this file. Press the save button\rto save the tag with correct flags.\r\r"
    "If the error still remains,\rrun the tag wiper on this file,\rand select to remove the eintire\r"
    "ID3 v2.x.0 tag.\r\rNOTE: You can turn of these error messages from the registry";
const char kTagBufferText[] =
    "Error allocating memory for ID3v2 tag.\rFile:\r\r%1\r\rPossible error solution:\r"
    "This error might occur when a file\rcontains a ID3v2 with an invalid internal\rsize block (e.g. NULL).\r\r"
    "Run the tag wiper on this file,\rand select to remove the eintire\rID3 v2.x.0 tag.\r\r"
    "NOTE: You can turn of these error messages from the registry";
const char kDecodingErrorText[] =
    "ID32Object: General Decoding Error: \r%1\r\rFile: %2\r\rThis error is probably caused by an corrupt\r"
    "ID3v 2.x Tag.\r\rIt is recommended that you remove the ID3 v2.x tag\rfrom the original file.";

// On a sequential device the buffer grows by at most this much per read, so a size field claiming
// 200 MB costs no more memory than the data that arrives.
constexpr qint64 kReadChunk = 64 * 1024;

// Reads up to `count` bytes without reserving more than the stream delivers:
// a file in one read, a sequential device in chunks.
QByteArray readBounded(QIODevice *stream, qint64 count)
{
    if (!stream->isSequential()) {
        // The request is cut to what is left behind the current position: with 300 bytes left, a
        // count of 1000 allocates 300. A failed read gives -1, which becomes an empty result.
        QByteArray out(qBound<qint64>(0, count, stream->size() - stream->pos()), Qt::Uninitialized);
        const qint64 got = stream->read(out.data(), out.size());
        out.truncate(qMax<qint64>(0, got));
        return out;
    }
    QByteArray out;
    while (out.size() < count) {
        const QByteArray chunk = stream->read(qMin(kReadChunk, count - out.size()));
        if (chunk.isEmpty())
            break;
        out.append(chunk);
    }
    return out;
}

} // namespace

// Compares without regard to case or surrounding blanks. 5 is the best grade, FAIR and POOR share
// 2, and 0 means that the text is not a known grade, which DeriveRatingFrame takes as no rating.
uint8_t MusicMatchPreferenceToRating(const QString &text)
{
    const QString t = TrimTagText(text).toUpper();
    if (t == QLatin1String("EXCELLENT"))
        return 5;
    if (t == QLatin1String("VERY GOOD"))
        return 4;
    if (t == QLatin1String("GOOD"))
        return 3;
    if (t == QLatin1String("FAIR") || t == QLatin1String("POOR"))
        return 2;
    if (t == QLatin1String("BAD TASTE"))
        return 1;
    return 0;
}

// The 85 catalogued ids in table order, without TORY and TYER. Nothing ties this text to
// kCatalogue, so a change to one has to be made in the other as well.
const QStringList &TID32Object::FrameIDs()
{
    static const QStringList ids = QStringLiteral(
        "AENC ASPI APIC COMM COMR ENCR EQU2 ETCO GEOB GRID LINK MCDI MLLT OWNE PRIV PCNT POPM POSS RBUF "
        "RVA2 RVRB SEEK SIGN SYLT SYTC TALB TBPM TCOM TCON TCOP TDEN TDLY TDOR TDRC TDRL TDTG TENC TEXT "
        "TFEA TFLT TIPL TIT1 TIT2 TIT3 TKEY TLAN TLEN TMCL TMED TMOO TOAL TOFN TOLY TOPE TOWN TPE1 TPE2 "
        "TPE3 TPE4 TPOS TPRO TPUB TRCK TRSN TRSO TSOA TSOP TSOT TSRC TSSE TSST TSTU TXXX UFID USER USLT "
        "WCOM WCOP WOAF WOAR WOAS WORS WPAY WPUB WXXX").split(QLatin1Char(' '));
    return ids;
}

TID32Object::TID32Object() = default;

TID32Object::~TID32Object() = default;

// Gives callers the live list, so what they add is written with the tag. For an id that has no
// such list they get a spare list, emptied on each such call, which renderFrames never visits:
// frames put there are not written.
TID32FrameList<TUndefinedFrame> &TID32Object::UndefinedList(const QString &id)
{
    const int row = rowOfID(id.toUpper());
    if (row < 0 || kCatalogue[row].Storage != S::Undefined) {
        m_unknownList.clear();
        return m_unknownList;
    }
    return m_undefinedLists[catalogue().Slot[row]];
}

// Returns null for a row that is none or is stored otherwise. The frame stays owned by the object,
// and Clear resets it without destroying it, so a pointer obtained here outlives the next read.
TID32BaseFrame *TID32Object::singleAt(int row) const
{
    if (row < 0 || kCatalogue[row].Storage != S::Single)
        return nullptr;
    // Made when first asked for: most tags hold a few of the catalogue's frames.
    std::unique_ptr<TID32BaseFrame> &slot = m_singles[catalogue().Slot[row]];
    if (!slot)
        slot = CreateFrameForID(catalogue().Names[row]);
    return slot.get();
}

TID32BaseFrame *TID32Object::SingleFrame(QStringView id) const
{
    return singleAt(rowOfID(id));
}

// The length is checked first because packID reads exactly four bytes. Letter case must match,
// unlike in UndefinedList and IsKnownFrameID, which convert to upper case.
TID32BaseFrame *TID32Object::SingleFrame(const char *id) const
{
    return id && qstrlen(id) == 4 ? singleAt(catalogue().rowOf(packID(id))) : nullptr;
}

// TORY and TYER have rows but lie beyond kCatalogued, so they are reported as unknown.
bool TID32Object::IsKnownFrameID(const QString &id) const
{
    const int row = rowOfID(id.toUpper());
    return row >= 0 && row < kCatalogued;
}

// ---------------------------------------------------------------- locating

bool TID32Object::HasID3Header(QIODevice *stream)
{
    HasTag = stream->read(3) == "ID3";
    return HasTag;
}

// On failure the header is reset and TagSize becomes -1, so no values of an earlier tag remain.
// HasTag is not touched.
void TID32Object::ReadHeaderOnly(QIODevice *stream)
{
    if ((!stream->isSequential() && stream->size() < 10) || !stream->seek(3) || !Header.ReadFromStream(stream)) {
        Header = TID32Header();
        TagSize = -1;
        return;
    }
    TagSize = Header.TagSize;
}

qint64 TID32Object::GetTagSize() const
{
    return HasTag ? Header.GetTotalSize() : 0;
}

// Works with a header of its own, so the tag held by this object is unaffected apart from
// FileSize. That is set before the identifier is tested and is therefore valid even when -1 says
// that the file has no readable tag.
qint64 TID32Object::ReadTagSizeOfFile(const QString &fileName)
{
    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly))
        return -1;
    FileSize = file.size();
    if (file.read(3) != "ID3")
        return -1;
    TID32Header header;
    if (!header.ReadFromStream(&file))
        return -1;
    return header.GetTotalSize();
}

// ---------------------------------------------------------------- reading

QString TID32Object::ErrorTextForCode(const QString &code, const QString &fileName)
{
    if (code == QLatin1String("ILLEGAL_SIZE"))
        return QString::fromLatin1(kIllegalSizeText).arg(fileName);
    if (code.startsWith(QLatin1String("UNKNOWN_VERSION")))
        return QString::fromLatin1(kUnknownVersionText).arg(fileName);
    return QString::fromLatin1(kTagBufferText).arg(fileName);
}

int TID32Object::ReadFromStream(QIODevice *stream, const QString &fileName)
{
    return read(stream, fileName, false);
}

int TID32Object::ReadFromStreamLight(QIODevice *stream, const QString &fileName)
{
    return read(stream, fileName, true);
}

// The return value is 0 whatever happens; callers learn the outcome from HasTag and ErrorTexts.
// The light read decodes only rows marked Light, keeps no raw frames and gives up at the first
// damaged frame, where the full read carries on.
int TID32Object::read(QIODevice *stream, const QString &fileName, bool light)
{
    SyncSafeFrameSizes = true;
    ErrorTexts.clear();
    // Clear also resets HasTag, so the flag has to be set after it.
    Clear();
    HasTag = true;
    try {
        // Starts behind the three identifier bytes, which are not tested again here.
        if ((!stream->isSequential() && stream->size() < 10) || !stream->seek(3) || !Header.ReadFromStream(stream))
            throw EID32(QStringLiteral("ILLEGAL_SIZE"));
        Version = Header.Version;
        Revision = Header.Revision;
        TagSize = Header.TagSize;
        if (!Header.SizeLegal || TagSize <= 0)
            throw EID32(QStringLiteral("ILLEGAL_SIZE"));
        // 2.2 compression has no defined scheme; such a tag cannot be read.
        const bool readable22 = Header.IsVersion2() && !(Header.Flags & 0x40);
        if (!Header.IsSupportedVersion() && !readable22) {
            throw EID32(light ? QStringLiteral("UNKNOWN_VERSION (%1.%2)").arg(Version).arg(Revision)
                              : QStringLiteral("UNKNOWN_VERSION"));
        }
        // A size field larger than the file only gets the bytes that are there.
        TagData = readBounded(stream, TagSize);
        // Up to 2.3 the padding bytes are inserted over the whole tag and have to go before frame
        // sizes mean anything. In 2.4 the frame sizes count the stored bytes, so there parseFrames
        // undoes it frame by frame.
        if (Header.Version != 4 && Header.Unsynchronisation)
            TagData = RemoveUnsynchronisation(TagData);
        m_frameVersion = Header.Version;
        if (readable22) {
            // Read as the 2.3 tag it stands for, so the next write keeps its fields.
            TagData = Convert22FramesTo23(TagData, fileName);
            // From here on the bytes are treated as 2.3, which gives plain frame sizes and lets
            // TYE, TDA and TIM be merged into one date. Version keeps the number found in the
            // file.
            m_frameVersion = 3;
        } else if (Header.ExtendedHeader) {
            // The extended header lies between the tag header and the first frame; left in place,
            // it would be parsed as a frame.
            TagData.remove(0, TID32ExtendedHeader::ReadSize(TagData, Version));
        }
        parseFrames(fileName, light);
        // Must follow parseFrames, which puts TDAT and TIME among the raw frames. After a light
        // read there are none, so the date keeps just its year.
        if (m_frameVersion == 3)
            MergeDateAndTime();
        // Comes after the date merge, so that a merged recording date is remembered in the form in
        // which it will be rendered.
        keepReadBodiesOfRepeated();
    } catch (const EID32 &e) {
        // A damaged frame in a light read still leaves a tag with whatever was read before it, so
        // HasTag stays true. Codes without this prefix come from the header checks and mean that
        // there is no usable tag.
        if (e.code().startsWith(QLatin1String("LIGHT:"))) {
            ErrorTexts << ErrorTextForCode(QStringLiteral("TAG_BUFFER"), fileName);
        } else {
            HasTag = false;
            ErrorTexts << ErrorTextForCode(e.code(), fileName);
        }
    } catch (const std::exception &) {
        ErrorTexts << ErrorTextForCode(QStringLiteral("TAG_BUFFER"), fileName);
    }
    TagData.clear();
    Position = 0;
    DeriveRatingFrame();
    return 0;
}

QByteArray TID32Object::RemoveUnsynchronisation(const QByteArray &data)
{
    return ID32Bytes::RemoveUnsynchronisation(data);
}

namespace {

// ID3v2.2 frame ids and the 2.3 frames they became.
const std::pair<const char *, const char *> k22To23[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"}, {"POP", "POPM"},
    {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"},
    {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"},
    {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"},
    {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"},
    {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"},
    {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"},
    {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"},
    {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
    {"WXX", "WXXX"},
    // Sort orders and the compilation flag as common writers store them.
    {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSP", "TSOP"}, {"TST", "TSOT"},
};

const char *counterpartOf22(const QByteArray &id)
{
    for (const auto &[old, now] : k22To23) {
        if (id == old)
            return now;
    }
    return nullptr;
}

// PIC names its picture format with three letters where APIC has a MIME type.
QByteArray pictureBody22To23(const QByteArray &body)
{
    // One encoding byte, three format letters and the picture type are the least a picture needs.
    // The empty result makes the caller drop the frame.
    if (body.size() < 5)
        return QByteArray();
    const QByteArray format = body.mid(1, 3).trimmed().toUpper();
    QByteArray mime;
    if (format == "JPG" || format == "JPEG")
        mime = "image/jpeg";
    else if (format == "-->")
        mime = "-->"; // the picture is a link
    else
        mime = "image/" + format.toLower();
    // Keeps the encoding byte, replaces the three letters by a terminated MIME type and takes the
    // rest from the picture type on: "PNG" becomes "image/png" and a null byte.
    return body.left(1) + mime + QByteArray(1, '\0') + body.mid(4);
}

} // namespace

// Rewrites each frame with its six-byte header, three letters and a three-byte size, as a frame
// with the ten-byte header of 2.3. A null byte in place of an id is padding and ends the walk.
// Frames with no counterpart or an empty body are left out and named in one log entry.
QByteArray TID32Object::Convert22FramesTo23(const QByteArray &data, const QString &fileName)
{
    QByteArray out;
    // Headers grow by four bytes per frame; an eighth on top usually spares a second allocation.
    out.reserve(data.size() + data.size() / 8);
    QStringList dropped;
    qint64 pos = 0;
    while (data.size() - pos >= 6 && data[pos] != '\0') {
        const QByteArray id = data.mid(pos, 3);
        const auto *b = reinterpret_cast<const uchar *>(data.constData() + pos + 3);
        // Size bytes 00 01 02 give 258. There are no sync-safe gaps in this version.
        const qint64 size = (qint64(b[0]) << 16) | (qint64(b[1]) << 8) | b[2];
        if (size > data.size() - pos - 6)
            break; // runs past the tag: the frames so far stay
        QByteArray body = data.mid(pos + 6, size);
        pos += 6 + size;
        const char *now = counterpartOf22(id);
        if (now && qstrcmp(now, "APIC") == 0)
            body = pictureBody22To23(body);
        if (!now || body.isEmpty()) {
            dropped << QString::fromLatin1(id);
            continue;
        }
        out.append(now, 4);
        // The size is taken from the converted body, since a picture has changed its length. It is
        // written as a plain number, which matches the mode DetectFrameSizeMode picks for version
        // 3.
        ID32Bytes::WriteBigEndian32(out, quint32(body.size()));
        out.append(2, '\0');
        out.append(body);
    }
    if (!dropped.isEmpty()) {
        Log(QStringLiteral("ID3v2.2 frames without an ID3v2.3 counterpart are not kept (%1): %2")
                .arg(dropped.join(QStringLiteral(", ")), fileName),
            LogLevel::Warning);
    }
    return out;
}

// Tries one reading of the size fields without decoding anything: reading a header moves pos
// behind it, and the size has to lead to another well-formed header, to padding or to a rest of
// fewer than ten bytes. An empty tag counts as clean.
bool TID32Object::FramesWalkCleanly(bool syncSafe) const
{
    qint64 pos = 0;
    while (TagData.size() - pos >= 10) {
        if (uint8_t(TagData[pos]) == 0)
            return true; // padding
        TID32FrameHeader header;
        header.ReadFromBuffer(TagData, pos, syncSafe);
        if (!header.IdIsWellFormed() || !header.SizeLegal || header.Size > TagData.size() - pos)
            return false;
        pos += header.Size;
    }
    return true;
}

// Decides how the size fields of this tag are read; parseFrames calls it before it touches a
// frame. Versions other than 4 use plain sizes. For 2.4 sync-safe is the default, dropped when a
// marker frame or the walk over all frames speaks for plain sizes.
void TID32Object::DetectFrameSizeMode()
{
    SyncSafeFrameSizes = false;
    if (m_frameVersion != 4)
        return;
    SyncSafeFrameSizes = true;
    qint64 pos = 0;
    while (TagData.size() - pos >= 10) {
        TID32FrameHeader header;
        // The marker stands in tags with plain sizes, so the search for it reads sizes that way.
        // In a sync-safe tag this walk can lose its way, which merely ends the search and leaves
        // the decision to the test below.
        header.ReadFromBuffer(TagData, pos, false);
        if (header.FrameID == QLatin1String("PRIV")) {
            const qint64 end = pos + qMin<qint64>(header.Size, TagData.size() - pos);
            qint64 at = pos;
            const QString owner = ID32Text::ReadTerminated(TagData, at, end, ID32Text::Latin1);
            if (owner == QLatin1String("ZelvarID")) {
                SyncSafeFrameSizes = false;
                return;
            }
            // Only the first PRIV frame is looked at.
            break;
        }
        if (header.IdIsZero() || header.Size > TagData.size() - pos)
            break;
        pos += header.Size;
    }
    // Some writers put plain 32-bit sizes into 2.4 tags without our marker. Read
    // as sync-safe, such a tag breaks at its first frame of 128 bytes or more and
    // the frames behind it would be lost on the next write; take the plain sizes
    // when only they walk the frames to the end.
    if (!FramesWalkCleanly(true) && FramesWalkCleanly(false))
        SyncSafeFrameSizes = false;
}

// Walks TagData once. Frames are decoded by readFrame, kept raw, or in a light read skipped. In a
// full read a frame that fails to decode does not stop the others; only the first error is
// remembered and shown once at the end.
void TID32Object::parseFrames(const QString &fileName, bool light)
{
    DetectFrameSizeMode();
    PictureCount = 0;
    Position = 0;
    m_firstDecodeError.clear();
    const TCatalogue &c = catalogue();
    const qint64 size = TagData.size();
    while (size - Position >= 10) {
        const qint64 start = Position;
        const char *id = TagData.constData() + start;
        if (id[0] == 0)
            break; // padding
        // A known id is looked up as a number and named without a new string.
        const int row = c.rowOf(packID(id));
        // Reading the header moves Position to the body; start keeps the place to return to if the
        // id turns out to be no id.
        TID32FrameHeader header;
        header.ReadFromBuffer(TagData, Position, SyncSafeFrameSizes, row >= 0 ? &c.Names[row] : nullptr);
        if (row < 0 && !header.IdIsWellFormed()) {
            Position = start + 1; // resynchronise one byte further on
            continue;
        }
        // TORY, at row 85, fails both conditions and is kept raw, while TYER, at row 86, passes
        // through its storage kind.
        const bool catalogued = row >= 0 && (row < kCatalogued || kCatalogue[row].Storage == S::Year);
        if (!header.SizeLegal || header.Size > size - Position) {
            // The frame runs past the end of the tag: what was read so far stays.
            if (light)
                throw EID32(QStringLiteral("LIGHT:frame past end"));
            if (row >= 0 && kCatalogue[row].Storage == S::Pictures) {
                // An empty entry stands in for the cut-off picture, so that HasDamagedPicture can
                // report it.
                auto picture = std::make_unique<TAPICFrame>();
                picture->Header.Assign(header);
                picture->Present = true;
                picture->Damaged = true;
                Pictures.push_back(std::move(picture));
                ++PictureCount;
            }
            m_firstDecodeError = QStringLiteral("Frame %1 runs past the end of the tag").arg(header.FrameID);
            break;
        }
        const qint64 bodyPos = Position;
        // Moves on before the body is decoded, so the continue statements and the exceptions below
        // all resume at the next frame.
        Position += header.Size;

        const uint8_t format = header.FormatFlags;
        const bool undecodable = FormatFlagsHideBody(format, m_frameVersion);
        // 2.4 frames may be unsynchronised (on their own or with the whole tag)
        // and carry a data length: both only change how the bytes are stored.
        const bool tagUnsynchronised = m_frameVersion == 4 && Header.Unsynchronisation;
        const bool stored = m_frameVersion == 4 && ((format & 0x03) != 0 || tagUnsynchronised);
        if (!catalogued || undecodable) {
            if (!light)
                keepRawFrame(header, TagData.mid(bodyPos, header.Size), tagUnsynchronised);
            continue;
        }
        if (light && !kCatalogue[row].Light) {
            // Pictures are counted even when they are not decoded, so PictureCount is usable after
            // a light read.
            if (kCatalogue[row].Storage == S::Pictures)
                ++PictureCount;
            continue;
        }
        try {
            if (stored) {
                QByteArray body = TagData.mid(bodyPos, header.Size);
                if (!TakeStorageFlagsOff(body, format, m_frameVersion, tagUnsynchronised))
                    throw EID32(QStringLiteral("Frame %1 lacks its data length").arg(header.FrameID));
                // Storage flags are removed on a copy, and the frame is then read from offset 0 of
                // that copy. The header only points to body, so body has to live until readFrame
                // returns.
                TID32FrameHeader plain(header);
                plain.Data = &body;
                plain.Size = body.size();
                readFrame(plain, 0, row, light);
            } else {
                readFrame(header, bodyPos, row, light);
            }
        } catch (const EID32 &e) {
            if (light)
                throw EID32(QStringLiteral("LIGHT:") + e.code());
            if (m_firstDecodeError.isEmpty())
                m_firstDecodeError = e.code();
        }
    }
    Position = 0;
    if (!m_firstDecodeError.isEmpty()) {
        TagModelServices::userInterface().showInformation(
            QString::fromLatin1(kDecodingErrorText).arg(m_firstDecodeError, fileName));
    }
}

// Removes the storage flags where possible, because a plainly stored body can be written in either
// version. A frame that keeps its flags can hold the whole tag at its source version, see
// VersionWritten.
void TID32Object::keepRawFrame(const TID32FrameHeader &header, QByteArray body, bool tagUnsynchronised)
{
    TID32RawFrame raw;
    raw.FrameID = header.FrameID;
    raw.StatusFlags = header.StatusFlags;
    raw.SourceVersion = m_frameVersion;
    if (TakeStorageFlagsOff(body, header.FormatFlags, m_frameVersion, tagUnsynchronised)) {
        // Stored plainly, it goes into either version like a decoded frame.
        raw.FormatFlags = 0;
    } else {
        raw.FormatFlags = header.FormatFlags;
        // A 2.4 tag unsynchronised as a whole carries the flag per frame.
        if (tagUnsynchronised)
            raw.FormatFlags |= 0x02;
    }
    raw.Body = std::move(body);
    RawFrames.push_back(std::move(raw));
    RawFramesVersion = m_frameVersion;
}

void TID32Object::readFrame(const TID32FrameHeader &header, qint64 bodyPos, int row, bool light)
{
    const QString &id = header.FrameID;
    // The frame joins its list only after it was read, so one that throws leaves no half-filled
    // entry behind.
    auto readInto = [&](auto &list, auto frame) {
        frame->ReadFromBuffer(header, bodyPos, SyncSafeFrameSizes);
        list.push_back(std::move(frame));
    };
    switch (kCatalogue[row].Storage) {
    case S::Pictures:
        ++PictureCount;
        readInto(Pictures, std::make_unique<TAPICFrame>());
        break;
    case S::Comments:
        readInto(Comments, std::make_unique<TCOMMFrame>(id));
        break;
    case S::Private: {
        auto frame = std::make_unique<TPRIVFrame>();
        frame->ReadFromBuffer(header, bodyPos, SyncSafeFrameSizes);
        // The marker is turned into a flag and does not appear among the private frames;
        // renderFrames produces it anew when the flag is set.
        if (frame->Owner == QLatin1String(VorbisMarkerOwner))
            FromVorbisComments = true;
        else
            PrivateFrames.push_back(std::move(frame));
        break;
    }
    case S::Popularimeters:
        readInto(POPMFrames, std::make_unique<TPOPMFrame>(id));
        break;
    case S::UserTexts:
        readInto(UserTexts, std::make_unique<TTXXXWXXXFrame>(id));
        break;
    case S::UserURLs:
        readInto(UserURLs, std::make_unique<TTXXXWXXXFrame>(id));
        break;
    case S::Lyrics:
        readInto(Lyrics, std::make_unique<TUSLTFrame>(id));
        break;
    case S::Undefined:
        readInto(m_undefinedLists[catalogue().Slot[row]], std::make_unique<TUndefinedFrame>(id));
        break;
    case S::Year: // TYER: the recording time of a 2.3 tag
    case S::Single: {
        // A year is read into the TDRC frame, so callers find the recording time in one place
        // whichever version the tag had.
        const int own = kCatalogue[row].Storage == S::Year ? rowOfID(u"TDRC") : row;
        TID32BaseFrame *frame = singleAt(own);
        // A tag read starts with every single frame absent: a present one was
        // read before. The first of an id is the one shown; the others are kept
        // to go back beside it (a 2.3 TYER beside a TDRC still takes its place).
        if (frame->Present && frame->Header.FrameID == id) {
            // Repeats matter only for writing the tag back, so the light read ignores them.
            if (light)
                break;
            std::unique_ptr<TID32BaseFrame> repeat = CreateFrameForID(catalogue().Names[own]);
            repeat->ReadFromBuffer(header, bodyPos, SyncSafeFrameSizes);
            if (repeat->Present)
                RepeatedFrames.push_back({catalogue().Slot[own], std::move(repeat)});
            break;
        }
        try {
            frame->ReadFromBuffer(header, bodyPos, SyncSafeFrameSizes);
        } catch (...) {
            // A frame that broke off while being read is marked absent, so its partial content is
            // not written. The exception goes on to parseFrames, which records it.
            frame->Present = false;
            throw;
        }
        // 2.4 allows several values separated by null bytes in one text frame, so the flag follows
        // the version the frame was read from.
        if (auto *text = dynamic_cast<TTextFrame *>(frame))
            text->ListOfValues = m_frameVersion == 4;
        break;
    }
    }
}

// For each single frame that had repeats, remembers how it renders in both versions straight after
// reading. If a later rendering differs, the caller has edited the frame, and the old repeats are
// left out. With two TPE1 frames, changing the first drops the second on the next write.
void TID32Object::keepReadBodiesOfRepeated()
{
    for (const TRepeatedFrame &repeat : RepeatedFrames) {
        const bool known = std::any_of(m_readBodies.begin(), m_readBodies.end(),
                                       [&](const TReadBodies &b) { return b.Slot == repeat.Slot; });
        TID32BaseFrame *frame = m_singles[repeat.Slot].get();
        if (known || !frame)
            continue;
        TReadBodies bodies;
        bodies.Slot = repeat.Slot;
        // UpdateHeader builds the body for the given version and PreparedBody returns the one
        // built last, so each pair of calls has to stay together.
        frame->UpdateHeader(false);
        bodies.V23 = frame->PreparedBody();
        frame->UpdateHeader(true);
        bodies.V24 = frame->PreparedBody();
        m_readBodies.push_back(std::move(bodies));
    }
}

// Expects UpdateHeader to have been called for the same version beforehand, which put in
// renderFrames does. A slot without remembered bodies gives false.
bool TID32Object::renderedAsRead(int slot, const TID32BaseFrame &frame, bool writeV24) const
{
    for (const TReadBodies &bodies : m_readBodies) {
        if (bodies.Slot == slot)
            return frame.PreparedBody() == (writeV24 ? bodies.V24 : bodies.V23);
    }
    return false;
}

namespace {

// The digits of a plain 2.3 frame of four digits ("DDMM", "HHMM"); empty otherwise.
QString fourDigitsOf(const TID32RawFrame &raw)
{
    // The first byte of the body names the text encoding and is not part of the digits. With
    // format flags set the body is not plain text.
    if (raw.FormatFlags != 0 || raw.Body.isEmpty() || !ID32Text::IsKnownEncoding(uint8_t(raw.Body[0])))
        return QString();
    const QString text = TrimTagText(ID32Text::Decode(raw.Body.mid(1), uint8_t(raw.Body[0])));
    if (text.size() != 4)
        return QString();
    for (const QChar c : text) {
        if (!c.isDigit())
            return QString();
    }
    return text;
}

} // namespace

// Completes a recording date of which only the year is known from the separate 2.3 frames. With
// TDAT "2503" and TIME "1930" the day becomes 25, the month 03 and the time 19:30, and Precision
// goes from 1 to 5. Without a usable TDAT nothing changes, and TIME stays among the raw frames.
void TID32Object::MergeDateAndTime()
{
    TDateFrameExt *date = TDRC();
    if (!date->Present || date->Year.isEmpty() || date->Precision > 1)
        return;
    const auto take = [this](const char *id) {
        for (auto it = RawFrames.begin(); it != RawFrames.end(); ++it) {
            if (it->FrameID != QLatin1String(id))
                continue;
            // A frame is removed only when its digits are used, otherwise it would be written a
            // second time beside the one made by putDateAndTime23. Unusable content stays raw and
            // is written back as it was.
            const QString digits = fourDigitsOf(*it);
            if (!digits.isEmpty())
                RawFrames.erase(it);
            return digits;
        }
        return QString();
    };
    const QString dayMonth = take("TDAT");
    if (dayMonth.isEmpty())
        return;
    date->Day = dayMonth.left(2);
    date->Month = dayMonth.mid(2);
    date->Precision = 3;
    if (const QString time = take("TIME"); !time.isEmpty()) {
        date->Hour = time.left(2);
        date->Minute = time.mid(2);
        date->Precision = 5;
    }
    date->IsFullDate = true;
    date->Text = date->GetDateText();
}

// Gives callers one user text holding a rating from 0 to 5, whatever the tag used. An existing one
// is left alone; otherwise the first POPM frame decides, then the comment.
void TID32Object::DeriveRatingFrame()
{
    static const QString kRating = QStringLiteral("#Zelvar2 Rating");
    if (FindUserText(kRating))
        return;
    QString value;
    if (!POPMFrames.empty()) {
        // Maps 0 to 255 onto 0 to 5: 255 gives 5, 128 gives 2.51 and so 3, and 25 gives 0. A zero
        // from POPM is still stored as "0", whereas an unrecognised comment yields no frame.
        value = QString::number(qRound(POPMFrames.front()->Rating / 51.0));
    } else if (const TCOMMFrame *comment = FindCommentByDescription(QStringLiteral("MusicMatch_Preference"))) {
        const uint8_t rating = MusicMatchPreferenceToRating(comment->Text);
        if (rating != 0)
            value = QString::number(rating);
    }
    if (value.isEmpty())
        return;
    auto frame = std::make_unique<TTXXXWXXXFrame>(QStringLiteral("TXXX"));
    frame->Description = kRating;
    frame->Value = value;
    frame->Present = true;
    // Marks the frame as computed, not read, and keeps the computed value beside the one callers
    // may change.
    frame->Derived = true;
    frame->DerivedValue = value;
    UserTexts.push_back(std::move(frame));
}

// ---------------------------------------------------------------- writing

void TID32Object::Clear()
{
    for (const auto &frame : m_singles) {
        if (frame)
            frame->ForgetRead();
    }
    Pictures.clear();
    Comments.clear();
    PrivateFrames.clear();
    POPMFrames.clear();
    UserTexts.clear();
    UserURLs.clear();
    Lyrics.clear();
    for (auto &list : m_undefinedLists)
        list.clear();
    RawFrames.clear();
    RawFramesVersion = 0;
    RepeatedFrames.clear();
    m_readBodies.clear();
    FromVorbisComments = false;
    TagSize = -1;
    HasTag = false;
}

// Returns the frames in kWriteOrder, preceded by headerRoom bytes for the caller to fill. Throws
// EID32 when a frame is too large for the size field of the chosen version.
QByteArray TID32Object::renderFrames(bool writeV24, qint64 headerRoom)
{
    // First every frame works out its body, then the tag is written into one
    // buffer of the right size (a cover is copied once, and never moved again).
    struct TPiece {
        // Points to a frame owned by the object. Neither the frame nor its list may change between
        // collecting the pieces and writing them.
        TID32BaseFrame *Frame = nullptr;
        QByteArray Bytes;
    };
    std::vector<TPiece> pieces;
    qint64 total = headerRoom;
    auto put = [&](TID32BaseFrame &frame) {
        frame.UpdateHeader(writeV24);
        if (!frame.IsWritable())
            return;
        // A 2.4 size has seven usable bits in each of its four bytes, a 2.3 size all 32 bits.
        if (writeV24 ? frame.Header.Size > kMaxSyncSafe : frame.Header.Size > 0xFFFFFFFFLL)
            throw EID32(QStringLiteral("Frame %1 is too large").arg(frame.FrameID));
        pieces.push_back({&frame, {}});
        total += GetFrameTotalSize(frame);
    };
    auto putBytes = [&](QByteArray bytes) {
        total += bytes.size();
        pieces.push_back({nullptr, std::move(bytes)});
    };
    auto emitList = [&](auto &list) {
        for (auto &frame : list)
            put(*frame);
    };
    const TCatalogue &c = catalogue();
    for (const int row : c.WriteOrder) {
        if (row < 0) {
            for (const TID32RawFrame &raw : RawFrames) {
                // A frame the caller has set in the meantime wins over the old copy.
                const int rawRow = rowOfID(raw.FrameID);
                // A raw TYER gives way to a present TDRC, because both stand for the recording
                // time. An id without a row has no single frame that could replace it, so it goes
                // to the output if its version allows.
                const int own = rawRow >= 0 && kCatalogue[rawRow].Storage == S::Year ? rowOfID(u"TDRC") : rawRow;
                const std::unique_ptr<TID32BaseFrame> *single =
                    own >= 0 && kCatalogue[own].Storage == S::Single ? &m_singles[c.Slot[own]] : nullptr;
                if (single && *single && (*single)->Present)
                    continue;
                QByteArray bytes;
                if (raw.WriteToStream(bytes, writeV24))
                    putBytes(std::move(bytes));
            }
            continue;
        }
        switch (kCatalogue[row].Storage) {
        case S::Pictures:
            emitList(Pictures);
            break;
        case S::Comments:
            emitList(Comments);
            break;
        case S::Private:
            emitList(PrivateFrames);
            if (FromVorbisComments) {
                // Kept as a member because the piece list holds only a pointer, which has to stay
                // valid until the second pass.
                if (!m_vorbisMarker) {
                    m_vorbisMarker = std::make_unique<TPRIVFrame>();
                    m_vorbisMarker->Owner = QLatin1String(VorbisMarkerOwner);
                    m_vorbisMarker->SetData(QStringLiteral("read"));
                    m_vorbisMarker->Present = true;
                }
                put(*m_vorbisMarker);
            }
            break;
        case S::Popularimeters:
            emitList(POPMFrames);
            break;
        case S::UserTexts:
            emitList(UserTexts);
            break;
        case S::UserURLs:
            emitList(UserURLs);
            break;
        case S::Lyrics:
            emitList(Lyrics);
            break;
        case S::Undefined:
            emitList(m_undefinedLists[c.Slot[row]]);
            break;
        case S::Single:
            // A slot never asked for holds no frame.
            if (TID32BaseFrame *frame = m_singles[c.Slot[row]].get(); frame && frame->Present) {
                put(*frame);
                // In 2.4 the day and time are part of TDRC itself; for 2.3 they follow the year as
                // frames of their own.
                if (!writeV24 && frame == TDRC() && frame->Present) {
                    QByteArray bytes;
                    putDateAndTime23(bytes);
                    putBytes(std::move(bytes));
                }
                // Has to come after put, which prepares the body that is compared here.
                if (frame->Present && renderedAsRead(c.Slot[row], *frame, writeV24)) {
                    for (TRepeatedFrame &repeat : RepeatedFrames) {
                        if (repeat.Slot == c.Slot[row])
                            put(*repeat.Frame);
                    }
                }
            }
            break;
        case S::Year:
            break;
        }
    }
    QByteArray out;
    // Reserved once from the sum of the pieces, so that appending does not move large pictures
    // again.
    out.reserve(total);
    out.resize(headerRoom);
    for (const TPiece &piece : pieces) {
        if (piece.Frame)
            piece.Frame->WriteToStream(out, writeV24);
        else
            out.append(piece.Bytes);
    }
    return out;
}

void TID32Object::putDateAndTime23(QByteArray &out) const
{
    // 2.3 keeps the day and the time of a recording beside its year.
    const TDateFrameExt *date = TDRC();
    const auto put = [&out](const char *id, const QString &digits) {
        out.append(id, 4);
        // The body is one encoding byte, 0 for Latin-1, and four digits, hence a size of 5. The
        // two null bytes after it are the frame flags.
        WriteBigEndian32(out, 5);
        out.append(2, '\0');
        out.append('\0').append(digits.toLatin1());
    };
    const auto two = [](const QString &part) { return part.size() == 2 && part[0].isDigit() && part[1].isDigit(); };
    // Needs a date known to the day, with both parts of two digits. Day 25 and month 03 are
    // written as "2503". TIME is added only beside a TDAT, which is also how MergeDateAndTime
    // reads them.
    if (date->Precision < 3 || !two(date->Day) || !two(date->Month))
        return;
    put("TDAT", date->Day + date->Month);
    if (date->Precision >= 5 && two(date->Hour) && two(date->Minute))
        put("TIME", date->Hour + date->Minute);
}

// Returns the requested version unless a raw frame cannot be expressed in it; then that frame's
// own version wins. Asked for 2.4 with a compressed 2.3 frame on board, it answers false, and the
// tag stays 2.3. Writing and measuring both go through here, so they agree on the version.
bool TID32Object::VersionWritten(bool writeV24) const
{
    for (const TID32RawFrame &raw : RawFrames) {
        if (!raw.CanWriteAs(writeV24)) {
            Log(QStringLiteral(
                    "The ID3v2.%1 tag of %2 stays at its version: its frame %3 is compressed, encrypted or "
                    "grouped and cannot be carried over")
                    .arg(raw.SourceVersion)
                    .arg(FileName, raw.FrameID),
                LogLevel::Info);
            return raw.SourceVersion == 4;
        }
    }
    return writeV24;
}

// Renders the frames completely just to measure them, so it costs about as much as building the
// tag and can throw in the same way.
qint64 TID32Object::CalculateTagSize(bool writeV24)
{
    return renderFrames(VersionWritten(writeV24)).size();
}

QByteArray TID32Object::ToBytes(bool writeV24)
{
    writeV24 = VersionWritten(writeV24);
    // This genre is marked absent in the object itself, so it also stays gone after the write.
    if (TTextGenreFrame *genre = TCON(); genre->Present && TrimTagText(genre->Text) == QLatin1String("(255)"))
        genre->Present = false;
    QByteArray bytes = renderFrames(writeV24, 10);
    const qint64 size = bytes.size() - 10;
    // Without frames there is no tag at all, not a header standing alone.
    if (size == 0)
        return QByteArray();
    if (size > kMaxSyncSafe)
        throw EID32(QStringLiteral("The tag is too large"));
    // The size in the header leaves out the header's own ten bytes: 1034 rendered bytes give 1024.
    // It can only be filled in once the frames are rendered, which is why room was left in front.
    Header.Prepare(size, writeV24);
    bytes.replace(0, 10, Header.ToBytes());
    return bytes;
}

// Turns exceptions and short writes into a message and false. A tag without frames writes nothing
// and counts as success, so true does not mean that the stream now holds a tag.
bool TID32Object::WriteToStream(QIODevice *stream, bool writeV24, const QString &fileName)
{
    bool ok = false;
    try {
        const QByteArray bytes = ToBytes(writeV24);
        ok = bytes.isEmpty() || stream->write(bytes) == bytes.size();
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok)
        TagModelServices::userInterface().showError(QStringLiteral("ID32Object: Save error: ") + fileName);
    return ok;
}

// ---------------------------------------------------------------- finding

TTXXXWXXXFrame *TID32Object::FindUserText(const QString &description) const
{
    const int i = IndexOfUserText(description);
    return i < 0 ? nullptr : UserTexts[i].get();
}

// Exact comparison including letter case. With duplicate descriptions the first one counts, for
// finding and for deleting.
int TID32Object::IndexOfUserText(const QString &description) const
{
    for (size_t i = 0; i < UserTexts.size(); ++i) {
        if (UserTexts[i]->Description == description)
            return int(i);
    }
    return -1;
}

void TID32Object::DeleteUserText(const QString &description)
{
    const int i = IndexOfUserText(description);
    if (i >= 0)
        UserTexts.erase(UserTexts.begin() + i);
}

TCOMMFrame *TID32Object::FindCommentByDescription(const QString &description) const
{
    const int i = IndexOfComment(description);
    return i < 0 ? nullptr : Comments[i].get();
}

// Ignores the language, so of two comments with the same description in different languages the
// earlier one is found. To delete a particular one, use DeleteCommentByDescriptionAndLanguage.
int TID32Object::IndexOfComment(const QString &description) const
{
    for (size_t i = 0; i < Comments.size(); ++i) {
        if (Comments[i]->Description == description)
            return int(i);
    }
    return -1;
}

TCOMMFrame *TID32Object::OrdinaryComment() const
{
    for (const auto &c : Comments) {
        if (c->IsOrdinary())
            return c.get();
    }
    return nullptr;
}

void TID32Object::DeleteCommentByDescriptionAndLanguage(const QString &description, const QString &language)
{
    for (auto it = Comments.begin(); it != Comments.end(); ++it) {
        if ((*it)->Description == description && (*it)->Language == language) {
            Comments.erase(it);
            // Erasing invalidates the iterator, so the loop must not go on; further comments with
            // the same description and language stay.
            return;
        }
    }
}

// Single slots count only when Present, because asking for a frame is enough to create one. A
// derived rating counts like any user text. RepeatedFrames needs no test, since its frames are
// written only beside a present single frame.
bool TID32Object::HoldsFrames() const
{
    for (const auto &frame : m_singles) {
        if (frame && frame->Present)
            return true;
    }
    for (const auto &list : m_undefinedLists) {
        if (!list.empty())
            return true;
    }
    return FromVorbisComments || !Pictures.empty() || !Comments.empty() || !PrivateFrames.empty() ||
           !POPMFrames.empty() || !UserTexts.empty() || !UserURLs.empty() || !Lyrics.empty() ||
           !RawFrames.empty();
}

// Tells callers that a picture was cut off at the end of the tag. Only a full read creates such an
// entry; a light read stops there with an error.
bool TID32Object::HasDamagedPicture() const
{
    for (const auto &picture : Pictures) {
        if (picture->Damaged)
            return true;
    }
    return false;
}
