/*
 * Lets the user choose three picture types from identical lists and writes them to the settings
 * store on OK. The constructor builds and translates the form, then loadTypes fills the lists and
 * selects the stored types, remembering them in m_opened. Execute runs the dialog modally, and
 * accept writes the choices back, falling back to m_opened for a list with nothing selected.
 * Changed() reports true once a store has succeeded.
 */
#include "DTEPicFormatsDialogBaseForm.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ViewFields.h"
#include "platform/LoggerUnit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <exception>

namespace {

// The name becomes the Qt object name, so it must be plain Latin-1. The parent owns the label.
QLabel *picFormatsLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TDTEPicFormatsDialogBaseForm::TDTEPicFormatsDialogBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("DTEPicFormatsDialogBaseForm"));
    setWindowTitle(QStringLiteral("Picture Formats"));
    ATTitlePanel->SetTitle(
        QStringLiteral("Select which picture formats that should be active in the Tag Editor"));
    ATTitlePanel->SetCaption(QStringLiteral("It is of no use to select the same type more than once."));
    resize(520, 300);

    // Rows 0 to 2 hold one label and list each, row 3 the icon and the note. Row 4 is empty and
    // takes the spare height, so the rows above stay together at the top.
    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(10);
    const auto combo = [this](const char *name) {
        auto *box = new QComboBox(ClientArea);
        box->setObjectName(QLatin1String(name));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    PicType1ComboBox = combo("PicType1ComboBox");
    PicType2ComboBox = combo("PicType2ComboBox");
    PicType3ComboBox = combo("PicType3ComboBox");
    // The three arrays run in parallel: entry i of each belongs to grid row i, so a new list needs
    // an entry in all three and a higher loop bound.
    const char *labelNames[] = {"PicType1Label", "PicType2Label", "PicType3Label"};
    const QString labelTexts[] = {QStringLiteral("Picture type &1:"), QStringLiteral("Picture type &2:"),
                                  QStringLiteral("Picture type &3:")};
    QComboBox *const boxes[] = {PicType1ComboBox, PicType2ComboBox, PicType3ComboBox};
    for (int i = 0; i < 3; ++i) {
        QLabel *label = picFormatsLabel(ClientArea, labelNames[i], labelTexts[i]);
        // The buddy makes the mnemonic work: Alt+2 on "Picture type &2:" moves the focus to the
        // second list.
        label->setBuddy(boxes[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(boxes[i], i, 1);
    }
    auto *image = new QLabel(ClientArea);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    image->setAlignment(Qt::AlignTop);
    NoteLabel =
        picFormatsLabel(ClientArea, "NoteLabel",
                        QStringLiteral("You can not use the same field more than once. Only one field "
                                       "will be saved correct if multiple fields are used."));
    NoteLabel->setWordWrap(true);
    grid->addWidget(image, 3, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(NoteLabel, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    AddOKCancelButtons(OKButton, CancelButton);

    // This runs before loadTypes, while the lists are still empty; their entries get their
    // translation separately, through GetTextDef.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    loadTypes();
}

void TDTEPicFormatsDialogBaseForm::loadTypes()
{
    // The translated names; a language file without them shows the English ones.
    const TPictureTypeList english;
    const auto engine = TTranslationEngine::Create();
    QStringList names;
    // The callback gets numbers that start at 1 while the English list starts at 0, hence number -
    // 1: text number 1 falls back to english.GetName(0).
    const TPictureFormats formats([&](const QString &category, int number) {
        return engine->GetTextDef(category, number, english.GetName(number - 1));
    });
    formats.FillStrings(names);
    // The three lists get the same names in the same order, so a list index is the picture type
    // value that is read and stored.
    QComboBox *const boxes[] = {PicType1ComboBox, PicType2ComboBox, PicType3ComboBox};
    for (QComboBox *box : boxes)
        box->addItems(names);

    // Without a store the method ends here: the lists are filled but m_opened keeps its zeros, and
    // Qt leaves the first entry of each list selected.
    TRegZelvar *store = ZvSettings();
    if (!store)
        return;
    // If a read throws, the values read before it stay and the rest remain 0; the selection below
    // then goes on with that mix.
    try {
        m_opened[0] = store->GetDynamicPic1Type();
        m_opened[1] = store->GetDynamicPic2Type();
        m_opened[2] = store->GetDynamicPic3Type();
    } catch (const std::exception &e) {
        MessageService::ShowError(QStringLiteral("The picture types cannot be read: ") +
                                  QString::fromLocal8Bit(e.what()));
    }
    // A value outside the list selects nothing instead of a wrong entry. With 20 names, a stored
    // 25 gives index -1, and accept later writes 25 back unless the user picks something.
    for (int i = 0; i < 3; ++i)
        boxes[i]->setCurrentIndex(m_opened[i] >= 0 && m_opened[i] < names.size() ? m_opened[i] : -1);
}

int TDTEPicFormatsDialogBaseForm::Execute()
{
    return exec();
}

void TDTEPicFormatsDialogBaseForm::accept()
{
    // The store is asked for again here, so the dialog can open without one; OK then reports it
    // and leaves the dialog open.
    TRegZelvar *store = ZvSettings();
    if (!store) {
        MessageService::ShowError(QStringLiteral("Picture Formats: not available yet."));
        return;
    }
    const QComboBox *const boxes[] = {PicType1ComboBox, PicType2ComboBox, PicType3ComboBox};
    int types[3];
    // An index of -1 means that the user left an unknown stored type alone, so the value from
    // m_opened is written in its place.
    for (int i = 0; i < 3; ++i)
        types[i] = boxes[i]->currentIndex() >= 0 ? boxes[i]->currentIndex() : m_opened[i];
    try {
        store->SetDynamicPic1Type(types[0]);
        store->SetDynamicPic2Type(types[1]);
        store->SetDynamicPic3Type(types[2]);
    } catch (const std::exception &e) {
        // The dialog stays open with the choice, so nothing the user picked is lost.
        MessageService::ShowError(QStringLiteral("The picture types cannot be stored: ") +
                                  QString::fromLocal8Bit(e.what()));
        return;
    }
    // Reached only when all three setters returned, and set before the dialog closes, so Changed()
    // is right as soon as exec returns.
    m_stored = true;
    TDialogBaseForm::accept();
}
