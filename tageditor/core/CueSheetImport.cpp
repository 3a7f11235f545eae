#include "CueSheetImport.h"

#include "platform/TextCodecs.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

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
    value.remove(QLatin1Char('"'));
    return value;
}

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return TextCodecs::fromWindows1252(view);
}

qint32 TimeSeconds(const QString &time)
{
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    const auto number = [&parts](int i) {
        bool ok = false;
        const int value = parts.value(i).toInt(&ok);
        return ok ? value : 0;
    };
    return number(0) * 60 + number(1);
}

QList<TCueTrack> Parse(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|\\n|\\r"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<TCueTrack> tracks;
    TCueTrack current;
    bool inTrack = false;
    bool hasStart = false;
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
            continue;
        }
        if (!inTrack)
            continue;
        if (keyword == QLatin1String("INDEX")) {
            const QStringList parts = rest.split(blanks, Qt::SkipEmptyParts);
            if (parts.size() >= 2 && parts.at(0) == QLatin1String("01")) {
                current.StartSeconds = TimeSeconds(parts.at(1));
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
    tracks = Parse(DecodeText(file.readAll()));
    return true;
}

QList<qint32> SongLengths(const QList<TCueTrack> &tracks, qint64 durationSeconds)
{
    QList<qint32> lengths;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const qint64 end = i + 1 < tracks.size() ? tracks.at(i + 1).StartSeconds : durationSeconds;
        lengths << qint32(qBound<qint64>(0, end - tracks.at(i).StartSeconds, qint64(INT32_MAX)));
    }
    return lengths;
}

} // namespace CueSheetImport
