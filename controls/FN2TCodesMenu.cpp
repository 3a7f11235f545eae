/*
 * Builds a popup menu from two constant tables of caption and code pairs. One helper turns each
 * pair into an action, first for the sub-menu and then for the main menu, and choosing an action
 * passes its code to the caller's callback.
 */
#include "FN2TCodesMenu.h"

#include <QAction>
#include <QMenu>

namespace {

struct TFN2TCodeItem {
    const char *caption;
    const char *code;
};

constexpr TFN2TCodeItem kFN2TSymbolItems[] = {
    {" -", ""},   {"BLANK", " "}, {"BLANK - BLANK", " - "}, {"(", "("}, {")", ")"},
    {"[", "["},   {"]", "]"},     {"_", "_"},               {".", "."}, {"&", "&"},
    {"vs", "vs"}, {"and", "and"}, {"feat", "feat"},
};

constexpr TFN2TCodeItem kFN2TFieldItems[] = {
    {"Artist", "%art"},       {"Featured Artist", "%far"}, {"Title", "%tit"},        {"Subtitle", "%sti"},
    {"Remix", "%rmx"},        {"Comment", "%com"},         {"Album", "%alb"},        {"Current Track", "%ctr"},
    {"Total Tracks", "%ttr"}, {"Current CD", "%ccd"},      {"Total CDs", "%tcd"},    {"BPM", "%bpm"},
    {"Release Year", "%rly"}, {"Recording Year", "%rcy"},  {"[Delete]", "%del"},
};

} // namespace

QMenu *CreateFN2TCodesMenu(QWidget *parent, const std::function<void(const QString &code)> &onCode)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("CodesPopupMenu"));
    menu->setToolTipsVisible(true);
    const auto add = [&onCode](QMenu *to, const TFN2TCodeItem &item) {
        const QString code = QLatin1String(item.code);
        // "&" would mark a mnemonic; the code shows in the second column.
        QString caption = QLatin1String(item.caption);
        // Doubling makes the menu draw one plain character: the caption "&" becomes "&&" and shows
        // as "&".
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        // QMenu puts the text after a tab into the shortcut column.
        QAction *action = to->addAction(caption + QLatin1Char('\t') + code);
        action->setToolTip(code);
        action->setData(code);
        // The callback is copied into the connection, because the reference held by the helper
        // ends with this function while the menu lives on. The menu as context ends the connection
        // with it.
        QObject::connect(action, &QAction::triggered, to, [onCode, code] { onCode(code); });
    };
    QMenu *symbols = menu->addMenu(QStringLiteral("Symbols"));
    symbols->setObjectName(QStringLiteral("Symbols1"));
    for (const TFN2TCodeItem &item : kFN2TSymbolItems)
        add(symbols, item);
    menu->addSeparator();
    for (const TFN2TCodeItem &item : kFN2TFieldItems)
        add(menu, item);
    return menu;
}
