// "&Do not add existing files" leaves the files the volume holds already as they were, and
// the wizard says so, with how many of the listed files that were and their names, in the
// words the file manager's add uses; a file added again is never passed over in silence,
// nor read again without a word when the user unchecked the box.
#include "AddToDBWizardSupport.h"

TEST_F(WizardTest, FilesTheVolumeHeldAlreadyAreNamedOnceTheAddIsDone)
{
    const QString a = lib.write(QStringLiteral("again/a.mp3"), {"A", "T1", "Again", "", "1"});
    const QString b = lib.write(QStringLiteral("again/b.mp3"), {"A", "T2", "Again", "", "2"});
    setPictureOptions(false, false);
    const QString itsRow = QStringLiteral("\r\rIts row in the library keeps the tags read when it was added.");
    const QString theirRows =
        QStringLiteral("\r\rTheir rows in the library keep the tags read when they were added.");
    const struct {
        const char *name;
        QStringList files;
        QStringList said;
    } runs[] = {
        {"a first add", {a}, {}},
        {"one of two added before",
         {a, b},
         {QStringLiteral("1 of the 2 files was already in the library and was left as it was:\r\r") + a + itsRow}},
        {"both added before",
         {a, b},
         {QStringLiteral("All 2 files were already in the library and were left as they were:\r\r") + a +
          QLatin1Char('\r') + b + theirRows}},
        {"one added before alone",
         {b},
         {QStringLiteral("The file was already in the library and was left as it was:\r\r") + b + itsRow}},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        Messages.clear();
        showPreset(1, 1, TAddToDBWizardDialog::CreateWithFiles(nullptr, run.files, QString()));
        ASSERT_TRUE(files().AvoidDuplicatesCheckBox->isChecked());
        next();
        ASSERT_TRUE(wizard->IsFinishing());
        wizard.reset();
        EXPECT_EQ(messageTexts().join(QStringLiteral("\n----\n")).toStdString(),
                  run.said.join(QStringLiteral("\n----\n")).toStdString());
    }
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 2);
}

TEST_F(WizardTest, FilesTheVolumeHeldAlreadyAreNamedAsReadAgainWhenTheBoxIsUnchecked)
{
    const QString a = lib.write(QStringLiteral("again/a.mp3"), {"A", "T1", "Again", "", "1"});
    const QString b = lib.write(QStringLiteral("again/b.mp3"), {"A", "T2", "Again", "", "2"});
    setPictureOptions(false, false);
    const struct {
        const char *name;
        QStringList files;
        QStringList said;
    } runs[] = {
        {"a first add", {a}, {}},
        {"one of two added before",
         {a, b},
         {QStringLiteral("1 of the 2 files was already in the library; it was not added again, and its row was "
                         "read again from the file:\r\r") +
          a}},
        {"both added before",
         {b, a},
         {QStringLiteral("All 2 files were already in the library; they were not added again, and their rows "
                         "were read again from the files:\r\r") +
          b + QLatin1Char('\r') + a}},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        Messages.clear();
        showPreset(1, 1, TAddToDBWizardDialog::CreateWithFiles(nullptr, run.files, QString()));
        files().AvoidDuplicatesCheckBox->setChecked(false);
        next();
        ASSERT_TRUE(wizard->IsFinishing());
        wizard.reset();
        EXPECT_EQ(messageTexts().join(QStringLiteral("\n----\n")).toStdString(),
                  run.said.join(QStringLiteral("\n----\n")).toStdString());
    }
    EXPECT_EQ(lib.count(QStringLiteral("tblDetail")), 2);
}
