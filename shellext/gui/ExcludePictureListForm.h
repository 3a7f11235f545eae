#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class TZvShellExtDataModule;

// "Exclude Picture List": the expressions that keep a picture file out of the
// candidates; OK stores them.
class TExcludePictureListForm : public QDialog {
    Q_OBJECT
public:
    TExcludePictureListForm(TZvShellExtDataModule &data, QWidget *owner = nullptr);

    void ListClicked();
    void ExpressionEdited(const QString &text);
    void AddClicked();
    void RemoveClicked();
    void OKClicked();

    QListWidget *ExpressionList = nullptr;
    QLineEdit *ExpressionEdit = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void updateControls();

    TZvShellExtDataModule &m_data;
};
