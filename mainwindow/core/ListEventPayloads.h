#pragma once

#include "ListItemData.h"

#include "foundation/core/EventManagerUnit.h"

#include <QObject>
#include <QString>

// Payloads that the lists and views broadcast through the event manager; the
// poster creates and frees them.

// Events 2 (database list) and 3 (explorer list): what is selected.
class TSelectedItems : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    qint32 Count = 0;           // 0 also when the first selected row is a subtrack
    bool FileAvailable = false; // the first selected file exists
    bool HasPictures = false;   // the first selected row has pictures
    TListItemData Item;         // the first selected row, when one is selected
    TSelectionStruct Selection; // the totals, when several are selected
};

// Event 33: totals of a search result, already written as texts.
class TSearchSummary : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    qint32 Count = 0;
    QString TotalSizeText;
    QString TotalLengthText;
    QString AverageSizeText;
    QString AverageLengthText;
};

// Events 49 and 50: the path of a file or folder deleted through the desktop.
class TStringEventObject : public TGeneralEventObject {
    Q_OBJECT
public:
    using TGeneralEventObject::TGeneralEventObject;
};
