/*
 * Checks TDTETemplateManager::UpgradeFile, which brings a template file on disk up to version 1.3.
 * A test builds its bytes from the built-in template, from templateWithCodes or by hand, writes
 * them through the fixture, upgrades the file in place and reads it back both as fields and as raw
 * bytes. The return value tells whether the file was rewritten, so the tests pair it with byte
 * comparisons. kAddedCodes ties the tests together: the step for each older version adds a tail of
 * that list.
 */
#include "TemplateTestSupport.h"

#include "tageditor/core/DTETemplateManagerUnit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Gives the suite its own name; write() comes from the base and numbers its files, so one test can
// write several without overwriting an earlier one.
class TemplateUpgrade : public tetest::TemplateFiles {};

// The order matters: it is the order in which an upgrade appends the fields, and the tests take
// tails of it by index. A file without a version gets all thirteen, a 1.1 file those from index 9
// (TQUAL) on, and a 1.2 file just index 12 (TPARTOF). A new code therefore belongs at the end, and
// the indexes and counts below must follow.
const QStringList kAddedCodes = {QStringLiteral("TOLY"),   QStringLiteral("TLAN"), QStringLiteral("TFDT"),
                                 QStringLiteral("TRTY"),   QStringLiteral("WOAR"), QStringLiteral("WOAF"),
                                 QStringLiteral("WCOM"),   QStringLiteral("WORS"), QStringLiteral("WPUB"),
                                 QStringLiteral("TQUAL"),  QStringLiteral("TIPL"), QStringLiteral("TMCL"),
                                 QStringLiteral("TPARTOF")};

} // namespace

TEST_F(TemplateUpgrade, TheDefaultGainsThirteenUnusedFieldsAndLosesTENCD)
{
    const QByteArray builtIn = BuiltInDTETemplate();
    const QString path = write(builtIn);
    EXPECT_TRUE(TDTETemplateManager::UpgradeFile(path));

    const TXMLDTETemplateType root = LoadDTETemplate(path);
    EXPECT_EQ(root.Version(), QStringLiteral("1.3"));
    const QList<TXMLFieldType> fields = root.Fields().Items();
    // 41 fields kept from the default plus the 13 added. The ASSERT stops the test here on another
    // count, since the loop below indexes fields 41 to 53.
    ASSERT_EQ(fields.size(), 54);
    QStringList codes;
    for (const TXMLFieldType &field : fields)
        codes << field.ControlName();
    EXPECT_FALSE(codes.contains(QStringLiteral("TENCD")));
    EXPECT_EQ(codes.mid(41), kAddedCodes);
    // Row i describes the field of kAddedCodes[i], so both lists must stay in the same order.
    const struct {
        const char *displayName;
        int type;
    } added[] = {{"Org. Lyricist", 0},         {"Language", 0},
                 {"Filedata (read only)", 12}, {"Release Type", 0},
                 {"Artist URL", 13},           {"Audio File URL", 13},
                 {"Buy CD URL", 13},           {"Radio URL", 13},
                 {"Publisher URL", 13},        {"Quality", 0},
                 {"Involved people list", 14}, {"Musician credits list", 14},
                 {"Part Of Series", 0}};
    for (int i = 0; i < 13; ++i) {
        const TXMLFieldType &field = fields[41 + i];
        EXPECT_EQ(field.DisplayName(), QString::fromLatin1(added[i].displayName));
        EXPECT_EQ(field.Type(), added[i].type) << added[i].displayName;
        // An added field arrives unused and on no tab, so an upgrade does not change what the user
        // sees on the existing tabs.
        EXPECT_EQ(field.Order(), -1);
        EXPECT_EQ(field.InUse(), 0);
        EXPECT_EQ(field.Tab(), -1);
    }
    // The tree stays on one line after its declaration; the fields before are untouched.
    const QByteArray upgraded = zvtest::readAll(path);
    // One line break follows the declaration and one the root. Counting the bare line feeds as
    // well shows that both are CR LF pairs and that no lone LF slipped in.
    EXPECT_EQ(upgraded.count("\r\n"), 2);
    EXPECT_EQ(upgraded.count('\n'), 2);
    // Cuts out the bytes from the tabs element up to the Encoding Date field and expects them
    // unchanged in the new file. Comparing bytes also catches a changed attribute order or
    // quoting, which the parsed fields would not show.
    const qsizetype kept = builtIn.indexOf("<field DisplayName=\"Encoding Date\"");
    const QByteArray tree = builtIn.mid(builtIn.indexOf("<tabs>"));
    EXPECT_TRUE(upgraded.contains(tree.left(kept - builtIn.indexOf("<tabs>"))));
    EXPECT_TRUE(upgraded.contains("<DTETemplate description=\"\" id=\"#zvdtetemplate\" version=\"1.3\">"));

    // Once current, the file is left alone.
    const QByteArray once = zvtest::readAll(path);
    EXPECT_FALSE(TDTETemplateManager::UpgradeFile(path));
    EXPECT_EQ(zvtest::readAll(path), once);
}

// The version is matched as exact text. A missing and an empty version both mean the oldest
// format, which is also the one case where TENCD is dropped: 1.1 and 1.2 files keep it. Texts that
// are not known older versions, such as "1.0", "2" or " 1.1" with its leading space, leave the
// file alone instead of being guessed at.
TEST_F(TemplateUpgrade, EachVersionTakesTheStepsItLacks)
{
    const QStringList base = {QStringLiteral("TART"), QStringLiteral("TENCD"), QStringLiteral("TITL")};
    const struct {
        const char *version; // nullptr: no attribute
        bool written;
        QStringList codes;
    } cases[] = {
        {nullptr, true, QStringList{QStringLiteral("TART"), QStringLiteral("TITL")} + kAddedCodes},
        {"", true, QStringList{QStringLiteral("TART"), QStringLiteral("TITL")} + kAddedCodes},
        {"1.1", true, base + kAddedCodes.mid(9)},
        {"1.2", true, base + kAddedCodes.mid(12)},
        {"1.3", false, base},
        {"1.0", false, base},
        {"2", false, base},
        {" 1.1", false, base},
    };
    // Dates the files back three days, so that even a rewrite with identical bytes would show in
    // the modification time.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const auto &c : cases) {
        const QString label = c.version ? QString::fromLatin1(c.version) : QStringLiteral("(none)");
        const QString path = write(tetest::templateWithCodes(c.version, base));
        const QByteArray before = zvtest::readAll(path);
        {
            // The time can be set on an open file alone, and the block closes it again before the
            // upgrade runs.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        }
        EXPECT_EQ(TDTETemplateManager::UpgradeFile(path), c.written) << qPrintable(label);
        EXPECT_EQ(tetest::fieldCodes(path), c.codes) << qPrintable(label);
        if (c.written) {
            EXPECT_EQ(LoadDTETemplate(path).Version(), QStringLiteral("1.3")) << qPrintable(label);
        } else {
            EXPECT_EQ(zvtest::readAll(path), before) << qPrintable(label);
            // Compared in whole seconds, as a file system may not keep the milliseconds of the
            // time set.
            EXPECT_EQ(QFileInfo(path).lastModified().toUTC().toSecsSinceEpoch(), past.toSecsSinceEpoch())
                << qPrintable(label);
        }
    }
}

TEST_F(TemplateUpgrade, ACodeTheTemplateHoldsIsNotAddedAgain)
{
    const QString path = write(tetest::templateWithCodes(
        nullptr, {QStringLiteral("TLAN"), QStringLiteral("TART"), QStringLiteral("TQUAL")}));
    ASSERT_TRUE(TDTETemplateManager::UpgradeFile(path));
    const QStringList codes = tetest::fieldCodes(path);
    EXPECT_EQ(codes.count(QStringLiteral("TLAN")), 1);
    EXPECT_EQ(codes.count(QStringLiteral("TQUAL")), 1);
    // Two of the thirteen codes are there already, so 11 join the 3 fields written. There is no
    // TENCD in this file to be taken out.
    EXPECT_EQ(codes.size(), 3 + 11);
    // The field that was there keeps its place and its use.
    const TXMLFieldType language = LoadDTETemplate(path).Fields().Item(0);
    EXPECT_EQ(language.ControlName(), QStringLiteral("TLAN"));
    EXPECT_EQ(language.InUse(), 1);
    EXPECT_EQ(language.Tab(), 1);
}

TEST_F(TemplateUpgrade, FilesThatCannotBeUpgradedStayAsTheyWere)
{
    // Read-only: an error, and not a byte changes.
    const QString readOnly = write(BuiltInDTETemplate());
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Caught by hand rather than with EXPECT_THROW, because the kind of the error and the path in
    // its message are checked too.
    try {
        TDTETemplateManager::UpgradeFile(readOnly);
        ADD_FAILURE() << "a read-only file was upgraded";
    } catch (const ETemplateError &e) {
        EXPECT_EQ(e.kind(), ETemplateError::Kind::Write);
        EXPECT_TRUE(e.message().contains(readOnly)) << e.what();
    }
    EXPECT_EQ(zvtest::readAll(readOnly), BuiltInDTETemplate());
    // The owner's write permission must still be missing: the upgrade may not lift the protection
    // to get its result written.
    EXPECT_EQ(QFileInfo(readOnly).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());

    // Malformed: the parser's error, nothing written.
    const QByteArray broken = "<?xml version=\"1.0\"?>\r\n<DTETemplate><fields>\r\n";
    const QString malformed = write(broken);
    EXPECT_THROW(TDTETemplateManager::UpgradeFile(malformed), ETemplateError);
    EXPECT_EQ(zvtest::readAll(malformed), broken);
}

TEST_F(TemplateUpgrade, AnIndentedFileKeepsItsLayoutAndEncoding)
{
    // The byte E9 is an accented e in ISO-8859-1 but not valid UTF-8 in this place, so finding it
    // again proves that the text was not re-encoded on the way.
    const QByteArray indented =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<DTETemplate description=\"Caf\xe9\" version=\"1.2\">\r\n"
        "  <tabs>\r\n    <tab name=\"A\" id=\"1\"/>\r\n  </tabs>\r\n"
        "  <fields>\r\n    <field ControlName=\"TART\" Type=\"0\" InUse=\"1\" Tab=\"1\"/>\r\n"
        "  </fields>\r\n</DTETemplate>\r\n";
    const QString path = write(indented);
    ASSERT_TRUE(TDTETemplateManager::UpgradeFile(path));
    const QByteArray after = zvtest::readAll(path);
    // From 1.2 just the version and the TPARTOF field change. The new field is put right before
    // the closing fields tag, after the white space already there, so it takes that tag's indent
    // of two spaces and the tag follows on the same line.
    EXPECT_EQ(after,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
              "<DTETemplate description=\"Caf\xe9\" version=\"1.3\">\r\n"
              "  <tabs>\r\n    <tab name=\"A\" id=\"1\"/>\r\n  </tabs>\r\n"
              "  <fields>\r\n    <field ControlName=\"TART\" Type=\"0\" InUse=\"1\" Tab=\"1\"/>\r\n"
              "  <field DisplayName=\"Part Of Series\" ControlName=\"TPARTOF\" Type=\"0\" Order=\"-1\" "
              "InUse=\"0\" Tab=\"-1\"/></fields>\r\n</DTETemplate>\r\n");
}
