/*
 * Turns times, file names and the program's version into the short answers the player's windows
 * need; the functions share no state and can be called in any order.
 */
#include "OrsenHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <array>

QString FormatPlayerTimeShort(const QString &elapsed, const QString & /*total*/, const QString &remaining,
                              int mode, const QString &previous)
{
    switch (mode) {
    case 0:
        return remaining;
    case 1:
        return elapsed;
    default:
        return previous;
    }
}

bool IsPlayableFileName(const QString &fileName)
{
    // The folder part is cut off first, so a dot in a folder name does not count. The last dot
    // decides: "a.mp3.txt" gives ".TXT" and is refused.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot).toUpper();
    static const std::array<QLatin1String, 6> playable = {
        QLatin1String(".MP3"), QLatin1String(".MP2"), QLatin1String(".MP+"),
        QLatin1String(".MPC"), QLatin1String(".OGG"), QLatin1String(".WMA"),
    };
    for (const QLatin1String &known : playable) {
        if (extension == known)
            return true;
    }
    return false;
}

QString GetBuildText()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    std::array<int, 4> numbers{};
    // Version "3.1" gives "3.1.0  (Build 0)": absent parts keep the array's zeros, and parts past
    // the fourth are ignored.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts.at(i).trimmed().toInt(&ok);
        numbers[size_t(i)] = ok && value >= 0 ? value : 0;
    }
    return QStringLiteral("%1.%2.%3  (Build %4)")
        .arg(numbers[0])
        .arg(numbers[1])
        .arg(numbers[2])
        .arg(numbers[3]);
}
