#pragma once

#include <QString>

#include <stdexcept>

// The list errors of the shared list types: a bad index or a value out of the
// permitted range is reported, never acted upon.
class EListError : public std::runtime_error {
public:
    explicit EListError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

    // "List index out of bounds (%d)"
    static EListError indexOutOfBounds(qint64 index)
    {
        return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }

private:
    QString m_message;
};

class EOutOfRange : public EListError {
public:
    EOutOfRange(qint32 min, qint32 max)
        : EListError(QStringLiteral("Value must be within %1..%2").arg(min).arg(max))
    {
    }
};

// Throws the index error unless 0 <= index < count.
inline void CheckListIndex(qint64 index, qint64 count)
{
    if (index < 0 || index >= count)
        throw EListError::indexOutOfBounds(index);
}
