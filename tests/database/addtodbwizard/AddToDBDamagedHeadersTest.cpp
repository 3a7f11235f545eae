// Files whose audio header is damaged, added with the wizard: a Musepack stream header whose
// sample count the file cannot hold (the encoder's 32 kHz mono file with absurd counts) and an
// Ogg file whose Vorbis rate is impossible go in with what their headers tell truly and the
// file's own size, and the add's results name each as damaged, with why; a file of random
// bytes named .mp3 is no audio file and is not added, and the results say so, as they name
// every file that could not be read; so is a file of zero bytes. Every format's counts that
// the bytes cannot hold are named as the Musepack one is.
#include "AddToDBWizardSupport.h"

#include "tagmodel/AbsurdCountFiles.h"
#include "tagmodel/oggwma/OggTestFiles.h"
#include "tagmodel/streams/MusepackFixtures.h"

#include <QRandomGenerator>

namespace {

// Passes over a version-8 number at pos; false when it does not end within nine bytes.
bool skipSV8Number(const QByteArray &bytes, qsizetype &pos, quint64 *value = nullptr)
{
    quint64 v = 0;
    for (int n = 0; n < 9 && pos < bytes.size(); ++n) {
        const quint8 b = quint8(bytes[pos++]);
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            if (value)
                *value = v;
            return true;
        }
    }
    return false;
}

// The stream with the sample count of its header written as the given number bytes, the
// header's CRC made to fit them, as a damaged header carries it.
QByteArray withSampleCount(const QByteArray &stream, const QByteArray &count)
{
    qsizetype pos = 4;
    while (pos + 3 <= stream.size()) {
        qsizetype at = pos + 2;
        quint64 size = 0;
        if (!skipSV8Number(stream, at, &size) || size == 0)
            break;
        if (stream.mid(pos, 2) == "SH") {
            const QByteArray payload = stream.mid(at, qsizetype(size) - (at - pos));
            qsizetype behindCount = 5;
            if (!skipSV8Number(payload, behindCount))
                break;
            const QByteArray fields = payload.mid(4, 1) + count + payload.mid(behindCount);
            const quint32 crc = mpcfixture::crc32(fields);
            QByteArray header;
            for (int i = 3; i >= 0; --i)
                header.append(char(crc >> (8 * i)));
            return stream.left(pos) + mpcfixture::sv8Packet("SH", header + fields) +
                   stream.mid(pos + qsizetype(size));
        }
        pos += qsizetype(size);
    }
    ADD_FAILURE() << "no stream header";
    return stream;
}

} // namespace

TEST_F(WizardTest, DamagedAudioHeadersAreSaidAndKeepWhatTheyTellTruly)
{
    const QByteArray mono32k = zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-mono-32k.mpc")));
    ASSERT_GT(mono32k.size(), 1000);
    oggtest::FileSpec impossibleRate;
    impossibleRate.rate = 0xFFFFFFFFu;
    QByteArray garbage(5000, '\0');
    QRandomGenerator random(145);
    for (char &c : garbage)
        c = char(random.bounded(256));
    struct TCase {
        QString name;
        QByteArray bytes;
        bool added;
        int frequency;  // the row's, when added
        QString damage; // the start of what the results say of the file
    };
    const QByteArray absurd =
        zvtest::readAll(zvtest::dataPath(QStringLiteral("musepack/sv8-absurd-count.mpc")));
    const QByteArray twoTrillion = withSampleCount(mono32k, mpcfixture::sv8Number(2000000000000ull));
    const QByteArray twoPow64 =
        withSampleCount(mono32k, QByteArray("\x81") + QByteArray(8, char(0xFF)) + "\x7F");
    const QByteArray twoPow70 =
        withSampleCount(mono32k, QByteArray("\x81") + QByteArray(9, char(0x80)) + QByteArray(1, '\0'));
    const auto countTooLarge = [](const char *count, const QByteArray &bytes) {
        return QStringLiteral("its Musepack stream header counts %1 samples, more than its %2 bytes can hold")
            .arg(QLatin1String(count))
            .arg(bytes.size());
    };
    QList<TCase> cases = {
        {QStringLiteral("sane.mpc"), mono32k, true, 32000, QString()},
        {QStringLiteral("count 2^63-1.mpc"), absurd, true, 32000,
         countTooLarge("9223372036854775807", absurd)},
        {QStringLiteral("count 2e12.mpc"), twoTrillion, true, 32000,
         countTooLarge("2000000000000", twoTrillion)},
        // Ten and eleven bytes, the second past 64 bits: what follows the count still reads.
        {QStringLiteral("count 2^64-1.mpc"), twoPow64, true, 32000,
         countTooLarge("18446744073709551615", twoPow64)},
        {QStringLiteral("count 2^70.mpc"), twoPow70, true, 32000,
         countTooLarge("over 18446744073709551615", twoPow70)},
        {QStringLiteral("rate.ogg"), oggtest::buildFile(impossibleRate), true, 0,
         QStringLiteral("its Vorbis identification header gives an impossible sample rate (4294967295 Hz)")},
        {QStringLiteral("garbage.mp3"), garbage, false, 0,
         QStringLiteral("not a readable audio file: it holds data of a kind this program does not know")},
        // An unfilled download.
        {QStringLiteral("zeros.mp3"), QByteArray(300000, '\0'), false, 0,
         QStringLiteral(
             "not a readable audio file: it holds nothing but zero bytes where its audio should be")},
    };
    // Every format's counts the bytes cannot hold.
    int damagedCount = 5;
    for (const absurdfiles::TCase &c : absurdfiles::damaged()) {
        cases.append({c.Name, c.Bytes, true, int(c.Frequency), c.Damage});
        ++damagedCount;
    }
    QStringList files;
    for (const TCase &c : cases) {
        files << music(c.name);
        ASSERT_TRUE(zvtest::writeAll(files.last(), c.bytes)) << c.name.toStdString();
    }
    setPictureOptions(false, false);
    showPreset(1, 1, TAddToDBWizardDialog::CreateWithFiles(nullptr, files, QString()));
    next();
    ASSERT_TRUE(wizard->IsFinishing());
    wizard.reset();

    // One box of results, for the file that could not be added and the damaged ones.
    EXPECT_EQ(lib.errorLogs.size(), 1);
    const QString page =
        lib.errorLogs.isEmpty() ? QString() : QString::fromUtf8(zvtest::readAll(lib.errorLogs[0].file));
    if (!lib.errorLogs.isEmpty())
        EXPECT_EQ(lib.errorLogs[0].subtitle,
                  QStringLiteral("There was error when the files was added to the database"));
    EXPECT_TRUE(page.contains(
        QStringLiteral("These files were added, but the header of their audio is damaged (%1 files)")
            .arg(damagedCount)))
        << qPrintable(page);
    for (int i = 0; i < int(cases.size()); ++i) {
        const TCase &c = cases[i];
        SCOPED_TRACE(c.name.toStdString());
        const QString file = files.at(i);
        if (c.damage.isEmpty())
            EXPECT_FALSE(page.contains(file.toHtmlEscaped())) << qPrintable(page);
        else
            EXPECT_TRUE(page.contains((file + QStringLiteral(": ") + c.damage).toHtmlEscaped()))
                << qPrintable(page);
        // A damaged header's length is none, a sound file's two seconds; never negative.
        const QVariantList name{c.name};
        EXPECT_EQ(
            lib.scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE filename = ?"), name).toInt(),
            c.added ? 1 : 0);
        if (!c.added)
            continue;
        EXPECT_EQ(lib.scalar(QStringLiteral("SELECT filesize FROM tblDetail WHERE filename = ?"), name)
                      .toLongLong(),
                  c.bytes.size());
        EXPECT_EQ(
            lib.scalar(QStringLiteral("SELECT frequency FROM tblDetail WHERE filename = ?"), name).toInt(),
            c.frequency);
        EXPECT_EQ(
            lib.scalar(QStringLiteral("SELECT songlength FROM tblDetail WHERE filename = ?"), name).toInt(),
            c.damage.isEmpty() ? 2 : 0);
    }
}
