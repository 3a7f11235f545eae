// A rating of one file that cannot be rated says so of the file, not of "1 of 1 files".
#include "ShellExtTestSupport.h"

#include "support/TestEnv.h"

namespace {

class ShellOneFileRating : public shellexttest::ShellExtTest {};

TEST_F(ShellOneFileRating, OneFileThatCannotBeRatedIsNamedInTheSingular)
{
    const QByteArray flac = zvtest::readAll(zvtest::dataPath(QStringLiteral("tagwrite/tone.flac")));
    ASSERT_TRUE(flac.startsWith("fLaC"));
    const QString path = file(QStringLiteral("flac.mp3"), flac);
    const auto result = shellexttest::runHost({QStringLiteral("rate"), QStringLiteral("3"), path});
    EXPECT_EQ(result.ExitCode, 1) << qPrintable(result.Errors);
    EXPECT_TRUE(result.Errors.contains(QLatin1String("The file could not be rated.")))
        << qPrintable(result.Errors);
    EXPECT_FALSE(result.Errors.contains(QLatin1String("1 of 1 files"))) << qPrintable(result.Errors);
    EXPECT_EQ(zvtest::readAll(path), flac);
}

} // namespace
