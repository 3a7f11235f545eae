#pragma once

#include <QString>
#include <QUrl>

// Addresses taken from tags are outside input: only web, FTP and mail addresses
// may be handed to the desktop; a local file, a script or a bare path never.
namespace TagUrl {

// The address to open, or an invalid QUrl when the text is not an http, https,
// ftp or mailto address.
QUrl Openable(const QString &text);

} // namespace TagUrl
