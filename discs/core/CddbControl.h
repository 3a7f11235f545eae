#pragma once

#include "CddbControlUi.h"
#include "CddbDisc.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkRequest;

class ECddbError : public std::runtime_error {
public:
    explicit ECddbError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The client's options. The proxy values are kept with the profile, the password
// in the secret store (never in the key store).
struct TCddbOptions {
    QString ProxyServer;
    int ProxyServerPort = 0;
    QString ProxyUserName;
    QString ProxyPassword;
    int ServerTimeout = 30000; // ms
    // The further option the callers set to 0; nothing reads it.
    int Reserved = 0;
};

// What a file's own tag says about its place on a disc.
class TCddbID3Tag {
public:
    // Reads the file's ID3v2 tag; false when the file cannot be read.
    bool LoadFromFile(const QString &fileName, int readOnly);
    // The track position as stored ("7" or "7/12"), and the title.
    QString TrackPosition;
    QString Title;
};

// Our own client of the CDDB protocol (level 6, UTF-8) over HTTP. Every call that
// reaches the server waits in a local event loop (user input held back) until the
// reply is there or the time-out passed; every failure throws ECddbError.
//
// No registration exists in the protocol: a profile under HKCU
// "\Software\CDDB\Control\1.0" names the server, the submit address and the
// e-mail address sent in the greeting.
class TCddbControl {
public:
    static constexpr const char *kProfileKey = "\\Software\\CDDB\\Control\\1.0";
    static constexpr int kDiscChanged = 1280;
    static constexpr int kStatusCanSubmit = 8;
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;
    enum TLookupAnswer : int { NoMatch = 1, Candidates = 2, ExactMatch = 3 };

    TCddbControl();
    ~TCddbControl();
    TCddbControl(const TCddbControl &) = delete;
    TCddbControl &operator=(const TCddbControl &) = delete;

    // Kept; the servers of the protocol do not ask for them.
    void SetClientInfo(const QString &clientTag, const QString &clientId, const QString &version, int flags);
    QString ClientTag() const { return m_clientTag; }
    QString ClientId() const { return m_clientId; }
    void SetParentWindow(QObject *window, int flags);
    // Replaces the dialogs (tests; the default comes from CddbControlUi).
    void SetUi(std::unique_ptr<ICddbControlUi> ui);

    // 1 when the profile names a server. With mode 1 and no server the profile
    // dialog is shown first.
    int IsRegistered(int mode);
    TCddbProfile GetUserInfo() const;
    // The profile dialog over userInfo; OK stores it.
    void ShowRegistration(TCddbProfile &userInfo, int flags);
    static TCddbProfile LoadProfile();
    // Throws ECddbError when the key store refuses it.
    static void SaveProfile(const TCddbProfile &profile);

    TCddbOptions GetOptions() const { return m_options; }
    // Stores the proxy values (the password in the secret store).
    void SetOptions(const TCddbOptions &options);

    // The TOC text of the first drive holding an audio disc; "" without one.
    QString ReadDiscTOC(int flags);
    int LookupDisc(const QString &toc, int flags);
    std::optional<TCddbDisc> GetMatchedDisc() const { return m_matched; }
    TCddbDiscs GetCandidateDiscs() const { return m_candidates; }
    std::optional<TCddbDisc> ChooseDisc(const TCddbDiscs &candidates);
    TCddbDisc GetFullDisc(const TCddbDisc &disc, int flags);
    // kDiscChanged when the user changed the disc, else 0.
    int EditDisc(TCddbDisc &disc, int flags);
    void SubmitDisc(const TCddbDisc &disc, int flags);
    int GetStatusFlags() const;
    // An entry for an unknown disc: the disc dialog over its empty tracks, then
    // the submission when the user filled it in.
    void SubmitTOC(const QString &toc, int flags);
    // There is no music browser: always false, and ShowInMusicBrowser says so.
    static bool HasMusicBrowser() { return false; }
    void ShowInMusicBrowser(const TCddbDisc &disc, int flags, int mode);
    QList<TCddbGenre> GetGenreList(int flags) const;
    // The protocol knows no languages: empty.
    QList<TCddbGenre> GetLanguageList(int flags) const;

    // The disc named by the file's ID3v2 user text "CDDB DiscID" ("category
    // discid"), read whole; trackHint its track number (0 none). Without such a
    // text: none, and no candidates.
    std::optional<TCddbDisc> LookupFile(const QString &fileName, int flags, int &trackHint);

private:
    QByteArray exchange(QNetworkRequest request, const QByteArray *postBody);
    QByteArray command(const QString &cddbCommand);
    TCddbDisc readEntry(const QString &category, const QString &discId);
    QString helloText() const;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ICddbControlUi> m_ui;
    QPointer<QObject> m_parent;
    QString m_clientTag;
    QString m_clientId;
    TCddbOptions m_options;
    std::optional<TCddbDisc> m_matched;
    TCddbDiscs m_candidates;
};
