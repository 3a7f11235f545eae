/*
 * Converts between the mix-tag XML text and a list of subtracks. Reading goes from SetXML through
 * Parse, which strips the XML declaration, hands the text to the XML parser and lets readField
 * sort each child element of a track into a TSubtrack. Writing is separate from the manager:
 * BuildTracksXML frames the lines that AppendTrackXML makes for each subtrack. The two directions
 * share no table, so an element name has to agree in readField and AppendTrackXML.
 */
#include "SubtrackManager.h"

#include "platform/XmlDocument.h"

#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

namespace {

// A whole decimal number, leading blanks allowed; ok is false otherwise.
qint32 toInteger(const QString &text, bool &ok)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    return text.mid(start).toInt(&ok, 10);
}

// "12" gives 12; "12a", or 5000000000, which does not fit 32 bits, gives the fallback.
qint32 integerOr(const QString &text, qint32 fallback)
{
    bool ok = false;
    const qint32 value = toInteger(text, ok);
    return ok ? value : fallback;
}

// The stored text is already decoded; a declaration naming an 8-bit encoding
// would make the parser decode the UTF-8 bytes a second time, so it goes.
QByteArray withoutDeclaration(const QString &text)
{
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*<\?xml\b[^>]*\?>)"));
    QString body = text;
    body.remove(declaration);
    // XML without a declaration is read as UTF-8, which is what these bytes are.
    return body.toUtf8();
}

// Covers the blank and all control characters below it, including tab, CR, LF and NUL.
bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Names are compared with case, and an unknown one is ignored. A new text field needs a row in
// this table and a line in AppendTrackXML, or it is lost on one of the two ways.
void readField(TSubtrack &s, const QString &name, const QString &text)
{
    using TextField = QString TSubtrack::*;
    static const struct {
        const char *name;
        TextField field;
    } textFields[] = {
        {"Artist", &TSubtrack::Artist},
        {"Title", &TSubtrack::Title},
        {"Remix", &TSubtrack::Remix},
        {"FeaturedArtist", &TSubtrack::FeaturedArtist},
        {"Subtitle", &TSubtrack::Subtitle},
        {"BPM", &TSubtrack::BPM},
        {"Genre", &TSubtrack::Genre},
        {"Mood", &TSubtrack::Mood},
        {"Preference", &TSubtrack::Preference},
        {"Situation", &TSubtrack::Situation},
        {"Tempo", &TSubtrack::Tempo},
        {"Lyricist", &TSubtrack::Lyricist},
        {"Composer", &TSubtrack::Composer},
        {"Studio", &TSubtrack::Studio},
        {"Band", &TSubtrack::Band},
        {"Conductor", &TSubtrack::Conductor},
        {"ProductionCredits", &TSubtrack::ProductionCredits},
        {"MusicianCredits", &TSubtrack::MusicianCredits},
    };
    for (const auto &f : textFields) {
        if (name == QLatin1String(f.name)) {
            s.*f.field = text;
            return;
        }
    }
    // The fallbacks apply to text that is no number; a missing element keeps the class default
    // instead. So CurrentCD becomes 1 for "x" but stays 0 when absent. Rating keeps the low eight
    // bits: 261 is stored as 5.
    if (name == QLatin1String("CurrentCD"))
        s.CurrentCD = integerOr(text, 1);
    else if (name == QLatin1String("TotalCD"))
        s.TotalCD = integerOr(text, 1);
    else if (name == QLatin1String("ReleaseYear"))
        s.ReleaseYear = integerOr(text, -1);
    else if (name == QLatin1String("SongLength"))
        s.SongLength = integerOr(text, 0);
    else if (name == QLatin1String("Rating"))
        s.Rating = quint8(integerOr(text, 0) & 0xFF);
}

void textLine(QStringList &lines, const char *name, const QString &value)
{
    // Both values go into one arg call, so a "%1" inside the text is not taken for a placeholder.
    if (!value.isEmpty())
        lines << QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), EncodeMixTagText(value));
}

void integerLine(QStringList &lines, const char *name, qint32 value)
{
    lines << QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name)).arg(value);
}

} // namespace

TSubtrackManager::TSubtrackManager(const QString &mixTag)
{
    SetXML(mixTag);
}

// Destroys the old subtracks, so pointers from GetSubtrack or AddSubtrack are invalid afterwards.
// The clearing must come before Parse, which only appends.
void TSubtrackManager::SetXML(const QString &mixTag)
{
    m_subtracks.clear();
    m_text = mixTag;
    Parse();
}

// The manager is const, yet the subtrack returned may be edited. The pointer survives later calls
// of AddSubtrack, because the vector moves the owning pointers and not the subtracks. GetXML does
// not reflect such edits.
TSubtrack *TSubtrackManager::GetSubtrack(int index) const
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return m_subtracks[size_t(index)].get();
}

void TSubtrackManager::CopySubtrack(TSubtrack &destination, int index) const
{
    destination = *GetSubtrack(index);
}

TSubtrack *TSubtrackManager::AddSubtrack()
{
    m_subtracks.push_back(std::make_unique<TSubtrack>());
    return m_subtracks.back().get();
}

// On failure the list stays empty and m_text keeps the text as it was given, so GetXML still
// returns it.
void TSubtrackManager::Parse()
{
    m_lastError.clear();
    if (trimControls(m_text).isEmpty()) {
        m_lastError = QStringLiteral("The mix tag is empty");
        return;
    }
    Xml::Error error;
    const Xml::Document doc = Xml::Document::fromBytes(withoutDeclaration(m_text), &error);
    if (doc.isNull()) {
        m_lastError = error.toString();
        return;
    }
    // Element children only: white space between the lines is no subtrack.
    for (const Xml::Node &track : doc.documentElement().children()) {
        TSubtrack *s = AddSubtrack();
        for (const Xml::Node &field : track.children()) {
            const QString text = field.text();
            // An empty element leaves the field at its default rather than at the number fallback.
            if (!text.isEmpty())
                readField(*s, field.name(), text);
        }
    }
}

QString EncodeMixTagText(const QString &text)
{
    return Xml::escapeText(text);
}

// Fields that say nothing are left out: empty texts, disc numbers and years of 0 or less, a length
// of 0. Rating is written even when it is 0.
void AppendTrackXML(QStringList &lines, const TSubtrack &s)
{
    // An untouched BPM reads "000,00" or "000.00" depending on the locale; it counts as empty.
    const QString emptyBPM = QStringLiteral("000") + QLocale().decimalPoint() + QStringLiteral("00");
    lines << QStringLiteral("<Track>");
    textLine(lines, "Artist", s.Artist);
    textLine(lines, "FeaturedArtist", s.FeaturedArtist);
    textLine(lines, "Remix", s.Remix);
    textLine(lines, "Title", s.Title);
    textLine(lines, "Subtitle", s.Subtitle);
    if (s.CurrentCD > 0)
        integerLine(lines, "CurrentCD", s.CurrentCD);
    if (s.TotalCD > 0)
        integerLine(lines, "TotalCD", s.TotalCD);
    if (s.ReleaseYear > 0)
        integerLine(lines, "ReleaseYear", s.ReleaseYear);
    if (s.BPM != emptyBPM)
        textLine(lines, "BPM", s.BPM);
    textLine(lines, "Genre", s.Genre);
    textLine(lines, "Mood", s.Mood);
    textLine(lines, "Preference", s.Preference);
    textLine(lines, "Situation", s.Situation);
    textLine(lines, "Tempo", s.Tempo);
    textLine(lines, "Lyricist", s.Lyricist);
    textLine(lines, "Composer", s.Composer);
    textLine(lines, "Studio", s.Studio);
    textLine(lines, "ProductionCredits", s.ProductionCredits);
    textLine(lines, "MusicianCredits", s.MusicianCredits);
    textLine(lines, "Band", s.Band);
    textLine(lines, "Conductor", s.Conductor);
    if (s.SongLength != 0)
        integerLine(lines, "SongLength", s.SongLength);
    integerLine(lines, "Rating", s.Rating);
    lines << QStringLiteral("</Track>");
}

// Parse removes the declaration again before parsing, so its encoding name plays no part when the
// text is read back here. The final trim takes off the last CR LF. An empty list gives a Tracks
// element without children, which reads back as zero subtracks.
QString BuildTracksXML(const QList<TSubtrack> &subtracks)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << QStringLiteral("<Tracks>");
    for (const TSubtrack &s : subtracks)
        AppendTrackXML(lines, s);
    lines << QStringLiteral("</Tracks>");
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return trimControls(text);
}
