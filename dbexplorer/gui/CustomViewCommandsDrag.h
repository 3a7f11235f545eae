#pragma once

#include <QList>
#include <QString>

class QAbstractItemView;
class QMimeData;
class TCLVContainer;

// The rows of the database list as they travel in a drag: their library ids under
// a MIME type of the program's own, so only the database list's rows land on the
// custom view's nodes.
namespace DBEListDrag {

// "application/x-zelvar2-dbe-file-ids"
QString MimeType();
// New drag data holding the ids (and the files as local URLs for other programs).
QMimeData *CreateData(const QList<qint64> &ids, const QList<QString> &fileNames = {});
// The ids of the data; empty when the data are not the database list's.
QList<qint64> Ids(const QMimeData *data);
bool HasIds(const QMimeData *data);

// The selected rows of the container's list leave it as a drag once the mouse,
// pressed on a row, goes beyond the list; inside it the list keeps moving its rows.
void InstallDragOut(QAbstractItemView *list, TCLVContainer *container);

} // namespace DBEListDrag
