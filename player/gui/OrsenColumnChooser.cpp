/*
 * Builds the setup with which the shared column dialog serves the player: form name, width, icons,
 * text callbacks and two behaviour switches.
 */
#include "OrsenColumnChooser.h"

#include "CLVDragVirtualStringTree.h"

#include "foundation/core/TranslationEngine.h"

#include <QApplication>
#include <QStyle>

TSelectColumnsSetup OrsenColumnsSetup()
{
    QList<QIcon> icons;
    // The icons come from the application's current style, so the QApplication must exist before
    // this runs.
    for (QStyle::StandardPixmap icon : {QStyle::SP_ArrowUp, QStyle::SP_ArrowDown,
                                        QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton})
        icons << QApplication::style()->standardIcon(icon);
    return {
        .FormName = QStringLiteral("OrsenSelectColumnsDialogForm"),
        .ClientWidth = 520,
        .Icons = icons,
        .TitleOfNumber = [](int id) { return TCLVDragVirtualStringTree::ColumnTitle(id); },
        .HeaderTexts = []() -> QStringList {
            // The engine is fetched when the callback runs, not when the setup is built, so the
            // headings are not frozen into the setup.
            const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
            const QString category = QStringLiteral("Column Settings Columns");
            return {engine->GetTextDef(category, 1, QStringLiteral("Column name")),
                    engine->GetTextDef(category, 2, QStringLiteral("Width"))};
        },
        .DownFollowsLastSelected = true,
        .OkNeedsACheckedColumn = true,
    };
}
