// Opens the player's preferences at a page, or the select-skin dialog over a skins
// folder with its first row selected, for looking at them on a real display (not a test).
//   orsen_preferences_showcase preferences [PAGE]
//   orsen_preferences_showcase skins [FOLDER]
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenHelpers.h"
#include "player/gui/PreferencesDialogForm.h"
#include "player/gui/SelectSkinDialogForm.h"

#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QTabWidget>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kOrsenVersion));
    TTranslationEngine::Create()->LoadLanguageFile(AppFolders::resourcesFolder() +
                                                   QStringLiteral("/languages/english.etf"));
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("skins")) {
        const QString folder = arguments.value(2, AppFolders::resourcesFolder() + QStringLiteral("/skins"));
        TSelectSkinDialogForm dialog(folder);
        if (dialog.VDT->topLevelItemCount() > 0)
            dialog.VDT->setCurrentItem(dialog.VDT->topLevelItem(0));
        dialog.show();
        return app.exec();
    }
    TOrsenDataModule module(nullptr, TOrsenHost{});
    module.LoadPlugins();
    TPreferencesDialogBaseForm dialog(nullptr, module, false);
    dialog.PageControl1->setCurrentIndex(arguments.value(2, QStringLiteral("0")).toInt());
    dialog.show();
    return app.exec();
}
