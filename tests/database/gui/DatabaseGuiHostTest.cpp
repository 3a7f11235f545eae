// The main program's host: the fatal message appears in a real error box with
// its line breaks, and the hourglass comes and goes with a long step.
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/gui/DatabaseGuiHost.h"
#include "foundation/gui/MessageBoxes.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

struct SeenBox {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int shown = 0;
};

// Closes the next modal message box once the box's own loop runs, noting what it said.
void answerNextBox(SeenBox &seen)
{
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.text = box->text();
        seen.icon = box->icon();
        ++seen.shown;
        box->accept();
    });
}

} // namespace

TEST(DatabaseGuiHost, TheFatalMessageIsAnErrorBoxWithLineBreaks)
{
    zvtest::ScopedHome home;
    dbtest::FakeSettings settings(home.file("data/Zelvar2"));
    QTemporaryDir noTemplates;
    TDatabaseHost host = MakeGuiDatabaseHost();
    host.TemplateFolder = noTemplates.path();
    QList<int> exitCodes;
    host.Terminate = [&exitCodes](int code) { exitCodes << code; };

    MessageBoxes::Install();
    SeenBox seen;
    answerNextBox(seen);
    TZelvarDataModule module(settings, QString(), host);
    EXPECT_EQ(exitCodes, QList<int>{1});
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(seen.text.startsWith("FATAL ERROR: Could not connect to the Database (DBE Database).\n\nFile: "))
        << seen.text.toStdString();
    EXPECT_FALSE(seen.text.contains(QLatin1Char('\r')));
}

TEST(DatabaseGuiHost, InformationBoxAndBusyCursor)
{
    MessageBoxes::Install();
    TDatabaseHost host = MakeGuiDatabaseHost();
    SeenBox seen;
    answerNextBox(seen);
    host.ShowInformation("Done.\rAll fine.");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.text, QStringLiteral("Done.\nAll fine."));

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    host.SetBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    host.SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
