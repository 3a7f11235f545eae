#include "InstallDiscTools.h"

#include "CddbDialogs.h"

void InstallDiscTools()
{
    CddbControlUi::SetFactory([] { return std::make_unique<TCddbWidgetUi>(); });
}
