/*
 * Extends the filter frame for the album view with a bar of buttons and turns their state into an
 * SQL condition. The buttons' checked states hold the choice: AlbumChoice() reads them together
 * with the base's Choice(), and GetWhere() passes the result to AlbumFilterCondition(). User
 * clicks run through apply(), which presses the base's Apply button, while changes made by code
 * stay silent because the handlers listen to clicked and not to toggled. The constructor builds
 * the bar before translating the frame, so that the new buttons exist by then.
 */
#include "AlbumFilterFrame.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ToolBarOverflow.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kPictureGroupTag = 9999;

// Indexed by release type: the position here is the number stored in ReleaseTypes, so the order
// must not change. Button 2, for example, reads "Albums" and contributes 2.
const char *const kReleaseTypeNames[TAlbumFilterFrame::ReleaseTypeCount] = {
    "No Releasetype", "EP/Maxi/Singles", "Albums",      "Compilations",
    "Bootlegs",       "Samplers",        "Soundtracks", "Live Performances"};

QToolButton *newButton(QToolBar *bar, const QString &name, const QString &caption, bool checkable)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(caption);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

TAlbumFilterFrame::TAlbumFilterFrame(QWidget *parent) : TFilterFrame(parent)
{
    setObjectName(QStringLiteral("AlbumFilterFrame"));

    RTToolBar = new QToolBar(this);
    RTToolBar->setObjectName(QStringLiteral("RTToolBar"));
    RTToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ShowToolBarOverflowAsMenu(RTToolBar);
    for (int type = 0; type < ReleaseTypeCount; ++type) {
        QToolButton *button = newButton(RTToolBar, QStringLiteral("RTButton%1").arg(type),
                                        QString::fromUtf8(kReleaseTypeNames[type]), true);
        button->setChecked(true);
        button->setProperty("releaseType", type);
        ReleaseTypeButtons[type] = button;
        connect(button, &QToolButton::clicked, this, &TAlbumFilterFrame::apply);
    }
    RTToolBar->addSeparator();
    AllButton = newButton(RTToolBar, QStringLiteral("AllButton"), QStringLiteral("All"), false);
    NoneButton = newButton(RTToolBar, QStringLiteral("NoneButton"), QStringLiteral("None"), false);
    connect(AllButton, &QToolButton::clicked, this, [this] {
        setAllReleaseTypes(true);
        apply();
    });
    connect(NoneButton, &QToolButton::clicked, this, [this] {
        setAllReleaseTypes(false);
        apply();
    });
    RTToolBar->addSeparator();
    m_pictureGroup = new QButtonGroup(this);
    m_pictureGroup->setExclusive(true);
    PicturesNoPicturesButton = newButton(RTToolBar, QStringLiteral("PicturesNoPicturesButton"),
                                         QStringLiteral("Pictures/No Pictures"), true);
    PicturesOnlyButton =
        newButton(RTToolBar, QStringLiteral("PicturesOnlyButton"), QStringLiteral("Pictures Only"), true);
    NoPicturesOnlyButton = newButton(RTToolBar, QStringLiteral("NoPicturesOnlyButton"),
                                     QStringLiteral("No Pictures Only"), true);
    for (QToolButton *button : {PicturesNoPicturesButton, PicturesOnlyButton, NoPicturesOnlyButton}) {
        button->setProperty("tag", kPictureGroupTag);
        m_pictureGroup->addButton(button);
        connect(button, &QToolButton::clicked, this, &TAlbumFilterFrame::apply);
    }
    PicturesNoPicturesButton->setChecked(true);

    // Below the base's controls, inside the part that collapses.
    if (QWidget *body = findChild<QWidget *>(QStringLiteral("FilterBody"))) {
        // rowCount() is the first row past the grid's present ones, so the bar gets a row of its
        // own across all columns.
        if (auto *grid = qobject_cast<QGridLayout *>(body->layout()))
            grid->addWidget(RTToolBar, grid->rowCount(), 0, 1, grid->columnCount());
    }

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);

    // Release types have their own buttons.
    const QString releaseType = Catalogue().DisplayNameOf(QStringLiteral("releasetype"));
    // The entry is found by its visible text. findText gives -1 when there is none, and entry 0 is
    // kept in any case.
    const int index = TypeComboBox->findText(releaseType);
    if (!releaseType.isEmpty() && index > 0)
        TypeComboBox->removeItem(index);
    TypeComboBox->setCurrentIndex(0);
    // setCurrentIndex emits no change signal when entry 0 is already current, so the handler is
    // called directly.
    TypeComboBoxChange();
    // Keeps the present state but applies this class's heights; a virtual call from the base
    // constructor could not have reached this override.
    SetCollapsed(IsCollapsed());
}

void TAlbumFilterFrame::SetCollapsed(bool collapsed)
{
    TFilterFrame::SetCollapsed(collapsed);
    // Set after the base call, so that this height is the one that stays.
    setFixedHeight(collapsed ? CollapsedHeight : ExpandedHeight);
}

TAlbumFilterChoice TAlbumFilterFrame::AlbumChoice() const
{
    TAlbumFilterChoice choice;
    choice.Base = Choice();
    // With only buttons 1 and 4 down the list is 1, 4; after "None" it is empty.
    for (int type = 0; type < ReleaseTypeCount; ++type)
        if (ReleaseTypeButtons[type]->isChecked())
            choice.ReleaseTypes << type;
    if (PicturesOnlyButton->isChecked())
        choice.Pictures = TAlbumFilterChoice::PicturesOnly;
    else if (NoPicturesOnlyButton->isChecked())
        choice.Pictures = TAlbumFilterChoice::NoPicturesOnly;
    return choice;
}

TSqlCondition TAlbumFilterFrame::GetWhere(bool forFileList) const
{
    return AlbumFilterCondition(AlbumChoice(), forFileList);
}

void TAlbumFilterFrame::Reset()
{
    // While this is set, apply() does nothing, so a bar handler reached during the reset cannot
    // start a search.
    m_resetting = true;
    TFilterFrame::Reset();
    setAllReleaseTypes(true);
    PicturesNoPicturesButton->setChecked(true);
    m_resetting = false;
}

void TAlbumFilterFrame::setAllReleaseTypes(bool down)
{
    // setChecked emits toggled but not clicked, so eight changes start no search; the "All" and
    // "None" handlers call apply() once afterwards.
    for (QToolButton *button : ReleaseTypeButtons)
        button->setChecked(down);
}

void TAlbumFilterFrame::apply()
{
    // click() does nothing while the Apply button is disabled.
    if (!m_resetting)
        SearchCLVBitBtn->click();
}
