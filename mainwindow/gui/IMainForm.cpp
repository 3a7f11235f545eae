/*
 * Reaches the form's IMainForm side by dynamic_cast, giving null when the form lacks it.
 */
#include "IMainForm.h"

#include "foundation/gui/ZvGlobal.h"

#include <QWidget>

IMainForm *MainFormInterface()
{
    TZvGlobal *global = ZvGlobal();
    return global ? dynamic_cast<IMainForm *>(global->MainFormUnderConstruction()) : nullptr;
}
