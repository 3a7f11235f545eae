#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// "Remove Items": asks before records are removed whether the files go from the
// database only or from the computer too. The callers remove; the dialog only asks.
// Each Ask function returns the modal result and sets databaseOnly only after OK.
class TRemoveItemsForm : public QDialog {
    Q_OBJECT
public:
    explicit TRemoveItemsForm(QWidget *owner = nullptr);

    // "Misc Strings" 67 with the count.
    static int AskForItems(int count, bool &databaseOnly);
    // "Misc Strings" 74 with the album's name.
    static int AskForAlbum(int pictureId, bool &databaseOnly);
    // "Misc Strings" 78 with the count.
    static int AskForPath(int count, bool &databaseOnly);

    QLabel *QueryLabel = nullptr;
    QRadioButton *DBOnlyRadioButton = nullptr;
    QRadioButton *FileAndDBRadioButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    static int ask(const QString &question, bool &databaseOnly);
};
