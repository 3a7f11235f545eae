#pragma once

#include "dbexplorer/core/SimpleSearch.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

// The simple search of the search sub-view: one word matched against the library's
// text columns, narrowed by a size class and a length class, with exact matches
// and a search in subtracks. Enter in the word clicks SearchCLVSpeedButton, which
// the search window gives its search action; it also binds the click on
// AdvancedModeLabel (AdvancedModeClicked).
class TDBSearchSimpleFrame : public QFrame {
    Q_OBJECT
public:
    explicit TDBSearchSimpleFrame(QWidget *parent = nullptr);

    // The controls as the statements read them.
    TSimpleSearchChoice Choice() const;
    // The files' statement; empty when there is nothing to search.
    TSqlStatement BuildSQL() const;
    // The subtracks' statement; never empty.
    TSqlStatement BuildSubtrackSQL() const;

    // Both classes back to "Don't remember".
    void ResetClasses();

    QLineEdit *SearchWordEdit;
    QToolButton *SearchCLVSpeedButton;
    QCheckBox *ExactMDFlatCheckBox;
    QCheckBox *SubtracksCLVFlatCheckBox;
    QRadioButton *SizeIgnoreCLVFlatRadioButton;
    QRadioButton *SizeSmallCLVFlatRadioButton;
    QRadioButton *SizeMediumCLVFlatRadioButton;
    QRadioButton *SizeLargeCLVFlatRadioButton;
    QRadioButton *SpecifySizeCLVFlatRadioButton;
    QComboBox *SizeComboBox;
    QSpinBox *SizeCLVFlatSpinEdit;
    QRadioButton *LengthIgnoreCLVFlatRadioButton;
    QRadioButton *LengthShortCLVFlatRadioButton;
    QRadioButton *LengthMediumCLVFlatRadioButton;
    QRadioButton *LengthLongCLVFlatRadioButton;
    QRadioButton *SpecifyLengthCLVFlatRadioButton;
    QComboBox *LengthComboBox;
    QLineEdit *LengthMaskEdit;
    QLabel *AdvancedModeLabel;

signals:
    void AdvancedModeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sizeClassChanged();
    void lengthClassChanged();
    void setEditColours(QWidget *edit, bool enabled);

    QColor m_panelColour;
};
