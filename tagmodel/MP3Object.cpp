/*
 * Finds, reads and rewrites the tags that surround a file's audio: an ID3v2 tag in front, then the
 * audio, then Lyrics3 and an ID3v1 block at the end. The loaders funnel into load(), which detects
 * the file type by extension, walks the file from both ends and so learns where the audio lies.
 * The full kinds finish by remembering that range as source path, offset and length instead of
 * copying the audio. The writers need this range, or a buffer from AllocAudioBuffer, and hand an
 * ordered list of pieces to SafeFileRewrite. The free functions supply disk space, file date,
 * attribute and picture type checks.
 */
#include "MP3Object.h"
#include "MP3ObjectInternal.h"

#include "AudioContent.h"

#include "MPEGAudioType.h"
#include "MusepackAudioType.h"
#include "OggVorbisAudioTypeEx.h"
#include "RegularFile.h"
#include "SafeFileRewrite.h"
#include "TagModelServices.h"
#include "WMAAudioType.h"

#include "platform/LoggerUnit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <functional>
#include <limits>
#include <vector>

using namespace MP3ObjectConst;
using TagModelServices::TPromptResult;
using MP3ObjectInternal::EnoughFreeSpace;
using MP3ObjectInternal::MayWriteFile;
using MP3ObjectInternal::TReadOnlyGuard;

namespace {

// Holds the replacement for the file system query. While it is empty, CheckFreeDiskSpace asks
// statvfs instead.
std::function<qint64(const QString &)> &freeSpaceProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

// Looks at the name and the owner's write bit, not at what the current user may do.
// "/music/.a.mp3" with mode 0444 gives "HR". A name without a slash works too, as lastIndexOf then
// gives -1 and the search starts at 0.
QString attributeLetters(const QString &fileName, const struct stat &st)
{
    QString letters;
    if (QStringView(fileName).mid(fileName.lastIndexOf(QLatin1Char('/')) + 1).startsWith(QLatin1Char('.')))
        letters += QLatin1Char('H');
    if (!(st.st_mode & S_IWUSR))
        letters += QLatin1Char('R');
    return letters;
}

// Picture bodies at least this large are left on disk by the light read.
constexpr qint64 kSkimPictureSize = 4096;

// The file lists read tags with the light parser, which only counts pictures.
// For a plain tag (2.3 or 2.4, no unsynchronisation, no extended header) this
// builds a copy whose large picture bodies are cut to one byte, so a cover of
// some hundred kilobytes is never read. False when the tag is not plain or has
// no such picture; the caller then reads the tag from the file as it is.
bool skimTagForLightRead(QFile &file, const TID32Header &header, QByteArray &out)
{
    // The walk below counts raw bytes and expects the first frame at offset 10. Unsynchronisation
    // would change the byte counts, and an extended header would sit where that frame is looked
    // for.
    if (!header.IsSupportedVersion() || header.Unsynchronisation || header.ExtendedHeader || header.TagSize <= 0
        || !header.SizeLegal)
        return false;
    // The size in the header leaves out the ten header bytes, hence the 10. The file size caps it
    // when the file is shorter than its tag claims.
    const qint64 end = qMin<qint64>(10 + header.TagSize, file.size());
    const bool v24 = header.Version == 4;
    // What the first pass learns of a frame: the offset of its header in the file and the length
    // of its body without the ten header bytes.
    struct Frame {
        qint64 pos;
        quint32 size;
        bool skim;
    };
    std::vector<Frame> frames;
    bool anySkimmed = false;
    // The first pass reads ten bytes per frame and jumps over the bodies, so deciding whether a
    // copy pays off costs little even with large covers.
    for (qint64 pos = 10; pos + 10 <= end;) {
        if (!file.seek(pos))
            return false;
        const QByteArray h = file.read(10);
        if (h.size() != 10)
            return false;
        // A zero where an id should begin means padding. The walk ends here and the padding is not
        // carried into the copy.
        if (h[0] == '\0')
            break;
        // A character outside A-Z and 0-9 means the walk is no longer on a frame boundary, so the
        // sizes that follow could not be relied on.
        for (int i = 0; i < 4; ++i) {
            const char c = h[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
                return false;
        }
        // The size field follows the four id characters. Version 2.4 stores seven bits per byte,
        // 2.3 eight: the bytes 00 00 02 01 mean 257 in 2.4 and 513 in 2.3.
        qint64 at = 4;
        bool legal = true;
        const quint32 size = v24 ? ID32Bytes::ReadSyncSafe32(h, at, &legal) : ID32Bytes::ReadBigEndian32(h, at);
        if (!legal)
            return false;
        // The sum is made in 64 bits so that a huge size cannot wrap round and pass. A frame that
        // runs over the end leaves the whole tag to the ordinary reader.
        if (pos + 10 + qint64(size) > end)
            return false;
        // Both flag bytes must be zero, because flags can announce a body that is compressed,
        // encrypted or led by extra fields. A body of 4096 bytes is cut, one of 4095 is copied
        // whole.
        const bool skim = h.startsWith("APIC") && h[8] == '\0' && h[9] == '\0' && size >= kSkimPictureSize;
        anySkimmed = anySkimmed || skim;
        frames.push_back({pos, size, skim});
        pos += 10 + size;
    }
    if (!anySkimmed)
        return false;
    QByteArray body;
    // The second pass keeps the frames in their order and number, so a parser that counts pictures
    // gets the same count from the copy.
    for (const Frame &f : frames) {
        if (!file.seek(f.pos))
            return false;
        // The id and flags are kept, the size becomes 1 and the body a single zero byte. A cover
        // frame of 300,000 bytes shrinks to 11 and its body is never read.
        if (f.skim) {
            const QByteArray h = file.read(10);
            body += h.left(4);
            if (v24)
                ID32Bytes::WriteSyncSafe32(body, 1);
            else
                ID32Bytes::WriteBigEndian32(body, 1);
            body += h.mid(8, 2);
            body += '\0';
        } else {
            const QByteArray whole = file.read(10 + f.size);
            if (whole.size() != 10 + qint64(f.size))
                return false;
            body += whole;
        }
    }
    // The flags byte can be zero because unsynchronisation and an extended header were ruled out
    // at the top. The size must be that of the shortened body, or the parser would look for frames
    // past the end of the copy.
    out = QByteArray("ID3", 3);
    out.append(char(header.Version)).append(char(header.Revision)).append('\0');
    ID32Bytes::WriteSyncSafe32(out, quint32(body.size()));
    out += body;
    return true;
}

} // namespace

// ---------------------------------------------------------------- free functions

void SetFreeDiskSpaceProbeForTests(std::function<qint64(const QString &)> probe)
{
    freeSpaceProbe() = std::move(probe);
}

// An empty result has two meanings: the file could not be asked, or it is neither hidden nor
// write-protected.
QString GetFileAttributeLetters(const QString &fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return QString();
    return attributeLetters(fileName, st);
}

// Gives -1 when the file cannot be opened, which keeps that case apart from an empty file with
// size 0.
qint64 GetFileSizeByName(const QString &fileName)
{
    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly))
        return -1;
    return file.size();
}

// clear() is tried only when the file is read-only and the caller allows overriding. On refusal
// the message is both shown and left in lastError, so callers just return.
bool MP3ObjectInternal::MayWriteFile(TReadOnlyGuard &readOnly, const QString &fileName, bool overrideReadOnly,
                                     QString &lastError)
{
    if (!readOnly.isReadOnly() || (overrideReadOnly && readOnly.clear()))
        return true;
    lastError = QString::fromLatin1(kMsgWriteProtected).arg(fileName);
    TagModelServices::userInterface().showInformation(lastError);
    return false;
}

// Puts the file name in front of a reason that lacks it: "a.mp3" and "disk full" give "a.mp3: disk
// full". A reason that already names the file comes back unchanged, an empty one becomes the bare
// name.
QString MP3ObjectInternal::NamingFile(const QString &fileName, const QString &why)
{
    if (why.contains(fileName))
        return why;
    return why.isEmpty() ? fileName : fileName + QStringLiteral(": ") + why;
}

// Retry measures the space anew and may ask again, so the loop ends with an answer other than
// Retry. Cancel and Abort both give false; a caller that must tell them apart passes answer.
bool MP3ObjectInternal::EnoughFreeSpace(const QString &fileName, qint64 required, int *answer)
{
    for (;;) {
        const int result = CheckFreeDiskSpace(fileName, required);
        if (result == kFreeSpaceRetry)
            continue;
        if (answer)
            *answer = result;
        return result != kFreeSpaceCancel && result != kFreeSpaceAbort;
    }
}

// Measures the folder rather than the file, which need not exist yet. Space that cannot be
// determined counts as enough.
int CheckFreeDiskSpace(const QString &fileName, qint64 required)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    qint64 available = -1;
    QString volume = folder;
    if (freeSpaceProbe()) {
        // An installed probe replaces the system query entirely. A negative number from it means
        // unknown and lets the write go on.
        available = freeSpaceProbe()(folder);
    } else {
        // The bytes an unprivileged user may still write; a folder that cannot
        // be asked does not stop the write.
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
            return kFreeSpaceOk;
        available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    }
    // Callers pass what the write needs plus their margin; a fixed amount of
    // free space says nothing about a large file.
    if (available < 0 || available > required)
        return kFreeSpaceOk;
    if (!freeSpaceProbe()) {
        // Only a box names the volume, so only then is its root looked for.
        const QStorageInfo storage(folder);
        if (storage.isValid())
            volume = storage.rootPath();
    }
    // The form of arg() with several strings fills all places in one pass, so a percent sign in
    // the volume name is not taken for a placeholder.
    const QString text = QString::fromLatin1(kMsgLowDiskSpace)
                             .arg(volume, QString::number(available), QString::number(required));
    switch (TagModelServices::userInterface().askCancelAbortRetry(text)) {
    case TPromptResult::Cancel:
        return kFreeSpaceCancel;
    case TPromptResult::Abort:
        return kFreeSpaceAbort;
    case TPromptResult::Retry:
        return kFreeSpaceRetry;
    // Any other answer, such as closing the box with a result not listed above, lets the write go
    // ahead.
    default:
        return kFreeSpaceOk;
    }
}

// Packs local time into 32 bits. The upper half holds years since 1980, month and day in 7, 4 and
// 5 bits; the lower half holds hour, minute and half seconds in 5, 6 and 5 bits. 2024-03-15
// 10:30:45 becomes 0x586F and 0x53D6, and the odd second is lost: it unpacks as 10:30:44. An
// invalid time gives 0.
qint32 PackedFileDateTime(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // Years before 1980 are held at 1980, since a negative number would spill over the other
    // fields. From 2044 on the year reaches the top bit and the packed result is negative.
    const quint32 date = (quint32(qMax(0, d.year() - 1980)) << 9) | (quint32(d.month()) << 5) | quint32(d.day());
    const quint32 clock = (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
    return qint32((date << 16) | clock);
}

bool UnpackFileDateTime(qint32 packed, QDate &date, QTime &time)
{
    // Goes through an unsigned type so that shifting a negative value, a year from 2044 on, does
    // not drag the sign bit into the year.
    const quint32 bits = quint32(packed);
    const quint32 day = bits >> 16;
    const quint32 clock = bits & 0xFFFF;
    date = QDate(int(1980 + (day >> 9)), int((day >> 5) & 0x0F), int(day & 0x1F));
    time = QTime(int(clock >> 11), int((clock >> 5) & 0x3F), int((clock & 0x1F) * 2));
    // The bit fields can hold impossible values, such as month 15 or second 62. A packed 0 has
    // month 0 and fails here, so the "unknown" of PackedFileDateTime stays unknown. On failure
    // both outputs are reset to null.
    if (date.isValid() && time.isValid())
        return true;
    date = QDate();
    time = QTime();
    return false;
}

QDateTime UnpackFileDateTime(qint32 packed)
{
    QDate date;
    QTime time;
    if (!UnpackFileDateTime(packed, date, time))
        return {};
    // Built as local time, which matches the toLocalTime() done when packing.
    return QDateTime(date, time);
}

// Decides by the leading bytes alone, so a wrong file extension or a wrong declared type has no
// influence. Unknown or empty data gives an empty string.
QString PictureMIMEFromSignature(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    if (bytes.startsWith("BM"))
        return QStringLiteral("image/bmp");
    return QString();
}

// ---------------------------------------------------------------- lifecycle

TMP3Object::TMP3Object(bool ignoredFlag, bool showErrors, bool overrideReadOnly)
    : OverrideReadOnly(overrideReadOnly), ShowErrors(showErrors)
{
    // The parameter has no effect. AudioType stays null until the first load, which is why the
    // stream property getters test it.
    Q_UNUSED(ignoredFlag);
    try {
        // Taken once here; writeWhole later renders the ID3v2 tag by this member and does not ask
        // the setting again.
        WriteV24 = TagModelServices::writeID3v24();
        Languages = std::make_unique<TLANObject>();
        ID32 = std::make_unique<TID32Object>();
        ID31 = std::make_unique<TID31Object>();
        Lyrics3 = std::make_unique<TLyrics3Object>();
    } catch (const std::exception &) {
        // The object is usable as far as it got.
    }
}

TMP3Object::~TMP3Object() = default;

// Starts over with empty tags. The audio buffer, TagPresence and FileName stay as they are, and
// with no AudioType the stream getters fall back to zero or empty until the next load.
void TMP3Object::ResetTags()
{
    ID32 = std::make_unique<TID32Object>();
    ID31 = std::make_unique<TID31Object>();
    Lyrics3 = std::make_unique<TLyrics3Object>();
    AudioType.reset();
}

void TMP3Object::CopyID31To(TMP3Object &other) const
{
    ID31->CopyTo(*other.ID31);
}

// ---------------------------------------------------------------- type and presence

void TMP3Object::DetectFileType(const QString &fileName)
{
    // suffix() takes what follows the last dot, so "song.live.mp3" counts as MP3. An extension in
    // none of the lists leaves FileTypeCode unchanged.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("MP+") || ext == QLatin1String("MPC"))
        FileTypeCode = kTypeMusepack;
    else if (ext == QLatin1String("OGG"))
        FileTypeCode = kTypeOggVorbis;
    else if (ext == QLatin1String("MP3") || ext == QLatin1String("MP2") || ext == QLatin1String("MP1"))
        FileTypeCode = kTypeMPEG;
    else if (ext == QLatin1String("WMA"))
        FileTypeCode = kTypeWMA;
}

// These ask the tag objects for their present state. TagPresence instead records what the last
// load saw in the file, including an ID3v1 block whose contents were not read.
bool TMP3Object::HasID32Tag() const { return ID32->HasTag; }
bool TMP3Object::HasID31Tag() const { return ID31->Loaded; }
bool TMP3Object::HasLyrics3Tag() const { return Lyrics3->Present; }
bool TMP3Object::HasTagErrors() const { return !ID32->ErrorTexts.isEmpty(); }

void TMP3Object::ShowTagErrors() const
{
    for (const QString &text : ID32->ErrorTexts)
        TagModelServices::userInterface().showInformation(text);
}

// WMA and Ogg files answer with one code of their own; other files combine one bit per tag.
quint8 TMP3Object::GetTagKind() const
{
    if (isWMA())
        return kTagKindWMA;
    if (isOgg()) {
        // The cast gives null when AudioType is empty, as after ResetTags, or of another class.
        // Both then count as no comments.
        const auto *ogg = dynamic_cast<const TOggVorbisAudioTypeEx *>(AudioType.get());
        return ogg && HasAnyVorbisComment(*ogg) ? kTagKindVorbis : 0;
    }
    quint8 kind = 0;
    if (HasID31Tag())
        kind |= kHasID31;
    if (HasID32Tag())
        kind |= kHasID32;
    if (HasLyrics3Tag())
        kind |= kHasLyrics3;
    return kind;
}

// Answers for the file as last loaded, while GetTagKind answers for the objects in memory. For WMA
// and Ogg the two are the same.
quint8 TMP3Object::GetTagPresence() const
{
    if (isWMA() || isOgg())
        return GetTagKind();
    return TagPresence;
}

// ---------------------------------------------------------------- loaders

void TMP3Object::replaceAudioType()
{
    // Types without a case of their own get the MPEG reader, so AudioType is set after this call
    // whatever the extension was.
    switch (FileTypeCode) {
    case kTypeMusepack:
        AudioType = std::make_unique<TMPCAudioType>();
        break;
    case kTypeOggVorbis:
        AudioType = std::make_unique<TOggVorbisAudioTypeEx>();
        break;
    case kTypeWMA:
        AudioType = std::make_unique<TWMAAudioType>();
        break;
    default:
        AudioType = std::make_unique<TMPEGAudioType>();
        break;
    }
}

// The shared loader. Tags and TagsChecked read what the flags ask for, TagsChecked with the light
// ID3v2 parser; AudioInfo reads the ID3v2 header and the stream; Full and Rewrite read everything
// and capture the audio range. It returns false when the file cannot be opened. A failed stream
// read still returns true and shows as -1 in streamResult and as text in LastError.
bool TMP3Object::load(const QString &fileName, LoadKind kind, LoadFlags flags, qint64 *streamResult)
{
    LastError.clear();
    StreamDamage.clear();
    NotReadableAudio.clear();
    // Full, Rewrite and AudioInfo loads leave FileName alone, so reading another file for its
    // audio does not change the name the tags belong to.
    if (kind == LoadKind::Tags || kind == LoadKind::TagsChecked)
        FileName = fileName;
    ID32->FileName = fileName;
    DetectFileType(fileName);
    replaceAudioType();
    TagPresence = 0;
    struct stat st {};
    // A failed stat is not an error here: the letters stay empty and the age 0, and opening the
    // file below decides.
    const bool known = ::stat(QFile::encodeName(fileName).constData(), &st) == 0;
    Attributes = known ? attributeLetters(fileName, st) : QString();
    FileAge = known ? PackedFileDateTime(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)) : 0;

    // The reads below go to a few places of the file; a read-ahead buffer would
    // only copy bytes twice.
    QFile file;
    if (!RegularFile::Open(file, fileName, QIODevice::ReadOnly | QIODevice::Unbuffered, &LastError)) {
        AudioStart = DataEnd = AudioSize = 0;
        return false;
    }
    const qint64 fileSize = file.size();
    AudioStart = 0;
    DataEnd = fileSize;
    const bool full = kind == LoadKind::Full || kind == LoadKind::Rewrite;

    // ID3v2 at the start.
    file.seek(0);
    if (ID32->HasID3Header(&file)) {
        if (full || (kind == LoadKind::Tags && flags.parseID32))
            ID32->ReadFromStream(&file, fileName);
        else if (kind == LoadKind::TagsChecked && flags.parseID32)
            readTagLight(file, fileName);
        else
            ID32->ReadHeaderOnly(&file);
        // Set again after parsing, because the header was found whatever the chosen reader made of
        // the rest.
        ID32->HasTag = true;
        TagPresence |= kHasID32;
        // A damaged header may claim more than the file holds: a tag of 5000 bytes in a file of
        // 3000 puts AudioStart at 3000, not behind the end.
        AudioStart = qBound<qint64>(0, ID32->GetTagSize(), fileSize);
    }

    // ID3v1 at the end; a block inside the ID3v2 tag is no block.
    const bool hasID31 = fileSize - AudioStart >= TID31Object::BlockSize && TID31Object::HasTag(&file);
    if (hasID31) {
        TagPresence |= kHasID31;
        const bool readContents = full || ((kind == LoadKind::Tags || kind == LoadKind::TagsChecked) && flags.readID31);
        if (readContents) {
            file.seek(fileSize - TID31Object::BlockSize);
            ID31->ReadFromStream(&file);
        }
        // A listing that skips the block's contents also leaves DataEnd alone, so its AudioSize
        // still includes the block. AudioInfo subtracts it without reading it.
        if (readContents || kind == LoadKind::AudioInfo)
            DataEnd -= TID31Object::BlockSize;
    }

    // Lyrics3 in front of the ID3v1 block.
    const int id31Size = hasID31 ? TID31Object::BlockSize : 0;
    // Needs both results from above: the size of the ID3v1 block to know where Lyrics3 would end,
    // and AudioStart so that nothing inside the ID3v2 tag is taken for it.
    if (Lyrics3->FindTag(&file, id31Size, AudioStart)) {
        const qint64 lyricsSize = Lyrics3->TagSize;
        const bool listing = kind == LoadKind::Tags || kind == LoadKind::TagsChecked;
        // A Rewrite load does not set this bit; RewriteKeepingTags asks Lyrics3->Present instead.
        if (listing || kind == LoadKind::Full)
            TagPresence |= kHasLyrics3;
        const bool readContents = full || (listing && flags.readLyrics3);
        if (readContents) {
            // ReadFromStream expects to stand on the tag's first byte. In a file of 10000 bytes
            // with an ID3v1 block of 128 and a Lyrics3 tag of 500 that is 9372.
            file.seek(fileSize - id31Size - lyricsSize);
            // TagsChecked reports a tag that cannot be decoded and goes on with the load. For the
            // other kinds the exception passes to the caller.
            if (kind == LoadKind::TagsChecked) {
                try {
                    Lyrics3->ReadFromStream(&file);
                } catch (const std::exception &) {
                    TagModelServices::userInterface().showInformation(
                        QString::fromLatin1(kMsgLyrics3Decode).arg(fileName));
                }
            } else {
                Lyrics3->ReadFromStream(&file);
            }
        }
        if (readContents || kind == LoadKind::AudioInfo)
            DataEnd -= lyricsSize;
    }
    // Keeps AudioSize from becoming negative.
    DataEnd = qMax(DataEnd, AudioStart);

    // Stream properties: the readers take the whole ID3v2 size as the audio start.
    qint64 result = 0;
    const bool readStream = flags.readStreamInfo || kind == LoadKind::AudioInfo || full;
    if (readStream) {
        file.seek(AudioStart);
        // The Ogg reader is given ten bytes less: an AudioStart of 2058 is passed as 2048. The
        // test for 0 keeps a file without a tag from being passed as -10.
        const qint64 id3v2Size = isOgg() && AudioStart > 0 ? AudioStart - 10 : AudioStart;
        try {
            result = AudioType->ReadFromStream(&file, id3v2Size, hasID31, fileName);
        } catch (const std::exception &e) {
            // The tags read so far stay usable, so the failure is noted and the load continues.
            // LoadTagsChecked turns the -1 into a failed load.
            LastError = QString::fromLocal8Bit(e.what());
            result = -1;
        }
    }
    if (streamResult)
        *streamResult = result;
    if (readStream) {
        StreamDamage = AudioType->Damage;
        // The bytes tell whether the file holds audio of another kind, or none it reads (a
        // stream of free-format MPEG audio is read by no reader here, and is still audio).
        if (AudioType->NoStream) {
            // Opens the file a second time, which is why it is done only when the reader found no
            // stream. If the probe cannot read the file either, NotReadableAudio stays empty.
            const TAudioContent content = ProbeAudioContent(fileName);
            if (!content.Unreadable && (content.Kind == TAudioContentKind::Other || content.ZeroFilled))
                NotReadableAudio = QStringLiteral("it holds %1").arg(content.Name);
        }
    }

    // With a file of 10000 bytes, an ID3v2 tag of 2058, Lyrics3 of 500 and ID3v1 of 128, DataEnd
    // is 9372 and AudioSize 7314.
    AudioSize = DataEnd - AudioStart;

    // Must come after AudioStart and AudioSize are final, as both are copied into the buffer
    // fields.
    if (full)
        captureAudioRange(fileName);

    if (HasTagErrors() && ShowErrors)
        ShowTagErrors();
    return true;
}

void TMP3Object::readTagLight(QFile &file, const QString &fileName)
{
    ID32->ReadHeaderOnly(&file);
    // Kept because the light read of the shortened copy fills in that copy's sizes. load() takes
    // AudioStart from this tag next, and with the small size it would land inside the cover
    // picture.
    const TID32Header real = ID32->Header;
    QByteArray skimmed;
    if (!skimTagForLightRead(file, real, skimmed)) {
        // The attempt above may have moved the file position, so the ordinary read starts over at
        // the tag header.
        file.seek(0);
        ID32->ReadFromStreamLight(&file, fileName);
        return;
    }
    QBuffer buffer(&skimmed);
    buffer.open(QIODevice::ReadOnly);
    ID32->ReadFromStreamLight(&buffer, fileName);
    // Positions and sizes are those of the tag in the file.
    ID32->Header = real;
    ID32->TagSize = real.TagSize;
}

// Fingerprint of a file for noticing a change between read and write. Device and inode catch a
// file that was replaced by another of equal size and time; the time is kept in nanoseconds to
// catch quick successive writes.
TMP3Object::TSourceIdentity TMP3Object::TSourceIdentity::Of(const QString &fileName)
{
    TSourceIdentity id;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return id;
    id.Device = st.st_dev;
    id.Inode = st.st_ino;
    id.Size = st.st_size;
    id.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

// Finds the captured audio again after its source file changed, for example when a tag in front
// grew from 2058 to 4106 bytes and moved the audio. It uses tag objects of its own, so edits
// waiting in ID32 and Lyrics3 are untouched. why must not be null.
bool TMP3Object::relocateAudio(QString *why)
{
    QFile file;
    if (!RegularFile::Open(file, AudioBufferSource, QIODevice::ReadOnly, why))
        return false;
    // The same layout rules as the full load.
    const qint64 size = file.size();
    qint64 start = 0;
    TID32Object tag;
    if (tag.HasID3Header(&file)) {
        tag.ReadHeaderOnly(&file);
        start = qBound<qint64>(0, tag.GetTagSize(), size);
    }
    qint64 end = size;
    const bool hasID31 = size - start >= TID31Object::BlockSize && TID31Object::HasTag(&file);
    if (hasID31)
        end -= TID31Object::BlockSize;
    TLyrics3Object lyrics;
    if (lyrics.FindTag(&file, hasID31 ? TID31Object::BlockSize : 0, start))
        end -= lyrics.TagSize;
    // The length is the test: if the space between the tags differs from what was captured, the
    // audio is not the one read before and the save is refused.
    if (end - start != AudioBufferSize) {
        *why = QStringLiteral("The file changed since it was read; nothing was written.");
        return false;
    }
    AudioBufferStart = start;
    // Renewed together with the offset, so the next save of the same source does not search again.
    m_audioSource = TSourceIdentity::Of(AudioBufferSource);
    return true;
}

// Records where the audio lies and reads at most one chunk as proof that it can be read. The old
// buffer is dropped first, so a failure leaves HasAudioBuffer false, which SaveFile and
// RewriteKeepingTags test.
void TMP3Object::captureAudioRange(const QString &fileName)
{
    FreeAudioBuffer();
    QFile file;
    QByteArray probe;
    if (RegularFile::Open(file, fileName, QIODevice::ReadOnly) && file.seek(AudioStart))
        probe = file.read(qMin<qint64>(AudioSize, SafeFileRewrite::kChunkSize));
    if (AudioSize <= 0 || probe.isEmpty()) {
        TagModelServices::userInterface().showError(QString::fromLatin1(kMsgReadZero));
        LastError = QString::fromLatin1(kMsgReadZero);
        return;
    }
    // Stored as an absolute path, so that a later change of the working directory does not point
    // the save at another file.
    AudioBufferSource = QFileInfo(fileName).absoluteFilePath();
    m_audioSource = TSourceIdentity::Of(AudioBufferSource);
    AudioBufferStart = AudioStart;
    AudioBufferSize = AudioSize;
    HasAudioBuffer = true;
}

bool TMP3Object::LoadTags(const QString &fileName, bool readID31, bool parseID32, bool readLyrics3,
                          bool readStreamInfo)
{
    return load(fileName, LoadKind::Tags, {readID31, parseID32, readLyrics3, readStreamInfo}, nullptr);
}

// Unlike LoadTags, this uses the light parser and reports a failed stream read as false, provided
// the caller asked for stream information.
bool TMP3Object::LoadTagsChecked(const QString &fileName, bool readID31, bool parseID32, bool readLyrics3,
                                 bool readStreamInfo)
{
    qint64 result = 0;
    if (!load(fileName, LoadKind::TagsChecked, {readID31, parseID32, readLyrics3, readStreamInfo}, &result))
        return false;
    return !(readStreamInfo && result == -1);
}

bool TMP3Object::LoadTagsToWrite(const QString &fileName, bool readID31, bool readLyrics3)
{
    // load() detects the type as well, but the stream flag passed to it depends on the answer, so
    // it is needed beforehand.
    DetectFileType(fileName);
    const bool ogg = FileTypeCode == MP3ObjectConst::kTypeOggVorbis;
    // An Ogg file's comments are read with its stream.
    if (!LoadTags(fileName, readID31, true, readLyrics3, ogg))
        return false;
    if (ogg)
        ConvertVorbisToID32();
    return true;
}

// Takes the ID3v2 size from its header and leaves the end tags unread, yet subtracts them, so
// AudioSize covers the audio alone.
bool TMP3Object::LoadAudioInfo(const QString &fileName)
{
    return load(fileName, LoadKind::AudioInfo, {}, nullptr);
}

// Prepares for SaveFile. True means the file was opened; whether audio was found shows in
// HasAudioBuffer.
bool TMP3Object::LoadFile(const QString &fileName)
{
    return load(fileName, LoadKind::Full, {}, nullptr);
}

// Provides a zero-filled buffer in memory. FreeAudioBuffer has cleared AudioBufferSource, and that
// empty path is what makes writeWhole take the bytes from here instead of from a file.
bool TMP3Object::AllocAudioBuffer(qint64 size)
{
    FreeAudioBuffer();
    try {
        // Sizes that cannot be allocated take the same way out as a real lack of memory, and the
        // object is left without a buffer.
        if (size < 0 || size > std::numeric_limits<qsizetype>::max())
            throw std::bad_alloc();
        AudioBuffer = QByteArray(qsizetype(size), '\0');
    } catch (const std::bad_alloc &) {
        TagModelServices::userInterface().showError(
            QStringLiteral("MP3Object: \r\nRan out of memory while allocating buffer for MPEG data.\rSorry, but this "
                           "error is fatal, so you should close Zelvar 2 and restart your computer."));
        return false;
    }
    AudioBufferSize = size;
    HasAudioBuffer = true;
    return true;
}

void TMP3Object::FreeAudioBuffer()
{
    AudioBuffer = QByteArray();
    AudioBufferSource.clear();
    AudioBufferStart = 0;
    // -1 marks "no buffer"; 0 is a valid size for an allocated one.
    AudioBufferSize = -1;
    HasAudioBuffer = false;
}

// ---------------------------------------------------------------- writers

bool TMP3Object::writeWhole(const QString &fileName, bool withID31, bool withID32, bool withLyrics3,
                            const char *errorPrefix)
{
    // Stores the plain message in LastError, shows it with the caller's prefix, and returns false
    // so that a failing step can end with one return. The file name is added unless the message
    // has it.
    auto report = [&](const QString &message) {
        LastError = message;
        const QString file = message.contains(fileName) ? QString() : QStringLiteral("\r File:") + fileName;
        TagModelServices::userInterface().showError(QString::fromLatin1(errorPrefix) + message + file);
        return false;
    };

    // The order of the pieces is the order in the file: ID3v2, audio, Lyrics3, ID3v1. Nothing is
    // written before RewriteFile at the end, so each earlier return leaves the target as it was.
    std::vector<SafeFileRewrite::TPiece> pieces;
    try {
        if (withID32)
            pieces.push_back(SafeFileRewrite::TPiece::literal(ID32->ToBytes(WriteV24)));
    } catch (const std::exception &e) {
        return report(QString::fromLocal8Bit(e.what()));
    }
    if (!AudioBufferSource.isEmpty()) {
        // The audio is taken from the file it was read from; when that file
        // changed meanwhile (another commit grew its tag), the audio is looked
        // for again rather than copied from where it used to be.
        QString why;
        if (!(TSourceIdentity::Of(AudioBufferSource) == m_audioSource) && !relocateAudio(&why))
            return report(why);
        pieces.push_back(SafeFileRewrite::TPiece::range(AudioBufferSource, AudioBufferStart, AudioBufferSize));
    } else {
        pieces.push_back(SafeFileRewrite::TPiece::literal(AudioBuffer));
    }
    if (withLyrics3) {
        bool ok = true;
        // A Lyrics3 object whose fields are all empty gives no bytes, and the piece then adds
        // nothing to the file.
        const QByteArray bytes = Lyrics3->ToBytes(&ok);
        if (!ok)
            return report(Lyrics3->LastError);
        pieces.push_back(SafeFileRewrite::TPiece::literal(bytes));
    }
    // A new block goes only where players will not play it (as the ID3v1 commit).
    if (withID31 && !(TagPresence & kHasID31)) {
        // The judgement is made on the file that supplies the audio, as the target may be new. For
        // audio in memory there is no such file and the target is asked.
        const QString source = AudioBufferSource.isEmpty() ? fileName : AudioBufferSource;
        if (const QString why = MP3ObjectInternal::WhyNoID31BlockMayFollow(source); !why.isEmpty()) {
            Log(QStringLiteral("No ID3v1 block is added to %1: %2").arg(fileName, why), LogLevel::Info);
            // Leaving out the block does not fail the save; the other tags are still written and
            // the log tells why.
            withID31 = false;
        }
    }
    if (withID31)
        pieces.push_back(SafeFileRewrite::TPiece::literal(ID31->ToBytes()));

    QString error;
    if (!SafeFileRewrite::RewriteFile(fileName, pieces, &error))
        return report(error);
    return true;
}

// Checks in turn for captured audio, a kind of file that takes these tags, write protection and
// free space. Each can refuse before anything is written. Needs a LoadFile or AllocAudioBuffer
// first.
bool TMP3Object::SaveFile(const QString &fileName, bool writeID31, bool writeID32, bool writeLyrics3)
{
    LastError.clear();
    if (!HasAudioBuffer) {
        LastError = QString::fromLatin1(kMsgNoMPEGData);
        TagModelServices::userInterface().showInformation(LastError);
        return false;
    }
    // Audio read from a file goes back as it was: of a kind that takes these tags.
    if (const QString why = AudioBufferSource.isEmpty() ? QString() : WhyNoID3TagsMayBeWritten(AudioBufferSource);
        !why.isEmpty()) {
        LastError = why;
        TagModelServices::userInterface().showError(LastError);
        return false;
    }
    // Lives until the function returns, so it spans the write as well as the check.
    TReadOnlyGuard readOnly(fileName);
    if (!MayWriteFile(readOnly, fileName, OverrideReadOnly, LastError))
        return false;
    // Asks for room for the audio plus a margin. No further box follows a refusal, because the
    // user has just answered one.
    if (!EnoughFreeSpace(fileName, qMax<qint64>(0, AudioSize) + kSaveMargin)) {
        LastError = QStringLiteral("Not enough free disk space");
        return false;
    }
    return writeWhole(fileName, writeID31, writeID32, writeLyrics3, kMsgSaveError);
}

// Removes the tags whose keep flag is false. It loads the file itself, replacing what the object
// held, and then copies ranges of the source; no tag is rendered.
bool TMP3Object::RewriteKeepingTags(const QString &fileName, bool keepID31, bool keepID32, bool keepLyrics3)
{
    // Tags are taken out of a file only where it is known where its audio lies.
    if (const QString why = WhyNoID3TagsMayBeWritten(fileName); !why.isEmpty()) {
        LastError = why;
        TagModelServices::userInterface().showError(QString::fromLatin1(kMsgWipeError) + why);
        return false;
    }
    if (!load(fileName, LoadKind::Rewrite, {}, nullptr))
        return false;
    // load() returns true even when no audio was found. captureAudioRange has shown that error
    // already, so this just stops.
    if (!HasAudioBuffer)
        return false;
    TReadOnlyGuard readOnly(fileName);
    if (!MayWriteFile(readOnly, fileName, OverrideReadOnly, LastError))
        return false;
    const bool hadID31 = (TagPresence & kHasID31) != 0;
    // The kept tags go back byte for byte as the file holds them: rendered anew
    // they could differ (a Lyrics3 indicator, an ID3v2 version or frame order).
    if (!(TSourceIdentity::Of(AudioBufferSource) == m_audioSource)) {
        // writeWhole would look for the audio again at this point. Here the tags are copied by
        // offset too, and those offsets belong to the file as it was loaded.
        LastError = QStringLiteral("The file changed since it was read; nothing was written.");
        TagModelServices::userInterface().showError(QString::fromLatin1(kMsgWipeError) + LastError
                                                    + QStringLiteral("\r File:") + fileName);
        return false;
    }
    using SafeFileRewrite::TPiece;
    // The ranges join without gaps. With the audio at 2058 and 7314 bytes long, audioEnd is 9372;
    // a Lyrics3 tag of 500 follows, and the ID3v1 block starts at 9872.
    const qint64 audioEnd = AudioBufferStart + AudioBufferSize;
    const qint64 lyrics3Size = Lyrics3->Present ? Lyrics3->TagSize : 0;
    std::vector<TPiece> pieces;
    // Everything in front of the audio goes along, padding included.
    if (keepID32 && ID32->HasTag)
        pieces.push_back(TPiece::range(AudioBufferSource, 0, AudioBufferStart));
    pieces.push_back(TPiece::range(AudioBufferSource, AudioBufferStart, AudioBufferSize));
    if (keepLyrics3 && lyrics3Size > 0)
        pieces.push_back(TPiece::range(AudioBufferSource, audioEnd, lyrics3Size));
    // The offset counts the Lyrics3 tag even when that tag is being dropped, since it refers to
    // the source file and not to the result.
    if (keepID31 && hadID31)
        pieces.push_back(TPiece::range(AudioBufferSource, audioEnd + lyrics3Size, TID31Object::BlockSize));
    QString error;
    if (SafeFileRewrite::RewriteFile(fileName, pieces, &error))
        return true;
    LastError = error;
    const QString file = error.contains(fileName) ? QString() : QStringLiteral("\r File:") + fileName;
    TagModelServices::userInterface().showError(QString::fromLatin1(kMsgWipeError) + error + file);
    return false;
}

// Works with a reader of its own and puts it in place of AudioType, also when clearing reports an
// error; an exception leaves the old one. LastError is set on failure but not cleared on success.
void TMP3Object::ClearVorbisComments(const QString &fileName, const QString &extra)
{
    try {
        auto ogg = std::make_unique<TOggVorbisAudioTypeEx>();
        ogg->ReadFromStream(nullptr, 0, false, fileName);
        QString error;
        if (!ogg->ClearAllCommentsInFile(fileName, extra, &error))
            LastError = error;
        AudioType = std::move(ogg);
    } catch (const std::exception &e) {
        LastError = QString::fromLocal8Bit(e.what());
    }
}

// ---------------------------------------------------------------- stream properties

qint64 TMP3Object::GetFileSize() const { return AudioType ? AudioType->GetFileSize() : 0; }
// This and the getters below answer with a neutral value while no file is loaded, so they may be
// called at any time.
bool TMP3Object::IsVBR() const { return AudioType && AudioType->IsVBR(); }
QString TMP3Object::GetBitRateModeText() const { return IsVBR() ? QStringLiteral("VBR") : QStringLiteral("CBR"); }
quint16 TMP3Object::GetBitRate() const { return AudioType ? AudioType->GetBitRate() : 0; }
QString TMP3Object::GetBitRateText() const { return QString::number(GetBitRate()); }
quint32 TMP3Object::GetSampleRate() const { return AudioType ? AudioType->GetSampleRate() : 0; }
QString TMP3Object::GetSampleRateText() const { return QString::number(GetSampleRate()); }

// Cuts off fractions: 245.9 gives 245. Negative, infinite and undefined durations give 0.
qint64 TMP3Object::GetDurationSeconds() const
{
    if (!AudioType)
        return 0;
    const double d = AudioType->GetDuration();
    if (!std::isfinite(d) || d <= 0)
        return 0;
    // 2^63 itself is one past the largest 64-bit number.
    constexpr double kPastLargest = 9223372036854775808.0;
    // The comparison must come before the conversion, because converting a double outside the
    // range of qint64 is undefined.
    return d >= kPastLargest ? std::numeric_limits<qint64>::max() : qint64(std::trunc(d));
}

// Whole minutes and remaining seconds without leading zeros: 245 seconds give "4" and "5".
QString TMP3Object::GetDurationMinutesText() const { return QString::number(GetDurationSeconds() / 60); }
QString TMP3Object::GetDurationSecondsPartText() const { return QString::number(GetDurationSeconds() % 60); }

// Pads both parts to two digits, so 245 seconds give "04:05". Minutes do not roll over into hours:
// 3725 seconds give "62:05".
QString TMP3Object::GetDurationText() const
{
    const qint64 s = GetDurationSeconds();
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Brings the readers' different numberings to the common kChannel codes, so callers need not know
// the file type.
quint8 TMP3Object::GetChannelMode() const
{
    if (!AudioType)
        return kChannelUnknown;
    const quint8 mode = AudioType->GetChannelMode();
    switch (FileTypeCode) {
    case kTypeMusepack:
        if (mode == TMPCAudioType::ChannelStereo)
            return kChannelStereo;
        if (mode == TMPCAudioType::ChannelJointStereo)
            return kChannelJointStereo;
        if (mode == TMPCAudioType::ChannelMono)
            return kChannelMono;
        return kChannelUnknown;
    case kTypeOggVorbis:
    case kTypeWMA:
        // These readers keep the channel count.
        if (mode == 1)
            return kChannelMono;
        if (mode == 2)
            return kChannelStereo;
        // More than two channels, such as 6, have no code of their own and count as unknown.
        return kChannelUnknown;
    default:
        // The MPEG reader's numbers are passed through as the common codes; anything above the
        // last one becomes unknown.
        return mode <= kChannelUnknown ? mode : kChannelUnknown;
    }
}

QString TMP3Object::GetEncoderText() const { return AudioType ? AudioType->GetEncoder() : QString(); }
QString TMP3Object::GetFormatText() const { return AudioType ? AudioType->GetFormatText() : QString(); }
