/*
 * Holds a subtrack list as an XML document and reads or changes its entries by index. SetXML cuts
 * off the declaration, parses the rest and keeps both; the document being null or not is what
 * makes the list inactive or active. The readers reach a subtrack as a child of the root element
 * and take their text from its named child through field. SetRating changes the document in place,
 * and GetXML writes it out again under the kept declaration.
 */
#include "CUEPointsHandler.h"

#include <QRegularExpression>

#include <stdexcept>
#include <string>

namespace {

const QRegularExpression &xmlDeclaration()
{
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*(<\?xml\b[^>]*\?>))"));
    return declaration;
}

// Gives 0 for text that is empty, no whole number or too large for an int: " 4 " gives 4, "4.5"
// gives 0.
int numberOr0(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

bool TCUEPointsHandler::SetXML(const QString &xml)
{
    m_text = xml;
    if (xml.isEmpty())
        return true;
    // The text is already decoded: its declared encoding would only mislead the parser.
    QString body = xml;
    const QRegularExpressionMatch match = xmlDeclaration().match(body);
    QString declaration;
    if (match.hasMatch()) {
        declaration = match.captured(1);
        body.remove(0, match.capturedEnd(0));
    }
    Xml::Error error;
    Xml::Document document = Xml::Document::fromBytes(body.toUtf8(), &error);
    if (document.isNull() || document.documentElement().isNull()) {
        // Drops a list loaded earlier too, so the readers cannot answer from the previous file's
        // subtracks after a failed load.
        m_document = Xml::Document();
        m_error =
            error.isSet() ? error.toString() : QStringLiteral("The subtrack list has no document element");
        return false;
    }
    m_document = std::move(document);
    m_declaration = declaration;
    m_error.clear();
    return true;
}

int TCUEPointsHandler::Count() const
{
    return active() ? int(m_document.documentElement().children().size()) : 0;
}

Xml::Node TCUEPointsHandler::track(int index) const
{
    const QList<Xml::Node> tracks = m_document.documentElement().children();
    if (index < 0 || index >= tracks.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return tracks.at(index);
}

QString TCUEPointsHandler::field(int index, const char *name) const
{
    if (!active())
        return QString();
    const Xml::Node node = track(index).firstChild(QLatin1String(name));
    return node.isNull() ? QString() : node.text();
}

QString TCUEPointsHandler::Caption(int index) const
{
    if (!active())
        return QString();
    QString artist = Artist(index);
    QString title = Title(index);
    if (artist.isEmpty())
        artist = QStringLiteral("Unknown artist");
    if (title.isEmpty())
        title = QStringLiteral("Unknown title");
    // The number goes in first, then artist and title in one pass, so an artist named "%3" stays
    // as it is and is not replaced by the title.
    QString caption = QStringLiteral("%1. %2 - %3").arg(index + 1).arg(artist, title);
    const QString remix = Remix(index);
    if (!remix.isEmpty())
        caption += QStringLiteral(" (") + remix + QLatin1Char(')');
    return caption;
}

// Lengths of 200 and 185 give 385 for index 1; a missing or unreadable length adds 0. The check
// before the loop matters for a negative index, which would skip the loop and return 0 where the
// other readers throw.
qint64 TCUEPointsHandler::EndSeconds(int index) const
{
    if (!active())
        return 0;
    track(index); // an index outside the list is an error, as for every reader
    qint64 sum = 0;
    for (int i = 0; i <= index; ++i)
        sum += numberOr0(field(i, "SongLength"));
    return sum;
}

QString TCUEPointsHandler::LengthText(int index) const
{
    if (!active())
        return QString();
    const int seconds = numberOr0(field(index, "SongLength"));
    // 65 seconds give "01:05", 3725 give "62:05".
    return QString::asprintf("%.2d:%.2d", seconds / 60, seconds % 60);
}

QString TCUEPointsHandler::Artist(int index) const
{
    return field(index, "Artist");
}

QString TCUEPointsHandler::Title(int index) const
{
    return field(index, "Title");
}

QString TCUEPointsHandler::Remix(int index) const
{
    return field(index, "Remix");
}

int TCUEPointsHandler::Rating(int index) const
{
    return numberOr0(field(index, "Rating"));
}

// Stores the rating as given, without a range check, and adds the Rating element when the subtrack
// has none. The change reaches the caller's text through GetXML.
void TCUEPointsHandler::SetRating(int index, int rating)
{
    if (!active())
        return;
    Xml::Node subtrack = track(index);
    Xml::Node node = subtrack.firstChild(QStringLiteral("Rating"));
    if (node.isNull())
        node = subtrack.appendChild(QStringLiteral("Rating"));
    node.setText(QString::number(rating));
}

QString TCUEPointsHandler::GetXML() const
{
    if (!active())
        return QString();
    QString text = QString::fromUtf8(m_document.toBytes(false));
    text.remove(xmlDeclaration());
    // The serialiser's own declaration goes; the list keeps the one it came with.
    while (text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r')))
        text.remove(0, 1);
    if (!m_declaration.isEmpty())
        text = m_declaration + QStringLiteral("\r\n") + text;
    return text.trimmed();
}
