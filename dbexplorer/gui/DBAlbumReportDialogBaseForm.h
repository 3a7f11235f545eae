#pragma once

#include "dbexplorer/core/AlbumReport.h"

#include "foundation/gui/DialogBase.h"

#include <QPointer>

#include <functional>
#include <optional>

class IJobProgress;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TSqlConnection;
class THtmlView;

// "Album Report": which of the album view's albums go into one HTML page (with a
// folder of their covers beside it), where the page goes, and a preview of it.
class TDBAlbumReportDialogBaseForm : public TDialogBaseForm {
    Q_OBJECT
public:
    explicit TDBAlbumReportDialogBaseForm(TSqlConnection &library, QWidget *owner = nullptr);
    ~TDBAlbumReportDialogBaseForm() override;

    // The open dialog, null when none is.
    static TDBAlbumReportDialogBaseForm *Current();

    void AddAlbum(qint32 pictureId, const QString &title, const QString &artist, qint32 numFiles,
                  qint32 sizeMB, qint32 lengthSeconds, qint64 bytes = -1);
    // One unchecked line per album ("artist - title").
    void FillList();
    // Writes the page of the checked albums; throws as TAlbumReport::Write.
    QString WriteReport(const QString &fileName);

    // The settings of Tools\DBEAR, read at creation and after the settings dialog.
    void ReadSettings();
    const TAlbumReportSettings &ReportSettings() const { return m_settings; }
    const QList<TAlbumReportItem> &Items() const { return m_items; }
    QList<TAlbumReportItem> CheckedItems() const;
    void SetProgress(IJobProgress *progress) { m_progress = progress; }

    // How the dialog asks the user; tests put their answers here.
    struct TDialogs {
        // The page's file name, "" for Cancel.
        std::function<QString(QWidget *owner, const QString &current)> SaveFileName;
        std::function<std::optional<QString>(QWidget *owner, const QString &caption, const QString &prompt)>
            AskText;
    };
    TDialogs Dialogs;

    QListWidget *ItemsCheckListBox = nullptr;
    QLabel *DestinationLabel = nullptr;
    QLineEdit *DestinationDirectoryEdit = nullptr;
    QLabel *SelectionLabel = nullptr;
    QPushButton *BrowseButton = nullptr;
    QPushButton *AllButton = nullptr;
    QPushButton *NoneButton = nullptr;
    QPushButton *SelectButton = nullptr;
    QPushButton *SettingsButton = nullptr;
    QPushButton *PreviewButton = nullptr;
    QPushButton *CreateReportButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QMenu *SelectMenu = nullptr;
    // The preview window of the last preview.
    QPointer<QDialog> PreviewWindow;
    THtmlView *PreviewView = nullptr;

    QAction *actBrowse = nullptr;
    QAction *actAll = nullptr;
    QAction *actNone = nullptr;
    QAction *actSettings = nullptr;
    QAction *actPreview = nullptr;
    QAction *actSelectStartingWith = nullptr;
    QAction *actSelectContains = nullptr;
    QAction *actSelectNotContains = nullptr;

private:
    enum class TMatch { StartsWith, Contains, NotContains };

    void buildForm();
    void updateSelection();
    void updateOK();
    void checkAll(bool checked);
    void selectByText(TMatch match);
    void browse();
    void settings();
    void preview();
    void createReport();
    QString text(int id, const char *fallback) const;

    TSqlConnection &m_library;
    TAlbumReportSettings m_settings;
    QList<TAlbumReportItem> m_items;
    IJobProgress *m_progress = nullptr;
};
