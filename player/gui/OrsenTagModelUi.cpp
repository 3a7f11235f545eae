/*
 * Installs itself on construction and uninstalls on destruction only if still current, so a later
 * replacement stays.
 */
#include "OrsenTagModelUi.h"

#include "player/core/OrsenDataModule.h"

TOrsenTagModelUi::TOrsenTagModelUi() : TTagModelUserInterface(TOrsenDataModule::Caption())
{
    TagModelServices::setUserInterface(this);
}

TOrsenTagModelUi::~TOrsenTagModelUi()
{
    if (&TagModelServices::userInterface() == this)
        TagModelServices::setUserInterface(nullptr);
}
