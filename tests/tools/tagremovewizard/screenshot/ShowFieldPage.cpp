// Opens the tag-remove wizard on its ID3v2 field page for a screenshot, in a
// scratch home so no real settings are touched. Not a test: run it by hand.
#include "tools/gui/TagRemoveWizardDialog.h"
#include "tools/gui/WizardSelectTemplatePage.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit());
    QApplication app(argc, argv);
    KeyStore::resetCache();
    TRegistryAccountManager::ValidateAccount();
    const auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));

    TTagRemoveWizardDialog wizard(nullptr);
    wizard.resize(640, 520);
    wizard.show();
    wizard.NextButton->click();
    wizard.TemplateChoice()->NewRadioButton->click();
    wizard.NextButton->click();
    wizard.Kinds()->SpecificTagsRadioButton->click();
    wizard.Kinds()->ID31CheckBox->click();
    wizard.Kinds()->ID32CheckBox->click();
    wizard.NextButton->click();
    TTagRemoveFieldsPageFrame &page = *wizard.FieldPage(1);
    page.SpecifiedRadioButton->click();
    page.NoneButton->click();
    for (int i : {11, 23, 52})
        page.SetLineTicked(i, true);
    return app.exec();
}
