#pragma once

#include <QAction>
#include <QLatin1String>
#include <QObject>
#include <QString>

// Widgets and actions carry their component names as object names, so the form
// translation and the tests find them.

template <typename T> T *WithObjectName(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

inline QAction *NewNamedAction(QObject *parent, const char *name, const QString &text)
{
    return WithObjectName(new QAction(text, parent), name);
}
