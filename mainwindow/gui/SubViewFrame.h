#pragma once

#include "foundation/core/EventManagerUnit.h"

#include <QFrame>
#include <QString>

// Base of the side-bar sub-views and the summary strip: a frame that listens to
// the program's events from creation to destruction.
class TSubViewFrame : public QFrame, public IEventListener {
    Q_OBJECT
public:
    explicit TSubViewFrame(QWidget *parent = nullptr);
    ~TSubViewFrame() override;

    // The text the main view puts in the window's header line for this sub-view.
    virtual void GetStatusText(int itemCount, QString &text) = 0;

    QString GetListenerName() const override { return ListenerName; }
    void HandleEvent(quint8 event, QObject *sender) override;

protected:
    const QString ListenerName;
};
