#pragma once

#include "CddbControl.h"

#include "mainwindow/core/ICDDBHandler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TToolFileList;

// What the CDDB handler asks of the person at the screen. The widget library
// installs its own (InstallDiscTools); without it every question is answered
// Cancel and the boxes go to the message service, so an unattended run never
// waits. owner: the handler's owner, or null.
class ICDDBHandlerPrompts {
public:
    virtual ~ICDDBHandlerPrompts() = default;
    // A box with Retry and Cancel; true for Retry.
    virtual bool RetryInsertCD(QObject *owner, const QString &text) = 0;
    virtual void ShowInformation(QObject *owner, const QString &text) = 0;
    // An input box with an empty initial value; false after Cancel, else the
    // text typed in answer.
    virtual bool AskTrackNumber(QObject *owner, const QString &caption, const QString &prompt,
                                QString &answer) = 0;
    // "Select Track": the position of the track picked, -1 for none.
    virtual int SelectTrack(QObject *owner, const QString &discTitle, const QString &fileName,
                            const QStringList &trackTitles) = 0;
};

namespace CDDBHandlerPrompts {

// The prompts of every new handler; an empty function puts Cancel back.
void SetFactory(std::function<std::unique_ptr<ICDDBHandlerPrompts>()> factory);
std::unique_ptr<ICDDBHandlerPrompts> Create();

} // namespace CDDBHandlerPrompts

// A disc look-up through the CDDB client, turned into one result per track of the
// disc (sources 0 and 1) or per file (source 2).
class TCDDBHandler final : public ICDDBHandler {
public:
    // The result's album when a file got no track.
    static QString PlaceholderAlbum();

    // owner: parent of the prompts; parentWindow: handed to the client for its
    // dialogs. files may be null (no files). The client's profile dialog may show
    // when no profile is set up. The client gets the program's proxy setting.
    TCDDBHandler(QObject *owner, QObject *parentWindow, TToolFileList *files);
    // With the client and prompts given (tests); null ones are the real client and
    // the installed prompts.
    TCDDBHandler(QObject *owner, QObject *parentWindow, TToolFileList *files,
                 std::unique_ptr<ICddbControl> control, std::unique_ptr<ICDDBHandlerPrompts> prompts);
    ~TCDDBHandler() override;
    TCDDBHandler(const TCDDBHandler &) = delete;
    TCDDBHandler &operator=(const TCDDBHandler &) = delete;

    // 0 audio CD, 1 the files' lengths, 2 each file's own disc.
    quint8 TOCSource = AudioCD;
    // One-digit track and disc numbers get a leading "0".
    bool UsePadding = false;
    // Sort names from the service, and empty sort fields filled from the plain ones.
    bool AutoSetSortOrder = false;
    // Before each file of source 2, with its index.
    std::function<void(int index)> OnFileProgress;

    // ICDDBHandler
    void SetSourceMode(int mode) override { TOCSource = quint8(qBound(0, mode, 255)); }
    int Lookup(bool warnOnCountMismatch) override;
    int GetResultCount() const override { return int(m_results.size()); }
    // An empty result outside 0..GetResultCount()-1.
    TCDDBTrackItem GetResult(int index) const override { return m_results.value(index); }
    // Offers the TOC of the last look-up for submission when the client can submit.
    void SubmitTOC() override;

    QString TOC() const { return m_toc; }
    void SetProxyServer(const QString &server);
    void SetProxyPort(int port);
    void SetProxyUser(const QString &user);
    void SetProxyPassword(const QString &password);
    QString ProxyServer() const { return m_proxyServer; }
    int ProxyPort() const { return m_proxyPort; }
    QString ProxyUser() const { return m_proxyUser; }
    QString ProxyPassword() const { return m_proxyPassword; }
    bool UseProxy() const { return m_useProxy; }
    // Hands the options (the proxy values above) to the client.
    void ApplyOptions();
    // Takes the program's proxy setting as it stands now ("Use Proxy" off: no proxy)
    // and applies it. Every look-up and submission does so first; throws when the
    // setting cannot be read.
    void ApplyProxySetting();
    // The following throw ECddbError when the client fails or no disc was read.
    void EditDisc();
    void ShowMusicBrowser();
    void RegisterUser();
    // Disc artist, " - ", disc title of the last disc read.
    QString GetDiscTitle() const;

    ICddbControl &Control() { return *m_control; }

private:
    void setUp();
    int lookup(bool warnOnCountMismatch);
    QString tocFromFileLengths();
    void readDisc(const TCddbDisc &disc, bool warnOnCountMismatch);
    void lookupFiles();
    void matchFile(const QString &fileName, const TCddbDisc &disc, int trackHint);
    // The track whose title (without a leading number and "-") occurs in the
    // file's name; 0 for none.
    static int trackByTitleInName(const TCddbDisc &disc, const QString &fileName, bool lowerCase);
    int trackFromFileTag(const TCddbDisc &disc, const QString &fileName);
    TCDDBTrackItem trackResult(const TCddbDisc &disc, int number) const;
    QString discArtist(const TCddbDisc &disc) const;
    QString numberText(const QString &number) const;
    QString genreName(const QString &id) const;
    QString languageName(const QString &id) const;
    void addPlaceholder();
    int fileCount() const;
    const TCddbDisc &currentDisc() const;

    QPointer<QObject> m_owner;
    QPointer<QObject> m_parentWindow;
    TToolFileList *m_files = nullptr;
    std::unique_ptr<ICddbControl> m_control;
    std::unique_ptr<ICDDBHandlerPrompts> m_prompts;
    TCddbOptions m_options;
    QString m_toc;
    std::optional<TCddbDisc> m_currentDisc;
    QString m_discArtist;
    QString m_discTitle;
    QString m_proxyServer;
    int m_proxyPort = 0;
    QString m_proxyUser;
    QString m_proxyPassword;
    bool m_useProxy = false;
    QList<TCddbGenre> m_genres;
    QList<TCddbGenre> m_languages;
    QList<TCDDBTrackItem> m_results;
};

// Whether a CDDB user profile is set up on this machine (the client's profile key
// exists); reads only.
class TCDDBDetector {
public:
    static bool IsInstalled();
};
