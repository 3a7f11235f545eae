/*
 * Turns the bytes of a cue sheet into a list of tracks and works out how long each one plays.
 * ReadFile is the whole path: DecodeText makes text of the bytes, and Parse walks it line by line,
 * handing each INDEX 01 time to TimeSeconds. One refused start empties the result, and the error
 * text is what tells ReadFile so. SongLengths is a separate step on the finished list, because a
 * track's end is known only from its successor or from the recording's duration.
 */
#include "CueSheetImport.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "platform/TextCodecs.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace CueSheetImport {

namespace {

// The value after a TITLE or PERFORMER keyword: a quoted value without its
// quotes, else the rest of the line.
QString valueOf(const QString &rest)
{
    const qsizetype quote = rest.indexOf(QLatin1Char('"'));
    if (quote < 0)
        return rest.trimmed();
    QString value = rest.mid(quote + 1);
    // Quotes inside the value go along with the closing one, and a missing closing quote is
    // accepted: "Live "Two" Night" gives Live Two Night.
    value.remove(QLatin1Char('"'));
    return value;
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless makes a character cut off at the end of the bytes an error, not a remainder kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError has an answer only after
    // this line.
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return TextCodecs::fromWindows1252(view);
}

bool TimeSeconds(const QString &time, qint32 &seconds)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    // Wide enough for any minutes that fit in 64 bits times 60.
    qint64 values[2] = {0, 0};
    // "03:25:40" gives 3 * 60 + 25 = 205; the third part is not looked at. A missing part reads as
    // empty and counts 0, so "7" is 420.
    for (int i = 0; i < 2; ++i) {
        const QString part = parts.value(i).trimmed();
        if (!number.match(part).hasMatch())
            continue;
        bool ok = false;
        values[i] = part.toLongLong(&ok);
        // Digits beyond 64 bits are a number all the same, and far out of range.
        if (!ok || values[i] < 0 || values[i] > std::numeric_limits<qint64>::max() / 60)
            return false;
    }
    const auto [minutes, secs] = values;
    if (secs > 59)
        return false;
    const qint64 total = minutes * 60 + secs;
    // 35791394:07 is exactly 2147483647 and passes; 35791394:08 is refused.
    if (total > std::numeric_limits<qint32>::max())
        return false;
    seconds = qint32(total);
    return true;
}

QList<TCueTrack> Parse(const QString &text, QString *error)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|\\n|\\r"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<TCueTrack> tracks;
    TCueTrack current;
    bool inTrack = false;
    bool hasStart = false;
    QString trackNumber;
    // Resets current even when the track had no start, so that its title and performer cannot pass
    // to the next track.
    const auto finishTrack = [&] {
        if (inTrack && hasStart)
            tracks << current;
        current = TCueTrack();
        hasStart = false;
    };
    for (const QString &raw : text.split(lineBreaks)) {
        const QString line = raw.trimmed();
        const qsizetype space = line.indexOf(blanks);
        const QString keyword = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space).trimmed();
        if (keyword == QLatin1String("TRACK")) {
            finishTrack();
            inTrack = true;
            trackNumber = rest.section(blanks, 0, 0);
            continue;
        }
        if (!inTrack)
            continue;
        // Other numbers, such as INDEX 00, are ignored. A second INDEX 01 in the same track
        // replaces the first.
        if (keyword == QLatin1String("INDEX")) {
            const QStringList parts = rest.split(blanks, Qt::SkipEmptyParts);
            if (parts.size() >= 2 && parts.at(0) == QLatin1String("01")) {
                if (!TimeSeconds(parts.at(1), current.StartSeconds)) {
                    if (error)
                        *error = FormatLogText(
                            TTranslationEngine::Create()->GetTextDef(
                                QStringLiteral("MixTaggerToolBaseForm"), 11,
                                QStringLiteral("Track %s starts at \"%s\", which is no time a subtrack can "
                                               "start at. No subtrack was imported.")),
                            {trackNumber, parts.at(1)});
                    return {};
                }
                hasStart = true;
            }
        } else if (keyword == QLatin1String("TITLE")) {
            current.Title = valueOf(rest);
        } else if (keyword == QLatin1String("PERFORMER")) {
            current.Performer = valueOf(rest);
        }
    }
    finishTrack();
    return tracks;
}

bool ReadFile(const QString &fileName, QList<TCueTrack> &tracks, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Parse sets the text only on failure, so one left from an earlier call would make a good
    // sheet look refused.
    error.clear();
    tracks = Parse(DecodeText(file.readAll()), &error);
    return error.isEmpty();
}

QList<qint32> SongLengths(const QList<TCueTrack> &tracks, qint64 durationSeconds)
{
    QList<qint32> lengths;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        // Starts 0, 200 and 150 with a duration of 300 give 200, 0 and 150: a start that runs
        // backwards is clamped to 0.
        const qint64 end = i + 1 < tracks.size() ? tracks.at(i + 1).StartSeconds : durationSeconds;
        lengths << qint32(qBound<qint64>(0, end - tracks.at(i).StartSeconds, qint64(INT32_MAX)));
    }
    return lengths;
}

} // namespace CueSheetImport
