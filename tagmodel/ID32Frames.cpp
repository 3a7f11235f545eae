/*
 * Decodes the bodies of ID3v2 frames into editable fields and encodes them again. Reading runs
 * from a parsed header through TID32BaseFrame::ReadFromBuffer into the ReadBody of the frame's
 * class. Writing takes two calls in fixed order and for the same version: UpdateHeader builds the
 * body and sets id and size, then WriteToStream puts out header and body. Several classes keep the
 * stored text beside the value they show, so an unedited field goes back as it was and an edited
 * one is encoded anew. CreateFrameForID picks the class for an id.
 */
#include "ID32Frames.h"

#include "DateClass.h"
#include "GenreObject.h"
#include "MediaObject.h"
#include "TagText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>

using namespace ID32Bytes;
using namespace ID32Text;

namespace {

QString decimalSeparator()
{
    // This follows the default locale, so the same tempo may show as "120.50" or "120,50".
    return QLocale().decimalPoint();
}

} // namespace

// ---------------------------------------------------------------- base

TID32BaseFrame::TID32BaseFrame(const QString &id) : FrameID(id.toUpper()), Header(id) {}

qint64 TID32BaseFrame::ReadFromBuffer(const TID32FrameHeader &header, qint64 position, bool syncSafe)
{
    V24 = syncSafe;
    // Set before ReadBody, so that a class finding nothing usable can clear it again.
    Present = true;
    Position = position;
    Header.Assign(header);
    Data = header.Data;
    if (!Data)
        throw EID32(QStringLiteral("Frame without tag data"));
    // The position is that of the body, behind the ten header bytes. fromRawData below checks
    // nothing, so the range must be proven here.
    RequireBytes(*Data, position, header.Size);
    // The body is looked at where it lies; a class that keeps bytes copies them.
    ReadBody(QByteArray::fromRawData(Data->constData() + position, header.Size));
    Data = nullptr;
    // This is where the next frame header would start.
    return position + header.Size;
}

void TID32BaseFrame::UpdateHeader(bool writeV24)
{
    // The body comes first because the size is taken from it. The flags are cleared since the
    // rebuilt body is stored plainly, whatever storage flags the frame was read with.
    m_body = BuildBody(writeV24);
    Header.FrameID = WriteID(writeV24);
    Header.ClearFlags();
    Header.Size = m_body.size();
}

// The size, id and body are those of the last UpdateHeader, which must have run with the same
// writeV24 after the last edit.
void TID32BaseFrame::WriteToStream(QByteArray &out, bool writeV24)
{
    V24 = writeV24;
    Header.WriteTo(out, writeV24);
    AppendBody(out);
}

qint64 GetFrameTotalSize(const TID32BaseFrame &frame)
{
    return frame.Header.Size + 10;
}

QString TStoredBodyText::Read(const QString &decoded)
{
    m_stored = decoded;
    // Just one closing zero is hidden: "abc" with a zero behind it shows as "abc" and, unedited,
    // goes back with the zero.
    m_value = decoded.endsWith(QChar(0)) ? decoded.chopped(1) : decoded;
    m_read = true;
    return m_value;
}

QString TStoredBodyText::ToWrite(const QString &value) const
{
    // The comparison is by content, so a text changed and then changed back counts as unedited.
    // Before a Read the value passes straight through.
    return m_read && value == m_value ? m_stored : value;
}

// ---------------------------------------------------------------- text

void TTextFrame::ReadBody(const QByteArray &body)
{
    Text.clear();
    Encoding = body.isEmpty() ? 0 : uint8_t(body[0]);
    // An empty body or an unknown encoding leaves the text empty, and the frame then counts as not
    // present.
    if (!body.isEmpty() && IsKnownEncoding(Encoding))
        Text = Decode(body.mid(1), Encoding);
    m_storedText = Text;
    Present = !Text.isEmpty();
}

void TTextFrame::UpdateHeader(bool writeV24)
{
    // An empty text clears Present, but a filled one does not set it; whoever fills the text has
    // to do that.
    if (StoredText(writeV24).isEmpty())
        Present = false;
    TID32BaseFrame::UpdateHeader(writeV24);
}

QByteArray TTextFrame::BuildBody(bool writeV24)
{
    // StoredText lets a subclass write something other than the shown Text, and the encoding is
    // chosen for that stored form.
    const QString text = StoredText(writeV24);
    Encoding = ChooseEncoding({text}, writeV24);
    QByteArray body(1, char(Encoding));
    body.append(Encode(text, Encoding));
    return body;
}

// ---------------------------------------------------------------- BPM

void TTextBPMFrame::ReadBody(const QByteArray &body)
{
    // The tempo is shown as three digits, the locale's separator and up to two decimals. The base
    // class has already kept the stored text, so Text may be reshaped freely here.
    TTextFrame::ReadBody(body);
    QString t = TrimTagText(Text);
    // Every way out keeps what the read shows, so an unedited tempo goes back as stored.
    const auto shown = qScopeGuard([this] { m_shownText = Text; });
    if (t.isEmpty()) {
        Text.clear();
        return;
    }
    const QString sep = decimalSeparator();
    // A decimal tempo written by another program ("120.5").
    const qsizetype dot = t.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (dot >= 0) {
        // The whole part keeps its last three digits and is filled with zeros, the decimals are
        // cut or filled to two: "95.5" shows as "095.50".
        QString whole = t.left(dot).right(3);
        while (whole.size() < 3)
            whole.prepend(QLatin1Char('0'));
        QString frac = t.mid(dot + 1).left(2);
        while (frac.size() < 2)
            frac.append(QLatin1Char('0'));
        Text = whole + sep + frac;
        return;
    }
    // Without a separator the first three digits are the whole part and the rest decimals: "95"
    // shows as "095.00", "1205" as "120.5" and "12050" as "120.50".
    t = t.left(5);
    switch (t.size()) {
    case 1: Text = QStringLiteral("00") + t + sep + QStringLiteral("00"); break;
    case 2: Text = QStringLiteral("0") + t + sep + QStringLiteral("00"); break;
    case 3: Text = t + sep + QStringLiteral("00"); break;
    case 4: Text = t.left(3) + sep + t.mid(3); break;
    default: Text = t.left(3) + sep + t.mid(3, 2); break;
    }
}

QString TTextBPMFrame::StoredText(bool) const
{
    if (!m_storedText.isEmpty() && Text == m_shownText)
        return m_storedText;
    const QString sep = decimalSeparator();
    const QString t = TrimTagText(Text);
    // The locale's separator is looked for first, then a point or comma, so either way of typing
    // is understood.
    qsizetype at = t.indexOf(sep);
    if (at < 0)
        at = t.indexOf(QRegularExpression(QStringLiteral("[.,]")));
    if (at < 0)
        return t.left(5);
    const QString whole = t.left(at);
    const QString frac = t.mid(at + 1);
    // A separator alone holds no tempo.
    if (whole.isEmpty() && frac.isEmpty())
        return QString();
    bool wholeOk = false;
    // An empty whole part counts as 0, so ".5" has a usable tempo.
    const int wholeValue = whole.isEmpty() ? 0 : whole.toInt(&wholeOk);
    if (whole.isEmpty())
        wholeOk = true;
    // Empty decimals count as zero too: both "128." and "128.00" are stored as "128".
    bool fracZero = true;
    for (const QChar c : frac) {
        if (c != QLatin1Char('0'))
            fracZero = false;
    }
    // A whole tempo is stored as the plain number, as every other reader expects.
    if (wholeOk && fracZero)
        return QString::number(wholeValue);
    // Other decimals are stored without a separator, in the form ReadBody splits after three
    // digits. "95.25" becomes "095" + "25" = "09525", which reads back as "095.25"; without the
    // filling zero the split would fall in the wrong place.
    QString digits = whole;
    if (wholeOk) {
        digits = QString::number(wholeValue);
        while (digits.size() < 3)
            digits.prepend(QLatin1Char('0'));
    }
    return (digits + frac).left(5);
}

// ---------------------------------------------------------------- track

void TTextTrackFrame::ReadBody(const QByteArray &body)
{
    TTextFrame::ReadBody(body);
    // Remembered even for a blank text, so that UpdateHeader does not take it for an edit.
    m_lastText = Text;
    if (TrimTagText(Text).isEmpty())
        return;
    takeText();
}

// Brings the numbers in line with Text and records both, which is how UpdateHeader later tells
// whether the text or the numbers were edited.
void TTextTrackFrame::takeText()
{
    const TTagNumberPair numbers = TagNumberPair(Text);
    Number = m_readNumber = numbers.Number;
    Total = m_readTotal = numbers.Total;
    m_storedText = Text;
    m_lastText = Text;
}

void TTextTrackFrame::SetText(const QString &text)
{
    // A blank text only marks the frame as absent; the former text and numbers stay.
    if (TrimTagText(text).isEmpty()) {
        Present = false;
        return;
    }
    Text = text;
    takeText();
    Present = true;
}

void TTextTrackFrame::UpdateHeader(bool writeV24)
{
    // An edited text wins over edited numbers. With only the numbers changed the text is made
    // anew, 3 and 12 giving "3/12" and a total of 0 giving "3". With neither changed the stored
    // text returns, so "03/12" keeps its zero.
    if (Text != m_lastText)
        takeText();
    else if (m_storedText.isEmpty() || Number != m_readNumber || Total != m_readTotal)
        Text = Total > 0 ? QStringLiteral("%1/%2").arg(Number).arg(Total) : QString::number(Number);
    else
        Text = m_storedText;
    // Without this, the next call would mistake the text just made for an edit.
    m_lastText = Text;
    TTextFrame::UpdateHeader(writeV24);
}

// ---------------------------------------------------------------- media

void TTextMediaFrame::ReadBody(const QByteArray &body)
{
    TTextFrame::ReadBody(body);
    if (Text.isEmpty()) {
        Code.clear();
        Name.clear();
        // -1 stands for no text at all, 255 for a code that the table does not hold.
        MediaIndex = -1;
        return;
    }
    const TMediaObject media;
    Code = TrimTagText(Text);
    Name = media.GetNameOfCode(Code);
    const int row = media.IndexOfCode(Code);
    MediaIndex = row < 0 ? 255 : row;
}

void TTextMediaFrame::SetByName(const QString &name)
{
    if (name.isEmpty()) {
        Present = false;
    } else {
        Name = name;
        Code = TMediaObject().GetCodeOfName(name);
        Present = true;
    }
    // The header is rebuilt at once, in the version the frame was last read or written with.
    UpdateHeader(V24);
}

void TTextMediaFrame::UpdateHeader(bool writeV24)
{
    // Code is the source of what is stored; a value put into Text alone is overwritten here.
    Text = Code;
    TTextFrame::UpdateHeader(writeV24);
}

// ---------------------------------------------------------------- genre

namespace {

bool isDecimal(const QString &text)
{
    // Nine digits always fit an int, so toInt cannot overflow on a text that passes.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The 2.3 references that name no genre of the table: remix and cover.
const QStringList &specialGenreReferences()
{
    static const QStringList references = {QStringLiteral("RX"), QStringLiteral("CR")};
    return references;
}

// One stored value: "(n)" references with an optional refinement (2.3), or a
// plain text, which is a genre number when it is one of 0..191 (2.4). A
// refinement that begins with "(" is stored with it doubled.
void decodeGenreValue(const TGenreObject &genres, QString w, QStringList &out)
{
    if (!w.startsWith(QLatin1Char('('))) {
        if (isDecimal(w) && w.toInt() <= 191) {
            const QString name = genres.GetGenreName(uint8_t(w.toInt()));
            out << (name.isEmpty() ? w : name);
        } else {
            out << w;
        }
        return;
    }
    // Each turn takes one reference off the front: "(0)(RX)Mix" gives the name of genre 0, then
    // "RX", and leaves "Mix" as the refinement.
    while (w.startsWith(QLatin1Char('('))) {
        // A doubled bracket ends the references, and one of the two is dropped: "((Live)" gives
        // "(Live)".
        if (w.startsWith(QLatin1String("(("))) {
            out << w.mid(1);
            return;
        }
        const qsizetype close = w.indexOf(QLatin1Char(')'));
        // A bracket that is never closed starts no reference, and the rest is kept as plain text.
        if (close < 0)
            break;
        const QString inner = w.mid(1, close - 1);
        out << (isDecimal(inner) ? genres.GetGenreName(uint8_t(inner.toLongLong() % 256)) : inner);
        w.remove(0, close + 1);
    }
    out << w;
}

} // namespace

QString TTextGenreFrame::DecodeGenre(const QString &text)
{
    static const TGenreObject genres;
    QStringList values;
    // A zero character separates the values of one frame; each is decoded by itself.
    for (const QString &value : text.split(QChar(0)))
        decodeGenreValue(genres, value, values);
    // A refinement that repeats the referenced name ("(24)Soundtrack"), and
    // names of numbers beyond the table, add nothing.
    QStringList names;
    for (const QString &value : values) {
        const QString name = TrimTagText(value);
        // The comparison ignores case, and the first spelling met is the one kept.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString TTextGenreFrame::EncodeGenre(const QString &genreText, bool writeV24)
{
    QStringList names;
    for (const QString &part : genreText.split(QLatin1Char(','))) {
        const QString name = TrimTagText(part);
        if (!name.isEmpty())
            names << name;
    }
    // For 2.4 the names are stored in full with zeros between them, which DecodeGenre splits
    // again.
    if (writeV24)
        return names.join(QChar(0));
    static const TGenreObject genres;
    QString references;
    QStringList refinement;
    for (const QString &name : names) {
        // Only the table's own spelling is a reference: "rock" stays as typed.
        const int index = genres.IndexOfGenre(name);
        // The range test comes before the cast to one byte, which would otherwise turn a larger
        // index into another genre.
        if (index >= 0 && index <= genres.GetMaxIndex() && genres.GetGenreName(uint8_t(index)) == name)
            references += QStringLiteral("(%1)").arg(index);
        else if (specialGenreReferences().contains(name))
            references += QStringLiteral("(%1)").arg(name);
        else
            refinement << name;
    }
    // References always come before the refinement, whatever the typed order: "Foo, Blues" becomes
    // "(0)Foo". A leading bracket in the refinement is doubled so that it is not read back as a
    // reference.
    QString text = refinement.join(QStringLiteral(", "));
    if (text.startsWith(QLatin1Char('(')))
        text.prepend(QLatin1Char('('));
    return references + text;
}

void TTextGenreFrame::ReadBody(const QByteArray &body)
{
    TTextFrame::ReadBody(body);
    GenreText = Present ? DecodeGenre(Text) : QString();
    m_readGenreText = GenreText;
}

void TTextGenreFrame::UpdateHeader(bool writeV24)
{
    // The stored text can hold what the shown one lost: "(0)Blues" shows as "Blues" and would be
    // encoded as "(0)". Unedited, it therefore goes back as read, in either version.
    const bool asRead = !m_storedText.isEmpty() && GenreText == m_readGenreText;
    Text = asRead ? m_storedText : EncodeGenre(GenreText, writeV24);
    TTextFrame::UpdateHeader(writeV24);
}

// ---------------------------------------------------------------- dates

static int precisionOfLength(qsizetype n)
{
    // The levels run from 1 for a year to 6 for seconds, measured by the length of a stamp such as
    // "1999-07-16T20:15:30": 4 characters give 1, 7 give 2, 10 give 3, 13 give 4, 16 give 5 and 19
    // give 6.
    if (n >= 19)
        return 6;
    if (n >= 16)
        return 5;
    if (n >= 13)
        return 4;
    if (n >= 10 || n == 5)
        return 3;
    if (n >= 7)
        return 2;
    return 1;
}

void TDateFrame::SetDateText(const QString &text)
{
    const QString t = TrimTagText(text);
    TDateClass date;
    date.ParseDateText(t);
    // Precision must come from the text itself, as the parsed date no longer tells which parts
    // were given.
    Precision = precisionOfLength(t.size());
    // The parser fills what the text lacks with the current date and time; a
    // time stamp that ends early keeps the rest empty, so no made-up date is
    // shown or written back.
    Year = date.Year;
    Month = Precision >= 2 ? date.Month : QString();
    Day = Precision >= 3 ? date.Day : QString();
    Hour = Precision >= 4 ? date.Hour : QString();
    Minute = Precision >= 5 ? date.Minute : QString();
    Second = Precision >= 6 ? date.Second : QString();
    DisplayMask = date.DisplayMask;
    IsFullDate = t.size() > 6 || t.size() == 5;
    HasTime = true;
    // This needs the date parts and the mask set above. Text now holds the display form, while
    // StoredText works from the parts.
    Text = GetDisplayText();
    Present = true;
}

void TDateFrame::ReadBody(const QByteArray &body)
{
    TTextFrame::ReadBody(body);
    if (!Present)
        return;
    SetDateText(Text);
}

QString TDateFrame::GetDateText() const
{
    // The mask's parts in its order; a part the date lacks is left out with
    // its separator ("07.1999" for a month, "1999" for a year alone).
    const QString mask = DisplayMask.isEmpty() ? TDateClass().DisplayMask : DisplayMask;
    QStringList parts;
    QString separator;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (c != QLatin1Char('Y') && c != QLatin1Char('M') && c != QLatin1Char('D')) {
            // The first separator found in the mask is used between all parts.
            if (separator.isEmpty())
                separator = c;
            ++i;
            continue;
        }
        // A run of the same letter stands for one whole part, however long the run is.
        while (i < mask.size() && mask.at(i) == c)
            ++i;
        const QString &part = c == QLatin1Char('Y') ? Year : c == QLatin1Char('M') ? Month : Day;
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(separator);
}

QString TDateFrame::GetDisplayText() const
{
    // Without an hour the date stands alone. Minutes and seconds are added only behind the part
    // before them, as in "20:15:30".
    if (Hour.isEmpty())
        return GetDateText();
    QString time = Hour;
    if (!Minute.isEmpty()) {
        time += QLatin1Char(':') + Minute;
        if (!Second.isEmpty())
            time += QLatin1Char(':') + Second;
    }
    return GetDateText() + QStringLiteral(" - ") + time;
}

void TDateFrame::SetNow()
{
    // The clock is read once, so all parts belong to the same moment even when a minute or a day
    // is just ending.
    const QDateTime now = QDateTime::currentDateTime();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    Year = QStringLiteral("%1").arg(now.date().year(), 4, 10, QLatin1Char('0'));
    Month = two(now.date().month());
    Day = two(now.date().day());
    Hour = two(now.time().hour());
    Minute = two(now.time().minute());
    Second = two(now.time().second());
    HasTime = true;
    Precision = 6;
    Present = true;
}

QString TDateFrame::StoredText(bool writeV24) const
{
    QString text = Year;
    if (Year.isEmpty())
        return text;
    // The tagging time keeps all it has; dates keep the precision they were read
    // with, except the 2.3 year frame, which holds the year alone (the tag
    // writes the rest of a recording time into the 2.3 date and time frames).
    const bool full = FrameID == QLatin1String("TDTG");
    const int precision = full ? 6 : (writeV24 || FrameID != QLatin1String("TDRC") ? Precision : 1);
    // The nesting ends the text at the first missing part, so a day never appears without its
    // month. Precision 3 gives "1999-07-16" even if an hour is known.
    if (precision >= 2 && !Month.isEmpty()) {
        text += QLatin1Char('-') + Month;
        if (precision >= 3 && !Day.isEmpty()) {
            text += QLatin1Char('-') + Day;
            // HasTime matters only for TDTG; the other dates write their hour whenever the
            // precision reaches it.
            if (precision >= 4 && (HasTime || !full) && !Hour.isEmpty()) {
                text += QLatin1Char('T') + Hour;
                if (precision >= 5 && !Minute.isEmpty()) {
                    text += QLatin1Char(':') + Minute;
                    if (precision >= 6 && !Second.isEmpty())
                        text += QLatin1Char(':') + Second;
                }
            }
        }
    }
    return text;
}

void TDateFrameExt::ReadBody(const QByteArray &body)
{
    TDateFrame::ReadBody(body);
    if (!Present)
        return;
    // These frames show the date alone. The hour, minute and second stay in their fields, so a 2.4
    // tag still gets them back.
    Text = GetDateText();
    HasTime = false;
}

QString TDateFrameExt::WriteID(bool writeV24) const
{
    // Only the written id changes. FrameID stays TDRC, which StoredText relies on to reduce the
    // 2.3 text to the year.
    if (!writeV24 && FrameID == QLatin1String("TDRC"))
        return QStringLiteral("TYER");
    return FrameID;
}

// ---------------------------------------------------------------- COMM

void TCOMMFrame::ReadBody(const QByteArray &body)
{
    qint64 pos = 0;
    // An empty body throws EID32 here, whereas a language cut short by the end of the body is
    // taken as far as it goes.
    Encoding = ReadByteAt(body, pos);
    Language = QString::fromLatin1(ReadBytesToArray(body, pos, qMin<qint64>(3, body.size() - pos)));
    Description.clear();
    Text.clear();
    if (IsKnownEncoding(Encoding)) {
        Description = ReadTerminated(body, pos, body.size(), Encoding);
        Text = m_storedText.Read(Decode(body.mid(qMin<qint64>(pos, body.size())), Encoding));
    }
    UpdateKind();
}

// Both marks are derived from Language and Description, so this has to run again after either is
// changed.
void TCOMMFrame::UpdateKind()
{
    IsMusicMatch = Description.contains(QLatin1String("MusicMatch_"));
    IsSongsDB = Language == QLatin1String("XXX") && Description.contains(QLatin1String("Zazov-OD_"));
}

QByteArray TCOMMFrame::BuildBody(bool writeV24)
{
    // The text to be written is settled first, because the encoding must fit that text together
    // with the description.
    const QString text = m_storedText.ToWrite(Text);
    Encoding = ChooseEncoding({Description, text}, writeV24);
    QByteArray body(1, char(Encoding));
    // The language always takes three bytes: "EN" is written as "ENX" and an empty one as "XXX".
    body.append(Language.toLatin1().leftJustified(3, 'X', true));
    body.append(Encode(Description, Encoding)).append(Terminator(Encoding));
    body.append(Encode(text, Encoding));
    return body;
}

// ---------------------------------------------------------------- TXXX / WXXX

void TTXXXWXXXFrame::ReadBody(const QByteArray &body)
{
    qint64 pos = 0;
    Encoding = ReadByteAt(body, pos);
    Description.clear();
    Value.clear();
    if (!IsKnownEncoding(Encoding))
        return;
    Description = ReadTerminated(body, pos, body.size(), Encoding);
    const QByteArray rest = body.mid(qMin<qint64>(pos, body.size()));
    // The link of a WXXX frame is always ISO-8859-1.
    Value = m_storedValue.Read(isUrl() ? QString::fromLatin1(rest) : Decode(rest, Encoding));
}

QByteArray TTXXXWXXXFrame::BuildBody(bool writeV24)
{
    const QString value = m_storedValue.ToWrite(Value);
    // The link has no say in the encoding, since it is written as ISO-8859-1 in any case; only the
    // description does.
    Encoding = isUrl() ? ChooseEncoding({Description}, writeV24) : ChooseEncoding({Description, value}, writeV24);
    QByteArray body(1, char(Encoding));
    body.append(Encode(Description, Encoding)).append(Terminator(Encoding));
    body.append(isUrl() ? value.toLatin1() : Encode(value, Encoding));
    return body;
}

// ---------------------------------------------------------------- USLT

void TUSLTFrame::ReadBody(const QByteArray &body)
{
    qint64 pos = 0;
    Encoding = ReadByteAt(body, pos);
    Language = QString::fromLatin1(ReadBytesToArray(body, pos, qMin<qint64>(3, body.size() - pos)));
    Description.clear();
    m_storedLyrics.clear();
    if (IsKnownEncoding(Encoding)) {
        Description = ReadTerminated(body, pos, body.size(), Encoding);
        m_storedLyrics = Decode(body.mid(qMin<qint64>(pos, body.size())), Encoding);
    }
    // A terminator is no part of the lyrics; unchanged, they go back with it.
    Lyrics = m_storedLyrics.endsWith(QChar(0)) ? m_storedLyrics.chopped(1) : m_storedLyrics;
    // Pairs are first reduced to a single line feed, then each line feed becomes a pair. In one
    // step, an existing pair would end up with two carriage returns.
    Lyrics.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Lyrics.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // Taken after the line ends were evened out, so that this change does not count as an edit.
    m_readLyrics = Lyrics;
    m_readDescription = Description;
    m_read = true;
}

void TUSLTFrame::UpdateHeader(bool writeV24)
{
    const bool unchanged = m_read && Lyrics == m_readLyrics && Description == m_readDescription;
    if (Language.isEmpty())
        Language = QStringLiteral("ENG");
    // Our own lyrics get a description; lyrics another program wrote keep theirs.
    if (!unchanged && !Lyrics.isEmpty() && Description.isEmpty())
        Description = QStringLiteral("Generated by Zelvar2");
    // Decided after the description may have been filled in; a frame with neither lyrics nor
    // description is left out.
    Present = !Lyrics.isEmpty() || !Description.isEmpty();
    TID32BaseFrame::UpdateHeader(writeV24);
}

QByteArray TUSLTFrame::BuildBody(bool writeV24)
{
    const bool unchanged = m_read && Lyrics == m_readLyrics && Description == m_readDescription;
    // Unchanged lyrics go back with their own line ends and closing zero. Editing only the
    // description is enough to have the shown form written instead.
    const QString &lyrics = unchanged ? m_storedLyrics : Lyrics;
    Encoding = ChooseEncoding({Description, lyrics}, writeV24);
    QByteArray body(1, char(Encoding));
    body.append(Language.toLatin1().leftJustified(3, 'X', true));
    body.append(Encode(Description, Encoding)).append(Terminator(Encoding));
    body.append(Encode(lyrics, Encoding));
    return body;
}

// ---------------------------------------------------------------- POPM / PCNT

void TPOPMFrame::ReadBody(const QByteArray &body)
{
    qint64 pos = 0;
    Email = ReadTerminated(body, pos, body.size(), Latin1);
    // A body that ends after the address has a rating of 0.
    Rating = pos < body.size() ? uint8_t(body[pos++]) : 0;
    // The counter takes what is left of the body, never the next frame.
    const qint64 left = qMax<qint64>(0, body.size() - pos);
    // The size is kept so that the counter is written back no shorter than it was read.
    CounterSize = int(qMin<qint64>(left, 8));
    Counter = 0;
    // Of a longer counter the last eight bytes are used, the low ones of a big-endian number: with
    // ten bytes left, reading starts at the third.
    for (qint64 i = left - CounterSize; i < left; ++i)
        Counter = (Counter << 8) | uint8_t(body[pos + i]);
}

static QByteArray counterBytes(quint64 value, int minimumSize)
{
    int size = minimumSize;
    // The size grows until the value fits: 256 with a minimum of 1 takes the two bytes 01 00.
    // Testing size < 8 first avoids a shift by 64 bits, which is undefined. A minimum of 0 and a
    // value of 0 give no bytes.
    while (size < 8 && (value >> (8 * size)) != 0)
        ++size;
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray TPOPMFrame::BuildBody(bool)
{
    QByteArray body = Email.toLatin1();
    body.append('\0').append(char(Rating));
    body.append(counterBytes(Counter, CounterSize));
    return body;
}

void TPCNTFrame::ReadBody(const QByteArray &body)
{
    Counter = 0;
    // As in POPM, only the last eight bytes count; the writer uses at least four.
    const qint64 n = qMin<qint64>(body.size(), 8);
    for (qint64 i = body.size() - n; i < body.size(); ++i)
        Counter = (Counter << 8) | uint8_t(body[i]);
}

QByteArray TPCNTFrame::BuildBody(bool)
{
    return counterBytes(Counter, 4);
}

// ---------------------------------------------------------------- web, PRIV

void TWebFrame::ReadBody(const QByteArray &body)
{
    // The whole body is the link, with no encoding byte before it.
    URL = QString::fromLatin1(body);
}

QByteArray TWebFrame::BuildBody(bool)
{
    return URL.toLatin1();
}

TPRIVFrame::TPRIVFrame() : TID32BaseFrame(QStringLiteral("PRIV")) {}

void TPRIVFrame::ReadBody(const QByteArray &body)
{
    qint64 pos = 0;
    Owner = ReadTerminated(body, pos, body.size(), Latin1);
    const qint64 at = qMin<qint64>(pos, body.size());
    // A real copy is needed, because the body is only a view of the tag's buffer.
    PrivateData = QByteArray(body.constData() + at, body.size() - at);
    m_read = true;
}

QByteArray TPRIVFrame::BuildBody(bool)
{
    QByteArray body = Owner.toLatin1();
    body.append('\0').append(PrivateData);
    return body;
}

// ---------------------------------------------------------------- APIC

TAPICFrame::TAPICFrame() : TID32BaseFrame(QStringLiteral("APIC")) {}

const QString &TAPICFrame::GetExportName() const
{
    // The name is made on first use and then kept, so later calls give the same file name.
    if (ExportName.isEmpty())
        ExportName = QUuid::createUuid().toString().toUpper();
    return ExportName;
}

const QStringList &TAPICFrame::PictureTypeNames()
{
    // The position in the list is the picture type byte, so the order must not change.
    static const QStringList names = {
        QStringLiteral("Other"), QStringLiteral("32x32 pixels 'file icon'"), QStringLiteral("Other file icon"),
        QStringLiteral("Cover (front)"), QStringLiteral("Cover (back)"), QStringLiteral("Leaflet page"),
        QStringLiteral("Media (e.g. lable side of CD)"), QStringLiteral("Lead artist/lead performer/soloist"),
        QStringLiteral("Artist/performer"), QStringLiteral("Conductor"), QStringLiteral("Band/Orchestra"),
        QStringLiteral("Composer"), QStringLiteral("Lyricist/text writer"), QStringLiteral("Recording Location"),
        QStringLiteral("During recording"), QStringLiteral("During performance"),
        QStringLiteral("Movie/video screen capture"), QStringLiteral("A bright coloured fish"),
        QStringLiteral("Illustration"), QStringLiteral("Band/artist logotype"), QStringLiteral("Publisher/Studio logotype"),
    };
    return names;
}

void TAPICFrame::ReadBody(const QByteArray &body)
{
    qint64 pos = 0;
    Encoding = ReadByteAt(body, pos);
    MIMEType = ReadTerminated(body, pos, body.size(), Latin1);
    // Types beyond the list are taken as 20, its last entry. A MIME type that runs to the end of
    // the body leaves no type byte, and the read throws EID32.
    PictureType = qMin<uint8_t>(ReadByteAt(body, pos), 20);
    Description.clear();
    // Done before the encoding test, so that a frame that cannot be read does not keep an earlier
    // picture.
    FreePicture();
    if (!IsKnownEncoding(Encoding))
        return;
    Description = ReadTerminated(body, pos, body.size(), Encoding);
    const qint64 at = qMin<qint64>(pos, body.size());
    Picture = QByteArray(body.constData() + at, body.size() - at);
    PictureSize = Picture.size();
}

QByteArray TAPICFrame::BuildBody(bool writeV24)
{
    // The image is left out of the built body, which spares a second copy of it; AppendBody adds
    // it when writing.
    Encoding = ChooseEncoding({Description}, writeV24);
    QByteArray body(1, char(Encoding));
    body.append(MIMEType.toLatin1()).append('\0');
    body.append(char(PictureType));
    body.append(Encode(Description, Encoding)).append(Terminator(Encoding));
    return body;
}

void TAPICFrame::UpdateHeader(bool writeV24)
{
    TID32BaseFrame::UpdateHeader(writeV24);
    // The base class counted only the part without the image. This and AppendBody must use the
    // same byte count, or the next frame would not be found.
    Header.Size += pictureBytes();
}

void TAPICFrame::AppendBody(QByteArray &out) const
{
    TID32BaseFrame::AppendBody(out);
    out.append(Picture.constData(), pictureBytes());
}

void TAPICFrame::AllocPicture(qint64 size)
{
    Picture = QByteArray(qMax<qint64>(0, size), '\0');
    PictureSize = Picture.size();
}

void TAPICFrame::FreePicture()
{
    Picture.clear();
    PictureSize = 0;
}

QString TAPICFrame::GetPictureTypeName() const
{
    return PictureTypeNames().value(qMin<int>(PictureType, 20));
}

QString TAPICFrame::GetFileExtForMIME() const
{
    const QString mime = MIMEType.toLower();
    if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/jpg"))
        return QStringLiteral("jpg");
    if (mime == QLatin1String("image/bmp") || mime == QLatin1String("image/bitmap"))
        return QStringLiteral("bmp");
    if (mime == QLatin1String("image/png"))
        return QStringLiteral("png");
    if (mime == QLatin1String("image/gif"))
        return QStringLiteral("gif");
    if (mime == QLatin1String("image/ico"))
        return QStringLiteral("ico");
    return QString();
}

void TAPICFrame::SetMIMEForFileExt(const QString &ext)
{
    // The extension is expected in lower case and without a dot; any other leaves MIMEType as it
    // was.
    if (ext == QLatin1String("jpeg"))
        MIMEType = QStringLiteral("image/jpeg");
    else if (ext == QLatin1String("jpg"))
        MIMEType = QStringLiteral("image/jpg");
    else if (ext == QLatin1String("bmp"))
        MIMEType = QStringLiteral("image/bitmap");
    else if (ext == QLatin1String("png"))
        MIMEType = QStringLiteral("image/png");
    else if (ext == QLatin1String("gif"))
        MIMEType = QStringLiteral("image/gif");
    else if (ext == QLatin1String("ico"))
        MIMEType = QStringLiteral("image/ico");
}

bool TAPICFrame::WritePictureToStream(QIODevice *stream) const
{
    // PictureSize limits what is written, even when Picture holds more.
    const QByteArray bytes = Picture.left(PictureSize);
    return stream->write(bytes) == bytes.size();
}

void TAPICFrame::LoadPictureFromStream(QIODevice *stream)
{
    // The whole stream is taken, wherever it stood before.
    stream->seek(0);
    Picture = stream->readAll();
    PictureSize = Picture.size();
}

QString TAPICFrame::GetExportFileName() const
{
    return QStringLiteral("%1.%2").arg(GetExportName(), GetFileExtForMIME());
}

// ---------------------------------------------------------------- MCDI

TCDInfo::MSF TCDInfo::FramesToMSF(qint64 frames)
{
    MSF msf;
    // A second has 75 frames and a minute 4500, so 5000 frames are 1 minute, 6 seconds and 50
    // frames.
    msf.Minutes = int(frames / 4500);
    msf.Seconds = int((frames / 75) % 60);
    msf.Frames = int(frames % 75);
    return msf;
}

TMCDIFrame::TMCDIFrame() : TID32BaseFrame(QStringLiteral("MCDI")) {}

void TMCDIFrame::ReadBody(const QByteArray &body)
{
    TOC = QByteArray(body.constData(), body.size());
    // Four bytes of head are followed by eight per descriptor, so a body of 28 bytes holds 3. The
    // count comes from the body's size, not from the length stored in it, which keeps the reads
    // below in range.
    const qint64 descriptors = body.size() >= 4 ? (body.size() - 4) / 8 : 0;
    TrackCount = uint8_t(qMin<qint64>(descriptors, 255));
    Tracks.assign(TrackCount, Entry());
    for (int i = 0; i < TrackCount; ++i) {
        qint64 pos = 4 + 8 * qint64(i);
        Entry &e = Tracks[i];
        e.TrackNumber = uint8_t(body[pos + 2]);
        pos += 4;
        e.Address = ReadBigEndian32(body, pos);
        // Start lies 150 frames, or two seconds, behind the stored address for all but the first
        // entry; UpdateHeader takes them off again.
        e.Start = i == 0 ? e.Address : e.Address + 150;
        e.Frames = int(e.Address % 75);
        if (i > 0) {
            // The distance from the previous entry is the length of the track before this one.
            // Signed 64-bit values keep falling addresses from wrapping round.
            const TCDInfo::MSF msf = TCDInfo::FramesToMSF(qint64(e.Address) - qint64(Tracks[i - 1].Address));
            e.Minutes = msf.Minutes;
            e.Seconds = msf.Seconds;
        }
    }
    m_readTracks = Tracks;
    m_hasReadToc = true;
}

void TMCDIFrame::UpdateHeader(bool writeV24)
{
    // The table is rebuilt only after an edit, so one that was merely read goes back byte for
    // byte.
    const bool unchanged = m_hasReadToc && Tracks == m_readTracks && TrackCount == m_readTracks.size();
    if (!unchanged && !Tracks.empty()) {
        // A table of contents: data length, first and last track, then one
        // descriptor per track and the lead-out (track 0xAA).
        const int count = int(qMin<size_t>(Tracks.size(), 100));
        TrackCount = uint8_t(count);
        QByteArray toc;
        // The length leaves out its own two bytes: three entries give 2 + 24 = 26.
        const int length = 2 + 8 * count;
        toc.append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
        toc.append(char(1)).append(char(qMax(1, count - 1)));
        for (int j = 0; j < count; ++j) {
            const Entry &e = Tracks[j];
            toc.append('\0').append(char(0x10));
            // The last entry is always written as the lead-out, and the others are numbered from 1
            // whatever their TrackNumber says.
            toc.append(char(j == count - 1 ? 0xAA : j + 1)).append('\0');
            // Reverses the shift made when reading; a start below 150 becomes 0 instead of
            // wrapping round to a huge address.
            const uint32_t address = j == 0 ? e.Start : (e.Start >= 150 ? e.Start - 150 : 0);
            WriteBigEndian32(toc, address);
        }
        TOC = toc;
    }
    TID32BaseFrame::UpdateHeader(writeV24);
}

QByteArray TMCDIFrame::BuildBody(bool)
{
    return TOC;
}

// ---------------------------------------------------------------- factory

std::unique_ptr<TID32BaseFrame> CreateFrameForID(const QString &rawId)
{
    const QString id = rawId.toUpper();
    static const QStringList undefinedIds = {
        QStringLiteral("AENC"), QStringLiteral("ASPI"), QStringLiteral("COMR"), QStringLiteral("ENCR"),
        QStringLiteral("EQU2"), QStringLiteral("GEOB"), QStringLiteral("GRID"), QStringLiteral("LINK"),
        QStringLiteral("SEEK"), QStringLiteral("SIGN"), QStringLiteral("SYLT"), QStringLiteral("UFID"),
        QStringLiteral("USER"), QStringLiteral("ETCO"), QStringLiteral("MLLT"), QStringLiteral("OWNE"),
        QStringLiteral("POSS"), QStringLiteral("RBUF"), QStringLiteral("RVA2"), QStringLiteral("RVRB"),
        QStringLiteral("SYTC"),
    };
    // The exact ids must be tested before the first-letter rules at the end, or TXXX would become
    // a plain text frame and WXXX a plain link.
    if (undefinedIds.contains(id))
        return std::make_unique<TUndefinedFrame>(id);
    if (id == QLatin1String("APIC"))
        return std::make_unique<TAPICFrame>();
    if (id == QLatin1String("COMM"))
        return std::make_unique<TCOMMFrame>(id);
    if (id == QLatin1String("PRIV"))
        return std::make_unique<TPRIVFrame>();
    if (id == QLatin1String("POPM"))
        return std::make_unique<TPOPMFrame>(id);
    if (id == QLatin1String("TXXX") || id == QLatin1String("WXXX"))
        return std::make_unique<TTXXXWXXXFrame>(id);
    if (id == QLatin1String("USLT"))
        return std::make_unique<TUSLTFrame>(id);
    if (id == QLatin1String("MCDI"))
        return std::make_unique<TMCDIFrame>();
    if (id == QLatin1String("PCNT"))
        return std::make_unique<TPCNTFrame>(id);
    if (id == QLatin1String("TIPL") || id == QLatin1String("TMCL"))
        return std::make_unique<TIPLTextFrame>(id);
    if (id == QLatin1String("TBPM"))
        return std::make_unique<TTextBPMFrame>(id);
    if (id == QLatin1String("TCON"))
        return std::make_unique<TTextGenreFrame>(id);
    if (id == QLatin1String("TDEN") || id == QLatin1String("TDTG"))
        return std::make_unique<TDateFrame>(id);
    if (id == QLatin1String("TDOR") || id == QLatin1String("TDRC") || id == QLatin1String("TDRL"))
        return std::make_unique<TDateFrameExt>(id);
    if (id == QLatin1String("TMED"))
        return std::make_unique<TTextMediaFrame>(id);
    if (id == QLatin1String("TPOS") || id == QLatin1String("TRCK"))
        return std::make_unique<TTextTrackFrame>(id);
    if (id.startsWith(QLatin1Char('W')))
        return std::make_unique<TWebFrame>(id);
    if (id.startsWith(QLatin1Char('T')))
        return std::make_unique<TTextFrame>(id);
    // An id that no rule knows still gets a frame object, so the result is never null.
    return std::make_unique<TUndefinedFrame>(id);
}
