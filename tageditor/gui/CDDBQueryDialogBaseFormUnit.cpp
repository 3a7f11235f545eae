/*
 * Builds a dialog of two radio groups and turns the checked buttons into one mode number.
 * buildForm() checks the buttons that match the stored mode, ButtonClick() enables or disables the
 * data source buttons as the user clicks, and LookupMode() reads the choice back. ChooseMode()
 * runs that whole path on a dialog that lives only for the call. All dialogs share one guarded
 * pointer behind Instance(), which refers to the dialog constructed last.
 */
#include "CDDBQueryDialogBaseFormUnit.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Does not own the dialog: the QPointer turns null by itself when the dialog goes. As a
// function-local static it is created on first use.
QPointer<TCDDBQueryDialogBaseForm> &instance()
{
    static QPointer<TCDDBQueryDialogBaseForm> dialog;
    return dialog;
}

} // namespace

TCDDBQueryDialogBaseForm::TCDDBQueryDialogBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    buildForm();
    instance() = this;
}

TCDDBQueryDialogBaseForm::~TCDDBQueryDialogBaseForm()
{
    // Only the dialog's own entry is cleared. If A is built and then B, the entry refers to B, and
    // destroying A must leave it so.
    if (instance() == this)
        instance() = nullptr;
}

TCDDBQueryDialogBaseForm *TCDDBQueryDialogBaseForm::Instance()
{
    return instance();
}

void TCDDBQueryDialogBaseForm::buildForm()
{
    setObjectName(QStringLiteral("CDDBQueryDialogBaseForm"));
    setWindowTitle(QStringLiteral("CDDB Settings"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Configure which files that should be scanned"));
    ATTitlePanel->SetCaption(QStringLiteral("Using the original Audio-CD will gice you the best matches"));

    auto group = [this](const char *name, const char *caption) {
        auto *box = new QGroupBox(QLatin1String(caption), ClientArea);
        box->setObjectName(QLatin1String(name));
        // The box paints its background: a box that promised to paint every pixel
        // (opaque paint) without doing so showed what lay beneath, black on X.
        box->setAutoFillBackground(true);
        // Passing the box to the constructor installs the layout on it; radio() relies on this
        // when it calls box->layout().
        new QVBoxLayout(box);
        // Each group is a radio group of its own.
        auto *buttons = new QButtonGroup(box);
        buttons->setExclusive(true);
        return box;
    };
    auto radio = [this](QGroupBox *box, const char *name, const char *caption) {
        auto *button = new QRadioButton(QLatin1String(caption), box);
        button->setObjectName(QLatin1String(name));
        // The button group is found as a child of the box, so the box must come from group(),
        // which creates it there.
        box->findChild<QButtonGroup *>()->addButton(button);
        box->layout()->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &TCDDBQueryDialogBaseForm::ButtonClick);
        return button;
    };
    DataGroupBox = group("DataGroupBox", "Data read method");
    MP3CLVFlatRadioButton = radio(DataGroupBox, "MP3CLVFlatRadioButton", "Read data from the selected files");
    AudioCDCLVFlatRadioButton =
        radio(DataGroupBox, "AudioCDCLVFlatRadioButton",
              "Read data from original Audio-CD (requires CD inserted in CD-ROM)");
    FilesGroupBox = group("FilesGroupBox", "Which files should be checked?");
    FilesCLVFlatRadioButton = radio(FilesGroupBox, "FilesCLVFlatRadioButton", "Get information for current file only");
    AlbumCLVFlatRadioButton =
        radio(FilesGroupBox, "AlbumCLVFlatRadioButton", "All files, since they are from the same album");

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(DataGroupBox);
    layout->addWidget(FilesGroupBox);
    layout->addStretch(1);
    AddOKCancelButtons(OKButton, CancelButton);
    resize(420, 300);

    // Album is the starting choice, and the exclusive group unchecks it when mode 2 checks Files.
    // Mode 1 gives Album with MP3, which LookupMode() reads back as 1. Without a global object the
    // mode counts as 0; a value outside 0 to 2 leaves both data source buttons unchecked.
    AlbumCLVFlatRadioButton->setChecked(true);
    const int mode = ZvGlobal() ? ZvGlobal()->Settings().GetCDDBTOCMode() : 0;
    if (mode == 0)
        AudioCDCLVFlatRadioButton->setChecked(true);
    else if (mode == 1)
        MP3CLVFlatRadioButton->setChecked(true);
    else if (mode == 2)
        FilesCLVFlatRadioButton->setChecked(true);
}

void TCDDBQueryDialogBaseForm::showEvent(QShowEvent *event)
{
    // The texts are translated once per dialog, before the base class handles its first show;
    // later shows skip it.
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    }
    TDialogBaseForm::showEvent(event);
}

void TCDDBQueryDialogBaseForm::ButtonClick()
{
    // Disabling a radio button does not uncheck it, so the data source chosen earlier is back in
    // force once Album is picked again.
    const bool allFiles = !FilesCLVFlatRadioButton->isChecked();
    MP3CLVFlatRadioButton->setEnabled(allFiles);
    AudioCDCLVFlatRadioButton->setEnabled(allFiles);
}

int TCDDBQueryDialogBaseForm::LookupMode() const
{
    // Tested first because a data source button can still be checked while Files is chosen, and
    // must not count then.
    if (FilesCLVFlatRadioButton->isChecked())
        return 2;
    // Without a checked data source the audio CD is asked, as with its button.
    return MP3CLVFlatRadioButton->isChecked() ? 1 : 0;
}

int TCDDBQueryDialogBaseForm::ChooseMode(QWidget *owner)
{
    TCDDBQueryDialogBaseForm dialog(owner);
    return dialog.exec() == QDialog::Accepted ? dialog.LookupMode() : -1;
}
