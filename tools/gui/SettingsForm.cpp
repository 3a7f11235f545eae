/*
 * Builds the preferences dialog from one table of nodes, which gives both the stack of page
 * widgets on the right and the tree on the left. The constructor fills the shared context first,
 * because pages read it while they are being built, then creates, translates and loads the pages
 * and builds the tree. Picking a node raises the page at the tab index stored in it. After OK the
 * pages save in a fixed order inside one batch, leaving out those whose load failed.
 */
#include "SettingsForm.h"

#include "SettingsDatabasePages.h"
#include "SettingsToolPages.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"
#include "tools/core/FilenameToTag.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <exception>

namespace {

// One row of the page table. Page and Tab are separate numberings: page 15 sits at tab 12, so one
// must not be used for the other.
struct TSettingsNode {
    int Page;        // the number callers use
    int Tab;         // the index in the page control
    int CaptionText; // "SettingsDialog" text
    int Image;       // -1: none
    int Parent;      // page number of the root above; 0 for a root
    const char *English;
};

// In tree order: the roots as listed, each child under the root above it.
constexpr TSettingsNode kSettingsNodes[] = {
    {1, 0, 2, 0, 0, "General"},
    {2, 1, 3, -1, 1, "Player"},
    {3, 2, 4, -1, 1, "Paths"},
    {4, 3, 5, -1, 1, "External Applications"},
    {5, 4, 6, -1, 1, "Internet"},
    {6, 5, 7, -1, 1, "Pictures"},
    {8, 6, 9, 1, 0, "Word Replacer"},
    {9, 7, 10, 9, 0, "Capitalizer"},
    {15, 12, 11, 2, 0, "Filename To Tag"},
    {11, 8, 12, -1, 15, "Remove List"},
    {12, 9, 13, -1, 15, "Remove-End List"},
    {13, 10, 14, -1, 15, "Replace List"},
    {14, 11, 15, -1, 15, "User-Defined Templates"},
    {17, 13, 18, 3, 0, "Visual Settings"},
    {18, 14, 19, -1, 17, "Grid Colors"},
    {19, 15, 20, -1, 17, "Taskbar and System Tray"},
    {20, 16, 21, 4, 0, "Explorers"},
    {21, 17, 22, 5, 0, "Audio File Explorer"},
    {22, 18, 23, 6, 0, "Database Explorer"},
    {23, 19, 24, 17, 22, "Album View"},
    {24, 20, 25, 18, 22, "Custom View"},
    {25, 21, 26, 19, 22, "Search View"},
    {27, 22, 28, 10, 0, "Tag Editor"},
    {28, 23, 29, 11, 0, "CDDB Wizard"},
    {29, 24, 30, 12, 0, "File Rename Wizard"},
    {30, 25, 31, 13, 0, "Add to Database"},
    {31, 26, 32, 14, 0, "MPEG Analyzer"},
    {32, 27, 33, 15, 0, "Album Report"},
    {34, 29, 34, 16, 0, "Synchronize Volume"},
    {33, 28, 35, 8, 0, "Playlist Export Format"},
};
// Serves as the number of tabs because the table has each Tab from 0 to 29 exactly once;
// createPages relies on that to find a node for every tab.
constexpr int kSettingsTabCount = int(std::size(kSettingsNodes));

const QColor kRootRowColour(0xEF, 0xEF, 0xEF);

QString settingsNodeCaption(const TTranslationEngine &engine, const TSettingsNode &node)
{
    return engine.GetTextDef(QStringLiteral("SettingsDialog"), node.CaptionText,
                             QString::fromLatin1(node.English));
}

// The two exception types tested here carry their text in message(), so they come before the
// fallback to what(), which is read as UTF-8.
QString settingsErrorText(const std::exception &e)
{
    if (const auto *registry = dynamic_cast<const ERegistryException *>(&e))
        return registry->message();
    if (const auto *convert = dynamic_cast<const ESettingsConvertError *>(&e))
        return convert->message();
    return QString::fromUtf8(e.what());
}

// Stands in for a page that is not built yet: it says so and stores nothing.
class TNotAvailableSettingsPage : public TSettingsPage {
public:
    TNotAvailableSettingsPage(TSettingsPageContext &context, QWidget *parent, const QString &caption)
        : TSettingsPage(context, parent)
    {
        // The first %s takes the caption: the default text with "Grid Colors" gives "Grid Colors:
        // not available yet." A translation without %s is shown as it is.
        const QString format = TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("Command List"), 1, QStringLiteral("%s: not available yet."));
        QString text = format;
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, caption);
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("NotAvailableLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    void Load() override {}
    void Save() override {}
};

} // namespace

// Holds every page number of the table once, but not in tree order: the tree shows 15 before 11 to
// 14, and 34 before 33. Numbers without an entry in m_pages are skipped by loadAll and SaveAll.
const QList<int> &TSettingsForm::PageOrder()
{
    // The four file-name-to-tag lists go before their settings page, which writes
    // the engine's settings file once they are in.
    static const QList<int> order = {1,  2,  3,  4,  5,  6,  8,  9,  11, 12, 13, 14, 15, 17, 18,
                                     19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34};
    return order;
}

TSettingsForm::TSettingsForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(780, 560);
    ATTitlePanel->SetTitle(QStringLiteral("Settings"));
    ATTitlePanel->SetCaption(QStringLiteral("Configure Zelvar 2's settings"));

    auto *layout = new QHBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 4);
    PageTree = new QTreeWidget(ClientArea);
    PageTree->setObjectName(QStringLiteral("SettingsTree"));
    PageTree->setHeaderHidden(true);
    PageTree->setColumnCount(1);
    PageTree->setMinimumWidth(210);
    PageTree->setMaximumWidth(240);
    PageTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree stays fully expanded: neither clicks nor keys fold it.
    PageTree->setItemsExpandable(false);
    PageTree->setExpandsOnDoubleClick(false);
    layout->addWidget(PageTree);

    // The area keeps its place while the page control is hidden.
    auto *pageArea = new QWidget(ClientArea);
    pageArea->setObjectName(QStringLiteral("PageArea"));
    auto *pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QStackedWidget(pageArea);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Hidden until a node is picked; otherwise the stack would show its first page with no node
    // selected.
    PageControl->setVisible(false);
    pageLayout->addWidget(PageControl);
    layout->addWidget(pageArea, 1);

    AddOKCancelButtons(OKButton, CancelButton);

    // The context has to be filled before createPages: the explorers page, for one, copies
    // PictureTypes into its lists in its constructor.
    m_context.Settings = ZvSettings();
    try {
        const auto engine = TTranslationEngine::Create();
        const TPictureFormats formats(
            [&engine](const QString &category, int number) { return engine->GetText(category, number); });
        formats.FillStrings(m_context.PictureTypes);
    } catch (const std::exception &e) {
        Log(QStringLiteral("Settings: picture types: ") + QString::fromUtf8(e.what()), LogLevel::Error);
    }
    m_context.SelectPage = [this](int pageNumber) { SelectPage(pageNumber); };
    createFilenameToTag();

    createPages();
    // Runs before the values are loaded, so it meets the captions and not stored texts such as
    // folder names.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    loadAll();
    buildTree();
    // Connected after the tree is filled, so building it cannot bring up a page.
    connect(PageTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { currentNodeChanged(current); });
    // The tree would pick its first node when it takes the focus on showing; a
    // page that no node carries shows nothing until the user picks one.
    OKButton->setFocus();
}

TSettingsForm::~TSettingsForm() = default;

// FilenameToTag stays empty when there are no settings or the engine cannot be made; an error is
// shown and the dialog still opens.
void TSettingsForm::createFilenameToTag()
{
    // The list pages edit this engine's lists; it writes its file only after OK.
    try {
        if (m_context.Settings)
            m_context.FilenameToTag =
                std::make_shared<TFilenameToTagSubClass>(m_context.Settings->GetFN2TTemplatePath(), false);
    } catch (const EFilenameToTagError &e) {
        MessageService::ShowError(e.Message);
    } catch (const std::exception &e) {
        MessageService::ShowError(settingsErrorText(e));
    }
}

// Creates the pages by rising tab number, because addWidget hands out the stack's indexes in that
// order and currentNodeChanged uses Tab as the index. Tab 8 gives page 11, tab 12 gives page 15.
void TSettingsForm::createPages()
{
    const auto engine = TTranslationEngine::Create();
    for (int tab = 0; tab < kSettingsTabCount; ++tab) {
        const TSettingsNode *node = nullptr;
        for (const TSettingsNode &candidate : kSettingsNodes)
            node = candidate.Tab == tab ? &candidate : node;
        TSettingsPage *page = nullptr;
        // Only pages with a registered creator go into m_pages; Page() gives null for the others.
        if (const SettingsPages::Creator create = SettingsPages::Find(node->Page)) {
            page = create(m_context, PageControl);
            m_pages.insert(node->Page, page);
        } else {
            page = new TNotAvailableSettingsPage(m_context, PageControl, settingsNodeCaption(*engine, *node));
            page->setObjectName(QStringLiteral("NotAvailablePage%1").arg(node->Page));
        }
        PageControl->addWidget(page);
    }
}

// Loads each created page once. A page that throws is reported and noted in m_failedLoads, and the
// loop goes on with the next.
void TSettingsForm::loadAll()
{
    // A new user's getters store their defaults: one write for all of them.
    KeyStore::Batch batch;
    for (const int pageNumber : PageOrder()) {
        TSettingsPage *page = m_pages.value(pageNumber);
        if (!page)
            continue;
        try {
            page->Load();
        } catch (const std::exception &e) {
            m_failedLoads << pageNumber;
            MessageService::ShowError(settingsErrorText(e));
        }
    }
    try {
        batch.commit();
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
    }
}

// One pass is enough because each root stands above its children in the table, so roots already
// holds the parent. A child placed above its root would get a null parent and not appear in the
// tree.
void TSettingsForm::buildTree()
{
    const auto engine = TTranslationEngine::Create();
    QMap<int, QTreeWidgetItem *> roots;
    for (const TSettingsNode &node : kSettingsNodes) {
        QTreeWidgetItem *item =
            node.Parent == 0 ? new QTreeWidgetItem(PageTree) : new QTreeWidgetItem(roots.value(node.Parent));
        item->setText(0, settingsNodeCaption(*engine, node));
        item->setData(0, PageNumberRole, node.Page);
        item->setData(0, TabIndexRole, node.Tab);
        item->setData(0, ImageIndexRole, node.Image);
        if (node.Parent == 0) {
            item->setBackground(0, kRootRowColour);
            roots.insert(node.Page, item);
        }
    }
    PageTree->expandAll();
}

void TSettingsForm::currentNodeChanged(QTreeWidgetItem *current)
{
    if (!current)
        return;
    PageControl->setVisible(true);
    PageControl->setCurrentIndex(current->data(0, TabIndexRole).toInt());
}

// Setting the current item raises the page through currentNodeChanged, so the page control is not
// touched here.
void TSettingsForm::SelectPage(int pageNumber)
{
    for (QTreeWidgetItemIterator it(PageTree); *it; ++it) {
        if ((*it)->data(0, PageNumberRole).toInt() != pageNumber)
            continue;
        PageTree->setCurrentItem(*it);
        PageTree->setFocus();
        PageTree->scrollToItem(*it);
        return;
    }
}

// Saving starts once the dialog has closed with OK. The result tells how it was closed, not
// whether every page was saved.
int TSettingsForm::ExecuteAtPage(int page)
{
    SelectPage(page);
    const int result = exec();
    if (result == QDialog::Accepted)
        SaveAll();
    return result;
}

bool TSettingsForm::SaveAll()
{
    bool saved = true;
    KeyStore::Batch batch;
    for (const int pageNumber : PageOrder()) {
        TSettingsPage *page = m_pages.value(pageNumber);
        // After a failed load the controls may show only part of the stored values, or none;
        // saving them would overwrite what is stored.
        if (!page || m_failedLoads.contains(pageNumber))
            continue;
        try {
            page->Save();
        } catch (const std::exception &e) {
            saved = false;
            MessageService::ShowError(settingsErrorText(e));
        }
    }
    // Runs even if a page failed, so what the other pages stored is still committed.
    try {
        batch.commit();
    } catch (const ERegistryException &e) {
        saved = false;
        MessageService::ShowError(e.message());
    }
    return saved;
}

void InstallSettingsDialog()
{
    RegisterGeneralSettingsPages();
    // The explorer, database and tool pages.
    RegisterDatabaseSettingsPages();
    RegisterToolSettingsPages();
    // Each call makes a new form that the caller owns. Creators are looked up in the form's
    // constructor, so the pages registered after this statement are found as well.
    ToolFactory().Settings.Set([](QWidget *owner) -> std::unique_ptr<ISettingsDialog> {
        return std::make_unique<TSettingsForm>(owner);
    });
    // The application, word replacer, capitalizer and file-name-to-tag pages.
    RegisterListSettingsPages();
}
