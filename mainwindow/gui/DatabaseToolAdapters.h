#pragma once

#include "ToolInterfaces.h"

#include <functional>
#include <memory>

class QWidget;

// The library database's own dialogs behind the tool factory's interfaces.
namespace DatabaseTools {

std::function<std::unique_ptr<ISelectVolumeDialog>(QWidget *, bool)> SelectVolumeCreator();
std::function<std::unique_ptr<IToolWindow>(QWidget *, int)> SynchronizeVolumeCreator();
std::function<std::unique_ptr<IRemapPathTool>(QWidget *)> RemapPathCreator();
std::function<std::unique_ptr<IToolWindow>(QWidget *)> DatabaseManagementCreator();

} // namespace DatabaseTools
