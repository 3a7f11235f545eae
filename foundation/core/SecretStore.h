#pragma once

#include <QString>

#include <stdexcept>

class ESecretStoreError : public std::runtime_error {
public:
    explicit ESecretStoreError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Secrets of the programs (the proxy password). They go to the desktop keyring
// (Secret Service) when one answers on the session bus; otherwise to a file of their
// own that only the user may read or write (mode 0600). Never into the key store.
namespace SecretStore {

// Empty when there is no such secret.
QString read(const QString &name);
// Throws ESecretStoreError when neither the keyring nor the file takes it.
void write(const QString &name, const QString &secret);
void remove(const QString &name);

// True when a keyring service is reachable. ZV_SECRET_STORE=file forces the file.
bool keyringAvailable();
// "<config>/Calverin Design/secrets"
QString fallbackFile();

} // namespace SecretStore
