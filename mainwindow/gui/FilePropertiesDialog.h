#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The properties of one file: its name, folder, size, modification date and
// permissions, read when the dialog is made.
class TFilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TFilePropertiesDialog(QWidget *owner, const QString &fileName);

    QLabel *NameLabel = nullptr;
    QLabel *FolderLabel = nullptr;
    QLabel *SizeLabel = nullptr;
    QLabel *DateLabel = nullptr;
    QLabel *PermissionsLabel = nullptr;

    // "rw-r--r--" for the file's permissions.
    static QString PermissionText(const QString &fileName);
};
