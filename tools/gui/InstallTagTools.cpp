#include "InstallTagTools.h"

void InstallTagTools()
{
}
