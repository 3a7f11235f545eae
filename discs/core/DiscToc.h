#pragma once

#include "platform/AudioCdDevice.h"

#include <QList>
#include <QString>

// A disc's table of contents as text: the start frame of every track, then the
// lead-out, separated by blanks ("150 1650 3525 7200").
namespace DiscToc {

QString TocText(const TCdToc &toc);

// What a disc id can describe: its track count takes 8 bits (a disc holds at most
// 99 tracks), its length in seconds 16 bits.
constexpr int kMaxTracks = 99;
constexpr int kMaxLengthSeconds = 0xFFFF;

// The starts and the lead-out of a TOC text; false unless it holds one to kMaxTracks
// starts and a lead-out, all numbers, ascending, no longer than kMaxLengthSeconds.
bool ParseTocText(const QString &text, QList<int> &starts, int &leadOut);

// The CDDB disc id: checksum of the start seconds, disc length, track count.
quint32 DiscId(const QList<int> &starts, int leadOut);
// Eight lower-case hexadecimal digits.
QString DiscIdText(quint32 id);
// Of a TOC text; empty for one ParseTocText refuses.
QString DiscIdOfTocText(const QString &text);

} // namespace DiscToc
