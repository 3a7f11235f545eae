#pragma once

// The data module's actions as the windows show them: QActions named as the
// language file names them (section "OrsenDM"), the plug-ins' popup menu, and the
// module's services that need the desktop.

#include "player/core/OrsenModuleInterfaces.h"

#include <QImage>
#include <QObject>

#include <array>
#include <memory>

class QAction;
class QMenu;
class TOrsenDataModule;

class TOrsenActions final : public QObject, public IOrsenActionSet {
    Q_OBJECT
public:
    // Each action's trigger runs the module's handler.
    explicit TOrsenActions(TOrsenDataModule &module);
    ~TOrsenActions() override;

    // For TOrsenHost::MakeActions.
    static std::unique_ptr<IOrsenActionSet> Make(TOrsenDataModule &module);

    QAction *Action(TOrsenAction action) const { return m_actions[size_t(action)]; }
    QMenu *PluginsPopupMenu() const { return m_pluginsMenu.get(); }

    bool Checked(TOrsenAction action) const override;
    void SetChecked(TOrsenAction action, bool checked) override;
    bool Visible(TOrsenAction action) const override;
    void SetVisible(TOrsenAction action, bool visible) override;
    void AddPluginItem(const TOrsenPluginItem &item) override;
    void ClearPluginItems() override;
    void Translate() override;

private:
    std::array<QAction *, 6> m_actions{};
    std::unique_ptr<QMenu> m_pluginsMenu;
};

// The module's desktop services. Each says so when it cannot do its work.
namespace OrsenServices {

// The shipped HTML help ("help/orsen.html" of the program files); the topic does
// not change what is opened.
void ShowHelp(const QString &topic = QString());
// The maker's page and mail address are the machine-wide "Home Page" and
// "Mail Address" of the player's settings key.
void OpenHomePage();
void MailBugReport();
void MailSuggestion();
// The address of a new mail with that subject; empty without an address.
QString MailAddressUrl(const QString &subject);
// A picture scaled to fit the box: ResizePicture with the window colour around a
// centred picture; trueColour gives 24 bits per pixel.
QImage FitGraphic(const QImage &picture, bool trueColour, int boxWidth, int boxHeight, bool centre);

} // namespace OrsenServices
