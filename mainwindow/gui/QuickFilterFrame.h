#pragma once

#include <QFrame>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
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
    // Narrower than one row with room to type an expression, the check box and
    // the buttons go to a second row.
    bool IsTwoRows() const { return m_twoRows; }
    static constexpr int MinimumExpressionWidth = 150;

    TFECaptionPanel *QuickSearchFECaptionPanel;
    QLabel *FieldLabel;
    QComboBox *FieldComboBox;
    QLabel *ExpressionLabel;
    QLineEdit *FieldFilterEdit;
    QCheckBox *ExactWithCLVFlatCheckBox;
    QPushButton *ApplyButton;
    QPushButton *ResetButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrangeRows(int width);

    QHBoxLayout *m_firstRow = nullptr;
    QHBoxLayout *m_secondRow = nullptr;
    bool m_twoRows = false;
};
