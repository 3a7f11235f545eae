#pragma once

#include "discs/core/CDDBHandlerUnit2.h"

#include <functional>
#include <memory>

class QObject;
class TToolFileList;

// The CDDB handler of the two CD wizards. Tests put handlers over a client of their
// own in its place.
namespace CDDBWizardHandler {

using TFactory = std::function<std::unique_ptr<TCDDBHandler>(QObject *owner, TToolFileList *files)>;
// An empty function puts the real handler back.
void SetFactory(TFactory factory);
// owner: the wizard, also the parent of the client's dialogs.
std::unique_ptr<TCDDBHandler> Create(QObject *owner, TToolFileList *files);

} // namespace CDDBWizardHandler
