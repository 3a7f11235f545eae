#pragma once

// The notification-area icon of the main program and the player: an icon with a
// tip, a popup menu, click events and balloon messages, over the desktop's tray.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <QMenu>

enum class TBalloonHintIcon { niifError, niifInfo, niifNone, niifWarning };

// What the icon hands to the tray, as the last update filled it.
struct TNotifyIconData {
    enum : quint32 { Message = 1, IconFlag = 2, TipFlag = 4, Info = 16 };
    quint32 Flags = 0;
    QString Tip;
    QString InfoText;
    QString InfoTitle;
    int InfoIcon = 0; // 0 none, 1 information, 2 warning, 3 error
    int Timeout = 0;
};

class TSxTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kTipLength = 127;
    static constexpr int kInfoTextLength = 255;
    static constexpr int kInfoTitleLength = 63;

    explicit TSxTrayIcon(QObject *owner = nullptr);
    ~TSxTrayIcon() override;

    QIcon Icon() const { return m_icon; }
    void SetIcon(const QIcon &icon);
    bool Active() const { return m_active; }
    void SetActive(bool active);
    QMenu *PopupMenu() const { return m_menu; }
    void SetPopupMenu(QMenu *menu);
    QString Tip() const { return m_tip; }
    void SetTip(const QString &tip);
    QString InfoTitle() const { return m_infoTitle; }
    void SetInfoTitle(const QString &title);

    QString InfoText;
    int InfoTimeout = 10000;
    TBalloonHintIcon InfoFlags = TBalloonHintIcon::niifNone;

    void ShowBalloonWith(const QString &text, const QString &title, TBalloonHintIcon flags);
    void ShowBalloon() { ShowBalloonWith(InfoText, m_infoTitle, InfoFlags); }
    void HideBalloon();

    // Holds back ModifyIcon while an icon list swaps the picture.
    void SuspendUpdates(bool suspend) { m_suspended = suspend; }

    const TNotifyIconData &Data() const { return m_data; }
    QSystemTrayIcon *SystemTrayIcon() const { return m_tray; }

    virtual void UpdateData();
    virtual void AddIcon();
    virtual void RemoveIcon();
    virtual void ModifyIcon();

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button);
    void OnMouseUp(Qt::MouseButton button);
    void OnBalloonShow();
    void OnBalloonHide();
    void OnBalloonUserClick();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon *m_tray;
    QIcon m_icon;
    bool m_active = false;
    bool m_suspended = false;
    QPointer<QMenu> m_menu;
    QString m_tip;
    QString m_infoTitle;
    TNotifyIconData m_data;
};
