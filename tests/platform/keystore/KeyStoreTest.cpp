/*
 * Runs the registry-like store against real files: values written through RegistryKey must come
 * back from the text file, and damaged, missing or replaced files must be told apart. The
 * KeyStoreTest fixture points both hives at a fresh folder through environment variables and drops
 * the process-wide cache; tests drop it again where they want the file's content and not the
 * remembered one. The KeyStoreFormat tests parse and serialize trees without a file. For writers
 * in other processes, this same executable is started again with a filter for one helper test,
 * which works only when ZV_KEYSTORE_WRITER is set.
 */
#include "platform/KeyStore.h"
#include "platform/AppFolders.h"
#include "platform/KeyStoreFormat.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Points both hives at files of a fresh folder for one test.
class KeyStoreTest : public ::testing::Test {
protected:
    // Neither file is created here, so a test begins with an empty store and can check whether an
    // action made a file at all.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_user = m_dir.filePath(QStringLiteral("user.zks"));
        m_machine = m_dir.filePath(QStringLiteral("machine.zks"));
        qputenv("ZV_HKCU_FILE", QFile::encodeName(m_user));
        qputenv("ZV_HKLM_FILE", QFile::encodeName(m_machine));
        KeyStore::resetCache();
    }
    void TearDown() override
    {
        // The cache belongs to the process, not to the fixture, so it is emptied before the
        // variables and the folder go away.
        KeyStore::resetCache();
        qunsetenv("ZV_HKCU_FILE");
        qunsetenv("ZV_HKLM_FILE");
    }

    QTemporaryDir m_dir;
    QString m_user;
    QString m_machine;
};

TEST_F(KeyStoreTest, AllFourValueTypesSurviveTheFileAndAFreshProcessView)
{
    // Holds what a line-based quoted format can break on: the quote, the escape character itself,
    // line ends, control characters, and a character that takes two UTF-16 units in a QString.
    const QString awkward =
        QStringLiteral("quote \" backslash \\ tab\t cr\r lf\n bell\x07 \u00e9\u4e2d \U0001F3B5 end");
    // The length is given because the first byte is zero; without it the array would be taken as
    // an empty C string.
    const QByteArray blob("\x00\x01\xfe\xff", 4);
    {
        RegistryKey reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Calverin Design\\Test"), true));
        reg.writeString(QStringLiteral("Text"), awkward);
        reg.writeExpandString(QStringLiteral("Expand"), QStringLiteral("%HOME%/x"));
        // The format refuses a sign, so -2 has to pass through the file as the 32-bit pattern
        // fffffffe and come back signed.
        reg.writeInteger(QStringLiteral("Negative"), -2);
        reg.writeInteger(QStringLiteral("Max"), 0x7fffffff);
        reg.writeBinary(QStringLiteral("Blob"), blob);
        // An empty blob is still a value: it must keep its name and its binary type, and not read
        // as missing.
        reg.writeBinary(QStringLiteral("Empty blob"), QByteArray());
        // A value with an empty name is allowed and is the key's default value.
        reg.writeString(QStringLiteral(""), QStringLiteral("default value"));
    }
    KeyStore::resetCache(); // read back from the file, not the cache
    RegistryKey reg;
    // The key was made without the leading backslash and in other letter case; both spellings must
    // lead to the same key.
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\software\\calverin design\\test"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("Text")), awkward);
    EXPECT_EQ(reg.valueType(QStringLiteral("Text")), RegValueType::String);
    EXPECT_EQ(reg.readString(QStringLiteral("Expand")), QStringLiteral("%HOME%/x"));
    EXPECT_EQ(reg.valueType(QStringLiteral("Expand")), RegValueType::ExpandString);
    EXPECT_EQ(reg.readInteger(QStringLiteral("Negative")), -2);
    EXPECT_EQ(reg.readInteger(QStringLiteral("Max")), 0x7fffffff);
    EXPECT_EQ(reg.valueType(QStringLiteral("Max")), RegValueType::DWord);
    EXPECT_EQ(reg.readBinary(QStringLiteral("Blob")), blob);
    EXPECT_EQ(reg.valueType(QStringLiteral("Empty blob")), RegValueType::Binary);
    EXPECT_TRUE(reg.readBinary(QStringLiteral("Empty blob")).isEmpty());
    EXPECT_EQ(reg.readString(QStringLiteral("")), QStringLiteral("default value"));
}

TEST_F(KeyStoreTest, NamesMatchInAnyCaseAndKeepTheirFirstSpelling)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Calverin Design\\DBE"), true));
    reg.writeInteger(QStringLiteral("Album Split Mode"), 1);
    // The name differs only in the case of one letter, so this overwrites the first value: one
    // name remains, in its first spelling, with the data 2.
    reg.writeInteger(QStringLiteral("Album SPlit Mode"), 2);
    EXPECT_EQ(reg.valueNames(), QStringList{QStringLiteral("Album Split Mode")});
    EXPECT_EQ(reg.readInteger(QStringLiteral("ALBUM SPLIT MODE")), 2);

    // Create is allowed here, yet the existing key must be found. A second key differing only in
    // case would show up in the names listed below.
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\SOFTWARE\\calverin design\\dbe"), true));
    EXPECT_EQ(reg.currentPath(), QStringLiteral("Software\\Calverin Design\\DBE"));
    RegistryKey root;
    ASSERT_TRUE(root.openKey(QStringLiteral("\\Software"), false));
    EXPECT_EQ(root.keyNames(), QStringList{QStringLiteral("Calverin Design")});
    // Another spelling of the value's type change keeps the name too.
    reg.writeString(QStringLiteral("album split MODE"), QStringLiteral("x"));
    EXPECT_EQ(reg.valueNames(), QStringList{QStringLiteral("Album Split Mode")});
    EXPECT_EQ(reg.valueType(QStringLiteral("Album Split Mode")), RegValueType::String);
}

TEST_F(KeyStoreTest, OpeningAMissingKeyWithoutCreateFailsAndCreatesNothing)
{
    RegistryKey reg;
    EXPECT_FALSE(reg.openKey(QStringLiteral("Software\\Nowhere"), false));
    // A failed open leaves the object without a key, which the write further down depends on.
    EXPECT_FALSE(reg.hasOpenKey());
    EXPECT_FALSE(reg.keyExists(QStringLiteral("\\Software\\Nowhere")));
    // The parent must be missing too: a lookup may not leave the upper part of the path behind.
    EXPECT_FALSE(reg.keyExists(QStringLiteral("\\Software")));
    EXPECT_FALSE(QFileInfo::exists(m_user));
    // Writing into no key fails with the registry's message.
    try {
        reg.writeInteger(QStringLiteral("X"), 1);
        FAIL() << "no exception";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to set data for 'X'"));
    }
    EXPECT_FALSE(QFileInfo::exists(m_user));
}

TEST_F(KeyStoreTest, RelativePathsOpenBelowTheOpenKey)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("A\\B"), true));
    // With a key open, a path without a leading backslash continues from it, so "C" becomes A\B\C.
    // The leading backslash below starts at the root again.
    ASSERT_TRUE(reg.openKey(QStringLiteral("C"), true));
    EXPECT_EQ(reg.currentPath(), QStringLiteral("A\\B\\C"));
    EXPECT_TRUE(reg.keyExists(QStringLiteral("\\A\\B\\C")));
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\A"), false));
    EXPECT_EQ(reg.currentPath(), QStringLiteral("A"));
}

TEST_F(KeyStoreTest, EnumeratesAndDeletes)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Root\\b"), true));
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Root\\A\\Deep"), true));
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Root"), false));
    reg.writeInteger(QStringLiteral("z"), 1);
    reg.writeInteger(QStringLiteral("a"), 2);
    // Key names come back sorted, although "b" was made before "A". Value names keep the order of
    // writing, so "z" stays before "a".
    EXPECT_EQ(reg.keyNames(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(reg.valueNames(), (QStringList{QStringLiteral("z"), QStringLiteral("a")}));

    EXPECT_TRUE(reg.deleteValue(QStringLiteral("Z")));
    // The first call removed the value under another spelling, so nothing is left to delete, and
    // the result says so without an exception.
    EXPECT_FALSE(reg.deleteValue(QStringLiteral("z")));
    EXPECT_EQ(reg.valueNames(), QStringList{QStringLiteral("a")});

    // Deleting a key takes its whole subtree along: "Deep" below it is gone as well.
    EXPECT_TRUE(reg.deleteKey(QStringLiteral("\\root\\a")));
    EXPECT_FALSE(reg.keyExists(QStringLiteral("\\Root\\A\\Deep")));
    EXPECT_FALSE(reg.deleteKey(QStringLiteral("\\Root\\A")));
    // The deletion must have reached the file, so the keys are listed once more from a fresh read.
    KeyStore::resetCache();
    RegistryKey again;
    ASSERT_TRUE(again.openKey(QStringLiteral("\\Root"), false));
    EXPECT_EQ(again.keyNames(), QStringList{QStringLiteral("b")});
}

TEST_F(KeyStoreTest, ReadsOfWrongTypeOrMissingValuesRaiseTheRegistryMessages)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\K"), true));
    reg.writeInteger(QStringLiteral("Number"), 5);
    reg.writeString(QStringLiteral("Text"), QStringLiteral("5"));
    // A missing string reads as empty and raises nothing, while a missing integer, in the table
    // below, is an error.
    EXPECT_TRUE(reg.readString(QStringLiteral("Missing")).isEmpty());
    const struct {
        std::function<void()> read;
        QString message;
    } cases[] = {
        {[&] { reg.readString(QStringLiteral("Number")); }, QStringLiteral("Invalid data type for 'Number'")},
        {[&] { reg.readInteger(QStringLiteral("Text")); }, QStringLiteral("Invalid data type for 'Text'")},
        {[&] { reg.readBinary(QStringLiteral("Text")); }, QStringLiteral("Invalid data type for 'Text'")},
        {[&] { reg.readInteger(QStringLiteral("Missing")); },
         QStringLiteral("Failed to get data for 'Missing'")},
    };
    for (const auto &c : cases) {
        try {
            c.read();
            // This failure does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.message.toStdString();
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.message(), c.message);
            // The file itself is whole.
            EXPECT_TRUE(e.unreadableFile().isEmpty());
        }
    }
}

TEST_F(KeyStoreTest, InvalidKeyNamesAreRefused)
{
    RegistryKey reg;
    // A control character in any part of the path refuses the whole of it, and "A" is not created
    // either, as the check for the file shows.
    EXPECT_FALSE(reg.openKey(QStringLiteral("\\A\\B\x01"), true));
    // The root alone names no key that could be created.
    EXPECT_FALSE(reg.createKey(QStringLiteral("\\")));
    EXPECT_FALSE(QFileInfo::exists(m_user));
}

TEST_F(KeyStoreTest, AMalformedFileNamesFileAndLineAndIsNeverOverwritten)
{
    // The first two lines are good and the third is not. One bad value makes the whole file
    // unreadable, so "Good" is not offered as if it were all there was.
    const QByteArray damaged = "[Software\\X]\n\"Good\"=dword:00000001\n\"Bad\"=dword:zz\n";
    ASSERT_TRUE(zvtest::writeAll(m_user, damaged));
    RegistryKey reg;
    try {
        // Even an open that may create has to read the file first, and it must raise instead of
        // starting an empty store.
        reg.openKey(QStringLiteral("\\Software\\X"), true);
        FAIL() << "no exception";
    } catch (const ERegistryException &e) {
        EXPECT_TRUE(e.message().contains(m_user)) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("line 3"))) << e.what();
        // The programs tell the user which file to move aside.
        EXPECT_EQ(e.unreadableFile(), m_user);
    }
    // A write after the failed read must fail as well. Saving now would replace the user's file
    // with one that lacks whatever could not be read.
    EXPECT_THROW(reg.createKey(QStringLiteral("\\Other")), ERegistryException);
    EXPECT_EQ(zvtest::readAll(m_user), damaged);
}

TEST(KeyStoreFormat, RejectsEveryKindOfDamageWithItsLine)
{
    const struct {
        const char *text;
        int line;
    } cases[] = {
        {"\"v\"=dword:1\n", 1},                       // value before a key
        {"[A]\n\"v\"=dword:100000000\n", 2},          // too wide
        {"[A]\n\"v\"=dword:-1\n", 2},                 // sign
        {"[A]\n\"v\"=hex:0g\n", 2},                   // bad byte
        {"[A]\n\"v\"=hex:001\n", 2},                  // odd digits
        {"[A]\n\"v\"=sz:\"open\n", 2},                // unterminated
        {"[A]\n\"v\"=sz:\"a\\q\"\n", 2},              // unknown escape
        {"[A]\n\"v\"=qword:1\n", 2},                  // unknown type
        {"[A]\n\"v\"=sz:\"a\" junk\n", 2},            // trailing text
        {"[A]\n\"v\"=sz:\"a\"\n\"V\"=sz:\"b\"\n", 3}, // same name twice
        {"[A\\\\B]\n", 1},                            // empty key name
        {"[A\n", 1},                                  // no closing bracket
        {"\n\ngarbage\n", 3},
    };
    for (const auto &c : cases) {
        KeyStoreFormat::ParseError error;
        // Damage gives no tree at all, not the part read before it; the line and the reason come
        // back through the error object.
        EXPECT_EQ(KeyStoreFormat::parse(QByteArray(c.text), &error), nullptr) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_FALSE(error.reason.isEmpty());
    }
}

TEST(KeyStoreFormat, AcceptsHandEditedFiles)
{
    // A byte-order mark, CR LF lines, comments, blanks around '=' and lower-case hex.
    const QByteArray text = "\xef\xbb\xbf# note\r\n; other note\r\n\r\n[A\\B]\r\n\"v\" = dword:ff\r\n"
                            "\"b\"=hex: 0a , 0B\r\n";
    KeyStoreFormat::ParseError error;
    auto tree = KeyStoreFormat::parse(text, &error);
    ASSERT_NE(tree, nullptr) << error.reason.toStdString() << " at " << error.line;
    const auto *key = tree->child(u"a")->child(u"b");
    ASSERT_NE(key, nullptr);
    // Fewer than eight digits are accepted: "ff" is 255.
    EXPECT_EQ(key->value(u"v")->dword, 255u);
    // Blanks around the comma are skipped and both letter cases are taken, so the two bytes are 0a
    // and 0b.
    EXPECT_EQ(key->value(u"b")->binary, QByteArray("\x0a\x0b", 2));
}

TEST(KeyStoreFormat, SerializeThenParseGivesTheSameTree)
{
    KeyStoreFormat::Node root;
    auto *k = root.ensureChild(QStringLiteral("Key [with] brackets"))->ensureChild(QStringLiteral("Sub"));
    k->setValue(QStringLiteral("s"), RegValueType::String).text = QStringLiteral("line1\nline2 \\ \"q\"");
    // Half of a surrogate pair has no valid UTF-8 form, and a plain conversion would replace it.
    // The serializer has to write it in a way that brings the same unit back.
    QString lone;
    lone.append(QChar(char16_t(0xd800)));
    k->setValue(QStringLiteral("lone surrogate"), RegValueType::String).text = lone;
    k->setValue(QStringLiteral("d"), RegValueType::DWord).dword = 0xdeadbeef;
    k->setValue(QStringLiteral("b"), RegValueType::Binary).binary = QByteArray("\x00\x10", 2);
    // A key without values or subkeys must still be written, or it would vanish with the next
    // save.
    root.ensureChild(QStringLiteral("Empty"));
    const QByteArray text = KeyStoreFormat::serialize(root, QStringLiteral("test"));
    KeyStoreFormat::ParseError error;
    auto back = KeyStoreFormat::parse(text, &error);
    ASSERT_NE(back, nullptr) << error.reason.toStdString() << " at " << error.line;
    // Serializing the parsed tree must give the same bytes, which covers order and spelling as
    // well as the values checked one by one below.
    EXPECT_EQ(KeyStoreFormat::serialize(*back, QStringLiteral("test")), text);
    const auto *sub = back->child(u"key [WITH] brackets")->child(u"sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->value(u"lone surrogate")->text, lone);
    EXPECT_EQ(sub->value(u"D")->dword, 0xdeadbeefu);
    EXPECT_NE(back->child(u"empty"), nullptr);
}

TEST_F(KeyStoreTest, AFileReplacedByAnotherProgramIsReadAgain)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\K"), true));
    reg.writeInteger(QStringLiteral("V"), 1);
    EXPECT_EQ(reg.readInteger(QStringLiteral("V")), 1);
    // Same size, written the way every writer does (a new file renamed over the old).
    const QString other = m_dir.filePath(QStringLiteral("other.zks"));
    QByteArray text = zvtest::readAll(m_user);
    // Only one digit changes, so the size stays the same and cannot show that the file is a
    // different one.
    text.replace("dword:00000001", "dword:00000002");
    ASSERT_TRUE(zvtest::writeAll(other, text));
    ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_user).constData()) == 0);
    // The cache is not dropped here: the store itself must notice the new file and answer 2, not
    // the 1 it remembers.
    EXPECT_EQ(reg.readInteger(QStringLiteral("V")), 2);
}

TEST_F(KeyStoreTest, RewritingTheStoredValueLeavesTheFileAloneUnlessAnotherProgramChangedIt)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\K"), true));
    reg.writeInteger(QStringLiteral("V"), 1);
    // Every write replaces the file by a new one, so the inode tells whether one happened.
    auto inode = [this] {
        struct stat st {};
        ::stat(QFile::encodeName(m_user).constData(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    // Same number, name in another case: this counts as no change, and the file must not be
    // replaced.
    reg.writeInteger(QStringLiteral("v"), 1);
    EXPECT_EQ(inode(), before);
    reg.writeInteger(QStringLiteral("v"), 3);
    // The old file still exists while its successor is written, so the new one cannot have been
    // given the same inode number.
    EXPECT_NE(inode(), before);
    // Puts 1 back, so that this process remembers 1 when the other program sets 2 behind its back.
    reg.writeInteger(QStringLiteral("V"), 1);

    // Another program sets 2; writing 1 again must not be taken for a no-op.
    const QString other = m_dir.filePath(QStringLiteral("other.zks"));
    QByteArray text = zvtest::readAll(m_user);
    text.replace("dword:00000001", "dword:00000002");
    ASSERT_TRUE(zvtest::writeAll(other, text));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(m_user).constData()), 0);
    // Compared with the remembered 1 this would look like no change and the other program's 2
    // would stay. The comparison has to be made with what the file holds now.
    reg.writeInteger(QStringLiteral("V"), 1);
    KeyStore::resetCache();
    RegistryKey fresh;
    ASSERT_TRUE(fresh.openKey(QStringLiteral("\\K"), false));
    EXPECT_EQ(fresh.readInteger(QStringLiteral("V")), 1);
}

TEST_F(KeyStoreTest, TheMachineHiveIsReadOnlyAndResolvesFolderPlaceholders)
{
    ASSERT_TRUE(zvtest::writeAll(m_machine, "[SOFTWARE\\Calverin Design]\n\"InstallDir\"=sz:\"{resources}\"\n"
                                            "\"Data\"=sz:\"{data}/Zelvar2/\"\n"));
    RegistryKey machine(RegistryHive::LocalMachine);
    // Even with create allowed, a new key in this hive is refused with a plain false.
    EXPECT_FALSE(machine.openKey(QStringLiteral("\\SOFTWARE\\New"), true));
    ASSERT_TRUE(machine.openKey(QStringLiteral("\\Software\\Calverin Design"), false));
    EXPECT_EQ(machine.readString(QStringLiteral("InstallDir")), AppFolders::resourcesFolder());
    // Just the end is compared, because the folder that replaces {data} depends on the user and
    // the machine.
    EXPECT_TRUE(
        machine.readString(QStringLiteral("Data")).endsWith(QStringLiteral("/Calverin Design/Zelvar2/")));
    // The two refusals differ: a write raises, while a delete only returns false.
    EXPECT_THROW(machine.writeInteger(QStringLiteral("X"), 1), ERegistryException);
    EXPECT_FALSE(machine.deleteValue(QStringLiteral("Data")));
}

TEST_F(KeyStoreTest, ABatchWritesOnceAtItsEnd)
{
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\K"), true));
    // Taken after the key was created, so the file already exists and holds an empty "K" to
    // compare with during the batch.
    const QByteArray before = zvtest::readAll(m_user);
    {
        KeyStore::Batch batch;
        for (int i = 0; i < 50; ++i)
            reg.writeInteger(QStringLiteral("V%1").arg(i), i);
        EXPECT_EQ(reg.readInteger(QStringLiteral("V49")), 49); // visible to this process at once
        EXPECT_EQ(zvtest::readAll(m_user), before);            // the file waits for the end
        batch.commit();
    }
    // Reading afresh shows that the commit put all 50 values into the file and that they do not
    // live in memory alone.
    KeyStore::resetCache();
    RegistryKey again;
    ASSERT_TRUE(again.openKey(QStringLiteral("\\K"), false));
    EXPECT_EQ(again.valueNames().size(), 50);
}

// Values each writer process writes: enough interleaved rewrites to lose some if
// the lock failed; every write syncs the whole file, so more only crawls on a
// loaded machine.
constexpr int kWriterValues = 300;

// Run as a separate process by the concurrency tests below; skipped otherwise.
TEST(KeyStoreHelper, WriterProcess)
{
    const QString prefix = qEnvironmentVariable("ZV_KEYSTORE_WRITER");
    if (prefix.isEmpty())
        GTEST_SKIP() << "helper of TwoProcessesWritingAtOnceLoseNothing";
    RegistryKey reg;
    // Whichever writer comes first creates the key; the other must find it there and not start it
    // anew.
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Shared"), true));
    for (int i = 0; i < kWriterValues; ++i)
        reg.writeInteger(prefix + QString::number(i), i);
}

TEST_F(KeyStoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Both processes write to one key in one file, with the prefixes "a" and "b" keeping their
    // names apart. Each write rewrites the whole file, so a writer working from an old copy would
    // wipe out values of the other.
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_HKCU_FILE"), m_user);
        env.insert(QStringLiteral("ZV_KEYSTORE_WRITER"), p == &a ? QStringLiteral("a") : QStringLiteral("b"));
        p->setProcessEnvironment(env);
        // The output of the child goes straight into this test's output, so its failed checks can
        // be read there.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=KeyStoreHelper.WriterProcess")});
    }
    // Both were started before the first wait, so they run side by side. The limit is four minutes
    // for each wait.
    ASSERT_TRUE(a.waitForFinished(240000));
    ASSERT_TRUE(b.waitForFinished(240000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    RegistryKey reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Shared"), false));
    // 600 names must be there. The count catches a single lost value; the loop then samples the
    // numbers at every 29th index, from 0 to 290.
    EXPECT_EQ(reg.valueNames().size(), 2 * kWriterValues);
    for (int i = 0; i < kWriterValues; i += 29) {
        EXPECT_EQ(reg.readInteger(QStringLiteral("a%1").arg(i)), i);
        EXPECT_EQ(reg.readInteger(QStringLiteral("b%1").arg(i)), i);
    }
}

// Another program's first save lands while this one finds no file yet: a missing file is
// an empty store, never one that "cannot be read". The other side puts a whole file in
// place and takes it away again, as fast as it can.
TEST_F(KeyStoreTest, AFileSavedWhileItIsFoundMissingIsNoUnreadableFile)
{
    const QByteArray whole = "[Software\\Calverin Design]\n";
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread other([&] {
        const QByteArray path = QFile::encodeName(m_user);
        // The file is completed under a second name and then renamed, so the reader meets a whole
        // file or none, never half of one.
        const QByteArray next = path + ".next";
        while (!stop) {
            FILE *file = std::fopen(next.constData(), "wb");
            if (!file)
                break;
            std::fwrite(whole.constData(), 1, whole.size(), file);
            std::fclose(file);
            std::rename(next.constData(), path.constData());
            // Taking the file away again brings back the missing state, so each round offers the
            // reader both changes.
            std::remove(path.constData());
            ++saves;
        }
    });
    QString failure;
    for (int i = 0; i < 20000 && failure.isEmpty(); ++i) {
        // Without this the store could answer from memory and never meet the moment when the file
        // appears.
        KeyStore::resetCache();
        try {
            RegistryKey reg;
            // The result is ignored on purpose: the key may or may not be there at this instant,
            // and both are right. Only an exception is a failure.
            reg.openKeyReadOnly(QStringLiteral("Software\\Calverin Design"));
        } catch (const ERegistryException &error) {
            // The text is kept and checked after the join. Leaving the test early would destroy a
            // thread that is still joinable, which ends the whole program.
            failure = error.message();
        }
    }
    stop = true;
    other.join();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Shows that the other side really saved files; if it had stopped at its first fopen, the loop
    // would have proved nothing.
    EXPECT_GT(saves.load(), 0);
}

// A folder where the file belongs opens for reading as well; it is no empty store.
TEST_F(KeyStoreTest, AFolderWhereTheFileBelongsCannotBeRead)
{
    ASSERT_TRUE(QDir().mkpath(m_user));
    KeyStore::resetCache();
    try {
        RegistryKey reg;
        reg.openKeyReadOnly(QStringLiteral("Software"));
        ADD_FAILURE() << "a folder was read as a store";
    } catch (const ERegistryException &error) {
        // The system's own reason is part of the message, and the path is also given separately,
        // as for a malformed file.
        EXPECT_EQ(error.message(), QStringLiteral("Cannot read the key store file %1: Is a directory").arg(m_user));
        EXPECT_EQ(error.unreadableFile(), m_user);
    }
    EXPECT_TRUE(QFileInfo(m_user).isDir());
}

TEST_F(KeyStoreTest, AnotherProcessWaitsForABatchAndKeepsItsChanges)
{
    RegistryKey reg;
    // The key is made before the batch begins, so the writer finds it whether or not it has to
    // wait.
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Shared"), true));
    QProcess writer;
    {
        KeyStore::Batch batch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_HKCU_FILE"), m_user);
        env.insert(QStringLiteral("ZV_KEYSTORE_WRITER"), QStringLiteral("w"));
        writer.setProcessEnvironment(env);
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=KeyStoreHelper.WriterProcess")});
        // This makes sure the process exists while the batch is open, not that it has already
        // reached the store; the final counts hold either way.
        ASSERT_TRUE(writer.waitForStarted());
        for (int i = 0; i < 50; ++i)
            reg.writeInteger(QStringLiteral("batch%1").arg(i), i);
        batch.commit();
    }
    // The wait stands after the block because the writer can only finish once the batch is over.
    ASSERT_TRUE(writer.waitForFinished(240000));
    EXPECT_EQ(writer.exitCode(), 0);
    // 50 values from the batch and 300 from the writer make 350. The key object was open all
    // along, so it must also pick up what the other process wrote later.
    EXPECT_EQ(reg.valueNames().size(), 50 + kWriterValues);
    EXPECT_EQ(reg.readInteger(QStringLiteral("batch49")), 49);
    EXPECT_EQ(reg.readInteger(QStringLiteral("w%1").arg(kWriterValues - 1)), kWriterValues - 1);
}

} // namespace
