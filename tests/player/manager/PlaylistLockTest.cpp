// Playlist locks: the verifiers, the master password, the lock dialog and the three
// lock commands of the manager.
#include "ManagerTestSupport.h"

#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/LockDialogForm.h"

#include "player/core/PlaylistLock.h"
#include "player/core/PlaylistStore.h"

#include "foundation/gui/TitlePanel.h"
#include "platform/KeyStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace managertest;

namespace {

// Points the machine-wide settings at a file of the test while it lives.
class MachineFile {
public:
    // A null verifier leaves the value out of the file altogether, which stands for a machine
    // without a master password. EXPECT is used because the ASSERT macros return from the function
    // and cannot be used in a constructor.
    MachineFile(const QString &path, const QString &masterVerifier)
    {
        QByteArray text = "[SOFTWARE\\Calverin Design\\Orsen]\n";
        if (!masterVerifier.isNull())
            text += "\"PlaylistMasterPassword\"=sz:\"" + masterVerifier.toUtf8() + "\"\n";
        EXPECT_TRUE(zvtest::writeAll(path, text));
        // The path changes before the cache is dropped; in the other order a read in between could
        // fill the cache from the old path again.
        qputenv("ZV_HKLM_FILE", QFile::encodeName(path));
        KeyStore::resetCache();
    }
    // Removes the variable instead of restoring an earlier value, so two of these objects must not
    // overlap.
    ~MachineFile()
    {
        qunsetenv("ZV_HKLM_FILE");
        KeyStore::resetCache();
    }
};

// Types the text into the lock dialog once it shows, then presses OK (or Cancel).
void answerLockDialog(const QString &password, bool ok = true)
{
    // Captures by value, because the step runs after this function has returned. Call it before
    // the command: trigger() does not return until the dialog is closed.
    onNextModal([password, ok](QWidget *) {
        TLockDialogForm *dialog = TLockDialogForm::Current();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->PasswordEdit, password);
        QTest::mouseClick(ok ? dialog->OKButton : dialog->CancelButton, Qt::LeftButton);
    });
}

// A fixed salt of 16 bytes, the length MakeVerifier picks itself, makes the verifiers below the
// same on each run.
const QByteArray kSalt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

} // namespace

// --- verifiers ------------------------------------------------------------------------------------

TEST(PlaylistLockVerifier, HasTheDocumentedFormAndAFreshSaltEachTime)
{
    const QString first = PlaylistLock::MakeVerifier(QStringLiteral("Secret"));
    const QString second = PlaylistLock::MakeVerifier(QStringLiteral("Secret"));
    const QStringList parts = first.split(QLatin1Char('$'));
    // Must stop the test on failure, since the lines below index parts 0 to 3.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("100000"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    // Password and round count are the same in both, so the salt has to make the difference.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("Secret")));
    EXPECT_TRUE(PlaylistLock::Matches(first, QStringLiteral("Secret")));
    EXPECT_TRUE(PlaylistLock::Matches(second, QStringLiteral("Secret")));
}

TEST(PlaylistLockVerifier, MatchesAKnownPbkdf2Vector)
{
    // RFC 7914's PBKDF2-HMAC-SHA256 vector: "passwd", salt "salt", 1 round.
    const QString verifier = PlaylistLock::MakeVerifier(QStringLiteral("passwd"), QByteArray("salt"), 1);
    // Field 3, counted from zero, is the hash. The published vector is 64 bytes long and the
    // verifier holds 32; the first 32 can be compared because a PBKDF2 output block does not
    // depend on the total length asked for.
    EXPECT_EQ(QByteArray::fromBase64(verifier.section(QLatin1Char('$'), 3).toLatin1()).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
}

TEST(PlaylistLockVerifier, ComparesVerifiersAndPlainValuesExactly)
{
    // Uses 1000 rounds where the default is 100000. Matches receives just the stored and the typed
    // text, so it has to take the round count and the salt from the verifier.
    const QString verifier = PlaylistLock::MakeVerifier(QStringLiteral("Secret"), kSalt, 1000);
    struct Case {
        const char *name;
        QString stored;
        QString typed;
        bool matches;
    };
    // Three groups: a real verifier, a plain stored value, and nothing stored, which must refuse
    // even an empty entry. The row with 999999999 rounds also guards running time: it is to be
    // compared as text, where "x" differs at once, instead of being computed.
    const Case cases[] = {
        {"verifier, same text", verifier, QStringLiteral("Secret"), true},
        {"verifier, other case", verifier, QStringLiteral("secret"), false},
        {"verifier, prefix", verifier, QStringLiteral("Secre"), false},
        {"verifier, empty text", verifier, QString(), false},
        {"plain, same text", QStringLiteral("abc"), QStringLiteral("abc"), true},
        {"plain, other case", QStringLiteral("abc"), QStringLiteral("ABC"), false},
        {"plain, longer", QStringLiteral("abc"), QStringLiteral("abcd"), false},
        {"plain, non-Latin", QStringLiteral("pässwörd"), QStringLiteral("pässwörd"), true},
        {"nothing stored", QString(), QString(), false},
        {"nothing stored, text", QString(), QStringLiteral("x"), false},
        // A value that only looks like a verifier is an earlier store's plain password.
        {"broken verifier as plain", QStringLiteral("pbkdf2-sha256$x$y$z"),
         QStringLiteral("pbkdf2-sha256$x$y$z"), true},
        {"too many rounds as plain", QStringLiteral("pbkdf2-sha256$999999999$AAAA$AAAA"), QStringLiteral("x"),
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaylistLock::Matches(c.stored, c.typed), c.matches) << c.name;
    EXPECT_TRUE(PlaylistLock::IsVerifier(verifier));
    // The right prefix and four fields are not enough; the fields must hold usable values too.
    EXPECT_FALSE(PlaylistLock::IsVerifier(QStringLiteral("pbkdf2-sha256$x$y$z")));
    EXPECT_FALSE(PlaylistLock::IsVerifier(QStringLiteral("abc")));
}

// --- the dialog -------------------------------------------------------------------------------------

TEST(LockDialog, OKOnlyWithTextAndNoMoreThanTwentyCharactersHidden)
{
    TLockDialogForm dialog;
    EXPECT_EQ(TLockDialogForm::Current(), &dialog);
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
    // Types 21 characters, so the limit of 20 has to drop the final X. The dialog is not shown
    // here; the keys go straight to the edit field.
    QTest::keyClicks(dialog.PasswordEdit, QStringLiteral("12345678901234567890X"));
    EXPECT_EQ(dialog.Password(), QStringLiteral("12345678901234567890"));
    EXPECT_TRUE(dialog.OKButton->isEnabled());
    // Clearing must disable OK again, which shows that the button follows the text both ways.
    dialog.PasswordEdit->clear();
    EXPECT_FALSE(dialog.OKButton->isEnabled());
}

TEST(LockDialog, TheGlobalReferenceGoesWithTheDialog)
{
    {
        // The inner scope destroys the dialog before the last check reads the global reference.
        TLockDialogForm dialog;
        ASSERT_EQ(TLockDialogForm::Current(), &dialog);
    }
    EXPECT_EQ(TLockDialogForm::Current(), nullptr);
}

// --- the commands -------------------------------------------------------------------------------------

using PlaylistLockTest = ManagerFixture;

TEST_F(PlaylistLockTest, LockAndUnlockNeedNoDialogAndTellTheClients)
{
    TPlaylistItem *item = playlist(QStringLiteral("Mine"));
    // Taken after the playlist is added, so that rebuilds caused by the setup do not count.
    const int rebuilds = m_client->rebuilds;
    m_form->actLock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsLocked);
    // An empty password marks the simple lock. No dialog step is queued in this test, so a dialog
    // opened by either command would leave trigger() waiting.
    EXPECT_TRUE(item->Password.isEmpty());
    EXPECT_FALSE(m_form->actLock->isEnabled());
    EXPECT_FALSE(m_form->actPasswordLock->isEnabled());
    EXPECT_TRUE(m_form->actUnlock->isEnabled());
    EXPECT_FALSE(m_form->ContentsEmbedPanel->ContentsTree->Editable());
    m_form->actUnlock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsNormal);
    EXPECT_TRUE(m_form->ContentsEmbedPanel->ContentsTree->Editable());
    // One rebuild for the lock and one for the unlock.
    EXPECT_EQ(m_client->rebuilds, rebuilds + 2);
}

TEST_F(PlaylistLockTest, TheMainProgramsPlaylistCannotBeLocked)
{
    TPlaylistItem *item = playlist(TOrsenDataModule::MainProgramPlaylistName(), {},
                                   TOrsenDataModule::MainProgramPlaylistComment());
    // Calls the methods directly instead of the actions, so the refusal has to come from the
    // methods and not from a disabled button. No step is queued either, so the password variant
    // must refuse before it opens its dialog.
    m_form->LockPlaylist();
    m_form->PasswordLockPlaylist();
    EXPECT_EQ(item->LockedState, TLockedState::lsNormal);
}

TEST_F(PlaylistLockTest, APasswordLockKeepsOnlyAVerifierAndUnlocksWithTheExactPassword)
{
    TPlaylistItem *item = playlist(QStringLiteral("Private"));
    answerLockDialog(QStringLiteral("Secret"));
    m_form->actPasswordLock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsPasswordLocked);
    EXPECT_TRUE(item->Password.startsWith(QStringLiteral("pbkdf2-sha256$")));

    const QString store = m_world.File(QStringLiteral("data/written.ops"));
    // Written to a separate file, so the bytes searched below come from this call alone.
    WriteStore(store, m_module->PlaylistHandler());
    const QByteArray bytes = zvtest::readAll(store);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("Secret"));
    const QString secret = QStringLiteral("Secret");
    // Searches for the UTF-16 form as well, since the text could be stored either way: six
    // characters make 12 bytes.
    EXPECT_FALSE(
        bytes.contains(QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)));
    // Finding the verifier in one of the same two encodings shows that the password field did
    // reach the file. Without this, the two searches above would also pass on a file that left the
    // field out.
    EXPECT_TRUE(bytes.contains(item->Password.toLatin1()) ||
                bytes.contains(QByteArray(reinterpret_cast<const char *>(item->Password.utf16()),
                                          item->Password.size() * 2)));

    // Other letter case: refused with the message, still locked.
    QString unlockCaption;
    QString unlockTitle;
    // Capturing by reference works here because the locals outlive the trigger() call below, and
    // that call runs the step before it returns.
    onNextModal([&](QWidget *) {
        TLockDialogForm *dialog = TLockDialogForm::Current();
        ASSERT_NE(dialog, nullptr);
        unlockCaption = dialog->windowTitle();
        unlockTitle = dialog->ATTitlePanel->Title();
        QTest::keyClicks(dialog->PasswordEdit, QStringLiteral("secret"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    m_form->actUnlock->trigger();
    EXPECT_EQ(unlockCaption, text("Orsen", 4));
    EXPECT_EQ(unlockTitle, text("Orsen", 5));
    EXPECT_EQ(item->LockedState, TLockedState::lsPasswordLocked);
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(m_world.Count(TMessageKind::Information), 1);
    EXPECT_EQ(m_world.Messages.back().text, text("Orsen", 7));

    // Cancel changes nothing and says nothing.
    answerLockDialog(QStringLiteral("Secret"), false);
    // The step types the right password before pressing Cancel, so an unlock here would mean that
    // the button was ignored.
    m_form->actUnlock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsPasswordLocked);
    EXPECT_EQ(m_world.Count(TMessageKind::Information), 1);

    // Succeeds after one refusal and one cancel, so neither attempt may have altered the stored
    // verifier. Unlocking then clears it.
    answerLockDialog(QStringLiteral("Secret"));
    m_form->actUnlock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsNormal);
    EXPECT_TRUE(item->Password.isEmpty());
}

TEST_F(PlaylistLockTest, CancellingThePasswordLockLeavesThePlaylistAsItWas)
{
    TPlaylistItem *item = playlist(QStringLiteral("Open"));
    // Cancels with text already typed, so nothing of it may end up in the playlist.
    answerLockDialog(QStringLiteral("Secret"), false);
    m_form->actPasswordLock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsNormal);
    EXPECT_TRUE(item->Password.isEmpty());
}

TEST_F(PlaylistLockTest, AnEarlierStoresPlainPasswordUnlocks)
{
    TPlaylistItem *item = playlist(QStringLiteral("Legacy"));
    // Sets the fields directly, because the lock command would store a verifier and not the plain
    // text this test needs. ReselectPlaylist then lets the form take in the changed state.
    item->LockedState = TLockedState::lsPasswordLocked;
    item->Password = QStringLiteral("abc");
    m_form->ReselectPlaylist();
    answerLockDialog(QStringLiteral("abc"));
    m_form->actUnlock->trigger();
    EXPECT_EQ(item->LockedState, TLockedState::lsNormal);
    EXPECT_TRUE(item->Password.isEmpty());
}

TEST_F(PlaylistLockTest, TheMasterPasswordUnlocksOnlyWhenTheMachineHasOne)
{
    TPlaylistItem *item = playlist(QStringLiteral("Locked"));
    item->LockedState = TLockedState::lsPasswordLocked;
    // The playlist's own password differs from "admin", so when "admin" opens the lock below, the
    // master verifier must have matched.
    item->Password = PlaylistLock::MakeVerifier(QStringLiteral("own"), kSalt, 1000);
    m_form->ReselectPlaylist();
    {
        // Each machine file lives in its own block, so its settings are withdrawn before the next
        // one is set up. The null verifier here writes no master value.
        MachineFile none(m_world.File(QStringLiteral("machine-none.zks")), QString());
        EXPECT_TRUE(PlaylistLock::MasterVerifier().isEmpty());
        answerLockDialog(QStringLiteral("admin"));
        m_form->actUnlock->trigger();
        EXPECT_EQ(item->LockedState, TLockedState::lsPasswordLocked);
    }
    {
        // A password in the clear is no verifier and is not taken.
        MachineFile plain(m_world.File(QStringLiteral("machine-plain.zks")), QStringLiteral("admin"));
        // The value is present in the file this time, so an empty result means that it was
        // rejected for its form.
        EXPECT_TRUE(PlaylistLock::MasterVerifier().isEmpty());
        answerLockDialog(QStringLiteral("admin"));
        m_form->actUnlock->trigger();
        EXPECT_EQ(item->LockedState, TLockedState::lsPasswordLocked);
    }
    {
        MachineFile master(m_world.File(QStringLiteral("machine.zks")),
                           PlaylistLock::MakeVerifier(QStringLiteral("admin"), kSalt, 1000));
        EXPECT_FALSE(PlaylistLock::MasterVerifier().isEmpty());
        // The wrong letter case goes first, while the playlist is still locked; after a successful
        // unlock there would be nothing left to refuse.
        answerLockDialog(QStringLiteral("Admin"));
        m_form->actUnlock->trigger();
        EXPECT_EQ(item->LockedState, TLockedState::lsPasswordLocked);
        answerLockDialog(QStringLiteral("admin"));
        m_form->actUnlock->trigger();
        EXPECT_EQ(item->LockedState, TLockedState::lsNormal);
        // Unlocking with the master password also drops the playlist's own verifier, just as its
        // own password would.
        EXPECT_TRUE(item->Password.isEmpty());
    }
}
