#pragma once

#include "foundation/gui/DialogBase.h"

class QAction;
class QPushButton;
class TCLVStringGrid;

// Edits a people list in a two-column grid: for the involved-people list a role
// and a person, for the musician-credits list an instrument and a musician. The
// list travels as the text the tag fields hold (PeopleListText).
class TIPLMCLToolBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    enum class TMode { InvolvedPeople, MusicianCredits };

    explicit TIPLMCLToolBaseForm(QWidget *owner = nullptr);

    // Show the editor modally over the text; on OK the text becomes the edited
    // list. The modal result.
    static int EditInvolvedPeople(QString &text, QWidget *owner = nullptr);
    static int EditMusicianCredits(QString &text, QWidget *owner = nullptr);

    // One pair of grid rows per pair of entries.
    void Load(TMode mode, const QString &text);
    // The edited list.
    QString ResultText() const;
    // Grid rows (pairs count two).
    int RowCount() const;

    TCLVStringGrid *StringGrid = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static int edit(TMode mode, QString &text, QWidget *owner);
    void add();
    void remove();
    void updateRemove();
    // The mode's two row labels.
    QString label(int pairRow) const;

    TMode m_mode = TMode::InvolvedPeople;
};
