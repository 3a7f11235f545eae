#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's opener in tests, so that nothing is launched.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
