#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

class QMenu;
class TViewManager;

// A failure of the view manager; today only the merging of a view's menus.
class EViewManagerError : public std::runtime_error {
public:
    explicit EViewManagerError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One registered view: what is docked, under which name, with which menus.
class TView {
public:
    TView(QWidget *control, const QString &name, bool noMenus, QMenu *fileMenu, QMenu *editMenu,
          QMenu *toolsMenu);
    ~TView();
    TView(const TView &) = delete;
    TView &operator=(const TView &) = delete;

    QPointer<QMenu> FileMenu;
    QPointer<QMenu> EditMenu;
    QPointer<QMenu> ToolsMenu;
    // Owned by whoever made it; a view that goes away leaves an empty record.
    QPointer<QWidget> Control;
    QString Name;
    // Showing the view merges no menus and touches no main-view parts.
    bool NoMenus = false;
    bool Shown = false;

    TViewManager *GetSubViewManager() const { return m_subViewManager.get(); }
    // Undocks the control: hidden, and back with its owner.
    void Hide();
    // Docks the control into the host panel, filling it, and shows it.
    void Dock(QWidget *host);

private:
    std::unique_ptr<TViewManager> m_subViewManager;
    // The control's parent when it was registered: undocking gives the control back
    // to it, so a hidden view is still freed with its owner.
    QPointer<QWidget> m_owner;
    bool m_window = false;
};

// A registry of named views that shows one at a time in a host panel. Showing a
// view docks it, hides the previous one, moves a main view's tool bar into the
// window's tool-bar strip and puts the view's File, Edit and Tools menus into the
// main menu. One manager runs the main views (ViewManager()); every view owns one
// for its side-bar sub-views.
class TViewManager {
public:
    TViewManager();
    ~TViewManager();
    TViewManager(const TViewManager &) = delete;
    TViewManager &operator=(const TViewManager &) = delete;

    // Sub-view managers get only a host panel (the view's side bar).
    void SetHost(QWidget *hostPanel, QWidget *toolbarHostPanel = nullptr, QMenu *fileItem = nullptr,
                 QMenu *editItem = nullptr, QMenu *toolsItem = nullptr);
    // No duplicate test: a second record of a name is never found.
    void RegisterView(QWidget *control, const QString &name, bool noMenus, QMenu *fileMenu = nullptr,
                      QMenu *editMenu = nullptr, QMenu *toolsMenu = nullptr);
    // The first view of exactly that name (case-sensitive), or null.
    TView *FindView(const QString &name) const;
    int IndexOfView(const QString &name) const;
    // Hides the view first when it is shown.
    void UnregisterView(const QString &name);
    QString GetCurrentViewName() const;
    TView *CurrentView() const { return m_current; }
    int Count() const { return int(m_views.size()); }

    // Shows the named view (see the class comment). The current view again changes
    // nothing unless ForceShow is set; an unknown name hides the current view and
    // leaves none current. Throws EViewManagerError when a menu holds the same
    // item twice.
    void ShowView(const QString &name, bool sidebarShown, bool quickFilterShown, bool summaryShown,
                  int sidebarWidth);
    // Hides every shown view (failures ignored), then forgets all of them.
    void HideAll();

    // Set by a host around one ShowView to have the current view shown again.
    bool ForceShow = false;

    QWidget *HostPanel() const { return m_hostPanel; }
    QWidget *ToolbarHostPanel() const { return m_toolbarHostPanel; }

private:
    void MergeMenu(QMenu *host, QMenu *source);

    QPointer<QWidget> m_hostPanel;
    QPointer<QWidget> m_toolbarHostPanel;
    QPointer<QMenu> m_fileItem;
    QPointer<QMenu> m_editItem;
    QPointer<QMenu> m_toolsItem;
    std::vector<std::unique_ptr<TView>> m_views;
    TView *m_current = nullptr;
};

// The program's manager of the main views ("AFE", "DBE", "Start Page").
TViewManager &ViewManager();
