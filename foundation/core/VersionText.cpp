/*
 * Finds the running program's version in the application version held by Qt and formats it.
 * GetProgramVersionText asks GetFileVersion about the program's own path; if that fails, its zeros
 * stay and the text reads "0.0.0  (Build 0)".
 */
#include "VersionText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

QString runningProgram()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

bool GetFileVersion(const QString &file, int &major, int &minor, int &release, int &build)
{
    if (!QCoreApplication::instance())
        return false;
    // Canonical paths resolve symbolic links, so a link to the program counts as the program.
    if (QFileInfo(file).canonicalFilePath() != QFileInfo(runningProgram()).canonicalFilePath())
        return false;
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    // Missing parts stay 0: "1.2" gives 1, 2, 0, 0. The outputs are assigned only after all parts
    // have passed, so a bad last part changes none of them.
    int numbers[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].toInt(&ok);
        if (!ok || n < 0 || n > 0xFFFF)
            return false;
        numbers[i] = n;
    }
    major = numbers[0];
    minor = numbers[1];
    release = numbers[2];
    build = numbers[3];
    return true;
}

QString FormatVersionText(int major, int minor, int release, int build)
{
    return QString::asprintf("%d.%d.%d  (Build %d)", major, minor, release, build);
}

QString GetProgramVersionText()
{
    int major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(runningProgram(), major, minor, release, build);
    return FormatVersionText(major, minor, release, build);
}
