#pragma once

#include <QString>

#include <stdexcept>

// A library or standard database statement that failed; the operations that do not
// swallow their failures pass this to their caller.
class EDatabaseError : public std::runtime_error {
public:
    // code: SQLite's primary result code when SQLite failed (TSqlConnection::ResultCode).
    explicit EDatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {
    }
    QString message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// A failure whose message the user has seen already: whoever catches it tells no more.
class EDatabaseReported : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};
