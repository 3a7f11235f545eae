#pragma once

#include "foundation/gui/DialogBase.h"

class QLabel;
class QPushButton;
class QRadioButton;

// "Differing Album Fields Found": the files of an album all carry a new album
// name that an album with files has already; rename the album, or add its files
// to that album.
class TAutoMergeActionDialog : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TAutoMergeActionDialog(QWidget *owner = nullptr);

    // True (rename) unless "Add to existing album" is checked when the dialog closes.
    static bool AskRenameOrMerge(const QString &currentName, const QString &newName);

    QLabel *CurrentLabel = nullptr;
    QLabel *NewLabel = nullptr;
    QRadioButton *RenameRadioButton = nullptr;
    QRadioButton *MergeRadioButton = nullptr;
    QPushButton *OKButton = nullptr;
};
