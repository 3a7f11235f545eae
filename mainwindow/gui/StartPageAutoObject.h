#pragma once

#include "mainwindow/core/StartPageCalls.h"

#include <QString>

#include <functional>
#include <stdexcept>

class IMainForm;
class TZelvarDataModule;

// What the welcome page asks of the main window beyond IMainForm. The main window
// hands these in (StartPageCallsOf); an operation left unset fails with a message.
struct TStartPageMainWindowCalls {
    std::function<void()> RunAddToDatabaseAssistant;
    // The values as a page passes them ("[Untitled Artist]" and the like included).
    std::function<void(const QString &artist)> BrowseArtistInDatabase;
    std::function<void(const QString &album)> BrowseAlbumInDatabase;
    std::function<void(const QString &genre)> BrowseGenreInDatabase;
    std::function<void(const QString &year)> BrowseYearInDatabase;
    // 0 album view, 1 custom view, 2 search.
    std::function<void(int kind)> OpenDatabaseSubView;
};

// The calls of a main window that has these operations under their own names.
template <typename MainForm> TStartPageMainWindowCalls StartPageCallsOf(MainForm *form)
{
    TStartPageMainWindowCalls calls;
    calls.RunAddToDatabaseAssistant = [form] { form->RunAddToDatabaseAssistant(); };
    calls.BrowseArtistInDatabase = [form](const QString &v) { form->BrowseArtistInDatabase(v); };
    calls.BrowseAlbumInDatabase = [form](const QString &v) { form->BrowseAlbumInDatabase(v); };
    calls.BrowseGenreInDatabase = [form](const QString &v) { form->BrowseGenreInDatabase(v); };
    calls.BrowseYearInDatabase = [form](const QString &v) { form->BrowseYearInDatabase(v); };
    calls.OpenDatabaseSubView = [form](int kind) { form->OpenDatabaseSubView(kind); };
    return calls;
}

// The player as PlayFileFromOffset uses it; by default the global object's link.
// Failures throw.
class IStartPagePlayer {
public:
    virtual ~IStartPagePlayer() = default;
    virtual bool IsConnected() = 0;
    virtual QString PlayingFileName() = 0;
    virtual void PlayFileInAutoPlaylist(const QString &fileName) = 0;
    virtual void WaitForPlayer() = 0;
    // position in milliseconds; waits until the player plays fileName.
    virtual void JumpToPosition(int position, const QString &fileName) = 0;
};

// A call a page made that cannot be carried out: an unknown member, arguments that
// do not fit, or an operation that is not there.
class EStartPageCall : public std::runtime_error {
public:
    explicit EStartPageCall(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The object the program's embedded pages call: library figures and top-10
// tables, view switches (as events), browsing the library by one value, help,
// the quick tips and playing a file from a position. It keeps no state of its
// own (the tip index is the global object's), so every page gets a new one.
// Members throw on failure; the page's view journals and shows what they throw.
class TStartPageAutoObject {
public:
    // mainForm may be null: the figures then fail with a message.
    TStartPageAutoObject(IMainForm *mainForm, TStartPageMainWindowCalls calls);

    // Replaces the player (not owned); null puts the global object's link back.
    void SetPlayer(IStartPagePlayer *player) { m_player = player; }

    // By exact text: "AFE" event 58, "DBE" 59, "TUTORIAL" 52, "HELP" 54, "DBSTAT"
    // 55, "BACKUP" 56, "STARTWORKING_AFE" 60, "STARTWORKING_DBE" 61, "ADD_DB" the
    // add-to-database assistant; anything else nothing.
    void BrowseToView(const QString &view);
    QString NumberOfDBRecords();
    QString NumberOfDBLibraries();
    QString NumberOfDBVolumes();
    QString NumberOfGenres();
    QString NumberOfArtists();
    QString NumberOfAlbums();
    QString NumberOfTitles();
    QString MinYear();
    QString MaxYear();
    // HTML table rows with links back into this object; colour is the odd rows'.
    QString Top10Artists(const QString &colour);
    QString Top10Genres(const QString &colour);
    QString Top10Albums(const QString &colour);
    QString TopYears(const QString &colour);
    // The rows the last TopYears wrote; "0" before any.
    QString GetNumYears();
    QString NumberOfMixedTracks();
    void BrowseArtist(const QString &artist);
    void BrowseAlbum(const QString &album);
    void BrowseGenre(const QString &genre);
    void BrowseYear(const QString &year);
    void ShowHelpTopic(const QString &url);
    // The low byte: 0 album view, 1 custom view, 2 search.
    void OpenDBEInView(int view);
    // A random tip; the next and the previous one, round the 29.
    QString InitializeTOD();
    QString NextTOD();
    QString PrevTOD();
    // Plays the file (or, when it does not exist, the MPEG analyzer's current file)
    // from the position in seconds.
    void PlayFileFromOffset(const QString &fileName, int seconds);

    // ---- the pages' way in
    enum class TResultKind {
        None, // the member gives nothing
        Text, // plain text, escaped before it is shown
        Rows, // HTML of our own, shown as it is
        Tip,  // plain text; a link to it shows the page again with the new tip
    };
    // The kind of a member's result; nullopt for a name that is not a member
    // (exact, case-sensitive).
    static std::optional<TResultKind> ResultKind(const QString &member);
    // Whether the call names a member with as many arguments as it takes.
    static bool Accepts(const TExternalCall &call);
    // Runs the call and gives the member's result (empty for members without one).
    // EStartPageCall for a call it does not accept or an argument of the wrong
    // kind; a member's own failure passes on as it is.
    QString Invoke(const TExternalCall &call);

private:
    TZelvarDataModule &library();
    QString rows(void (TZelvarDataModule::*table)(const QString &, QString &), const QString &colour);
    // Runs one of the main window's operations; EStartPageCall when it is not set.
    template <typename F, typename... Args>
    static void call(const F &operation, const char *name, Args... args);
    QString tip();

    IMainForm *m_mainForm;
    TStartPageMainWindowCalls m_calls;
    IStartPagePlayer *m_player = nullptr;
};
