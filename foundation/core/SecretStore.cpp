/*
 * Keeps named secrets in the desktop keyring and falls back to a private file when the keyring is
 * absent or fails. read, write and remove first ask keyringAvailable, then run one keychain job
 * through runJob, which blocks until the job ends or times out. The file is handled whole:
 * readFile loads it into a map, the caller changes one entry, and writeFile writes the entire map
 * back. Nothing is cached between calls.
 */
#include "SecretStore.h"

#include "platform/AppFolders.h"
#include "platform/CheckedSaveFile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <map>

namespace {

QString kService()
{
    return QStringLiteral("Calverin Design Zelvar2");
}
QString kSecretsBus()
{
    return QStringLiteral("org.freedesktop.secrets");
}
// A keyring that does not answer (locked, asking the user, hung) must not hang the program.
constexpr int kKeyringTimeoutMs = 10000;

// Runs a keychain job to its end; false when it failed or timed out.
bool runJob(QKeychain::Job *job, QString *error)
{
    // The callers keep their jobs on the stack, so a job must not delete itself when it finishes.
    job->setAutoDelete(false);
    // Without a usable keyring the library has to fail rather than store the secret unencrypted
    // itself; write then turns to the file.
    job->setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(kKeyringTimeoutMs);
    job->start();
    // User input is held back while the loop runs, so a click cannot start another command in the
    // middle of a read or write.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The single-shot timer is still active only when the job ended the loop first; once it has
    // fired, the job is unfinished and its error code tells nothing.
    if (timeout.isActive() && job->error() == QKeychain::NoError)
        return true;
    if (error)
        *error = timeout.isActive() ? job->errorString() : QStringLiteral("the keyring did not answer");
    return false;
}

// The fallback file: one "name<TAB>base64(UTF-8 secret)" per line.
std::map<QString, QString> readFile()
{
    std::map<QString, QString> secrets;
    QFile f(SecretStore::fallbackFile());
    if (!f.open(QIODevice::ReadOnly))
        return secrets;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        // Skips the empty piece after the last newline and lines without a tab. A name that occurs
        // twice keeps its last value.
        if (tab <= 0)
            continue;
        secrets[QString::fromUtf8(QByteArray::fromBase64(line.left(tab)))] =
            QString::fromUtf8(QByteArray::fromBase64(line.mid(tab + 1)));
    }
    return secrets;
}

void writeFile(const std::map<QString, QString> &secrets)
{
    const QString path = SecretStore::fallbackFile();
    AppFolders::ensureFolder(AppFolders::configFolder());
    CheckedSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw ESecretStoreError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    // Before any byte of a secret is written.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        out.cancelWriting();
        throw ESecretStoreError(QStringLiteral("Cannot protect %1.").arg(path));
    }
    // The name is encoded as well as the secret, so a tab or newline in either cannot break the
    // line format: "proxy" with "abc" becomes "cHJveHk=", a tab and "YWJj".
    QByteArray bytes;
    for (const auto &[name, secret] : secrets)
        bytes += name.toUtf8().toBase64() + '\t' + secret.toUtf8().toBase64() + '\n';
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw ESecretStoreError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
}

} // namespace

ESecretStoreError::ESecretStoreError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString SecretStore::fallbackFile()
{
    return AppFolders::configFolder() + QStringLiteral("/secrets");
}

bool SecretStore::keyringAvailable()
{
    if (qEnvironmentVariable("ZV_SECRET_STORE") == QLatin1String("file"))
        return false;
    if (!QCoreApplication::instance())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kSecretsBus()))
        return true;
    // A service that is not running yet counts too when the bus can start it on demand.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kSecretsBus());
}

QString SecretStore::read(const QString &name)
{
    if (keyringAvailable()) {
        QKeychain::ReadPasswordJob job(kService());
        job.setKey(name);
        QString error;
        if (runJob(&job, &error))
            return job.textData();
        // A missing entry is ordinary and stays silent. Either way the file is asked next, since
        // write puts the secret there when the keyring refuses it.
        if (job.error() != QKeychain::EntryNotFound)
            qWarning("Keyring: %s", qPrintable(error));
    }
    const auto secrets = readFile();
    const auto it = secrets.find(name);
    return it == secrets.end() ? QString() : it->second;
}

void SecretStore::write(const QString &name, const QString &secret)
{
    if (keyringAvailable()) {
        QKeychain::WritePasswordJob job(kService());
        job.setKey(name);
        job.setTextData(secret);
        QString error;
        if (runJob(&job, &error)) {
            // A copy left in the file from a time without keyring would be stale.
            auto secrets = readFile();
            if (secrets.erase(name))
                writeFile(secrets);
            return;
        }
        qWarning("Keyring: %s; keeping the secret in the protected file instead", qPrintable(error));
    }
    auto secrets = readFile();
    secrets[name] = secret;
    writeFile(secrets);
}

void SecretStore::remove(const QString &name)
{
    if (keyringAvailable()) {
        QKeychain::DeletePasswordJob job(kService());
        job.setKey(name);
        runJob(&job, nullptr);
    }
    auto secrets = readFile();
    // Rewrites the file only when it held the name, so removing an unknown secret creates no file.
    if (secrets.erase(name))
        writeFile(secrets);
}
