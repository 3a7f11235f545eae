#pragma once

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QPushButton;
class TTitlePanel;

// The common frame of the program's modal dialogs: a title panel across the top,
// the dialog's own controls in ClientArea, a line, and a row for the buttons.
// A dialog adds its widgets to ClientArea (give it a layout) and its buttons to
// ButtonLayout; it adds no behaviour of its own.
class TDialogBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogBaseForm(QWidget *owner = nullptr);

    TTitlePanel *ATTitlePanel = nullptr;
    QWidget *ClientArea = nullptr;
    QFrame *BottomBevel = nullptr;
    // Right-aligned: it starts with a stretch.
    QHBoxLayout *ButtonLayout = nullptr;

protected:
    // Appends "OK" (the default button; accepts) and "Cancel" (rejects) to the
    // button row, named OKButton and CancelButton.
    void AddOKCancelButtons(QPushButton *&ok, QPushButton *&cancel);
};
