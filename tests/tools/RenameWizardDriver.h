#pragma once

// Drives the file-rename wizard that a command opens: a new template of one
// file-name level (the title), each file named as typed in the preview.

#include "tools/gui/FileRenameWizardCustomFolderFrame.h"
#include "tools/gui/FileRenameWizardDialog.h"
#include "tools/gui/FilerenameWizardPreviewFrame.h"

#include <QComboBox>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace renamewizardtest {

// With move the files are moved (renamed), else copied; actionTexts, when given,
// takes what the preview says it will do with each file and the whole run.
inline void FinishWithTypedNames(TFileRenameWizardDialog *wizard, bool move, const QStringList &typed,
                                 QStringList *actionTexts = nullptr)
{
    QTest::mouseClick(wizard->NextButton, Qt::LeftButton); // welcome
    QTest::mouseClick(wizard->NextButton, Qt::LeftButton); // a new template
    TFileRenameWizardCustomFolderFrame &page = *wizard->Structure();
    page.EditFields = [](TFRW_NodeInfo &fields) {
        fields.Fields = {TFRW_Field{QStringLiteral("Title"), QString(), QString(), QString(), 0}};
        return true;
    };
    page.actAddFile->trigger();
    if (move)
        page.MoveRadioButton->click();
    QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
    ASSERT_EQ(wizard->GetPageIndex(), TFileRenameWizardDialog::PreviewPage);
    TFilerenameWizardPreviewFrame &preview = *wizard->Preview();
    for (int i = 0; i < typed.size(); ++i)
        preview.Model->item(i * 2, 0)->setText(typed.at(i));
    if (actionTexts) {
        for (int i = 0; i < typed.size(); ++i)
            *actionTexts << preview.Model->item(i * 2, 1)->text();
        *actionTexts << preview.ActionComboBox->itemText(0);
    }
    QTest::mouseClick(wizard->NextButton, Qt::LeftButton); // Finish
}

} // namespace renamewizardtest
