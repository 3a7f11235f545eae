#pragma once

// A list of icons that can feed a tray icon and animate it.
// For a tray icon that animates; no window's tray icon does yet, so none makes one.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

class QIODevice;
class QTimer;
class TSxTrayIcon;

enum class TSxDrawStyle {
    ildBlend25,
    ildFocus,
    ildBlend50,
    ildSelected,
    ildBlend,
    ildMask,
    ildNormal,
    ildTransparent
};

class TSxIconList : public QObject {
    Q_OBJECT
public:
    explicit TSxIconList(QObject *owner = nullptr);
    ~TSxIconList() override;

    int Width = 16;
    int Height = 16;
    QColor BkColor; // invalid: no background

    int Count() const { return int(m_icons.size()); }
    QIcon Icon(int index) const { return m_icons.value(index); }
    void Add(const QIcon &icon);
    void Clear();

    TSxTrayIcon *TrayIcon() const { return m_tray; }
    void SetTrayIcon(TSxTrayIcon *tray);
    // The animation's step in milliseconds (one second by default).
    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    bool Animated() const { return m_animated; }
    void SetAnimated(bool animated);
    int IconIndex() const { return m_index; }
    void SetIconIndex(int index);
    TSxDrawStyle DrawStyle() const { return m_style; }
    void SetDrawStyle(TSxDrawStyle style);

    virtual void Change();
    // The next icon, wrapping to the first after the last.
    virtual void Animate();
    virtual void UpdateTrayIcon();

    bool LoadFromStream(QIODevice &stream);
    bool SaveToStream(QIODevice &stream) const;
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName) const;
    void Assign(const TSxIconList &other);

signals:
    void OnChange();
    void OnAnimate();

private:
    QList<QIcon> m_icons;
    QPointer<TSxTrayIcon> m_tray;
    QTimer *m_timer = nullptr;
    int m_interval = 1000;
    bool m_animated = false;
    int m_index = 0;
    TSxDrawStyle m_style = TSxDrawStyle::ildNormal;
};
