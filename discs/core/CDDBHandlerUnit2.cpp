/*
 * Looks up the tracks of an audio disc through the CDDB client and turns the disc it finds into a
 * list of track results with tag texts. A look-up reads the proxy setting and checks registration
 * first, then goes by the disc in the drive, by a TOC computed from file lengths, or by each file
 * alone. The first two give one result per track of the disc, the last one result per file, with a
 * placeholder where nothing fits. The disc read last is kept, and editing, submitting and browsing
 * work on it. Questions to the user go through a prompts object, which a factory set beforehand
 * can supply.
 */
#include "CDDBHandlerUnit2.h"

#include "DiscToc.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <exception>

namespace {

constexpr int kMinTrackSeconds = 2;

// The prompts used when no factory is set or the factory gives none. No question reaches a user:
// the look-up of a missing disc ends with InsertCancelled, and a file that needs an answer gets
// the placeholder.
class TCancelCDDBHandlerPrompts final : public ICDDBHandlerPrompts {
public:
    bool RetryInsertCD(QObject *, const QString &text) override
    {
        Log(QStringLiteral("CDDB: %1 (answered Cancel)").arg(text), LogLevel::Info);
        return false;
    }
    void ShowInformation(QObject *, const QString &text) override { MessageService::ShowInformation(text); }
    bool AskTrackNumber(QObject *, const QString &, const QString &, QString &) override { return false; }
    int SelectTrack(QObject *, const QString &, const QString &, const QStringList &) override { return -1; }
};

// The lock guards Function, which is set and read through the two functions of CDDBHandlerPrompts.
struct TPromptsFactory {
    QMutex Lock;
    std::function<std::unique_ptr<ICDDBHandlerPrompts>()> Function;
};

TPromptsFactory &promptsFactory()
{
    // Built on the first call, so a factory can be set even while other static objects are still
    // being constructed.
    static TPromptsFactory factory;
    return factory;
}

QString cddbText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("CDDB"), id, QLatin1String(english));
}

QString errorText(const std::exception &e)
{
    // ECddbError carries its text as a QString; taking it from there spares it the way through the
    // local 8-bit encoding, which can lose letters.
    if (const auto *cddb = dynamic_cast<const ECddbError *>(&e))
        return cddb->message();
    return QString::fromLocal8Bit(e.what());
}

// The title's upper- or lower-cased text without a leading track number and its
// "-" ("07 - Angel" gives "ANGEL").
QString titleKey(const QString &title, bool lowerCase)
{
    QString text = lowerCase ? title.toLower() : title.toUpper();
    if (text.isEmpty())
        return text;
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    // Only a dash among the first four characters ends a track number. In "07 - Angel" it is at
    // index 3, so four characters go and the trim removes the blank left over; "Semi-Charmed" has
    // it at index 4 and stays whole.
    if (dash >= 0 && dash < 4)
        text.remove(0, dash + 1);
    return text.trimmed();
}

// A number text as an unsigned byte; 0 when it is none.
quint8 numberByte(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Clamped before the cast, which would otherwise wrap: "300" gives 255 and "-5" gives 0. A
    // text such as "1/2" is no number and gives 0.
    return ok ? quint8(qBound(0, value, 255)) : quint8(0);
}

} // namespace

namespace CDDBHandlerPrompts {

// Takes effect for handlers built afterwards; one that exists keeps the prompts it got in its
// constructor. An empty function brings back the cancelling prompts.
void SetFactory(std::function<std::unique_ptr<ICDDBHandlerPrompts>()> factory)
{
    QMutexLocker locker(&promptsFactory().Lock);
    promptsFactory().Function = std::move(factory);
}

std::unique_ptr<ICDDBHandlerPrompts> Create()
{
    // Copied under the lock but called after its release: QMutex is not recursive, so a factory
    // that itself came back to SetFactory or Create would otherwise deadlock.
    std::function<std::unique_ptr<ICDDBHandlerPrompts>()> function;
    {
        QMutexLocker locker(&promptsFactory().Lock);
        function = promptsFactory().Function;
    }
    std::unique_ptr<ICDDBHandlerPrompts> prompts = function ? function() : nullptr;
    return prompts ? std::move(prompts) : std::make_unique<TCancelCDDBHandlerPrompts>();
}

} // namespace CDDBHandlerPrompts

// ---- creation

QString TCDDBHandler::PlaceholderAlbum()
{
    return cddbText(7, "(no CDDB data)");
}

TCDDBHandler::TCDDBHandler(QObject *owner, QObject *parentWindow, TToolFileList *files)
    : TCDDBHandler(owner, parentWindow, files, nullptr, nullptr)
{
}

// The handler owns the control and the prompts; a null one is replaced by the real client or by
// what CDDBHandlerPrompts::Create gives. The file list is not read here but at each look-up, and
// may be null.
TCDDBHandler::TCDDBHandler(QObject *owner, QObject *parentWindow, TToolFileList *files,
                           std::unique_ptr<ICddbControl> control,
                           std::unique_ptr<ICDDBHandlerPrompts> prompts)
    : m_owner(owner), m_parentWindow(parentWindow), m_files(files),
      m_control(control ? std::move(control) : std::make_unique<TCddbControl>()),
      m_prompts(prompts ? std::move(prompts) : CDDBHandlerPrompts::Create())
{
    setUp();
}

TCDDBHandler::~TCDDBHandler()
{
    OnFileProgress = nullptr;
}

// Prepares the client without letting a failed reading of the settings stop the construction: both
// readings are caught and logged.
void TCDDBHandler::setUp()
{
    // The service does not ask for the program's client values; empty ones are
    // handed on as they are.
    QString clientTag;
    QString clientId;
    try {
        TRegZelvar settings;
        clientTag = settings.GetCDDBClientTag();
        clientId = settings.GetCDDBClientID();
    } catch (const std::exception &e) {
        Log(QStringLiteral("CDDB: the client values cannot be read: %1").arg(errorText(e)),
            LogLevel::Warning);
    }
    m_control->SetClientInfo(clientTag, clientId, QStringLiteral("1"), 0);
    m_control->SetParentWindow(m_parentWindow, 0);
    // Starts from the client's own options, because SetOptions hands over the whole set: fields
    // not touched here keep their values. The changes below reach the client only with
    // ApplyOptions, which ApplyProxySetting calls last.
    m_options = m_control->GetOptions();
    m_options.ServerTimeout = 30000;
    m_options.Reserved = 0;
    try {
        ApplyProxySetting();
    } catch (const std::exception &e) {
        // Nothing goes out before a look-up, which reads the setting again and shows why it fails.
        Log(QStringLiteral("CDDB: the proxy setting cannot be read: %1").arg(errorText(e)),
            LogLevel::Warning);
        // ApplyProxySetting threw before it got to ApplyOptions, so the options are applied here,
        // without a proxy server; otherwise the timeout would not reach the client either.
        SetProxyServer(QString());
        ApplyOptions();
    }
    // Remaining unregistered is no failure here; lookup asks again and then returns NotRegistered.
    if (m_control->IsRegistered(0) == 0)
        m_control->IsRegistered(1);
}

// ---- options and the client's own dialogs

void TCDDBHandler::SetProxyServer(const QString &server)
{
    // The setters keep the handler's own copy and the options in step; the client learns of
    // neither before ApplyOptions.
    m_proxyServer = server;
    m_options.ProxyServer = server;
    m_useProxy = !server.isEmpty();
}

void TCDDBHandler::SetProxyPort(int port)
{
    m_proxyPort = port;
    m_options.ProxyServerPort = port;
}

void TCDDBHandler::SetProxyUser(const QString &user)
{
    m_proxyUser = user;
    m_options.ProxyUserName = user;
}

void TCDDBHandler::SetProxyPassword(const QString &password)
{
    m_proxyPassword = password;
    m_options.ProxyPassword = password;
}

void TCDDBHandler::ApplyOptions()
{
    m_control->SetOptions(m_options);
}

// Called before each look-up and submission, so a changed preference counts without a new handler.
// All values are read into locals first: if a reading throws, the proxy values in use stay as they
// were. With the proxy off, an empty server and port 0 replace the earlier values.
void TCDDBHandler::ApplyProxySetting()
{
    QString server;
    int port = 0;
    QString user;
    QString password;
    // Preferences never written (no settings made yet) hold no proxy either.
    const bool stored = RegistryKey(RegistryHive::CurrentUser, true)
                            .openKeyReadOnly(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"));
    TRegZelvar settings;
    // Turned off, the stored values stay for the next time it is turned on.
    if (stored && settings.GetUseProxy()) {
        server = settings.GetProxyAddress().trimmed();
        port = settings.GetProxyPort();
        user = settings.GetProxyUser();
        password = settings.GetProxyPassword();
    }
    SetProxyServer(server);
    SetProxyPort(port);
    SetProxyUser(user);
    SetProxyPassword(password);
    ApplyOptions();
}

// Throws until a first disc has been read. EditDisc and ShowMusicBrowser pass the exception on, so
// their callers have to handle it; Lookup's catch does not cover them.
const TCddbDisc &TCDDBHandler::currentDisc() const
{
    if (!m_currentDisc)
        throw ECddbError(QStringLiteral("No disc has been looked up yet."));
    return *m_currentDisc;
}

void TCDDBHandler::EditDisc()
{
    // Edited as a copy, so a dialog left without changes does not touch the current disc.
    TCddbDisc disc = currentDisc();
    if (m_control->EditDisc(disc, 2) == TCddbControl::kDiscChanged) {
        // Kept before the submission: if sending throws, the user's edit is still the current
        // disc.
        m_currentDisc = disc;
        ApplyProxySetting();
        m_control->SubmitDisc(disc, 0);
    }
}

void TCDDBHandler::ShowMusicBrowser()
{
    m_control->ShowInMusicBrowser(currentDisc(), 0, 1);
}

void TCDDBHandler::RegisterUser()
{
    TCddbProfile user = m_control->GetUserInfo();
    m_control->ShowRegistration(user, 2);
}

// Sends the TOC of the last look-up, and silently does nothing when the client's status lacks the
// flag for submitting.
void TCDDBHandler::SubmitTOC()
{
    if (m_control->GetStatusFlags() & TCddbControl::kStatusCanSubmit) {
        ApplyProxySetting();
        m_control->SubmitTOC(m_toc.trimmed(), 0);
    }
}

QString TCDDBHandler::GetDiscTitle() const
{
    return m_discArtist + QStringLiteral(" - ") + m_discTitle;
}

// ---- look-up

int TCDDBHandler::fileCount() const
{
    // A null list counts as empty, which keeps the loops over the files from touching m_files.
    return m_files ? m_files->Count() : 0;
}

// The outer shell of a look-up: whatever lookup throws is logged, shown to the user and turned
// into Error, so callers have only the return value to check.
int TCDDBHandler::Lookup(bool warnOnCountMismatch)
{
    try {
        return lookup(warnOnCountMismatch);
    } catch (const std::exception &e) {
        Log(QStringLiteral("CDDB: %1").arg(errorText(e)), LogLevel::Error);
        m_prompts->ShowInformation(m_owner, QStringLiteral("(CDDB) An error occured\r\n\r\n") + errorText(e));
        return Error;
    }
}

int TCDDBHandler::lookup(bool warnOnCountMismatch)
{
    int result = NoFileMatch;
    ApplyProxySetting();
    if (m_control->IsRegistered(0) == 0) {
        m_control->IsRegistered(1);
        if (m_control->IsRegistered(0) == 0)
            return NotRegistered;
    }
    // Cleared only after the registration check: a look-up that ends with NotRegistered leaves the
    // earlier results in place.
    m_results.clear();
    m_toc.clear();
    // Read before any track, because trackResult turns the genre and language ids into names with
    // these lists.
    m_genres = m_control->GetGenreList(0);
    m_languages = m_control->GetLanguageList(0);

    switch (TOCSource) {
    case AudioCD:
        m_toc = m_control->ReadDiscTOC(0);
        // Asks until a disc gives a TOC or the user cancels. Prompts that answer Cancel by
        // themselves end this in the first round.
        while (m_toc.trimmed().isEmpty()) {
            if (!m_prompts->RetryInsertCD(m_owner, cddbText(3, "Please insert an audio CD into the drive.")))
                return InsertCancelled;
            m_toc = m_control->ReadDiscTOC(0);
        }
        break;
    case FileLengths:
        // An empty file list still gives the TOC "150", which the later test for an empty TOC
        // would let through; hence the separate test of the count.
        m_toc = tocFromFileLengths();
        // Without files there is no track to look up.
        if (fileCount() == 0)
            return NoFileMatch;
        break;
    case FileTags:
        // Found is returned whatever the single files gave; a file without a match shows as a
        // placeholder among the results.
        lookupFiles();
        return Found;
    default:
        return NoFileMatch;
    }

    if (m_toc.trimmed().isEmpty())
        return result;
    switch (m_control->LookupDisc(m_toc.trimmed(), 0)) {
    case TCddbControl::NoMatch:
        return TOCSource == AudioCD ? NoDiscMatch : NoFileMatch;
    case TCddbControl::ExactMatch: {
        const std::optional<TCddbDisc> disc = m_control->GetMatchedDisc();
        if (!disc)
            throw ECddbError(QStringLiteral("The CDDB client reported a match but gave no disc."));
        readDisc(*disc, warnOnCountMismatch);
        return Found;
    }
    case TCddbControl::Candidates: {
        const TCddbDiscs candidates = m_control->GetCandidateDiscs();
        std::optional<TCddbDisc> chosen;
        // Item counts from 1. A single candidate is taken without asking.
        if (candidates.Count() == 1)
            chosen = *candidates.Item(1);
        else
            chosen = m_control->ChooseDisc(candidates);
        // Lets waiting events, such as repaints after the choice, run before the full disc is
        // fetched. Their handlers run in the middle of this look-up.
        QCoreApplication::processEvents();
        if (!chosen)
            return NoneChosen;
        // Without category and id there is nothing to fetch the disc by, so this counts as no
        // match, with NoFileMatch for an audio CD too.
        if (chosen->Category.isEmpty() && chosen->DiscId.isEmpty())
            return result;
        readDisc(m_control->GetFullDisc(*chosen, 0), warnOnCountMismatch);
        return Found;
    }
    default:
        return result;
    }
}

// Gives the start of each file as if they were the tracks of one disc in list order, then the end
// of the last one: n files make n + 1 numbers. A file that cannot be read stops the whole look-up,
// since leaving it out would shift all starts after it.
QString TCDDBHandler::tocFromFileLengths()
{
    // Refused before anything is read or asked: a disc id holds no more.
    if (fileCount() > DiscToc::kMaxTracks)
        throw ECddbError(QStringLiteral("A disc holds at most %1 tracks, but %2 files were given: choose at "
                                        "most %1 files of one disc.")
                             .arg(DiscToc::kMaxTracks)
                             .arg(fileCount()));
    // 150 frames are the two seconds before the first track, at 75 frames a second.
    QString toc = QStringLiteral(" %1").arg(150);
    qint64 frames = 150;
    for (int i = 0; i < fileCount(); ++i) {
        const QString fileName = m_files->GetFileName(i);
        TMP3Object file;
        if (!file.LoadTagsChecked(fileName, false, false, false, true))
            throw ECddbError(QStringLiteral("The length of \"%1\" cannot be read: %2")
                                 .arg(fileName, file.LastError.isEmpty() ? QStringLiteral("unknown error")
                                                                         : file.LastError));
        const qint64 seconds = file.GetDurationSeconds();
        // Each file counts its length less one second: a shorter one would start the
        // next track no later than itself.
        if (seconds < kMinTrackSeconds)
            throw ECddbError(QStringLiteral("\"%1\" plays for less than %2 seconds, too short for a track "
                                            "of a disc.")
                                 .arg(fileName, QString::number(kMinTrackSeconds)));
        // The sum before the "- 1" is simply the seconds again. A file of 245 seconds adds (240 +
        // 5 - 1) * 75 = 18300 frames, so after the first start at 150 the next is 18450.
        frames += (seconds / 60 * 60 + seconds % 60 - 1) * 75;
        if (frames / 75 > DiscToc::kMaxLengthSeconds)
            throw ECddbError(QStringLiteral("The files play for more than %1 hours together, longer than a "
                                            "disc can be described.")
                                 .arg(DiscToc::kMaxLengthSeconds / 3600));
        toc += QStringLiteral(" %1").arg(frames);
    }
    return toc.trimmed();
}

// ---- reading a disc

QString TCDDBHandler::discArtist(const TCddbDisc &disc) const
{
    // The trim covers a name with only one of its two parts, which would otherwise keep a blank at
    // one end.
    QString artist = disc.Artist;
    if (artist.isEmpty())
        artist = (disc.ArtistName.FirstName + QLatin1Char(' ') + disc.ArtistName.LastName).trimmed();
    return artist;
}

QString TCDDBHandler::numberText(const QString &number) const
{
    // With padding "7" becomes "07"; "12" and an empty text stay as they are.
    return UsePadding && number.size() == 1 ? QLatin1Char('0') + number : number;
}

QString TCDDBHandler::genreName(const QString &id) const
{
    for (const TCddbGenre &genre : m_genres) {
        if (genre.Id == id)
            return genre.Name;
    }
    // An entry's own genre text is its name.
    return id;
}

QString TCDDBHandler::languageName(const QString &id) const
{
    for (const TCddbGenre &language : m_languages) {
        if (language.Id == id)
            return language.Name;
    }
    return id;
}

// Builds the tag texts of one track. The number counts from 1 and must not exceed the disc's track
// count, as the track is dereferenced without a check; both callers see to that.
TCDDBTrackItem TCDDBHandler::trackResult(const TCddbDisc &disc, int number) const
{
    // Matches a CR without an LF behind it, so "a\rb" gets a full line end while an existing CR LF
    // is not doubled.
    static const QRegularExpression loneCR(QStringLiteral("\r(?!\n)"));
    const auto withCRLF = [](QString text) { return text.replace(loneCR, QStringLiteral("\r\n")); };
    const TCddbTrack &track = *disc.Track(number);
    TCDDBTrackItem item;

    const int count = disc.NumberOfTracks();
    item.Track = numberText(QString::number(number));
    if (count != 0)
        item.Track += QLatin1Char('/') + numberText(QString::number(count));
    if (!disc.DiscNumber.isEmpty()) {
        item.CD = numberText(disc.DiscNumber);
        if (!disc.NumberOfDiscs.isEmpty())
            item.CD += QLatin1Char('/') + numberText(disc.NumberOfDiscs);
    }

    // On a compilation these fields come from the track alone, without falling back on the disc:
    // an empty artist stays empty here and is then looked for in the title.
    if (disc.Compilation) {
        item.Artist = track.Artist;
        if (AutoSetSortOrder && !track.ArtistName.SortName.isEmpty())
            item.ArtistSortOrder = track.ArtistName.SortName;
        item.Year = track.Year;
        item.Copyright = track.Copyright;
        if (!track.Notes.isEmpty())
            item.Comment = withCRLF(track.Notes);
        if (!track.GenreId.isEmpty())
            item.Genre = genreName(track.GenreId);
    } else {
        // The service's replacement character stands for a letter it could not
        // convert; it was shown as "ö" and is kept so.
        item.Artist = discArtist(disc).replace(QChar(0xFFFD), QChar(0xF6));
        if (AutoSetSortOrder && !disc.ArtistName.SortName.isEmpty())
            item.ArtistSortOrder = disc.ArtistName.SortName;
        item.Year = disc.Year;
        item.Copyright = disc.Copyright;
        item.Comment = withCRLF(disc.Notes);
        item.Genre = genreName(disc.GenreId);
    }

    item.Album = disc.Title;
    // The service's sort texts for album and title are taken even with AutoSetSortOrder off; the
    // option governs the artist's sort text and the filling of empty ones at the end.
    if (!disc.TitleSecondPart.isEmpty())
        item.AlbumSortOrder = disc.Title + QStringLiteral(", ") + disc.TitleSecondPart;
    item.Title = track.Title;
    if (!track.TitleSortFirst.isEmpty()) {
        item.TitleSortOrder = track.TitleSortFirst;
        if (!track.TitleSortSecond.isEmpty())
            item.TitleSortOrder += QStringLiteral(", ") + track.TitleSortSecond;
    }
    item.Language = disc.LanguageId.isEmpty() ? QString() : languageName(disc.LanguageId);
    item.Lyricist = track.Lyrics;
    item.BPM = track.BPM;

    // "Artist / Title" or "Artist - Title" in the title of a track without artist.
    if (item.Artist.isEmpty()) {
        const qsizetype slash = item.Title.indexOf(QLatin1Char('/'));
        const qsizetype dash = item.Title.indexOf(QLatin1String(" - "));
        // The slash goes first and needs no blanks around it: "One / Two - Three" gives the artist
        // "One" and the title "Two - Three".
        if (slash >= 0) {
            item.Artist = item.Title.left(slash).trimmed();
            item.Title = item.Title.mid(slash + 1).trimmed();
        } else if (dash >= 0) {
            item.Artist = item.Title.left(dash).trimmed();
            item.Title = item.Title.mid(dash + 3).trimmed();
        }
    }
    // The first parenthesised part is the remix; a ")" before it is part of the title.
    const qsizetype open = item.Title.indexOf(QLatin1Char('('));
    // In "Angel (Live)" the parentheses are at 6 and 11: four characters from 7 on make the remix
    // "Live", and removing six from 6 on leaves "Angel" after the trim.
    const qsizetype close = open < 0 ? -1 : item.Title.indexOf(QLatin1Char(')'), open + 1);
    if (open >= 0 && close > open) {
        item.Remix = item.Title.mid(open + 1, close - open - 1);
        item.Title = item.Title.remove(open, close - open + 1).trimmed();
    }

    // Has to follow the splitting of the title, so that the sort texts are filled from the final
    // artist and from the title without its remix.
    if (AutoSetSortOrder) {
        if (item.ArtistSortOrder.isEmpty())
            item.ArtistSortOrder = item.Artist;
        if (item.TitleSortOrder.isEmpty())
            item.TitleSortOrder = item.Title;
        if (item.AlbumSortOrder.isEmpty())
            item.AlbumSortOrder = item.Album;
    }
    return item;
}

// Appends one result per track of the disc, however many files there are; a differing count is
// only reported. A caller that pairs results with files has to allow for lists of different
// length.
void TCDDBHandler::readDisc(const TCddbDisc &disc, bool warnOnCountMismatch)
{
    m_currentDisc = disc;
    if (warnOnCountMismatch && fileCount() != disc.NumberOfTracks()) {
        const QString format = cddbText(
            4, "The disc has %d tracks, but %d files were given. The results are given in the disc's order.");
        m_prompts->ShowInformation(m_owner, FormatLogText(format, {disc.NumberOfTracks(), fileCount()}));
    }
    m_discTitle = disc.Title;
    m_discArtist = discArtist(disc);
    for (int n = 1; n <= disc.NumberOfTracks(); ++n)
        m_results.append(trackResult(disc, n));
}

// ---- each file's own disc

void TCDDBHandler::addPlaceholder()
{
    // Album is the only field set, so a result without a disc can be told by comparing it with
    // PlaceholderAlbum.
    TCDDBTrackItem item;
    item.Album = PlaceholderAlbum();
    m_results.append(item);
}

void TCDDBHandler::lookupFiles()
{
    for (int i = 0; i < fileCount(); ++i) {
        // Called before the work on the file, with its index counted from 0.
        if (OnFileProgress)
            OnFileProgress(i);
        const QString fileName = m_files->GetFileName(i);
        try {
            int trackHint = 0;
            std::optional<TCddbDisc> disc = m_control->LookupFile(fileName, 0, trackHint);
            if (!disc) {
                // No single disc was found for the file, so the user chooses among the client's
                // candidates.
                const std::optional<TCddbDisc> chosen = m_control->ChooseDisc(m_control->GetCandidateDiscs());
                // Every file keeps its own result, so that the results stay in the
                // files' order: a file without a disc gets the placeholder.
                if (!chosen || (chosen->Category.isEmpty() && chosen->DiscId.isEmpty())) {
                    addPlaceholder();
                    continue;
                }
                disc = m_control->GetFullDisc(*chosen, 0);
            }
            matchFile(fileName, *disc, trackHint);
        } catch (const std::exception &e) {
            // One failing file does not end the run. matchFile appends its result as the last
            // step, so if it threw, nothing was added and the placeholder is this file's only
            // entry.
            Log(QStringLiteral("CDDB: %1: %2").arg(fileName, errorText(e)), LogLevel::Error);
            m_prompts->ShowInformation(m_owner, QStringLiteral("CDDB Wizard: ") + errorText(e));
            addPlaceholder();
        }
    }
}

// Returns the first track, in the disc's order, whose title key occurs anywhere in the file name,
// or 0. For "Going Home.mp3" a track 2 named "Go" therefore comes before a track 5 named "Going
// Home".
int TCDDBHandler::trackByTitleInName(const TCddbDisc &disc, const QString &fileName, bool lowerCase)
{
    const QString name =
        lowerCase ? QFileInfo(fileName).fileName().toLower() : QFileInfo(fileName).fileName().toUpper();
    for (int n = 1; n <= disc.NumberOfTracks(); ++n) {
        const QString key = titleKey(disc.Track(n)->Title, lowerCase);
        // A title such as "07 -" leaves an empty key, which every name contains; without this test
        // it would match any file.
        if (!key.isEmpty() && name.contains(key))
            return n;
    }
    return 0;
}

// The tag's track position decides if there is one, then an equal title, then the title in the
// file name. The number is not checked against the disc; matchFile does that. An unreadable tag
// throws, and lookupFiles turns that into a placeholder.
int TCDDBHandler::trackFromFileTag(const TCddbDisc &disc, const QString &fileName)
{
    TCddbID3Tag tag;
    if (!m_control->LoadFileTag(fileName, tag))
        throw ECddbError(QStringLiteral("The file's tag cannot be read: %1").arg(fileName));
    if (!tag.TrackPosition.isEmpty()) {
        bool ok = false;
        const qsizetype slash = tag.TrackPosition.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            // "3/12" gives 3, and "x/12" gives 0, which leads matchFile to the list of tracks.
            // Without a slash an unreadable position gives 1 instead.
            const int number = tag.TrackPosition.left(slash).trimmed().toInt(&ok);
            return ok ? number : 0;
        }
        const int number = tag.TrackPosition.trimmed().toInt(&ok);
        return ok ? number : 1;
    }
    if (!tag.Title.isEmpty()) {
        const QString title = tag.Title.toLower().trimmed();
        for (int n = 1; n <= disc.NumberOfTracks(); ++n) {
            if (disc.Track(n)->Title.toLower().trimmed() == title)
                return n;
        }
    }
    return trackByTitleInName(disc, fileName, true);
}

// Tries the client's hint, the titles in the file name, the user's number and, if that is 0, the
// file's tag; a number outside the disc leads to a choice from the track list. On every way that
// does not throw, exactly one result is appended, which keeps the results in step with the files.
void TCDDBHandler::matchFile(const QString &fileName, const TCddbDisc &disc, int trackHint)
{
    m_currentDisc = disc;
    m_discTitle = disc.Title;
    m_discArtist = discArtist(disc);
    const int count = disc.NumberOfTracks();

    int number = trackHint;
    if (number == 0)
        number = trackByTitleInName(disc, fileName, false);
    if (number == 0) {
        QString answer;
        const QString prompt = FormatLogText(
            cddbText(6, "The file could not be matched to one of the disc's %d tracks. Enter its track "
                        "number, or 0 to take it from the file's tag:"),
            {count});
        if (!m_prompts->AskTrackNumber(m_owner, cddbText(5, "Track Number"), prompt, answer)) {
            // Cancelled: the file gets no track rather than the first one.
            addPlaceholder();
            return;
        }
        bool ok = false;
        number = answer.trimmed().toInt(&ok);
        // An answer that is no number means track 1; only a typed 0 leads to the tag.
        if (!ok)
            number = 1;
        if (ok && number == 0)
            number = trackFromFileTag(disc, fileName);
    }
    if (number < 1 || number > count) {
        QStringList titles;
        for (int n = 1; n <= count; ++n)
            titles.append(disc.Track(n)->Title);
        // The position counts from 0, track numbers from 1. A position outside the list, such as
        // -1, becomes 0 and ends in the placeholder.
        const int position = m_prompts->SelectTrack(m_owner, disc.Title, fileName, titles);
        number = position >= 0 && position < count ? position + 1 : 0;
    }
    if (number < 1 || number > count) {
        addPlaceholder();
        return;
    }
    TCDDBTrackItem item = trackResult(disc, number);
    // The number fields are bytes: without the limit a count of 300 would wrap to 44. They are
    // filled only here; results from readDisc carry their numbers in the Track and CD texts.
    item.TrackNumber = quint8(qMin(number, 255));
    item.NumberOfTracks = quint8(qMin(count, 255));
    item.DiscNumber = numberByte(disc.DiscNumber);
    item.NumberOfDiscs = numberByte(disc.NumberOfDiscs);
    m_results.append(item);
}

// ---- detector

bool TCDDBDetector::IsInstalled()
{
    // Judged by the client's profile key of the current user alone; the client itself is not
    // started or asked.
    RegistryKey key(RegistryHive::CurrentUser, true);
    return key.openKeyReadOnly(QString::fromLatin1(TCddbControl::kProfileKey));
}
