// zvtagdump [--set ROLE=VALUE]... FILE...: one JSON object per file and line
// with the stream properties, the fields by role and the ID3v2 frame ids in
// file order. With --set, each file's tags are first changed the way the
// editors do it: side files prepared through the setters, then committed
// (Ogg files through their Vorbis comments). A test aid; its output is kept
// stable because tests compare it.

#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A message box's text as lines: its "\r" breaks become line breaks.
QString asLines(QString text)
{
    // The pair goes first; otherwise "\r\n" would turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The tag model's message boxes go to standard error, one line each; its questions
// (too little disk space, a file in use) are answered Cancel: nothing is written
// then, and the file is named with the reason.
class TConsoleUserInterface final : public TagModelServices::IUserInterface {
public:
    void showError(const QString &text) override { say(text); }
    void showInformation(const QString &text) override { say(text); }
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override
    {
        say(text);
        return TagModelServices::TPromptResult::Cancel;
    }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override
    {
        say(text);
        return TagModelServices::TPromptResult::Cancel;
    }
    void beginBusy() override {}
    void endBusy() override {}
    // Whether a message shown held the text.
    bool Said(const QString &text) const
    {
        // A part of a message is enough, so a reason embedded in a longer box counts as shown.
        return std::any_of(m_said.cbegin(), m_said.cend(), [&](const QString &said) { return said.contains(text); });
    }

private:
    // Keeps the text as it came and converts breaks just for printing, so Said must be asked with
    // the unconverted reason, as main does.
    void say(const QString &text)
    {
        m_said << text;
        std::fprintf(stderr, "zvtagdump: %s\n", qPrintable(asLines(text)));
    }
    QStringList m_said;
};

// What a commit result means, for a commit that left no reason of its own.
QString commitResultText(int result)
{
    switch (result) {
    case kCommitReadOnly:
        return QStringLiteral("the file is write-protected");
    case kCommitAbort:
    case kCommitSkipped:
        return QStringLiteral("the write was stopped (too little free disk space, or the file stayed in use); "
                              "the file was not changed");
    default:
        return QStringLiteral("the tags were not written");
    }
}

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The frame ids of the tag at the start of the file, in the order they are stored.
QStringList frameIdsInOrder(const QString &fileName, const TID32Object &tag)
{
    // Walks the stored bytes again instead of the loaded frames. An absent or unsupported tag, or
    // a file that cannot be opened, gives an empty list; damage further in gives the ids up to
    // that point.
    QStringList ids;
    if (!tag.HasTag || !tag.Header.IsSupportedVersion() || tag.Header.TagSize <= 0)
        return ids;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(10))
        return ids;
    QByteArray data = file.read(tag.Header.TagSize);
    const int version = tag.Header.Version;
    // Version 2.3 applies unsynchronisation to the whole tag, so it is undone before any size is
    // read. In 2.4 it belongs to single frames, whose stored sizes already count the inserted
    // bytes.
    if (version == 3 && tag.Header.Unsynchronisation)
        data = TID32Object::RemoveUnsynchronisation(data);
    qint64 pos = 0;
    auto be32 = [&](qint64 at) { return ID32Bytes::ReadBigEndian32(data, at); };
    auto syncSafe = [&](qint64 at) { return ID32Bytes::ReadSyncSafe32(data, at); };
    // The 2.3 size leaves out its own four bytes and the 2.4 size includes them: a stored 6 starts
    // the frames at 10 in 2.3 and at 6 in 2.4.
    if (tag.Header.ExtendedHeader && data.size() >= 4)
        pos = version == 3 ? 4 + qint64(be32(0)) : qint64(syncSafe(0));
    // Tells how to read 2.4 sizes: the bytes 00 00 02 01 mean 257 as sync-safe and 513 as plain.
    // Version 2.3 is always plain.
    const bool syncSafeSizes = version == 4 && tag.SyncSafeFrameSizes;
    while (pos + 10 <= data.size()) {
        const QByteArray id = data.mid(pos, 4);
        bool valid = true;
        for (const char c : id)
            valid = valid && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        // Padding is made of zero bytes, so the first id read after the last real frame fails the
        // test and ends the walk.
        if (!valid)
            break;
        const qint64 size = syncSafeSizes ? syncSafe(pos + 4) : be32(pos + 4);
        if (size < 0 || pos + 10 + size > data.size())
            break;
        ids << QString::fromLatin1(id);
        // The ten header bytes alone move pos on, so a frame of size 0 cannot stall the loop.
        pos += 10 + size;
    }
    return ids;
}

int channelCount(const TMP3Object &object)
{
    if (!object.AudioType)
        return 0;
    // For Ogg Vorbis and WMA files GetChannelMode is taken as the count itself; for the other
    // types it is a code, where mono gives 1, unknown 0 and every other mode 2.
    switch (object.FileTypeCode) {
    case MP3ObjectConst::kTypeOggVorbis:
    case MP3ObjectConst::kTypeWMA:
        return object.AudioType->GetChannelMode();
    default: {
        const quint8 mode = object.GetChannelMode();
        if (mode == MP3ObjectConst::kChannelMono)
            return 1;
        return mode == MP3ObjectConst::kChannelUnknown ? 0 : 2;
    }
    }
}

QString dumpFile(const QString &path, bool *ok)
{
    // Sets ok to false on failure and leaves it alone otherwise, so one flag can collect the
    // result of all files. A file that fails to load still yields a JSON line, with the error in
    // place of the fields.
    TMP3Object object;
    if (!object.LoadTags(path, true, true, true, true)) {
        *ok = false;
        return QStringLiteral("{\"path\":%1,\"error\":%2}").arg(jsonString(path), jsonString(object.LastError));
    }
    const double duration = object.AudioType ? object.AudioType->GetDuration() : 0.0;
    // llround needs a finite value; an infinite, undefined, zero or negative duration is given as
    // 0, and 2.5 seconds as 2500.
    const qint64 durationMs = std::isfinite(duration) && duration > 0 ? qint64(std::llround(duration * 1000.0)) : 0;
    QStringList frames;
    for (const QString &id : frameIdsInOrder(path, *object.ID32))
        frames << jsonString(id);

    // Names and order are part of the output that tests compare. Texts go through jsonString,
    // numbers are written bare.
    QStringList fields;
    fields << QStringLiteral("\"path\":%1").arg(jsonString(path))
           << QStringLiteral("\"type\":%1").arg(object.FileTypeCode)
           << QStringLiteral("\"duration_ms\":%1").arg(durationMs)
           << QStringLiteral("\"bitrate\":%1").arg(object.GetBitRate())
           << QStringLiteral("\"samplerate\":%1").arg(object.GetSampleRate())
           << QStringLiteral("\"channels\":%1").arg(channelCount(object))
           << QStringLiteral("\"channel_mode\":%1").arg(object.GetChannelMode())
           << QStringLiteral("\"title\":%1").arg(jsonString(object.GetTitle()))
           << QStringLiteral("\"artist\":%1").arg(jsonString(object.GetArtist()))
           << QStringLiteral("\"album\":%1").arg(jsonString(object.GetAlbum()))
           << QStringLiteral("\"year\":%1").arg(jsonString(object.GetYearText()))
           << QStringLiteral("\"track\":%1").arg(jsonString(object.GetTrackText()))
           << QStringLiteral("\"genre\":%1").arg(jsonString(object.GetGenre()))
           << QStringLiteral("\"comment\":%1").arg(jsonString(object.GetComment()))
           << QStringLiteral("\"rating\":%1").arg(object.GetRating())
           << QStringLiteral("\"id3v2_frames\":[%1]").arg(frames.join(QLatin1Char(',')));
    return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
}

const char kUsage[] =
    "usage: zvtagdump [--set ROLE=VALUE]... [--] FILE...\n"
    "Prints one JSON line per file: stream properties, fields by role and the ID3v2 frame ids.\n"
    "  --set ROLE=VALUE  first change the field as the tag editors do (ROLE: title, artist,\n"
    "                    album, year, track, genre, comment, rating; an empty value clears it)\n"
    "  --help            this text\n";

// Roles main accepts. Each has its branch in applyEdits; one added only here would be accepted and
// change nothing.
const QStringList kRoles = {QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album"),
                             QStringLiteral("year"),  QStringLiteral("track"),  QStringLiteral("genre"),
                             QStringLiteral("comment"), QStringLiteral("rating")};

using TEdits = QList<QPair<QString, QString>>;

void applyEdits(TMP3Object &object, const TEdits &edits)
{
    for (const auto &[role, value] : edits) {
        if (role == QLatin1String("title") || role == QLatin1String("artist") || role == QLatin1String("album")
            || role == QLatin1String("genre") || role == QLatin1String("comment")) {
            QString name = role;
            name[0] = name[0].toUpper();
            object.SetFieldByName(name, value);
        } else if (role == QLatin1String("year")) {
            object.SetID32Year(value.toInt());
            object.SetID31Year(value.toInt());
        } else if (role == QLatin1String("track")) {
            // "3/12" gives number 3 and total 12, while "3" gives total 0 because the second
            // section is empty.
            const int number = value.section(QLatin1Char('/'), 0, 0).toInt();
            // No value removes the track, as it does from an Ogg file.
            if (value.trimmed().isEmpty()) {
                object.ClearID32Track();
            } else {
                object.SetID32TrackNumber(number);
                object.SetID32TrackTotal(value.section(QLatin1Char('/'), 1, 1).toInt());
            }
            object.SetID31Track(number, number > 0);
        } else if (role == QLatin1String("rating")) {
            object.SetRating(value.toInt());
        }
    }
}

// Prepares the side files and commits them; false (with why) when the file
// was not changed as asked.
bool editFile(const QString &path, const TEdits &edits, QString *why)
{
    // Works in two stages: the edited tags go to temporary side files, and only then is the audio
    // file written. This object serves the first stage; the commit works from path and the side
    // files.
    TMP3Object object;
    if (!object.LoadTags(path, true, true, true, true)) {
        *why = object.LastError;
        return false;
    }
    if (object.FileTypeCode == MP3ObjectConst::kTypeWMA) {
        *why = QStringLiteral("WMA attributes are read only");
        return false;
    }
    const bool ogg = object.FileTypeCode == MP3ObjectConst::kTypeOggVorbis;
    if (ogg)
        object.ConvertVorbisToID32();
    // The file keeps its own choice: an ID3v1 block only where it had one.
    const bool hadID31 = object.HasID31Tag();
    // hadID31 is read before this call because year and track edits use the ID3v1 setters even for
    // a file without such a block.
    applyEdits(object, edits);

    const QString side32 = NewTagSideFileName(QStringLiteral("ID32"));
    // An empty name means that no ID3v1 side file is made or handed to the commit; Ogg files never
    // get one.
    const QString side31 = ogg || !hadID31 ? QString() : NewTagSideFileName(QStringLiteral("ID31"));
    if (!object.SaveID32ToFile(side32) || (!side31.isEmpty() && !object.SaveID31ToFile(side31))) {
        *why = object.LastError;
        QFile::remove(side32);
        return false;
    }

    TCacheHandler handler;
    if (ogg) {
        const bool free = handler.WaitUntilFileFree(path);
        TMP3Object target;
        // Each step runs only when the one before succeeded. A fresh object is loaded here, after
        // the wait, so it reads the file as it is at the time of the write.
        const bool ok = free && target.LoadAudioInfo(path) && target.CommitID32FileToOgg(path, side32, QString());
        QFile::remove(side32);
        if (!ok)
            *why = free ? target.LastError : QStringLiteral("The file stayed in use");
        return ok;
    }
    if (!handler.WaitUntilFileFree(path)) {
        QFile::remove(side32);
        QFile::remove(side31);
        *why = QStringLiteral("The file stayed in use");
        return false;
    }
    const int result = handler.CommitTagFiles(path, side32, side31);
    // A failed commit keeps its side files; the failure is reported below, and
    // nobody will commit them later.
    QFile::remove(side32);
    if (!side31.isEmpty())
        QFile::remove(side31);
    if (result != kCommitDone) {
        *why = handler.LastError.isEmpty() ? commitResultText(result) : handler.LastError;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit codes: 0 when every file went well, 1 when an edit or load failed, 2 for a wrong
    // command line. The arguments are all read before the first file is opened, so a wrong one
    // changes nothing.
    QCoreApplication app(argc, argv);
    TConsoleUserInterface console;
    // Null settings keep the ones installed. Declared after console, services is destroyed first,
    // so the registry lets go of console before it is gone.
    const TagModelServices::ScopedServices services(nullptr, &console);
    QStringList files;
    TEdits edits;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == QLatin1String("--")) {
            files << arguments.mid(i + 1);
            break;
        }
        if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("--set")) {
            std::fprintf(stderr, "zvtagdump: unknown option %s\n%s", qPrintable(argument), kUsage);
            return 2;
        }
        if (argument != QLatin1String("--set")) {
            files << argument;
            continue;
        }
        // value() gives an empty string when --set is the last argument, and the test for "="
        // below then refuses it.
        const QString edit = arguments.value(++i);
        const QString role = edit.section(QLatin1Char('='), 0, 0);
        if (!edit.contains(QLatin1Char('=')) || !kRoles.contains(role)) {
            std::fprintf(stderr, "zvtagdump: --set wants ROLE=VALUE with ROLE one of %s\n",
                         qPrintable(kRoles.join(QLatin1Char(','))));
            return 2;
        }
        // Everything after the first "=" is the value: "title=a=b" sets the title a=b.
        edits.append({role, edit.section(QLatin1Char('='), 1)});
    }
    if (files.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    bool ok = true;
    for (const QString &path : files) {
        QString why;
        if (!edits.isEmpty() && !editFile(path, edits, &why)) {
            ok = false;
            // A reason already shown as a box is not repeated.
            if (why.isEmpty())
                why = QStringLiteral("the tags were not written");
            if (!console.Said(why))
                std::fprintf(stderr, "zvtagdump: %s: %s\n", qPrintable(path), qPrintable(asLines(why)));
        }
        // Runs after a failed edit too, so the line shows what the file holds now; ok stays false
        // from the edit.
        const QByteArray line = dumpFile(path, &ok).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
    }
    return ok ? 0 : 1;
}
