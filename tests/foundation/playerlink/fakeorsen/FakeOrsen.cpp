// A stand-in player for the link's tests: implements the whole bus contract,
// remembers every call it gets, and offers a control object (/Test) through
// which a test makes it call its clients back, release its name or quit.
#include "foundation/core/PlayerLinkContract.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>

#include <signal.h>

namespace {

// Joins the values with a bar and no escaping: "/c", "Z" and true give "/c|Z|true". An empty list
// gives an empty text.
QString joined(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts << v.toString();
    return parts.join(QLatin1Char('|'));
}

// One registered bus client. notify() addresses it by service and path; busy decides whether it is
// passed over when progress is announced.
struct Client {
    QString service, path, name;
    bool busy = false;
};

// Answers the contract from plain fields that Control changes from outside, so a test sets the
// state first and then lets the link ask. Many commands are only logged; the few that change state
// are Pause, Stop, StopAndStore, ResumeStopped, the volume, playlist and client calls. A failure
// is reported by throwing EOrsenPlayerFailure.
class FakePlayer : public IOrsenPlayerService {
public:
    QStringList calls;
    QList<Client> clients;
    // The colon and the trailing blank belong to the value: Pause compares against exactly
    // "Playing: ", so a mode set without them counts as not playing.
    QString mode = QStringLiteral("Stopped: ");
    QString playing;
    QString activePlaylist;
    // Files added to the active playlist since SetActivePlaylistByNameEx last emptied it;
    // PlayLastEntryInInternalList takes the file to play from its end.
    QStringList lastAdded;
    int volume = 200;
    bool useClientPlaylist = false;
    // When false, GetItemInfo throws instead of answering.
    bool hasCurrentEntry = true;
    // Number of coming JumpToPosition calls that fail. With 2, the first two throw and the third
    // succeeds.
    int failJumps = 0;
    bool clientUpdates = true;
    bool failClientUpdates = false;

    void log(const QString &member, const QVariantList &args = {})
    {
        // Without arguments the entry is the bare member name; otherwise they follow in brackets,
        // as in "JumpToPosition(3)" or "AddFileToPlaylist(list|file)". Tests compare these texts,
        // so a changed format changes what they must expect.
        calls << (args.isEmpty() ? member : member + QLatin1Char('(') + joined(args) + QLatin1Char(')'));
    }

    int RegisterClient(const QString &service, const QString &path, const QString &name, bool use) override
    {
        // The service is left out of the entry, so the text is the same whichever bus connection
        // the client comes from. Clients() shows it instead.
        log(QStringLiteral("RegisterClient"), {path, name, use});
        clients.append({service, path, name, false});
        useClientPlaylist = use;
        // The id is the position in the list: the first client gets 0, the second 1.
        return int(clients.size()) - 1;
    }
    void Play(const QString &f, int t) override { log(QStringLiteral("Play"), {f, t}); }
    void Pause() override
    {
        log(QStringLiteral("Pause"));
        // A toggle with two outcomes: "Playing: " becomes "Paused: ", and whatever else was set,
        // stopped included, becomes "Playing: ".
        mode = mode == QLatin1String("Playing: ") ? QStringLiteral("Paused: ") : QStringLiteral("Playing: ");
    }
    void Stop() override
    {
        log(QStringLiteral("Stop"));
        mode = QStringLiteral("Stopped: ");
    }
    QString PlayingFilename() override
    {
        log(QStringLiteral("PlayingFilename"));
        return playing;
    }
    int Volume() override
    {
        log(QStringLiteral("Volume"));
        return volume;
    }
    void SetVolume(int v) override
    {
        log(QStringLiteral("SetVolume"), {v});
        // Kept within 0 to 255, while the log entry above holds the number as it was asked for:
        // 300 is logged as 300 and stored as 255.
        volume = qBound(0, v, 255);
    }
    // Leaves no log entry, like several other plain answers below, so Calls() cannot show that it
    // was asked.
    bool UseClientPlaylist() override { return useClientPlaylist; }
    void SetUseClientPlaylist(bool v) override { useClientPlaylist = v; }
    QString AddItemToInternalPlaylist(const QString &f, const QString &, const QString &, const QString &,
                                      const QString &, int, const QString &, const QString &, const QString &,
                                      const QString &, const QString &, int, const QString &, const QString &,
                                      int) override
    {
        log(QStringLiteral("AddItemToInternalPlaylist"), {f});
        // Each call returns this same id, so it cannot tell two entries apart. The file is logged
        // but not put into lastAdded.
        return QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    }
    int AddPlaylist(const QString &n, const QString &, const QString &, bool, const QString &) override
    {
        log(QStringLiteral("AddPlaylist"), {n});
        return 0;
    }
    int PlaylistCount() override { return 1; }
    QString PlaylistName(int i) override
    {
        // One playlist exists, as PlaylistCount says, so index 0 is the only valid one.
        // GetPlaylistIndex is the reverse: 0 for the active name and -1 for others.
        if (i != 0)
            throw EOrsenPlayerFailure(QStringLiteral("List index out of bounds (%1)").arg(i));
        return activePlaylist;
    }
    void Next() override { log(QStringLiteral("Next")); }
    void Previous() override { log(QStringLiteral("Previous")); }
    void SetCurrentEntryAndPlay(const QString &id) override
    {
        log(QStringLiteral("SetCurrentEntryAndPlay"), {id});
    }
    void SetActivePlaylist(const QString &n, const QString &i) override
    {
        // Only logged: the active playlist changes through SetActivePlaylistByNameEx, not here.
        log(QStringLiteral("SetActivePlaylist"), {n, i});
    }
    void UnregisterClient(int id) override
    {
        log(QStringLiteral("UnregisterClient"), {id});
        // The call is logged before the check, so a refused id still shows up in Calls(). Removing
        // an entry moves the later clients down by one position.
        if (id < 0 || id >= clients.size())
            throw EOrsenPlayerFailure(QStringLiteral("List index out of bounds (%1)").arg(id));
        clients.removeAt(id);
    }
    void AddItemToPlaylist(const QString &p, const QString &f, const QString &, const QString &,
                           const QString &, const QString &, int, const QString &, const QString &,
                           const QString &, int, const QString &, const QString &, int, bool, bool) override
    {
        log(QStringLiteral("AddItemToPlaylist"), {p, f});
    }
    void PlayLastEntryInInternalList(const QString &n) override
    {
        log(QStringLiteral("PlayLastEntryInInternalList"), {n});
        // The name is logged but does not choose the list. With nothing added since the playlist
        // was activated, the playing file and the mode stay as they were.
        if (!lastAdded.isEmpty()) {
            playing = lastAdded.constLast();
            mode = QStringLiteral("Playing: ");
        }
    }
    void ReInitActivePlaylist() override { log(QStringLiteral("ReInitActivePlaylist")); }
    QString GetNextItems() override { return QString(); }
    QString GetPreviousItems() override { return QString(); }
    ItemInfo GetItemInfo(const QString &guid) override
    {
        log(QStringLiteral("GetItemInfo"), {guid});
        if (!hasCurrentEntry)
            throw EOrsenPlayerFailure(QStringLiteral("No current entry"));
        // The id is only logged; the answer describes the playing file with fixed artist and title
        // texts, whichever entry was asked for.
        return {playing, QStringLiteral("Fake Artist"), QStringLiteral("Fake Title"), 1000, 3, QString()};
    }
    uint GetTimeAsCardinal() override { return 0; }
    void SkipBackWards() override { log(QStringLiteral("SkipBackWards")); }
    void SkipForwards() override { log(QStringLiteral("SkipForwards")); }
    void PlayItemByID(const QString &id) override { log(QStringLiteral("PlayItemByID"), {id}); }
    QString GetPlayerMode() override
    {
        log(QStringLiteral("GetPlayerMode"));
        return mode;
    }
    void RefreshSelectedPlaylist() override {}
    void EnqueueToActivePlaylist(const QString &f) override
    {
        log(QStringLiteral("EnqueueToActivePlaylist"), {f});
    }
    void AddFileToPlaylist(const QString &p, const QString &f) override
    {
        log(QStringLiteral("AddFileToPlaylist"), {p, f});
        // Files for another playlist are logged but not kept, so the playlist has to be activated
        // before its files are added.
        if (p == activePlaylist)
            lastAdded << f;
    }
    QString ActivePlaylistName() override
    {
        log(QStringLiteral("ActivePlaylistName"));
        return activePlaylist;
    }
    int GetPlaylistLockState(const QString &) override { return 0; }
    void StopAndStore() override
    {
        log(QStringLiteral("StopAndStore"));
        mode = QStringLiteral("Stopped: ");
    }
    void ResumeStopped() override
    {
        log(QStringLiteral("ResumeStopped"));
        mode = QStringLiteral("Playing: ");
    }
    void JumpToPosition(int p) override
    {
        log(QStringLiteral("JumpToPosition"), {p});
        // Counts down with each refused jump, so a test can check that the link tries again after
        // a known number of failures.
        if (failJumps > 0) {
            --failJumps;
            throw EOrsenPlayerFailure(QStringLiteral("Cannot seek now"));
        }
    }
    int GetPlaylistIndex(const QString &n) override { return n == activePlaylist ? 0 : -1; }
    void AddToPlaylistByIndex(int, const QString &, const QString &, const QString &, const QString &,
                              const QString &, int, const QString &, const QString &, const QString &, int,
                              const QString &, const QString &, int) override
    {
    }
    QString SelectedPlaylistName() override { return activePlaylist; }
    void DisableUpdates() override {}
    void EnableUpdates() override {}
    void AddFileToPlaylistByIndex(int, const QString &) override {}
    QString GetUniquePlaylistName(const QString &n) override { return n; }
    // The index is ignored; the count covers the files in lastAdded.
    int GetNumberOfEntries(int) override { return int(lastAdded.size()); }
    Entry GetEntry(int, int) override { return {}; }
    void SetActivePlaylistByNameEx(const QString &n, const QString &i, const QString &p) override
    {
        log(QStringLiteral("SetActivePlaylistByNameEx"), {n, i, p});
        // Activating a playlist also forgets the files added before, even when the same name is
        // activated again. The usual order is this call, then AddFileToPlaylist, then
        // PlayLastEntryInInternalList.
        activePlaylist = n;
        lastAdded.clear();
    }
    void PlayPlaylist(const QString &n) override { log(QStringLiteral("PlayPlaylist"), {n}); }
    int GetPlaylistLockStateByIndex(int) override { return 0; }
    void GotoSongPosition(int p) override { log(QStringLiteral("GotoSongPosition"), {p}); }
    void UnregisterClientByName(const QString &name) override
    {
        log(QStringLiteral("UnregisterClientByName"), {name});
        // Removes the first client with this name and leaves the loop at once, because the
        // positions have shifted. An unknown name changes nothing and throws nothing, unlike an
        // unknown id in UnregisterClient.
        for (int i = 0; i < clients.size(); ++i) {
            if (clients[i].name == name) {
                clients.removeAt(i);
                break;
            }
        }
    }
    void ShowOrsenWindow() override { log(QStringLiteral("ShowOrsenWindow")); }
    QString GetTimeForPosition(int) override { return QStringLiteral("00:00"); }
    void SetClientUpdates(bool v) override
    {
        log(QStringLiteral("SetClientUpdates"), {v});
        // Throws before the new value is stored, so a refused change leaves the old setting in
        // place.
        if (failClientUpdates)
            throw EOrsenPlayerFailure(QStringLiteral("Cannot store the setting"));
        clientUpdates = v;
    }
    void SetClientBusy(const QString &service, bool busy) override
    {
        log(QStringLiteral("SetClientBusy"), {busy});
        // Finds clients by bus service, so all registrations of one connection change together.
        // The mark affects nothing until notify() is asked to skip busy clients.
        for (Client &c : clients) {
            if (c.service == service)
                c.busy = busy;
        }
    }
};

// The test's handle on the player: its slots are exported on the bus and work directly on the
// fields of FakePlayer. It does not own the player, which therefore has to outlive it; main
// declares the player first for that.
class Control : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.OrsenTest")
public:
    Control(FakePlayer *player, QString name) : m_player(player), m_name(std::move(name)) {}

public slots:
    // Entries pile up in order of arrival until ClearCalls, so a test that looks at one step
    // clears them before it.
    QStringList Calls() { return m_player->calls; }
    void ClearCalls() { m_player->calls.clear(); }
    QStringList Clients()
    {
        QStringList out;
        // One text per client, in order of registration: service, path, name, then "busy" or
        // "free".
        for (const Client &c : m_player->clients)
            out << c.service + QLatin1Char('|') + c.path + QLatin1Char('|') + c.name + QLatin1Char('|') +
                       (c.busy ? QStringLiteral("busy") : QStringLiteral("free"));
        return out;
    }
    void SetMode(const QString &mode) { m_player->mode = mode; }
    void SetPlaying(const QString &file) { m_player->playing = file; }
    void SetHasCurrentEntry(bool value) { m_player->hasCurrentEntry = value; }
    void FailJumps(int count) { m_player->failJumps = count; }
    void FailClientUpdates(bool value) { m_player->failClientUpdates = value; }

    // Each returns the milliseconds it took to hand the calls to the bus.
    int NotifyTimer(const QString &e, const QString &t, const QString &r)
    {
        return notify(QStringLiteral("OnTimerNotification"), {e, t, r}, true);
    }
    int NotifyStop(const QString &total)
    {
        // The one text fills all three arguments of the notification.
        return notify(QStringLiteral("OnStopTrack"), {total, total, total}, true);
    }
    int NotifyPosition(int position, int maximum)
    {
        return notify(QStringLiteral("OnSetPosition"), {position, maximum}, true);
    }
    int NotifyRebuild() { return notify(QStringLiteral("OnPlaylistRebuildNotification"), {}, true); }
    // Closing is announced to busy clients too, unlike timer, stop, position and rebuild notices.
    int NotifyBeginClose() { return notify(QStringLiteral("OnBeginClose"), {}, false); }
    int NotifyClose() { return notify(QStringLiteral("OnCloseNotification"), {}, false); }

    // Gives up only the well-known name. The process and its objects stay, so the player can still
    // be reached under its unique bus name.
    bool ReleaseName() { return QDBusConnection::sessionBus().unregisterService(m_name); }
    // The zero timer puts the quit off until the event loop runs again, so this slot can return
    // and be answered first.
    void Quit() { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }

private:
    int notify(const QString &member, const QVariantList &args, bool skipBusy)
    {
        QElapsedTimer clock;
        clock.start();
        // Walks over a copy, so a client that registers or leaves meanwhile cannot upset the loop.
        const QList<Client> clients = m_player->clients;
        for (const Client &c : clients) {
            if (skipBusy && c.busy)
                continue;
            OrsenBus::NotifyClient(QDBusConnection::sessionBus(), c.service, c.path, member, args);
        }
        return int(clock.elapsed());
    }

    FakePlayer *m_player;
    QString m_name;
};

} // namespace

// Starts in a fixed order: connect, wait, export the objects, claim the name, run the loop. Each
// failure has its own exit code: 2 without a bus, 3 when an export fails, 4 when the name is
// taken.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake player: no session bus\n");
        return 2;
    }
    // Startup time of a real player (sound output, skin, playlist store).
    const int delay = qEnvironmentVariableIntValue("ZV_FAKE_ORSEN_DELAY_MS");
    // An unset or non-numeric variable reads as 0 and means no wait. The sleep comes before the
    // name is claimed, so whoever waits for the name sees a slow start.
    if (delay > 0)
        QThread::msleep(delay);

    // Never outlive the test that started it, even when that test crashed.
    const qint64 watched = qEnvironmentVariableIntValue("ZV_FAKE_ORSEN_WATCH_PID");
    QTimer watchdog;
    // Without a watched process nothing is polled; process id 0 would make kill address the
    // player's own process group.
    if (watched > 0) {
        QObject::connect(&watchdog, &QTimer::timeout, [watched] {
            // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH ends
            // the player; another error, such as a missing permission, means that the process is
            // still there.
            if (::kill(pid_t(watched), 0) != 0 && errno == ESRCH)
                QCoreApplication::quit();
        });
        watchdog.start(300);
    }

    const QString name = OrsenBus::serviceName();
    FakePlayer player;
    TOrsenPlayerHost host(&player);
    Control control(&player, name);
    // Both objects are exported before the name is claimed, so a client that sees the name appear
    // finds them ready.
    if (!host.exportOn(bus) ||
        !bus.registerObject(QStringLiteral("/Test"), &control, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "fake player: cannot export objects\n");
        return 3;
    }
    if (!bus.registerService(name)) {
        std::fprintf(stderr, "fake player: name %s taken\n", qPrintable(name));
        return 4;
    }
    return app.exec();
}

#include "FakeOrsen.moc"
