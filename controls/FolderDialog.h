#pragma once

#include <QDialog>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;
class TCLVFolderDialog;

// A path cut to at most `maximum` characters by replacing middle folders with
// "...": "C:\Music\Artists\Album\Disc 1" at 20 gives "C:\...\Album\Disc 1", and
// "/home/me/Music/Album/Disc 1" gives "/.../Album/Disc 1". The separator is "\"
// for a path that holds one and no "/", else "/".
QString ShortenPath(const QString &path, int maximum);

// The browser window of TCLVFolderDialog: a tree of folders under one of the
// roots (the home folder, the mounted volumes, "/"), the chosen folder as status
// text, and a New Folder button or a file-type filter, optionally "Recurse".
class TCLVFolderBrowser : public QDialog {
    Q_OBJECT
public:
    explicit TCLVFolderBrowser(TCLVFolderDialog *component, QWidget *parent = nullptr);

    // Selects the folder (switching to the root that holds it); false when it
    // is no existing folder.
    bool SelectFolder(const QString &path);
    QString SelectedPath() const { return m_selectedPath; }
    // Asks for a name and creates the folder below the selected one; refuses a
    // name that is empty of meaning, holds a separator or is "." or "..".
    void NewFolder();
    // Creates and selects the folder; shows and returns the reason when it cannot.
    QString CreateFolder(const QString &name);

    // What the folder is chosen for; hidden when the component has no hint.
    QLabel *HintLabel = nullptr;
    QLabel *TitleLabel = nullptr;
    QComboBox *RootCombo = nullptr;
    QTreeView *Tree = nullptr;
    QLabel *StatusLabel = nullptr;
    QCheckBox *RecurseCheckBox = nullptr;
    QPushButton *NewFolderButton = nullptr;
    QLabel *FilterLabel = nullptr;
    QComboBox *FilterCombo = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    static QStringList RootFolders();

private:
    void setRoot(int index);
    void selectionChanged(const QModelIndex &current);
    void updateButtons();

    TCLVFolderDialog *m_component;
    QFileSystemModel *m_model = nullptr;
    QString m_selectedPath;
};

// A folder chooser dropped on a form and run with Execute. Between calls it keeps
// Folder, Recurse and the filter index, so it opens again where the user left.
class TCLVFolderDialog : public QObject {
    Q_OBJECT
public:
    enum TBrowseFlag {
        OnlyComputers = 0x1,
        OnlyPrinters = 0x2,
        OnlyDomains = 0x4,
        OnlyAncestors = 0x8,
        OnlyFileSystem = 0x10,
        ShowPath = 0x20,
    };
    Q_DECLARE_FLAGS(TBrowseFlags, TBrowseFlag)

    enum TRootFolder {
        foDesktop,
        foDesktopExpanded,
        foPrograms,
        foControlPanel,
        foPrinters,
        foPersonal,
        foFavorites,
        foStartup,
        foRecent,
        foSendto,
        foRecycleBin,
        foStartMenu,
        foDesktopFolder,
        foMyComputer,
        foNetwork,
        foNetworkNeighborhood,
        foFonts,
        foTemplates,
    };
    enum TExtendedControlType { ectNewFolder, ectFilterCombo };

    explicit TCLVFolderDialog(QObject *owner = nullptr);

    // Runs the browser; true when the user confirmed a folder, now in Folder.
    // The window is centred on the screen and belongs to ownerWindow, else to the
    // owner when that is a widget, else to the active window.
    bool Execute(QWidget *ownerWindow = nullptr);

    QString Folder;
    // The browser's window title ("Browse For Folder" when empty) and the words over
    // its folders that say what the folder is chosen for (none when empty).
    QString Caption;
    QString Hint;
    TBrowseFlags Flags = ShowPath;
    TRootFolder RootFolder = foDesktopExpanded;
    TExtendedControlType ExtendedControlType = ectNewFolder;
    bool RecurseVisible = false;
    bool Recurse = true;
    bool NewFolderEnabled = true;
    int FilterIndex = 0;

    bool NewFolderVisible() const { return m_newFolderVisible; }
    void SetNewFolderVisible(bool value);
    void SetNewFolderEnabled(bool value);

    QStringList Filters() const { return m_filters; }
    void SetFilters(const QStringList &value);
    QStringList FiltersExt() const { return m_filtersExt; }
    void SetFiltersExt(const QStringList &value);
    // The mask of the chosen filter; empty when there is none.
    QString Filter() const { return m_filtersExt.value(FilterIndex); }

    // Entries "language=text", language four hex digits or "Default".
    QStringList LabelCaptions() const { return m_labelCaptions; }
    void SetLabelCaptions(const QStringList &value);
    QStringList NewFolderCaptions() const { return m_newFolderCaptions; }
    void SetNewFolderCaptions(const QStringList &value);
    QString LabelCaption() const { return m_labelCaption; }
    QString NewFolderCaption() const { return m_newFolderCaption; }

    QString Version() const { return QStringLiteral("3.00.00.00"); }
    void SetVersion(const QString &) {}

    // The language the captions are chosen for, as a Windows language id of four
    // upper-case hex digits; taken from the system's locale when created.
    QString LanguageId() const { return m_languageId; }
    void SetLanguageId(const QString &id);
    static QString LanguageIdOf(const QLocale &locale);

    // The entry of the language, else "Default", else the first; empty list, empty text.
    QString CaptionForLanguage(const QStringList &list) const;

    static QStringList DefaultLabelCaptions();
    static QStringList DefaultNewFolderCaptions();

    // The special folder a root stands for; empty for the whole set of roots.
    static QString RootFolderPath(TRootFolder root);

    std::function<void(TCLVFolderDialog *sender, TCLVFolderBrowser *dialog)> OnInitialized;
    std::function<void(TCLVFolderDialog *sender, TCLVFolderBrowser *dialog, const QString &folder)>
        OnSelectionChanged;

    // The browser while Execute runs.
    TCLVFolderBrowser *Browser() const { return m_browser; }

private:
    void pickCaptions();

    bool m_newFolderVisible = true;
    QStringList m_filters;
    QStringList m_filtersExt;
    QStringList m_labelCaptions;
    QStringList m_newFolderCaptions;
    QString m_labelCaption;
    QString m_newFolderCaption;
    QString m_languageId;
    QPointer<TCLVFolderBrowser> m_browser;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCLVFolderDialog::TBrowseFlags)
