/*
 * Lets the user decide whether the files of one album name go to a new album or to one of the
 * candidate albums. EditAlbumAction shows the dialog modally and copies the choice back through
 * Item on acceptance. The constructor fills the controls from the item, and from then on the combo
 * boxes' signals lead to updateButtons, which decides what is enabled. A destination is an index
 * shared by the candidate texts and ids, so both lists need the same order.
 */
#include "AlbumActionPropertiesForm.h"
#include "AlbumDialogSupport.h"
#include "ViewAlbumContentsForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TAlbumActionPropertiesForm::TAlbumActionPropertiesForm(QWidget *owner, const TAlbumChangeActionItem &item,
                                                       const QStringList &candidateTexts,
                                                       const TIntegerList &candidateIds)
    : TDialogBaseForm(owner), m_item(item), m_candidateIds(candidateIds)
{
    setObjectName(QStringLiteral("AlbumActionPropertiesForm"));
    setWindowTitle(QStringLiteral("Change Properties"));
    resize(460, 250);
    ATTitlePanel->SetTitle(QStringLiteral("Change Properties"));
    ATTitlePanel->SetCaption(QStringLiteral("Choose where the files of this album name go"));

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(8, 8, 8, 8);
    auto *albumCaption = new QLabel(QStringLiteral("Album name:"), ClientArea);
    albumCaption->setObjectName(QStringLiteral("AlbumCaptionLabel"));
    DifferingAlbumLabel = AlbumDialogs::ValueLabel(ClientArea, "DifferingAlbumLabel");
    DifferingAlbumLabel->setText(item.Album);
    auto *actionCaption = new QLabel(QStringLiteral("&Action:"), ClientArea);
    actionCaption->setObjectName(QStringLiteral("ActionLabel"));
    ActionComboBox = new QComboBox(ClientArea);
    ActionComboBox->setObjectName(QStringLiteral("ActionComboBox"));
    actionCaption->setBuddy(ActionComboBox);
    DestinationLabel = new QLabel(QStringLiteral("&Destination album:"), ClientArea);
    DestinationLabel->setObjectName(QStringLiteral("DestinationLabel"));
    DestinationAlbumComboBox = new QComboBox(ClientArea);
    DestinationAlbumComboBox->setObjectName(QStringLiteral("DestinationAlbumComboBox"));
    DestinationLabel->setBuddy(DestinationAlbumComboBox);
    DetailsButton = new QPushButton(QStringLiteral("De&tails..."), ClientArea);
    DetailsButton->setObjectName(QStringLiteral("DetailsButton"));
    grid->addWidget(albumCaption, 0, 0);
    grid->addWidget(DifferingAlbumLabel, 0, 1, 1, 2);
    grid->addWidget(actionCaption, 1, 0);
    grid->addWidget(ActionComboBox, 1, 1, 1, 2);
    grid->addWidget(DestinationLabel, 2, 0);
    grid->addWidget(DestinationAlbumComboBox, 2, 1);
    grid->addWidget(DetailsButton, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    OKButton = AlbumDialogs::AddOKButton(this, ButtonLayout);
    CancelButton = AlbumDialogs::AddCancelButton(this, ButtonLayout);

    const auto engine = TTranslationEngine::Create();
    // The combo boxes are filled after this call, so the form translation meets no album names in
    // them.
    FormTranslation::TranslateForm(*engine, this);
    // The row order carries meaning: index 0 is read as NewAlbum and index 1 as ExistingAlbum by
    // the other methods.
    ActionComboBox->addItem(engine->GetTextDef(QStringLiteral("AlbumHandling"), 1, QString()));
    ActionComboBox->addItem(engine->GetTextDef(QStringLiteral("AlbumHandling"), 2, QString()));
    DestinationAlbumComboBox->addItems(candidateTexts);
    ActionComboBox->setCurrentIndex(item.Action == TSplitStorageItem::ExistingAlbum ? 1 : 0);
    // An index past the end becomes -1, no selection: with 3 candidates a Destination of 3 selects
    // nothing, and OK starts disabled if the action is ExistingAlbum.
    DestinationAlbumComboBox->setCurrentIndex(item.Destination < candidateTexts.size() ? item.Destination
                                                                                       : -1);

    // Connected after the first values are set, so setting them calls no slot; the one
    // updateButtons call below brings the buttons in line.
    connect(ActionComboBox, &QComboBox::currentIndexChanged, this,
            &TAlbumActionPropertiesForm::actionChanged);
    connect(DestinationAlbumComboBox, &QComboBox::currentIndexChanged, this,
            &TAlbumActionPropertiesForm::updateButtons);
    connect(DetailsButton, &QPushButton::clicked, this, &TAlbumActionPropertiesForm::showDetails);
    updateButtons();
}

TAlbumChangeActionItem TAlbumActionPropertiesForm::Item() const
{
    // Starting from the stored item keeps the fields this dialog does not edit. Destination is
    // written for NewAlbum too, and is -1 when nothing is selected.
    TAlbumChangeActionItem item = m_item;
    item.Action =
        ActionComboBox->currentIndex() == 1 ? TSplitStorageItem::ExistingAlbum : TSplitStorageItem::NewAlbum;
    item.Destination = DestinationAlbumComboBox->currentIndex();
    return item;
}

void TAlbumActionPropertiesForm::actionChanged()
{
    // Choosing an existing album without a destination picks the first candidate, so OK can be
    // used at once. With no candidates the index stays -1 and updateButtons turns OK off.
    if (ActionComboBox->currentIndex() == 1 && DestinationAlbumComboBox->currentIndex() < 0 &&
        DestinationAlbumComboBox->count() > 0)
        DestinationAlbumComboBox->setCurrentIndex(0);
    updateButtons();
}

void TAlbumActionPropertiesForm::updateButtons()
{
    const bool existing = ActionComboBox->currentIndex() == 1;
    const bool hasDestination = DestinationAlbumComboBox->currentIndex() >= 0;
    DestinationLabel->setEnabled(existing);
    DestinationAlbumComboBox->setEnabled(existing);
    OKButton->setEnabled(!existing || hasDestination);
    // Details follows the selection alone, so a candidate's contents can be viewed even while the
    // action is a new album and the combo box is disabled.
    DetailsButton->setEnabled(hasDestination);
}

void TAlbumActionPropertiesForm::showDetails()
{
    const int index = DestinationAlbumComboBox->currentIndex();
    // The row number comes from the texts, so it is checked against the ids too; a shorter id list
    // would otherwise be read past its end.
    if (index >= 0 && index < m_candidateIds.Count())
        TViewAlbumContentsForm::ShowAlbumContents(m_candidateIds[index]);
}

int TAlbumActionPropertiesForm::EditAlbumAction(TAlbumChangeActionItem &item,
                                                const QStringList &candidateTexts,
                                                const TIntegerList &candidateIds)
{
    TAlbumActionPropertiesForm form(QApplication::activeWindow(), item, candidateTexts, candidateIds);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        item = form.Item();
    return result;
}
