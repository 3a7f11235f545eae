// The tag-remove wizard as the user drives it: the template modes and where they
// lead, the tag-kind and field pages, templates loaded into the pages and saved
// from them, and the removal run on Finish.
#include "tools/TagToolsTestSupport.h"
#include "tools/TemplateDialogDriver.h"
#include "tools/TemplateTestSupport.h"

#include "tools/core/RemoveTagsTemplate.h"
#include "tools/core/TemplateFiles.h"
#include "tools/gui/TagRemoveWizardDialog.h"
#include "tools/gui/WizardSelectTemplatePage.h"

#include "foundation/gui/AbstractWizardWelcomePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

using namespace mp3fixture;

namespace {

class TagRemoveWizardTest : public tagtools::Fixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_texts.Engine->IsLoaded()) << "build zv_resources first";
        m_templates = m_texts.folder(QStringLiteral("rtw"));
        m_temporary = m_texts.folder(QStringLiteral("tmp"));
        TRegZelvar settings;
        settings.SetRTWPath(m_templates);
        settings.SetTemporaryPath(m_temporary);
    }

    // An MP3 with an ordinary comment, a MusicMatch one, a title and an ID3v1 block.
    QString mp3(const QString &name)
    {
        return write(name, id3v23(textFrame23("TIT2", "Song") + commFrame23("", "Plain") +
                                      commFrame23("MusicMatch_Bio", "Life"),
                                  128) +
                               mpegFrames(8) + id3v1("Song", "Singer"));
    }

    // A template in the template folder.
    QString storedTemplate(const QString &name, const QByteArray &xml)
    {
        const QString path = m_templates + name;
        EXPECT_TRUE(zvtest::writeAll(path, xml));
        return path;
    }

    // ID3v2 ticked, "Specified" with only "TCOM_2".
    static QByteArray commentTemplate(const char *description = "Comments away")
    {
        return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<template "
                          "id=\"#Zelvar2_removetags_template\" name=\"") +
               description +
               "\" version=\"1.1\">\r\n<tagfields alltags=\"0\"><tagfield name=\"ID31\" include=\"0\"/>"
               "<tagfield name=\"ID32\" include=\"1\"/><tagfield name=\"L32\" include=\"0\"/>"
               "<tagfield name=\"OGG\" include=\"0\"/></tagfields><id31fields alltags=\"1\"/>"
               "<id32fields alltags=\"0\"><id32field name=\"TCOM_2\" include=\"1\"/>"
               "<id32field name=\"TITL_2\" include=\"0\"/><id32field name=\"NOPE_2\" "
               "include=\"0\"/></id32fields>"
               "<lyrics3fields allfields=\"1\"/><oggfields allfields=\"1\"/></template>\r\n";
    }

    std::unique_ptr<TTagRemoveWizardDialog> open(const QStringList &files = {})
    {
        auto wizard = std::make_unique<TTagRemoveWizardDialog>(nullptr);
        for (int i = 0; i < files.size(); ++i)
            wizard->AddFile(files.at(i), i + 1);
        wizard->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        return wizard;
    }

    static void next(TTagRemoveWizardDialog &wizard)
    {
        ASSERT_TRUE(wizard.NextButton->isEnabled()) << "at page " << wizard.GetPageIndex();
        QTest::mouseClick(wizard.NextButton, Qt::LeftButton);
    }
    static void back(TTagRemoveWizardDialog &wizard)
    {
        ASSERT_TRUE(wizard.PreviousButton->isEnabled()) << "at page " << wizard.GetPageIndex();
        QTest::mouseClick(wizard.PreviousButton, Qt::LeftButton);
    }
    // As a click does it; the page may still be moving into place under the title.
    static void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->click();
    }

    // From the welcome page to the tag-kind page with a new template.
    static void toKindPageWithNewTemplate(TTagRemoveWizardDialog &wizard)
    {
        next(wizard);
        click(wizard.TemplateChoice()->NewRadioButton);
        next(wizard);
        ASSERT_EQ(wizard.GetPageIndex(), TTagRemoveWizardDialog::KindPage);
    }

    static QStringList lines(const TTagRemoveFieldsPageFrame &page)
    {
        QStringList texts;
        for (int i = 0; i < page.LineCount(); ++i)
            texts << page.LineText(i) + (page.LineTicked(i) ? QStringLiteral(" [x]") : QString());
        return texts;
    }

    templatetest::TemplateHome m_texts;
    QString m_templates;
    QString m_temporary;
};

TEST_F(TagRemoveWizardTest, UseFinishesFromTheTemplatePageAndRemovesByTheChosenFile)
{
    const QString song = mp3(QStringLiteral("a.mp3"));
    const QString chosen = storedTemplate(QStringLiteral("comments.xml"), commentTemplate());
    auto wizard = open({song});
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::TemplatePage);
    click(wizard->TemplateChoice()->UseRadioButton);
    EXPECT_FALSE(wizard->NextButton->isEnabled()) << "nothing chosen yet";
    wizard->TemplateChoice()->SelectTemplateFile(chosen);
    EXPECT_EQ(wizard->NextButton->text(), wizard->GetFinishCaption());
    next(*wizard);

    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(wizard->Changed());
    EXPECT_EQ(wizard->TemplateFile(), chosen);
    const taglibview::TMpegView after = taglibview::readMpeg(song);
    EXPECT_FALSE(after.Has(QStringLiteral("COMM:")));
    EXPECT_TRUE(after.Has(QStringLiteral("COMM:MusicMatch_Bio")));
    EXPECT_EQ(after.Text(QStringLiteral("TIT2")), QStringLiteral("Song"));
    EXPECT_EQ(wizard->GetFiles(), QStringList{song});
    // The chosen template is used as it is.
    EXPECT_EQ(zvtest::readAll(chosen), commentTemplate());
}

// Cancel in the save dialog is a change of mind: back to the wizard, nothing removed.
TEST_F(TagRemoveWizardTest, NewWithCancelInTheSaveDialogGoesBackWithoutRemoving)
{
    const QString song = mp3(QStringLiteral("a.mp3"));
    const QByteArray original = bytes(song);
    auto wizard = open({song});
    toKindPageWithNewTemplate(*wizard);
    EXPECT_TRUE(QFile::exists(m_temporary + QStringLiteral("~newrtw.xml")));
    EXPECT_EQ(zvtest::readAll(m_temporary + QStringLiteral("~newrtw.xml")), DefaultRemoveTagsTemplateBytes());
    // The default: specific kinds, ID3v1 ticked.
    TTagRemoveSelectFrame &kinds = *wizard->Kinds();
    EXPECT_TRUE(kinds.SpecificTagsRadioButton->isChecked());
    EXPECT_TRUE(kinds.ID31CheckBox->isChecked() && kinds.ID31CheckBox->isEnabled());
    EXPECT_FALSE(kinds.ID32CheckBox->isChecked());

    click(kinds.AllTagsRadioButton);
    EXPECT_FALSE(kinds.ID31CheckBox->isEnabled());
    EXPECT_EQ(wizard->NextButton->text(), wizard->GetFinishCaption());
    bool driven = false;
    // Nothing was chosen on the template page, so no name is offered.
    templatetest::onTemplateDialog(
        [](TSaveWizardTemplateDialogForm &form) {
            EXPECT_EQ(form.FilenameEdit->text(), QString());
            EXPECT_EQ(form.DescriptionEdit->text(), QStringLiteral("New Template"));
            form.reject();
        },
        &driven);
    next(*wizard);
    EXPECT_TRUE(driven);

    EXPECT_FALSE(wizard->Changed());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::KindPage);
    EXPECT_EQ(wizard->NextButton->text(), wizard->GetFinishCaption());
    EXPECT_EQ(bytes(song), original);
    EXPECT_FALSE(QFile::exists(m_temporary + QStringLiteral("~rtw.xml")));
    EXPECT_TRUE(
        TemplateFiles::FindTemplates(m_templates, QLatin1String(TXMLTemplateType::kTemplateId)).isEmpty());

    // A second Finish, this time saved, removes by the saved template.
    templatetest::onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        form.FilenameEdit->setText(QStringLiteral("everything"));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    next(*wizard);
    ASSERT_TRUE(wizard->Changed()) << m_texts.Messages.join('\n').toStdString();
    EXPECT_EQ(wizard->TemplateFile(), m_templates + QStringLiteral("everything.xml"));
    const TXMLTemplateType saved = LoadRemoveTagsTemplate(wizard->TemplateFile());
    EXPECT_EQ(saved.GetTagfields().GetAlltags(), 1);
    EXPECT_EQ(saved.GetName(), QStringLiteral("New Template"));
    EXPECT_EQ(saved.GetVersion(), QStringLiteral("1.1"));
    EXPECT_EQ(saved.GetId32fields().Count(), 64);
    EXPECT_EQ(bytes(song), mpegFrames(8));
}

TEST_F(TagRemoveWizardTest, SpecificTagsWithNoneTickedLeadBackToTheWelcomePage)
{
    auto wizard = open();
    toKindPageWithNewTemplate(*wizard);
    click(wizard->Kinds()->SpecificTagsRadioButton);
    wizard->Kinds()->ID31CheckBox->setChecked(false);
    next(*wizard);
    EXPECT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::WelcomePage);
}

TEST_F(TagRemoveWizardTest, BackAndNextVisitOnlyTheTickedKindsAndKeepTheEdits)
{
    auto wizard = open();
    toKindPageWithNewTemplate(*wizard);
    TTagRemoveSelectFrame &kinds = *wizard->Kinds();
    click(kinds.OggCheckBox);
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::ID31Page);
    TTagRemoveFieldsPageFrame &id31 = *wizard->FieldPage(0);
    EXPECT_FALSE(id31.FieldsListBox->isEnabled());
    click(id31.SpecifiedRadioButton);
    EXPECT_TRUE(id31.FieldsListBox->isEnabled());
    click(id31.NoneButton);
    id31.SetLineTicked(5, true);
    const QStringList edited = lines(id31);

    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::OggPage) << "ID3v2 and Lyrics3 are not ticked";
    EXPECT_EQ(wizard->NextButton->text(), wizard->GetFinishCaption());
    back(*wizard);
    EXPECT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::ID31Page);
    back(*wizard);
    EXPECT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::KindPage);
    EXPECT_TRUE(kinds.OggCheckBox->isChecked()) << "no reload on Back";
    next(*wizard);
    EXPECT_TRUE(id31.SpecifiedRadioButton->isChecked());
    EXPECT_EQ(lines(id31), edited);
}

TEST_F(TagRemoveWizardTest, AllAndNoneTickAndClearEveryLine)
{
    auto wizard = open();
    toKindPageWithNewTemplate(*wizard);
    click(wizard->Kinds()->ID31CheckBox);
    click(wizard->Kinds()->ID32CheckBox);
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::ID32Page);
    TTagRemoveFieldsPageFrame &page = *wizard->FieldPage(1);
    ASSERT_EQ(page.LineCount(), 64);
    EXPECT_FALSE(page.AllButton->isEnabled());
    click(page.SpecifiedRadioButton);
    click(page.NoneButton);
    for (int i = 0; i < page.LineCount(); ++i)
        EXPECT_FALSE(page.LineTicked(i)) << i;
    click(page.AllButton);
    for (int i = 0; i < page.LineCount(); ++i)
        EXPECT_TRUE(page.LineTicked(i)) << i;
    EXPECT_EQ(wizard->PreviousButton->isEnabled(), true);
    back(*wizard);
    EXPECT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::KindPage) << "ID3v1 no longer ticked";
}

TEST_F(TagRemoveWizardTest, EditLoadsTheTemplateAndSavesItUnderTheChosenName)
{
    const QString song = mp3(QStringLiteral("a.mp3"));
    const QString stored = storedTemplate(QStringLiteral("comments.xml"), commentTemplate("Stored"));
    auto wizard = open({song});
    next(*wizard);
    click(wizard->TemplateChoice()->EditRadioButton);
    wizard->TemplateChoice()->SelectTemplateFile(stored);
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::KindPage);
    EXPECT_EQ(wizard->TemplateDescription(), QStringLiteral("Stored"));
    EXPECT_TRUE(wizard->Kinds()->ID32CheckBox->isChecked());
    EXPECT_FALSE(wizard->Kinds()->ID31CheckBox->isChecked());
    next(*wizard);
    ASSERT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::ID32Page);
    const TRTWFieldNameTranslator &names = wizard->Translator();
    const QString comment = names.GetDisplayName(QStringLiteral("TCOM_2"));
    const QString title = names.GetDisplayName(QStringLiteral("TITL_2"));
    // A code without an entry shows as an empty line.
    EXPECT_EQ(lines(*wizard->FieldPage(1)), (QStringList{comment + " [x]", title, QString()}));
    EXPECT_TRUE(wizard->FieldPage(1)->SpecifiedRadioButton->isChecked());
    wizard->FieldPage(1)->SetLineTicked(1, true);

    templatetest::onTemplateDialog([](TSaveWizardTemplateDialogForm &form) {
        EXPECT_EQ(form.FilenameEdit->text(), QStringLiteral("comments"));
        EXPECT_EQ(form.DescriptionEdit->text(), QStringLiteral("Stored"));
        form.FilenameEdit->setText(QStringLiteral("titles"));
        form.DescriptionEdit->setText(QStringLiteral("Titles too"));
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
    });
    next(*wizard);
    ASSERT_TRUE(wizard->Changed()) << m_texts.Messages.join('\n').toStdString();
    EXPECT_EQ(wizard->TemplateFile(), m_templates + QStringLiteral("titles.xml"));
    const TXMLTemplateType saved = LoadRemoveTagsTemplate(wizard->TemplateFile());
    EXPECT_EQ(saved.GetName(), QStringLiteral("Titles too"));
    const TXMLId32fieldsType list = saved.GetId32fields();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1).GetName(), QStringLiteral("TITL_2"));
    EXPECT_EQ(list.Item(1).GetInclude(), 1);
    EXPECT_EQ(list.Item(2).GetName(), QString()) << "an empty line saves an empty code";
    const taglibview::TMpegView after = taglibview::readMpeg(song);
    EXPECT_FALSE(after.Has(QStringLiteral("TIT2")));
    EXPECT_FALSE(after.Has(QStringLiteral("COMM:")));
    EXPECT_TRUE(after.Has(QStringLiteral("COMM:MusicMatch_Bio")));
    EXPECT_EQ(zvtest::readAll(stored), commentTemplate("Stored")) << "the edited file stays as it was";
}

TEST_F(TagRemoveWizardTest, AnUnreadableTemplateIsShownAndTheWizardStaysOpen)
{
    const QString song = mp3(QStringLiteral("a.mp3"));
    const QByteArray original = bytes(song);
    const QString broken = storedTemplate(QStringLiteral("broken.xml"),
                                          "<template id=\"#Zelvar2_removetags_template\" "
                                          "name=\"Broken\"><tagfields alltags=\"0\"><tagfield name=\"ID31\" "
                                          "include=\"1\"/></tagfields></template>");
    auto wizard = open({song});
    next(*wizard);
    click(wizard->TemplateChoice()->UseRadioButton);
    wizard->TemplateChoice()->SelectTemplateFile(broken);
    next(*wizard);
    EXPECT_FALSE(wizard->Changed());
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->GetPageIndex(), TTagRemoveWizardDialog::TemplatePage);
    ASSERT_EQ(m_texts.Messages.size(), 1);
    EXPECT_TRUE(m_texts.Messages[0].contains(QLatin1String("id31fields")))
        << m_texts.Messages[0].toStdString();
    EXPECT_EQ(bytes(song), original);
}

TEST_F(TagRemoveWizardTest, TheLastModeIsRestoredOnReopening)
{
    {
        auto wizard = open();
        next(*wizard);
        EXPECT_TRUE(wizard->TemplateChoice()->NewRadioButton->isChecked()) << "no mode stored: New";
        click(wizard->TemplateChoice()->EditRadioButton);
    }
    EXPECT_EQ(TRegZelvar().GetTagRemoveLastMode(), 2);
    auto again = open();
    EXPECT_EQ(again->TemplateChoice()->GetMode(), TWizardSelectTemplatePage::EditMode);
    EXPECT_EQ(again->GetTemplateMode(), 2);
}

// The steps the welcome page lists are the wizard's own pages, in their order.
TEST_F(TagRemoveWizardTest, TheWelcomePageNamesThePagesThatFollow)
{
    auto wizard = open();
    const QString page = wizard->Welcome()->EmbeddedWB->toPlainText();
    ASSERT_FALSE(page.isEmpty()) << "build zv_resources first";
    EXPECT_FALSE(page.contains(QLatin1String("list of files"), Qt::CaseInsensitive)) << page.toStdString();
    qsizetype at = 0;
    for (const char *step : {"template", "kinds of tag", "fields", "Finish"}) {
        const qsizetype found = page.indexOf(QLatin1String(step), at);
        EXPECT_GT(found, at) << step << " in " << page.toStdString();
        at = std::max(at, found);
    }
}

TEST_F(TagRemoveWizardTest, TheWelcomeBoxSkipsToTheTemplatePage)
{
    {
        auto wizard = open();
        EXPECT_EQ(wizard->Welcome()->PageResource(), QStringLiteral("/HTT/RTWSTART"));
        wizard->Welcome()->HideStartDialogCheckBox->setChecked(true);
    }
    auto again = open();
    EXPECT_EQ(again->GetPageIndex(), TTagRemoveWizardDialog::TemplatePage);
}

} // namespace
