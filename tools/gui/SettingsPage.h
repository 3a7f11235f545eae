#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLayout;
class TFilenameToTagSubClass;
class TRegZelvar;

// What every page of the settings dialog shares for the dialog's life.
struct TSettingsPageContext {
    TRegZelvar *Settings = nullptr;
    // The 21 picture-type names of attached pictures, in type order.
    QStringList PictureTypes;
    // Shows another page of the dialog (the pages' links).
    std::function<void(int pageNumber)> SelectPage;
    // The file-name-to-tag engine whose lists the dialog edits; null when its
    // settings file could not be read (already said).
    std::shared_ptr<TFilenameToTagSubClass> FilenameToTag;
};

// One page of the settings dialog. Load runs once when the dialog is created,
// Save only after OK; both run inside the dialog's one key-store batch and may
// throw (the dialog shows the message and goes on with the other pages). A page
// whose Load failed is not saved, so what it could not show is not overwritten.
class TSettingsPage : public QWidget {
    Q_OBJECT
public:
    TSettingsPage(TSettingsPageContext &context, QWidget *parent);

    virtual void Load() = 0;
    virtual void Save() = 0;

protected:
    TRegZelvar &settings() const;
    // A link label that shows another page, added to the layout.
    QWidget *addPageLink(QLayout *layout, const QString &objectName, const QString &caption, int pageNumber);

    TSettingsPageContext &m_context;
};

// The pages by the page numbers of the dialog's tree. A node whose page is not
// registered shows "<caption>: not available yet." and saves nothing.
namespace SettingsPages {

using Creator = std::function<TSettingsPage *(TSettingsPageContext &context, QWidget *parent)>;

// Registers (or replaces) the page shown for a page number; an empty creator
// removes it.
void Register(int pageNumber, Creator creator);
template <typename Page> void Register(int pageNumber)
{
    Register(pageNumber, [](TSettingsPageContext &context, QWidget *parent) -> TSettingsPage * {
        return new Page(context, parent);
    });
}
Creator Find(int pageNumber);

} // namespace SettingsPages
