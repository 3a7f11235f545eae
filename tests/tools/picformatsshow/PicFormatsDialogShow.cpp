// Opens the picture-formats dialog with the English texts and runs until it is
// closed. Point the XDG folders at a scratch folder before starting it.

#include "tools/gui/DTEPicFormatsDialogBaseForm.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QComboBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TRegistryAccountManager::ValidateAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    int result = 0;
    {
        TDTEPicFormatsDialogBaseForm form;
        form.PicType1ComboBox->setCurrentIndex(3);
        form.PicType2ComboBox->setCurrentIndex(4);
        form.PicType3ComboBox->setCurrentIndex(7);
        form.show();
        result = app.exec();
    }
    engine.reset();
    TZvGlobal::Destroy();
    return result;
}
