#pragma once

#include "database/core/SqlCondition.h"

#include <QString>

// What a filter frame's controls hold: one library, one of its volumes and one
// field condition, each optional.
struct TFilterChoice {
    QString Library; // empty: every library
    QString Volume;  // empty: every volume; only with a library
    // A column of the filter catalogue (TDatabaseFields) and its kind (1 number,
    // 2 text); an empty column or kind 0 adds no field condition.
    QString Column;
    int Kind = 0;
    // Number: the index of the chosen list entry when UseListIndex, else the
    // comparison ("=", "<>", ">", "<") with the number.
    bool UseListIndex = false;
    int ListIndex = 0;
    QString Operator = QStringLiteral("=");
    int Number = 0;
    // Text: the user's pattern ("*" and "?" wildcards); empty adds no condition.
    QString Text;
    bool ExactMatch = false;
};

// The choice as a condition on the standard record query (tblCollections,
// tblAliases, tblDetail), every value bound; empty when nothing is chosen.
TSqlCondition FilterCondition(const TFilterChoice &choice);
