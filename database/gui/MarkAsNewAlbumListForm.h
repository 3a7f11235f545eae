#pragma once

#include "foundation/core/IntegerList.h"
#include "foundation/gui/DialogBase.h"

#include <QImage>

class QPushButton;
class QTreeWidget;

// "Select Album Name": one of the given albums, shown with their covers, whose
// name all files shall get.
class TMarkAsNewAlbumListForm : public TDialogBaseForm {
    Q_OBJECT
public:
    static constexpr int CoverSize = 70;

    // Throws EDatabaseError when the library cannot be read.
    TMarkAsNewAlbumListForm(QWidget *owner, const TIntegerList &pictureIds);

    // On OK the chosen album's name and id, otherwise "" and -1.
    static void SelectAlbumName(const TIntegerList &pictureIds, QString &album, int &pictureId);

    // The cover of a row, 70 by 70.
    QImage Cover(int row) const;

    QTreeWidget *AlbumListView = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
