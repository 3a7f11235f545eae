// A settings dialog reads and writes every setting at once: all getters on a new
// user's branch (each one stores its default), on a filled branch, and all setters,
// one by one and inside one key-store batch.
#include "foundation/core/RegZelvar.h"
#include "platform/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Redirects the home, configuration, data, cache and resource locations of the process into one
// temporary folder, then hands out new, empty user branches there. The variables must be set
// before the key store or TRegZelvar is used, which is why the benchmarks call
// sandbox().freshBranch() before they create a TRegZelvar.
class Sandbox {
public:
    Sandbox()
    {
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("resources/columns"));
        for (const char *name :
             {"/resources/columns/afetemplate.xml", "/resources/columns/dbetemplate.xml"}) {
            QFile f(root + QLatin1String(name));
            f.open(QIODevice::WriteOnly);
            f.write("<columns/>\n");
        }
        for (const char *sub : {"config", "data", "cache"})
            QDir(root).mkpath(QLatin1String(sub));
        qputenv("HOME", QFile::encodeName(root));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
        qputenv("ZV_RESOURCES_DIR", QFile::encodeName(root + QStringLiteral("/resources")));
        qputenv("ZV_HKLM_FILE", QFile::encodeName(root + QStringLiteral("/machine.zks")));
        qputenv("ZV_SECRET_STORE", "file");
        // There is no GUI application in this program, so the screen size is supplied as a fixed
        // value, the same on each machine.
        TRegZelvar::setScreenSizeProvider([] { return QSize(1920, 1080); });
    }

    // A new user's branch: the store's keys, no values.
    void freshBranch()
    {
        // The counter gives each call a file name of its own, user1.zks, then user2.zks. The cache
        // is reset after the variable changes, so that values of the branch before are not carried
        // over.
        qputenv("ZV_HKCU_FILE", QFile::encodeName(m_dir.filePath(QStringLiteral("user%1.zks").arg(++m_n))));
        KeyStore::resetCache();
        // Stays open until the function returns, so all the keys below are created within one
        // batch.
        KeyStore::Batch batch;
        RegistryKey reg;
        for (const char *sub :
             {"MP3E", "DBE", "Preferences", "Preferences\\Cache", "Preferences\\Paths",
              "Preferences\\Capitalizer", "Wizards\\Dynamic", "Wizards\\Rename", "Wizards\\CDDB",
              "Wizards\\FN2T", "Wizards\\Tag Remove Wizard", "Tools\\Playlist Export", "Tools\\Basic Report",
              "Tools\\Add DB Pics", "Tools\\MPEGA", "Tools\\DBEAR", "Tag Editors\\Lyrics 3",
              "Tag Editors\\Quick Tag Editor"})
            reg.createKey(QLatin1Char('\\') + TRegZelvar::rootKey() + QLatin1Char('\\') + QLatin1String(sub));
    }

private:
    QTemporaryDir m_dir;
    int m_n = 0;
};

// One sandbox serves the whole process: its folder lasts until exit, and its counter goes on
// across benchmarks.
Sandbox &sandbox()
{
    static Sandbox s;
    return s;
}

void allGetters(TRegZelvar &reg)
{
// The catalogue macro applies the macro it is given to each entry. With ZV_CALL in all five
// places, an entry of any kind becomes one getter call; its further arguments are swallowed by the
// variadic part.
#define ZV_CALL(T, P, ...) benchmark::DoNotOptimize(reg.Get##P());
    ZV_REGZELVAR_CATALOGUE(ZV_CALL, ZV_CALL, ZV_CALL, ZV_CALL, ZV_CALL)
#undef ZV_CALL
}

// Two different values per type, so that every round changes every setting.
template <typename T>
T valueFor(int round);
// The general template has no body, so a setting of a type without a specialization fails at link
// time instead of getting an arbitrary value. A new type in the catalogue needs its own
// specialization here.
template <>
bool valueFor<bool>(int round)
{
    return round % 2;
}
// Gives 1 or 2, never 0.
template <>
qint32 valueFor<qint32>(int round)
{
    return round % 2 + 1;
}
template <>
quint8 valueFor<quint8>(int round)
{
    return quint8(round % 2 + 1);
}
template <>
QString valueFor<QString>(int round)
{
    return round % 2 ? QStringLiteral("a") : QStringLiteral("b");
}

void allSetters(TRegZelvar &reg, int round)
{
// T is pasted onto ZV_TYPE_ to get the C++ type, which then picks the specialization of valueFor.
#define ZV_SET(T, P, ...) reg.Set##P(valueFor<ZV_TYPE_##T>(round));
#define ZV_NONE(...)
    // The second and fifth kinds of entry expand to nothing, so no setter is called for them here,
    // although allGetters reads them.
    ZV_REGZELVAR_CATALOGUE(ZV_SET, ZV_NONE, ZV_SET, ZV_SET, ZV_NONE)
#undef ZV_SET
#undef ZV_NONE
}

void BM_GettersOnNewBranch(benchmark::State &state)
{
    const bool batched = state.range(0) != 0;
    for (auto _ : state) {
        // The getters store their defaults on the first read, so a branch is new only once. Each
        // round therefore gets another one, made off the clock.
        state.PauseTiming();
        sandbox().freshBranch();
        TRegZelvar reg;
        state.ResumeTiming();
        if (batched) {
            // The batch ends with this block, inside the measured time, so the cost of closing it
            // is counted.
            KeyStore::Batch batch;
            allGetters(reg);
        } else {
            allGetters(reg);
        }
    }
}
BENCHMARK(BM_GettersOnNewBranch)->Arg(0)->Arg(1)->ArgNames({"batched"})->Unit(benchmark::kMillisecond);

void BM_GettersOnFilledBranch(benchmark::State &state)
{
    sandbox().freshBranch();
    TRegZelvar reg;
    // This first pass stores the defaults, so the loop finds a value for each setting.
    allGetters(reg);
    for (auto _ : state)
        allGetters(reg);
}
BENCHMARK(BM_GettersOnFilledBranch)->Unit(benchmark::kMillisecond);

void BM_Setters(benchmark::State &state)
{
    const bool batched = state.range(0) != 0;
    sandbox().freshBranch();
    TRegZelvar reg;
    // Fills the branch first, so that the measured setters replace values instead of adding them.
    allGetters(reg);
    int round = 0;
    for (auto _ : state) {
        ++round;
        if (batched) {
            KeyStore::Batch batch;
            allSetters(reg, round);
        } else {
            allSetters(reg, round);
        }
    }
}
BENCHMARK(BM_Setters)->Arg(0)->Arg(1)->ArgNames({"batched"})->Unit(benchmark::kMillisecond);

// The usual save of a settings dialog: every setter called, two settings changed.
void BM_SaveWithTwoChanges(benchmark::State &state)
{
    sandbox().freshBranch();
    TRegZelvar reg;
    // Stores the round 0 values beforehand; the loop then passes the same values again.
    allSetters(reg, 0);
    int round = 0;
    for (auto _ : state) {
        ++round;
        allSetters(reg, 0);
        reg.SetMP3EGrid(round % 2);
        // The port alternates between 8001 and 8000, so it differs from the one set a round
        // earlier.
        reg.SetProxyPort(8000 + round % 2);
    }
}
BENCHMARK(BM_SaveWithTwoChanges)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
