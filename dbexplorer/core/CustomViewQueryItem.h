#pragma once

#include "database/core/SqlStatement.h"
#include "foundation/core/DataTypesUnit.h"

// What the custom view posts with event 4 when a node is focused: the node with
// its statements, ready to run with their values bound. Statement is on the
// standard record query; SubtrackStatement, on the subtrack search, is empty for
// a node without subtracks.
class TCustomViewQueryItem : public TCustomViewItem {
    Q_OBJECT
public:
    using TCustomViewItem::TCustomViewItem;
    TSqlStatement Statement;
    TSqlStatement SubtrackStatement;
};
