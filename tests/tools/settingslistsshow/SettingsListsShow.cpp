// Opens the settings dialog at its external applications page, over a scratch
// standard database holding two links (the second the default), and runs until
// it is closed. Point the XDG folders at a scratch folder before starting it.

#include "tools/gui/SettingsForm.h"

#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Everything is built from the bottom up and taken down in reverse: globals, translation engine,
// database module, then the form. The nested blocks see to this order, ending the form before the
// context loses its database pointer, and the module before the engine and the globals go.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TRegistryAccountManager::ValidateAccount();
    TZvGlobal::Create();
    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("zelvar2.mdb"));
    // QFile::copy() also copies the permissions, so a read-only template would give a database
    // that cannot be written; hence the owner's rights are set afterwards.
    if (!QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/zelvar2.dat"), file) ||
        !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner)) {
        std::fprintf(stderr, "the standard database template is missing\n");
        return 1;
    }
    TDatabaseHost host;
    // Both callbacks do nothing here, and they are set before Complete() hands the host to the
    // data module.
    host.PostProgress = [](const QString &) {};
    host.Terminate = [](int) {};
    int result = 1;
    {
        TStandardDatabaseDataModule standard(folder.path(), host.Complete());
        TSqlConnection &db = standard.ADOConnection();
        const QString insert = QStringLiteral(
            "INSERT INTO tblAppLinks (AppName, AppPath, AppParams, isdefault) VALUES (?, ?, ?, ?)");
        // The table is emptied first so that only these two links are listed. The chain stops at
        // the first failure, so LastError() belongs to that statement.
        if (!db.Exec(QStringLiteral("DELETE FROM tblAppLinks")) ||
            !db.Exec(insert, {QStringLiteral("Shell"), QStringLiteral("/bin/sh"),
                              QStringLiteral("-c %filename%"), 0}) ||
            !db.Exec(insert, {QStringLiteral("Text editor"), QStringLiteral("/usr/bin/env"),
                              QStringLiteral("editor %files%"), 1})) {
            std::fprintf(stderr, "the links cannot be stored: %s\n", qPrintable(db.LastError()));
            return 1;
        }
        // The context only holds a plain pointer, so it is set before the form is built and reset
        // while the module still exists.
        DatabaseGuiContext().Standard = &standard;
        InstallSettingsDialog();
        {
            TSettingsForm form;
            form.SelectPage(4);
            form.show();
            result = app.exec();
        }
        DatabaseGuiContext().Standard = nullptr;
    }
    engine.reset();
    TZvGlobal::Destroy();
    return result;
}
