#pragma once

#include "SettingsPage.h"

#include "foundation/gui/DialogBase.h"
#include "mainwindow/gui/ToolInterfaces.h"

#include <QList>
#include <QMap>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The program's preferences dialog: a tree of pages on the left, the page of the
// focused node on the right. Every page is loaded when the dialog is created and
// saved only after OK, both in one key-store batch (one file write).
class TSettingsForm : public TDialogBaseForm, public ISettingsDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget *owner = nullptr);
    ~TSettingsForm() override;

    // Shows the dialog at the page, stores every page after OK; the modal result.
    int ExecuteAtPage(int page) override;
    // Selects, focuses and shows the first node with the page number; a number no
    // node carries changes nothing.
    void SelectPage(int pageNumber);
    // Every loaded page's saver in order; false when one failed (already shown).
    bool SaveAll();

    // The page shown for a page number; null while it is not available yet.
    TSettingsPage *Page(int pageNumber) const { return m_pages.value(pageNumber); }
    // The page numbers in the order their pages load and save.
    static const QList<int> &PageOrder();

    QTreeWidget *PageTree = nullptr;
    QStackedWidget *PageControl = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // Item data roles of the tree's nodes.
    static constexpr int PageNumberRole = Qt::UserRole;
    static constexpr int TabIndexRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;

private:
    void createFilenameToTag();
    void createPages();
    void loadAll();
    void buildTree();
    void currentNodeChanged(QTreeWidgetItem *current);

    TSettingsPageContext m_context;
    QMap<int, TSettingsPage *> m_pages; // loaded pages by page number
    QList<int> m_failedLoads;
};

// Registers the pages built so far and makes the dialog the tool factory's
// settings dialog. Called once by InstallTagTools().
void InstallSettingsDialog();
// The general, player, paths, visual, taskbar and explorer pages.
void RegisterGeneralSettingsPages();
// The application, word replacer, capitalizer and file-name-to-tag pages.
void RegisterListSettingsPages();
