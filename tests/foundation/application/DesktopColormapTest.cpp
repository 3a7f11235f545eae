// Windows read from the whole screen, as root screenshots and screen readers take it: a dialog
// lying wholly over its main window shows its own pixels there, not black. The test starts an X
// server of its own and runs this program again on it.

#include "foundation/gui/DesktopColormap.h"

#include "support/XvfbServer.h"

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr char kChildVariable[] = "ZV_DESKTOP_COLORMAP_CHILD";

// The colour at (x, y) of an X window dump (xwd's format: a header of big-endian 32-bit fields,
// the window's name, its colours, then the pixels of a true-colour screen, 32 bits each).
std::optional<QColor> pixelOfDump(const QByteArray &dump, int x, int y)
{
    const auto field = [&](int index) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(dump.constData()) + index * 4);
    };
    if (dump.size() < 100)
        return std::nullopt;
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                  bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qint64 at = qint64(headerSize) + qint64(colours) * 12 + qint64(y) * bytesPerLine + qint64(x) * 4;
    if (bitsPerPixel != 32 || quint32(x) >= width || quint32(y) >= height || at + 4 > dump.size())
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(dump.constData() + at);
    const quint32 pixel = byteOrder == 0 ? qFromLittleEndian<quint32>(bytes) : qFromBigEndian<quint32>(bytes);
    return QColor::fromRgb(pixel & 0xffffff);
}

TEST(DesktopColormap, ADialogOverItsMainWindowIsSeenInARootScreenshot)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "this is the child on the X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
        GTEST_SKIP() << "xwd is not installed";
    zvtest::XvfbServer server;
    const QString display = server.Start(QStringLiteral("1024x768x24"));
    ASSERT_FALSE(display.isEmpty()) << "no X server could be started";
    const zvtest::XvfbServer::ChildRun child = zvtest::XvfbServer::RunThisProgramOn(
        display, kChildVariable, QStringLiteral("DesktopColormapChild.*"), 120000);
    ASSERT_TRUE(child.ended) << "the child did not end";
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << child.output.toStdString();
}

TEST(DesktopColormapChild, TheDialogsPixelsAreOnTheScreen)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "runs on the X server the parent test starts";
    DesktopColormap::Install();
    QMainWindow main;
    auto *body = new QLabel(QStringLiteral("main"));
    body->setStyleSheet(QStringLiteral("background: rgb(0, 160, 0)"));
    main.setCentralWidget(body);
    main.setGeometry(0, 0, 790, 590);
    main.show();
    QDialog dialog(&main);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("New Library")));
    dialog.setStyleSheet(QStringLiteral("background: rgb(200, 0, 0)"));
    dialog.setGeometry(195, 195, 400, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(500);

    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    ASSERT_TRUE(xwd.waitForFinished(30000));
    const QByteArray dump = xwd.readAllStandardOutput();
    const QPoint inside = dialog.geometry().center();
    const std::optional<QColor> seen = pixelOfDump(dump, inside.x(), inside.y());
    ASSERT_TRUE(seen.has_value()) << "not a dump of a true-colour screen: " << dump.size() << " bytes";
    EXPECT_EQ(seen->name(), QStringLiteral("#c80000"));
    const std::optional<QColor> beside = pixelOfDump(dump, 100, 500);
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(beside->name(), QStringLiteral("#00a000"));
}

} // namespace
