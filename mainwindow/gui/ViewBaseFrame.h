#pragma once

#include "foundation/core/EventManagerUnit.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class QToolBar;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// Base of every main view: a listener of the program's events with a tool bar
// that is shown in the main window's tool-bar strip while the view is shown.
class TViewBaseFrame : public QFrame, public IEventListener {
    Q_OBJECT
public:
    static constexpr int kLargeButtonHeight = 30;
    static constexpr int kSmallButtonHeight = 22;

    TViewBaseFrame(QWidget *owner, TZelvarDataModule *mainDataModule,
                   TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);
    ~TViewBaseFrame() override;

    // Called once by the main window at its first activation.
    virtual void InitializeView() = 0;
    // Called by the main window's close sequence.
    virtual void PrepareClose() = 0;
    // Applies the view's settings (at first activation and after every change).
    virtual void ApplySettings() = 0;

    QString GetListenerName() const override { return ListenerName; }
    // Does nothing here; the views handle their events.
    void HandleEvent(quint8 event, QObject *sender) override;

    // 16 x 16 pictures and 22 high buttons when small, else 24 x 24 and 30.
    void SetSmallIcons(bool small);
    // Moves the tool bar into the tool-bar host panel and shows it there.
    void HostToolbar();
    // The tool bar back into the frame, hidden.
    void UnhostToolbar();
    // Sizes the tool bar and the host panel to what the tool bar's controls need;
    // returns that width.
    int FitToolbar();
    void ShowInPanel(QWidget *panel, bool visible);

    bool IsToolbarHosted() const { return ToolbarHosted; }
    int ButtonHeight() const { return m_buttonHeight; }

    QToolBar *FrameToolBar;
    QWidget *ClientEmbedPanel;

protected:
    const QString ListenerName;
    bool ToolbarHosted = false;
    QPointer<QWidget> ToolbarHostPanel;
    TZelvarDataModule *MainDataModule;
    TStandardDatabaseDataModule *StandardDataModule;

private:
    int ToolbarWidth() const;

    int m_buttonHeight = kLargeButtonHeight;
};
