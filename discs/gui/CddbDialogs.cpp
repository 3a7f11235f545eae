/*
 * Builds the modal dialogs for a CDDB lookup and hands their results back to the calling client.
 * Each form copies its input into widgets in its constructor and, once accepted, is read back
 * through a const getter, so a cancelled dialog never touches the caller's data. TCddbWidgetUi is
 * the entry point: it runs a form on the stack, then returns an index or overwrites the caller's
 * disc or profile. The helpers at the top give the forms the same named edits and OK/Cancel
 * wiring.
 */
#include "CddbDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The edit is owned by its parent widget, so callers keep a plain pointer and never delete it. The
// name is read as Latin-1 and becomes the object name by which the widget can be found.
QLineEdit *cddbLineEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Wires both buttons to the dialog's own accept and reject, so exec() reports which one was
// pressed. The forms fetch the OK button from the returned box to enable or disable it.
QDialogButtonBox *cddbButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

bool isHttpAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// ---- choose disc

TCddbChooseDiscForm::TCddbChooseDiscForm(const QList<TCddbDisc> &candidates, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CddbChooseDiscForm"));
    setWindowTitle(QStringLiteral("Choose Disc"));
    auto *layout = new QVBoxLayout(this);
    auto *label =
        new QLabel(QStringLiteral("The CDDB server knows several discs with this table of contents. "
                                  "Pick the one in the drive:"),
                   this);
    label->setWordWrap(true);
    layout->addWidget(label);
    DiscList = new QTreeWidget(this);
    DiscList->setObjectName(QStringLiteral("DiscList"));
    DiscList->setRootIsDecorated(false);
    DiscList->setHeaderLabels({QStringLiteral("Artist"), QStringLiteral("Title"), QStringLiteral("Category"),
                               QStringLiteral("Disc ID")});
    // Rows are added in candidate order and the tree is not sorted, which is what lets
    // SelectedIndex() return a row number as an index into candidates. Turning on sorting would
    // break that match.
    for (const TCddbDisc &disc : candidates)
        new QTreeWidgetItem(DiscList, {disc.Artist, disc.Title, disc.Category, disc.DiscId});
    for (int column = 0; column < 4; ++column)
        DiscList->resizeColumnToContents(column);
    layout->addWidget(DiscList);
    Buttons = cddbButtons(this);
    layout->addWidget(Buttons);
    auto updateOk = [this] { Buttons->button(QDialogButtonBox::Ok)->setEnabled(SelectedIndex() >= 0); };
    connect(DiscList, &QTreeWidget::itemSelectionChanged, this, updateOk);
    connect(DiscList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    // Preselects the first candidate so that OK works at once. With no candidates nothing is
    // selected, and the direct updateOk() call below disables OK, since no selection signal
    // arrives in that case.
    if (DiscList->topLevelItemCount() > 0)
        DiscList->setCurrentItem(DiscList->topLevelItem(0));
    updateOk();
    resize(560, 260);
}

// Returns -1 when nothing is selected.
int TCddbChooseDiscForm::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = DiscList->selectedItems();
    return selected.isEmpty() ? -1 : DiscList->indexOfTopLevelItem(selected.first());
}

// Gives the index of the chosen disc in candidates, or -1 on cancel, so callers must test for a
// negative value before indexing.
int TCddbChooseDiscForm::Execute(QWidget *parent, const QList<TCddbDisc> &candidates)
{
    TCddbChooseDiscForm dialog(candidates, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedIndex() : -1;
}

// ---- edit disc

TCddbEditDiscForm::TCddbEditDiscForm(const TCddbDisc &disc, QWidget *parent) : QDialog(parent), m_disc(disc)
{
    setObjectName(QStringLiteral("CddbEditDiscForm"));
    setWindowTitle(QStringLiteral("Edit Disc"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ArtistEdit = cddbLineEdit(this, "ArtistEdit", disc.Artist);
    TitleEdit = cddbLineEdit(this, "TitleEdit", disc.Title);
    YearEdit = cddbLineEdit(this, "YearEdit", disc.Year);
    GenreEdit = cddbLineEdit(this, "GenreEdit", disc.GenreId);
    NotesEdit = new QPlainTextEdit(disc.Notes, this);
    NotesEdit->setObjectName(QStringLiteral("NotesEdit"));
    NotesEdit->setMaximumHeight(80);
    form->addRow(QStringLiteral("&Artist:"), ArtistEdit);
    form->addRow(QStringLiteral("&Title:"), TitleEdit);
    form->addRow(QStringLiteral("&Year:"), YearEdit);
    form->addRow(QStringLiteral("&Genre:"), GenreEdit);
    form->addRow(QStringLiteral("&Notes:"), NotesEdit);
    layout->addLayout(form);
    // One row per track, in track order; EditedDisc() relies on row n holding track n.
    TrackTable = new QTableWidget(int(disc.Tracks.size()), 2, this);
    TrackTable->setObjectName(QStringLiteral("TrackTable"));
    TrackTable->setHorizontalHeaderLabels({QStringLiteral("Artist"), QStringLiteral("Title")});
    TrackTable->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < disc.Tracks.size(); ++row) {
        TrackTable->setItem(row, 0, new QTableWidgetItem(disc.Tracks[row].Artist));
        TrackTable->setItem(row, 1, new QTableWidgetItem(disc.Tracks[row].Title));
    }
    layout->addWidget(TrackTable);
    Buttons = cddbButtons(this);
    layout->addWidget(Buttons);
    resize(520, 480);
}

// Starts from the copy taken at construction, so fields the form does not show, such as the disc
// id and category, come through unchanged.
TCddbDisc TCddbEditDiscForm::EditedDisc() const
{
    TCddbDisc disc = m_disc;
    disc.Artist = ArtistEdit->text().trimmed();
    disc.Title = TitleEdit->text().trimmed();
    disc.Year = YearEdit->text().trimmed();
    disc.GenreId = GenreEdit->text().trimmed();
    disc.Notes = NotesEdit->toPlainText();
    bool anyTrackArtist = false;
    for (int row = 0; row < disc.Tracks.size(); ++row) {
        TCddbTrack &track = disc.Tracks[row];
        // QTableWidget returns null for a cell without an item, which is read as empty text.
        const QString artist =
            TrackTable->item(row, 0) ? TrackTable->item(row, 0)->text().trimmed() : QString();
        track.Artist = artist;
        track.Title = TrackTable->item(row, 1) ? TrackTable->item(row, 1)->text().trimmed() : QString();
        // The form has no year or genre per track, so each track takes the disc's values,
        // replacing any it had.
        track.Year = disc.Year;
        track.GenreId = disc.GenreId;
        anyTrackArtist = anyTrackArtist || !artist.isEmpty();
    }
    // The flag can be switched on here but not off: one non-empty track artist sets it, while
    // clearing every track artist leaves a disc that was already a compilation as one.
    disc.Compilation = m_disc.Compilation || anyTrackArtist;
    return disc;
}

// ---- profile

TCddbProfileForm::TCddbProfileForm(const TCddbProfile &profile, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CddbProfileForm"));
    setWindowTitle(QStringLiteral("CDDB Profile"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ServerEdit = cddbLineEdit(this, "ServerEdit", profile.ServerAddress);
    ServerEdit->setPlaceholderText(QStringLiteral("http://server/~cddb/cddb.cgi"));
    SubmitEdit = cddbLineEdit(this, "SubmitEdit", profile.SubmitAddress);
    SubmitEdit->setPlaceholderText(QStringLiteral("http://server/~cddb/submit.cgi"));
    EMailEdit = cddbLineEdit(this, "EMailEdit", profile.EMail);
    form->addRow(QStringLiteral("&Server address:"), ServerEdit);
    form->addRow(QStringLiteral("S&ubmit address:"), SubmitEdit);
    form->addRow(QStringLiteral("&E-mail:"), EMailEdit);
    layout->addLayout(form);
    Buttons = cddbButtons(this);
    layout->addWidget(Buttons);
    connect(ServerEdit, &QLineEdit::textChanged, this, &TCddbProfileForm::updateOk);
    connect(SubmitEdit, &QLineEdit::textChanged, this, &TCddbProfileForm::updateOk);
    // The texts were set before the signals were connected, so the initial OK state has to be
    // worked out by hand.
    updateOk();
    resize(460, 160);
}

TCddbProfile TCddbProfileForm::Profile() const
{
    // The values are matched by position, so their order must follow the field order of
    // TCddbProfile.
    return {ServerEdit->text().trimmed(), SubmitEdit->text().trimmed(), EMailEdit->text().trimmed()};
}

// The server address is required and the submit address optional: a blank one passes, but
// "server/submit.cgi" disables OK even beside a good server address. The e-mail is not checked.
void TCddbProfileForm::updateOk()
{
    const bool submitOk = SubmitEdit->text().trimmed().isEmpty() || isHttpAddress(SubmitEdit->text());
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(isHttpAddress(ServerEdit->text()) && submitOk);
}

// ---- the client's dialogs

int TCddbWidgetUi::ChooseDisc(QObject *parent, const QList<TCddbDisc> &candidates)
{
    // The cast yields null when parent is null or not a widget; the dialog then opens without a
    // parent.
    return TCddbChooseDiscForm::Execute(qobject_cast<QWidget *>(parent), candidates);
}

// Returns true only if the user pressed OK and changed something; otherwise disc is left as it
// was.
bool TCddbWidgetUi::EditDisc(QObject *parent, TCddbDisc &disc)
{
    TCddbEditDiscForm dialog(disc, qobject_cast<QWidget *>(parent));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TCddbDisc edited = dialog.EditedDisc();
    // Compares just what the form lets the user edit. Track years and genres are left out because
    // EditedDisc() derives them from the disc, so pressing OK on an untouched form does not count
    // as an edit merely because they differed.
    const auto same = [](const TCddbDisc &a, const TCddbDisc &b) {
        if (a.Artist != b.Artist || a.Title != b.Title || a.Year != b.Year || a.GenreId != b.GenreId ||
            a.Notes != b.Notes || a.Tracks.size() != b.Tracks.size())
            return false;
        for (int n = 0; n < a.Tracks.size(); ++n) {
            if (a.Tracks[n].Artist != b.Tracks[n].Artist || a.Tracks[n].Title != b.Tracks[n].Title)
                return false;
        }
        return true;
    };
    if (same(edited, disc))
        return false;
    disc = edited;
    return true;
}

// Unlike EditDisc(), this returns true for every OK, even if nothing was changed.
bool TCddbWidgetUi::EditProfile(QObject *parent, TCddbProfile &profile)
{
    TCddbProfileForm dialog(profile, qobject_cast<QWidget *>(parent));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    profile = dialog.Profile();
    return true;
}
