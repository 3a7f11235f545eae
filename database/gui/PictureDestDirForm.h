#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TCLVFolderDialog;

// The folder that extracted pictures go to; OK only while it names an existing folder.
class TPictureDestDirForm : public QDialog {
    Q_OBJECT
public:
    explicit TPictureDestDirForm(QWidget *owner = nullptr);

    // On OK the folder with a trailing "/", otherwise "".
    static void SelectFolder(QString &folder);

    // The edit's folder with a trailing "/".
    QString Folder() const;

    QLabel *DestinationLabel = nullptr;
    QLineEdit *DestinationEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    TCLVFolderDialog *FolderDialog = nullptr;

private:
    void browse();
    void updateOK();
};
