#pragma once

#include <QFrame>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFECaptionPanel;

// The quick-filter bar at the top of every main view. It only offers the field,
// the expression and the buttons; the views do the filtering.
class TQuickFilterFrame : public QFrame {
    Q_OBJECT
public:
    explicit TQuickFilterFrame(QWidget *parent = nullptr);

    // The surrounding view's toggle, run by the caption's close button.
    void SetCloseAction(QAction *action);

    TFECaptionPanel *QuickSearchFECaptionPanel;
    QLabel *FieldLabel;
    QComboBox *FieldComboBox;
    QLabel *ExpressionLabel;
    QLineEdit *FieldFilterEdit;
    QCheckBox *ExactWithCLVFlatCheckBox;
    QPushButton *ApplyButton;
    QPushButton *ResetButton;
};
