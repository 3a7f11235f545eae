#pragma once

// Shared by the album dialogs: the library modules of the program's context and
// the pictures they show.

#include <QImage>
#include <QSize>

class QBoxLayout;
class QByteArray;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class QTreeWidget;
class TManagementDataModule;
class TSqlConnection;

namespace AlbumDialogs {

// The library connection and the management module of DatabaseGuiContext();
// throw EDatabaseError while the main window has not set them.
TSqlConnection &LibraryConnection();
TManagementDataModule &Management();

// The stored picture stretched to size; the empty-CD picture for no data or data
// that is no picture.
QImage CoverPicture(const QByteArray &picture, const QSize &size);

// A label for a library text: shown as plain text, never as markup.
QLabel *ValueLabel(QWidget *parent, const char *name);

// A read-only list with whole-row selection and one row per line.
void SetUpList(QTreeWidget *list);

// A frame of the album handler, named frameName: its list "AlbumListView" fills
// it, in a layout further rows may be added to.
QTreeWidget *FrameList(QWidget *frame, const char *frameName);

// OK, the default button, appended to the row; with accepts it accepts the dialog.
QPushButton *AddOKButton(QDialog *dialog, QBoxLayout *row, bool accepts = true);
// Cancel appended to the row; it rejects the dialog.
QPushButton *AddCancelButton(QDialog *dialog, QBoxLayout *row);

} // namespace AlbumDialogs
