#pragma once

#include "discs/core/CDDBHandlerUnit2.h"

#include "foundation/gui/DialogBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Select Track": the track of a file that the look-up could not place. The disc
// and file boxes are read-only; OK is enabled while a track is selected.
class TCDDBSelectTracksToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    TCDDBSelectTracksToolBaseForm(const QString &discTitle, const QString &fileName,
                                  const QStringList &trackTitles, QWidget *owner = nullptr);
    // Position of the selected track, -1 without one.
    int SelectedPosition() const;
    // Modal; the position picked after OK, else -1.
    static int Execute(QWidget *owner, const QString &discTitle, const QString &fileName,
                       const QStringList &trackTitles);

    QLabel *TracksLabel = nullptr;
    QListWidget *TrackListBox = nullptr;
    QLabel *FilenameLabel = nullptr;
    QLineEdit *FilenameEdit = nullptr;
    QLabel *DiscLabel = nullptr;
    QLineEdit *DiscEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void updateOk();
};

// The handler's questions as boxes and dialogs on the screen.
class TCDDBHandlerWidgetPrompts final : public ICDDBHandlerPrompts {
public:
    bool RetryInsertCD(QObject *owner, const QString &text) override;
    void ShowInformation(QObject *owner, const QString &text) override;
    bool AskTrackNumber(QObject *owner, const QString &caption, const QString &prompt,
                        QString &answer) override;
    int SelectTrack(QObject *owner, const QString &discTitle, const QString &fileName,
                    const QStringList &trackTitles) override;
};
