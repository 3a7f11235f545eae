// The library's one exported symbol.
#include "OrsenPlaylistObject.h"

#include "OrsenPlaylistAutoObjectUnit.h"

#include <exception>

IOrsenPlaylistAutoObject *CreateOrsenPlaylistAutoObject(QString *error)
{
    try {
        return new TOrsenPlaylistAutoObject;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (...) {
        // Covers throws that do not derive from std::exception, so that nothing unwinds through
        // the extern "C" boundary into the program that loaded the library.
        if (error)
            *error = QString::fromLatin1("Unknown error");
    }
    return nullptr;
}
