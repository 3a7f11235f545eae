#pragma once

// An APE tag of version 2 as taggers write it behind the audio: header, items, footer.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace apefixture {

inline QByteArray le32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
    return b;
}

inline QByteArray apeTag(const QList<QPair<QByteArray, QByteArray>> &items)
{
    QByteArray body;
    for (const auto &[key, value] : items)
        body += le32(quint32(value.size())) + le32(0) + key + QByteArray(1, '\0') + value;
    const quint32 size = quint32(body.size() + 32); // items and footer
    const auto frame = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(2000) + le32(size) + le32(quint32(items.size())) + le32(flags) +
               QByteArray(8, '\0');
    };
    // Both carry "has a header"; the header says it is one.
    return frame(0xA0000000u) + body + frame(0x80000000u);
}

} // namespace apefixture
