/*
 * Turns the data module's actions into QActions and does the work that needs the desktop, such as
 * opening the help, a web page or a mail. The constructor builds the actions from one table,
 * stores each under its enum value and routes four of them back into the module; the
 * IOrsenActionSet overrides then read and set their state. The plug-ins' menu is filled and
 * emptied at run time. The service functions look up what to open and show a message when it is
 * missing or cannot be opened.
 */
#include "OrsenActions.h"

#include "player/core/OrsenDataModule.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "platform/AppFolders.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QUrl>
#include <QUrlQuery>

namespace {

// One row of the constructor's table. The texts are read as Latin-1, and name becomes the
// QAction's object name.
struct OrsenActionSpec {
    TOrsenAction action;
    const char *name;
    const char *caption;
    const char *hint;
    QKeySequence shortcut;
    bool checkable;
};

} // namespace

TOrsenActions::TOrsenActions(TOrsenDataModule &module)
{
    // The language file's section of the module.
    setObjectName(QStringLiteral("OrsenDM"));
    // The rows may stand in any order, but each TOrsenAction needs one: a missing row leaves a
    // null in m_actions, which Checked, SetVisible and the others would dereference.
    const OrsenActionSpec specs[] = {
        {TOrsenAction::PlaylistManager, "actPlaylistManager", "Playlist Manager", "",
         QKeySequence(Qt::CTRL | Qt::Key_P), true},
        {TOrsenAction::QuickFilter, "actQuickFilter", "Quick Filter", "", QKeySequence(), false},
        {TOrsenAction::Random, "actRandom", "Shuffle", "", QKeySequence(), true},
        {TOrsenAction::Continuous, "actContinuous", "Continuous", "Continuous Mode", QKeySequence(), true},
        {TOrsenAction::DBQuery, "actDBQuery", "DB Query", "Query Database",
         QKeySequence(Qt::CTRL | Qt::Key_F), false},
        {TOrsenAction::Plugins, "actPlugins", "actPlugins", "", QKeySequence(), false},
    };
    for (const OrsenActionSpec &spec : specs) {
        // This object is the parent and deletes the actions, so m_actions holds plain pointers.
        auto *action = new QAction(QString::fromLatin1(spec.caption), this);
        action->setObjectName(QLatin1String(spec.name));
        action->setToolTip(QString::fromLatin1(spec.hint));
        action->setStatusTip(QString::fromLatin1(spec.hint));
        action->setShortcut(spec.shortcut);
        action->setCheckable(spec.checkable);
        // The enum value is the index, so a new action also needs a larger array in the header.
        m_actions[size_t(spec.action)] = action;
    }
    // The menu has no parent and setMenu does not take it over, so the unique_ptr is its only
    // owner.
    m_pluginsMenu = std::make_unique<QMenu>();
    m_pluginsMenu->setObjectName(QStringLiteral("PluginsPopupMenu"));
    Action(TOrsenAction::Plugins)->setMenu(m_pluginsMenu.get());

    // The lambdas keep this plain pointer, so the module must live as long as the actions can be
    // triggered.
    TOrsenDataModule *m = &module;
    connect(Action(TOrsenAction::PlaylistManager), &QAction::triggered, this,
            [m] { m->actPlaylistManagerExecute(); });
    connect(Action(TOrsenAction::Random), &QAction::triggered, this, [m] { m->actRandomExecute(); });
    connect(Action(TOrsenAction::Continuous), &QAction::triggered, this, [m] { m->actContinuousExecute(); });
    connect(Action(TOrsenAction::DBQuery), &QAction::triggered, this, [m] { m->actDBQueryExecute(); });
}

TOrsenActions::~TOrsenActions() = default;

std::unique_ptr<IOrsenActionSet> TOrsenActions::Make(TOrsenDataModule &module)
{
    return std::make_unique<TOrsenActions>(module);
}

bool TOrsenActions::Checked(TOrsenAction action) const
{
    return Action(action)->isChecked();
}

void TOrsenActions::SetChecked(TOrsenAction action, bool checked)
{
    // setChecked emits toggled but not triggered, so setting a state from code does not run the
    // module's handler.
    Action(action)->setChecked(checked);
}

bool TOrsenActions::Visible(TOrsenAction action) const
{
    return Action(action)->isVisible();
}

void TOrsenActions::SetVisible(TOrsenAction action, bool visible)
{
    Action(action)->setVisible(visible);
}

void TOrsenActions::AddPluginItem(const TOrsenPluginItem &item)
{
    auto *menuItem = new QAction(item.Caption, m_pluginsMenu.get());
    menuItem->setObjectName(item.Name);
    // An item that arrives unchecked is not made checkable, so clicking it runs its handler
    // without leaving a tick.
    menuItem->setCheckable(item.Checked);
    menuItem->setChecked(item.Checked);
    menuItem->setEnabled(item.Enabled);
    if (item.Handler) {
        // Copied, because the item passed in may be gone when the user clicks. An item without a
        // handler is still listed but does nothing.
        const std::function<void()> handler = item.Handler;
        connect(menuItem, &QAction::triggered, menuItem, [handler] { handler(); });
    }
    m_pluginsMenu->addAction(menuItem);
}

void TOrsenActions::ClearPluginItems()
{
    // The menu owns its items and deletes them.
    m_pluginsMenu->clear();
}

void TOrsenActions::Translate()
{
    FormTranslation::TranslateActions(*TTranslationEngine::Create(), this);
}

// --- services --------------------------------------------------------------------

namespace OrsenServices {

namespace {

// Opens target on the desktop. The text in what begins the message for an empty target: "The home
// page" gives "The home page is not set."
void openOrSay(const QString &target, const QString &what)
{
    if (target.isEmpty()) {
        MessageService::Show(TMessageKind::Information, what + QStringLiteral(" is not set."),
                             TOrsenDataModule::Caption());
        return;
    }
    if (!ShellOpen(target))
        MessageService::Show(TMessageKind::Error, QStringLiteral("Could not open ") + target,
                             TOrsenDataModule::Caption());
}

} // namespace

void ShowHelp(const QString &)
{
    const QString help = AppFolders::resourcesFolder() + QStringLiteral("/help/orsen.html");
    // Tested before opening, so that a missing file gets its own message instead of a general
    // failure to open.
    if (!QFileInfo(help).isFile()) {
        MessageService::Show(TMessageKind::Error,
                             QStringLiteral("The help file ") + help + QStringLiteral(" was not found."),
                             TOrsenDataModule::Caption());
        return;
    }
    if (!ShellOpenFile(help))
        MessageService::Show(TMessageKind::Error, QStringLiteral("Could not open ") + help,
                             TOrsenDataModule::Caption());
}

void OpenHomePage()
{
    openOrSay(OrsenRegistry::ReadOrsenText(QStringLiteral("Home Page")), QStringLiteral("The home page"));
}

QString MailAddressUrl(const QString &subject)
{
    const QString address = OrsenRegistry::ReadOrsenText(QStringLiteral("Mail Address"));
    // The empty result makes openOrSay report that the mail address is not set.
    if (address.isEmpty())
        return QString();
    QUrl url(QStringLiteral("mailto:") + address);
    // The query class and the full encoding make the subject fit for a URL: "Orsen Bug" ends up as
    // ?subject=Orsen%20Bug.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void MailBugReport()
{
    openOrSay(MailAddressUrl(QStringLiteral("Orsen Bug")), QStringLiteral("The mail address"));
}

void MailSuggestion()
{
    openOrSay(MailAddressUrl(QStringLiteral("Suggestion For Orsen")), QStringLiteral("The mail address"));
}

QImage FitGraphic(const QImage &picture, bool trueColour, int boxWidth, int boxHeight, bool centre)
{
    // ResizePicture takes the centre flag first and the height before the width, so the arguments
    // change places here.
    return ResizePicture(picture, centre, boxHeight, boxWidth, trueColour,
                         QApplication::palette().color(QPalette::Window));
}

} // namespace OrsenServices
