#pragma once

// Shared by the album dialogs: the library modules of the program's context and
// the pictures they show.

#include <QImage>
#include <QSize>

class QByteArray;
class QLabel;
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

} // namespace AlbumDialogs
