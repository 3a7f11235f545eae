#include "InstallTagTools.h"

#include "FilenameToTagTools.h"

void InstallTagTools()
{
    InstallFilenameToTag();
}
