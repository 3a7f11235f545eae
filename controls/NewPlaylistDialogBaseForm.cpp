/*
 * Lets the user name a playlist, comment on it and link a picture to it, and keeps OK disabled
 * while the name is not acceptable. The constructor builds the widgets; the caller then fills in
 * the names in use and, for an existing playlist, its values. Each change of the name text runs
 * one check that sets the OK button, and both setters also run that check themselves. The texts
 * are translated at the first showing, and the results are read straight from the widgets.
 */
#include "NewPlaylistDialogBaseForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNewPlaylistDialogBaseForm::TNewPlaylistDialogBaseForm(QWidget *owner, bool keepCallerTexts)
    : TDialogBaseForm(owner), m_keepCallerTexts(keepCallerTexts)
{
    buildForm();
}

void TNewPlaylistDialogBaseForm::buildForm()
{
    setObjectName(QStringLiteral("NewPlaylistDialogBaseForm"));
    setWindowTitle(QStringLiteral("Create new Playlist"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Configure the properties for the playlist that will be created"));
    ATTitlePanel->SetCaption(QStringLiteral("Name is the only mandatory field"));
    resize(439, 279);

    auto label = [this](const char *name, const char *caption) {
        auto *l = new QLabel(QString::fromUtf8(caption), ClientArea);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", "Playlist Name:");
    PlaylistNameComboBox = new QComboBox(ClientArea);
    PlaylistNameComboBox->setObjectName(QStringLiteral("PlaylistNameComboBox"));
    PlaylistNameComboBox->setEditable(true);
    // The typed text is the name: no completion from the names in use, and Enter
    // does not add it to the list.
    PlaylistNameComboBox->setCompleter(nullptr);
    PlaylistNameComboBox->setInsertPolicy(QComboBox::NoInsert);
    PlaylistNameComboBox->setCurrentText(QString());
    // The text is still empty and the change signal not yet connected, so the check has not run so
    // far; the OK button it needs is made further down.
    Label1->setBuddy(PlaylistNameComboBox);

    Label2 = label("Label2", "Comment:");
    PlaylistCommentEdit = new QLineEdit(ClientArea);
    PlaylistCommentEdit->setObjectName(QStringLiteral("PlaylistCommentEdit"));
    Label2->setBuddy(PlaylistCommentEdit);

    Label3 = label("Label3", "Linked Picture:");
    PlaylistLinkedPictureEdit = new QLineEdit(ClientArea);
    PlaylistLinkedPictureEdit->setObjectName(QStringLiteral("PlaylistLinkedPictureEdit"));
    PlaylistLinkedPictureEdit->setReadOnly(true);
    // The field is read-only, so its background takes the button colour to show that nothing can
    // be typed there. The palette is a changed copy of the field's own, which leaves its other
    // colours as they were.
    QPalette face = PlaylistLinkedPictureEdit->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    PlaylistLinkedPictureEdit->setPalette(face);
    BrowseButton = new QPushButton(QStringLiteral("Browse..."), ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    // Enter belongs to OK wherever the focus is.
    BrowseButton->setAutoDefault(false);

    // Two columns: labels and full-width fields span both, and row 5 shares its space between the
    // picture field and its button. Column 0 takes the spare width, and the empty row 6 the spare
    // height, so the fields stay together at the top.
    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 8);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(PlaylistNameComboBox, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(PlaylistCommentEdit, 3, 0, 1, 2);
    grid->addWidget(Label3, 4, 0, 1, 2);
    grid->addWidget(PlaylistLinkedPictureEdit, 5, 0);
    grid->addWidget(BrowseButton, 5, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(6, 1);

    AddOKCancelButtons(OKButton, CancelButton);
    // A new playlist starts without a name, so OK starts disabled.
    OKButton->setEnabled(false);

    // One file dialog lives as long as the form and serves each press of the browse button.
    OpenDialog = new QFileDialog(this, QStringLiteral("Select a picture"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setDefaultSuffix(QStringLiteral("jpg"));
    OpenDialog->setNameFilters(
        {QStringLiteral("All pictures (*.jpg *.jpe *.jpeg *.png *.bmp *.psd *.ico)"),
         QStringLiteral("JPEG pictures (*.jpg *.jpe *.jpeg)"), QStringLiteral("PNG pictures (*.png)"),
         QStringLiteral("BMP pictures (*.bmp)"), QStringLiteral("Photoshop pictures (*.psd)"),
         QStringLiteral("Icons (*.ico)")});

    // Connected only now because the handler uses OKButton, which is null until AddOKCancelButtons
    // has run.
    connect(PlaylistNameComboBox, &QComboBox::editTextChanged, this,
            &TNewPlaylistDialogBaseForm::PlaylistNameComboBoxChange);
    connect(BrowseButton, &QPushButton::clicked, this, &TNewPlaylistDialogBaseForm::BrowseButtonClick);
    PlaylistNameComboBox->setFocus();
}

void TNewPlaylistDialogBaseForm::SetPlaylistNames(const QStringList &names)
{
    // Clearing and refilling the list changes the edit text, so what the user typed is set aside
    // first and put back at the end.
    const QString typed = PlaylistNameComboBox->currentText();
    PlaylistNameComboBox->clear();
    PlaylistNameComboBox->addItems(names);
    // The first item would otherwise become the text.
    PlaylistNameComboBox->setCurrentIndex(-1);
    PlaylistNameComboBox->setEditText(typed);
    // The signals during the refill judged passing texts against a list that was still changing.
    // This call judges the final text against the full list: with "Rock" typed and "rock" among
    // the names, OK ends up disabled.
    PlaylistNameComboBoxChange(typed);
}

void TNewPlaylistDialogBaseForm::SetEditMode(const QString &name, const QString &comment,
                                             const QString &picture)
{
    // Set before the name, because setEditText can run the check at once, and without edit mode
    // the playlist's own name would be refused as already in use.
    m_editMode = true;
    PlaylistNameComboBox->setEditText(name);
    PlaylistCommentEdit->setText(comment);
    PlaylistLinkedPictureEdit->setText(picture);
    // Setting a text equal to the present one sends no signal, so the check is also run directly.
    PlaylistNameComboBoxChange(name);
}

QString TNewPlaylistDialogBaseForm::PlaylistName() const
{
    return PlaylistNameComboBox->currentText();
}

QString TNewPlaylistDialogBaseForm::PlaylistComment() const
{
    return PlaylistCommentEdit->text();
}

QString TNewPlaylistDialogBaseForm::PlaylistPicture() const
{
    return PlaylistLinkedPictureEdit->text();
}

void TNewPlaylistDialogBaseForm::showEvent(QShowEvent *event)
{
    // Translation happens once, at the first showing; later showings keep the texts as they are
    // then.
    if (!m_translated) {
        m_translated = true;
        // Read before the translation, which may replace them, and put back afterwards when the
        // caller's texts have to stay.
        const QString caption = windowTitle();
        const QString title = ATTitlePanel->Title();
        const QString text = ATTitlePanel->Caption();
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        if (m_keepCallerTexts) {
            setWindowTitle(caption);
            ATTitlePanel->SetTitle(title);
            ATTitlePanel->SetCaption(text);
        }
    }
    TDialogBaseForm::showEvent(event);
    PlaylistNameComboBox->setFocus();
}

void TNewPlaylistDialogBaseForm::PlaylistNameComboBoxChange(const QString &text)
{
    // Only an empty name is refused here; a match in the list does not matter, since the playlist
    // being edited may be listed itself.
    if (m_editMode) {
        OKButton->setEnabled(!text.isEmpty());
        return;
    }
    // findText without MatchCaseSensitive compares without regard to case.
    OKButton->setEnabled(!text.isEmpty() && PlaylistNameComboBox->findText(text, Qt::MatchFixedString) < 0);
}

void TNewPlaylistDialogBaseForm::BrowseButtonClick()
{
    // Browsing starts in the folder of the picture already linked. With none linked, the dialog
    // stays in the folder it is in.
    const QString current = PlaylistLinkedPictureEdit->text();
    if (!current.isEmpty())
        OpenDialog->setDirectory(QFileInfo(current).absolutePath());
    // Cancel leaves the earlier picture in place.
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty selection, where at(0) would need an element to
    // be there.
    const QString file = OpenDialog->selectedFiles().value(0);
    if (!file.isEmpty())
        PlaylistLinkedPictureEdit->setText(QFileInfo(file).absoluteFilePath());
}
