// The notification-area icon and the icon list that animates it.

#include "controls/SxIconList.h"
#include "controls/SxTrayIcon.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One solid colour fills the whole icon, so the single pixel that centreOf reads is enough to tell
// which icon is shown.
QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QRgb centreOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

} // namespace

TEST(SxTrayIcon, TipAndBalloonTextsAreCutToTheTraysSizes)
{
    TSxTrayIcon tray;
    tray.SetTip(QString(200, QLatin1Char('t')));
    // Tip() keeps the full 200 characters; only the copy meant for the tray is cut to 127.
    EXPECT_EQ(tray.Tip().size(), 200);
    EXPECT_EQ(tray.Data().Tip, QString(127, QLatin1Char('t')));
    EXPECT_EQ(tray.SystemTrayIcon()->toolTip(), QString(127, QLatin1Char('t')));

    QSignalSpy shown(&tray, &TSxTrayIcon::OnBalloonShow);
    tray.InfoTimeout = 3000;
    tray.ShowBalloonWith(QString(300, QLatin1Char('x')), QString(100, QLatin1Char('y')),
                         TBalloonHintIcon::niifWarning);
    // The texts given were 300 and 100 characters long, so both limits, 255 and 63, take effect.
    EXPECT_EQ(tray.Data().InfoText.size(), 255);
    EXPECT_EQ(tray.Data().InfoTitle.size(), 63);
    EXPECT_EQ(tray.Data().InfoIcon, 2);
    EXPECT_EQ(tray.Data().Timeout, 3000);
    // Compared as a whole value, so any further flag bit would fail.
    EXPECT_EQ(tray.Data().Flags, quint32(TNotifyIconData::Info));
    EXPECT_EQ(shown.count(), 1);

    struct TCase {
        TBalloonHintIcon flags;
        int icon;
    };
    for (const TCase &c : {TCase{TBalloonHintIcon::niifError, 3}, TCase{TBalloonHintIcon::niifInfo, 1},
                           TCase{TBalloonHintIcon::niifNone, 0}}) {
        tray.InfoFlags = c.flags;
        // Called without arguments, it works from the tray's own fields, so the new InfoFlags
        // value shows up in Data().
        tray.ShowBalloon();
        EXPECT_EQ(tray.Data().InfoIcon, c.icon);
    }
    tray.HideBalloon();
    EXPECT_TRUE(tray.Data().InfoText.isEmpty());
    EXPECT_EQ(tray.Data().InfoIcon, 0);
}

TEST(SxTrayIcon, ActivationsBecomeClicksAndADoubleClickRunsTheDefaultItem)
{
    TSxTrayIcon tray;
    QMenu menu;
    QAction *restore = menu.addAction(QStringLiteral("Restore"));
    menu.setDefaultAction(restore);
    tray.SetPopupMenu(&menu);
    QSignalSpy clicks(&tray, &TSxTrayIcon::OnClick);
    QSignalSpy doubles(&tray, &TSxTrayIcon::OnDblClick);
    QSignalSpy ran(restore, &QAction::triggered);
    // The signal is raised by hand, so neither a real mouse nor a visible icon is needed. A single
    // click must not run the menu's default item.
    emit tray.SystemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(ran.count(), 0);
    emit tray.SystemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(ran.count(), 1);
    // A request for the context menu is not a click, so the count stays at 1.
    emit tray.SystemTrayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(SxTrayIcon, ActiveShowsAndHidesTheIcon)
{
    TSxTrayIcon tray;
    tray.SetIcon(colourIcon(Qt::red));
    // Setting an icon alone does not show it; SetActive does.
    EXPECT_FALSE(tray.SystemTrayIcon()->isVisible());
    tray.SetActive(true);
    EXPECT_TRUE(tray.Active());
    EXPECT_TRUE(tray.SystemTrayIcon()->isVisible());
    tray.SetActive(false);
    EXPECT_FALSE(tray.SystemTrayIcon()->isVisible());
}

TEST(SxIconList, AnimatingThreeIconsRunsZeroOneTwoZero)
{
    TSxTrayIcon tray;
    TSxIconList list;
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (Qt::GlobalColor c : colours)
        list.Add(colourIcon(c));
    list.SetTrayIcon(&tray);
    // Attaching the tray hands it the current icon at once, before any step.
    EXPECT_EQ(centreOf(tray.Icon()), QColor(Qt::red).rgb());
    QSignalSpy animated(&list, &TSxIconList::OnAnimate);
    // Starts with the index before the first step, so three steps give four entries and the last
    // one shows the wrap from 2 to 0.
    QList<int> seen{list.IconIndex()};
    for (int i = 0; i < 3; ++i) {
        list.Animate();
        seen << list.IconIndex();
    }
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 0}));
    EXPECT_EQ(animated.count(), 3);
    list.SetIconIndex(2);
    EXPECT_EQ(centreOf(tray.Icon()), QColor(Qt::blue).rgb());

    // The timer steps by Interval.
    list.SetIconIndex(0);
    list.SetInterval(5);
    list.SetAnimated(true);
    // The three manual steps already count, so reaching 5 takes at least two steps by the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return animated.count() >= 5; }, 10000));
    list.SetAnimated(false);
    const int stoppedAt = animated.count();
    // Fifty milliseconds span ten intervals of 5, enough for a timer still running to raise the
    // count.
    QTest::qWait(50);
    EXPECT_EQ(animated.count(), stoppedAt);
}

TEST(SxIconList, StreamsAndCopiesItsIcons)
{
    TSxIconList list;
    list.Add(colourIcon(Qt::red));
    list.Add(colourIcon(Qt::green));
    QByteArray bytes;
    {
        // The inner block destroys the buffer, and so closes it, before the bytes are read back.
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(list.SaveToStream(buffer));
    }
    TSxIconList loaded;
    QBuffer in(&bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(loaded.LoadFromStream(in));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(centreOf(loaded.Icon(1)), QColor(Qt::green).rgb());

    QByteArray junk("not an icon list");
    QBuffer bad(&junk);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // A failed load must leave the list as it was: the two icons read earlier are still there.
    EXPECT_FALSE(loaded.LoadFromStream(bad));
    EXPECT_EQ(loaded.Count(), 2);

    TSxIconList copy;
    list.SetInterval(250);
    // Takes over the interval together with the icons.
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Interval(), 250);
}
