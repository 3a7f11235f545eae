#pragma once

// "Select Skin": every skin of the skins folder with its name, comment, author, web
// address and preview; answers the file of the skin picked.

#include "player/core/SkinFormat.h"

#include "foundation/gui/DialogBase.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPushButton;
class QTreeWidget;

class TSelectSkinDialogForm : public TDialogBaseForm {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;
    static constexpr int kLineOffset = 20;

    // Lists the folder's skins; one that cannot be read is reported and left out.
    explicit TSelectSkinDialogForm(const QString &folder, QWidget *owner = nullptr);
    ~TSelectSkinDialogForm() override;

    // Modal; the chosen skin's file, or empty when the dialog was cancelled.
    static QString SelectSkin(const QString &folder, QWidget *owner = nullptr);

    // The skin of the first selected row; empty with none selected.
    QString SelectedSkinFile() const;
    QString Folder() const { return m_folder; }
    const QList<TOrsenSkin> &Skins() const { return m_skins; }
    // The four lines of a row's information cell as they are drawn into a cell
    // width pixels wide: shortened with an ellipsis where wider, empty where nothing
    // is drawn.
    QStringList InformationLines(int row, int width) const;
    bool HasPreview(int row) const;
    // The preview a row shows (null without one), at the size it is drawn.
    QPixmap Preview(int row) const;

    QTreeWidget *VDT = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void FillSkinList();
    void VDTChange();

    QString m_folder;
    QList<TOrsenSkin> m_skins;
};
