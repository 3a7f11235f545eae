#pragma once

#include "dbexplorer/core/DatabaseFields.h"
#include "dbexplorer/core/FilterCondition.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TCLVSpinEditXP;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// The collapsible filter panel of the database views: one library, one volume of
// it and one field condition of the filter catalogue, turned into a condition
// with bound values (GetWhere) that the hosts AND into their statements. The
// hosts bind the Apply and Reset buttons to their own actions; Enter in the
// value controls clicks Apply.
//
// Library and volume names come from the library module, suggested artist, album
// and series names from the standard module; both default to the program's
// (DatabaseGuiContext) and may be absent, leaving the lists empty.
class TFilterFrame : public QFrame {
    Q_OBJECT
public:
    explicit TFilterFrame(QWidget *parent = nullptr);
    ~TFilterFrame() override;

    // The header strip alone: the frame collapsed.
    static constexpr int CollapsedHeight = 17;

    void SetDataModules(TZelvarDataModule *library, TStandardDatabaseDataModule *standard);

    const TDatabaseFields &Catalogue() const { return m_catalogue; }
    bool IsCollapsed() const { return m_collapsed; }

    virtual void SetCollapsed(bool collapsed);
    // Empty when nothing is chosen. forFileList is for frames built on this one.
    virtual TSqlCondition GetWhere(bool forFileList) const;
    // The first entry of the library, volume and field lists; typed texts stay.
    virtual void Reset();

    // The libraries of type 0 after the entry for all of them, which is chosen.
    void FillLibraries();
    // The volumes of the chosen library, or none for all libraries.
    void LibraryComboBoxChange();
    // Shows the value controls of the chosen field's kind.
    void TypeComboBoxChange();

    // Upkeep of the lists on library and volume events; names compare without
    // regard to case, the first match counts.
    void AddLibrary(const QString &name);
    void AddVolume(const QString &name);
    void RemoveLibrary(const QString &name);
    void RemoveVolume(const QString &name);
    void RenameLibrary(const QString &oldName, const QString &newName);
    void RenameVolume(const QString &oldName, const QString &newName);

    // The controls' choice as GetWhere reads it.
    TFilterChoice Choice() const;

    QLabel *HeaderPanel;
    QToolButton *CloseFilterSpeedButton;
    QLabel *SpecCollectionLabel;
    QComboBox *LibraryComboBox;
    QLabel *VolumeLabel;
    QComboBox *VolumeComboBox;
    QLabel *Label1;
    QComboBox *TypeComboBox;
    QComboBox *OpComboBox;
    TCLVSpinEditXP *CLVSpinEditXP;
    QComboBox *ArgComboBox;
    QLineEdit *CustFilterEdit;
    QComboBox *SearchesComboBox;
    QCheckBox *ExactMatchesCheckbox;
    QPushButton *SearchCLVBitBtn;
    QPushButton *ResetCLVBitBtn;

signals:
    // The chosen library changed: the host clears its summary.
    void ClearSummaryRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setVolumeListEnabled(bool enabled);
    QString allEntryText() const;

    TDatabaseFields m_catalogue{true, false};
    QWidget *m_body = nullptr;
    TZelvarDataModule *m_library = nullptr;
    TStandardDatabaseDataModule *m_standard = nullptr;
    bool m_collapsed = false;
};
