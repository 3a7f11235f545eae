/*
 * Drives a collapsible section through real mouse events and reads back its state, visibility,
 * size hint and change signal. Three of the four cases start from a shared fixture that puts the
 * section on screen first, since isVisible() is true only for a widget whose window is shown. The
 * last case works on a section that is never shown and so asks isHidden() instead.
 */
#include "controls/CollapsibleSection.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Shown {
    TCollapsibleSection section{QStringLiteral("Original")};
    QLabel *body = new QLabel(QStringLiteral("body"));

    Shown()
    {
        section.SetContent(body);
        section.resize(200, 150);
        section.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&section));
    }
};

TEST(CollapsibleSection, ArrowClickFoldsTheBodyAndReportsEachChangeOnce)
{
    Shown s;
    QSignalSpy changed(&s.section, &TCollapsibleSection::CollapsedChanged);
    ASSERT_TRUE(s.body->isVisible());

    QTest::mouseClick(s.section.ToggleButton(), Qt::LeftButton);
    EXPECT_TRUE(s.section.IsCollapsed());
    EXPECT_FALSE(s.body->isVisible());
    EXPECT_TRUE(s.section.Header()->isVisible());

    s.section.SetCollapsed(true); // no change, no signal
    QTest::mouseClick(s.section.ToggleButton(), Qt::LeftButton);
    EXPECT_FALSE(s.section.IsCollapsed());
    EXPECT_TRUE(s.body->isVisible());

    // The two clicks give the two signals, true and then false; the repeated SetCollapsed(true)
    // between them adds none.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_FALSE(changed.at(1).at(0).toBool());
}

TEST(CollapsibleSection, DoubleClickOnTheHeaderFlipsIt)
{
    Shown s;
    // width() - 1 is the last pixel column inside the header; width() itself would lie just
    // outside it.
    QTest::mouseDClick(s.section.Header(), Qt::LeftButton, {}, QPoint(s.section.Header()->width() - 1, 2));
    EXPECT_TRUE(s.section.IsCollapsed());
    QTest::mouseDClick(s.section.Header(), Qt::LeftButton, {}, QPoint(s.section.Header()->width() - 1, 2));
    EXPECT_FALSE(s.section.IsCollapsed());
}

TEST(CollapsibleSection, ACollapsedSectionIsNoTallerThanItsHeaderInALayout)
{
    Shown s;
    s.section.SetCollapsed(true);
    EXPECT_LE(s.section.sizeHint().height(), s.section.Header()->sizeHint().height());
}

TEST(CollapsibleSection, NewContentReplacesTheOldAndFollowsTheState)
{
    TCollapsibleSection section(QStringLiteral("a"));
    // A QPointer turns null by itself when its object is destroyed, and no event loop runs here,
    // so the null check below holds only if SetContent deletes the old label at once.
    QPointer<QLabel> first = new QLabel;
    section.SetContent(first);
    section.SetCollapsed(true);
    auto *second = new QLabel;
    section.SetContent(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(section.Content(), second);
    EXPECT_TRUE(second->isHidden());
    section.SetTitle(QStringLiteral("Song/Title/Album"));
    EXPECT_EQ(section.ToggleButton()->text(), QStringLiteral("Song/Title/Album"));
}

} // namespace
