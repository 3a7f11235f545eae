// The template adjust page's model: tabs by position and id, the field commands
// and what a save of the page writes.
#include "TemplateTestSupport.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/DTETemplateManagerUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"
#include "tageditor/core/TagEditorAdjustModel.h"

namespace {

using namespace tetest;

// Each test starts from the built-in template, upgraded on disk and loaded into the model. That
// gives three tabs with ids 1 to 3: General with 13 fields, Pictures with TPIC alone, and a third
// with 27. Another 13 fields are unused. The counts in the tests follow from these numbers.
class AdjustModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("dte.xml"));
        ASSERT_TRUE(zvtest::writeAll(path, BuiltInDTETemplate()));
        // The file is upgraded in place before it is read, so the model sees the upgraded template
        // and not the built-in one.
        TDTETemplateManager::UpgradeFile(path);
        m_model.Load(TDTETemplateContent::Load(path, TTEFieldNameTranslator()));
    }

    // The codes of the active fields of the tab with that id, in sequence.
    QStringList codesOfTab(int id) const
    {
        QStringList codes;
        for (const TAdjustFieldData &field : m_model.ActiveFields())
            if (field.TabId == id)
                codes << field.Code;
        return codes;
    }
    // The place in the whole active list, fields of other tabs included, which is how the model's
    // field commands count; -1 when the field is not active. A command that adds, moves or removes
    // fields can shift it, so look it up again afterwards.
    int activeIndexOf(const QString &code) const
    {
        for (int i = 0; i < m_model.ActiveFields().size(); ++i)
            if (m_model.ActiveFields().at(i).Code == code)
                return i;
        return -1;
    }
    // The place in the unused list, as AddFields takes it, or -1. It too goes stale once fields
    // are added or removed.
    int unusedIndexOf(const QString &code) const
    {
        for (int i = 0; i < m_model.UnusedFields().size(); ++i)
            if (m_model.UnusedFields().at(i).Code == code)
                return i;
        return -1;
    }
    // The page saved and read back.
    TDTETemplateContent saved()
    {
        // Save gives back the path it wrote to, and the content is loaded from there, so a test
        // sees what reached the disk and not what the model holds in memory.
        const QString path = m_model.Content(QStringLiteral("d")).Save(m_dir.filePath(QStringLiteral("out")));
        return TDTETemplateContent::Load(path, TTEFieldNameTranslator());
    }

    // Members are built in the order they are declared: the language is in place before the model
    // exists and is taken down after it.
    ScopedLanguage m_english;
    QTemporaryDir m_dir;
    TTagEditorAdjustModel m_model;
};

TEST_F(AdjustModelTest, TheUpgradedDefaultShowsThreeTabsAndThirteenUnusedFieldsByName)
{
    ASSERT_EQ(m_model.TabCount(), 3);
    EXPECT_EQ(m_model.SelectedTab(), 0);
    EXPECT_EQ(codesOfTab(1).size(), 13);
    EXPECT_EQ(codesOfTab(2), QStringList{QStringLiteral("TPIC")});
    EXPECT_EQ(codesOfTab(3).size(), 27);
    EXPECT_EQ(m_model.ShownCount(), 13);
    ASSERT_EQ(m_model.UnusedFields().size(), 13);
    QStringList names;
    for (const TAdjustFieldData &field : m_model.UnusedFields()) {
        names << field.DisplayName;
        EXPECT_EQ(field.TabId, -1);
    }
    // Sorting a copy and comparing it with the original shows that the model already had the names
    // in locale order.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(names.contains(QStringLiteral("Part Of Series")));
}

// The search for an id begins at the new tab's index, counted from 0, and takes the first id no
// other tab has.
TEST_F(AdjustModelTest, ANewTabTakesTheSmallestFreeIdNotBelowItsPlace)
{
    // Work on a copy leaves m_model with its three tabs for the next step.
    TTagEditorAdjustModel fresh = m_model;
    fresh.SelectTab(1);
    ASSERT_TRUE(fresh.DeleteTab()); // Pictures
    fresh.NewTab(QStringLiteral("New"));
    // Ids 1 and 3 remain and the new tab has index 2, so the search from 2 ends at once with 2.
    EXPECT_EQ(fresh.Tab(2).Id, 2);

    m_model.NewTab(QStringLiteral("Fourth"));
    // Index 3, but id 3 is taken, so the next one, 4, is used.
    EXPECT_EQ(m_model.Tab(3).Id, 4);
    EXPECT_EQ(m_model.SelectedTab(), 3);
    EXPECT_EQ(m_model.ShownCount(), 0);

    // Id 1 is free once General goes, but lies below the new tab's place.
    TTagEditorAdjustModel other = m_model;
    other.SelectTab(0);
    ASSERT_TRUE(other.DeleteTab());
    // After a deletion the last tab is selected, not the neighbour of the one that went.
    EXPECT_EQ(other.SelectedTab(), other.TabCount() - 1);
    other.SelectTab(2);
    ASSERT_TRUE(other.DeleteTab()); // and Fourth: ids 2 and 3 remain
    other.NewTab(QStringLiteral("Again"));
    // The new tab has index 2 while ids 2 and 3 are taken, which gives 4.
    EXPECT_EQ(other.Tab(2).Id, 4);
}

TEST_F(AdjustModelTest, DeletingATabMovesItsFieldsToTheSortedUnusedListAndTheLastTabCannotGo)
{
    m_model.SelectTab(0);
    ASSERT_TRUE(m_model.DeleteTab());
    // The 13 fields unused from the start and the 13 of General.
    EXPECT_EQ(m_model.UnusedFields().size(), 26);
    EXPECT_GE(unusedIndexOf(QStringLiteral("TART")), 0);
    EXPECT_TRUE(codesOfTab(1).isEmpty());
    EXPECT_EQ(m_model.SelectedTab(), 1);
    // The selection went to the last tab, so this deletes the third one and leaves Pictures.
    ASSERT_TRUE(m_model.DeleteTab());
    EXPECT_FALSE(m_model.DeleteTab());
    EXPECT_EQ(m_model.TabCount(), 1);
    EXPECT_EQ(m_model.Tab(0).Name, QStringLiteral("Pictures"));
}

// Ids belong to positions, so a move has to rewrite the TabId of the fields on both tabs:
// General's go from 1 to 2 and TPIC from 2 to 1. Otherwise each tab would show the other's fields.
TEST_F(AdjustModelTest, MovingGeneralDownSwapsTheNamesWhileTheIdsStayWithThePositions)
{
    const QStringList general = codesOfTab(1);
    m_model.SelectTab(0);
    EXPECT_FALSE(m_model.CanMoveTabUp());
    m_model.MoveTabDown();
    EXPECT_EQ(m_model.SelectedTab(), 1);
    EXPECT_EQ(m_model.Tab(0).Name, QStringLiteral("Pictures"));
    EXPECT_EQ(m_model.Tab(1).Name, QStringLiteral("General"));

    const TDTETemplateContent content = saved();
    ASSERT_EQ(content.Tabs.size(), 3);
    EXPECT_EQ(content.Tabs.at(0).Name, QStringLiteral("Pictures"));
    EXPECT_EQ(content.Tabs.at(0).Id, 1);
    EXPECT_EQ(content.Tabs.at(1).Name, QStringLiteral("General"));
    EXPECT_EQ(content.Tabs.at(1).Id, 2);
    QStringList onTwo;
    for (const TAdjustFieldData &field : content.ActiveFields) {
        if (field.Code == QLatin1String("TPIC")) {
            EXPECT_EQ(field.TabId, 1);
        }
        if (field.TabId == 2)
            onTwo << field.Code;
    }
    // Compared as a list, so the fields must also have kept their sequence.
    EXPECT_EQ(onTwo, general);

    // The selection followed General to index 1, so this moves the same tab back and restores its
    // fields.
    m_model.MoveTabUp();
    EXPECT_EQ(m_model.Tab(0).Name, QStringLiteral("General"));
    EXPECT_EQ(codesOfTab(1), general);
}

// With equal names only the ids, 4 and 5, tell the tabs apart, both in the model and after a save.
TEST_F(AdjustModelTest, TwoTabsOfOneNameKeepTheirOwnFields)
{
    m_model.NewTab(QStringLiteral("X"));
    // NewTab selects the tab it makes, so the field lands there without a call to SelectTab.
    m_model.AddFields({unusedIndexOf(QStringLiteral("TLAN"))});
    m_model.NewTab(QStringLiteral("X"));
    m_model.AddFields({unusedIndexOf(QStringLiteral("TQUAL"))});
    EXPECT_EQ(codesOfTab(4), QStringList{QStringLiteral("TLAN")});
    EXPECT_EQ(codesOfTab(5), QStringList{QStringLiteral("TQUAL")});
    m_model.SelectTab(3);
    EXPECT_EQ(m_model.ShownCount(), 1);
    EXPECT_TRUE(m_model.IsShown(activeIndexOf(QStringLiteral("TLAN"))));

    const TDTETemplateContent content = saved();
    ASSERT_EQ(content.Tabs.size(), 5);
    EXPECT_EQ(content.Tabs.at(3).Name, content.Tabs.at(4).Name);
    for (const TAdjustFieldData &field : content.ActiveFields) {
        if (field.Code == QLatin1String("TLAN")) {
            // Checked through the id's position, as the name would fit either tab.
            EXPECT_EQ(content.TabIndexOf(field.TabId), 3);
        } else if (field.Code == QLatin1String("TQUAL")) {
            EXPECT_EQ(content.TabIndexOf(field.TabId), 4);
        }
    }
}

TEST_F(AdjustModelTest, RenamingSelectsTheLastTab)
{
    m_model.SelectTab(0);
    m_model.RenameTab(QStringLiteral("Main"));
    EXPECT_EQ(m_model.Tab(0).Name, QStringLiteral("Main"));
    // The selection moves from the renamed tab at index 0 to the last one, index 2.
    EXPECT_EQ(m_model.SelectedTab(), 2);
}

TEST_F(AdjustModelTest, AddedFieldsFollowTheLastFieldOfTheSelectedTabInListOrder)
{
    m_model.SelectTab(1); // Pictures: TPIC only
    const int tlan = unusedIndexOf(QStringLiteral("TLAN"));
    const int tqual = unusedIndexOf(QStringLiteral("TQUAL"));
    // The indices are handed over in reverse on purpose: the order of the result must come from
    // the unused list and not from the argument.
    const QList<int> places = m_model.AddFields({tqual, tlan});
    const int tpic = activeIndexOf(QStringLiteral("TPIC"));
    ASSERT_EQ(places.size(), 2);
    // The places returned are indices in the active list, directly behind TPIC.
    EXPECT_EQ(places.at(0), tpic + 1);
    EXPECT_EQ(places.at(1), tpic + 2);
    // In the unused list's order, which is by name: Language before Quality.
    EXPECT_EQ(codesOfTab(2),
              (QStringList{QStringLiteral("TPIC"), QStringLiteral("TLAN"), QStringLiteral("TQUAL")}));
    EXPECT_EQ(unusedIndexOf(QStringLiteral("TLAN")), -1);

    m_model.NewTab(QStringLiteral("Empty"));
    const int count = int(m_model.ActiveFields().size());
    m_model.AddAllFields();
    EXPECT_TRUE(m_model.UnusedFields().isEmpty());
    // Of the 13 unused fields two went to Pictures above, so 11 are left to add.
    EXPECT_EQ(m_model.ActiveFields().size(), count + 11);
    // An empty tab has no last field to follow; its new fields end the active list. Its id is 4,
    // as 1 to 3 are taken.
    EXPECT_EQ(m_model.ActiveFields().last().TabId, 4);
}

TEST_F(AdjustModelTest, RemoveAllTakesOnlyTheSelectedTab)
{
    m_model.SelectTab(2);
    m_model.RemoveAllFields();
    EXPECT_TRUE(codesOfTab(3).isEmpty());
    EXPECT_EQ(codesOfTab(1).size(), 13);
    EXPECT_EQ(codesOfTab(2).size(), 1);
    EXPECT_EQ(m_model.UnusedFields().size(), 13 + 27);

    m_model.SelectTab(0);
    // Both indices are looked up before the call, while the list is still unchanged.
    m_model.RemoveFields({activeIndexOf(QStringLiteral("TART")), activeIndexOf(QStringLiteral("TITL"))});
    EXPECT_EQ(codesOfTab(1).size(), 11);
    EXPECT_GE(unusedIndexOf(QStringLiteral("TART")), 0);
}

// A move shifts a field by one place in the whole active list, even when the neighbour it passes
// is on another tab and not shown.
TEST_F(AdjustModelTest, FieldMovesCountHiddenFieldsAsPlaces)
{
    m_model.SelectTab(1); // Pictures: TPIC is the first field after General's 13
    const int tpic = activeIndexOf(QStringLiteral("TPIC"));
    EXPECT_FALSE(m_model.HasShownAbove(tpic));
    EXPECT_FALSE(m_model.HasShownBelow(tpic));
    const QList<int> up = m_model.MoveFieldsUp({tpic});
    // From 13 to 12: TPIC changes places with General's last field.
    EXPECT_EQ(up, QList<int>{tpic - 1});
    // It passed a hidden field of General: Pictures still shows it alone.
    EXPECT_EQ(codesOfTab(2), QStringList{QStringLiteral("TPIC")});

    m_model.SelectTab(0);
    const int first = 0;
    // Fields at the top have nowhere to go, so the pair keeps its places and its order.
    EXPECT_EQ(m_model.MoveFieldsUp({first, 1}), (QList<int>{0, 1}));
    const QList<int> down = m_model.MoveFieldsDown({0, 1});
    EXPECT_EQ(down, (QList<int>{1, 2}));
    // The list began TART, TFEA, TITL. The pair at 0 and 1 goes down as a block to 1 and 2, and
    // TITL, which stood below it, comes up to 0.
    EXPECT_EQ(m_model.ActiveFields().at(0).Code, QStringLiteral("TITL"));
    EXPECT_EQ(m_model.ActiveFields().at(1).Code, QStringLiteral("TART"));
    EXPECT_EQ(m_model.ActiveFields().at(2).Code, QStringLiteral("TFEA"));
    const int last = int(m_model.ActiveFields().size()) - 1;
    // The end of the list stops a move down in the same way: the field's own index comes back.
    EXPECT_EQ(m_model.MoveFieldsDown({last}), QList<int>{last});
}

// Load repairs content in which ids clash or point nowhere, so that the other commands can rely on
// each tab having its own id.
TEST(AdjustModel, RepeatedTabIdsAndFieldsWithoutATabAreMadeSound)
{
    TDTETemplateContent content;
    content.Tabs = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}};
    // Both tabs claim id 1, and TITL names a tab 7 that does not exist.
    content.ActiveFields = {{QStringLiteral("TART"), QStringLiteral("Artist"), 0, 1},
                            {QStringLiteral("TITL"), QStringLiteral("Title"), 0, 7}};
    TTagEditorAdjustModel model;
    model.Load(content);
    EXPECT_EQ(model.Tab(0).Id, 1);
    EXPECT_NE(model.Tab(1).Id, 1);
    EXPECT_EQ(model.ActiveFields().at(0).TabId, 1);
    // The field without a tab goes to the first one, which leaves the second, with its new id,
    // empty.
    EXPECT_EQ(model.ActiveFields().at(1).TabId, 1);
    model.SelectTab(1);
    EXPECT_EQ(model.ShownCount(), 0);

    TTagEditorAdjustModel empty;
    empty.Load(TDTETemplateContent());
    // With no tabs there is no selection, and adding fields then gives back no places.
    EXPECT_EQ(empty.SelectedTab(), -1);
    EXPECT_TRUE(empty.AddAllFields().isEmpty());
}

} // namespace
