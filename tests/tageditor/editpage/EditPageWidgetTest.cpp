// The edit page driven by keys, as the user types into it.
#include "EditPageTestSupport.h"

#include "controls/CLVCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace edittest;
using namespace mp3fixture;

TEST_F(EditPageTest, ATypedTitleIsCapitalisedOnLeavingAndStoredAndListed)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TIT2", "old title"))));
    m_owner->UseCapitalizer = true;
    auto &page = buildDefaultPage();
    clearAndLoad(0);
    // Loading already shows the capitalised title.
    EXPECT_EQ(field<TComboBoxContainer>(QStringLiteral("TITL")).Text(), QStringLiteral("OLD TITLE"));

    ASSERT_TRUE(showOwner());
    auto *title = page.findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTITL"));
    ASSERT_NE(title, nullptr);
    QLineEdit *line = title->Combo()->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("new title"));
    EXPECT_EQ(title->EditText(), QStringLiteral("new title"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(line->hasFocus());
    EXPECT_EQ(title->EditText(), QStringLiteral("NEW TITLE"));

    store(0);
    EXPECT_EQ(sideTag(0)->GetID32Title(), QStringLiteral("NEW TITLE"));
    QStringList titles;
    ASSERT_TRUE(m_standard->GetTitles(titles));
    EXPECT_TRUE(titles.contains(QStringLiteral("NEW TITLE")));
    EXPECT_TRUE(title->Items().contains(QStringLiteral("NEW TITLE")));
}

TEST_F(EditPageTest, TextStillBeingTypedIsCapitalisedWhenTheFileIsStored)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(textFrame23("TALB", "ALBUM"))));
    m_owner->UseCapitalizer = true;
    auto &page = buildDefaultPage();
    clearAndLoad(0);
    ASSERT_TRUE(showOwner());
    QLineEdit *line = page.findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTALB"))->Combo()->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("typed"));
    store(0);
    EXPECT_EQ(sideTag(0)->GetID32Album(), QStringLiteral("TYPED"));
}

TEST_F(EditPageTest, LeavingAFixedListKeepsItsItem)
{
    addFile(QStringLiteral("a.mp3"), mp3(id3v23(txxxFrame23("#Zelvar2 Rating", "3"))));
    m_owner->UseCapitalizer = true;
    auto &page = buildDefaultPage();
    clearAndLoad(0);
    ASSERT_TRUE(showOwner());
    TCLVCombo *rating = page.findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zzTRAT"));
    EXPECT_EQ(rating->ItemIndex(), 3);
    rating->Combo()->setFocus();
    QTest::keyClick(rating->Combo(), Qt::Key_Tab);
    EXPECT_FALSE(rating->Combo()->hasFocus());
    EXPECT_EQ(rating->ItemIndex(), 3);
    EXPECT_FALSE(rating->State());
}
