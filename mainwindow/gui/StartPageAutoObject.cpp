/*
 * Answers calls that name a member as text. Invoke checks the name and the argument count against
 * a table, whose function converts the arguments and calls the method of that name. The methods
 * read figures and HTML rows from the library database, broadcast events, run callbacks of the
 * main window, step through the tips or drive the player. A missing callback, a closed library or
 * an unusable argument is reported by throwing EStartPageCall.
 */
#include "StartPageAutoObject.h"

#include "IMainForm.h"

#include "database/core/DataModuleZelvar.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/ZvGlobal.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <limits>

namespace {

// Tip indexes run from 0 to 28, and the matching texts are numbered 1 to 29.
constexpr int kTipCount = 29;

using Kind = TStartPageAutoObject::TResultKind;
using Arguments = QVariantList;

// The global object's link to the player.
class TLinkPlayer : public IStartPagePlayer {
public:
    // The two queries put up with a missing link and answer false or an empty name; the commands
    // below go through need and throw instead.
    bool IsConnected() override { return link() && link()->IsConnected(); }
    QString PlayingFileName() override { return link() ? link()->GetPlayingFileName() : QString(); }
    void PlayFileInAutoPlaylist(const QString &fileName) override { need().PlayFileInAutoPlaylist(fileName); }
    void WaitForPlayer() override
    {
        // Turned into an exception so that PlayFileFromOffset does not go on to jump in a player
        // that is not there.
        if (!need().WaitForPlayer())
            throw EPlayerLinkError(QStringLiteral("The player did not start."));
    }
    void JumpToPosition(int position, const QString &fileName) override
    {
        need().PlayerJumpToPosition(position, fileName);
    }

private:
    static TPlayerLink *link()
    {
        TZvGlobal *global = ZvGlobal();
        // Looked up for each use rather than kept. The cast gives null both for no link and for an
        // object of another type.
        return global ? dynamic_cast<TPlayerLink *>(global->PlayerLink()) : nullptr;
    }
    static TPlayerLink &need()
    {
        if (TPlayerLink *found = link())
            return *found;
        throw EPlayerLinkError(QStringLiteral("There is no link to the player."));
    }
};

// A string passes unchanged; any other value goes through a whole number, so the number 1990
// becomes "1990" and true becomes "1". The index must exist, which the argument count check in
// Accepts ensures.
QString text(const Arguments &args, int i)
{
    const QVariant &value = args.at(i);
    return value.typeId() == QMetaType::QString ? value.toString() : QString::number(value.toLongLong());
}

// Numeric strings are accepted, so "12" gives 12. Text such as "abc" and values beyond the int
// range, such as 3000000000, throw rather than being cut down.
int whole(const Arguments &args, int i)
{
    bool ok = false;
    const qint64 value = args.at(i).toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EStartPageCall(QStringLiteral("'%1' is not a valid integer value").arg(args.at(i).toString()));
    return int(value);
}

// One callable member. The arity is the exact argument count, and run may index its arguments only
// because Accepts has compared the two.
struct TMember {
    const char *name;
    Kind kind;
    int arity;
    QString (*run)(TStartPageAutoObject &object, const Arguments &args);
};

// clang-format off
#define ZV_ACTION(name, call) {#name, Kind::None, 0, [](TStartPageAutoObject &o, const Arguments &) { o.call; return QString(); }}
// The call expression is pasted into the lambda, so table entries refer to the argument list by
// the lambda's parameter name, a. Actions return an empty string, and Kind::None marks that there
// is no result.
#define ZV_ACTION_1(name, call) {#name, Kind::None, 1, [](TStartPageAutoObject &o, const Arguments &a) { o.call; return QString(); }}
// The one name becomes both the text to look up and the method to call, so the two cannot drift
// apart.
#define ZV_RESULT(name, kind) {#name, kind, 0, [](TStartPageAutoObject &o, const Arguments &) { return o.name(); }}
#define ZV_RESULT_1(name, kind) {#name, kind, 1, [](TStartPageAutoObject &o, const Arguments &a) { return o.name(text(a, 0)); }}
// The size has to follow the list: too many entries do not compile, while too few would leave one
// without a name or function.
const std::array<TMember, 26> kMembers = {{
    ZV_ACTION_1(BrowseToView, BrowseToView(text(a, 0))),
    ZV_RESULT(NumberOfDBRecords, Kind::Text),
    ZV_RESULT(NumberOfDBLibraries, Kind::Text),
    ZV_RESULT(NumberOfDBVolumes, Kind::Text),
    ZV_RESULT(NumberOfGenres, Kind::Text),
    ZV_RESULT(NumberOfArtists, Kind::Text),
    ZV_RESULT(NumberOfAlbums, Kind::Text),
    ZV_RESULT(NumberOfTitles, Kind::Text),
    ZV_RESULT(MinYear, Kind::Text),
    ZV_RESULT(MaxYear, Kind::Text),
    ZV_RESULT_1(Top10Artists, Kind::Rows),
    ZV_RESULT_1(Top10Genres, Kind::Rows),
    ZV_RESULT_1(Top10Albums, Kind::Rows),
    ZV_RESULT_1(TopYears, Kind::Rows),
    ZV_RESULT(GetNumYears, Kind::Text),
    ZV_RESULT(NumberOfMixedTracks, Kind::Text),
    ZV_ACTION_1(BrowseArtist, BrowseArtist(text(a, 0))),
    ZV_ACTION_1(BrowseAlbum, BrowseAlbum(text(a, 0))),
    ZV_ACTION_1(BrowseGenre, BrowseGenre(text(a, 0))),
    ZV_ACTION_1(BrowseYear, BrowseYear(text(a, 0))),
    ZV_ACTION_1(ShowHelpTopic, ShowHelpTopic(text(a, 0))),
    ZV_ACTION_1(OpenDBEInView, OpenDBEInView(whole(a, 0))),
    ZV_RESULT(InitializeTOD, Kind::Tip),
    ZV_RESULT(NextTOD, Kind::Tip),
    ZV_RESULT(PrevTOD, Kind::Tip),
    {"PlayFileFromOffset", Kind::None, 2, [](TStartPageAutoObject &o, const Arguments &a) {
        // Written out by hand because it takes two arguments, which the macros do not cover.
        o.PlayFileFromOffset(text(a, 0), whole(a, 1));
        return QString();
    }},
}};
#undef ZV_ACTION
#undef ZV_ACTION_1
#undef ZV_RESULT
#undef ZV_RESULT_1
// clang-format on

const TMember *findMember(const QString &name)
{
    // The comparison is exact, including upper and lower case.
    for (const TMember &member : kMembers)
        if (name == QLatin1String(member.name))
            return &member;
    return nullptr;
}

struct TViewCommand {
    const char *view;
    quint8 event;
};

// Views that are opened by broadcasting an event. ADD_DB is not among them because it runs a
// callback, so BrowseToView handles it first.
const TViewCommand kViewCommands[] = {
    {"AFE", ZvEvent::WelcomeFileExplorer},
    {"DBE", ZvEvent::WelcomeDatabaseExplorer},
    {"TUTORIAL", ZvEvent::WelcomeTutorial},
    {"HELP", ZvEvent::WelcomeHelp},
    {"DBSTAT", ZvEvent::WelcomeDatabaseStatistics},
    {"BACKUP", ZvEvent::WelcomeBackup},
    {"STARTWORKING_AFE", ZvEvent::WelcomeStartWorkingExplorer},
    {"STARTWORKING_DBE", ZvEvent::WelcomeStartWorkingDatabase},
};

} // namespace

// The main form may be null; library and ShowHelpTopic test for that and throw.
TStartPageAutoObject::TStartPageAutoObject(IMainForm *mainForm, TStartPageMainWindowCalls calls)
    : m_mainForm(mainForm), m_calls(std::move(calls))
{
}

template <typename F, typename... Args>
void TStartPageAutoObject::call(const F &operation, const char *name, Args... args)
{
    // An unset callback becomes an error that names it; the name serves only this message.
    if (!operation)
        throw EStartPageCall(QStringLiteral("%1 is not available.").arg(QLatin1String(name)));
    operation(args...);
}

TZelvarDataModule &TStartPageAutoObject::library()
{
    // Asked for on each call, so a database opened or closed in the meantime is noticed. No main
    // form and no module give the same error.
    TZelvarDataModule *module = m_mainForm ? m_mainForm->GetMainDataModule() : nullptr;
    if (!module)
        throw EStartPageCall(QStringLiteral("The library database is not open."));
    return *module;
}

void TStartPageAutoObject::BrowseToView(const QString &view)
{
    if (view == QLatin1String("ADD_DB")) {
        call(m_calls.RunAddToDatabaseAssistant, "RunAddToDatabaseAssistant");
        return;
    }
    // A view that is not in the table ends the loop without any effect or error.
    for (const TViewCommand &command : kViewCommands) {
        if (view == QLatin1String(command.view)) {
            EventManager().Broadcast(command.event);
            return;
        }
    }
}

QString TStartPageAutoObject::NumberOfDBRecords()
{
    return QString::number(library().GetFileCount());
}

QString TStartPageAutoObject::NumberOfDBLibraries()
{
    return QString::number(library().CountLibraries());
}

QString TStartPageAutoObject::NumberOfDBVolumes()
{
    return QString::number(library().CountVolumes());
}

QString TStartPageAutoObject::NumberOfGenres()
{
    return QString::number(library().CountGenres());
}

QString TStartPageAutoObject::NumberOfArtists()
{
    return QString::number(library().CountArtists());
}

QString TStartPageAutoObject::NumberOfAlbums()
{
    return QString::number(library().CountAlbums());
}

QString TStartPageAutoObject::NumberOfTitles()
{
    return QString::number(library().CountTitles());
}

QString TStartPageAutoObject::MinYear()
{
    return QString::number(library().GetOldestRecordingYear());
}

QString TStartPageAutoObject::MaxYear()
{
    return QString::number(library().GetNewestRecordingYear());
}

// The four top lists differ only in the database method, passed here as a member pointer, which
// writes its result into html.
QString TStartPageAutoObject::rows(void (TZelvarDataModule::*table)(const QString &, QString &),
                                   const QString &colour)
{
    QString html;
    (library().*table)(colour, html);
    return html;
}

QString TStartPageAutoObject::Top10Artists(const QString &colour)
{
    return rows(&TZelvarDataModule::GetTopArtistsHtml, colour);
}

QString TStartPageAutoObject::Top10Genres(const QString &colour)
{
    return rows(&TZelvarDataModule::GetTopGenresHtml, colour);
}

QString TStartPageAutoObject::Top10Albums(const QString &colour)
{
    return rows(&TZelvarDataModule::GetTopAlbumsHtml, colour);
}

QString TStartPageAutoObject::TopYears(const QString &colour)
{
    return rows(&TZelvarDataModule::GetTopYearsHtml, colour);
}

QString TStartPageAutoObject::GetNumYears()
{
    // Already text, unlike the other counts, so it needs no conversion.
    return library().GetTopYearsRowCount();
}

QString TStartPageAutoObject::NumberOfMixedTracks()
{
    return QString::number(library().CountFilesWithSubtracks());
}

void TStartPageAutoObject::BrowseArtist(const QString &artist)
{
    call(m_calls.BrowseArtistInDatabase, "BrowseArtistInDatabase", artist);
}

void TStartPageAutoObject::BrowseAlbum(const QString &album)
{
    call(m_calls.BrowseAlbumInDatabase, "BrowseAlbumInDatabase", album);
}

void TStartPageAutoObject::BrowseGenre(const QString &genre)
{
    call(m_calls.BrowseGenreInDatabase, "BrowseGenreInDatabase", genre);
}

void TStartPageAutoObject::BrowseYear(const QString &year)
{
    call(m_calls.BrowseYearInDatabase, "BrowseYearInDatabase", year);
}

void TStartPageAutoObject::ShowHelpTopic(const QString &url)
{
    if (!m_mainForm)
        throw EStartPageCall(QStringLiteral("There is no main window."));
    m_mainForm->ShowHelpTopic(url);
}

void TStartPageAutoObject::OpenDBEInView(int view)
{
    // Only the low byte is passed on: 258 becomes 2 and -1 becomes 255.
    call(m_calls.OpenDatabaseSubView, "OpenDatabaseSubView", view & 0xFF);
}

QString TStartPageAutoObject::tip()
{
    TZvGlobal *global = ZvGlobal();
    const int index = global ? global->TipIndex() : 0;
    // The texts are numbered from 1, so index 0 reads text 1. Without the global object the first
    // tip is shown.
    return TTranslationEngine::Create()->GetText(QStringLiteral("Quick Tips"), index + 1);
}

QString TStartPageAutoObject::InitializeTOD()
{
    if (TZvGlobal *global = ZvGlobal())
        global->SetTipIndex(int(QRandomGenerator::global()->bounded(1234)) % kTipCount);
    return tip();
}

QString TStartPageAutoObject::NextTOD()
{
    if (TZvGlobal *global = ZvGlobal())
        global->SetTipIndex((global->TipIndex() + 1) % kTipCount);
    return tip();
}

QString TStartPageAutoObject::PrevTOD()
{
    if (TZvGlobal *global = ZvGlobal()) {
        const int index = global->TipIndex() - 1;
        // The step below 0 is caught by a test because -1 % 29 is -1 in C++; index 0 goes to 28.
        global->SetTipIndex(index < 0 ? kTipCount - 1 : index);
    }
    return tip();
}

void TStartPageAutoObject::PlayFileFromOffset(const QString &fileName, int seconds)
{
    TZvGlobal *global = ZvGlobal();
    if (!global)
        throw EStartPageCall(QStringLiteral("The player is not available."));
    // Seconds become milliseconds in 64 bits, so the product cannot overflow before the check:
    // 2147483 still fits an int, 2147484 is refused.
    const qint64 position = qint64(seconds) * 1000;
    if (position < std::numeric_limits<int>::min() || position > std::numeric_limits<int>::max())
        throw EStartPageCall(QStringLiteral("The position %1 is out of range.").arg(seconds));
    // If the requested file does not exist, the global object's fallback file is played; only when
    // that is empty too does the call fail.
    const QString file = QFileInfo(fileName).isFile() ? fileName : global->FallbackPlayFile();
    if (file.isEmpty())
        throw EStartPageCall(QStringLiteral("The file \"%1\" does not exist.").arg(fileName));

    // Lives in this scope because the reference below may point to it; a player held in m_player
    // takes precedence.
    TLinkPlayer linkPlayer;
    IStartPagePlayer &player = m_player ? *m_player : linkPlayer;
    global->SetBusy(true);
    try {
        // A file that is already playing is not started again, only moved to the new position.
        if (!player.IsConnected() || player.PlayingFileName() != file) {
            player.PlayFileInAutoPlaylist(file);
            // The jump must wait until the player is there to receive it.
            player.WaitForPlayer();
        }
        player.JumpToPosition(int(position), file);
    } catch (...) {
        // The busy state must also end when a player call throws; the error then goes on to the
        // caller.
        global->SetBusy(false);
        throw;
    }
    global->SetBusy(false);
}

std::optional<TStartPageAutoObject::TResultKind> TStartPageAutoObject::ResultKind(const QString &member)
{
    // Tells a caller what sort of result to expect without running the member; an unknown name
    // gives no value.
    if (const TMember *found = findMember(member))
        return found->kind;
    return std::nullopt;
}

bool TStartPageAutoObject::Accepts(const TExternalCall &call)
{
    const TMember *member = findMember(call.Member);
    // The argument count must match exactly; extra arguments are refused as well as missing ones.
    return member && call.Arguments.size() == member->arity;
}

QString TStartPageAutoObject::Invoke(const TExternalCall &call)
{
    if (!Accepts(call))
        throw EStartPageCall(QStringLiteral("%1 with %2 argument(s) is not a member of the page's object.")
                                 .arg(call.Member, QString::number(call.Arguments.size())));
    // The lookup cannot give null here, because Accepts has just found the same name.
    return findMember(call.Member)->run(*this, call.Arguments);
}
