/*
 * Registers the frame under a fresh GUID, removes it on destruction and ignores events by default.
 */
#include "SubViewFrame.h"

#include <QUuid>

TSubViewFrame::TSubViewFrame(QWidget *parent) : QFrame(parent), ListenerName(QUuid::createUuid().toString())
{
    EventManager().AddListener(this);
}

TSubViewFrame::~TSubViewFrame()
{
    EventManager().RemoveListener(ListenerName);
}

void TSubViewFrame::HandleEvent(quint8, QObject *) {}
