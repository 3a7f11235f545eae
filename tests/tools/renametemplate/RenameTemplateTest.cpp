// Rename template files: what is written, what is read back, and the older layout.

#include "tools/TemplateTestSupport.h"

#include "tools/core/FRWTemplateHandling.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace templatetest;

namespace {

// Writes rename templates through TFRW_TemplateHandling and reads them back with a fresh handler,
// or feeds the handler XML built by hand to see how each layout is understood. Records are mostly
// compared whole, so a field that changes unexpectedly fails a test too. The version attribute
// decides the reading: "1.0" brings fields and options, "2.0" gives the name and version alone,
// and a file without one is read in the older layout. All files live in a temporary folder that
// the fixture makes for each test.
TFRW_Field field(const QString &name, const QString &prefix = QString(), const QString &suffix = QString(),
                 const QString &emptyText = QString(), int limit = 0)
{
    return TFRW_Field{name, prefix, suffix, emptyText, limit};
}

// The file name and a folder level are the same kind of node, a list of fields, so this builds
// either of them.
TFRW_NodeInfo level(std::initializer_list<TFRW_Field> fields)
{
    TFRW_NodeInfo node;
    node.Fields = fields;
    return node;
}

// The record the golden file holds.
TFRW_Template goldenRecord(const QString &folder)
{
    TFRW_Template t;
    t.Folder = folder;
    // The ampersand cannot stand as it is in XML, so the golden file also covers escaping.
    t.Name = QStringLiteral("Rock & Pop");
    t.Version = QStringLiteral("1.0");
    t.FileNode = level({field(QStringLiteral("Current Track"), {}, QStringLiteral(" - ")),
                        field(QStringLiteral("Title"), {}, {}, QStringLiteral("Unknown"), 40)});
    t.FolderNodes = {
        level({field(QStringLiteral("Artist"))}),
        level({field(QStringLiteral("Album"), QStringLiteral("["), QStringLiteral("]")),
               field(QStringLiteral("Recording Year"), QStringLiteral(" ("), QStringLiteral(")"), {}, 4)})};
    t.UseFolders = true;
    t.DestinationDir = QStringLiteral("/music/Caf\u00e9");
    t.MoveFiles = true;
    // This and RemoveIllegal are false on purpose for the round trip: a file that leaves these
    // options out reads back as true, so a lost option would show.
    t.ExcludeEmpty = false;
    t.PadNumbers = true;
    t.RemoveIllegal = false;
    return t;
}

// Attributes and body go in as given, without escaping, so a caller can build layouts the program
// itself does not write. The id is the one LoadTemplate accepts for rename templates.
QByteArray renameTemplateXml(const QByteArray &rootAttributes, const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<template id=\"#Zelvar2_rename_template\" " +
           rootAttributes + ">" + body + "</template>\r\n";
}

class RenameTemplateTest : public ::testing::Test {
protected:
    // The folder path ends with a slash, which is why tests append file names to it directly.
    void SetUp() override { m_folder = m_home.folder(QStringLiteral("renw")); }

    // The record as a fresh handler reads the file.
    TFRW_Template load(const QString &path)
    {
        // The handler puts its folder into the record, so a loaded record can be compared with one
        // whose Folder is m_folder. A new handler also rules out values left over from an earlier
        // load.
        TFRW_TemplateHandling handling(m_folder);
        handling.LoadTemplate(path);
        return handling.Template;
    }

    // Each call overwrites the same file, so a loop can read many variants in turn, and the record
    // is returned by value.
    TFRW_Template loadBytes(const QByteArray &bytes)
    {
        const QString path = m_folder + QStringLiteral("fixture.xml");
        // An ASSERT cannot be used here, because it returns without a value and this method has to
        // return a record.
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return load(path);
    }

    TemplateHome m_home;
    QString m_folder;
};

} // namespace

TEST_F(RenameTemplateTest, SavedTemplateEqualsTheGoldenFile)
{
    TFRW_TemplateHandling handling(m_folder);
    handling.Template = goldenRecord(m_folder);
    const QString path = handling.SaveTemplate(QStringLiteral("golden"));
    EXPECT_EQ(path, m_folder + QStringLiteral("golden.xml"));
    // Compared byte by byte, so a change in attribute order, spacing or line ends fails even if
    // the file would still read back the same.
    EXPECT_EQ(zvtest::readAll(path),
              zvtest::readAll(zvtest::dataPath(QStringLiteral("renametemplate/golden.xml"))));
    EXPECT_EQ(load(path), goldenRecord(m_folder));
}

TEST_F(RenameTemplateTest, TextsReadBackUnchanged)
{
    // The file is written in ISO-8859-1. A character of that set stays one byte, while others
    // become decimal references. The clef U+1D11E is one reference, 119070, not one for each half
    // of its surrogate pair.
    const struct {
        const char *what;
        QString name, prefix;
        const char *inFile; // what the file must hold for it
    } cases[] = {
        {"ampersand and quote", QStringLiteral("AC&DC \"live\""), QStringLiteral("<'@'>"),
         "name=\"AC&amp;DC&#32;&quot;live&quot;\""},
        {"beyond Latin-1", QStringLiteral("\u041c\u0443\u0437\u044b\u043a\u0430"), QStringLiteral("\u03a9 "),
         "name=\"&#1052;&#1091;&#1079;&#1099;&#1082;&#1072;\""},
        {"outside the basic plane", QStringLiteral("Clef \U0001D11E"), QStringLiteral("\t"), "&#119070;"},
        {"Latin-1 as it is", QStringLiteral("Caf\u00e9"), QStringLiteral("\u00bd"), "name=\"Caf\xe9\""},
    };
    for (const auto &c : cases) {
        TFRW_TemplateHandling handling(m_folder);
        handling.Template.Name = c.name;
        handling.Template.Version = QStringLiteral("1.0");
        // The same text is used as prefix, suffix and empty text, so each of these attributes has
        // to keep it. The tab matters here: an XML reader turns a bare tab in an attribute into a
        // space.
        handling.Template.FileNode = level({field(QStringLiteral("Title"), c.prefix, c.prefix, c.prefix)});
        const QString path = handling.SaveTemplate(QStringLiteral("texts"));
        // Reading back alone would not notice a different but equally readable spelling, so the
        // raw bytes are searched as well.
        EXPECT_TRUE(zvtest::readAll(path).contains(c.inFile)) << c.what;
        EXPECT_EQ(load(path), handling.Template) << c.what;
    }
}

TEST_F(RenameTemplateTest, TheNameGetsXmlOnceAndStaysInTheFolder)
{
    TFRW_TemplateHandling handling(m_folder);
    handling.Template.Name = QStringLiteral("first");
    EXPECT_EQ(handling.SaveTemplate(QStringLiteral("Music")), m_folder + QStringLiteral("Music.xml"));
    handling.Template.Name = QStringLiteral("second");
    // A name that already ends in ".xml" gets no second ending, so this save replaces the first
    // file.
    EXPECT_EQ(handling.SaveTemplate(QStringLiteral("Music.xml")), m_folder + QStringLiteral("Music.xml"));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("Music.xml")});
    EXPECT_EQ(load(m_folder + QStringLiteral("Music.xml")).Name, QStringLiteral("second"));

    // Names that are empty, hold a path or are ".." are refused with an exception. The checks
    // after the loop confirm that no file was left inside the folder or above it.
    for (const char *bad : {"../escape", "sub/name", "", ".."}) {
        EXPECT_THROW(handling.SaveTemplate(QLatin1String(bad)), EFRWTemplateError) << bad;
    }
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("Music.xml")});
    EXPECT_FALSE(QFileInfo::exists(m_home.Home.file(QStringLiteral("escape.xml"))));
}

TEST_F(RenameTemplateTest, SavesIntoTheSettingsFolderAndMakesAMissingOne)
{
    const QString folder = m_home.Home.file(QStringLiteral("not/yet")) + QLatin1Char('/');
    TRegZelvar().SetRENWPath(folder);
    TFRW_TemplateHandling handling;
    EXPECT_EQ(handling.Template.Folder, folder);
    // Removed after the handler was made, so SaveTemplate itself has to create the folder.
    QDir(folder).removeRecursively();
    EXPECT_EQ(handling.SaveTemplate(QStringLiteral("x")), folder + QStringLiteral("x.xml"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("x.xml")).isFile());
}

TEST_F(RenameTemplateTest, WriteErrorsReachTheCaller)
{
    // A plain file stands where a parent folder is needed, so the save fails whatever rights the
    // user running the test has.
    const QString blocker = m_home.Home.file(QStringLiteral("plainfile"));
    ASSERT_TRUE(zvtest::writeAll(blocker, "x"));
    TFRW_TemplateHandling handling(blocker + QStringLiteral("/sub"));
    try {
        handling.SaveTemplate(QStringLiteral("t"));
        FAIL() << "no error";
    } catch (const EFRWTemplateError &e) {
        // Just the start of the message is compared, as what follows it is not fixed by this test.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file"))) << qPrintable(e.message());
    }
}

TEST_F(RenameTemplateTest, ReadingErrorsAndMissingFiles)
{
    TFRW_TemplateHandling handling(m_folder);
    handling.Template = goldenRecord(m_folder);
    // A missing file raises no error and leaves the record as it was, unlike an empty file, which
    // is an error below.
    handling.LoadTemplate(m_folder + QStringLiteral("missing.xml"));
    EXPECT_EQ(handling.Template, goldenRecord(m_folder));

    // Two failures are told apart: content that is not XML, and XML whose root id is absent or
    // belongs to another kind of template.
    const struct {
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"this is no <xml", "Error in template."},
        {"", "Error in template."},
        {"<?xml version=\"1.0\"?><template id=\"#Zelvar2_removetags_template\" name=\"x\" version=\"1.0\"/>",
         "Invalid Template ID"},
        {"<?xml version=\"1.0\"?><template name=\"x\" version=\"1.0\"/>", "Invalid Template ID"},
    };
    for (const auto &c : cases) {
        const QString path = m_folder + QStringLiteral("bad.xml");
        ASSERT_TRUE(zvtest::writeAll(path, c.bytes));
        try {
            handling.LoadTemplate(path);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would end the
            // test.
            ADD_FAILURE() << "no error for " << c.bytes.constData();
        } catch (const EFRWTemplateError &e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message)) << c.bytes.constData();
        }
    }
}

TEST_F(RenameTemplateTest, OtherVersionsGiveOnlyNameAndVersion)
{
    const TFRW_Template t = loadBytes(renameTemplateXml(
        "name=\"Future\" version=\"2.0\"", "<filefields><field name=\"Title\"/></filefields>"
                                           "<dirfields><dir><field name=\"Artist\"/></dir></dirfields>"
                                           "<options><option name=\"pad_numbers\" value=\"0\"/></options>"));
    // Everything but folder, name and version stays at its default. The file sets pad_numbers to
    // 0, so reading options from this version would break the comparison.
    TFRW_Template expected;
    expected.Folder = m_folder;
    expected.Name = QStringLiteral("Future");
    expected.Version = QStringLiteral("2.0");
    EXPECT_EQ(t, expected);
}

TEST_F(RenameTemplateTest, Version10ReadsFieldsAndOptionsWhereverTheyStand)
{
    // The options stand before the fields and the first filefields element sits inside another
    // element. The second filefields element comes later and is passed over.
    const TFRW_Template t = loadBytes(renameTemplateXml(
        "name=\"N\" version=\"1.0\"",
        "<options><option name=\"copy_method\" value=\"yes\"/><option name=\"exclude_empty\" value=\"0\"/>"
        "<option name=\"unknown\" value=\"0\"/><option name=\"destination_dir\" value=\"/d\"/></options>"
        "<layout><filefields><field name=\"Title\" limitlength=\"7\"/><other "
        "prefix=\"p\"/></filefields></layout>"
        "<dirfields><dir><field name=\"Artist\" suffix=\" \"/></dir><dir/><dir><field name=\"Album\"/></dir>"
        "</dirfields><filefields><field name=\"Ignored\"/></filefields>"));
    // A child of filefields counts as a field whatever its element is called: "other" gives a
    // field with a prefix and no name.
    EXPECT_EQ(t.FileNode,
              level({field(QStringLiteral("Title"), {}, {}, {}, 7), field({}, QStringLiteral("p"))}));
    // The nameless field is kept in the list but is not counted as in use.
    EXPECT_EQ(t.FileNode.FieldsInUse(), 1);
    // The empty dir keeps its place as the second of three nodes. Counting levels in use stops
    // there, so Album behind it does not count and the result is 1.
    ASSERT_EQ(t.FolderNodes.size(), 3);
    EXPECT_EQ(t.FolderNodes.at(0), level({field(QStringLiteral("Artist"), {}, QStringLiteral(" "))}));
    EXPECT_EQ(t.LevelsInUse(), 1);
    // The value "yes" of copy_method reads as true, and true here means moving.
    EXPECT_TRUE(t.MoveFiles);
    EXPECT_FALSE(t.ExcludeEmpty);
    // Options missing from the file keep their defaults: padding and removing are on, folders are
    // off even though levels were read.
    EXPECT_TRUE(t.PadNumbers);
    EXPECT_TRUE(t.RemoveIllegal);
    EXPECT_FALSE(t.UseFolders);
    EXPECT_EQ(t.DestinationDir, QStringLiteral("/d"));
}

TEST_F(RenameTemplateTest, ReadsUpToTheLimits)
{
    QByteArray fields;
    // One more than the limit of 100, so F100 is the last field kept and F101 is dropped.
    for (int i = 1; i <= 101; ++i)
        fields += "<field name=\"F" + QByteArray::number(i) + "\"/>";
    QByteArray dirs;
    for (int i = 1; i <= 101; ++i)
        dirs += "<dir><field name=\"D" + QByteArray::number(i) + "\"/></dir>";
    const TFRW_Template t = loadBytes(renameTemplateXml(
        "name=\"big\" version=\"1.0\"", "<filefields>" + fields + "</filefields><dirfields><dir>" + fields +
                                            "</dir>" + dirs + "</dirfields>"));
    EXPECT_EQ(t.FileNode.Fields.size(), 100);
    EXPECT_EQ(t.FileNode.FieldsInUse(), 100);
    EXPECT_EQ(t.FileNode.Fields.last().Name, QStringLiteral("F100"));
    // The file holds 102 levels: one with 101 fields, then D1 to D101. The first 100 are kept,
    // which is the large one and D1 to D99.
    ASSERT_EQ(t.FolderNodes.size(), 100);
    EXPECT_EQ(t.FolderNodes.first().Fields.size(), 100);
    EXPECT_EQ(t.FolderNodes.last().FirstName(), QStringLiteral("D99"));
}

TEST_F(RenameTemplateTest, OlderLayout)
{
    const QByteArray body =
        "<fields><field name=\"Artist\" prefix=\"\" suffix=\" - \"/>"
        "<field name=\"Title\" prefix=\"(\" suffix=\")\" emptytext=\"none\" limitlength=\"9\"/></fields>"
        "<foldergen usefoldergen=\"1\"><folder name=\"Artist\"/><folder name=\"Album\"/></foldergen>"
        "<settings><setting name=\"EmptyText\" value=\"Unknown\"/>"
        "<setting name=\"DestinationDir\" value=\"C:\\Music\"/><setting name=\"CopyMethod\" "
        "value=\"copy\"/></settings>";
    const TFRW_Template t = loadBytes(renameTemplateXml("name=\"Old\"", body));
    EXPECT_EQ(t.Name, QStringLiteral("Old"));
    EXPECT_EQ(t.Version, QString());
    // The limitlength of 9 is not taken over in this layout: the expected Title has a limit of 0.
    // It does keep its own empty text "none".
    EXPECT_EQ(t.FileNode, level({field(QStringLiteral("Artist"), {}, QStringLiteral(" - ")),
                                 field(QStringLiteral("Title"), QStringLiteral("("), QStringLiteral(")"),
                                       QStringLiteral("none"))}));
    // The EmptyText setting goes to the folder levels. The file name's Artist field has no empty
    // text of its own and stays without one.
    EXPECT_EQ(
        t.FolderNodes,
        (QList<TFRW_NodeInfo>{level({field(QStringLiteral("Artist"), {}, {}, QStringLiteral("Unknown"))}),
                              level({field(QStringLiteral("Album"), {}, {}, QStringLiteral("Unknown"))})}));
    EXPECT_TRUE(t.UseFolders);
    EXPECT_EQ(t.DestinationDir, QStringLiteral("C:\\Music"));
    EXPECT_FALSE(t.MoveFiles);

    // The older option names differ from those of version 1.0. Each case changes what it names and
    // expects true for the rest, so the second one turns off just the exclusion of empty fields.
    const struct {
        QByteArray options;
        bool pad, exclude, remove;
    } options[] = {
        {"<option name=\"padding\" value=\"0\"/><option name=\"delete_illegal\" value=\"1\"/>", false, true,
         true},
        {"<option name=\"exclude_emptyfield\" value=\"0\"/>", true, false, true},
        {"<option name=\"delete_illegal\" value=\"0\"/><option name=\"padding\" value=\"yes\"/>", true, true,
         false},
    };
    for (const auto &o : options) {
        const TFRW_Template read =
            loadBytes(renameTemplateXml("name=\"O\"", "<options>" + o.options + "</options>"));
        EXPECT_EQ(read.PadNumbers, o.pad) << o.options.constData();
        EXPECT_EQ(read.ExcludeEmpty, o.exclude) << o.options.constData();
        EXPECT_EQ(read.RemoveIllegal, o.remove) << o.options.constData();
    }

    // Of these values just "copy" keeps the sources; an empty value means moving.
    const struct {
        const char *method;
        bool move;
    } methods[] = {{"copy", false}, {"move", true}, {"", true}};
    for (const auto &m : methods) {
        const TFRW_Template read = loadBytes(renameTemplateXml(
            "name=\"M\"",
            QByteArray("<foldergen usefoldergen=\"0\"/><settings><setting name=\"CopyMethod\" value=\"") +
                m.method + "\"/></settings>"));
        EXPECT_EQ(read.MoveFiles, m.move) << m.method;
        EXPECT_FALSE(read.UseFolders);
    }

    // The child elements are called f and x here, and the settings element s, yet they are read:
    // the layout goes by position and attributes.
    const TFRW_Template ended = loadBytes(renameTemplateXml(
        "name=\"E\"",
        "<foldergen usefoldergen=\"1\"><f name=\"Artist\"/><f name=\"\"/><f name=\"Album\"/></foldergen>"
        "<s><x name=\"EmptyText\" value=\"?\"/></s>"));
    // The level with the empty name ends the count, so one level is in use. The EmptyText setting
    // reaches that one, while Album at index 2 stays without it.
    EXPECT_EQ(ended.LevelsInUse(), 1);
    EXPECT_EQ(ended.FolderNodes.first().Fields.first().EmptyText, QStringLiteral("?"));
    EXPECT_EQ(ended.FolderNodes.at(2).Fields.first().EmptyText, QString());
}

TEST_F(RenameTemplateTest, ClearTemplateKeepsFolderNameVersionAndUseFolders)
{
    TFRW_TemplateHandling handling(m_folder);
    handling.Template = goldenRecord(m_folder);
    handling.ClearTemplate();
    // Starting from a default record states the rest of the rule: fields, levels, destination and
    // the other options all return to their defaults.
    TFRW_Template expected;
    expected.Folder = m_folder;
    expected.Name = QStringLiteral("Rock & Pop");
    expected.Version = QStringLiteral("1.0");
    expected.UseFolders = true;
    EXPECT_EQ(handling.Template, expected);
}
