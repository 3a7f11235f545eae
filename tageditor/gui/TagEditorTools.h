#pragma once

#include "mainwindow/gui/PluginQueryForm.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class ICDDBHandler;
class IFilenameTagParser;
class QWidget;
class TToolFileList;

// A plug-in as the tag editor's menus offer it.
struct TTagEditorPlugin {
    QString Name;
    bool ArtistPicture = false;
    bool AlbumPicture = false;
    bool Lyrics = false;
    bool Biography = false;
};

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
    // The CDDB handler over the files; empty until the CD tools hand theirs to
    // the tool factory.
    std::function<std::unique_ptr<ICDDBHandler>(QWidget *owner, TToolFileList *files)> MakeCDDBHandler;

    // The edit page's own dialogs and the desktop, replaced by tests.
    // Filters in the "Caption|*.ext|..." form. The chosen file, empty after Cancel.
    std::function<QString(QWidget *owner, const QString &filter)> ChooseOpenFile;
    // fileName: the suggested name; a name without extension gets the default one.
    std::function<QString(QWidget *owner, const QString &fileName, const QString &defaultExtension,
                          const QString &filter)>
        ChooseSaveFile;
    // Whether the internet can be reached (it says so itself when not).
    std::function<bool()> CheckConnection;
    // The plug-in query dialog over the plug-in at the index.
    std::function<TPluginQueryResult(quint32 enableMask, const QString &artist, const QString &album,
                                     const QString &title, int pluginIndex)>
        PluginQuery;
    // Hands an address to the desktop's program for it.
    std::function<bool(const QUrl &url)> OpenUrl;
    // The people-list editor over the text; the modal result.
    std::function<int(QWidget *owner, bool musicianCredits, QString &text)> EditPeopleList;
    // The tapping counter; the modal result and the counted text.
    std::function<int(QWidget *owner, QString &text)> CountBPM;
    // The plug-ins of the plug-in folder, in their order (the index is the one the
    // plug-in query takes).
    std::function<QList<TTagEditorPlugin>()> Plugins;
    // The address of the page listing plug-ins; empty while none is set.
    std::function<QString()> PluginsAddress;
    // The CDDB options dialog: the look-up mode chosen, -1 after Cancel.
    std::function<int(QWidget *owner)> ChooseCDDBMode;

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
