#pragma once

#include "discs/core/CddbControlUi.h"

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;

// "Choose Disc": the candidates of a look-up, one row each.
class TCddbChooseDiscForm : public QDialog {
    Q_OBJECT
public:
    explicit TCddbChooseDiscForm(const QList<TCddbDisc> &candidates, QWidget *parent = nullptr);
    // Row of the selected disc, -1 without one.
    int SelectedIndex() const;
    // Modal; the index picked after OK, else -1.
    static int Execute(QWidget *parent, const QList<TCddbDisc> &candidates);

    QTreeWidget *DiscList = nullptr;
    QDialogButtonBox *Buttons = nullptr;
};

// "Edit Disc": the disc's own texts and its tracks' titles (and artists, on a
// compilation).
class TCddbEditDiscForm : public QDialog {
    Q_OBJECT
public:
    explicit TCddbEditDiscForm(const TCddbDisc &disc, QWidget *parent = nullptr);
    // The disc with the edits applied.
    TCddbDisc EditedDisc() const;

    QLineEdit *ArtistEdit = nullptr;
    QLineEdit *TitleEdit = nullptr;
    QLineEdit *YearEdit = nullptr;
    QLineEdit *GenreEdit = nullptr;
    QPlainTextEdit *NotesEdit = nullptr;
    QTableWidget *TrackTable = nullptr;
    QDialogButtonBox *Buttons = nullptr;

private:
    TCddbDisc m_disc;
};

// "CDDB Profile": the server asked, the submit address and the e-mail address.
// OK stays disabled until the server address is an HTTP address.
class TCddbProfileForm : public QDialog {
    Q_OBJECT
public:
    explicit TCddbProfileForm(const TCddbProfile &profile, QWidget *parent = nullptr);
    TCddbProfile Profile() const;

    QLineEdit *ServerEdit = nullptr;
    QLineEdit *SubmitEdit = nullptr;
    QLineEdit *EMailEdit = nullptr;
    QDialogButtonBox *Buttons = nullptr;

private:
    void updateOk();
};

// The dialogs above behind the CDDB client.
class TCddbWidgetUi final : public ICddbControlUi {
public:
    int ChooseDisc(QObject *parent, const QList<TCddbDisc> &candidates) override;
    bool EditDisc(QObject *parent, TCddbDisc &disc) override;
    bool EditProfile(QObject *parent, TCddbProfile &profile) override;
};
