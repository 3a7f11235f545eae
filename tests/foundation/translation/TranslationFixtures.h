/*
 * Builds in memory the sample translation that the tests save, load and compare. It has a section
 * for a form, another for a frame inside that form, and two text categories. Tests refer to the
 * entries by name, by number and in places by position, so renaming or reordering them changes
 * expected results.
 */
#pragma once

#include "foundation/core/TranslationManager.h"

#include <QString>

namespace translationtest {

// A small language file with one form section and two categories.
inline TTranslationManager sampleManager()
{
    TTranslationManager m;
    m.Language = QStringLiteral("Testish");
    m.ProjectName = QStringLiteral("Zelvar 2");
    TFormItem form;
    form.FormName = QStringLiteral("TestForm");
    form.Caption = QStringLiteral("Translated Form");
    // Captures the form by reference and fills it entry by entry, so the calls have to come before
    // the form is copied into FormsCollection.
    auto add = [&form](const char *name, TDefinedType type, const char *caption, const char *hint = "",
                       const char *items = "", const char *text = "") {
        TControlItem c;
        c.ControlName = QString::fromUtf8(name);
        c.ControlType = type;
        c.Caption = QString::fromUtf8(caption);
        c.Hint = QString::fromUtf8(hint);
        c.Items = QString::fromUtf8(items);
        c.Text = QString::fromUtf8(text);
        form.ControlsCollection.push_back(c);
    };
    add("InfoLabel", TDefinedType::dtLabel, "Information", "Label hint");
    add("ModeCombo", TDefinedType::dtComboBox, "", "Pick a mode", "First\r\nSecond\r\nThird");
    // Four lines for a tree that the form test builds with three columns, so the last one is
    // surplus.
    add("FileTree", TDefinedType::dtVirtualStringTree, "", "", "Name\r\nSize\r\nDate\r\nExtra");
    add("PlainButton", TDefinedType::dtButton, "Go", "Runs it");
    add("RunButton", TDefinedType::dtToolButton, "Not applied", "Not applied");
    // This is the sixth entry, which the writer test reads as controls[5].
    add("EmptyCheck", TDefinedType::dtCheckBox, "");
    add("OptionsGroup", TDefinedType::dtGroupBox, "Options");
    add("GeneralTab", TDefinedType::dtTabSheet, "General", "General settings");
    add("NameEdit", TDefinedType::dtEdit, "", "Your name", "", "Default name");
    add("ChoiceList", TDefinedType::dtListBox, "", "", "One\r\nTwo");
    add("ResultView", TDefinedType::dtListView, "", "", "Column A\r\nColumn B");
    add("actRun", TDefinedType::dtAction, "&Run", "Run the job");
    // Carries the name of a label inside the frame; the form pass must leave that label to the
    // frame's own section below.
    add("DeepLabel", TDefinedType::dtLabel, "Should not reach the frame's label");
    add("InnerFrame", TDefinedType::dtPanel, "", "Frame hint");
    add("NotesMemo", TDefinedType::dtMemo, "", "Notes", "line 1\r\nline 2");
    add("FileMenu", TDefinedType::dtMenuItem, "&File", "File commands");
    add("actOpen", TDefinedType::dtMenuItem, "&Open...", "Open files");
    TControlItem dialog;
    dialog.ControlName = QStringLiteral("OpenDialog");
    dialog.ControlType = TDefinedType::dtOpenDialog;
    dialog.Title = QStringLiteral("Open audio files");
    // For a file dialog this field holds the filter, as description and patterns in turn.
    dialog.Hint = QStringLiteral("Audio files|*.mp3;*.ogg|All files|*.*");
    form.ControlsCollection.push_back(dialog);
    m.FormsCollection.push_back(form);

    TFormItem frame;
    frame.FormName = QStringLiteral("InnerFrame");
    frame.Caption = QStringLiteral("Frame caption is never used");
    TControlItem deep;
    deep.ControlName = QStringLiteral("DeepLabel");
    deep.ControlType = TDefinedType::dtLabel;
    deep.Caption = QStringLiteral("From the frame's section");
    frame.ControlsCollection.push_back(deep);
    m.FormsCollection.push_back(frame);

    m.CategoriesCollection.push_back({{{1, QStringLiteral("1.762")}}, QStringLiteral("System")});
    // The three numbers stand for a plain text, an empty one, and a large number with a long text.
    m.CategoriesCollection.push_back(
        {{{12, QStringLiteral("Twelve")}, {13, QString()}, {40000, QString(300, QLatin1Char('x'))}},
         QStringLiteral("Misc Strings")});
    return m;
}

} // namespace translationtest
