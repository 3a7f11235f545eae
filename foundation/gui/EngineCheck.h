#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The database engine check of the start-up: the SQLite driver of Qt Sql must
// load and the SQLite library behind it must be recent enough for what the
// database modules use (VACUUM INTO for compaction).
struct TVersionNumbers {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

class EVersionConvert : public std::exception {
public:
    explicit EVersionConvert(const QString &text);
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

class TEngineCheck {
public:
    static QString MinimumSQLiteVersion() { return QStringLiteral("3.27.0"); }
    static QString DriverName() { return QStringLiteral("QSQLITE"); }

    // "UNDEFINED" until found; set by Run.
    static QString DetectedVersion();

    // major.minor[.release[.build]]; a piece that is not a number, or a text
    // without any ".", throws EVersionConvert. The build number is never read
    // (0); a text of more than four pieces throws.
    static TVersionNumbers SplitVersion(const QString &text);

    // The failure text of a driver and version pair, or empty when they pass.
    // An empty version means the driver could not be opened.
    static QString Judge(bool driverAvailable, const QString &version);

    // Asks Qt Sql for the driver and SQLite for its version. Returns true when the
    // check FAILED, with the message (already shown) in failureText.
    static bool Run(QString &failureText);
};
