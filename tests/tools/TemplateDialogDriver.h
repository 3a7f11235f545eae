#pragma once

// Drives the template dialog that a command opens modally.

#include "tools/gui/SaveWizardTemplateDialogForm.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace templatetest {

// act runs on the dialog once it is shown; a dialog act leaves open is cancelled.
// driven, when given, becomes true after act ran.
inline void onTemplateDialog(const std::function<void(TSaveWizardTemplateDialogForm &)> &act,
                             bool *driven = nullptr)
{
    QTimer::singleShot(0, [act, driven] {
        auto *form = qobject_cast<TSaveWizardTemplateDialogForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr) << "no template dialog";
        act(*form);
        if (driven)
            *driven = true;
        if (form->isVisible())
            form->reject();
    });
}

} // namespace templatetest
