/*
 * Supplies the column selection dialog with its template chooser, icons and header texts. The
 * setup's chooser callback goes through ChooseColumnTemplate, which translates the list kind into
 * the dialog kind and leaves the choice to the tool factory.
 */
#include "ColumnChooser.h"

#include "ActionImages.h"
#include "ToolFactory.h"

#include "foundation/gui/ZvGlobal.h"

#include <QPixmap>

// The two numberings differ, so a list kind must not be passed to the dialog directly: 1 becomes
// 3, 2 becomes 4, and the player's 3 becomes 0.
int ColumnTemplateDialogKind(int listKind)
{
    switch (listKind) {
    case 1:
        return 3;
    case 2:
        return 4;
    default:
        return 0;
    }
}

bool ChooseColumnTemplate(QWidget *owner, int listKind, bool save, QString &path, QString &description)
{
    return ToolFactory().ChooseTemplate(owner, ColumnTemplateDialogKind(listKind), save, path, description);
}

TSelectColumnsSetup LibraryColumnsSetup(quint8 kind)
{
    QList<QIcon> icons;
    for (TActionGlyph glyph : {TActionGlyph::Up, TActionGlyph::Down, TActionGlyph::Check, TActionGlyph::Cross,
                               TActionGlyph::Folder, TActionGlyph::Save})
        icons << QIcon(QPixmap::fromImage(DrawActionGlyph(glyph, 16)));
    return {
        .FormName = QStringLiteral("SelectColumnsDialogBaseForm"),
        .ClientWidth = 536,
        .Kind = kind,
        .Icons = icons,
        .ChooseTemplate =
            [kind](QWidget *owner, bool save, QString &path, QString &description) {
                // kind is captured by value because the callback is used after this function has
                // returned.
                return ChooseColumnTemplate(owner, kind, save, path, description);
            },
        .HeaderTexts = []() -> QStringList {
            // Looked up when the dialog asks, not when the setup is built; without the global
            // object there are no header texts.
            if (TZvGlobal *global = ZvGlobal())
                return {global->GetMiscText(24), global->GetMiscText(25)};
            return {};
        },
        .DoubleClickToggles = true,
        .CentreAfterMove = true,
        .RuledLook = true,
        .CancelTakesEnter = true,
    };
}
