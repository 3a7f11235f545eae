#pragma once

#include "database/core/AlbumHandling.h"
#include "foundation/gui/DialogBase.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TAlbumJoinFrame;
class TAlbumSplitMergeFrame;

// "Differing Album Fields Found": the files of one album carry several album
// texts; the user divides the album into new or existing albums, or renames the
// whole album to one of the texts. There is no Cancel: only OK closes it.
class TAlbumHandlerForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Fills both lists; throws EDatabaseError when the library cannot be read.
    TAlbumHandlerForm(QWidget *owner, int pictureId);

    // Shown only when the divide list has a row: the modal result, else 0 with
    // result as it came. A division's rows are appended to splitList.
    static int ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList);

    QLabel *StatusLabel = nullptr;
    QRadioButton *DivideRadioButton = nullptr;
    QRadioButton *RenameRadioButton = nullptr;
    QWidget *EmbedPanel = nullptr;
    TAlbumSplitMergeFrame *SplitMergeFrame = nullptr;
    TAlbumJoinFrame *JoinFrame = nullptr;
    QPushButton *OKButton = nullptr;

    TAlbumResult Result;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showFrame();
    void rowChosen();
    void updateOK();
    void confirm();
};
