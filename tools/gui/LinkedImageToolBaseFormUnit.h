#pragma once

#include "foundation/gui/DialogBase.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Linked Image": one external picture of a Lyrics3 tag, its description and an
// optional time stamp. The picture path is kept in full or relative to the
// folder of the audio file it belongs to; OK needs a description and a picture.
class TLinkedImageToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TLinkedImageToolBaseForm(QWidget *owner = nullptr);
    ~TLinkedImageToolBaseForm() override;

    // The program's one dialog while it exists; null otherwise.
    static TLinkedImageToolBaseForm *Instance();

    QLabel *DescriptionLabel = nullptr;
    QComboBox *ComboDescription = nullptr;
    QLabel *TimeStampLabel = nullptr;
    QLineEdit *maskeditTimeStamp = nullptr;
    QLabel *PictureLabel = nullptr;
    QLineEdit *editPicture = nullptr;
    QToolButton *BrowseButton = nullptr;
    QCheckBox *UseRelativePathsCheckBox = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The full name of the audio file the image belongs to.
    QString BaseFile;
    // The open-picture dialog: the chosen file's full path, empty after Cancel.
    // Tests put their own answer here.
    std::function<QString(QWidget *owner, const QString &title)> ChoosePicture;

    QString Description() const;
    void SetDescription(const QString &text);
    QString Picture() const;
    // Taken as it is: the check box is not applied to it.
    void SetPicture(const QString &path);
    // "mm:ss", "00:00" when left empty.
    QString TimeStamp() const;
    void SetTimeStamp(const QString &stamp);
    bool UseRelativePaths() const;
    // Only the box; the picture path is left as it is.
    void SetUseRelativePaths(bool on);

    void Browse();
    // What a click on "Use Relative Paths" does to the picture path.
    void RelativePathsClicked();

    // The path as the box wants it: relative to the base file's folder when that
    // is possible (one mount point), else full.
    static QString RelativeForm(const QString &path, const QString &baseFile);
    static QString FullForm(const QString &path, const QString &baseFile);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOK();

    bool m_translated = false;
};
