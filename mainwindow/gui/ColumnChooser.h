#pragma once

#include "controls/SelectColumnsDialogBaseForm.h"

#include <QString>

class QWidget;

// The template dialog's kind for a list kind (1 explorer, 2 database): 3 and 4, else 0.
int ColumnTemplateDialogKind(int listKind);
// A column template of the list kind chosen in the tool factory's template dialog,
// to open or to save; false when none was chosen.
bool ChooseColumnTemplate(QWidget *owner, int listKind, bool save, QString &path, QString &description);

// The main program's "Select columns" on a column template of the list kind (1
// explorer, 2 database, 3 player; any other writes no id): the template's columns by
// name under the language's display names, saved with version "1.4", the kind's id
// and the description; "&Load" and "&Save" go through the tool factory's template
// dialog.
TSelectColumnsSetup LibraryColumnsSetup(quint8 kind);
