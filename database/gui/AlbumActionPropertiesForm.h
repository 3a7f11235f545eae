#pragma once

#include "database/core/AlbumHandling.h"
#include "foundation/core/IntegerList.h"
#include "foundation/gui/DialogBase.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// "Change Properties": what becomes of the files of one differing album text, a
// new album or an existing one, and which.
class TAlbumActionPropertiesForm : public TDialogBaseForm {
    Q_OBJECT
public:
    TAlbumActionPropertiesForm(QWidget *owner, const TAlbumChangeActionItem &item,
                               const QStringList &candidateTexts, const TIntegerList &candidateIds);

    // The modal result; on OK (1) the item takes the chosen action and destination.
    static int EditAlbumAction(TAlbumChangeActionItem &item, const QStringList &candidateTexts,
                               const TIntegerList &candidateIds);

    QLabel *DifferingAlbumLabel = nullptr;
    QComboBox *ActionComboBox = nullptr;
    QLabel *DestinationLabel = nullptr;
    QComboBox *DestinationAlbumComboBox = nullptr;
    QPushButton *DetailsButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The item as the controls now say.
    TAlbumChangeActionItem Item() const;

private:
    void actionChanged();
    void updateButtons();
    void showDetails();

    TAlbumChangeActionItem m_item;
    TIntegerList m_candidateIds;
};
