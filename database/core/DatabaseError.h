#pragma once

#include <QString>

#include <stdexcept>

// A library or standard database statement that failed; the operations that do not
// swallow their failures pass this to their caller.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
