/*
 * Edits the description, time stamp and picture path of one linked image. A chosen file goes from
 * ChoosePicture through RelativeForm or FullForm into the picture field, and each text change runs
 * updateOK, which allows OK once description and picture are filled. The caller sets BaseFile
 * before the dialog runs, because both path forms are worked out from its folder, and reads the
 * values back through the getters after OK.
 */
#include "LinkedImageToolBaseFormUnit.h"

#include "foundation/core/PathHelpers.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Holds the dialog built last. The constructor sets it and the destructor clears it.
TLinkedImageToolBaseForm *g_linkedImageForm = nullptr;

QString linkedImageFolderOf(const QString &baseFile)
{
    // For "/music/a/song.mp3" this gives "/music/a", without a slash at the end.
    return QFileInfo(baseFile).absolutePath();
}

} // namespace

TLinkedImageToolBaseForm::TLinkedImageToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    g_linkedImageForm = this;
    setObjectName(QStringLiteral("LinkedImageToolBaseForm"));
    setWindowTitle(QStringLiteral("Linked Image"));
    ATTitlePanel->SetTitle(QStringLiteral("Linked Image"));
    ATTitlePanel->SetCaption(QStringLiteral("Select the image that you would like to link to"));

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 12, 12, 4);
    DescriptionLabel = new QLabel(QStringLiteral("&Description:"), ClientArea);
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    ComboDescription = new QComboBox(ClientArea);
    ComboDescription->setObjectName(QStringLiteral("ComboDescription"));
    ComboDescription->setEditable(true);
    DescriptionLabel->setBuddy(ComboDescription);

    TimeStampLabel = new QLabel(QStringLiteral("&Time Stamp:"), ClientArea);
    TimeStampLabel->setObjectName(QStringLiteral("TimeStampLabel"));
    maskeditTimeStamp = new QLineEdit(ClientArea);
    maskeditTimeStamp->setObjectName(QStringLiteral("maskeditTimeStamp"));
    // Empty positions show as 0, so an empty stamp reads "00:00".
    maskeditTimeStamp->setInputMask(QStringLiteral("99:99;0"));
    maskeditTimeStamp->setMaximumWidth(60);
    TimeStampLabel->setBuddy(maskeditTimeStamp);

    PictureLabel = new QLabel(QStringLiteral("&Picture:"), ClientArea);
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    editPicture = new QLineEdit(ClientArea);
    editPicture->setObjectName(QStringLiteral("editPicture"));
    PictureLabel->setBuddy(editPicture);
    BrowseButton = new QToolButton(ClientArea);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setText(QStringLiteral("..."));

    UseRelativePathsCheckBox = new QCheckBox(QStringLiteral("&Use Relative Paths"), ClientArea);
    UseRelativePathsCheckBox->setObjectName(QStringLiteral("UseRelativePathsCheckBox"));

    grid->addWidget(DescriptionLabel, 0, 0);
    grid->addWidget(ComboDescription, 0, 1, 1, 2);
    grid->addWidget(TimeStampLabel, 1, 0);
    grid->addWidget(maskeditTimeStamp, 1, 1, Qt::AlignLeft);
    grid->addWidget(PictureLabel, 2, 0);
    grid->addWidget(editPicture, 2, 1);
    grid->addWidget(BrowseButton, 2, 2);
    grid->addWidget(UseRelativePathsCheckBox, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    AddOKCancelButtons(OKButton, CancelButton);
    // Both required fields start empty; the text signals connected below let updateOK enable the
    // button.
    OKButton->setEnabled(false);
    resize(440, 250);

    // Kept in a replaceable function so that Browse does not depend on a real file dialog. Cancel
    // gives an empty string.
    ChoosePicture = [](QWidget *parent, const QString &title) {
        return QFileDialog::getOpenFileName(
            parent, title, QString(),
            QStringLiteral("Pictures (*.jpg *.jpeg *.png *.gif *.bmp);;All Files (*)"));
    };

    connect(ComboDescription, &QComboBox::editTextChanged, this, &TLinkedImageToolBaseForm::updateOK);
    connect(editPicture, &QLineEdit::textChanged, this, &TLinkedImageToolBaseForm::updateOK);
    connect(BrowseButton, &QToolButton::clicked, this, &TLinkedImageToolBaseForm::Browse);
    // The clicked signal comes from the user and not from setChecked(), so SetUseRelativePaths can
    // set the box without rewriting the path.
    connect(UseRelativePathsCheckBox, &QCheckBox::clicked, this,
            &TLinkedImageToolBaseForm::RelativePathsClicked);
}

TLinkedImageToolBaseForm::~TLinkedImageToolBaseForm()
{
    // A newer dialog may have taken over the pointer, and destroying an older one must not clear
    // it.
    if (g_linkedImageForm == this)
        g_linkedImageForm = nullptr;
}

TLinkedImageToolBaseForm *TLinkedImageToolBaseForm::Instance()
{
    return g_linkedImageForm;
}

void TLinkedImageToolBaseForm::showEvent(QShowEvent *event)
{
    // The window can be shown more than once, but its texts are translated before the first
    // showing only.
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    }
    TDialogBaseForm::showEvent(event);
}

QString TLinkedImageToolBaseForm::Description() const
{
    return ComboDescription->currentText();
}

void TLinkedImageToolBaseForm::SetDescription(const QString &text)
{
    ComboDescription->setEditText(text);
    updateOK();
}

QString TLinkedImageToolBaseForm::Picture() const
{
    return editPicture->text();
}

void TLinkedImageToolBaseForm::SetPicture(const QString &path)
{
    editPicture->setText(path);
    updateOK();
}

QString TLinkedImageToolBaseForm::TimeStamp() const
{
    // The shown text: blanks are the mask's zeros.
    return maskeditTimeStamp->displayText();
}

void TLinkedImageToolBaseForm::SetTimeStamp(const QString &stamp)
{
    maskeditTimeStamp->setText(stamp);
}

bool TLinkedImageToolBaseForm::UseRelativePaths() const
{
    return UseRelativePathsCheckBox->isChecked();
}

void TLinkedImageToolBaseForm::SetUseRelativePaths(bool on)
{
    UseRelativePathsCheckBox->setChecked(on);
}

QString TLinkedImageToolBaseForm::RelativeForm(const QString &path, const QString &baseFile)
{
    // The path may already be relative, so it is made full first. Applying this form to its own
    // result therefore starts from the same file.
    const QString full = FullForm(path, baseFile);
    // Without a base file there is no folder to be relative to.
    if (baseFile.isEmpty())
        return full;
    return PathHelpers::RelativeOnSameMount(full, linkedImageFolderOf(baseFile));
}

QString TLinkedImageToolBaseForm::FullForm(const QString &path, const QString &baseFile)
{
    // Tags written elsewhere may carry "\".
    QString own = path;
    own.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty path, an absolute one, or any path without a base file is returned with just its
    // slashes changed.
    if (own.isEmpty() || own.startsWith(QLatin1Char('/')) || baseFile.isEmpty())
        return own;
    // With base "/music/a/song.mp3", "../art/c.jpg" becomes "/music/a/../art/c.jpg", which
    // cleanPath shortens to "/music/art/c.jpg".
    return QDir::cleanPath(linkedImageFolderOf(baseFile) + QLatin1Char('/') + own);
}

void TLinkedImageToolBaseForm::Browse()
{
    // Calling an empty std::function would throw, so a missing chooser counts as Cancel.
    const QString chosen =
        ChoosePicture ? ChoosePicture(this, QStringLiteral("Add Lyrics 3 attached picture")) : QString();
    if (chosen.isEmpty())
        return;
    // SetPicture takes the text as it is, so the check box has to be applied here.
    SetPicture(UseRelativePaths() ? RelativeForm(chosen, BaseFile) : FullForm(chosen, BaseFile));
}

void TLinkedImageToolBaseForm::RelativePathsClicked()
{
    if (Picture().isEmpty())
        return;
    // The box already has its new state when the click arrives, so the path is rewritten to match
    // what is now ticked.
    SetPicture(UseRelativePaths() ? RelativeForm(Picture(), BaseFile) : FullForm(Picture(), BaseFile));
}

void TLinkedImageToolBaseForm::updateOK()
{
    // The time stamp plays no part, since it is optional. The result depends on the current texts
    // alone, so repeated calls do no harm.
    OKButton->setEnabled(!Description().isEmpty() && !Picture().isEmpty());
}
