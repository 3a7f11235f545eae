#pragma once

#include "foundation/core/IntegerList.h"
#include "foundation/gui/DialogBase.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Add Files To Album": one album of the library, chosen from the albums that
// have files, narrowed by a filter on the album name. Albums of the highlight
// list stand out; in picture mode it chooses the album whose picture is set.
class TSelectAlbumBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // Loads the albums unfiltered.
    explicit TSelectAlbumBaseForm(QWidget *owner = nullptr);

    // True with the chosen album's id and id_guid; false sets pictureId to -1 and
    // leaves albumGuid. A non-zero mode is the picture mode; noCancel leaves OK
    // the only way out. highlightIds may be null.
    static bool SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *highlightIds,
                            const QString &filterText, bool noCancel, quint8 mode);

    // The albums again, through the filter edit's text (taken literally).
    void LoadAlbums();
    void SetHighlightList(const TIntegerList *ids);
    void SetNoCancel(bool noCancel);
    void SetPictureMode(bool pictureMode);

    // The row's album id and id_guid; -1 and "" without a row.
    int PictureIdOf(const QTreeWidgetItem *row) const;
    QString GuidOf(const QTreeWidgetItem *row) const;
    bool IsHighlighted(const QTreeWidgetItem *row) const;

    QLineEdit *FilterEdit = nullptr;
    QPushButton *ApplyButton = nullptr;
    QTreeWidget *AlbumListView = nullptr;
    QLabel *TipImage = nullptr;
    QLabel *TipLabel = nullptr;
    QPushButton *DetailsButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QAction *actApplyFilter = nullptr;
    QAction *actViewContents = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void markHighlighted();
    void updateActions();
    void viewContents();

    TIntegerList m_highlight;
    bool m_hasHighlight = false;
    bool m_pictureMode = false;
};
