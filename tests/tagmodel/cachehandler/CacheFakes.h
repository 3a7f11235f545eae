/*
 * Answers the commit from plain fields: a test sets them beforehand and reads afterwards what the
 * calls changed.
 */
#pragma once

// The services a commit asks for: settings of the cache key, a player that
// may hold the file, and numbered texts.

#include "tagmodel/TagModelServices.h"

#include <QString>

namespace cachefakes {

class CacheSettings : public TagModelServices::ISettings {
public:
    int padSize = 2048;
    bool overrideReadOnly = false;
    QString cachePath;
    bool readBool(const QString &name, bool def) override
    {
        if (name == QLatin1String(TagModelServices::kOverrideReadonly))
            return overrideReadOnly;
        // Compatible mode reads as true whatever the default; other names get the caller's
        // default.
        return name == QLatin1String(TagModelServices::kCompatibleMode) ? true : def;
    }
    int readInteger(const QString &name, int def) override
    {
        return name == QLatin1String(TagModelServices::kPadSize) ? padSize : def;
    }
    QString readString(const QString &name, const QString &def) override
    {
        return name == QLatin1String("Path") ? cachePath : def;
    }
};

class FakePlayer : public TagModelServices::IPlayerControl {
public:
    QString playing;
    int stops = 0;
    QString playingFileName() override { return playing; }
    void stop() override
    {
        // Counted even when nothing plays, so tests see each call.
        ++stops;
        playing.clear();
    }
};

class FakeTexts : public TagModelServices::IMessageTexts {
public:
    // Only %1 is filled here; %s stays for the caller, so text 68 about a.mp3 becomes "Misc 68:
    // a.mp3".
    QString miscText(int number) override { return QStringLiteral("Misc %1: %s").arg(number); }
};

} // namespace cachefakes
