#pragma once

#include "SettingsPage.h"

#include "mainwindow/core/AppLinks.h"
#include "tools/core/ReplaceWords.h"

#include <QIcon>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TStandardDatabaseDataModule;

// A settings page around one list with "Add...", "Edit..." and "Remove": Enter
// edits the focused row (adds when none is focused), Delete removes it, a double
// click edits the row under the mouse (adds when none is focused), and "Edit..."
// and "Remove" are enabled exactly while a row is focused.
class TSettingsListPage : public TSettingsPage {
    Q_OBJECT
public:
    TSettingsListPage(TSettingsPageContext &context, QWidget *parent);

    void Add();
    void Edit();
    void Remove();

    QTreeWidget *List = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *EditButton = nullptr;
    QPushButton *RemoveButton = nullptr;

protected:
    // Makes List with the column captions and the three buttons in a row below it
    // (returned, so a page can add its own).
    QHBoxLayout *createList(QLayout *layout, const QString &listName, const QStringList &captions);
    // Asks for a text in an input box captioned for adding or for editing; false
    // on Cancel or an empty answer.
    enum class TInputBox { Add, Edit };
    bool askText(TInputBox kind, QString &text);
    // Rows back to nothing focused or selected (after loading).
    void clearFocusedRow();

    virtual void addRow() = 0;
    virtual void editRow(QTreeWidgetItem *item) = 0;
    // After every add, edit or remove.
    virtual void rowsChanged() {}
    virtual void updateButtons();

    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The standard database the pages edit tables of: the global object's, else the
// database dialogs' (null without a main window).
TStandardDatabaseDataModule *SettingsStandardDatabase();

// Page 4: the external applications of the explorers' menus ("tblAppLinks").
class TAppLinksSettingsPage : public TSettingsListPage {
    Q_OBJECT
public:
    TAppLinksSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Every row loses the default mark and the focused row gets it.
    void SetAsDefault();
    // The rows as links (ids as loaded, 0 for new rows).
    QList<AppLinks::TAppLink> Links() const;

    QPushButton *SetDefaultButton = nullptr;
    QMenu *PopupMenu = nullptr;
    // The rows' icons in row order (an empty icon for a target without one).
    QList<QIcon> Images;

    // Item data roles of column 0.
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    static constexpr int DefaultRole = Qt::UserRole + 2;

protected:
    void addRow() override;
    void editRow(QTreeWidgetItem *item) override;
    void rowsChanged() override;
    void updateButtons() override;

private:
    QTreeWidgetItem *appendRow(const AppLinks::TAppLink &link);
    void showRow(QTreeWidgetItem *item, const QString &name, const QString &program,
                 const QString &parameters);
    void showDefaultMarks();
    bool m_loaded = false;
};

// Page 8: the capitalizer's word pairs ("tblReplaceWords") and its two switches.
class TWordReplacerSettingsPage : public TSettingsListPage {
    Q_OBJECT
public:
    TWordReplacerSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // Ask for a text file and append its pairs / write every pair into one.
    void Import();
    void Export();
    // The same with the file given; false after the error was shown.
    bool ImportFrom(const QString &path);
    bool ExportTo(const QString &path);

    QList<TWordPair> Pairs() const;

    QPushButton *ImportButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QCheckBox *UseCapitalizerCheckBox = nullptr;
    QCheckBox *CaseSensitiveCheckBox = nullptr;

protected:
    void addRow() override;
    void editRow(QTreeWidgetItem *item) override;

private:
    void appendPair(const TWordPair &pair);
    bool m_loaded = false;
};

// Page 9: the capitalizer's case conversion and the characters a capital follows.
class TCapitalizerSettingsPage : public TSettingsListPage {
    Q_OBJECT
public:
    TCapitalizerSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    // The rows' characters in order.
    QString CharList() const;

    QButtonGroup *ModeGroup = nullptr;

protected:
    void addRow() override;
    void editRow(QTreeWidgetItem *item) override;
};

// Pages 11 and 12: the words the file-name-to-tag engine removes from a name
// (anywhere, or at its end) before matching.
class TFN2TWordsSettingsPage : public TSettingsListPage {
    Q_OBJECT
public:
    enum class TWords { Remove, RemoveLast };
    TFN2TWordsSettingsPage(TSettingsPageContext &context, QWidget *parent, TWords words);
    void Load() override;
    void Save() override;

    QStringList Words() const;

protected:
    void addRow() override;
    void editRow(QTreeWidgetItem *item) override;

private:
    QStringList *engineList() const;
    TWords m_words;
};

// Page 13: the file-name-to-tag engine's word replacements.
class TFN2TReplaceSettingsPage : public TSettingsListPage {
    Q_OBJECT
public:
    TFN2TReplaceSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

protected:
    void addRow() override;
    void editRow(QTreeWidgetItem *item) override;
};

// Page 14: the user's templates, tried before the built-in ones.
class TFN2TTemplatesSettingsPage : public TSettingsListPage {
    Q_OBJECT
public:
    TFN2TTemplatesSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

protected:
    void addRow() override;
    void editRow(QTreeWidgetItem *item) override;
};

// Page 15: the file-name-to-tag switches; its saver writes the engine's settings
// file once the four list pages have filled its lists.
class TFN2TSettingsPage : public TSettingsPage {
    Q_OBJECT
public:
    TFN2TSettingsPage(TSettingsPageContext &context, QWidget *parent);
    void Load() override;
    void Save() override;

    QCheckBox *AutomaticReadingCheckBox = nullptr;
    QCheckBox *OverwriteCheckBox = nullptr;
    QCheckBox *FullPathCheckBox = nullptr;
    QCheckBox *VerboseCheckBox = nullptr;
    QCheckBox *AutoSaveCheckBox = nullptr;
    QCheckBox *UseFN2TCheckBox = nullptr;
};
