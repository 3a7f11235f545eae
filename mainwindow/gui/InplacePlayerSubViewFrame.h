#pragma once

#include "foundation/core/EventManagerUnit.h"

#include <QFrame>
#include <QPointer>

class QAction;
class QLabel;
class TEllipsLabel;
class TMiniPlayerSkin;
class TSkinButton;
class TSkinSlider;

// The main window's player commands that the in-place player's buttons run.
struct TMiniPlayerActions {
    QPointer<QAction> Previous, Play, Pause, Stop, Next, Volume, ShowPlayer;
};

// The small skinned player at the bottom of a main view's side bar: what the
// player is playing, a position bar and buttons that run the main window's player
// commands. It learns about the player only from events; the position bar moves
// the player only when the user moves it, and after a stop.
class TInplacePlayerSubViewFrame : public QFrame, public IEventListener {
    Q_OBJECT
public:
    static constexpr int kExpandedHeight = 108;
    static constexpr int kCollapsedHeight = 11;
    static constexpr int kTopButtonsWidth = 50;
    static constexpr int kTopButtonsHeight = 7;

    explicit TInplacePlayerSubViewFrame(QWidget *owner = nullptr);
    ~TInplacePlayerSubViewFrame() override;

    // Docks the player at the bottom of the host panel, drawn with the skin (which
    // the host keeps until DetachSkin), and shows it.
    void AttachSkin(QWidget *hostPanel, const TMiniPlayerSkin *skin);
    // Forgets the skin, leaves the host and hides.
    void DetachSkin();
    void UnregisterListener();
    void SetPlayerActions(const TMiniPlayerActions &actions) { m_actions = actions; }

    QString GetListenerName() const override { return m_listenerName; }
    void HandleEvent(quint8 event, QObject *sender) override;

    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);
    int TimeMode() const { return m_timeMode; }

    QWidget *ClientPanel;
    QLabel *StatusLabel;
    QLabel *PlaylistLabel;
    TEllipsLabel *PlaylistEllipsLabel;
    TEllipsLabel *ArtistEllipsLabel;
    TEllipsLabel *TitleEllipsLabel;
    QWidget *PosBarDIBContainer;
    TSkinSlider *PosBarDIBSlider;
    QWidget *ControlsDIBContainer;
    TSkinButton *PrevDIBButton;
    TSkinButton *PlayDIBButton;
    TSkinButton *PauseDIBButton;
    TSkinButton *StopDIBButton;
    TSkinButton *NextDIBButton;
    TSkinButton *VolDIBButton;
    QWidget *TopButtonDIBContainer;
    TSkinButton *TopDIBButton;
    TSkinButton *TopDownDIBButton;
    QWidget *OrsenButtonDIBContainer;
    TSkinButton *OrsenDIBButton;
    QLabel *PosHintPanel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowIdle();
    // Moves the player to the bar's position, when a player is connected.
    void PositionChanged();
    void SeekTo(int seconds);
    void UpdatePositionHint();
    void PlaceTopButtons();
    void NextTimeMode();

    QString m_listenerName;
    quint8 m_timeMode = 0;
    bool m_collapsed = false;
    TMiniPlayerActions m_actions;
};
