#pragma once

#include "tools/core/RenameRun.h"

#include "foundation/gui/AbstractWizard.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class TToolFileList;
struct TFRW_Template;

// What the rename wizard's pages ask of their wizard.
class IFileRenameWizardForm {
public:
    virtual ~IFileRenameWizardForm() = default;
    virtual TToolFileList &GetFiles() = 0;
    // 1 new, 2 modify, 3 use the chosen template.
    virtual quint8 GetMode() const = 0;
};

// The rename wizard's last page: old and new name of every file in pairs of rows
// (the proposal, editable, then the old name in grey), the action of each, and
// the run on Finish.
class TFilerenameWizardPreviewFrame : public TAbstractWizardPageFrame, public IWizardNextCheck {
    Q_OBJECT
public:
    explicit TFilerenameWizardPreviewFrame(QWidget *wizard);

    int GetPreviousPageIndex() override;
    int GetNextPageIndex() override { return FinishPage; }
    // While " Move file to another Volume" is checked, only with a volume.
    bool CanEnableNext() override;

    void SetInPlace(bool value) { m_inPlace = value; }
    bool InPlace() const { return m_inPlace; }
    void BuildPreview(const TFRW_Template &t, bool excludeEmpty, bool padNumbers, bool deleteIllegalChars,
                      bool moveFiles);
    // Renames under the progress window; a log of the failures is shown.
    void RunRename();
    void SelectVolume(int id);
    void DisableMoveToVolume();
    int Volume() const { return m_volume; }
    // The run moves the files (true) or copies them (false).
    bool MoveFiles() const { return m_moveFiles; }

    const QList<TRenameProposal> &Proposals() const { return m_proposals; }
    // Action of one proposal (1 rename, 2 leave).
    void SetAction(int proposal, quint8 action);
    void ApplyToAll();

    QTreeView *PreviewList = nullptr;
    QStandardItemModel *Model = nullptr;
    QGroupBox *ActionGroup = nullptr;
    QComboBox *ActionComboBox = nullptr;
    QPushButton *ApplyToAllButton = nullptr;
    QGroupBox *VolumeGroup = nullptr;
    QCheckBox *MoveToVolumeCheckBox = nullptr;
    QLabel *VolumeLabel = nullptr;
    QLabel *VolumeNameLabel = nullptr;
    QPushButton *SelectVolumeButton = nullptr;

private:
    IFileRenameWizardForm *form() const;
    int selectedProposal() const;
    void selectionChanged();
    void moveToVolumeToggled();
    void selectVolumeClicked();
    void fillRows();
    QString actionText(quint8 action) const;
    // A copy run started from the library: every copy made gets a library row of
    // its own, on volume, or (-1) on its original's volume.
    void addCopiesToLibrary(const TToolFileList &files, int volume);

    QList<TRenameProposal> m_proposals;
    bool m_inPlace = true;
    bool m_moveFiles = false;
    int m_volume = -1;
    bool m_filling = false;
};
