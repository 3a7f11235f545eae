#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// 8-bit text of the stored formats. Qt has Latin-1 built in but not Windows-1252,
// which differs from it in 0x80..0x9F (curly quotes, euro sign, dashes).
namespace TextCodecs {

QString fromWindows1252(QByteArrayView bytes);

// Characters without a Windows-1252 byte become '?'; *lossless tells whether any did.
QByteArray toWindows1252(const QString &text, bool *lossless = nullptr);
// The same bytes appended to out; false when any character became '?'.
bool appendWindows1252(QByteArray &out, QStringView text);
bool fitsWindows1252(const QString &text);

// ISO-8859-1 (ID3's 8-bit encoding): every character below U+0100 fits.
bool fitsLatin1(const QString &text);

} // namespace TextCodecs
