#pragma once

#include "AsfHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Builds the bytes of ASF header objects. Each builder checks the format's field widths
// and gives nothing when a length or count does not fit, so no object is written cut.
namespace Asf {

// UTF-16LE, with a terminating zero when asked.
QByteArray EncodeUtf16(const QString &text, bool terminate = true);

// GUID, 64-bit size, body.
QByteArray WriteObject(const Guid &id, const QByteArray &body);

// The five fields as stored bytes, each at most 65535 bytes.
std::optional<QByteArray> WriteContentDescription(const std::array<QByteArray, 5> &fields);

// At most 65535 descriptors, each name (with its zero) and value at most 65535 bytes.
std::optional<QByteArray> WriteExtendedContent(const QList<Descriptor> &descriptors);

// kind: MetadataObject or MetadataLibraryObject. At most 65535 records; names (with their
// zero) at most 65535 bytes; values at most 65535 bytes in the metadata object.
std::optional<QByteArray> WriteMetadata(const Guid &kind, const QList<MetadataRecord> &records);

// A padding object of size bytes in all (at least ObjectHeaderSize), its body zeros.
QByteArray WritePadding(qint64 size);

// The header extension around already built objects.
std::optional<QByteArray> WriteHeaderExtension(const QByteArray &objects);

// The header object around already built objects; reserved holds its two trailing bytes.
QByteArray WriteHeader(const QList<QByteArray> &objects,
                       const QByteArray &reserved = QByteArray("\x01\x02", 2));

} // namespace Asf
