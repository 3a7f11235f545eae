/*
 * Gives settings pages checked access to the settings store and links to other pages, and keeps
 * one table from page number to creator. Register changes the table and Find reads it, returning
 * an empty creator for an unknown number, so test the result before calling it.
 */
#include "SettingsPage.h"

#include "foundation/core/RegZelvar.h"

#include <QLabel>
#include <QLayout>

#include <map>
#include <stdexcept>

TSettingsPage::TSettingsPage(TSettingsPageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
}

TRegZelvar &TSettingsPage::settings() const
{
    if (!m_context.Settings)
        throw std::runtime_error("Settings: the settings store is not available.");
    return *m_context.Settings;
}

QWidget *TSettingsPage::addPageLink(QLayout *layout, const QString &objectName, const QString &caption,
                                    int pageNumber)
{
    // Escaping keeps a caption such as "A & B" from being parsed as markup; the "#" target only
    // makes the label emit linkActivated.
    auto *link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), this);
    link->setObjectName(objectName);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this, pageNumber] {
        if (m_context.SelectPage)
            m_context.SelectPage(pageNumber);
    });
    layout->addWidget(link);
    return link;
}

namespace {

std::map<int, SettingsPages::Creator> &settingsPageCreators()
{
    // Built on first use, so even static initializers elsewhere can register pages in any order.
    static std::map<int, SettingsPages::Creator> creators;
    return creators;
}

} // namespace

void SettingsPages::Register(int pageNumber, Creator creator)
{
    // A later creator replaces the earlier one for the same number; an empty one removes the
    // entry.
    if (creator)
        settingsPageCreators()[pageNumber] = std::move(creator);
    else
        settingsPageCreators().erase(pageNumber);
}

SettingsPages::Creator SettingsPages::Find(int pageNumber)
{
    const auto it = settingsPageCreators().find(pageNumber);
    return it == settingsPageCreators().end() ? Creator() : it->second;
}
