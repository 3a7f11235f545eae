// The search for CD/DVD writers polls libburn until it has finished, within a time
// limit; and a disc that holds data is refused with a reason.
#include "platform/DiscBurner.h"

#include <gtest/gtest.h>

namespace {

DiscBurner::TDrive writer(const char *address)
{
    // Address and Name get the same text, so a test can identify a drive by either one. Only
    // WritesCDR is set; the other fields keep the defaults of TDrive.
    DiscBurner::TDrive drive;
    drive.Address = drive.Name = QString::fromLatin1(address);
    drive.WritesCDR = true;
    return drive;
}

// Answers "still searching" `pending` times, then finishes with the drives.
DiscBurner::TScanPoll slowSearch(int pending, QList<DiscBurner::TDrive> drives, int &polls)
{
    // The counter is captured by reference and incremented after the comparison. With `pending` 4,
    // calls one to four see 0 to 3 and answer 0, and the fifth sees 4, hands over the drives and
    // answers 1. `found` stays untouched until then.
    return [pending, drives, &polls](QList<DiscBurner::TDrive> &found) {
        if (polls++ < pending)
            return 0;
        found = drives;
        return 1;
    };
}

// Installs a poll for the length of a scope. The destructor puts the empty one back even when an
// ASSERT leaves the test early; otherwise a later scan would call a lambda whose captured counter
// no longer exists.
class ScopedScanPoll {
public:
    explicit ScopedScanPoll(DiscBurner::TScanPoll poll) { DiscBurner::SetScanPollForTests(std::move(poll)); }
    ~ScopedScanPoll() { DiscBurner::SetScanPollForTests({}); }
};

} // namespace

TEST(DiscBurnerScan, TheWriterWaitsForASearchThatAnswersLater)
{
    int polls = 0;
    // `polls` is declared before the seam and so outlives it, which the captured reference needs.
    ScopedScanPoll seam(slowSearch(4, {writer("/dev/sr0"), writer("/dev/sr1")}, polls));
    int waits = 0;
    QString error;
    const QList<DiscBurner::TDrive> drives =
        DiscBurner::CreateWriter()->ScanDrives([&waits] { ++waits; }, error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // An assertion rather than an expectation, because the next line indexes the second drive.
    ASSERT_EQ(drives.size(), 2);
    EXPECT_EQ(drives[1].Address, QStringLiteral("/dev/sr1"));
    EXPECT_EQ(polls, 5);
    // One wait follows each of the four unfinished answers and none follows the fifth, which ends
    // the search.
    EXPECT_EQ(waits, 4) << "the caller's progress runs between the polls";
}

TEST(DiscBurnerScan, ASearchThatFailsOrNeverEndsSaysSo)
{
    int polls = 0;
    QString error;
    // Fills in a drive on every call, also on the one that fails: the answers are 0, 0 and -1. The
    // empty result below therefore shows that a failed search drops what it had found so far.
    const auto failing = [&polls](QList<DiscBurner::TDrive> &drives) {
        drives = {writer("/dev/sr9")};
        return ++polls < 3 ? 0 : -1;
    };
    // An empty progress callback is allowed. The limit is large so that the third answer ends the
    // search and not the time.
    EXPECT_TRUE(DiscBurner::ScanUntilDone(failing, 10000, {}, error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("The search for CD/DVD drives failed."));

    polls = 0;
    const auto endless = [&polls](QList<DiscBurner::TDrive> &) {
        ++polls;
        return 0;
    };
    // `error` still holds the text of the failed search, so the check of its start also shows that
    // the message is replaced.
    EXPECT_TRUE(DiscBurner::ScanUntilDone(endless, 300, {}, error).isEmpty());
    EXPECT_TRUE(error.startsWith(QLatin1String("The search for CD/DVD drives did not finish within")))
        << qPrintable(error);
    // The exact count depends on timing; two polls are enough to prove that the search was
    // repeated before it gave up.
    EXPECT_GE(polls, 2);
}

// libburn's own search, as it runs on this machine (usually without any optical drive).
TEST(DiscBurnerScan, LibburnsOwnSearchFinishes)
{
    int waits = 0;
    QString error;
    const QList<DiscBurner::TDrive> drives =
        DiscBurner::CreateWriter()->ScanDrives([&waits] { ++waits; }, error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    ::testing::Test::RecordProperty("waits", waits);
    ::testing::Test::RecordProperty("drives", int(drives.size()));
    // With no drive present the loop does nothing, and an empty list without an error counts as
    // success.
    for (const DiscBurner::TDrive &drive : drives)
        EXPECT_FALSE(drive.Address.isEmpty());
    // A second search after the first one has finished works as well.
    DiscBurner::CreateWriter()->ScanDrives({}, error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
}

TEST(DiscBurnerDisc, OnlyABlankDiscTakesTheCompilationAndEveryOtherSaysWhy)
{
    using DiscBurner::TDiscState;
    // Each row pairs a disc state and its erasable flag with the expected start of the reason.
    // Erasing is mentioned only for appendable and full discs that are erasable; a blank one needs
    // no hint.
    const struct {
        TDiscState State;
        bool Erasable;
        const char *Start; // empty: writable
        bool MentionsErasing;
    } cases[] = {
        {TDiscState::Blank, false, "", false},
        {TDiscState::Blank, true, "", false},
        {TDiscState::Appendable, false, "The disc already holds data.", false},
        {TDiscState::Appendable, true, "The disc already holds data.", true},
        {TDiscState::Full, false, "The disc is full or closed", false},
        {TDiscState::Full, true, "The disc is full or closed", true},
        {TDiscState::Unsuitable, false, "The drive cannot write the disc in it.", false},
        // No disc, or none read in time: the caller's own "insert a disc" text.
        {TDiscState::Empty, false, "", false},
        {TDiscState::Unknown, false, "", false},
    };
    for (const auto &c : cases) {
        const QString reason = DiscBurner::NotWritableReason(c.State, c.Erasable);
        const QString start = QString::fromLatin1(c.Start);
        if (start.isEmpty()) {
            EXPECT_TRUE(reason.isEmpty()) << int(c.State) << ' ' << qPrintable(reason);
            // Every string starts with the empty string, so without this branch the check below
            // would accept any reason for these rows.
            continue;
        }
        EXPECT_TRUE(reason.startsWith(start)) << int(c.State) << ' ' << qPrintable(reason);
        EXPECT_EQ(reason.contains(QLatin1String("erased")), c.MentionsErasing) << int(c.State);
    }
}
