#pragma once

#include <QString>
#include <QtGlobal>

// Names of the player's bus contract (com.calverin.Orsen.xml beside this file),
// shared by the player and its clients.
namespace OrsenBus {

inline constexpr const char *kDefaultServiceName = "com.calverin.Orsen";
// Both sides read it, so parallel tests on one bus can each run their own player.
inline constexpr const char *kServiceNameVariable = "ZV_PLAYER_BUS_NAME";

inline constexpr const char *kPlayerPath = "/Player";
inline constexpr const char *kPlayerInterface = "com.calverin.Orsen.IOrsenPlayer";
inline constexpr const char *kPlayer2Interface = "com.calverin.Orsen.IOrsenPlayer2";
inline constexpr const char *kPlayer3Interface = "com.calverin.Orsen.IOrsenPlayer3";
inline constexpr const char *kClientInterface = "com.calverin.Orsen.IOrsenClient";

// Error name of a failing player member; the message says what failed.
inline constexpr const char *kErrorFailed = "com.calverin.Orsen.Error.Failed";

// The GUID text that asks GetItemInfo for the current entry.
inline constexpr const char *kCurrentEntryGuid = "{00000000-0000-0000-0000-000000000000}";

inline QString serviceName()
{
    const QString fromEnvironment = qEnvironmentVariable(kServiceNameVariable);
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultServiceName) : fromEnvironment;
}

} // namespace OrsenBus
