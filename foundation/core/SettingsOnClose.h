#pragma once

#include "platform/LoggerUnit.h"

#include <QString>

#include <exception>

// Settings written while a view is destroyed: a setter that throws (a settings
// file that cannot be written) is journalled, never let out of a destructor,
// where it would end the program.
template <typename Store> void StoreSettingsOnClose(const char *view, Store &&store) noexcept
{
    try {
        store();
    } catch (const std::exception &e) {
        Log(QStringLiteral("%1: settings not stored on close: %2")
                .arg(QString::fromLatin1(view), QString::fromUtf8(e.what())),
            LogLevel::Error);
    } catch (...) {
        Log(QStringLiteral("%1: settings not stored on close").arg(QString::fromLatin1(view)),
            LogLevel::Error);
    }
}
