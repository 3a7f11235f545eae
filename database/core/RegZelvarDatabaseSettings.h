#pragma once

#include "DatabaseHost.h"

class TRegZelvar;

// The database modules' settings taken from the program's settings store.
class TRegZelvarDatabaseSettings : public IDatabaseSettings {
public:
    explicit TRegZelvarDatabaseSettings(TRegZelvar &store) : m_store(store) {}

    QString GetRecentDatabase() override;
    void SetRecentDatabase(const QString &path) override;
    // A setting that cannot be read counts as off: the close must not fail over it.
    bool GetCompressDatabase() override;
    // The installer's "Data" folder; without one, the user's data folder of Zelvar2.
    QString GetDataPath() override;

private:
    TRegZelvar &m_store;
};
