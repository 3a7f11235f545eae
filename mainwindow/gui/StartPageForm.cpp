/*
 * Builds the welcome window in code and moves its page viewer from page to page. Control comes in
 * from two sides: the toolbar drives the viewer directly, while links on a page reach the object
 * handed to the viewer, and the events that object raises come back to HandleEvent, which changes
 * the page or hands over to an explorer and closes. The listener and view registrations made in
 * the constructor last until the destructor. The main window's calls are held twice, by the
 * viewer's object for the pages and by the form for BrowseDatabase.
 */
#include "StartPageForm.h"

#include "HtmlView.h"
#include "ViewManager.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/VersionText.h"
#include "foundation/gui/FormTranslation.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>
#include <QUuid>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kStartPageViewName = QStringLiteral("Start Page");
// Dark blue, the colour of the page's caption strip.
const QColor kCaptionColour(15, 48, 99);

// The action becomes a child of owner, which deletes it; the toolbar only shows it.
QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QIcon &icon)
{
    auto *action = new QAction(icon, caption, owner);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// The listener name is made before the body runs, so it is there when the form registers as a
// listener. Translation and the first page come last because they work on widgets that must
// already be built.
TStartPageForm::TStartPageForm(IMainForm *mainForm, TStartPageMainWindowCalls calls, QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_listenerName(QUuid::createUuid().toString()), m_calls(calls)
{
    EventManager().AddListener(this);
    setObjectName(QStringLiteral("StartPageForm"));
    setWindowTitle(QStringLiteral("Welcome To Zelvar 2"));
    resize(772, 546);
    setMinimumSize(772, 546);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    outer->addWidget(MainPanel);
    auto *mainLayout = new QVBoxLayout(MainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    TopCaptionPanel = new QLabel(QStringLiteral("Welcome to Zelvar 2"), MainPanel);
    TopCaptionPanel->setObjectName(QStringLiteral("TopCaptionPanel"));
    TopCaptionPanel->setAutoFillBackground(true);
    QPalette captionPalette = TopCaptionPanel->palette();
    captionPalette.setColor(QPalette::Window, kCaptionColour);
    captionPalette.setColor(QPalette::WindowText, Qt::white);
    TopCaptionPanel->setPalette(captionPalette);
    QFont captionFont = TopCaptionPanel->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.5);
    TopCaptionPanel->setFont(captionFont);
    TopCaptionPanel->setContentsMargins(12, 8, 12, 8);
    TopCaptionPanel->setMinimumHeight(44);
    auto *captionLayout = new QHBoxLayout(TopCaptionPanel);
    captionLayout->setContentsMargins(12, 4, 12, 4);
    captionLayout->addStretch();
    BuildLabel = new QLabel(TopCaptionPanel);
    BuildLabel->setObjectName(QStringLiteral("BuildLabel"));
    BuildLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BuildLabel->setPalette(captionPalette);
    // A child label takes over its parent's font unless it has its own; the dialog's font keeps
    // the build text from turning bold and 1.5 times as large like the caption.
    BuildLabel->setFont(font());
    captionLayout->addWidget(BuildLabel);
    mainLayout->addWidget(TopCaptionPanel);

    EmbedPanel = new QWidget(MainPanel);
    EmbedPanel->setObjectName(QStringLiteral("EmbedPanel"));
    auto *embedLayout = new QVBoxLayout(EmbedPanel);
    embedLayout->setContentsMargins(0, 0, 0, 0);
    embedLayout->setSpacing(0);
    ToolBar = new QToolBar(EmbedPanel);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actPrevious =
        makeAction(this, "actPrevious", QStringLiteral("Back"), style()->standardIcon(QStyle::SP_ArrowBack));
    actNext =
        makeAction(this, "actNext", QStringLiteral("Next"), style()->standardIcon(QStyle::SP_ArrowForward));
    actHome =
        makeAction(this, "actHome", QStringLiteral("Home"), style()->standardIcon(QStyle::SP_DirHomeIcon));
    actPrint = makeAction(this, "actPrint", QStringLiteral("Print"),
                          QIcon::fromTheme(QStringLiteral("document-print")));
    ToolBar->addAction(actPrevious);
    ToolBar->addAction(actNext);
    ToolBar->addSeparator();
    ToolBar->addAction(actHome);
    ToolBar->addSeparator();
    ToolBar->addAction(actPrint);
    embedLayout->addWidget(ToolBar);
    EmbeddedWB = new THtmlView(EmbedPanel);
    EmbeddedWB->SetExternalObject(std::make_unique<TStartPageAutoObject>(mainForm, calls));
    embedLayout->addWidget(EmbeddedWB, 1);
    mainLayout->addWidget(EmbedPanel, 1);

    // At the ends of the history these do nothing.
    connect(actPrevious, &QAction::triggered, EmbeddedWB, &QTextBrowser::backward);
    connect(actNext, &QAction::triggered, EmbeddedWB, &QTextBrowser::forward);
    connect(actHome, &QAction::triggered, this,
            [this] { NavigateTo(THtmlView::PageAddress(QStringLiteral("/HTT/INDEX"))); });
    connect(actPrint, &QAction::triggered, this, &TStartPageForm::print);

    ViewManager().RegisterView(this, kStartPageViewName, false);
    BuildLabel->setText(GetProgramVersionText());
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    FormTranslation::TranslateForm(*engine, this);
    // Comes after TranslateForm so that this text has the last word on the caption strip.
    TopCaptionPanel->setText(
        engine->GetTextDef(QStringLiteral("StartPageLeftForm"), 2, TopCaptionPanel->text()));
    // Loads the first page by the same path as the Home button, so a page is requested before the
    // window is shown.
    actHome->trigger();
}

TStartPageForm::~TStartPageForm()
{
    // This body runs before the base classes delete the child widgets, so both registrations end
    // while the form is still whole. The listener goes by its per-instance GUID, the view by its
    // fixed name.
    EventManager().RemoveListener(m_listenerName);
    ViewManager().UnregisterView(kStartPageViewName);
}

void TStartPageForm::NavigateTo(const QString &address)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, also when Navigate throws; override cursors stack in
    // Qt, so each set needs one restore.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    EmbeddedWB->Navigate(address);
}

void TStartPageForm::ShowExplorerIntroPage()
{
    NavigateTo(THtmlView::PageAddress(QStringLiteral("/HTT/INDEXAFE")));
}

void TStartPageForm::ShowDatabaseIntroPage()
{
    NavigateTo(THtmlView::PageAddress(QStringLiteral("/HTT/INDEXDBE")));
}

void TStartPageForm::BrowseDatabase(int kind)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset operation ends in
    // a message instead.
    if (!m_calls.OpenDatabaseSubView) {
        MessageService::ShowError(QStringLiteral("OpenDatabaseSubView is not available."));
        return;
    }
    m_calls.OpenDatabaseSubView(kind);
}

void TStartPageForm::HandleEvent(quint8 event, QObject *)
{
    switch (event) {
    case ZvEvent::WelcomeDatabaseStatistics:
        NavigateTo(THtmlView::PageAddress(QStringLiteral("/HTT/DBSTAT")));
        break;
    case ZvEvent::WelcomeFileExplorer:
        ShowExplorerIntroPage();
        break;
    case ZvEvent::WelcomeDatabaseExplorer:
        ShowDatabaseIntroPage();
        break;
    case ZvEvent::WelcomeStartWorkingExplorer:
        // The broadcast goes out before close, so the request for the explorer is made while this
        // window is still open.
        EventManager().Broadcast(ZvEvent::ShowFileExplorer);
        close();
        break;
    case ZvEvent::WelcomeStartWorkingDatabase:
        EventManager().Broadcast(ZvEvent::ShowDatabaseExplorer);
        close();
        break;
    default:
        break;
    }
}

void TStartPageForm::print()
{
    // Declared before the dialog, which keeps a pointer to it, so it is destroyed after the
    // dialog.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Runs from a Qt signal, through which an exception must not escape; a failed print ends in a
    // message.
    try {
        EmbeddedWB->PrintPage(&printer);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
    }
}

std::unique_ptr<TStartPageForm> CreateStartPageForm(IMainForm *mainForm, TStartPageMainWindowCalls calls)
{
    // No owner, so the returned pointer alone decides how long the form lives.
    return std::make_unique<TStartPageForm>(mainForm, std::move(calls), nullptr);
}
