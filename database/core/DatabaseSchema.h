#pragma once

#include <QString>

class TSqlConnection;

// The schema scripts kept beside the program's other resources and built into
// this library.
namespace DatabaseSchema {

// The library database's tables and indexes at the current version.
QString LibraryScript();
// The standard database's tables that predate its upgrade steps.
QString StandardBaseScript();

// Runs a script inside one transaction: all of it or nothing.
bool Apply(TSqlConnection &connection, const QString &script, QString *error = nullptr);

} // namespace DatabaseSchema
