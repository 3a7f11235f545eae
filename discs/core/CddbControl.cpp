/*
 * Talks to a CDDB server over HTTP: it looks up discs, reads entries and submits them. A look-up
 * goes from the table of contents to a query command, through exchange and parseCddbReply, and
 * ends in a matched disc or a list of candidates that ChooseDisc and GetFullDisc narrow down to
 * one entry. Server, submit address and e-mail come from the profile in the key store, which is
 * read again for each command, so a changed profile counts at once. Requests block the caller in a
 * local event loop, and failures of the server or the profile are thrown as ECddbError.
 */
#include "CddbControl.h"

#include "DiscToc.h"
#include "XmcdEntry.h"

#include "foundation/core/MessageService.h"
#include "platform/AudioCdDevice.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/ID32Frames.h"
#include "tagmodel/ID32Object.h"
#include "tagmodel/MP3Object.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace {

const QString kServerValue = QStringLiteral("Server Address");
const QString kSubmitValue = QStringLiteral("Submit Address");
const QString kEMailValue = QStringLiteral("E-Mail");
const QString kDiscIdUserText = QStringLiteral("CDDB DiscID");

QString cddbLineText(const QByteArray &bytes)
{
    // Each line is judged on its own: one byte sequence that is not UTF-8 makes the whole line
    // Latin-1. The bytes C3 A9 give "é", and so does a lone E9.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Must be a QString: decode() converts on this assignment, and hasError() knows the outcome
    // only afterwards.
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A server reply: the status line, and for the codes that announce data (x1x)
// the lines before the terminating ".".
struct TCddbReply {
    int Code = 0;
    // Still begins with the code, so the text after it starts at position 4.
    QString Status;
    QList<QByteArray> Lines;
};

TCddbReply parseCddbReply(const QByteArray &body)
{
    QList<QByteArray> lines = body.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // The final line break leaves an empty last element, which would hide the "." looked for
    // below.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        throw ECddbError(QStringLiteral("The CDDB server sent an empty reply."));
    TCddbReply reply;
    reply.Status = cddbLineText(lines.first()).trimmed();
    bool ok = false;
    reply.Code = reply.Status.left(3).toInt(&ok);
    // The three digits must end the line or be followed by a blank, so that "2000 ok" or an HTML
    // page is refused.
    if (!ok || reply.Status.size() < 3 || (reply.Status.size() > 3 && reply.Status[3] != QLatin1Char(' ')))
        throw ECddbError(
            QStringLiteral("The CDDB server sent no valid reply: %1").arg(reply.Status.left(80)));
    // The middle digit tells whether lines follow: 210 and 211 give 1, 200 and 202 give 0. A
    // missing "." means the reply was cut off.
    if (reply.Code / 10 % 10 == 1) {
        if (lines.size() < 2 || lines.last() != ".")
            throw ECddbError(QStringLiteral("The CDDB server's reply is incomplete: %1").arg(reply.Status));
        // Leaves out the status line and the ".": of five lines, the middle three remain.
        reply.Lines = lines.mid(1, lines.size() - 2);
    }
    return reply;
}

bool isDiscIdText(const QString &text)
{
    // Lower-case digits only, which is why LookupFile lowers the text from the tag before it is
    // checked.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}$"));
    return pattern.match(text).hasMatch();
}

// Category and disc id travel inside a protocol command: only what the protocol
// allows gets there.
void checkIdentification(const QString &category, const QString &discId)
{
    if (!IsCddbCategory(category) || !isDiscIdText(discId))
        throw ECddbError(
            QStringLiteral("Not a CDDB disc: \"%1 %2\"").arg(category.left(40), discId.left(40)));
}

QUrl checkedHttpAddress(const QString &address, const char *what)
{
    // StrictMode corrects nothing, and an address without its scheme in front is refused, not
    // completed.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ECddbError(
            QStringLiteral("The CDDB %1 \"%2\" is not an HTTP address.").arg(QLatin1String(what), address));
    return url;
}

// One word of the greeting: the protocol separates its fields by blanks.
QString helloWord(QString text, const QString &fallback)
{
    // An inner blank would make two words of one, and an empty word would shift those after it. So
    // "2.0 beta" becomes "2.0_beta", and an empty text gives way to the fallback.
    text = text.trimmed();
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("_"));
    return text.isEmpty() ? fallback : text;
}

TCddbDisc candidateFromLine(const QString &line)
{
    TCddbDisc disc;
    // For "rock 1a2b3c0d Artist / Title" the first two words are category and disc id, and the
    // rest is joined again with its blanks as they were. Neither id is checked here; readEntry
    // does that before sending them.
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() < 2)
        throw ECddbError(QStringLiteral("The CDDB server sent an invalid match: %1").arg(line.left(80)));
    disc.Category = parts[0];
    disc.DiscId = parts[1];
    XmcdEntry::SplitTitle(parts.mid(2).join(QLatin1Char(' ')), disc.Artist, disc.Title);
    disc.GenreId = disc.Category;
    return disc;
}

} // namespace

// The base class gets the text as UTF-8 for what(); the QString is kept beside it.
ECddbError::ECddbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

bool TCddbID3Tag::LoadFromFile(const QString &fileName, int)
{
    // Cleared first, so that a failed load does not leave the values of the file before.
    TrackPosition.clear();
    Title.clear();
    TMP3Object tag;
    if (!tag.LoadTags(fileName, false, true, false, false))
        return false;
    // A file without an ID3v2 tag or track frame still loads; its position then stays empty.
    if (const TTextTrackFrame *track = tag.ID32 ? tag.ID32->TRCK() : nullptr; track && track->Present)
        TrackPosition = track->Text.trimmed();
    Title = tag.GetID32Title();
    return true;
}

TCddbControl::TCddbControl() : m_ui(CddbControlUi::Create()) {}

TCddbControl::~TCddbControl() = default;

void TCddbControl::SetClientInfo(const QString &clientTag, const QString &clientId, const QString &, int)
{
    m_clientTag = clientTag;
    m_clientId = clientId;
}

void TCddbControl::SetParentWindow(QObject *window, int)
{
    m_parent = window;
}

void TCddbControl::SetUi(std::unique_ptr<ICddbControlUi> ui)
{
    // Null puts the default dialogs back, so m_ui always gets an object from this call.
    m_ui = ui ? std::move(ui) : CddbControlUi::Create();
}

TCddbProfile TCddbControl::LoadProfile()
{
    TCddbProfile profile;
    RegistryKey key(RegistryHive::CurrentUser, true);
    // If the key does not exist the profile comes back with empty fields, which the callers treat
    // as not set up.
    if (key.openKeyReadOnly(QString::fromLatin1(kProfileKey))) {
        profile.ServerAddress = key.readString(kServerValue);
        profile.SubmitAddress = key.readString(kSubmitValue);
        profile.EMail = key.readString(kEMailValue);
    }
    return profile;
}

void TCddbControl::SaveProfile(const TCddbProfile &profile)
{
    // Key store errors leave as ECddbError, so callers have one type to catch. The one thrown
    // inside this block is not an ERegistryException and passes through unchanged.
    try {
        RegistryKey key;
        if (!key.openKey(QString::fromLatin1(kProfileKey), true))
            throw ECddbError(QStringLiteral("The CDDB profile cannot be stored."));
        key.writeString(kServerValue, profile.ServerAddress.trimmed());
        key.writeString(kSubmitValue, profile.SubmitAddress.trimmed());
        key.writeString(kEMailValue, profile.EMail.trimmed());
    } catch (const ERegistryException &e) {
        throw ECddbError(QStringLiteral("The CDDB profile cannot be stored: %1").arg(e.message()));
    }
}

int TCddbControl::IsRegistered(int mode)
{
    // The server address alone decides whether a profile counts as set up; the other two fields
    // may be empty.
    if (!LoadProfile().ServerAddress.trimmed().isEmpty())
        return 1;
    if (mode == 1) {
        TCddbProfile profile = GetUserInfo();
        ShowRegistration(profile, 0);
    }
    // Read from the store again, because the dialog may have been cancelled or saved without a
    // server.
    return LoadProfile().ServerAddress.trimmed().isEmpty() ? 0 : 1;
}

TCddbProfile TCddbControl::GetUserInfo() const
{
    return LoadProfile();
}

void TCddbControl::ShowRegistration(TCddbProfile &userInfo, int)
{
    // Edited as a copy: after Cancel, or when saving throws, the caller's profile is unchanged.
    TCddbProfile edited = userInfo;
    if (!m_ui->EditProfile(m_parent, edited))
        return;
    SaveProfile(edited);
    userInfo = edited;
}

QString TCddbControl::NoDriveText()
{
    return QStringLiteral("No CD/DVD drive was found on this computer.");
}

QString TCddbControl::ReadDiscTOC(int)
{
    const QStringList devices = AudioCdDevice::Devices();
    // Without a drive no disc can ever be inserted: asking for one would go on for ever.
    if (devices.isEmpty())
        throw ECddbError(NoDriveText());
    for (const QString &device : devices) {
        // The first drive with at least one audio track wins. Drives that are empty, unreadable or
        // hold a data disc are passed over.
        const std::optional<TCdToc> toc = AudioCdDevice::ReadToc(device);
        if (toc && toc->AudioTrackCount() > 0)
            return DiscToc::TocText(*toc);
    }
    // Empty means there is a drive but no audio disc in it, a state that inserting one can change.
    return QString();
}

QString TCddbControl::helloText() const
{
    // The e-mail is split at its first "@" into user and host. Without an "@" all of it is the
    // user; with no e-mail and no application version the result is "anonymous localhost Zelvar2
    // 2.0".
    const QString email = LoadProfile().EMail;
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    const QString user = helloWord(at < 0 ? email : email.left(at), QStringLiteral("anonymous"));
    const QString host = helloWord(at < 0 ? QString() : email.mid(at + 1), QStringLiteral("localhost"));
    const QString version = helloWord(QCoreApplication::applicationVersion(), QStringLiteral("2.0"));
    return QStringLiteral("%1 %2 Zelvar2 %3").arg(user, host, version);
}

// "host:port" of the proxy in use; empty without one.
QString TCddbControl::proxyText() const
{
    const QString server = m_options.ProxyServer.trimmed();
    return server.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(server).arg(m_options.ProxyServerPort);
}

QByteArray TCddbControl::exchange(QNetworkRequest request, const QByteArray *postBody)
{
    // Made at the first request and kept, so that later requests can reuse its connections.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    // Set before each request, so changed options count from the next one. NoProxy is stated
    // outright, since the manager would otherwise take the application's default proxy.
    if (m_options.ProxyServer.trimmed().isEmpty()) {
        m_network->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    } else {
        m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_options.ProxyServer.trimmed(),
                                          quint16(m_options.ProxyServerPort), m_options.ProxyUserName,
                                          m_options.ProxyPassword));
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Zelvar2"));
    std::unique_ptr<QNetworkReply> reply(postBody ? m_network->post(request, *postBody)
                                                  : m_network->get(request));
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    // The context object of the handlers below. Declared after the reply and the variables they
    // capture, it is destroyed before them, which disconnects the handlers while everything they
    // refer to still exists.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::readyRead, &loop, [&] {
        body += raw->readAll();
        // Checked while data arrives, so an endless reply is not collected to its end. The flag
        // keeps abort() from being called twice; abort() emits finished, which ends the loop.
        if (body.size() > kMaxReplyBytes && !tooLarge) {
            tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        raw->abort();
    });
    // One limit for the whole exchange: arriving data does not restart it. A timeout of 0 or less
    // becomes 1 ms.
    timer.start(std::max(1, m_options.ServerTimeout));
    // The signal of a reply that is already finished may be past, and then nothing would end the
    // loop. Clicks and keys are held back while waiting, so the user cannot start a second request
    // in the middle of this one.
    if (!raw->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // Fetches bytes that no readyRead has delivered, which is why the size is tested again below.
    // An aborted reply is closed and is not read.
    if (!tooLarge && raw->isOpen())
        body += raw->readAll();
    // Timeout and size come before raw->error(): both abort the reply, and its error would then
    // speak just of a cancelled operation.
    const QString proxy = proxyText();
    if (timedOut && proxy.isEmpty())
        throw ECddbError(
            QStringLiteral("The CDDB server did not answer within %1 ms.").arg(m_options.ServerTimeout));
    if (timedOut)
        throw ECddbError(QStringLiteral("No answer came within %1 ms through the proxy server %2.")
                             .arg(m_options.ServerTimeout)
                             .arg(proxy));
    if (tooLarge || body.size() > kMaxReplyBytes)
        throw ECddbError(
            QStringLiteral("The CDDB server's reply is larger than %1 bytes.").arg(kMaxReplyBytes));
    switch (raw->error()) {
    // Through a proxy the connection is the proxy's: failing to make it says nothing
    // of the CDDB server.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
        if (proxy.isEmpty())
            break;
        [[fallthrough]];
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        throw ECddbError(
            QStringLiteral("The proxy server %1 cannot be reached: %2").arg(proxy, raw->errorString()));
    case QNetworkReply::ProxyAuthenticationRequiredError:
        throw ECddbError(
            QStringLiteral("The proxy server %1 refused the user name and password.").arg(proxy));
    default:
        break;
    }
    if (raw->error() != QNetworkReply::NoError) {
        // A status exists when an HTTP answer arrived, such as 404; without one the connection
        // itself failed.
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        throw ECddbError(
            status.isValid()
                ? QStringLiteral("The CDDB server answered HTTP %1 %2.")
                      .arg(status.toInt())
                      .arg(raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                : QStringLiteral("The CDDB server cannot be reached: %1").arg(raw->errorString()));
    }
    return body;
}

QByteArray TCddbControl::command(const QString &cddbCommand)
{
    const TCddbProfile profile = LoadProfile();
    if (profile.ServerAddress.trimmed().isEmpty())
        throw ECddbError(QStringLiteral("The CDDB profile names no server."));
    QUrl url = checkedHttpAddress(profile.ServerAddress, "server address");
    // Encodes "&" and "+" as well as blanks, so that an odd e-mail address cannot break up the
    // query.
    auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // Both texts go into one arg() call. Chained calls would search the inserted command too, and
    // take the "%20" of "cddb%20query" for a place marker. proto=6 is the protocol level that uses
    // UTF-8. A query already in the address is replaced.
    url.setQuery(QStringLiteral("cmd=%1&hello=%2&proto=6").arg(encoded(cddbCommand), encoded(helloText())),
                 QUrl::StrictMode);
    // Logs the command without the greeting, which carries the user's e-mail.
    Log(QStringLiteral("CDDB: %1").arg(cddbCommand), LogLevel::Info);
    return exchange(QNetworkRequest(url), nullptr);
}

int TCddbControl::LookupDisc(const QString &toc, int)
{
    // Both results are reset first, so that a look-up that throws does not leave those of the disc
    // before.
    m_matched.reset();
    m_candidates = TCddbDiscs();
    QList<int> starts;
    int leadOut = 0;
    if (!DiscToc::ParseTocText(toc, starts, leadOut))
        throw ECddbError(QStringLiteral("Not a table of contents: \"%1\"").arg(toc.left(80)));
    // The query names the disc id, the number of tracks, each start in frames and the length in
    // seconds, at 75 frames a second. Starts 150 and 15000 with lead-out 30000 end in "2 150 15000
    // 400".
    QStringList words{QStringLiteral("cddb query"), DiscToc::DiscIdText(DiscToc::DiscId(starts, leadOut)),
                      QString::number(starts.size())};
    for (int start : starts)
        words.append(QString::number(start));
    words.append(QString::number(leadOut / 75));
    const TCddbReply reply = parseCddbReply(command(words.join(QLatin1Char(' '))));
    Log(QStringLiteral("CDDB: %1").arg(reply.Status), LogLevel::Info);
    switch (reply.Code) {
    case 200: {
        const TCddbDisc match = candidateFromLine(reply.Status.mid(4));
        checkIdentification(match.Category, match.DiscId);
        // The match line has no tracks, so a second command reads the entry. If that throws,
        // m_matched stays empty.
        m_matched = readEntry(match.Category, match.DiscId);
        return ExactMatch;
    }
    case 202:
        return NoMatch;
    // 210 lists exact matches and 211 close ones; either way the choice is left to ChooseDisc.
    case 210:
    case 211: {
        QList<TCddbDisc> discs;
        for (const QByteArray &line : reply.Lines)
            discs.append(candidateFromLine(cddbLineText(line).trimmed()));
        m_candidates = TCddbDiscs(discs);
        // A list without lines counts as no match, so the user is not asked to choose from
        // nothing.
        return discs.isEmpty() ? NoMatch : Candidates;
    }
    default:
        throw ECddbError(QStringLiteral("The CDDB server refused the query: %1").arg(reply.Status));
    }
}

TCddbDisc TCddbControl::readEntry(const QString &category, const QString &discId)
{
    checkIdentification(category, discId);
    const TCddbReply reply = parseCddbReply(command(QStringLiteral("cddb read %1 %2").arg(category, discId)));
    if (reply.Code != 210)
        throw ECddbError(QStringLiteral("The CDDB server cannot give the disc: %1").arg(reply.Status));
    // The lines are handed on as raw bytes, not yet decoded. Category and id are those asked for,
    // not taken from the reply.
    return XmcdEntry::Parse(reply.Lines.join('\n'), category, discId);
}

std::optional<TCddbDisc> TCddbControl::ChooseDisc(const TCddbDiscs &candidates)
{
    if (candidates.Count() == 0)
        return std::nullopt;
    const int index = m_ui->ChooseDisc(m_parent, candidates.List());
    // Covers Cancel as well as an index outside the list. The disc returned may still lack its
    // tracks, which GetFullDisc reads.
    if (index < 0 || index >= candidates.Count())
        return std::nullopt;
    return candidates.List()[index];
}

TCddbDisc TCddbControl::GetFullDisc(const TCddbDisc &disc, int)
{
    // A complete disc is returned without asking the server.
    return disc.Full ? disc : readEntry(disc.Category, disc.DiscId);
}

int TCddbControl::EditDisc(TCddbDisc &disc, int)
{
    // The dialog works on a copy, so after Cancel the caller's disc is as it was and the result is
    // 0.
    TCddbDisc edited = disc;
    if (!m_ui->EditDisc(m_parent, edited))
        return 0;
    disc = edited;
    return kDiscChanged;
}

void TCddbControl::SubmitDisc(const TCddbDisc &disc, int)
{
    // The profile and the disc's identification are checked before anything is sent.
    const TCddbProfile profile = LoadProfile();
    if (profile.SubmitAddress.trimmed().isEmpty())
        throw ECddbError(QStringLiteral("The CDDB profile names no submit address."));
    if (profile.EMail.trimmed().isEmpty())
        throw ECddbError(
            QStringLiteral("The CDDB profile names no e-mail address, which a submission needs."));
    checkIdentification(disc.Category, disc.DiscId);
    QNetworkRequest request(checkedHttpAddress(profile.SubmitAddress, "submit address"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=UTF-8"));
    request.setRawHeader("Category", disc.Category.toLatin1());
    request.setRawHeader("Discid", disc.DiscId.toLatin1());
    // helloWord turns blanks and line breaks into "_", which keeps the header to one line. The
    // empty fallback is not reached, as an empty e-mail was refused above.
    request.setRawHeader("User-Email", helloWord(profile.EMail, QString()).toUtf8());
    request.setRawHeader("Submit-Mode", "submit");
    request.setRawHeader("Charset", "UTF-8");
    request.setRawHeader("X-Cddbd-Note", "Sent by Zelvar2");
    // The revision is raised in a copy: a disc with revision 3 goes out as 4, while the caller's
    // keeps 3.
    TCddbDisc entry = disc;
    ++entry.Revision;
    const QByteArray body = XmcdEntry::Build(entry);
    Log(QStringLiteral("CDDB: submit %1 %2").arg(disc.Category, disc.DiscId), LogLevel::Info);
    const TCddbReply reply = parseCddbReply(exchange(request, &body));
    // The server's verdict is in the body, so a successful HTTP exchange alone is not enough. 200
    // passes; 500 or 501 throws.
    if (reply.Code / 100 != 2)
        throw ECddbError(QStringLiteral("The CDDB server refused the submission: %1").arg(reply.Status));
}

int TCddbControl::GetStatusFlags() const
{
    // Looks at the submit address alone; a missing e-mail comes to light when SubmitDisc throws.
    return LoadProfile().SubmitAddress.trimmed().isEmpty() ? 0 : kStatusCanSubmit;
}

void TCddbControl::SubmitTOC(const QString &toc, int)
{
    QList<int> starts;
    int leadOut = 0;
    if (!DiscToc::ParseTocText(toc, starts, leadOut))
        throw ECddbError(QStringLiteral("Not a table of contents: \"%1\"").arg(toc.left(80)));
    TCddbDisc disc;
    // A starting value, needed because SubmitDisc refuses a disc without a valid category.
    disc.Category = QStringLiteral("misc");
    disc.GenreId = disc.Category;
    disc.DiscId = DiscToc::DiscIdText(DiscToc::DiscId(starts, leadOut));
    disc.TrackFrames = starts;
    disc.DiscLengthSeconds = leadOut / 75;
    // One empty track per start, so that the dialog gets as many as the disc has.
    disc.Tracks.resize(starts.size());
    disc.Full = true;
    // Nothing is sent unless the dialog was accepted.
    if (EditDisc(disc, 2) == kDiscChanged)
        SubmitDisc(disc, 0);
}

void TCddbControl::ShowInMusicBrowser(const TCddbDisc &, int, int)
{
    MessageService::ShowInformation(QStringLiteral("CDDB Music Browser: not available yet."));
}

QList<TCddbGenre> TCddbControl::GetGenreList(int) const
{
    return CddbGenres();
}

QList<TCddbGenre> TCddbControl::GetLanguageList(int) const
{
    return {};
}

std::optional<TCddbDisc> TCddbControl::LookupFile(const QString &fileName, int, int &trackHint)
{
    // Set before anything can throw, so the caller never sees an old hint.
    trackHint = 0;
    m_candidates = TCddbDiscs();
    TMP3Object tag;
    if (!tag.LoadTags(fileName, false, true, false, false))
        throw ECddbError(QStringLiteral("The file cannot be read: %1").arg(fileName));
    const TTXXXWXXXFrame *frame = tag.ID32 ? tag.ID32->FindUserText(kDiscIdUserText) : nullptr;
    // A file without a stored disc id is no error: the empty result tells it apart from the
    // failures that throw.
    if (!frame || frame->Value.trimmed().isEmpty())
        return std::nullopt;
    // simplified() trims and merges blanks, so " Rock   1A2B3C0D " gives two parts, lowered below
    // to "rock" and "1a2b3c0d".
    const QStringList parts = frame->Value.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        throw ECddbError(QStringLiteral("The file's CDDB disc id \"%1\" is not \"category discid\".")
                             .arg(frame->Value.left(80)));
    const QString category = parts[0].toLower();
    const QString discId = parts[1].toLower();
    checkIdentification(category, discId);
    const TCddbDisc disc = readEntry(category, discId);
    // The file's own track number, with 0 for none; set once the entry has been read.
    trackHint = std::max(0, tag.GetID32TrackNumber());
    return disc;
}
