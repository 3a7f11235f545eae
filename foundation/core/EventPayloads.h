#pragma once

#include "EventManagerUnit.h"

// Payloads of events that several parts post; the poster creates and frees them.

// Event 13: files were read again from disk; kind 1 has the database view read
// its selected rows again.
class TUpdateSelectionItem : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSelectionItem(quint8 kind = 0, QObject *parent = nullptr) : QObject(parent), Kind(kind) {}
    quint8 Kind;
};

// Event 51: the options of a quick tag editor, which both editors follow.
class TQTESettingsEventObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool SaveID3v1 = false;
    bool MergeWithExisting = false;
    bool UseCapitalizer = false;
    bool AutoSetSortOrder = false;
};
