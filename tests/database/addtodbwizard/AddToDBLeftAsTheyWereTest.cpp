// "&Do not add existing files" leaves the files the volume holds already as they were, and
// the wizard says so, with how many of the listed files that were and their names, in the
// words the file manager's add uses; a file added again is never passed over in silence,
// nor read again without a word when the user unchecked the box.
#include "AddToDBWizardSupport.h"

TEST_F(WizardTest, FilesTheVolumeHeldAlreadyAreNamedOnceTheAddIsDone)
{
    const QString a = lib.write(QStringLiteral("again/a.mp3"), {"A", "T1", "Again", "", "1"});
    const QString b = lib.write(QStringLiteral("again/b.mp3"), {"A", "T2", "Again", "", "2"});
    const QString c = lib.write(QStringLiteral("again/c.mp3"), {"A", "T3", "Again", "", "3"});
    setPictureOptions(false, false);
    const QString itsRow = QStringLiteral("\r\rIts row in the library keeps the tags read when it was added.");
    const QString theirRows =
        QStringLiteral("\r\rTheir rows in the library keep the tags read when they were added.");
    const QString itsRowReadAgain =
        QStringLiteral("; it was not added again, and its row was read again from the file:");
    const struct {
        const char *name;
        bool avoid; // "&Do not add existing files"
        QStringList files;
        QStringList said;
    } runs[] = {
        {"a first add", true, {a}, {}},
        {"one of two added before",
         true,
         {a, b},
         {QStringLiteral("1 of the 2 files was already in the library and was left as it was:\r\r") + a +
          itsRow}},
        {"both added before",
         true,
         {a, b},
         {QStringLiteral("All 2 files were already in the library and were left as they were:\r\r") + a +
          QLatin1Char('\r') + b + theirRows}},
        {"one added before alone",
         true,
         {b},
         {QStringLiteral("The file was already in the library and was left as it was:\r\r") + b + itsRow}},
        {"the box unchecked, both added before",
         false,
         {b, a},
         {QStringLiteral("All 2 files were already in the library; they were not added again, and their rows "
                         "were read again from the files:\r\r") +
          b + QLatin1Char('\r') + a}},
        {"the box unchecked, one of two added before",
         false,
         {a, c},
         {QStringLiteral("1 of the 2 files was already in the library") + itsRowReadAgain +
          QStringLiteral("\r\r") + a}},
        {"the box unchecked, one added before alone",
         false,
         {c},
         {QStringLiteral("The file was already in the library") + itsRowReadAgain + QStringLiteral("\r\r") +
          c}},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        Messages.clear();
        showPreset(1, 1, TAddToDBWizardDialog::CreateWithFiles(nullptr, run.files, QString()));
        ASSERT_TRUE(files().AvoidDuplicatesCheckBox->isChecked()) << "checked at the start";
        files().AvoidDuplicatesCheckBox->setChecked(run.avoid);
        next();
        ASSERT_TRUE(wizard->IsFinishing());
        wizard.reset();
        EXPECT_EQ(messageTexts().join(QStringLiteral("\n----\n")).toStdString(),
                  run.said.join(QStringLiteral("\n----\n")).toStdString());
    }
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 3);
}
