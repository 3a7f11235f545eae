/*
 * Supplies a CDDB handler: the replaceable factory is asked first, and the real handler is built
 * when it is empty or returns null.
 */
#include "CDDBWizardHandler.h"

#include <QWidget>

namespace {

CDDBWizardHandler::TFactory &wizardHandlerFactory()
{
    static CDDBWizardHandler::TFactory factory;
    return factory;
}

} // namespace

namespace CDDBWizardHandler {

void SetFactory(TFactory factory)
{
    wizardHandlerFactory() = std::move(factory);
}

std::unique_ptr<TCDDBHandler> Create(QObject *owner, TToolFileList *files)
{
    if (wizardHandlerFactory())
        if (std::unique_ptr<TCDDBHandler> handler = wizardHandlerFactory()(owner, files))
            return handler;
    // An owner that is no widget has no window, so it is passed itself.
    auto *widget = qobject_cast<QWidget *>(owner);
    return std::make_unique<TCDDBHandler>(owner, widget ? widget->window() : owner, files);
}

} // namespace CDDBWizardHandler
