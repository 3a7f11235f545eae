#pragma once

#include "foundation/gui/DialogBase.h"

#include "mainwindow/gui/ToolInterfaces.h"

class QComboBox;
class QLabel;
class QPushButton;

// "Picture Formats": the three picture types the tag editor shows and edits,
// stored as Wizards\Dynamic "Pic 1 type" to "Pic 3 type". The same type may be
// chosen twice; the note on the form says what that leads to.
class TDTEPicFormatsDialogBaseForm : public TDialogBaseForm, public IToolWindow {
    Q_OBJECT
public:
    explicit TDTEPicFormatsDialogBaseForm(QWidget *owner = nullptr);

    // Shows the dialog modally; OK stores the three lists' types. The modal result.
    int Execute() override;
    bool Changed() const override { return m_stored; }

    QComboBox *PicType1ComboBox = nullptr;
    QComboBox *PicType2ComboBox = nullptr;
    QComboBox *PicType3ComboBox = nullptr;
    QLabel *NoteLabel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void accept() override;

private:
    void loadTypes();

    // The stored types when the dialog opened: a list left without a selection
    // (a stored type outside the list) keeps its value.
    int m_opened[3] = {0, 0, 0};
    bool m_stored = false;
};
