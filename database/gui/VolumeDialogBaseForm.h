#pragma once

#include "foundation/gui/DialogBase.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TVolumeStatistics;

// "Volume Properties": the volume's name and icon, which may be changed, and how
// many files it holds, when it was created and last synchronised.
class TVolumeDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TVolumeDialogBaseForm(QWidget *owner = nullptr);

    // The names of the other volumes of the library: OK stays off while the name is
    // one of them in any case, or empty.
    void SetOtherNames(const QStringList &names);
    // Dates in the locale's short form; a volume never synchronised shows
    // "DBEViewBaseFrame" 17.
    void ShowVolume(const QString &name, int iconIndex, const TVolumeStatistics &statistics);
    // The chosen icon, or the shown volume's own when the box shows none.
    int IconIndex() const;

    QLabel *SettingsSectionLabel = nullptr;
    QLabel *NameLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLabel *IconLabel = nullptr;
    QComboBox *IconComboBox = nullptr;
    QLabel *StatisticsSectionLabel = nullptr;
    QLabel *ItemsLabel = nullptr;
    QLabel *NumItemsLabel = nullptr;
    QLabel *CreatedLabel = nullptr;
    QLabel *CreatedDateLabel = nullptr;
    QLabel *SynchronizedLabel = nullptr;
    QLabel *SynchronizedDateLabel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_iconIndex = 0;
};

// Shows the volume; after OK with a changed name or icon stores both and posts
// event 12 (new name, old name, volume id, icon, library id). Returns the modal result.
int ShowVolumeProperties(int libraryId, int volumeId);
