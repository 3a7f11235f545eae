#pragma once

#include "CddbDisc.h"

#include <QList>

#include <functional>
#include <memory>

class QObject;

// The dialogs of the CDDB client. The widget library installs its own (discs/gui,
// InstallDiscTools); without it every dialog answers Cancel, so an unattended run
// never waits for a person. parent: the window set with SetParentWindow, or null.
class ICddbControlUi {
public:
    virtual ~ICddbControlUi() = default;
    // Index of the disc picked, -1 for none.
    virtual int ChooseDisc(QObject *parent, const QList<TCddbDisc> &candidates) = 0;
    // True when the user changed the disc (and confirmed).
    virtual bool EditDisc(QObject *parent, TCddbDisc &disc) = 0;
    // True after OK; the profile then holds the new values.
    virtual bool EditProfile(QObject *parent, TCddbProfile &profile) = 0;
};

namespace CddbControlUi {

// Creates the dialogs of each new client; an empty function puts Cancel back.
void SetFactory(std::function<std::unique_ptr<ICddbControlUi>()> factory);
std::unique_ptr<ICddbControlUi> Create();

} // namespace CddbControlUi
