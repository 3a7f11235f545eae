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

// The client's options, kept for the client's life only: the proxy comes from the
// program's own setting each time (an empty server: no proxy).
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

// What the CDDB handler asks of the client; tests put their own in its place.
// Every failing call throws ECddbError.
class ICddbControl {
public:
    virtual ~ICddbControl() = default;
    virtual void SetClientInfo(const QString &clientTag, const QString &clientId, const QString &version,
                               int flags) = 0;
    virtual void SetParentWindow(QObject *window, int flags) = 0;
    virtual int IsRegistered(int mode) = 0;
    virtual TCddbProfile GetUserInfo() const = 0;
    virtual void ShowRegistration(TCddbProfile &userInfo, int flags) = 0;
    virtual TCddbOptions GetOptions() const = 0;
    virtual void SetOptions(const TCddbOptions &options) = 0;
    virtual QString ReadDiscTOC(int flags) = 0;
    virtual int LookupDisc(const QString &toc, int flags) = 0;
    virtual std::optional<TCddbDisc> GetMatchedDisc() const = 0;
    virtual TCddbDiscs GetCandidateDiscs() const = 0;
    virtual std::optional<TCddbDisc> ChooseDisc(const TCddbDiscs &candidates) = 0;
    virtual TCddbDisc GetFullDisc(const TCddbDisc &disc, int flags) = 0;
    virtual int EditDisc(TCddbDisc &disc, int flags) = 0;
    virtual void SubmitDisc(const TCddbDisc &disc, int flags) = 0;
    virtual int GetStatusFlags() const = 0;
    virtual void SubmitTOC(const QString &toc, int flags) = 0;
    virtual void ShowInMusicBrowser(const TCddbDisc &disc, int flags, int mode) = 0;
    virtual QList<TCddbGenre> GetGenreList(int flags) const = 0;
    virtual QList<TCddbGenre> GetLanguageList(int flags) const = 0;
    virtual std::optional<TCddbDisc> LookupFile(const QString &fileName, int flags, int &trackHint) = 0;
    // The file's own tag (track position and title); false when it cannot be read.
    virtual bool LoadFileTag(const QString &fileName, TCddbID3Tag &tag)
    {
        return tag.LoadFromFile(fileName, 1);
    }
};

// Our own client of the CDDB protocol (level 6, UTF-8) over HTTP. Every call that
// reaches the server waits in a local event loop (user input held back) until the
// reply is there or the time-out passed; every failure throws ECddbError.
//
// No registration exists in the protocol: a profile under HKCU
// "\Software\CDDB\Control\1.0" names the server, the submit address and the
// e-mail address sent in the greeting.
class TCddbControl final : public ICddbControl {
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
    void SetClientInfo(const QString &clientTag, const QString &clientId, const QString &version,
                       int flags) override;
    QString ClientTag() const { return m_clientTag; }
    QString ClientId() const { return m_clientId; }
    void SetParentWindow(QObject *window, int flags) override;
    // Replaces the dialogs (tests; the default comes from CddbControlUi).
    void SetUi(std::unique_ptr<ICddbControlUi> ui);

    // 1 when the profile names a server. With mode 1 and no server the profile
    // dialog is shown first.
    int IsRegistered(int mode) override;
    TCddbProfile GetUserInfo() const override;
    // The profile dialog over userInfo; OK stores it.
    void ShowRegistration(TCddbProfile &userInfo, int flags) override;
    static TCddbProfile LoadProfile();
    // Throws ECddbError when the key store refuses it.
    static void SaveProfile(const TCddbProfile &profile);

    TCddbOptions GetOptions() const override { return m_options; }
    void SetOptions(const TCddbOptions &options) override { m_options = options; }

    // The TOC text of the first drive holding an audio disc; "" without one.
    // Throws ECddbError when the system has no optical drive at all.
    QString ReadDiscTOC(int flags) override;
    static QString NoDriveText();
    int LookupDisc(const QString &toc, int flags) override;
    std::optional<TCddbDisc> GetMatchedDisc() const override { return m_matched; }
    TCddbDiscs GetCandidateDiscs() const override { return m_candidates; }
    std::optional<TCddbDisc> ChooseDisc(const TCddbDiscs &candidates) override;
    TCddbDisc GetFullDisc(const TCddbDisc &disc, int flags) override;
    // kDiscChanged when the user changed the disc, else 0.
    int EditDisc(TCddbDisc &disc, int flags) override;
    void SubmitDisc(const TCddbDisc &disc, int flags) override;
    int GetStatusFlags() const override;
    // An entry for an unknown disc: the disc dialog over its empty tracks, then
    // the submission when the user filled it in.
    void SubmitTOC(const QString &toc, int flags) override;
    // There is no music browser: always false, and ShowInMusicBrowser says so.
    static bool HasMusicBrowser() { return false; }
    void ShowInMusicBrowser(const TCddbDisc &disc, int flags, int mode) override;
    QList<TCddbGenre> GetGenreList(int flags) const override;
    // The protocol knows no languages: empty.
    QList<TCddbGenre> GetLanguageList(int flags) const override;

    // The disc named by the file's ID3v2 user text "CDDB DiscID" ("category
    // discid"), read whole; trackHint its track number (0 none). Without such a
    // text: none, and no candidates.
    std::optional<TCddbDisc> LookupFile(const QString &fileName, int flags, int &trackHint) override;

private:
    QByteArray exchange(QNetworkRequest request, const QByteArray *postBody);
    QByteArray command(const QString &cddbCommand);
    TCddbDisc readEntry(const QString &category, const QString &discId);
    QString helloText() const;
    QString proxyText() const;

    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ICddbControlUi> m_ui;
    QPointer<QObject> m_parent;
    QString m_clientTag;
    QString m_clientId;
    TCddbOptions m_options;
    std::optional<TCddbDisc> m_matched;
    TCddbDiscs m_candidates;
};
