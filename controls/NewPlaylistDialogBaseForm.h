#pragma once

#include "foundation/gui/DialogBase.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// "Create new Playlist": the name of a new playlist (required, not one of the
// names the caller lists in PlaylistNameComboBox, compared without regard to
// case), an optional comment and an optional picture, which only "Browse..." sets.
// The main program and the player both show it.
class TNewPlaylistDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // keepCallerTexts: the player's copy, whose caption, title and title text, set
    // by the caller before showing, survive the translation.
    explicit TNewPlaylistDialogBaseForm(QWidget *owner = nullptr, bool keepCallerTexts = false);

    // Fills the name box's list with the names in use; the name stays empty.
    void SetPlaylistNames(const QStringList &names);
    // Editing an existing playlist: its values shown, OK enabled from the start; the
    // names in use are no longer refused (only an empty name is). Call after
    // SetPlaylistNames.
    void SetEditMode(const QString &name, const QString &comment, const QString &picture);
    bool EditMode() const { return m_editMode; }

    // The results, after OK.
    QString PlaylistName() const;
    QString PlaylistComment() const;
    // Empty when none was chosen.
    QString PlaylistPicture() const;

    QLabel *Label1 = nullptr;
    QComboBox *PlaylistNameComboBox = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *PlaylistCommentEdit = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *PlaylistLinkedPictureEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QFileDialog *OpenDialog = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void PlaylistNameComboBoxChange(const QString &text);
    void BrowseButtonClick();

    bool m_keepCallerTexts = false;
    bool m_translated = false;
    bool m_editMode = false;
};
