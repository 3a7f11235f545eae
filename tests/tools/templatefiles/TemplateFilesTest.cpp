// Template files of every kind: which files are templates of a kind, what the
// lists show of them, and where a typed name saves.

#include "tools/TemplateTestSupport.h"

#include "tools/core/TemplateFiles.h"
#include "tools/core/TemplateParser.h"

#include <QFileInfo>

using namespace templatetest;

namespace {

// Checks the template file functions without any window: reading the id and description of a file,
// listing the templates of a kind, finding the folder for a kind and turning a typed name into a
// path. Each test makes its files under the temporary home of the fixture and, where folders
// matter, points the settings there. The tests work largely from tables like this struct, whose
// rows hold a file's content, the id asked for and the expected result and texts. The text "keep"
// in a row stands for an output that must not be touched.
struct InfoCase {
    const char *what;
    QByteArray bytes;
    const char *id;
    bool result;
    const char *description;
    const char *version;
};

class TemplateFilesTest : public ::testing::Test {
protected:
    TemplateHome m_home;
};

} // namespace

TEST_F(TemplateFilesTest, ReadTemplateInfoAcceptsOnlyTheExactIdAndKeepsWhatIsMissing)
{
    const char *rename = "#Zelvar2_rename_template";
    // An absent attribute leaves its output alone, while an empty one is still written. So
    // description="" gives an empty text, and the name is used only when there is no description
    // at all. When the id does not match, nothing is written, even if a name and a version are
    // present.
    const InfoCase cases[] = {
        {"description wins over name", renameTemplate("description=\"Desc\" name=\"Name\" version=\"2\""),
         rename, true, "Desc", "2"},
        {"name when no description", renameTemplate("name=\"Name\""), rename, true, "Name", "keep"},
        {"an empty description is still the description", renameTemplate("description=\"\" name=\"Name\""),
         rename, true, "", "keep"},
        {"neither", renameTemplate("version=\"1.1\""), rename, true, "keep", "1.1"},
        {"another kind's id", removeTagsTemplate("name=\"Name\" version=\"3\""), rename, false, "keep",
         "keep"},
        {"id in other letter case", templateXml("#zelvar2_rename_template", "name=\"N\""), rename, false,
         "keep", "keep"},
        {"no id", templateXml(nullptr, "name=\"N\""), rename, false, "keep", "keep"},
        {"not XML", "<template id=\"#Zelvar2_rename_template\"", rename, false, "keep", "keep"},
        {"empty file", "", rename, false, "keep", "keep"},
    };
    const QString folder = m_home.folder(QStringLiteral("info"));
    for (const InfoCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = folder + QStringLiteral("t.xml");
        // Each row overwrites the same file, so only the content differs between rows and never
        // the name.
        ASSERT_TRUE(zvtest::writeAll(file, c.bytes));
        // Both texts are set again for each row, or a value read in an earlier row could pass for
        // one that was kept.
        QString description = QStringLiteral("keep");
        QString version = QStringLiteral("keep");
        EXPECT_EQ(TTemplateParser::ReadTemplateInfo(file, QLatin1String(c.id), description, version),
                  c.result);
        EXPECT_EQ(description, QLatin1String(c.description));
        EXPECT_EQ(version, QLatin1String(c.version));
    }
    QString description;
    QString version;
    // A file that does not exist is answered with false, just like one that is not XML.
    EXPECT_FALSE(TTemplateParser::ReadTemplateInfo(folder + QStringLiteral("missing.xml"),
                                                   QLatin1String(rename), description, version));
}

TEST_F(TemplateFilesTest, EachKindListsOnlyItsOwnTemplates)
{
    const QString folder = m_home.folder(QStringLiteral("mixed"));
    writeMixedFolder(folder);
    TRegZelvar settings;
    // Two kinds look into the same mixed folder, so only the id can keep their lists apart.
    settings.SetRENWPath(folder);
    settings.SetRTWPath(folder);

    const QList<TemplateFiles::TTemplateEntry> rename =
        TemplateFiles::FindTemplates(folder, TemplateFiles::ExpectedId(TemplateFiles::RenameTemplates));
    ASSERT_EQ(rename.size(), 1);
    EXPECT_EQ(rename.at(0).Name, QStringLiteral("a"));
    EXPECT_EQ(rename.at(0).Description, QStringLiteral("Artist - Title"));
    EXPECT_EQ(rename.at(0).FileName, folder + QStringLiteral("a.xml"));

    QStringList descriptions;
    // The list starts with a stray entry to show that ListTemplates replaces the content and does
    // not append to it.
    QStringList files{QStringLiteral("left over")};
    TemplateFiles::ListTemplates(TemplateFiles::RenameTemplates, descriptions, files);
    EXPECT_EQ(descriptions, QStringList{QStringLiteral("Artist - Title")});
    EXPECT_EQ(files, QStringList{folder + QStringLiteral("a.xml")});
    TemplateFiles::ListTemplates(TemplateFiles::RemoveTagsTemplates, descriptions, files);
    EXPECT_EQ(descriptions, QStringList{QStringLiteral("Strip all")});
    EXPECT_EQ(files, QStringList{folder + QStringLiteral("b.xml")});
}

TEST_F(TemplateFilesTest, NamesLeadBackToTheirFilesInNameOrder)
{
    const QString folder = m_home.folder(QStringLiteral("names"));
    const QByteArray body = renameTemplate("description=\"Rock &amp;amp; Roll\"");
    // All six files hold the same valid template, so only the name decides. "UPPER.XML" and
    // "plain.xmlx" must be left out, because the extension has to be exactly ".xml"; the hidden
    // file counts.
    for (const char *name :
         {"my.best.xml", "Beta.xml", ".hidden.xml", "alpha.xml", "UPPER.XML", "plain.xmlx"})
        ASSERT_TRUE(zvtest::writeAll(folder + QLatin1String(name), body));
    // A folder named like a template is no template.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub.xml")));
    TRegZelvar settings;
    settings.SetRENWPath(folder);

    QStringList names;
    for (const TemplateFiles::TTemplateEntry &entry :
         TemplateFiles::FindTemplates(folder, TemplateFiles::ExpectedId(TemplateFiles::RenameTemplates))) {
        names << entry.Name;
        // Name plus ".xml" must lead back to the file. With "UPPER.XML" in the list this would
        // give "UPPER.xml", which is another file where letter case matters.
        EXPECT_EQ(entry.FileName, folder + entry.Name + QStringLiteral(".xml"));
        EXPECT_TRUE(QFileInfo(entry.FileName).isFile()) << entry.FileName.toStdString();
    }
    // The order goes by character code and not by alphabet: the dot comes first, then the capital
    // B, then the small letters.
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden"), QStringLiteral("Beta"), QStringLiteral("alpha"),
                                  QStringLiteral("my.best")}));

    QStringList descriptions;
    QStringList files;
    TemplateFiles::ListTemplates(TemplateFiles::RenameTemplates, descriptions, files);
    // An assert, since the next check reads the first entry.
    ASSERT_EQ(descriptions.size(), 4);
    // The stored text is decoded once more, as the program wrote it.
    EXPECT_EQ(descriptions.at(0), QStringLiteral("Rock & Roll"));
}

TEST_F(TemplateFilesTest, FoldersComeFromTheSettings)
{
    TRegZelvar settings;
    const QString root = m_home.Home.file(QStringLiteral("made"));
    settings.SetRENWPath(root + QStringLiteral("/renw"));
    // This path already ends in a slash and the others do not. Folder must return exactly one at
    // the end in both cases.
    settings.SetRTWPath(root + QStringLiteral("/rtw/"));
    settings.SetDTEPath(root + QStringLiteral("/dte"));
    settings.SetDBQPath(root + QStringLiteral("/dbq"));
    settings.SetColumnPaths(root + QStringLiteral("/columns"));

    const struct {
        int kind;
        QString folder;
        // Tells whether the folder exists once it has been asked for. The two column kinds share
        // one folder, and asking for it does not create it.
        bool made;
    } cases[] = {
        {TemplateFiles::RenameTemplates, root + QStringLiteral("/renw/"), true},
        {TemplateFiles::RemoveTagsTemplates, root + QStringLiteral("/rtw/"), true},
        {TemplateFiles::ExplorerColumns, root + QStringLiteral("/columns/"), false},
        {TemplateFiles::DatabaseColumns, root + QStringLiteral("/columns/"), false},
        {TemplateFiles::TagEditorTemplates, root + QStringLiteral("/dte/"), true},
        {TemplateFiles::QueryTemplates, root + QStringLiteral("/dbq/"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // This call comes before the check for the directory, which looks at the state that it
        // leaves behind.
        EXPECT_EQ(TemplateFiles::Folder(c.kind, settings), c.folder);
        EXPECT_EQ(QFileInfo(c.folder).isDir(), c.made);
    }
    // Numbers below, between and above the known kinds give empty texts for both the folder and
    // the id, so a caller can test for empty.
    for (int kind : {0, 8, -1}) {
        EXPECT_TRUE(TemplateFiles::Folder(kind, settings).isEmpty()) << kind;
        EXPECT_TRUE(TemplateFiles::ExpectedId(kind).isEmpty()) << kind;
    }
}

TEST_F(TemplateFilesTest, TheShippedLanguageIndexIsTheOneTranslationFile)
{
    QStringList descriptions;
    QStringList files;
    TemplateFiles::ListTemplates(TemplateFiles::TranslationFiles, descriptions, files);
    EXPECT_EQ(descriptions, QStringList{QStringLiteral("English")});
    // The checks below read the first entry, so the count has to be right before they run.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.at(0)).fileName(), QStringLiteral("eng_trindex.xml"));
    // The paths may be spelled differently, for example through a link or "..", so both are
    // resolved before they are compared.
    EXPECT_EQ(QFileInfo(files.at(0)).canonicalFilePath(),
              QFileInfo(AppFolders::resourcesFolder() + QStringLiteral("/languages/eng_trindex.xml"))
                  .canonicalFilePath());

    // Kind 0 (the player's list) has no templates.
    files << QStringLiteral("left over");
    // Even a kind without templates empties both lists, so a caller never shows the entries of the
    // kind it asked for before.
    TemplateFiles::ListTemplates(0, descriptions, files);
    EXPECT_TRUE(descriptions.isEmpty());
    EXPECT_TRUE(files.isEmpty());
}

TEST_F(TemplateFilesTest, ATypedNameSavesInsideTheFolderOrNowhere)
{
    const QString folder = m_home.folder(QStringLiteral("save"));
    // Only a lower-case ".xml" counts as already given: "name.xml" stays as it is, but "Name.XML"
    // becomes "Name.XML.xml", which the listing can then find. "..xml" has the extension and is an
    // ordinary file name, unlike "." and "..". Spaces are kept. A slash or a backslash makes the
    // name unusable; it is not cut down to its last part.
    const struct {
        const char *typed;
        const char *file; // nullptr: no file
    } cases[] = {
        {"Music", "Music.xml"},
        {"name.xml", "name.xml"},
        {"my.best", "my.best.xml"},
        {"Name.XML", "Name.XML.xml"},
        {"..xml", "..xml"},
        {" spaced ", " spaced .xml"},
        {"../x", nullptr},
        {"a/b", nullptr},
        {"/etc/passwd", nullptr},
        {"a\\b", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString path = TemplateFiles::SavePath(folder, QString::fromUtf8(c.typed));
        if (!c.file) {
            EXPECT_TRUE(path.isEmpty()) << path.toStdString();
            // The remaining checks join the expected name to the folder and so need a row that has
            // one.
            continue;
        }
        EXPECT_EQ(path, folder + QLatin1String(c.file));
        // Checks apart from the text comparison that the file would lie directly in the folder and
        // not in one below or above it.
        EXPECT_EQ(QFileInfo(path).absolutePath() + QLatin1Char('/'), folder);
    }
    // Without a folder there is no path, however good the name; otherwise "Music.xml" would be
    // taken relative to the current directory.
    EXPECT_TRUE(TemplateFiles::SavePath(QString(), QStringLiteral("Music")).isEmpty());
    // A null character would end the name early in system calls that take C strings, so such a
    // name is refused as a whole. It is built from pieces because it cannot stand in the table's C
    // strings.
    EXPECT_TRUE(
        TemplateFiles::SavePath(folder, QStringLiteral("a") + QChar(0) + QStringLiteral("b")).isEmpty());
}
