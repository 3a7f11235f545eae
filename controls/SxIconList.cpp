/*
 * Holds a list of icons and feeds the one at the current index to a tray icon, by hand or stepped
 * by a timer. Changes to the list, index, style or tray icon end in UpdateTrayIcon, which does
 * nothing without a tray icon or a valid index. The list with its picture size can also be written
 * to a stream or file and read back.
 */
#include "SxIconList.h"

#include "SxTrayIcon.h"

#include "platform/CheckedSaveFile.h"
#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {
// Five styles share the selected look. ildNormal and ildTransparent both fall to the default; they
// differ only in UpdateTrayIcon, where ildTransparent leaves out the background.
QIcon::Mode iconModeOf(TSxDrawStyle style)
{
    switch (style) {
    case TSxDrawStyle::ildBlend25:
    case TSxDrawStyle::ildFocus:
    case TSxDrawStyle::ildBlend50:
    case TSxDrawStyle::ildSelected:
    case TSxDrawStyle::ildBlend:
        return QIcon::Selected;
    case TSxDrawStyle::ildMask:
        return QIcon::Disabled;
    default:
        return QIcon::Normal;
    }
}

const quint32 kIconListMagic = 0x5A49434C; // "ZICL"
} // namespace

TSxIconList::TSxIconList(QObject *owner) : QObject(owner) {}

TSxIconList::~TSxIconList() = default;

void TSxIconList::Add(const QIcon &icon)
{
    m_icons.append(icon);
    Change();
}

void TSxIconList::Clear()
{
    m_icons.clear();
    m_index = 0;
    Change();
}

void TSxIconList::SetTrayIcon(TSxTrayIcon *tray)
{
    m_tray = tray;
    UpdateTrayIcon();
}

void TSxIconList::SetInterval(int ms)
{
    m_interval = ms;
    if (m_timer)
        m_timer->setInterval(ms);
}

void TSxIconList::SetAnimated(bool animated)
{
    m_animated = animated;
    // The timer is created on first use and then kept, so SetInterval can work before it exists by
    // storing the value picked up here.
    if (animated && !m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(m_interval);
        connect(m_timer, &QTimer::timeout, this, &TSxIconList::Animate);
    }
    if (m_timer) {
        if (animated)
            m_timer->start();
        else
            m_timer->stop();
    }
}

void TSxIconList::SetIconIndex(int index)
{
    // The index is not checked here; one out of range leaves the tray icon's present picture in
    // place.
    m_index = index;
    UpdateTrayIcon();
}

void TSxIconList::SetDrawStyle(TSxDrawStyle style)
{
    m_style = style;
    UpdateTrayIcon();
}

void TSxIconList::Change()
{
    UpdateTrayIcon();
    emit OnChange();
}

void TSxIconList::Animate()
{
    // Emitted before the step, so a listener still sees the old index. With three icons the index
    // runs 0, 1, 2, 0; with an empty list it stays 0.
    emit OnAnimate();
    const int next = m_index + 1;
    m_index = (next >= Count()) ? 0 : next;
    UpdateTrayIcon();
}

void TSxIconList::UpdateTrayIcon()
{
    if (!m_tray || m_index < 0 || m_index >= Count())
        return;
    // While suspended, the ModifyIcon call inside SetIcon returns at once, so the tray is
    // refreshed once, by the explicit call at the end.
    m_tray->SuspendUpdates(true);
    QPixmap picture = m_icons.at(m_index).pixmap(QSize(Width, Height), iconModeOf(m_style));
    if (BkColor.isValid() && m_style != TSxDrawStyle::ildTransparent) {
        QPixmap filled(picture.size());
        filled.fill(BkColor);
        // The temporary painter ends with this statement, so painting on the pixmap is finished
        // before it is copied.
        QPainter(&filled).drawPixmap(0, 0, picture);
        picture = filled;
    }
    m_tray->SetIcon(QIcon(picture));
    m_tray->SuspendUpdates(false);
    m_tray->ModifyIcon();
}

bool TSxIconList::SaveToStream(QIODevice &stream) const
{
    QDataStream out(&stream);
    out << kIconListMagic << qint32(Width) << qint32(Height) << qint32(m_icons.size());
    for (const QIcon &icon : m_icons)
        out << icon.pixmap(QSize(Width, Height));
    return out.status() == QDataStream::Ok;
}

bool TSxIconList::LoadFromStream(QIODevice &stream)
{
    QDataStream in(&stream);
    quint32 magic = 0;
    qint32 width = 0, height = 0, count = 0;
    in >> magic >> width >> height >> count;
    // Rejects a foreign or damaged header before the loop trusts its count; a count of 0 is valid
    // and gives an empty list.
    if (in.status() != QDataStream::Ok || magic != kIconListMagic || count < 0 || count > 100000)
        return false;
    // Icons are gathered in a local list, so a read that fails halfway leaves the present icons,
    // size and index untouched.
    QList<QIcon> icons;
    for (qint32 i = 0; i < count; ++i) {
        QPixmap pixmap;
        in >> pixmap;
        if (in.status() != QDataStream::Ok)
            return false;
        icons.append(QIcon(pixmap));
    }
    m_icons = icons;
    Width = width;
    Height = height;
    m_index = 0;
    Change();
    return true;
}

bool TSxIconList::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && LoadFromStream(file);
}

bool TSxIconList::SaveToFile(const QString &fileName) const
{
    CheckedSaveFile file(fileName);
    // The commit is reached only after opening and writing have both succeeded.
    return file.open(QIODevice::WriteOnly) && SaveToStream(file) && file.commit();
}

void TSxIconList::Assign(const TSxIconList &other)
{
    m_icons.clear();
    Width = other.Width;
    Height = other.Height;
    BkColor = other.BkColor;
    m_tray = other.m_tray;
    SetInterval(other.m_interval);
    m_icons = other.m_icons;
    m_index = 0;
    // Comes after the interval and icons are copied, so a started timer runs at the new pace. The
    // draw style is not copied, and both lists then feed the same tray icon.
    SetAnimated(other.m_animated);
    Change();
}
