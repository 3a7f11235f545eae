#pragma once

#include "foundation/gui/DialogBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TEllipsLabel;

// The picture chooser of the pictures page: the candidate picture files, narrowed
// by a filter that starts as the album's name, with a preview of the focused file.
class TSelectPictureForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // The choices are sorted (the caller's list stays so); every non-empty one is a row.
    TSelectPictureForm(QStringList &choices, QWidget *owner = nullptr);

    // Rows show when the filter is empty or their file name holds it, upper-cased both.
    void ApplyFilter();
    // The focused row's file; empty without one.
    QString FocusedFile() const;
    // Focuses the row of the file and scrolls it to the middle; nothing for none.
    void SelectFile(const QString &file);
    // The labels end in an ellipsis when the texts are too long.
    void SetAlbumArtist(const QString &album, const QString &artist);

    QLabel *ArtistLabel = nullptr;
    TEllipsLabel *ArtistValueLabel = nullptr;
    QLabel *AlbumLabel = nullptr;
    TEllipsLabel *AlbumValueLabel = nullptr;
    QLabel *FilterLabel = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QListWidget *PictureList = nullptr;
    QLabel *PreviewImage = nullptr;
    QPushButton *ViewButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged();
    void showPreview();
};

// Shows the chooser over the choices with current focused; on OK chosen is the
// focused file, otherwise empty. Returns the dialog's result (QDialog::Accepted for OK).
int ExecuteSelectPictureDialog(QStringList &choices, const QString &current, QString &chosen,
                               const QString &album, const QString &artist);
