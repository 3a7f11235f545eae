/*
 * Sends events to a receiver whose handler throws and checks what the application object makes of
 * the exception: one journal entry in these cases, and a message as well for the kinds on its
 * list. The fixture starts a journal in a temporary folder and collects message texts, and its
 * delivery helper returns only the entries the event added. The main function creates the
 * application object first, since the events have to pass through it.
 */
#include "foundation/gui/ZvApplication.h"

#include "foundation/core/ListErrors.h"
#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"

#include "support/TestEnv.h"

#include <QEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

class ProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws whatever the test hands it from its event handler.
class Thrower : public QObject {
public:
    std::function<void()> Throw;
    bool event(QEvent *e) override
    {
        // Other events sent to the object take the normal path and do not throw.
        if (e->type() == QEvent::User)
            Throw();
        return QObject::event(e);
    }
};

class ZvApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal has to run before a test delivers anything, because the helper asks it for
        // its file name.
        Logger::startJournal(m_dir.path(), QStringLiteral("application"));
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) { Messages << text; });
    }
    void TearDown() override
    {
        // The handler captures the fixture, so it is taken out before the fixture goes.
        MessageService::setHandler({});
        Logger::stopJournal();
    }

    // Sends the event through the application; the journal's entries of it.
    QStringList deliver(const std::function<void()> &thrower)
    {
        Thrower receiver;
        receiver.Throw = thrower;
        QEvent event(QEvent::User);
        const QString file = Logger::journal()->fileName();
        // Counting the entries already there lets the result hold only what this event added.
        const QStringList before = journal(file);
        // The exception must not get out of sendEvent; the event then counts as not handled.
        EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
        return journal(file).mid(before.size());
    }
    static QStringList journal(const QString &file)
    {
        // Skipping empty parts drops the piece after the last line end, so the list size is the
        // number of entries.
        return QString::fromUtf8(zvtest::readAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QStringList Messages;
};

TEST_F(ZvApplicationTest, AnExceptionOfAListedKindIsJournalledAndShown)
{
    const QStringList entries = deliver([] { throw EListError(QStringLiteral("List index out of bounds (7)")); });
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QStringLiteral("[Error  ] Exception: EListError List index out of bounds (7)")))
        << entries[0].toStdString();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], TZvApplication::MessageText(QStringLiteral("EListError"),
                                                       QStringLiteral("List index out of bounds (7)")));
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("An unhandled exception has occured.\r\r\tClass: EListError")));
}

TEST_F(ZvApplicationTest, OtherExceptionsAreOnlyJournalled)
{
    const QStringList entries = deliver([] { throw ProgramError("the player went away"); });
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QStringLiteral("ProgramError the player went away")));
    EXPECT_TRUE(Messages.isEmpty());

    // An int has neither a class name nor a text to report, so the entry says "unknown".
    const QStringList unknown = deliver([] { throw 42; });
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_TRUE(unknown[0].contains(QStringLiteral("[Error  ] Exception: unknown")));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ZvApplicationTest, TheProgramAddsItsOwnKinds)
{
    EXPECT_TRUE(TZvApplication::ShowsMessage(std::bad_alloc()));
    EXPECT_TRUE(TZvApplication::ShowsMessage(std::out_of_range("x")));
    EXPECT_FALSE(TZvApplication::ShowsMessage(std::runtime_error("x")));
    // Its base std::runtime_error is not shown, as checked above, so the single message comes from
    // adding the kind.
    struct DatabaseTrouble : ProgramError {
        using ProgramError::ProgramError;
    };
    TZvApplication::AddShownKind<DatabaseTrouble>();
    deliver([] { throw DatabaseTrouble("locked"); });
    EXPECT_EQ(Messages.size(), 1);
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The platform is chosen when the application is constructed, so the variable is set before; a
    // value from outside wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TZvApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
