/*
 * Takes column templates, XML files that list columns with id, caption, width and visibility,
 * through loading, upgrading, building a tree header and saving. Most tests put a template into a
 * temporary folder, run one of these steps and read the header or the file again. Captions in the
 * header come from the translation engine, so the English texts must be loaded first. The header
 * has a fixed column in front that the file does not have, so template column n is section n + 1.
 * The last tests look up captions and database columns without a template.
 */
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/ListErrors.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ColumnTemplateHeader.h"

#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The shared engine lives while someone holds it: the suite does, with the built
// program's English texts loaded as the start-up loads them.
std::shared_ptr<TTranslationEngine> englishEngine()
{
    // Set up on the first call only, so the language file is read once however many tests ask for
    // the engine.
    static const std::shared_ptr<TTranslationEngine> engine = [] {
        auto e = TTranslationEngine::Create();
        e->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        return e;
    }();
    return engine;
}

// Reads the file anew on each call, so a comparison before and after a step shows what is on disk.
QStringList columnNames(const QString &file)
{
    const TXMLColumnsTemplateType t = LoadColumnsTemplate(file);
    QStringList names;
    for (int i = 0; i < t.Count(); ++i)
        names << t.Column(i).Name();
    return names;
}

// One column element for templateText, with the caption in UTF-8.
struct Column {
    const char *id;
    const char *displayName;
    int width;
    int visible;
};

// The attributes are put in as they are, so the caller writes the quotes and can leave out the id
// or the version. The encoding changes only the declaration: no bytes are converted, so text
// outside ASCII has to be in that encoding already. Ids and captions are not escaped and must not
// hold XML's special characters.
QByteArray templateText(const char *attributes, std::initializer_list<Column> columns,
                        const char *encoding = "UTF-8")
{
    QByteArray text = QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<ColumnsTemplate " +
                      attributes + ">\n";
    for (const Column &c : columns)
        text += QStringLiteral("  <column name=\"%1\" displayname=\"%2\" width=\"%3\" visible=\"%4\"/>\n")
                    .arg(QLatin1String(c.id), QString::fromUtf8(c.displayName))
                    .arg(c.width)
                    .arg(c.visible)
                    .toUtf8();
    return text + "</ColumnsTemplate>\n";
}

class ColumnTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A fatal failure here keeps the test body from running, so missing texts show up as this
        // one message and not as wrong captions.
        ASSERT_TRUE(englishEngine()->IsLoaded()) << "build zv_resources first";
        m_tree.setModel(&m_model);
    }

    QString copyBuiltIn(const char *name)
    {
        const QString target = m_dir.filePath(QString::fromLatin1(name));
        // QFile::copy does not overwrite, so a copy left from an earlier call has to go first.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(
            AppFolders::resourcesFolder() + QStringLiteral("/columns/") + QString::fromLatin1(name), target));
        // The copy takes over the permissions of its source; a read-only resource would otherwise
        // give a file the upgrade cannot write.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Loops pass the same name again, so each round starts from a fresh file at the same path.
    QString write(const char *name, const QByteArray &text)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(zvtest::writeAll(path, text));
        return path;
    }

    // Header sections by logical index: id, caption, width, hidden.
    QString idAt(int section) const
    {
        // The id sits in the tooltip role, apart from the caption, which is translated and can be
        // empty. Logical indexes stay with their column when sections are moved.
        return m_model.headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString();
    }
    QString captionAt(int section) const
    {
        return m_model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    // Members are destroyed in reverse order, so the view goes before its model and the folder
    // goes last.
    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    QTreeView m_tree;
};

TEST_F(ColumnTemplateTest, BuiltInTemplatesAreUpgradedWithTheirKindsColumnsInOrder)
{
    struct Case {
        const char *file;
        QStringList appended;
    };
    const Case cases[] = {
        {"afetemplate.xml",
         {"cn_releasetype", "cn_albumid", "cn_quality", "cn_tagtime", "cn_enctime", "cn_partofseries"}},
        {"dbetemplate.xml", {"cn_releasetype", "cn_quality", "cn_partofseries"}},
    };
    for (const Case &c : cases) {
        const QString file = copyBuiltIn(c.file);
        const QStringList before = columnNames(file);
        // The built-in files carry no version, so the upgrade starts at its first step.
        EXPECT_TRUE(LoadColumnsTemplate(file).Version().isEmpty()) << c.file;
        UpgradeColumnsTemplateFile(file);
        const TXMLColumnsTemplateType upgraded = LoadColumnsTemplate(file);
        EXPECT_EQ(upgraded.Version(), QStringLiteral("1.4")) << c.file;
        EXPECT_EQ(upgraded.Description(), QStringLiteral("Default Fields"));
        const QStringList after = columnNames(file);
        // The old columns must come first and unchanged, and the rest must be exactly the added
        // ones: 48 + 6 = 54 for the first file, 50 + 3 = 53 for the second.
        EXPECT_EQ(after.mid(0, before.size()), before) << c.file;
        EXPECT_EQ(after.mid(before.size()), c.appended) << c.file;
        // Both kinds end with cn_partofseries, so one check covers the caption, width and
        // visibility the upgrade gives a new column.
        const TXMLColumnType last = upgraded.Column(upgraded.Count() - 1);
        EXPECT_EQ(last.Displayname(), QStringLiteral("Part Of Series"));
        EXPECT_EQ(last.Width(), 100);
        EXPECT_EQ(last.Visible(), 1);
    }
}

TEST_F(ColumnTemplateTest, BuiltInTemplatesHoldTheDesignedColumns)
{
    const TXMLColumnsTemplateType afe = LoadColumnsTemplate(copyBuiltIn("afetemplate.xml"));
    const TXMLColumnsTemplateType dbe = LoadColumnsTemplate(copyBuiltIn("dbetemplate.xml"));
    EXPECT_EQ(afe.Id(), QStringLiteral("#zv_columns_afe"));
    EXPECT_EQ(dbe.Id(), QStringLiteral("#zv_columns_dbe"));
    // These are the counts before an upgrade. The building tests rely on the 48, and the indexes
    // here leave out the header's fixed column, so column 0 is section 1.
    ASSERT_EQ(afe.Count(), 48);
    ASSERT_EQ(dbe.Count(), 50);
    EXPECT_EQ(afe.Column(0).Name(), QStringLiteral("cn_filename"));
    EXPECT_EQ(afe.Column(0).Width(), 220);
    EXPECT_EQ(dbe.Column(20).Name(), QStringLiteral("cn_filename"));
    EXPECT_EQ(dbe.Column(20).Width(), 300);
    EXPECT_EQ(dbe.Column(18).Name(), QStringLiteral("cn_library"));
    EXPECT_EQ(afe.Column(47).Name(), QStringLiteral("cn_softwaresettings"));
    EXPECT_EQ(afe.Column(47).Visible(), 0);
    EXPECT_EQ(afe.Column(19).Name(), QStringLiteral("cn_path"));
    EXPECT_EQ(afe.Column(19).Visible(), 1);
}

TEST_F(ColumnTemplateTest, EachStepRunsOnlyOnItsPredecessorsVersion)
{
    struct Case {
        const char *id;
        const char *version;
        QStringList appended;
        const char *finalVersion;
    };
    // The version decides where the chain is entered, the id which columns a step adds. At 1.1 the
    // step that brings cn_releasetype and cn_albumid is already past, so four columns are left for
    // this kind; at 1.3 only cn_partofseries is left. Version 2.0 is no step's starting point, so
    // nothing is added and the version stays.
    const Case cases[] = {
        {"#zv_columns_orsen", nullptr, {"cn_releasetype", "cn_quality", "cn_partofseries"}, "1.4"},
        {"#zv_columns_afe", "1.1", {"cn_quality", "cn_tagtime", "cn_enctime", "cn_partofseries"}, "1.4"},
        {"#zv_columns_dbe", "1.2", {"cn_partofseries"}, "1.4"},
        {"#zv_columns_afe", "1.3", {"cn_partofseries"}, "1.4"},
        {"#zv_columns_afe", "2.0", {}, "2.0"},
    };
    for (const Case &c : cases) {
        QByteArray attributes = QByteArray("id=\"") + c.id + "\" description=\"d\"";
        // A null version leaves the attribute out, which is the state of the built-in files.
        if (c.version)
            attributes += QByteArray(" version=\"") + c.version + "\"";
        const QString file =
            write("step.xml", templateText(attributes.constData(), {{"cn_artist", "Artist", 160, 1}}));
        UpgradeColumnsTemplateFile(file);
        // The first column is the cn_artist the file started with; what follows was added.
        EXPECT_EQ(columnNames(file).mid(1), c.appended) << c.id << " " << (c.version ? c.version : "none");
        EXPECT_EQ(LoadColumnsTemplate(file).Version(), QLatin1String(c.finalVersion));
    }
}

TEST_F(ColumnTemplateTest, CurrentAndUnknownVersionsAreNotRewritten)
{
    // 1.4 is the version the steps end at, while 0.9 is older but no step starts from it, so being
    // older alone does not cause an upgrade.
    for (const char *version : {"1.4", "0.9"}) {
        const QByteArray text = templateText(
            (QByteArray("id=\"#zv_columns_afe\" description=\"d\" version=\"") + version + "\"").constData(),
            {{"cn_artist", "Artist", 160, 1}});
        const QString file = write("current.xml", text);
        // Writing back the same bytes would go unseen in a comparison of contents, so the file is
        // dated three days back and a rewrite would show in its time.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            // Setting the time needs an open file; the block closes it again before the upgrade
            // runs.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        UpgradeColumnsTemplateFile(file);
        // Compared in whole seconds, as a file system may keep the time less exactly than
        // QDateTime does.
        EXPECT_EQ(QFileInfo(file).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch())
            << version;
        EXPECT_EQ(zvtest::readAll(file), text) << version;
    }
}

TEST_F(ColumnTemplateTest, UpgradeKeepsTheDeclaredEightBitEncoding)
{
    // The literal is split after the second escape because a hex escape takes in every hex digit
    // that follows, and the "e" is one.
    QByteArray text = templateText("id=\"#zv_columns_dbe\" description=\"Gr\xf6\xdf"
                                   "e\" version=\"1.3\"",
                                   {{"cn_size", "Size", 71, 1}}, "ISO-8859-1");
    const QString file = write("latin.xml", text);
    UpgradeColumnsTemplateFile(file);
    const QByteArray after = zvtest::readAll(file);
    EXPECT_TRUE(after.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")) << after.constData();
    // Each of the two letters is still a single byte; in UTF-8 they would take two each.
    EXPECT_TRUE(after.contains("Gr\xf6\xdf"
                               "e"))
        << after.constData();
    EXPECT_EQ(LoadColumnsTemplate(file).Description(), QStringLiteral("Gr\u00f6\u00dfe"));
}

TEST_F(ColumnTemplateTest, BadFilesRaiseAndAreLeftAlone)
{
    // The elements are never closed, so parsing fails and the upgrade must not have written
    // anything by then.
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<ColumnsTemplate><column name=\"cn_artist\">";
    const QString file = write("broken.xml", broken);
    EXPECT_THROW(UpgradeColumnsTemplateFile(file), EColumnTemplateError);
    EXPECT_EQ(zvtest::readAll(file), broken);
    EXPECT_THROW(UpgradeColumnsTemplateFile(m_dir.filePath(QStringLiteral("missing.xml"))),
                 EColumnTemplateError);
    // A failed upgrade of a missing file must not create it.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("missing.xml"))));
    // Well-formed XML, but with another root element, so being readable as XML is not enough.
    const QString other = write("other.xml", "<?xml version=\"1.0\"?>\n<Columns/>\n");
    EXPECT_THROW(LoadColumnsTemplate(other), EColumnTemplateError);
}

TEST_F(ColumnTemplateTest, BuildingGivesTheFixedColumnThenTranslatedTemplateColumns)
{
    const QString file = copyBuiltIn("afetemplate.xml");
    // Adds six columns to the 48 of the file, which gives the 54 expected below.
    UpgradeColumnsTemplateFile(file);
    QMenu menu;
    // Building has to clear the menu first; if this item stayed, there would be 55 and each index
    // would be one off.
    menu.addAction(QStringLiteral("stale item"));
    QStringList clicked;
    // Triggering a checkable item switches it before the callback runs, so the sign tells the new
    // state: "+" for a column just turned on.
    const QString description = BuildColumnsFromTemplate(&m_tree, file, &menu, [&](QAction *item) {
        clicked << item->data().toString() + (item->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    });
    EXPECT_EQ(description, QStringLiteral("Default Fields"));
    ASSERT_EQ(m_model.columnCount(), 1 + 54);

    QHeaderView *header = m_tree.header();
    EXPECT_EQ(idAt(0), QStringLiteral("cn_mix"));
    EXPECT_TRUE(captionAt(0).isEmpty());
    EXPECT_EQ(header->sectionSize(0), 20);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);

    // Captions come from the language file, not from "displayname".
    const int pics = 1 + columnNames(file).indexOf(QStringLiteral("cn_numpics"));
    EXPECT_EQ(captionAt(pics), QStringLiteral("Pictures"));
    EXPECT_TRUE(header->isSectionHidden(pics));
    EXPECT_EQ(idAt(1), QStringLiteral("cn_filename"));
    EXPECT_EQ(captionAt(1), QStringLiteral("Filename"));
    EXPECT_EQ(header->sectionSize(1), 220);

    // The 1 steps over the fixed column. An id not in the file would give -1 + 1 = 0, which is the
    // fixed column itself.
    const int rating = 1 + columnNames(file).indexOf(QStringLiteral("cn_rating"));
    EXPECT_EQ(header->sectionSize(rating), 80); // the template says 100
    EXPECT_EQ(header->sectionResizeMode(rating), QHeaderView::Fixed);
    const int track = 1 + columnNames(file).indexOf(QStringLiteral("cn_track"));
    // Only the bit for right alignment is tested, so a vertical alignment may be set beside it.
    EXPECT_EQ(m_model.headerData(track, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);

    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 54);
    // The fixed column has no menu item, so section n is item n - 1. The menu also uses a text of
    // its own, "Number Of Pics." where the header says "Pictures".
    EXPECT_EQ(items[pics - 1]->text(), QStringLiteral("Number Of Pics."));
    EXPECT_FALSE(items[pics - 1]->isChecked());
    EXPECT_TRUE(items[0]->isChecked());
    // The column starts hidden and its item unchecked, so one trigger turns it on and reports
    // "cn_numpics+".
    items[pics - 1]->trigger();
    EXPECT_EQ(clicked, QStringList{QStringLiteral("cn_numpics+")});
}

TEST_F(ColumnTemplateTest, TheFixedColumnCannotBeDraggedAway)
{
    const QString file =
        write("three.xml", templateText("id=\"#zv_columns_afe\"", {{"cn_artist", "Artist", 100, 1},
                                                                   {"cn_title", "Title", 100, 1},
                                                                   {"cn_album", "Album", 100, 1}}));
    BuildColumnsFromTemplate(&m_tree, file);
    QHeaderView *header = m_tree.header();
    // The move is undone at once: section 0 is back in front when the call returns.
    header->moveSection(0, 2);
    EXPECT_EQ(header->visualIndex(0), 0);
    // Moving another section to the front is allowed, but it ends up behind the fixed one: section
    // 3 lands at visual position 1.
    header->moveSection(3, 0);
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_EQ(header->visualIndex(3), 1);
}

TEST_F(ColumnTemplateTest, HiddenColumnsAreSavedAtTheirColumnIndex)
{
    struct Case {
        std::vector<int> hidden;                // logical sections, 1 = first template column
        std::vector<std::pair<int, int>> moves; // visual from, to
        QStringList expected;
        QStringList visible;
    };
    // Visible columns are written in visual order, then a hidden one goes in at its logical
    // section number. Hiding section 3 leaves a, b, d, e, and c goes in at index 3, giving a, b,
    // d, c, e. In the second case e was moved to the front, so e, a, b, d are left and c at index
    // 3 comes before d. With 4 and 5 hidden, only three columns are left and both follow at the
    // end in their order.
    const Case cases[] = {
        {{3}, {}, {"cn_a", "cn_b", "cn_d", "cn_c", "cn_e"}, {"1", "1", "1", "0", "1"}},
        {{3}, {{5, 1}}, {"cn_e", "cn_a", "cn_b", "cn_c", "cn_d"}, {"1", "1", "1", "0", "1"}},
        {{4, 5}, {}, {"cn_a", "cn_b", "cn_c", "cn_d", "cn_e"}, {"1", "1", "1", "0", "0"}},
        // Its index counts the fixed first column, so the first column moves one on.
        {{1}, {}, {"cn_b", "cn_a", "cn_c", "cn_d", "cn_e"}, {"1", "0", "1", "1", "1"}},
    };
    // Every round builds into the same tree, so this also shows that building undoes the moves and
    // hidden sections of the round before.
    for (const Case &c : cases) {
        // The widths follow the last letter of the id, so the check below can work out the right
        // one wherever a column ends up: cn_c is the third letter and must have 103.
        const QString file = write("five.xml", templateText("id=\"x\"", {{"cn_a", "A", 101, 1},
                                                                         {"cn_b", "B", 102, 1},
                                                                         {"cn_c", "C", 103, 1},
                                                                         {"cn_d", "D", 104, 1},
                                                                         {"cn_e", "E", 105, 1}}));
        BuildColumnsFromTemplate(&m_tree, file);
        // Moves are given in visual positions and hiding in logical sections, so the numbers in
        // "hidden" mean the same column whatever was moved.
        for (const auto &[from, to] : c.moves)
            m_tree.header()->moveSection(from, to);
        for (int section : c.hidden)
            m_tree.header()->hideSection(section);
        const QString saved = m_dir.filePath(QStringLiteral("saved.xml"));
        SaveColumnsTemplate(&m_tree, saved, 2, QStringLiteral("Mine"));
        const TXMLColumnsTemplateType t = LoadColumnsTemplate(saved);
        EXPECT_EQ(columnNames(saved), c.expected);
        QStringList visible;
        for (int i = 0; i < t.Count(); ++i) {
            visible << QString::number(t.Column(i).Visible());
            // Widths stay with their columns, hidden ones too.
            EXPECT_EQ(t.Column(i).Width(), 100 + (t.Column(i).Name().at(3).unicode() - 'a' + 1));
        }
        EXPECT_EQ(visible, c.visible);
    }
}

TEST_F(ColumnTemplateTest, SavedFileHasTheDeclarationKindAndCrLfLines)
{
    const QString file =
        write("two.xml",
              templateText("id=\"x\"", {{"cn_rating", "Rating", 100, 1}, {"cn_unknown", "Mystery", 77, 1}}));
    BuildColumnsFromTemplate(&m_tree, file);
    // An id the translator does not know gets an empty caption, not the file's "Mystery".
    EXPECT_TRUE(captionAt(2).isEmpty());
    EXPECT_EQ(idAt(2), QStringLiteral("cn_unknown"));
    // The smiley has no place in ISO-8859-1, the encoding the saved file declares, so it can come
    // back only if it is written as a character reference.
    m_model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Bewertung \u263a"), Qt::DisplayRole);

    // The kind number picks the id of the template. Kind 7 has none, so the id reads back empty,
    // yet the file is still saved with description and version.
    const struct {
        int kind;
        const char *id;
    } kinds[] = {{1, "#zv_columns_afe"}, {2, "#zv_columns_dbe"}, {3, "#zv_columns_orsen"}, {7, nullptr}};
    for (const auto &k : kinds) {
        const QString saved = m_dir.filePath(QStringLiteral("kind%1.xml").arg(k.kind));
        SaveColumnsTemplate(&m_tree, saved, k.kind, QStringLiteral("My Fields"));
        const QByteArray bytes = zvtest::readAll(saved);
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"))
            << bytes.constData();
        // Equal counts mean that no line feed stands without a carriage return before it.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        // The fixed column belongs to the header alone; saving it would give a second one at the
        // next build.
        EXPECT_FALSE(bytes.contains("cn_mix"));
        const TXMLColumnsTemplateType t = LoadColumnsTemplate(saved);
        EXPECT_EQ(t.Id(), k.id ? QString::fromLatin1(k.id) : QString());
        EXPECT_EQ(t.Description(), QStringLiteral("My Fields"));
        EXPECT_EQ(t.Version(), QStringLiteral("1.4"));
        ASSERT_EQ(t.Count(), 2);
        // The caption is taken from the header as it is now, with the text set above and not the
        // translated one.
        EXPECT_EQ(t.Column(0).Displayname(), QStringLiteral("Bewertung \u263a"));
        // The file said 100, but building gives the rating column 80, and saving takes the
        // header's width.
        EXPECT_EQ(t.Column(0).Width(), 80);
        // An unknown id keeps its id and width and comes back with an empty caption.
        EXPECT_EQ(t.Column(1).Name(), QStringLiteral("cn_unknown"));
        EXPECT_EQ(t.Column(1).Width(), 77);
        EXPECT_TRUE(t.Column(1).Displayname().isEmpty());
    }
    // The order of attributes is lost once the file is loaded, so it is checked in the bytes.
    const QByteArray kind1 = zvtest::readAll(m_dir.filePath(QStringLiteral("kind1.xml")));
    EXPECT_LT(kind1.indexOf("id="), kind1.indexOf("description="));
    EXPECT_LT(kind1.indexOf("description="), kind1.indexOf(" version=\"1.4\""));
    // "displayname=" contains "name=", so with the caption first, "name=" would be found seven
    // characters after its start and the check would fail.
    EXPECT_LT(kind1.indexOf("name="), kind1.indexOf("displayname="));
    EXPECT_LT(kind1.indexOf("displayname="), kind1.indexOf("width="));
    EXPECT_LT(kind1.indexOf("width="), kind1.indexOf("visible="));
}

TEST_F(ColumnTemplateTest, SavingIntoAFolderThatCannotTakeIt)
{
    const QString file = write("one.xml", templateText("id=\"x\"", {{"cn_artist", "Artist", 100, 1}}));
    BuildColumnsFromTemplate(&m_tree, file);
    // Saving does not create missing folders; it raises the template's own error.
    EXPECT_THROW(SaveColumnsTemplate(&m_tree, m_dir.filePath(QStringLiteral("no/such/folder/x.xml")), 1, {}),
                 EColumnTemplateError);
}

TEST_F(ColumnTemplateTest, ANonNumberFailsBeforeTheTreeChanges)
{
    const QString good = write("good.xml", templateText("id=\"x\"", {{"cn_artist", "Artist", 100, 1}}));
    BuildColumnsFromTemplate(&m_tree, good);
    const QString bad =
        write("bad.xml", "<?xml version=\"1.0\"?>\n<ColumnsTemplate><column name=\"cn_title\" "
                         "displayname=\"Title\" width=\"wide\" visible=\"1\"/></ColumnsTemplate>");
    EXPECT_THROW(BuildColumnsFromTemplate(&m_tree, bad), EColumnTemplateError);
    // The fixed column and cn_artist are still there, so the width was found to be no number
    // before the old header was cleared.
    ASSERT_EQ(m_model.columnCount(), 2);
    EXPECT_EQ(idAt(1), QStringLiteral("cn_artist"));
}

TEST_F(ColumnTemplateTest, InsertShiftsTheFollowingColumns)
{
    TXMLColumnsTemplateType t = NewColumnsTemplate();
    for (const char *name : {"a", "b", "c"})
        t.Add().SetName(QLatin1String(name));
    // Index 1 puts x between a and b; index 4 then equals the count and appends z.
    t.Insert(1).SetName(QStringLiteral("x"));
    t.Insert(4).SetName(QStringLiteral("z"));
    QStringList names;
    for (int i = 0; i < t.Count(); ++i)
        names << t.Column(i).Name();
    EXPECT_EQ(names, (QStringList{"a", "x", "b", "c", "z"}));
    // An index beyond the count is refused, not cut down to the end. For reading, 5 is already too
    // far with five columns.
    EXPECT_THROW(t.Insert(9), EListError);
    EXPECT_THROW(t.Column(5), EListError);
}

TEST_F(ColumnTemplateTest, ThePlayersNumberedColumnsReadAndWriteTheirId)
{
    TXMLColumnsTemplateType t = NewColumnsTemplate();
    t.Add().SetId(14);
    EXPECT_EQ(t.Column(0).Id(), 14);
    // The number is kept as text in the same "id" attribute that the node shows.
    EXPECT_EQ(t.Column(0).node().attribute(QStringLiteral("id")), QStringLiteral("14"));
    t.Add().SetName(QStringLiteral("cn_artist")); // an explorer column has no number
    EXPECT_THROW(t.Column(1).Id(), EColumnTemplateError);
}

// The settings store writes the list's template from the built-in one into a
// folder it creates; that file is then upgraded and becomes the header.
TEST_F(ColumnTemplateTest, TheGeneratedExplorerTemplateIsUpgradedAndBuilt)
{
    zvtest::ScopedHome home;
    // The cache is reset after the variable changes, so values read by earlier tests are not
    // served in place of the new file's.
    qputenv("ZV_HKCU_FILE", QFile::encodeName(home.file(QStringLiteral("registry.zks"))));
    KeyStore::resetCache();
    {
        // The block closes the key before the settings object is created.
        RegistryKey reg;
        for (const char *sub : {"MP3E", "Preferences\\Paths"})
            ASSERT_TRUE(
                reg.createKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\") + QLatin1String(sub)));
    }
    TRegZelvar settings;
    const QString file = settings.GetMP3EColumnFile();
    EXPECT_TRUE(file.startsWith(home.path())) << file.toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
    UpgradeColumnsTemplateFile(file);
    EXPECT_EQ(LoadColumnsTemplate(file).Version(), QStringLiteral("1.4"));
    EXPECT_EQ(BuildColumnsFromTemplate(&m_tree, file), QStringLiteral("Default Fields"));
    // One fixed column, the 48 of the built-in template and the six from the upgrade.
    EXPECT_EQ(m_model.columnCount(), 1 + 48 + 6);
    EXPECT_EQ(idAt(m_model.columnCount() - 1), QStringLiteral("cn_partofseries"));
    // The file lies in a home that goes with this test, so the variable and the cached values are
    // cleared for the tests that follow.
    qunsetenv("ZV_HKCU_FILE");
    KeyStore::resetCache();
}

TEST(ColumnTranslatorTest, IdsMatchWithoutCaseAndUnknownOnesGiveNothing)
{
    ASSERT_TRUE(englishEngine()->IsLoaded());
    const TColumnTranslator translator;
    EXPECT_EQ(TColumnTranslator::ColumnIds().size(), 60);
    EXPECT_EQ(translator.GetDisplayName(QStringLiteral("CN_ARTIST")), QStringLiteral("Artist"));
    EXPECT_EQ(translator.GetDisplayName(QStringLiteral("cn_partofseries")), QStringLiteral("Part Of Series"));
    // An id need not begin with "cn_"; this one has a space in it.
    EXPECT_EQ(translator.GetDisplayName(QStringLiteral("file owner")), QStringLiteral("File Owner"));
    // The fixed column's id has no text, which is why its caption is empty in a built header.
    EXPECT_TRUE(translator.GetDisplayName(QStringLiteral("cn_mix")).isEmpty());
}

TEST(TranslationClassTest, FieldNamesToDatabaseColumns)
{
    const TTranslationClass fields;
    EXPECT_EQ(TTranslationClass::Count(), 58);
    // The column may be named quite unlike the field, as "Enc. Type" and vbr_cbr show. "Channels"
    // and "Encoding Date" give an empty name just as "Nothing" does, so the result must be checked
    // for empty before it is used as a column.
    const std::pair<const char *, const char *> cases[] = {
        {"SONGLENGTH", "songlength"},
        {"Enc. Type", "vbr_cbr"},
        {"size", "filesize"},
        {"Title Sort Order", "titlesortorder"},
        {"Channels", ""},
        {"Encoding Date", ""},
        {"Nothing", ""},
    };
    for (const auto &[field, column] : cases)
        EXPECT_EQ(fields.GetDBColumn(QLatin1String(field)), QLatin1String(column)) << field;
}

} // namespace
