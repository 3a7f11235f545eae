#pragma once

#include "tests/tools/MPEGStreamBuilder.h"
#include "tools/core/MPEGChecker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A checker whose texts are their own keys ("Emphasis:1"), so results name the
// number chosen without depending on a language file.
inline TMPEGCheckerObject::TextSource KeyTexts()
{
    return [](const QString &category, int number) { return category + QLatin1Char(':') + QString::number(number); };
}

struct TAnalysed {
    QString xml;
    QString quality;
    TBitrateItem items;
};

inline QString WriteFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

// The text of the first element named tag in the analysis.
inline QString XmlValue(const QString &xml, const QString &line)
{
    const qsizetype at = xml.indexOf(QLatin1Char('<') + line);
    if (at < 0)
        return QStringLiteral("<missing>");
    const qsizetype start = xml.indexOf(QLatin1String("value=\""), at) + 7;
    return xml.mid(start, xml.indexOf(QLatin1Char('"'), start) - start);
}
