// The length a file's row keeps, as the add reads it: a Musepack header whose sample
// count no file of its size holds is damage and lists no length (never a negative one);
// an Ogg file with more trailing bytes than the search from the end covers keeps its
// true length, not one guessed from its size.
#include "AddFilesSupport.h"

#include "tagmodel/oggwma/OggTestFiles.h"

#include <gtest/gtest.h>

namespace {

// Four seconds at 44.1 kHz in pages of one second, then what follows them.
QByteArray fourSecondsOfOgg(const QByteArray &behind)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Four seconds"};
    spec.audioPages = 4;
    spec.samplesPerPage = 44100;
    spec.suffix = behind;
    return oggtest::buildFile(spec);
}

} // namespace

TEST(StoredLength, DamagedAndLongTrailedFilesKeepATrueLength)
{
    addfiles::Library lib;
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 seconds;
    } cases[] = {
        // The encoder's 2.5 s mono file with 2^63 - 1 samples in its stream header.
        {"absurd.mpc", zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-absurd-count.mpc"))), 0},
        {"sane.mpc", zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-mono-32k.mpc"))), 2},
        {"trailed.ogg", fourSecondsOfOgg(QByteArray(5 * 1024 * 1024, '\0')), 4},
    };
    QStringList files;
    for (const auto &c : cases) {
        ASSERT_GT(c.bytes.size(), 1000) << c.name;
        files << lib.home.file(QStringLiteral("music/") + QLatin1String(c.name));
        ASSERT_TRUE(zvtest::writeAll(files.last(), c.bytes));
    }
    ASSERT_TRUE(lib.module->AddFiles(1, files, false, false));
    EXPECT_TRUE(lib.module->ErrorList().isEmpty());
    for (const auto &c : cases)
        EXPECT_EQ(lib.scalar(QStringLiteral("SELECT songlength FROM tblDetail WHERE filename = ?"),
                             {QLatin1String(c.name)})
                      .toLongLong(),
                  c.seconds)
            << c.name;
}
