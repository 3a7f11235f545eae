#pragma once

#include <QByteArray>

#include <random>

// Deterministic byte mutations of a seed input: the same seed gives the same
// sequence on every run, so a failure can be replayed.
class Mutator
{
public:
    explicit Mutator(quint32 seed) : m_random(seed) {}

    QByteArray mutate(QByteArray bytes)
    {
        const int rounds = 1 + int(next(4));
        for (int r = 0; r < rounds; ++r) {
            switch (next(6)) {
            case 0: // flip one bit
                if (!bytes.isEmpty()) {
                    const auto at = next(bytes.size());
                    bytes[at] = char(bytes.at(at) ^ (1 << next(8)));
                }
                break;
            case 1: // an interesting value
                if (!bytes.isEmpty()) {
                    static const char values[] = {0, char(0xFF), char(0x80), '0', '9', '\r', 'L', 'T'};
                    bytes[next(bytes.size())] = values[next(sizeof values)];
                }
                break;
            case 2: // cut the end off
                bytes.truncate(next(bytes.size() + 1));
                break;
            case 3: // drop a chunk
                if (!bytes.isEmpty()) {
                    const auto at = next(bytes.size());
                    bytes.remove(at, next(qMin<qsizetype>(64, bytes.size() - at) + 1));
                }
                break;
            case 4: // insert random bytes
            {
                QByteArray chunk(next(32) + 1, '\0');
                for (char &c : chunk)
                    c = char(next(256));
                bytes.insert(next(bytes.size() + 1), chunk);
                break;
            }
            default: // duplicate a chunk elsewhere
                if (bytes.size() > 8) {
                    const auto from = next(bytes.size() - 4);
                    const QByteArray chunk = bytes.mid(from, next(64) + 4);
                    bytes.insert(next(bytes.size() + 1), chunk);
                }
                break;
            }
        }
        return bytes;
    }

    qsizetype next(qsizetype bound)
    {
        if (bound <= 0)
            return 0;
        return qsizetype(std::uniform_int_distribution<qint64>(0, bound - 1)(m_random));
    }

private:
    std::mt19937 m_random;
};
