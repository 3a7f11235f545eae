#pragma once

// Helpers a test runs as a process of its own (another program holding a lock, writing at the
// same moment): the test program started with --zv-helper=NAME runs the helper registered under
// NAME instead of its tests and ends with the helper's exit code. They are no tests: a run of
// the program's tests neither lists nor runs them.

#include <QString>

#include <cstring>
#include <map>
#include <string>

namespace zvtest {

using THelper = int (*)();

inline std::map<std::string, THelper> &Helpers()
{
    static std::map<std::string, THelper> helpers;
    return helpers;
}

// For a namespace-scope initialiser: inline const bool registered = RegisterHelper("Name", &run);
inline bool RegisterHelper(const char *name, THelper helper)
{
    Helpers()[name] = helper;
    return true;
}

// The argument that runs the helper.
inline QString HelperArgument(const char *name)
{
    return QStringLiteral("--zv-helper=") + QLatin1String(name);
}

// The helper the command line asks for; null when it asks for none.
inline THelper HelperAsked(int argc, char **argv)
{
    constexpr const char *prefix = "--zv-helper=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            const auto found = Helpers().find(argv[i] + std::strlen(prefix));
            return found == Helpers().end() ? nullptr : found->second;
        }
    return nullptr;
}

} // namespace zvtest
