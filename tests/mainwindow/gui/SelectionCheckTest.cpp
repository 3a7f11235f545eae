/*
 * Checks what happens when a command needs selected rows: an existing selection is enough,
 * otherwise files are selected automatically or after a question, and an empty list gives a
 * message. The fixture replaces the message handlers to collect texts and give a preset answer,
 * and counts the changes the list reports. Selecting done by the check must stay silent, yet later
 * changes by the user must be reported again.
 */
#include "ListTestSupport.h"

#include "foundation/core/MessageService.h"
#include "mainwindow/gui/SelectionCheck.h"

#include <QItemSelectionModel>

using namespace listtest;

namespace {

class SelectionCheckTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        create(writeTemplate(QStringLiteral("check.xml"), {{"cn_title", 150}}));
        show();
        MessageService::setHandler([this](TMessageKind kind, const QString &, const QString &text) {
            Messages << text;
            EXPECT_EQ(kind, TMessageKind::Information);
        });
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return Answer;
        });
        m_list->SetChangeHandler([this] { ++Changes; });
    }

    // The handlers capture this fixture, so they are removed before it goes away.
    void TearDown() override
    {
        MessageService::setQuestionHandler({});
        MessageService::setHandler({});
        ListTest::TearDown();
    }

    // MPEG, Ogg and WMA rows.
    void addFiles()
    {
        for (int type : {ZvAudioType::MPEG, ZvAudioType::OggVorbis, ZvAudioType::WMA}) {
            TListItemData r = row(QStringLiteral("t%1").arg(type));
            r.AudioType = type;
            model()->AppendRow(r);
        }
    }

    // With these flags the MPEG and Ogg rows count as allowed and the WMA row does not.
    bool check(bool showMessage = true) { return EnsureSelection(*m_list, showMessage, true, false, false); }

    QString miscText(int id) { return ZvGlobal()->GetMiscText(id); }

    // Selection changes still reach the view.
    void expectViewHearsChanges()
    {
        // The click must raise the count by exactly one, which fails if the change handler was
        // left detached.
        const int before = Changes;
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_tree->visualRect(model()->index(0, 1)).center());
        EXPECT_EQ(Changes, before + 1);
    }

    QStringList Messages;
    QStringList Questions;
    bool Answer = false;
    int Changes = 0;
};

} // namespace

TEST_F(SelectionCheckTest, AnEmptyListSaysSoWhenAsked)
{
    EXPECT_FALSE(check(false));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(check(true));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], miscText(63));
    EXPECT_FALSE(Messages[0].isEmpty());
    EXPECT_TRUE(m_list->IsChangeHandlerAttached());
}

TEST_F(SelectionCheckTest, ASelectionIsEnoughWithoutAQuestion)
{
    addFiles();
    ZvGlobal()->Settings().SetAutoSelectItems(false);
    // Row 2 is the WMA row: a selection made by the user is accepted whatever its type and is not
    // extended.
    m_tree->selectionModel()->select(model()->index(2, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Changes = 0;
    EXPECT_TRUE(check());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(m_list->GetSelectedCount(), 1);
    expectViewHearsChanges();
}

// Relies on automatic selection being on by default. Rows 0 and 1 are taken, the WMA row is left
// out.
TEST_F(SelectionCheckTest, AutoSelectTakesTheAllowedFilesUnheardByTheView)
{
    addFiles();
    Changes = 0;
    EXPECT_TRUE(check());
    EXPECT_TRUE(Questions.isEmpty());
    std::vector<int> rows;
    for (const QModelIndex &node : m_list->SelectedNodes())
        rows.push_back(node.row());
    EXPECT_EQ(rows, std::vector<int>({0, 1}));
    EXPECT_EQ(Changes, 0);
    expectViewHearsChanges();

    // Nothing of an allowed type: nothing selected.
    m_list->ClearSelection();
    m_list->ClearList();
    TListItemData wma = row(QStringLiteral("w"));
    wma.AudioType = ZvAudioType::WMA;
    model()->AppendRow(wma);
    EXPECT_FALSE(check());
}

TEST_F(SelectionCheckTest, WithoutAutoSelectTheUserDecides)
{
    addFiles();
    ZvGlobal()->Settings().SetAutoSelectItems(false);

    Answer = false;
    EXPECT_FALSE(check());
    ASSERT_EQ(Questions.size(), 1);
    QString expected = miscText(64);
    // The question names all 3 rows of the list, although a yes selects only the 2 allowed ones.
    expected.replace(QLatin1String("%d"), QLatin1String("3"));
    EXPECT_EQ(Questions[0], expected);
    EXPECT_TRUE(Questions[0].contains(QLatin1String("3")));
    EXPECT_EQ(m_list->GetSelectedCount(), 0);
    expectViewHearsChanges();

    m_list->ClearSelection();
    Answer = true;
    Changes = 0;
    EXPECT_TRUE(check());
    EXPECT_EQ(m_list->GetSelectedCount(), 2);
    EXPECT_EQ(Changes, 0);
    expectViewHearsChanges();

    // Nobody to ask: the answer is No.
    m_list->ClearSelection();
    // Answer is still true here, so the refusal can only come from the absent handler.
    MessageService::setQuestionHandler({});
    EXPECT_FALSE(check());
    EXPECT_EQ(m_list->GetSelectedCount(), 0);
}
