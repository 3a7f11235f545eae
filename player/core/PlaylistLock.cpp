/*
 * Turns a playlist password into a salted, self-describing text and later decides whether a typed
 * password fits such a text. Matching parses the stored text, derives a hash from the typed
 * password with the salt and round count found there, and compares the two hashes. Text that does
 * not parse takes the plain comparison instead. Unlocking tries the playlist's own stored value
 * and then the machine-wide one from the registry, which passes through the same matching. No
 * state is kept between calls.
 */
#include "PlaylistLock.h"

#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QLatin1String kLockScheme("pbkdf2-sha256");
// A stored count beyond this is not ours: it would stall the window for minutes.
constexpr int kLockMostRounds = 5000000;

struct TLockParsedVerifier {
    int Rounds = 0;
    QByteArray Salt;
    QByteArray Hash;
};

bool lockParseVerifier(const QString &stored, TLockParsedVerifier &parsed)
{
    // The base64 alphabet has no dollar sign, so a well-formed verifier splits into exactly four
    // parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kLockScheme)
        return false;
    bool ok = false;
    parsed.Rounds = parts.at(1).toInt(&ok);
    if (!ok || parsed.Rounds < 1 || parsed.Rounds > kLockMostRounds)
        return false;
    const auto decode = [](const QString &text, QByteArray &out) {
        const QByteArray::FromBase64Result result =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result || result.decoded.isEmpty())
            return false;
        out = result.decoded;
        return true;
    };
    // The salt may have any length above zero, but a hash that is not 32 bytes is refused, as
    // lockDerive yields 32 and could never equal it.
    return decode(parts.at(2), parsed.Salt) && decode(parts.at(3), parsed.Hash) &&
           parsed.Hash.size() == PlaylistLock::kHashBytes;
}

QByteArray lockDerive(const QString &password, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds,
                                              quint64(PlaylistLock::kHashBytes));
}

// Every byte is looked at whatever the first difference.
bool lockSameBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype length = qMax(a.size(), b.size());
    unsigned difference = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        difference |= unsigned(x ^ y);
    }
    return difference == 0;
}

} // namespace

namespace PlaylistLock {

QString MakeVerifier(const QString &password)
{
    // The buffer is filled as four quint32 values of 4 bytes, so kSaltBytes has to stay a multiple
    // of 4.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return MakeVerifier(password, salt);
}

QString MakeVerifier(const QString &password, const QByteArray &salt, int rounds)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kLockScheme)
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(lockDerive(password, salt, rounds).toBase64()));
}

bool IsVerifier(const QString &stored)
{
    TLockParsedVerifier parsed;
    return lockParseVerifier(stored, parsed);
}

bool Matches(const QString &stored, const QString &password)
{
    if (stored.isEmpty() || password.isEmpty())
        return false;
    TLockParsedVerifier parsed;
    // The salt and rounds come from the stored text and not from the constants, so verifiers made
    // with another kRounds keep matching.
    if (lockParseVerifier(stored, parsed))
        return lockSameBytes(lockDerive(password, parsed.Salt, parsed.Rounds), parsed.Hash);
    return lockSameBytes(stored.toUtf8(), password.toUtf8());
}

QString MasterVerifier()
{
    RegistryKey reg(RegistryHive::LocalMachine, true);
    if (!reg.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Orsen")))
        return QString();
    const QString value = reg.readString(QStringLiteral("PlaylistMasterPassword"));
    if (!value.isEmpty() && !IsVerifier(value)) {
        // A password in the clear is no verifier: it is not taken.
        Log(QStringLiteral("PlaylistMasterPassword is not a pbkdf2-sha256 verifier and is ignored"),
            LogLevel::Warning);
        return QString();
    }
    return value;
}

bool Unlocks(const QString &stored, const QString &password)
{
    // The registry is read only after the playlist's own password has failed.
    if (Matches(stored, password))
        return true;
    const QString master = MasterVerifier();
    return !master.isEmpty() && Matches(master, password);
}

} // namespace PlaylistLock
