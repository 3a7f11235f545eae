#pragma once

// Tag-model settings for the tag benchmarks: the defaults everywhere, and the
// side files in the benchmark's own folder.
#include "tagmodel/TagModelServices.h"

#include <QString>

namespace tagbench {

class BenchSettings : public TagModelServices::ISettings {
public:
    explicit BenchSettings(QString cache) : m_cache(std::move(cache)) {}
    bool readBool(const QString &, bool def) override { return def; }
    int readInteger(const QString &, int def) override { return def; }
    QString readString(const QString &name, const QString &def) override
    {
        return name == QLatin1String("Path") ? m_cache : def;
    }

private:
    QString m_cache;
};

} // namespace tagbench
