#pragma once

#include "StartPageAutoObject.h"

#include "foundation/core/EventManagerUnit.h"

#include <QDialog>

#include <memory>

class IMainForm;
class QAction;
class QLabel;
class QToolBar;
class THtmlView;

// The welcome page: a window around the program's page viewer that shows the
// pages of the active language's resource module, whose links drive the program
// through the welcome page's object. Shown modally; while it exists it is the
// registered view "Start Page" (never the current one) and an event listener.
class TStartPageForm : public QDialog, public IEventListener {
    Q_OBJECT
public:
    TStartPageForm(IMainForm *mainForm, TStartPageMainWindowCalls calls, QWidget *owner = nullptr);
    ~TStartPageForm() override;

    void ShowExplorerIntroPage();
    void ShowDatabaseIntroPage();
    // A module address ("res://<module>/HTT/INDEX"), a file URL or a path.
    void NavigateTo(const QString &address);
    // 0 album view, 1 custom view, 2 search of the database view.
    void BrowseDatabase(int kind);

    QString GetListenerName() const override { return m_listenerName; }
    // 55 statistics page, 58 and 59 the explorers' pages, 60 and 61 the explorer
    // (62) or the database view (63) and close.
    void HandleEvent(quint8 event, QObject *sender) override;

    QWidget *MainPanel = nullptr;
    QLabel *TopCaptionPanel = nullptr;
    QLabel *BuildLabel = nullptr;
    QWidget *EmbedPanel = nullptr;
    QToolBar *ToolBar = nullptr;
    THtmlView *EmbeddedWB = nullptr;
    QAction *actPrevious = nullptr;
    QAction *actNext = nullptr;
    QAction *actHome = nullptr;
    QAction *actPrint = nullptr;

private:
    void print();

    QString m_listenerName;
    TStartPageMainWindowCalls m_calls;
};

// The welcome page for the main window: created with no owner, shown modally and
// freed by the caller. The main window's welcome-page command uses it.
std::unique_ptr<TStartPageForm> CreateStartPageForm(IMainForm *mainForm, TStartPageMainWindowCalls calls);

// The same for the main window that asks, when it is a MainForm (an IMainForm with
// the main window's own operations, see StartPageCallsOf); for any other widget
// the page has no main window to call.
template <typename MainForm> std::unique_ptr<TStartPageForm> CreateStartPageFormFor(QWidget *mainWindow)
{
    auto *form = dynamic_cast<MainForm *>(mainWindow);
    return CreateStartPageForm(form, form ? StartPageCallsOf(form) : TStartPageMainWindowCalls{});
}
