/*
 * Runs a wizard dialog that shows one page at a time between a title panel and a row of buttons.
 * m_pages holds the pages with their titles, m_pageIndex selects one, and each page names its own
 * neighbours, or NoPage or FinishPage. A move sets m_pageIndex first, then calls HideCurrentPage
 * and ShowCurrentPage in that order, because hiding needs m_currentPage and m_shownPageName to
 * describe the page being left. Showing the dialog starts the wizard, so pages have to be added
 * before that. Button clicks and the start run inside guarded, which turns exceptions into message
 * boxes.
 */
#include "AbstractWizard.h"

#include "AbstractWizardWelcomePage.h"
#include "FormTranslation.h"
#include "TitlePanel.h"

#include "foundation/core/ListErrors.h"
#include "foundation/core/TranslationEngine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kTitleHeight = 60;
constexpr int kWheelStep = 24;
// The row of buttons: each button 75 x 25, its bottom 8 pixels above the form's; the line above
// it 42 pixels above the form's bottom.
constexpr QSize kButtonSize(75, 25);
// With the 2-pixel line these make up the strip below the page area: 2 + 8 + 25 + 7 = 42 pixels.
constexpr int kRowBottomMargin = 7;
constexpr int kLineToRow = 8;

} // namespace

// --- page ---

TAbstractWizardPageFrame::TAbstractWizardPageFrame(QWidget *owner) : QScrollArea(owner), m_owner(owner)
{
    setFrameShape(QFrame::NoFrame);
    // Lets the content widget follow the size of the scroll area; otherwise it would keep its own
    // size when the wizard is resized.
    setWidgetResizable(true);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("PageContent"));
    setWidget(m_content);
    resize(489, 340);
    // A page is translated from its own section, not from its wizard's.
    FormTranslation::MarkAsFrame(this);
}

// The owner itself has to implement IWizardMainForm. A missing owner gives a null cast and ends in
// the same exception as one of the wrong type.
IWizardMainForm *TAbstractWizardPageFrame::GetWizard() const
{
    auto *wizard = dynamic_cast<IWizardMainForm *>(m_owner.data());
    if (!wizard)
        throw EIntfCastError();
    return wizard;
}

// --- wizard ---

TAbstractWizardDialog::TAbstractWizardDialog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AbstractWizardDialog"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    resize(529, 405);

    ATTitlePanel = new TTitlePanel(this);
    ATTitlePanel->SetTitle(QStringLiteral("ATitle"));
    ATTitlePanel->SetCaption(QStringLiteral("ASubtitle"));
    Image1 = new QLabel(ATTitlePanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->resize(40, 40);

    EmbedPanel = new QWidget(this);
    EmbedPanel->setObjectName(QStringLiteral("EmbedPanel"));
    m_embedLayout = new QVBoxLayout(EmbedPanel);
    m_embedLayout->setContentsMargins(0, 0, 0, 0);
    m_embedLayout->setSpacing(0);
    CoolBar = new QWidget(EmbedPanel);
    CoolBar->setObjectName(QStringLiteral("CoolBar"));
    auto *coolLayout = new QVBoxLayout(CoolBar);
    coolLayout->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(CoolBar);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    coolLayout->addWidget(ToolBar);
    m_embedLayout->addWidget(CoolBar);
    // A hidden widget takes no room in the layout, so the page gets the full area until the bar is
    // shown.
    CoolBar->hide();

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    PreviousButton = new QPushButton(QStringLiteral("< &Back"), this);
    PreviousButton->setObjectName(QStringLiteral("PreviousButton"));
    PreviousButton->setEnabled(false);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take over the Enter key. Turned off here and for Cancel, Enter stays with Next.
    PreviousButton->setAutoDefault(false);
    NextButton = new QPushButton(QStringLiteral("&Next >"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    NextButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    // Has to follow the creation of the panels, the line and the three buttons, all of which it
    // places.
    layOut();

    connect(NextButton, &QPushButton::clicked, this, [this] { guarded([this] { GoNext(); }); });
    connect(PreviousButton, &QPushButton::clicked, this, [this] { guarded([this] { GoBack(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The base's own texts; a wizard's section translates them again under its name.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    ShowTitlePanel();
}

TAbstractWizardDialog::~TAbstractWizardDialog()
{
    ClearPages();
}

// Stands for "no page" where page names are compared, so no page frame may use it as its object
// name.
QString TAbstractWizardDialog::NoPageName()
{
    return QStringLiteral("{895F47BB-CE58-4EC7-9025-6A24A51CB31D}");
}

// Exceptions must not escape from a slot or event handler into Qt's event loop. The types that
// bring a QString message come first; the general handler last, with what() read as UTF-8.
void TAbstractWizardDialog::guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EListError &e) {
        QMessageBox::critical(this, windowTitle(), e.message());
    } catch (const EETE &e) {
        QMessageBox::critical(this, windowTitle(), e.message());
    } catch (const std::exception &e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

// Page access by index goes through here, so callers may use Frame without a null check. The
// entries are allocated one by one, so a returned reference survives the adding of further pages,
// but not ClearPages.
const TWizardFrame &TAbstractWizardDialog::entryAt(int index) const
{
    CheckListIndex(index, qint64(m_pages.size()));
    const TWizardFrame &entry = *m_pages[size_t(index)];
    // A page deleted after it was added is as missing as an index past the end.
    if (!entry.Frame)
        throw EListError::indexOutOfBounds(index);
    return entry;
}

const TWizardFrame &TAbstractWizardDialog::Page(int index) const
{
    return entryAt(index);
}

void TAbstractWizardDialog::watchPage(TAbstractWizardPageFrame *frame)
{
    if (!frame)
        return;
    // A frame without a parent would be a window of its own.
    if (!frame->parentWidget())
        frame->setParent(this);
    // Hidden explicitly, since a child not hidden this way would appear together with the wizard.
    // The page on display is left alone.
    if (frame != m_currentPage)
        frame->hide();
    // Wheel events over a scroll area arrive at its viewport and not at the frame, so the filter
    // belongs there; eventFilter handles them.
    frame->viewport()->installEventFilter(this);
}

void TAbstractWizardDialog::AddPage(TAbstractWizardPageFrame *frame, const QString &title,
                                    const QString &subtitle)
{
    if (!frame)
        throw std::invalid_argument("AddPage needs a page frame");
    auto entry = std::make_unique<TWizardFrame>();
    entry->Frame = frame;
    entry->Title = title;
    entry->Subtitle = subtitle;
    // Copied now, so the frame needs its object name before it is added. ReplacePage searches by
    // this copy, and ShowCurrentPage compares it with the name of the page shown last.
    entry->PageName = frame->objectName();
    m_pages.push_back(std::move(entry));
    watchPage(frame);
}

// Leaves m_pageIndex and m_currentPage as they are. Until pages are added again, entryAt refuses
// each index.
void TAbstractWizardDialog::ClearPages()
{
    m_pages.clear();
}

// Swaps the frame in each entry of that name and keeps title, subtitle and PageName. The new frame
// is not put on display here; that happens when ShowCurrentPage next embeds the page.
void TAbstractWizardDialog::ReplacePage(const QString &pageName, TAbstractWizardPageFrame *newFrame)
{
    for (auto &entry : m_pages) {
        if (entry->PageName == pageName)
            entry->Frame = newFrame;
    }
    watchPage(newFrame);
}

// A layout, not places computed by hand: it gives the wizard the smallest size at which its
// page area, its tool bars and its buttons all fit, which the window manager keeps it to and a
// stored size below it is raised to.
void TAbstractWizardDialog::layOut()
{
    ATTitlePanel->setFixedHeight(kTitleHeight);
    Bevel1->setFixedHeight(2);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(ATTitlePanel);
    // Stretch 1 on the page area alone: extra height goes to the page, while title and buttons
    // keep theirs.
    form->addWidget(EmbedPanel, 1);
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(8, 0, 0, kRowBottomMargin);
    bottom->setSpacing(kLineToRow);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 8, 0);
    line->addWidget(Bevel1);
    bottom->addLayout(line);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 6, 0);
    m_buttonRow->setSpacing(0);
    // Pushes the buttons to the right. The three need 75 + 5 + 75 + 13 + 75 = 243 pixels, or 257
    // with the margins of 8 and 6.
    m_buttonRow->addStretch(1);
    for (QPushButton *button : {PreviousButton, NextButton, CancelButton})
        button->setFixedSize(kButtonSize);
    m_buttonRow->addWidget(PreviousButton);
    m_buttonRow->addSpacing(5);
    m_buttonRow->addWidget(NextButton);
    m_buttonRow->addSpacing(13);
    m_buttonRow->addWidget(CancelButton);
    bottom->addLayout(m_buttonRow);
    form->addLayout(bottom);
}

// A LeftEnd button goes in front of the stretch with 8 pixels after it, so a later one lands
// further left. Otherwise the button goes directly before Back, and a later one lands between the
// earlier one and Back.
void TAbstractWizardDialog::AddRowButton(QPushButton *button, TRowPlace place)
{
    button->setFixedSize(kButtonSize);
    if (place == TRowPlace::LeftEnd) {
        m_buttonRow->insertWidget(0, button);
        m_buttonRow->insertSpacing(1, 8);
    } else {
        m_buttonRow->insertWidget(m_buttonRow->indexOf(PreviousButton), button);
        // The index is looked up again because inserting the button moved Back one place along;
        // the old index would put the gap on the wrong side of the new button.
        m_buttonRow->insertSpacing(m_buttonRow->indexOf(PreviousButton), 6);
    }
}

// The page area and the buttons follow at once, also in a form not shown yet.
void TAbstractWizardDialog::placeChrome()
{
    // activate() does nothing for a layout that considers itself up to date, so it is marked stale
    // first.
    layout()->invalidate();
    layout()->activate();
}

void TAbstractWizardDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The image is outside the layouts and is moved by hand. At width 529 it sits at x = 481 and,
    // being 40 wide, leaves 8 pixels on the right; y = 10 centres it in the 60-pixel title panel.
    Image1->move(width() - 48, 10);
}

// The page area ends at the line above the buttons: with the designed form that is
// the form's outer height less 73 without the title panel, less 133 with it.
void TAbstractWizardDialog::HideTitlePanel()
{
    ATTitlePanel->setVisible(false);
    placeChrome();
}

void TAbstractWizardDialog::ShowTitlePanel()
{
    ATTitlePanel->setVisible(true);
    ATTitlePanel->raise();
    placeChrome();
}

void TAbstractWizardDialog::HideCurrentPage()
{
    // FinishPage is a marker and not a position in m_pages, so looking it up would throw.
    if (m_pageIndex == TAbstractWizardPageFrame::FinishPage)
        return;
    // m_pageIndex already points to the page to come. If that is the one on display, it stays
    // embedded.
    const TWizardFrame &entry = entryAt(m_pageIndex);
    if (entry.Frame && entry.Frame->objectName() == m_shownPageName)
        return;
    // m_currentPage is still the page being left. It must leave the embedding panel, or the layout
    // would go on giving it room beside the new page. A page without an owner goes to the wizard,
    // so that it does not become a window of its own.
    if (m_currentPage && m_currentPage->parentWidget() == EmbedPanel) {
        m_embedLayout->removeWidget(m_currentPage);
        m_currentPage->hide();
        // Detached pages stay with their owner, which frees them.
        m_currentPage->setParent(m_currentPage->Owner() ? m_currentPage->Owner() : this);
        m_currentPage->hide();
    }
}

void TAbstractWizardDialog::EmbedCurrentPage()
{
    TAbstractWizardPageFrame *frame = entryAt(m_pageIndex).Frame;
    m_currentPage = frame;
    if (!frame)
        return;
    // Position 0 keeps the page above the tool bar, which was added to this layout first.
    // Inserting also makes EmbedPanel the parent, which HideCurrentPage tests for.
    if (frame->parentWidget() != EmbedPanel)
        m_embedLayout->insertWidget(0, frame, 1);
    frame->setVisible(true);
}

void TAbstractWizardDialog::UpdateButtons()
{
    TAbstractWizardPageFrame *frame = entryAt(m_pageIndex).Frame;
    if (!frame)
        return;
    // The page is asked afresh on each call, so its answers may depend on its present state.
    // FinishPage keeps Next enabled and changes only its caption; NoPage disables it.
    PreviousButton->setEnabled(frame->GetPreviousPageIndex() != TAbstractWizardPageFrame::NoPage);
    const int next = frame->GetNextPageIndex();
    NextButton->setEnabled(next != TAbstractWizardPageFrame::NoPage);
    NextButton->setText(next == TAbstractWizardPageFrame::FinishPage ? GetFinishCaption() : GetNextCaption());
}

void TAbstractWizardDialog::ShowCurrentPage()
{
    const TWizardFrame &entry = entryAt(m_pageIndex);
    if (!entry.Title.isEmpty() || !entry.Subtitle.isEmpty())
        ShowTitlePanel();
    else
        HideTitlePanel();
    UpdateButtons();
    // A page already on display is not embedded again unless m_refreshSamePage asks for it; the
    // titles are then left alone as well.
    if (entry.PageName != m_shownPageName || m_refreshSamePage) {
        EmbedCurrentPage();
        ATTitlePanel->SetTitle(entry.Title);
        ATTitlePanel->SetCaption(entry.Subtitle);
    }
    // Runs after UpdateButtons and EmbedCurrentPage because it needs the button state of the first
    // and the m_currentPage of the second. The page's check can switch Next off, but cannot switch
    // it on when there is no next page.
    if (NextButton->isEnabled()) {
        if (auto *check = dynamic_cast<IWizardNextCheck *>(m_currentPage.data()))
            NextButton->setEnabled(check->CanEnableNext());
    }
    if (auto *welcome = qobject_cast<TAbstractWizardWelcomePageFrame *>(m_currentPage.data()))
        welcome->ShowPage();
    // Recorded last, since the comparison above needs the name of the page shown before.
    m_shownPageName = GetCurrentPageName();
}

void TAbstractWizardDialog::GoNext()
{
    // Set before the page is asked for its neighbour and before the callback runs, so both can see
    // the direction.
    m_movingForward = true;
    m_pageIndex = entryAt(m_pageIndex).Frame->GetNextPageIndex();
    // The callback sees the new index while the old page is still on screen.
    if (OnAfterNext)
        OnAfterNext(this);
    // Finishing shows no further page, so the old one stays on display while FinishWizard runs.
    if (m_pageIndex == TAbstractWizardPageFrame::FinishPage) {
        FinishWizard();
        return;
    }
    HideCurrentPage();
    ShowCurrentPage();
}

void TAbstractWizardDialog::GoBack()
{
    m_movingForward = false;
    m_pageIndex = entryAt(m_pageIndex).Frame->GetPreviousPageIndex();
    if (OnAfterBack)
        OnAfterBack(this);
    HideCurrentPage();
    ShowCurrentPage();
}

// Begins at whatever m_pageIndex holds; it does not go back to the first page by itself.
void TAbstractWizardDialog::StartWizard()
{
    HideTitlePanel();
    ShowCurrentPage();
}

// Moves by position in m_pages and not by the page's own GetNextPageIndex, and does not call
// OnAfterNext. PreviousPage does the same in the other direction.
void TAbstractWizardDialog::NextPage()
{
    GotoPage(m_pageIndex + 1);
}

void TAbstractWizardDialog::PreviousPage()
{
    GotoPage(m_pageIndex - 1);
}

// An index outside the list is refused by entryAt. This path has no guarded around it, so the
// exception reaches the caller.
void TAbstractWizardDialog::GotoPage(int index)
{
    m_pageIndex = index;
    HideCurrentPage();
    ShowCurrentPage();
}

bool TAbstractWizardDialog::IsCurrentPage(const QString &name) const
{
    return m_currentPage && m_currentPage->objectName() == name;
}

// With force false the current page decides; it does not simply mean the "Next" caption. Whether
// the button is enabled is not changed.
void TAbstractWizardDialog::SetFinishCaption(bool force)
{
    bool finishes = force;
    if (!finishes && m_currentPage)
        finishes = m_currentPage->GetNextPageIndex() == TAbstractWizardPageFrame::FinishPage;
    NextButton->setText(finishes ? GetFinishCaption() : GetNextCaption());
}

void TAbstractWizardDialog::SetBackEnabled(bool value)
{
    PreviousButton->setEnabled(value);
}

// Holds until UpdateButtons runs again, which it does each time a page is shown. The same goes for
// SetBackEnabled.
void TAbstractWizardDialog::SetNextEnabled(bool value)
{
    NextButton->setEnabled(value);
}

QString TAbstractWizardDialog::GetCurrentPageName() const
{
    return m_currentPage ? m_currentPage->objectName() : NoPageName();
}

// Programs that load no language file (the file-manager extension) still need
// captions on the button that moves them on.
QString TAbstractWizardDialog::GetNextCaption() const
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 33,
                                                    QStringLiteral("&Next >"));
}

QString TAbstractWizardDialog::GetFinishCaption() const
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), 34,
                                                    QStringLiteral("&Finish"));
}

void TAbstractWizardDialog::MouseWheel(int delta)
{
    if (!m_currentPage || m_currentPage->parentWidget() != EmbedPanel)
        return;
    // A page that scrolls itself gets the raw delta; the fixed step below is for ordinary pages.
    if (auto *scrolling = dynamic_cast<IScrollingFrame *>(m_currentPage.data())) {
        scrolling->ScrollBy(delta);
        return;
    }
    QScrollBar *bar = m_currentPage->verticalScrollBar();
    // Turning the wheel towards the user (negative delta) scrolls down. From 100, a delta of -120
    // gives 124 and +120 gives 76; from 10, +120 stops at 0. The size of the delta does not
    // matter, only its sign.
    const int step = delta < 0 ? kWheelStep : -kWheelStep;
    bar->setValue(qMax(0, bar->value() + step));
}

void TAbstractWizardDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored, and must not run the start again.
    if (!event->spontaneous())
        guarded([this] { StartWizard(); });
}

void TAbstractWizardDialog::wheelEvent(QWheelEvent *event)
{
    MouseWheel(event->angleDelta().y());
    event->accept();
}

bool TAbstractWizardDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Former pages keep their filter, so the viewport is compared with that of the current page.
    // Returning true stops the scroll area from scrolling a second time on its own; a purely
    // horizontal turn has delta 0 here and is passed on.
    if (event->type() == QEvent::Wheel && m_currentPage && watched == m_currentPage->viewport()) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta != 0) {
            MouseWheel(delta);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
