#pragma once

// Password verifiers of locked playlists and the administrator's master password.
//
// A verifier is "pbkdf2-sha256$<rounds>$<salt>$<hash>": PBKDF2-HMAC-SHA256 over the
// password's UTF-8 bytes, salt and hash in base64. A stored value not of that form
// was written by an earlier version as the plain password and is compared as it is.

#include <QString>

namespace PlaylistLock {

inline constexpr int kRounds = 100000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kHashBytes = 32;
inline constexpr int kMaxPasswordLength = 20;

// A new verifier with a fresh random salt.
QString MakeVerifier(const QString &password);
// The verifier with that salt and number of rounds (tests and the documentation).
QString MakeVerifier(const QString &password, const QByteArray &salt, int rounds = kRounds);
// The value parses as a verifier.
bool IsVerifier(const QString &stored);
// The password matches the stored verifier or, for a plain value of an earlier
// store, equals it exactly. An empty stored value or password never matches.
// Comparisons take the same time wherever the texts differ.
bool Matches(const QString &stored, const QString &password);

// The machine-wide "PlaylistMasterPassword" of the player's key, read only; empty
// when there is none.
QString MasterVerifier();
// The text unlocks a playlist holding stored: its own password, or the master
// password when one is configured.
bool Unlocks(const QString &stored, const QString &password);

} // namespace PlaylistLock
