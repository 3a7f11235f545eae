#pragma once

#include <QObject>

// Event 13: files were read again from disk; kind 1 has the database view read
// its selected rows again. The poster creates and frees it.
class TUpdateSelectionItem : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSelectionItem(quint8 kind = 0, QObject *parent = nullptr) : QObject(parent), Kind(kind) {}
    quint8 Kind;
};
