/*
 * Lets the user pick one kind of data, then fetches it through a plug-in and hands back the text.
 * Execute does the whole round: it fills the form, enables the choices the mask offers, runs the
 * dialog and, after OK, calls query, which reads the choice and the edits back from the closed but
 * still living form. RadioHandler keeps the edits in step with the checked choice. A plug-in that
 * throws gives the same empty text as one that finds nothing.
 */
#include "PluginQueryForm.h"

#include "foundation/core/MessageService.h"

#include "foundation/core/PluginManager.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ArtistInfoData.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TPluginQueryResult TPluginQueryForm::Execute(quint32 enableMask, const QString &artist, const QString &album,
                                             const QString &title, int pluginIndex)
{
    // The entry is dereferenced at once, so the index must be one for which the plug-in manager
    // has a plug-in.
    return Execute(enableMask, artist, album, title, *ZvGlobal()->GetPlugin(pluginIndex));
}

TPluginQueryResult TPluginQueryForm::Execute(quint32 enableMask, const QString &artist, const QString &album,
                                             const QString &title, const TAbstractZvPlugin &plugin)
{
    TPluginQueryForm form;
    form.ArtistEdit->setText(artist);
    form.AlbumEdit->setText(album);
    form.TitleEdit->setText(title);
    // Shifts the wanted byte down and tests it. For the mask 0x00010001, bytes 0 and 2 are 1 and
    // bytes 1 and 3 are 0, so artist picture and lyrics are offered.
    const auto offered = [enableMask](int byte) { return ((enableMask >> (8 * byte)) & 0xFF) != 0; };
    form.PTArtistRadioButton->setEnabled(offered(0));
    form.PTAlbumRadioButton->setEnabled(offered(1));
    form.PTLyricsRadioButton->setEnabled(offered(2));
    form.PTBiographyRadioButton->setEnabled(offered(3));
    // The order of this list, not that of the mask's bytes, decides the default. With 0x00010001
    // the album picture is skipped as disabled, the artist picture is checked and the loop stops
    // before lyrics. A zero mask checks nothing, and query then returns an empty text after OK.
    for (QRadioButton *choice : {form.PTAlbumRadioButton, form.PTArtistRadioButton, form.PTLyricsRadioButton,
                                 form.PTBiographyRadioButton}) {
        if (choice->isEnabled()) {
            choice->setChecked(true);
            // setChecked does not emit clicked, so the edits have to be brought in line by hand
            // here.
            form.RadioHandler();
            break;
        }
    }
    TPluginQueryResult result;
    // The result still has its default kind 2 here, which is how a cancelled dialog is told from
    // an empty find.
    if (form.exec() != QDialog::Accepted)
        return result;
    // Handles what is pending, such as the repaint of the windows behind the closed dialog, before
    // the plug-in call holds up this thread.
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set needs its restore; the guard does it on every
    // way out, after the query has finished.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    result.Kind = 1;
    result.Text = form.query(plugin);
    return result;
}

TPluginQueryForm::TPluginQueryForm(QWidget *owner) : TDialogBaseForm(owner)
{
    buildForm();
}

void TPluginQueryForm::buildForm()
{
    setObjectName(QStringLiteral("PluginQueryForm"));
    setWindowTitle(QStringLiteral("Plugin Action"));
    setModal(true);
    ATTitlePanel->SetTitle(QStringLiteral("Plugin Action"));
    ATTitlePanel->SetCaption(QStringLiteral("Choose the appropiate plugin action"));

    // Returns the edit and hands its label out through the reference. The buddy lets a shortcut
    // letter in the label's caption move the focus to the edit.
    auto edit = [this](const char *name, const char *labelName, const char *caption, QLabel *&label) {
        auto *e = new QLineEdit(ClientArea);
        e->setObjectName(QString::fromLatin1(name));
        label = new QLabel(QString::fromUtf8(caption), ClientArea);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(e);
        return e;
    };
    ArtistEdit = edit("ArtistEdit", "ArtistLabel", "Artist:", ArtistLabel);
    AlbumEdit = edit("AlbumEdit", "AlbumLabel", "Album:", AlbumLabel);
    TitleEdit = edit("TitleEdit", "TitleLabel", "Title:", TitleLabel);

    GrabGroupBox = new QGroupBox(QStringLiteral(" Grab Data "), ClientArea);
    GrabGroupBox->setObjectName(QStringLiteral("GrabGroupBox"));
    // The shared parent GrabGroupBox makes the buttons exclude one another. The handler hangs on
    // clicked, which the user's choice emits but setChecked does not.
    auto radio = [this](const char *name, const char *caption) {
        auto *r = new QRadioButton(QString::fromUtf8(caption), GrabGroupBox);
        r->setObjectName(QString::fromLatin1(name));
        connect(r, &QRadioButton::clicked, this, &TPluginQueryForm::RadioHandler);
        return r;
    };
    PTAlbumRadioButton = radio("PTAlbumRadioButton", "Album picture (Album is mandatory)");
    PTArtistRadioButton = radio("PTArtistRadioButton", "Artist picture");
    PTLyricsRadioButton = radio("PTLyricsRadioButton", "Lyrics");
    PTBiographyRadioButton = radio("PTBiographyRadioButton", "Biography");
    auto *choices = new QVBoxLayout(GrabGroupBox);
    for (QRadioButton *r :
         {PTAlbumRadioButton, PTArtistRadioButton, PTLyricsRadioButton, PTBiographyRadioButton})
        choices->addWidget(r);

    auto *fields = new QFormLayout;
    fields->addRow(ArtistLabel, ArtistEdit);
    fields->addRow(AlbumLabel, AlbumEdit);
    fields->addRow(TitleLabel, TitleEdit);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addLayout(fields);
    layout->addWidget(GrabGroupBox);
    // Takes up spare height, so the fields and the group stay together at the top when the dialog
    // grows.
    layout->addStretch(1);

    AddOKCancelButtons(OKButton, CancelButton);
    resize(400, 330);
}

void TPluginQueryForm::showEvent(QShowEvent *event)
{
    // Translation waits for the first show and runs once; the flag keeps a later show from
    // translating the texts again.
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    }
    TDialogBaseForm::showEvent(event);
}

void TPluginQueryForm::RadioHandler()
{
    // An album picture is looked up by artist and album, so that choice counts for both edits.
    const bool album = PTAlbumRadioButton->isChecked();
    const bool artist = album || PTArtistRadioButton->isChecked() || PTBiographyRadioButton->isChecked();
    const bool title = PTLyricsRadioButton->isChecked();
    for (auto [edit, label, enabled] :
         {std::tuple{ArtistEdit, ArtistLabel, artist}, std::tuple{AlbumEdit, AlbumLabel, album},
          std::tuple{TitleEdit, TitleLabel, title}}) {
        // Disabling leaves the text in place, so going from one choice to another and back loses
        // nothing typed.
        edit->setEnabled(enabled);
        label->setEnabled(enabled);
    }
}

// The folder the plug-in saves a picture it finds into, made now that one is asked for;
// empty (and said) when it cannot be made.
QString TPluginQueryForm::picturesFolder()
{
    const QString folder = ZvGlobal()->Settings().GetDownloadedPicturesPaths();
    // mkpath also succeeds when the folder is already there, so asking for a second picture is no
    // special case.
    if (QDir().mkpath(folder))
        return folder;
    MessageService::ShowError(
        QStringLiteral("The folder for downloaded pictures, %1, could not be made.").arg(folder));
    return QString();
}

QString TPluginQueryForm::query(const TAbstractZvPlugin &plugin) const
{
    const QString artist = ArtistEdit->text();
    try {
        if (PTAlbumRadioButton->isChecked() || PTArtistRadioButton->isChecked()) {
            const QString folder = picturesFolder();
            // The user has already been told by picturesFolder, so the plug-in is simply not
            // called.
            if (folder.isEmpty())
                return QString();
            return PTAlbumRadioButton->isChecked() ? plugin.GetAlbumPicture(folder, artist, AlbumEdit->text())
                                                   : plugin.GetArtistPicture(folder, artist);
        }
        if (PTLyricsRadioButton->isChecked())
            return plugin.GetLyrics(artist, TitleEdit->text());
        if (PTBiographyRadioButton->isChecked()) {
            TArtistInfoData info;
            // The artist data is parsed inside the try block as well, so an exception thrown there
            // also ends as an empty text.
            info.LoadFromText(plugin.GetArtistData(artist));
            return info.Biography;
        }
    } catch (...) {
        // A plug-in that fails has found nothing.
    }
    return QString();
}
