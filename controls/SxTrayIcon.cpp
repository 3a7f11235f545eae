/*
 * Wraps Qt's system tray icon: setters store their value, and ModifyIcon passes icon and tip on
 * after UpdateData has refilled the data record. SetActive decides whether the icon is shown;
 * changes made while it is hidden are merely prepared. Balloons use the same record, and the
 * tray's activation reasons are turned into mouse and click signals.
 */
#include "SxTrayIcon.h"

#include <QAction>
#include <QMenu>

TSxTrayIcon::TSxTrayIcon(QObject *owner) : QObject(owner), m_tray(new QSystemTrayIcon(this))
{
    connect(m_tray, &QSystemTrayIcon::activated, this, &TSxTrayIcon::activated);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TSxTrayIcon::OnBalloonUserClick);
}

TSxTrayIcon::~TSxTrayIcon()
{
    // The Qt tray icon is a child of this object and is still alive here, as children are deleted
    // later by QObject's destructor.
    if (m_active)
        RemoveIcon();
}

void TSxTrayIcon::SetIcon(const QIcon &icon)
{
    m_icon = icon;
    ModifyIcon();
}

void TSxTrayIcon::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        AddIcon();
    else
        RemoveIcon();
}

void TSxTrayIcon::SetPopupMenu(QMenu *menu)
{
    // Kept here as well as in the tray, because a double click needs the menu's default action;
    // the guarded pointer turns null if the menu is destroyed.
    m_menu = menu;
    m_tray->setContextMenu(menu);
}

void TSxTrayIcon::SetTip(const QString &tip)
{
    m_tip = tip;
    ModifyIcon();
}

void TSxTrayIcon::SetInfoTitle(const QString &title)
{
    if (title == m_infoTitle)
        return;
    m_infoTitle = title;
    ModifyIcon();
}

void TSxTrayIcon::UpdateData()
{
    // Starting from an empty record drops the fields of an earlier balloon. The tip is cut to 127
    // characters in the record only, so Tip() still returns it whole.
    m_data = TNotifyIconData();
    m_data.Flags = TNotifyIconData::Message | TNotifyIconData::IconFlag | TNotifyIconData::TipFlag;
    m_data.Tip = m_tip.left(kTipLength);
}

void TSxTrayIcon::AddIcon()
{
    UpdateData();
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_data.Tip);
    m_tray->show();
}

void TSxTrayIcon::RemoveIcon()
{
    m_tray->hide();
}

void TSxTrayIcon::ModifyIcon()
{
    // Values set while suspended are stored but not passed on; lifting the suspension sends
    // nothing by itself, so ModifyIcon must be called afterwards.
    if (m_suspended)
        return;
    UpdateData();
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_data.Tip);
}

void TSxTrayIcon::ShowBalloonWith(const QString &text, const QString &title, TBalloonHintIcon flags)
{
    // Has to come first, since it clears the record filled below. A text of 300 characters is then
    // cut to its first 255, and a title to its first 63.
    UpdateData();
    m_data.Flags = TNotifyIconData::Info;
    m_data.InfoText = text.left(kInfoTextLength);
    m_data.InfoTitle = title.left(kInfoTitleLength);
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
    switch (flags) {
    case TBalloonHintIcon::niifError:
        m_data.InfoIcon = 3;
        icon = QSystemTrayIcon::Critical;
        break;
    case TBalloonHintIcon::niifInfo:
        m_data.InfoIcon = 1;
        icon = QSystemTrayIcon::Information;
        break;
    case TBalloonHintIcon::niifWarning:
        m_data.InfoIcon = 2;
        icon = QSystemTrayIcon::Warning;
        break;
    case TBalloonHintIcon::niifNone:
        m_data.InfoIcon = 0;
        break;
    }
    m_data.Timeout = InfoTimeout;
    m_tray->showMessage(m_data.InfoTitle, m_data.InfoText, icon, InfoTimeout);
    emit OnBalloonShow();
}

void TSxTrayIcon::HideBalloon()
{
    UpdateData();
    m_data.Flags = TNotifyIconData::Info;
    m_data.InfoIcon = 0;
    m_data.Timeout = InfoTimeout;
    // An empty message takes a shown balloon away.
    m_tray->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
    // Emitted on this explicit call; this class sends no such signal when a balloon runs out of
    // time.
    emit OnBalloonHide();
}

void TSxTrayIcon::activated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // One activation stands for the whole click, so press, click and release are emitted
        // together in that order.
        emit OnMouseDown(Qt::LeftButton);
        emit OnClick();
        emit OnMouseUp(Qt::LeftButton);
        break;
    case QSystemTrayIcon::DoubleClick:
        // The menu's default action, if there is one, runs before the signal.
        if (m_menu)
            if (QAction *action = m_menu->defaultAction())
                action->trigger();
        emit OnDblClick();
        break;
    // No OnClick for the right button; the popup menu is opened by the tray, which received it in
    // SetPopupMenu.
    case QSystemTrayIcon::Context:
        emit OnMouseDown(Qt::RightButton);
        emit OnMouseUp(Qt::RightButton);
        break;
    default:
        break;
    }
}
