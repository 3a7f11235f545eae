#pragma once

#include "SubViewFrame.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class TCLVSpeedButton;
class TFECaptionPanel;
class TImageList;
class TSelectedItems;
class TZelvarDataModule;

// The strip at the bottom of each main view that describes what its list has
// selected: nothing, one file (with its front and back covers and a box to rename
// it), several files, the totals of a library node or of a search result. It
// never asks the list: it shows what the events carry.
class TSummaryFrame : public TSubViewFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 128;
    static constexpr int kCoverSide = 100;

    explicit TSummaryFrame(QWidget *owner = nullptr);
    ~TSummaryFrame() override;

    // Only the first line, saying that nothing is selected.
    void ShowNoSelection();
    // Both covers empty: white, framed in silver, with the hint that none is there.
    void ClearCovers();
    void HandleEvent(quint8 event, QObject *sender) override;
    // The summary adds nothing to the window's header line.
    void GetStatusText(int itemCount, QString &text) override;

    // The library whose totals event 15 shows; without one the global object's.
    void SetMainDataModule(TZelvarDataModule *module) { m_dataModule = module; }
    // The surrounding view's summary toggle, run by the caption's close button.
    void SetToggleAction(QAction *action);
    // What the rename button (and Enter in the name box) does; set by the view.
    void SetRenameHandler(std::function<void()> handler) { m_renameHandler = std::move(handler); }

    // The cover's own file, extracted into the temporary folder, opened with the
    // desktop's program. Only pictures of a known type are opened.
    void ViewCover(QLabel *image);
    // Offers to save a copy of the cover; an existing file is never overwritten.
    void ExtractCover(QLabel *image);

    QLabel *Label(int number) const { return m_labels[size_t(number - 1)]; }
    int FrontCoverIndex() const { return m_frontCoverIndex; }
    int BackCoverIndex() const { return m_backCoverIndex; }
    QString ShownFullName() const { return m_shownFullName; }

    TFECaptionPanel *SummaryPanel;
    QWidget *ImagePanel;
    QLabel *FrontCoverImage;
    QLabel *BackCoverImage;
    QWidget *LabelsPanel;
    QLineEdit *FilenameEdit;
    TCLVSpeedButton *RenameSpeedButton;
    QMenu *ImagePopupMenu;
    QAction *View1;
    QAction *Extract1;
    TImageList *SummaryImageList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowSelection(quint8 event, const TSelectedItems &items);
    void ShowSingleFile(quint8 event, const TSelectedItems &items);
    void ShowDatabaseTotals(int nodeKind, qint64 id);
    void TotalsLayout();
    void SingleFileLayout(const QString &fullName, const QString &fileName);
    void LoadCovers(int frontType, int backType);
    void ClearCover(QLabel *image);
    int CoverIndex(const QLabel *image) const;
    // The cover's picture written into the temporary folder; empty after a failure.
    QString ExtractToTemp(QLabel *image);
    void Rename();

    std::array<QLabel *, 9> m_labels{};
    int m_backCoverIndex = -1;
    int m_frontCoverIndex = -1;
    // The single file shown; also what a selection of the same file is compared with.
    QString m_shownFullName;
    QString m_tempFolder;
    QString m_coverSourceFile;
    QPointer<QLabel> m_popupImage;
    TZelvarDataModule *m_dataModule = nullptr;
    std::function<void()> m_renameHandler;
};
