#pragma once

// Large JPEG covers written for the picture benchmarks: smooth shapes with grain,
// 3000 x 3000 pixels at quality 90 in the benchmarks that use them.

#include "platform/JpegCodec.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace benchlib {

// count cover files of side x side pixels and one grain (0 to grainLevels - 1 per pixel).
struct Covers {
    QStringList files;
    qint64 bytes = 0;

    Covers(const QString &folder, int grainLevels, int count, int side)
    {
        std::mt19937 random(7);
        std::vector<quint32> pixels(size_t(side) * side);
        for (int f = 0; f < count; ++f) {
            // Smooth shapes with grain.
            const double phase = f * 0.7;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const int grain = int(random() % quint32(grainLevels));
                    const int r = int(127 + 100 * std::sin(x * 0.004 + phase)) + grain;
                    const int g = int(127 + 100 * std::sin(y * 0.003 + x * 0.001)) + grain;
                    const int b = int(127 + 100 * std::cos((x + y) * 0.002 - phase)) + grain;
                    pixels[size_t(y) * side + size_t(x)] =
                        0xFF000000u | quint32(std::clamp(r, 0, 255)) << 16 |
                        quint32(std::clamp(g, 0, 255)) << 8 | quint32(std::clamp(b, 0, 255));
                }
            const QByteArray jpeg = JpegCodec::Encode(pixels.data(), side, side, side * 4, 90);
            const QString name = QStringLiteral("%1/cover%2-%3.jpg").arg(folder).arg(grainLevels).arg(f);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
                continue;
            files << name;
            bytes += jpeg.size();
        }
    }
};

} // namespace benchlib
