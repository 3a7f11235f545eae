#pragma once

#include <QString>

#include <functional>
#include <memory>

class IFilenameTagParser;
class QWidget;

// The windows of other parts of the program that the tag editor opens. Each
// starts as a message saying that the tool is not available yet; the program
// points them at its tool factory when it starts, tests at their fakes.
struct TTagEditorTools {
    // The template chooser for tag-editor templates (the folder of the setting
    // "DTE", files with the id "#zvdtetemplate"), open mode: the chosen file, or
    // empty after Cancel.
    std::function<QString(QWidget *owner)> OpenTemplate;
    // Save mode, starting with an empty name and description: false after Cancel.
    std::function<bool(QWidget *owner, QString &fileName, QString &description)> SaveTemplate;
    // The settings dialog at a page; true when it closed with OK. The default asks
    // the database dialogs' settings seam and says "not available" while that is
    // unset too.
    std::function<bool(QWidget *owner, int page)> SettingsAtPage;
    // The MPEG analyzer over one file.
    std::function<void(QWidget *owner, const QString &fileName)> MPEGAnalyzer;
    // The picture formats dialog; true when it closed with OK.
    std::function<bool(QWidget *owner)> PictureFormats;
    // The file-name-to-tag engine over a template folder. Empty until the
    // file-name tools hand theirs in: the editors then offer no filling from the
    // file name.
    std::function<std::unique_ptr<IFilenameTagParser>(const QString &templateFolder)> MakeFilenameParser;

    // Every tool back to its default.
    void Reset();
};

// The program's one set.
TTagEditorTools &TagEditorTools();

// Makes the tag editor wizard the tool factory's tag-editor creator, the
// subtrack wizard its subtrack creator and the quick tag editor the main views'
// side-bar editor, has BPM analyses look for the analysis library in the
// program's library folders, and points the program's set at the factory's
// creators, so that a tool plugged into the factory reaches the tag editor too.
// Once, from main().
void InstallTagEditorTools();
