// The host program as the file managers start it: rating, the add commands'
// gate, registration and the installed entries.

#include "ShellExtTestSupport.h"

#include "foundation/core/TagSideFileCommit.h"
#include "platform/DesktopEntry.h"
#include "shellext/ServiceMenus.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>

using shellexttest::runHost;

namespace {

// Runs the host program on files and settings in a temporary home and judges it by exit code,
// error text and what it leaves behind. Exit code 0 stands for success, 1 for work that failed, 2
// for a wrong command line and 3 for a file or folder the command is not offered for. The class
// reads the registration back from the key store, dropping the cache first, because the host
// writes it from outside the test. For the file manager entries, desktopValue fetches a raw line
// and expandExec turns it into arguments as a launcher would, so the tests can start what was
// installed.
class ShellExtHostTest : public shellexttest::ShellExtTest {
protected:
    // Dropping the cache here gives keyExists and readValue a fresh look at the store with each
    // path they build.
    QString classKey(const QString &path)
    {
        KeyStore::resetCache();
        return QStringLiteral("\\Software\\Classes\\") + path;
    }
    bool keyExists(const QString &path)
    {
        RegistryKey key(RegistryHive::CurrentUser, true);
        return key.openKeyReadOnly(classKey(path));
    }
    // Without a name it reads the key's default value. A missing key gives a marker text, so that
    // it cannot be confused with a key whose value is empty.
    QString readValue(const QString &path, const QString &name = QString())
    {
        RegistryKey key(RegistryHive::CurrentUser, true);
        if (!key.openKeyReadOnly(classKey(path)))
            return QStringLiteral("<missing>");
        return key.readString(name);
    }
    // The cache is dropped before the write so that it starts from the stored state, and again
    // afterwards so that later reads do not rest on the old copy. A failed assertion leaves only
    // this helper, and the calling test runs on.
    void writeValue(const QString &path, const QString &value)
    {
        KeyStore::resetCache();
        RegistryKey key;
        ASSERT_TRUE(key.openKey(QStringLiteral("\\Software\\Classes\\") + path, true));
        key.writeString(QString(), value);
        KeyStore::resetCache();
    }
};

// Upper case and braces matter: the tests compare these ids as exact text with what registration
// wrote.
const char *const kFolders = "{991A7984-AEDE-485E-BB56-7E5DD40F3A11}";
const char *const kFiles = "{00EF5803-323C-43C3-AAD5-FBCFFD5E65E1}";

// An Exec value taken apart by the Desktop Entry rules, the field codes expanded
// with names (each a separate argument).
QStringList expandExec(const QString &value, const QStringList &names)
{
    // The string value's own escapes first.
    QString exec;
    // Two layers of escapes are undone one after the other. A dollar sign written with two
    // backslashes in the file has one after this loop and none after the next. A lone backslash at
    // the very end is kept as it is.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            exec += next == QLatin1Char('s')   ? QChar(' ')
                    : next == QLatin1Char('n') ? QChar('\n')
                    : next == QLatin1Char('t') ? QChar('\t')
                                               : next;
        } else {
            exec += value[i];
        }
    }
    QStringList argv;
    QString current;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character plain text, so an escaped quote
            // does not end the argument. Outside quotes a backslash has no such meaning here.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Set already at the opening quote, so that an empty pair of quotes still counts as an
            // argument.
            inWord = true;
        } else if (c == QLatin1Char(' ')) {
            // Several blanks in a row end one argument and add no empty ones.
            if (inWord)
                argv << current;
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        argv << current;
    QStringList expanded;
    // Field codes are replaced after the split, so a name with blanks or quotes stays one
    // argument. Only an argument that is exactly %F or %f is expanded; elsewhere just the doubled
    // percent sign is undone, as in 100%% to 100%. With %f the list of names must not be empty.
    for (const QString &arg : argv) {
        if (arg == QLatin1String("%F"))
            expanded << names;
        else if (arg == QLatin1String("%f"))
            expanded << names.first();
        else
            expanded << QString(arg).replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return expanded;
}

// Follows the group headers, because a key such as Exec comes back in each action's group. The
// first match wins, and the equals sign in the comparison keeps a longer key with the same
// beginning from matching. The value is returned with its escapes still in it; a file that cannot
// be opened or a missing key gives an empty text.
QString desktopValue(const QString &fileName, const QString &group, const QString &key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString currentGroup;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            currentGroup = line.mid(1, line.size() - 2);
        else if (currentGroup == group && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

// The text file comes last and is passed over without spoiling the exit code. CommandLineOutcomes
// has the opposite order, where a text file in front stops the run.
TEST_F(ShellExtHostTest, RateThreeOnTwoMP3sAndATextFile)
{
    const QString plain = file(QStringLiteral("plain.mp3"), shellexttest::mp3WithRatings({}));
    const QString twice = file(QStringLiteral("twice.mp3"), shellexttest::mp3WithRatings({"1", "2"}));
    const QByteArray textBytes("leave me");
    const QString text = file(QStringLiteral("note.txt"), textBytes);
    const taglibview::TMpegView before = taglibview::readMpeg(twice);

    const auto result = runHost({QStringLiteral("rate"), QStringLiteral("3"), plain, twice, text});
    ASSERT_EQ(result.ExitCode, 0) << qPrintable(result.Errors);
    EXPECT_EQ(shellexttest::ratingFrames(plain), QStringList{QStringLiteral("3")});
    // Of two rating frames only the first is replaced; the second keeps its 2.
    EXPECT_EQ(shellexttest::ratingFrames(twice), (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
    const taglibview::TMpegView after = taglibview::readMpeg(twice);
    // Compares the tags frame by frame, so a writer that touched any other frame would be noticed,
    // and the digest does the same for the audio.
    EXPECT_EQ(taglibview::changedFrames(before, after, true),
              QStringList{QStringLiteral("TXXX:#Zelvar2 Rating")});
    EXPECT_EQ(after.AudioDigest, before.AudioDigest);
    EXPECT_EQ(zvtest::readAll(text), textBytes);
    EXPECT_EQ(shellexttest::sideFilesUnder(Home->path()), QStringList());

    // The double dash ends the options and is not taken for a file. A rating of 0 is stored as a
    // frame holding 0, not as a missing frame.
    const auto none = runHost({QStringLiteral("rate"), QStringLiteral("0"), QStringLiteral("--"), plain});
    ASSERT_EQ(none.ExitCode, 0) << qPrintable(none.Errors);
    EXPECT_EQ(shellexttest::ratingFrames(plain), QStringList{QStringLiteral("0")});
}

TEST_F(ShellExtHostTest, AnOggFileIsRatedInItsCommentsAndKeepsEveryOther)
{
    oggtest::FileSpec spec;
    // The second ARTIST entry and the gain value are there to be lost by a writer that keeps one
    // value per name or only the names it knows.
    spec.entries = {"TITLE=Title",   "ARTIST=Artist",        "ALBUM=Album",
                    "TRACKNUMBER=7", "ARTIST=Second artist", "REPLAYGAIN_TRACK_GAIN=-6.20 dB"};
    const QString ogg = file(QStringLiteral("song.ogg"), oggtest::buildFile(spec));
    const taglibview::TOggView before = taglibview::readOgg(ogg);
    const auto result = runHost({QStringLiteral("rate"), QStringLiteral("4"), ogg});
    ASSERT_EQ(result.ExitCode, 0) << qPrintable(result.Errors);
    const taglibview::TOggView after = taglibview::readOgg(ogg);
    // The expected comments are the old ones plus the rating, so a dropped, changed or reordered
    // value of any name fails the comparison.
    QMap<QString, QStringList> expected = before.Comments;
    expected.insert(QStringLiteral("ZV_RATING"), {QStringLiteral("4")});
    EXPECT_EQ(after.Comments, expected);
    EXPECT_EQ(after.AudioPages, before.AudioPages);
    EXPECT_EQ(shellexttest::sideFilesUnder(Home->path()), QStringList());
}

TEST_F(ShellExtHostTest, AnOggFileWhoseCommentsCannotBeReadIsNotRatedAndTheRunFails)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Title", "ARTIST=Artist"};
    QByteArray bytes = oggtest::buildFile(spec);
    // The comment header's packet type damaged, the page's checksum made right again.
    QList<oggtest::Page> pages = oggtest::walkPages(bytes);
    ASSERT_GE(pages.size(), 2);
    const oggtest::Page &second = pages[1];
    QByteArray body = second.body;
    // Makes sure that the page begins with the comment header, whose packet type is 3; otherwise
    // the next step would damage something else.
    ASSERT_TRUE(body.startsWith("\x03vorbis"));
    body[0] = '\x07';
    // The new page is as long as the old one, since one byte was changed and the segments were
    // kept, so the pages behind it do not move. With a correct checksum the refusal must come from
    // the packet type.
    bytes.replace(second.offset, second.raw.size(),
                  oggtest::makePage(second.flags, second.granule, second.serial, second.sequence,
                                    second.segments, body));
    const QString ogg = file(QStringLiteral("damaged.ogg"), bytes);
    const auto result = runHost({QStringLiteral("rate"), QStringLiteral("4"), ogg});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Errors.contains(QStringLiteral("damaged.ogg"))) << qPrintable(result.Errors);
    // A refused file must keep its bytes exactly, not just its comments.
    EXPECT_EQ(zvtest::readAll(ogg), bytes);
    EXPECT_EQ(shellexttest::sideFilesUnder(Home->path()), QStringList());
}

TEST_F(ShellExtHostTest, AFileThatCannotBeRatedIsShownAndTheOthersAreStillRated)
{
    const QString first = file(QStringLiteral("first.mp3"), shellexttest::mp3WithRatings({}));
    const QString missing = Files + QStringLiteral("/missing.mp3");
    const QString last = file(QStringLiteral("last.mp3"), shellexttest::mp3WithRatings({"1"}));
    // The missing file stands in the middle, so the rating of the last one shows that the run went
    // on after the failure, while the exit code still reports it.
    const auto result = runHost({QStringLiteral("rate"), QStringLiteral("5"), first, missing, last});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Errors.contains(QStringLiteral("missing.mp3"))) << qPrintable(result.Errors);
    EXPECT_EQ(shellexttest::ratingFrames(first), QStringList{QStringLiteral("5")});
    EXPECT_EQ(shellexttest::ratingFrames(last), QStringList{QStringLiteral("5")});
    EXPECT_EQ(shellexttest::sideFilesUnder(Home->path()), QStringList());
}

// Files the extension offers no rating for, and files it refuses to rate: each is
// named once, with what it holds, and stays as it was.
TEST_F(ShellExtHostTest, RefusedFilesAreNamedOnceWithWhatTheyHold)
{
    const QByteArray flac = zvtest::readAll(zvtest::dataPath(QStringLiteral("tagwrite/tone.flac")));
    ASSERT_TRUE(flac.startsWith("fLaC"));
    // Builds the smallest stream the test needs: a first page flagged 0x02 as the beginning,
    // holding the packet that names the codec, and a second flagged 0x04 as the end, with 300
    // bytes of filler. Both carry serial 77 and are numbered 0 and 1.
    const auto oggOf = [](const QByteArray &packet) {
        return oggtest::makePage(0x02, 0, 77, 0, oggtest::lacing(packet.size()), packet) +
               oggtest::makePage(0x04, 480, 77, 1, oggtest::lacing(300), QByteArray(300, 'p'));
    };
    const QByteArray opus = oggOf("OpusHead" + QByteArray(11, '\1'));
    const QByteArray oggFlac = oggOf("\177FLAC\x01\x00" + QByteArray(40, '\1'));
    // The length is given because the header contains zero bytes, at which a plain text would end.
    // The size after RIFF is 0x1024 = 4132, which is 36 bytes of header and 4096 bytes of samples.
    QByteArray wave(
        "RIFF\x24\x10\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data", 40);
    wave += QByteArray(4, '\0') + QByteArray(4096, 's');
    // The literal is split after \x20 because the f of ftyp is itself a hex digit and would be
    // drawn into the escape.
    const QByteArray mp4 = QByteArray("\0\0\0\x20"
                                      "ftypM4A ",
                                      12) +
                           QByteArray(3000, 'q');
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Title"};
    QByteArray damaged = oggtest::buildFile(spec);
    const QList<oggtest::Page> pages = oggtest::walkPages(damaged);
    // An Ogg page keeps its checksum in the four bytes from offset 22 on. Overwriting them leaves
    // the page's content whole, so only a reader that verifies checksums can object.
    qToLittleEndian<quint32>(0, damaged.data() + pages[4].offset + 22);
    const struct {
        const char *name;
        QByteArray bytes;
        int exitCode;
        const char *words;
    } cases[] = {
        // Offered nothing: the host says why.
        {"song.flac", flac, 3, "it holds FLAC audio"},
        {"song.m4a", mp4, 3, "it holds MP4 audio"},
        {"song.wav", wave, 3, "it holds WAV audio"},
        {"song.opus", opus, 3, "it holds Ogg Opus audio"},
        {"song.oga", oggFlac, 3, "it holds Ogg FLAC audio"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name), c.bytes);
        const auto result = runHost({QStringLiteral("rate"), QStringLiteral("3"), path});
        // These extensions are not among those the extension offers a rating for, so the run ends
        // with 3 before any writer is asked.
        EXPECT_EQ(result.ExitCode, c.exitCode) << qPrintable(result.Errors);
        EXPECT_TRUE(result.Errors.contains(QLatin1String(c.words))) << qPrintable(result.Errors);
        // The whole path is counted, so a message that repeats the file in a second line fails
        // too.
        EXPECT_EQ(result.Errors.count(path), 1) << qPrintable(result.Errors);
        EXPECT_EQ(zvtest::readAll(path), c.bytes);
        QFile::remove(path);
    }

    // Offered, and refused by the tag writers: one run over them all, each named once
    // in its summary with its reason.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *words;
    } refused[] = {
        {"flac.mp3", flac, "it holds FLAC audio"},
        {"opus.ogg", opus, "it holds Ogg Opus audio"},
        {"flac.ogg", oggFlac, "it holds Ogg FLAC audio"},
        {"damaged.ogg", damaged, "does not hold the checksum"},
    };
    // The same contents now carry extensions that are offered, so the name lets them through and
    // the refusal has to come from what is inside. The exit code is therefore 1 and not 3.
    QStringList paths;
    for (const auto &r : refused)
        paths << file(QLatin1String(r.name), r.bytes);
    const auto result = runHost(QStringList{QStringLiteral("rate"), QStringLiteral("3")} + paths);
    EXPECT_EQ(result.ExitCode, 1) << qPrintable(result.Errors);
    EXPECT_TRUE(result.Errors.contains(QLatin1String("4 of 4 files could not be rated")))
        << qPrintable(result.Errors);
    // Each reason is looked for between its own path and the next one, or the end of the text for
    // the last file. Without these limits a reason printed for another file would satisfy the
    // check; it relies on the files being reported in the order they were given.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(refused[i].name);
        EXPECT_EQ(result.Errors.count(paths[i]), 1) << qPrintable(result.Errors);
        // The reason follows the file's name, before the next file's.
        const qsizetype from = result.Errors.indexOf(paths[i]);
        const qsizetype to =
            i + 1 < paths.size() ? result.Errors.indexOf(paths[i + 1]) : result.Errors.size();
        EXPECT_TRUE(result.Errors.mid(from, to - from).contains(QLatin1String(refused[i].words)))
            << qPrintable(result.Errors);
        EXPECT_EQ(zvtest::readAll(paths[i]), refused[i].bytes);
    }
    EXPECT_EQ(shellexttest::sideFilesUnder(Home->path()), QStringList());
}

// Ogg files as other programs leave them are rated as the editors write them: bytes
// behind the last page stay, a Skeleton stream in front and a second stream keep
// their pages.
TEST_F(ShellExtHostTest, OggFilesOfOtherLayoutsAreRated)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Title", "ARTIST=Artist"};
    const QByteArray ogg = oggtest::buildFile(spec);
    const QByteArray trailing = QByteArray(300, '\0');
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"zeros.ogg", ogg + trailing},
        {"skeleton.ogg", oggtest::withSkeleton(ogg, 3)},
        {"two streams.ogg", oggtest::multiplexed(ogg, 0x0BADCAFE)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name), c.bytes);
        const auto result = runHost({QStringLiteral("rate"), QStringLiteral("4"), path});
        ASSERT_EQ(result.ExitCode, 0) << qPrintable(result.Errors);
        const QByteArray after = zvtest::readAll(path);
        // The file is read again with the program's own tag reader, which shows that the rating
        // can be found and that the title beside it has survived.
        TMP3Object reader;
        ASSERT_TRUE(reader.LoadTagsToWrite(path, false, false));
        EXPECT_EQ(reader.GetRating(), 4);
        EXPECT_EQ(reader.GetTitle(), QStringLiteral("Title"));
        // Wrapped in a view so that the text is compared; two plain character pointers would be
        // compared by address.
        if (QByteArrayView(c.name) == "zeros.ogg")
            EXPECT_TRUE(after.endsWith(trailing));
        // Pages whose serial differs from that of the rated stream are collected before and after
        // and must agree byte for byte and in order. The file with trailing zeros has no second
        // stream, so there the check on the file's end does the work.
        QList<QByteArray> otherBefore;
        QList<QByteArray> otherAfter;
        for (const oggtest::Page &page : oggtest::walkPages(c.bytes))
            if (page.serial != spec.serial)
                otherBefore << page.raw;
        for (const oggtest::Page &page : oggtest::walkPages(after))
            if (page.serial != spec.serial)
                otherAfter << page.raw;
        EXPECT_EQ(otherAfter, otherBefore);
    }
    EXPECT_EQ(shellexttest::sideFilesUnder(Home->path()), QStringList());
}

// An MP3 whose ID3v2 tag the reader warns about (a frame that runs past the tag's
// end) is written by every writer alike: rated by the extension, its title set by
// zvtagdump and by the editors' commit.
TEST_F(ShellExtHostTest, AnMp3WithATagWarningGetsOneAnswerFromEveryWriter)
{
    using namespace mp3fixture;
    QByteArray overrun = textFrame23("TIT2", "Song") + textFrame23("TPE1", "Artist");
    // Bytes 4 to 7 of an ID3v2.3 frame hold its size as a plain big-endian number, so 00 00 01 00
    // reads as 256, far more than the two short frames hold.
    overrun.replace(4, 4, QByteArray("\0\0\x01\0", 4)); // TIT2 claims 256 bytes
    const QByteArray frames =
        textFrame23("TIT2", "Song") + textFrame23("TPE1", "Artist") + txxxFrame23("Other", "kept");
    QByteArray shortSize = id3v23(frames, 0) + mpegFrames(40);
    // Bytes 6 to 9 of the tag header hold the tag's size with seven bits to a byte, so 30 is
    // stored as 00 00 00 1E. The frames are longer than that and run on behind the declared end.
    shortSize.replace(6, 4, syncSafe(30)); // the tag's size ends inside its second frame
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"a frame running past the tag", id3v23(overrun, 64) + mpegFrames(40)},
        {"a tag size ending inside a frame", shortSize},
    };
    // The tool is expected beside the test program; the check makes a missing build fail here
    // instead of as an unclear run error.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/zvtagdump");
    ASSERT_TRUE(QFileInfo::exists(tool));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each writer gets a fresh copy of the same bytes, since a file already rewritten by one
        // of them might no longer cause the warning.
        const QString rated = file(QStringLiteral("rated.mp3"), c.bytes);
        const auto rate = runHost({QStringLiteral("rate"), QStringLiteral("5"), rated});
        EXPECT_EQ(rate.ExitCode, 0) << qPrintable(rate.Errors);
        EXPECT_EQ(shellexttest::ratingFrames(rated), QStringList{QStringLiteral("5")});

        const QString dumped = file(QStringLiteral("dumped.mp3"), c.bytes);
        const auto dump =
            shellexttest::run(tool, {QStringLiteral("--set"), QStringLiteral("rating=5"), dumped});
        EXPECT_EQ(dump.ExitCode, 0) << qPrintable(dump.Errors);
        // Proves that the sample really makes the reader warn; otherwise the test could pass on a
        // tag without any trouble. The warning must not change the exit code.
        EXPECT_TRUE(dump.Errors.contains(QLatin1String("runs past the end")))
            << "the reader warns: " << qPrintable(dump.Errors);
        EXPECT_EQ(shellexttest::ratingFrames(dumped), QStringList{QStringLiteral("5")});

        const QString edited = file(QStringLiteral("edited.mp3"), c.bytes);
        // The third way runs inside the test: the tags are loaded for writing, the rating is set
        // on the loaded object, and the commit then writes the file.
        TMP3Object object;
        ASSERT_TRUE(object.LoadTagsToWrite(edited, true, true));
        object.SetRating(5);
        const TTagSideFileOutcome outcome = CommitTagSideFiles(object, edited, false);
        EXPECT_TRUE(outcome.Ok()) << qPrintable(outcome.Error);
        EXPECT_EQ(shellexttest::ratingFrames(edited), QStringList{QStringLiteral("5")});
        // The audio is the same in all three.
        const QByteArray audio = mpegFrames(40);
        // Looks for the audio anywhere in the file, because its position depends on the size of
        // the tag that was written in front of it.
        for (const QString &path : {rated, dumped, edited})
            EXPECT_TRUE(zvtest::readAll(path).contains(audio)) << qPrintable(path);
    }
}

TEST_F(ShellExtHostTest, CommandLineOutcomes)
{
    // An account the main program never set up, on an installation without its settings for
    // every user: the add commands cannot make the library.
    qputenv("ZV_HKLM_FILE", QFile::encodeName(Home->file(QStringLiteral("no-installation/machine.zks"))));
    // The variable is set in the test process itself, so it has to be removed again or later tests
    // would run without the installation's settings.
    const auto restore = qScopeGuard([] { qunsetenv("ZV_HKLM_FILE"); });
    const QString song = file(QStringLiteral("a.mp3"), shellexttest::mp3WithRatings({}));
    const QString text = file(QStringLiteral("a.txt"), "x");
    struct TCase {
        QStringList args;
        int exitCode;
        const char *says;
    };
    // Ratings go from 0 to 5, so 6 is as wrong as a letter. The text file stands in front of a
    // song here and ends the run with 3. The add commands check their arguments first: a file
    // given as a folder yields 3, while valid arguments get as far as the missing library and
    // yield 1.
    const TCase cases[] = {
        {{}, 2, "Usage"},
        {{QStringLiteral("rate"), QStringLiteral("6"), song}, 2, "Usage"},
        {{QStringLiteral("rate"), QStringLiteral("x"), song}, 2, "Usage"},
        {{QStringLiteral("rate"), QStringLiteral("3")}, 2, "Usage"},
        {{QStringLiteral("add-folder"), Files, Files}, 2, "Usage"},
        {{QStringLiteral("frobnicate")}, 2, "Usage"},
        {{QStringLiteral("rate"), QStringLiteral("3"), text, song}, 3, "not a supported audio file"},
        {{QStringLiteral("add-folder"), song}, 3, "is not a folder"},
        {{QStringLiteral("add-files"), song}, 1, "Start Zelvar 2 once to make the library"},
        {{QStringLiteral("add-folder"), QStringLiteral("--recurse"), Files},
         1,
         "Start Zelvar 2 once to make the library"},
    };
    for (const TCase &c : cases) {
        const auto result = runHost(c.args);
        EXPECT_EQ(result.ExitCode, c.exitCode) << qPrintable(c.args.join(' ')) << qPrintable(result.Errors);
        EXPECT_TRUE(result.Errors.contains(QLatin1String(c.says))) << qPrintable(result.Errors);
    }
    // None of the runs may have rated the song, not even the one where it follows the text file.
    EXPECT_EQ(shellexttest::ratingFrames(song), QStringList());
}

TEST_F(ShellExtHostTest, RegistrationWritesTheKeysAndEntries)
{
    const auto result = runHost({QStringLiteral("--register")});
    ASSERT_EQ(result.ExitCode, 0) << qPrintable(result.Errors);
    // Both handlers must name the same library file and the same threading model, each under its
    // own class id.
    for (const char *clsid : {kFolders, kFiles}) {
        const QString key = QStringLiteral("CLSID\\") + QLatin1String(clsid);
        EXPECT_EQ(readValue(key + QStringLiteral("\\InprocServer32")), shellexttest::libraryFile());
        EXPECT_EQ(readValue(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
                  QStringLiteral("Apartment"));
    }
    // The link is checked in both directions: from a class id to its program id, and from a
    // program id back to its class id.
    EXPECT_EQ(readValue(QStringLiteral("CLSID\\") + QLatin1String(kFolders) + QStringLiteral("\\ProgID")),
              QStringLiteral("ZvShellExt.FoldersSxContextMenu"));
    EXPECT_EQ(readValue(QStringLiteral("ZvShellExt.FilesSxContextMenu\\Clsid")), QLatin1String(kFiles));
    EXPECT_EQ(
        readValue(QStringLiteral("Folder\\shellex\\ContextMenuHandlers\\Zelvar 2 Shell Extension (Folders)")),
        QLatin1String(kFolders));
    for (const char *cls : {"Winamp.File", "QCD.file"})
        EXPECT_EQ(
            readValue(QLatin1String(cls) +
                      QStringLiteral("\\shellex\\ContextMenuHandlers\\Zelvar 2 Shell Extension (Files)")),
            QLatin1String(kFiles));
    // Nothing was bound on this account, so registration gives each extension a class of its own
    // choice, and the files handler hangs under those classes. The next test covers an extension
    // that already has one.
    EXPECT_EQ(readValue(QStringLiteral(".mp3")), QStringLiteral("Winamp.File"));
    EXPECT_EQ(readValue(QStringLiteral(".wma")), QStringLiteral("Winamp.File"));
    EXPECT_EQ(readValue(QStringLiteral(".ogg")), QStringLiteral("QCD.file"));
    {
        // The list of approved extensions lies outside the Classes branch that the helpers read,
        // so the cache is dropped and the key opened by hand.
        KeyStore::resetCache();
        RegistryKey approved(RegistryHive::CurrentUser, true);
        ASSERT_TRUE(approved.openKeyReadOnly(
            QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved")));
        EXPECT_EQ(approved.readString(QLatin1String(kFiles)),
                  QStringLiteral("Zelvar 2 Shell Extension (Files)"));
        EXPECT_EQ(approved.readString(QLatin1String(kFolders)),
                  QStringLiteral("Zelvar 2 Shell Extension (Folders)"));
    }
    const QString dolphin = ServiceMenus::DolphinFolder() + QStringLiteral("/zvshellext-files.desktop");
    // KDE wants a service menu in the user's own folder to be executable before it will run its
    // actions, and Nautilus likewise lists only executable scripts.
    EXPECT_TRUE(QFileInfo(dolphin).isExecutable());
    EXPECT_EQ(desktopValue(dolphin, QStringLiteral("Desktop Entry"), QStringLiteral("X-KDE-Submenu")),
              QStringLiteral("Zelvar 2"));
    EXPECT_TRUE(QFileInfo(ServiceMenus::NautilusFolder() + QStringLiteral("/Rating: Good")).isExecutable());
    EXPECT_TRUE(zvtest::readAll(ServiceMenus::ThunarFile()).contains("zvshellext-rate-3"));

    // No desktop association is touched: nothing under the MIME folders.
    EXPECT_FALSE(QFileInfo::exists(Home->file(QStringLiteral("config/mimeapps.list"))));
    EXPECT_FALSE(QFileInfo::exists(Home->file(QStringLiteral("data/applications"))));

    const auto undo = runHost({QStringLiteral("--unregister")});
    ASSERT_EQ(undo.ExitCode, 0) << qPrintable(undo.Errors);
    EXPECT_FALSE(keyExists(QStringLiteral("CLSID\\") + QLatin1String(kFiles)));
    // The whole Folder key must go, as registration created it and nothing else lives in it. Where
    // another handler is present, the key has to stay.
    EXPECT_FALSE(keyExists(QStringLiteral("Folder")));
    EXPECT_FALSE(keyExists(QStringLiteral("Winamp.File\\shellex")));
    EXPECT_FALSE(keyExists(QStringLiteral("ZvShellExt.FilesSxContextMenu")));
    EXPECT_FALSE(QFileInfo::exists(dolphin));
    EXPECT_FALSE(QFileInfo::exists(ServiceMenus::NautilusFolder()));
    EXPECT_FALSE(zvtest::readAll(ServiceMenus::ThunarFile()).contains("zvshellext-"));
}

TEST_F(ShellExtHostTest, BoundExtensionsKeepTheirClassAndOtherHandlersStay)
{
    // The extension is bound before registration, so the handler has to go under Player.Mp3 and
    // leave the binding as it is.
    writeValue(QStringLiteral(".mp3"), QStringLiteral("Player.Mp3"));
    writeValue(QStringLiteral("Player.Mp3"), QStringLiteral("Their MP3"));
    writeValue(QStringLiteral("Player.Mp3\\shellex\\ContextMenuHandlers\\Theirs"),
               QStringLiteral("{theirs}"));
    writeValue(QStringLiteral("Folder\\shellex\\ContextMenuHandlers\\Other"), QStringLiteral("{other}"));
    // An action of the user's own, which has to come through two registrations and the removal
    // together with its id and command.
    const QByteArray theirAction =
        "<action><name>Theirs</name><unique-id>1234-1</unique-id>"
        "<command>their-tool %f</command><patterns>*</patterns><directories/></action>";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ServiceMenus::ThunarFile()).absolutePath()));
    ASSERT_TRUE(
        zvtest::writeAll(ServiceMenus::ThunarFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>" +
                                                         theirAction + "</actions>\n"));

    ASSERT_EQ(runHost({QStringLiteral("--register")}).ExitCode, 0);
    EXPECT_EQ(readValue(QStringLiteral(
                  "Player.Mp3\\shellex\\ContextMenuHandlers\\Zelvar 2 Shell Extension (Files)")),
              QLatin1String(kFiles));
    EXPECT_EQ(readValue(QStringLiteral("Player.Mp3")), QStringLiteral("Their MP3"));
    EXPECT_EQ(readValue(QStringLiteral(".mp3")), QStringLiteral("Player.Mp3"));
    // Registering twice leaves one set of our actions.
    ASSERT_EQ(runHost({QStringLiteral("--register")}).ExitCode, 0);
    EXPECT_EQ(zvtest::readAll(ServiceMenus::ThunarFile()).count("zvshellext-rate-3"), 1);

    // Removal may take out only what carries this extension's names; the other program's handlers
    // beside them must still have their values.
    ASSERT_EQ(runHost({QStringLiteral("--unregister")}).ExitCode, 0);
    EXPECT_FALSE(keyExists(
        QStringLiteral("Player.Mp3\\shellex\\ContextMenuHandlers\\Zelvar 2 Shell Extension (Files)")));
    EXPECT_EQ(readValue(QStringLiteral("Player.Mp3\\shellex\\ContextMenuHandlers\\Theirs")),
              QStringLiteral("{theirs}"));
    EXPECT_EQ(readValue(QStringLiteral("Folder\\shellex\\ContextMenuHandlers\\Other")),
              QStringLiteral("{other}"));
    EXPECT_FALSE(keyExists(
        QStringLiteral("Folder\\shellex\\ContextMenuHandlers\\Zelvar 2 Shell Extension (Folders)")));
    const QByteArray uca = zvtest::readAll(ServiceMenus::ThunarFile());
    EXPECT_TRUE(uca.contains("<unique-id>1234-1</unique-id>"));
    EXPECT_TRUE(uca.contains("their-tool %f"));
    EXPECT_FALSE(uca.contains("zvshellext-"));
}

TEST_F(ShellExtHostTest, AMalformedThunarFileIsLeftUntouched)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ServiceMenus::ThunarFile()).absolutePath()));
    // Cut off in the middle of an element, so it cannot be read as XML. Adding entries would mean
    // replacing the file, and with it whatever the user had there.
    const QByteArray broken = "<actions><action><name>half";
    ASSERT_TRUE(zvtest::writeAll(ServiceMenus::ThunarFile(), broken));
    const auto result = runHost({QStringLiteral("--register")});
    // The failure is reported, yet it does not undo or stop the rest: the Dolphin entry is still
    // written.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Errors.contains(QStringLiteral("left unchanged"))) << qPrintable(result.Errors);
    EXPECT_EQ(zvtest::readAll(ServiceMenus::ThunarFile()), broken);
    // The other entries are still there.
    EXPECT_TRUE(
        QFileInfo::exists(ServiceMenus::DolphinFolder() + QStringLiteral("/zvshellext-files.desktop")));
}

TEST_F(ShellExtHostTest, TheInstalledEntriesHandOverAwkwardNamesIntact)
{
    ASSERT_EQ(runHost({QStringLiteral("--register")}).ExitCode, 0);
    // Each name breaks a different kind of careless quoting: blanks, both sorts of quotes, command
    // substitution with a backslash, and a percent sign that a desktop entry could take for a
    // field code.
    const QStringList awkward = {QStringLiteral("with blank.mp3"), QStringLiteral("quote \" and ' too.mp3"),
                                 QStringLiteral("$(touch pwned) `x` \\back.mp3"),
                                 QStringLiteral("-dash 100%.mp3")};
    QStringList paths;
    for (const QString &name : awkward)
        paths << file(name, shellexttest::mp3WithRatings({}));

    // Dolphin: the Exec line of "Rating: Good", expanded by the Desktop Entry rules.
    const QString dolphin = ServiceMenus::DolphinFolder() + QStringLiteral("/zvshellext-files.desktop");
    const QString exec =
        desktopValue(dolphin, QStringLiteral("Desktop Action zv_rate_3"), QStringLiteral("Exec"));
    ASSERT_FALSE(exec.isEmpty());
    // The first two names go through the Dolphin entry and the other two through the Nautilus
    // script, so each route is rated once and the results below tell them apart: 3 for Good, 4 for
    // Very Good.
    const QStringList argv = expandExec(exec, paths.mid(0, 2));
    // The program's path must come out of the quoting as one argument, equal to the real path, or
    // the next step would start something else.
    ASSERT_EQ(argv.first(), shellexttest::hostProgram());
    const auto viaDolphin = shellexttest::run(argv.first(), argv.mid(1));
    ASSERT_EQ(viaDolphin.ExitCode, 0) << qPrintable(viaDolphin.Errors);

    // Nautilus: the script run with the names as its arguments.
    const auto viaNautilus = shellexttest::run(
        ServiceMenus::NautilusFolder() + QStringLiteral("/Rating: Very Good"), paths.mid(2));
    ASSERT_EQ(viaNautilus.ExitCode, 0) << qPrintable(viaNautilus.Errors);

    EXPECT_EQ(shellexttest::ratingFrames(paths[0]), QStringList{QStringLiteral("3")});
    EXPECT_EQ(shellexttest::ratingFrames(paths[1]), QStringList{QStringLiteral("3")});
    EXPECT_EQ(shellexttest::ratingFrames(paths[2]), QStringList{QStringLiteral("4")});
    EXPECT_EQ(shellexttest::ratingFrames(paths[3]), QStringList{QStringLiteral("4")});
    // A shell that expanded the third name would run touch and leave this file in its working
    // folder. Both the test's own folder and that of the songs are checked.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(Files + QStringLiteral("/pwned")));
}

TEST(ShellExtQuoting, ProgramPathsAreQuotedByEachFormatsRules)
{
    // A single quote cannot be escaped within single quotes, so the text is closed, an escaped
    // quote added and the text opened again.
    EXPECT_EQ(ServiceMenus::ShellQuote(QStringLiteral("/a b/it's")), QStringLiteral("'/a b/it'\\''s'"));
    // Two layers are applied. Quotes, dollar signs, backticks and backslashes get a backslash for
    // the quoted argument, and each backslash is then doubled for the string value, so one
    // backslash ends as four. The percent sign is doubled so that it is not read as a field code.
    EXPECT_EQ(DesktopEntry::ExecQuote(QStringLiteral("/a b/\"$x`\\100%")),
              QStringLiteral("\"/a b/\\\\\"\\\\$x\\\\`\\\\\\\\100%%\""));
    // The way back through expandExec must give the original path as a single argument, with the
    // file name and its blank as the second.
    EXPECT_EQ(
        expandExec(DesktopEntry::ExecQuote(QStringLiteral("/a b/\"$x`\\100%")) + QStringLiteral(" %F"),
                   {QStringLiteral("n 1")}),
        (QStringList{QStringLiteral("/a b/\"$x`\\100%"), QStringLiteral("n 1")}));
}
