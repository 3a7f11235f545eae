#pragma once

#include "ListOperations.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The list export as a persisted-rowset XML document of the library's detail
// table: the schema of 52 columns and one "z:row" per row, lines ended by CR LF,
// in ISO-8859-1 as its declaration says.

// The file could not be written; the message names the file and the reason.
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray RowsetXml(const TListRows &rows);
// Replaces the file as a whole or not at all; throws EFCreateError.
void SaveRowsetXml(const QString &fileName, const TListRows &rows);
