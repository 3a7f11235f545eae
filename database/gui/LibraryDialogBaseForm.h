#pragma once

#include "foundation/gui/DialogBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

// "Library Properties": the library's name, which may be changed, and how many
// volumes and records it holds.
class TLibraryDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TLibraryDialogBaseForm(QWidget *owner = nullptr);

    // The names of the other librarys: OK stays off while the name is
    // one of them in any case, or empty.
    void SetOtherNames(const QStringList &names);
    // Title, name and counts of the library.
    void ShowLibrary(const QString &name, int volumeCount, int recordCount);

    QLabel *NameLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLabel *VolumesLabel = nullptr;
    QLabel *NumVolumesLabel = nullptr;
    QLabel *RecordsLabel = nullptr;
    QLabel *NumRecordsLabel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the library; after OK with a changed name stores it and posts event 8
// (new name, old name, id). Returns the modal result.
int ShowLibraryProperties(int libraryId);
