/*
 * Building the list's columns and colours is checked here, from the column file and the settings
 * up to saving a changed layout. Each test prepares files, registry values or the tree's object
 * name first and then calls create, because construction reads all of them. The expected columns
 * are read back through the template loader, so the tests follow the file's content and do not
 * repeat it. Where a file cannot be used, the list writes a built-in template to a new file and
 * stores that path, which the tests read from the settings.
 */
#include "ListTestSupport.h"

#include "foundation/core/ColumnTemplate.h"
#include "mainwindow/core/ListRowColours.h"

#include <QTemporaryDir>

using namespace listtest;

namespace {

// The fixed first column is not part of a template file, so it is put in front here to match what
// the list reports.
QStringList templateIds(const QString &file)
{
    const TXMLColumnsTemplateType t = LoadColumnsTemplate(file);
    QStringList ids{QStringLiteral("cn_mix")};
    for (int i = 0; i < t.Count(); ++i)
        ids << t.Column(i).Name();
    return ids;
}

QString storedColumnFile(const char *key)
{
    return ZvGlobal()->Settings().ReadStringValue(TRegZelvar::rootKey() + QLatin1Char('\\') +
                                                      QLatin1String(key),
                                                  QStringLiteral("Column File"), QStringLiteral("<none>"));
}

// Adds no setup of its own: create is left to each test, which has to arrange its input before it.
class CLVContainerConstructionTest : public ListTest {};

} // namespace

TEST_F(CLVContainerConstructionTest, ColumnsComeFromTheFileAfterTheFixedColumn)
{
    create();
    EXPECT_EQ(columnIds(), templateIds(m_columns));
    EXPECT_EQ(columnIds().first(), QStringLiteral("cn_mix"));
    EXPECT_EQ(m_list->ColumnsFile(), m_columns);
    EXPECT_EQ(m_list->TemplateDescription(), QStringLiteral("Default Fields"));
    // The upgrade ran: the explorer's later columns are there.
    EXPECT_TRUE(columnIds().contains(QStringLiteral("cn_partofseries")));
    EXPECT_EQ(m_list->ReleaseTypeNames().size(), 8);
    EXPECT_EQ(m_list->QualityNames().Lines().size(), 6);
    EXPECT_FALSE(m_list->LayoutChanged());
    EXPECT_EQ(m_list->SortColumn(), -1);
    EXPECT_EQ(m_tree->model(), m_list->Model());
}

TEST_F(CLVContainerConstructionTest, ABrokenExplorerColumnFileFallsBackToTheBuiltInTemplateOnce)
{
    // One way in which a column file can be unusable; the label also becomes part of the file's
    // name.
    struct Case {
        const char *label;
        QByteArray content; // empty: no file at all
    };
    const Case cases[] = {
        {"missing", QByteArray()},
        {"not XML", "this is no template"},
        {"another root", "<?xml version=\"1.0\"?><Columns/>"},
        {"width not a number",
         "<?xml version=\"1.0\"?><ColumnsTemplate version=\"1.4\"><column name=\"cn_title\" "
         "displayname=\"Title\" width=\"wide\" visible=\"1\"/></ColumnsTemplate>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Reset in every round. Otherwise the path stored by the previous case would satisfy the
        // check below even if this round stored nothing.
        ZvGlobal()->Settings().SetMP3EColumnFile(m_columns); // what the user had
        const QString bad = m_home->file(QStringLiteral("bad-%1.xml").arg(QLatin1String(c.label)));
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(zvtest::writeAll(bad, c.content));
        }
        // Every case gets a fresh tree. Replacing the view deletes the old one together with its
        // child tree, and the new tree needs its name before create, since the name decides which
        // template is the fallback.
        m_view = std::make_unique<QWidget>();
        m_tree = new QTreeView(m_view.get());
        m_tree->setObjectName(QStringLiteral("MP3ExplorerListView"));
        create(bad);
        const QString regenerated = m_list->ColumnsFile();
        EXPECT_EQ(QFileInfo(regenerated).fileName(), QStringLiteral("afegenerated.xml"));
        EXPECT_TRUE(QFileInfo(regenerated).isFile());
        // The new path replaces the user's in the settings, so the next start reads the generated
        // file and does not fail again.
        EXPECT_EQ(storedColumnFile("MP3E"), regenerated);
        EXPECT_EQ(columnIds(), templateIds(regenerated));
        EXPECT_EQ(columnIds().at(1), QStringLiteral("cn_filename"));
    }
}

TEST_F(CLVContainerConstructionTest, TheDatabaseListFallsBackToItsOwnTemplate)
{
    // Renaming the tree before construction is all that makes this a database list, with its own
    // template and its own settings key.
    m_tree->setObjectName(QStringLiteral("DBEListView"));
    create(m_home->file(QStringLiteral("nothing.xml")));
    EXPECT_EQ(QFileInfo(m_list->ColumnsFile()).fileName(), QStringLiteral("dbegenerated.xml"));
    EXPECT_EQ(storedColumnFile("DBE"), m_list->ColumnsFile());
    EXPECT_EQ(columnIds(), templateIds(m_list->ColumnsFile()));
    EXPECT_TRUE(m_list->IsDatabaseList());
}

TEST_F(CLVContainerConstructionTest, ASecondFailureReachesTheCaller)
{
    // Without the built-in templates the fallback fails too.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Points the resources at an empty folder, so that the built-in template cannot be found. The
    // expectation below catches the exception and lets the test run on, so the variable is removed
    // again even if the check fails.
    qputenv("ZV_RESOURCES_DIR", QFile::encodeName(empty.path()));
    EXPECT_ANY_THROW(create(m_home->file(QStringLiteral("nothing.xml"))));
    qunsetenv("ZV_RESOURCES_DIR");

    // A list of no known kind has nothing to fall back to.
    m_tree->setObjectName(QStringLiteral("SomeOtherList"));
    // With no fallback for this name, the error from the column file itself comes through, hence
    // the exact type here.
    EXPECT_THROW(create(m_home->file(QStringLiteral("nothing.xml"))), EColumnTemplateError);
}

TEST_F(CLVContainerConstructionTest, RowColoursComeFromTheSettingsAndAMissingOneTakesItsDefault)
{
    {
        // The block closes the key before create reads the colours.
        RegistryKey reg;
        ASSERT_TRUE(
            reg.openKey(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Colors"), true));
        // Every listed colour starts as white, and two are then overwritten to cover the special
        // forms.
        const char *names[] = {"NoTag", "1", "2", "12", "L", "1L", "2L", "12L", "TID31", "Ogg"}; // no "MIX"
        for (const char *name : names)
            reg.writeInteger(QString::fromLatin1(name), 0x00FFFFFF);
        reg.writeInteger(QStringLiteral("NoTag"), 0x000000FF);     // red, stored as BBGGRR
        reg.writeInteger(QStringLiteral("1"), qint32(0x80000005)); // the desktop's window colour
        reg.deleteValue(QStringLiteral("MIX"));                    // copied from the machine's branch
    }
    create();
    const QPalette palette = m_tree->palette();
    EXPECT_EQ(m_list->RowColour(0), QColor(255, 0, 0));
    // Both derived colours drop the fraction: 255 / 2 gives 127, and 255 x 0.95 = 242.25 gives
    // 242.
    EXPECT_EQ(m_list->MissingFileColour(0), QColor(127, 0, 0));
    EXPECT_EQ(m_list->SortColour(0), QColor(242, 0, 0));
    EXPECT_EQ(m_list->RowColour(1), palette.color(QPalette::Base));
    EXPECT_EQ(m_list->RowColour(2), QColor(255, 255, 255));
    const quint32 mix = quint32(DefaultListRowColours()[ListColourMix]);
    // Takes the stored number apart by hand: red in the lowest byte, green in the next, blue above
    // them. The last shift has no mask and relies on the default having nothing above its 24 bits.
    EXPECT_EQ(m_list->RowColour(ListColourMix),
              QColor(int(mix & 0xFF), int((mix >> 8) & 0xFF), int(mix >> 16)));
    const QColor base = palette.color(QPalette::Base);
    EXPECT_EQ(m_list->SortedHeaderColour(),
              QColor(int(base.red() * 0.95), int(base.green() * 0.95), int(base.blue() * 0.95)));
}

TEST_F(CLVContainerConstructionTest, UserLayoutChangesAreNoticedAndSaved)
{
    create();
    EXPECT_FALSE(m_list->LayoutChanged());
    const int title = column("cn_title");
    // Thirty pixels more than the present width is certain to be a real change, whatever the
    // template's width is.
    m_tree->header()->resizeSection(title, m_tree->header()->sectionSize(title) + 30);
    EXPECT_TRUE(m_list->LayoutChanged());

    // The kind decides the identifier written to the file, checked below; the description is
    // carried over from the loaded template.
    m_list->SetTemplateKind(1);
    m_tree->header()->hideSection(column("cn_artist"));
    const QString saved = m_home->file(QStringLiteral("saved.xml"));
    m_list->SaveColumnSettings(saved);
    const TXMLColumnsTemplateType t = LoadColumnsTemplate(saved);
    EXPECT_EQ(t.Id(), QStringLiteral("#zv_columns_afe"));
    EXPECT_EQ(t.Description(), QStringLiteral("Default Fields"));
    // Hidden columns are still saved, only marked as not visible, so that they can be shown again
    // later.
    QStringList hidden;
    for (int i = 0; i < t.Count(); ++i) {
        if (t.Column(i).Visible() == 0)
            hidden << t.Column(i).Name();
    }
    EXPECT_TRUE(hidden.contains(QStringLiteral("cn_artist")));

    // Built from the saved file, with an empty file meaning the one in use.
    m_list->CreateColumnsFromFile(saved);
    EXPECT_EQ(m_list->ColumnsFile(), saved);
    EXPECT_TRUE(m_tree->header()->isSectionHidden(column("cn_artist")));
    // The empty name writes to the file just loaded, and the given description replaces the old
    // one.
    m_list->SaveColumnSettings(QString(), QStringLiteral("Mine"));
    EXPECT_EQ(LoadColumnsTemplate(saved).Description(), QStringLiteral("Mine"));
}
