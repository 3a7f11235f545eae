#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;
class TDialogBaseForm;
class TImageList;
struct TLibraryServices;
class TZelvarDataModule;

// What the library and volume dialogs, the library/volume page and the
// maintenance dialogs share.
namespace LibraryDialogs {

// Plugs the new-library and new-volume dialogs into the library module's
// CreateLibraryWithDialog and CreateVolumeWithDialog.
void Connect(TLibraryServices &services);

// The library module the main window hands out; throws EDatabaseError while there is none.
TZelvarDataModule &Module();

// The pictures of libraries and volumes: 0 hard disc, 1 compact disc, 2 removable
// media, 3 library, 4 open library, and 5 + a volume's icon index again.
TImageList *CreateImageList(QObject *owner);
// The three volume pictures as the items of a combo box.
void AddVolumeIconItems(QComboBox *box, const QStringList &captions);

// The window a library or volume dialog belongs to and opens centred on: the
// modal window the user works in (a wizard), else the active window.
QWidget *DialogOwner();

// OK (the default button, accepting) and Cancel (rejecting) in the form's button row.
void AddOKCancelButtons(TDialogBaseForm *form, QPushButton *&ok, QPushButton *&cancel);
QLabel *NewLabel(QWidget *parent, const char *objectName, const QString &text);

// Translates the form from its section but keeps the title the code set.
void TranslateKeepingTitle(TDialogBaseForm *form);

// A typed library or volume name as it is stored: without the blanks around it.
QString EnteredName(const QString &text);
// Whether the library's look-ups take the two names for one: compared as stored
// (EnteredName) and, as the name columns compare, ASCII letters in any case
// ("ROCK " is "Rock"; a capital with an accent is not its small letter).
bool SameName(const QString &a, const QString &b);
// The entered name is not empty and is none of the names (SameName).
bool IsNewName(const QString &text, const QStringList &names);
// The box's entered name is a new name among its items.
bool IsNewName(const QComboBox *box);
// The Properties dialogs: OK only while the edit holds a new name among the
// others' names (its own may change its case).
void EnableOKForNewName(QLineEdit *edit, QPushButton *ok, const QStringList &otherNames);

// A Yes/No question, Yes preselected. Where no box may be shown the answer is No.
bool AskYesNo(QWidget *parent, const QString &text);

} // namespace LibraryDialogs
