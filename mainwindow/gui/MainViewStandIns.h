#pragma once

#include "MainFormFactories.h"
#include "MainViewBaseFrame.h"
#include "ViewInterfaces.h"

class QLabel;

// The main views the window shows while the real ones are not built yet: an
// empty list area that says so, the view's sub-view commands (disabled) and no
// list. Each registers itself with the view manager under its view's name.
class TMainViewStandIn : public TMainViewBaseFrame, public IFileNavigator {
    Q_OBJECT
public:
    TMainViewStandIn(QWidget *owner, TZelvarDataModule *mainDataModule,
                     TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel,
                     const QString &viewName, const QString &caption, const QStringList &subViewActions);
    ~TMainViewStandIn() override;

    void InitializeView() override {}
    void PrepareClose() override {}
    void ApplySettings() override {}

    // IFileNavigator
    QString SelectPreviousFile() override { return QString(); }
    QString SelectNextFile() override { return QString(); }
    QString SelectCurrentFile() override { return QString(); }
    qint32 GetCurrentSongLength() override { return 0; }

    QLabel *NotAvailableLabel;

private:
    QString m_viewName;
};

class TExplorerStandInView : public TMainViewStandIn, public IAudioExplorer, public IExplorerViewServices {
    Q_OBJECT
public:
    TExplorerStandInView(QWidget *owner, TZelvarDataModule *mainDataModule,
                         TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);

    QAbstractItemView *GetListView() override { return nullptr; }
    void ClearSummary() override {}
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *) override {}
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *) override {}
    bool IsBusy() override { return false; }
    TCLVContainer *GetContainer() override { return nullptr; }
    void UpdateHeaderText(bool) override {}
    void DisableMoveActions() override {}
    void ReloadCurrentFolder() override {}

    QString GetCurrentFolder() override { return QString(); }
    bool HasAlbumUpdates() override { return false; }
    void ApplyAlbumUpdates() override {}
};

class TDatabaseStandInView : public TMainViewStandIn, public IDatabaseExplorer {
    Q_OBJECT
public:
    TDatabaseStandInView(QWidget *owner, TZelvarDataModule *mainDataModule,
                         TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);

    QAbstractItemView *GetListView() override { return nullptr; }
    void ClearSummary() override {}
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *) override {}
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *) override {}
    TCLVContainer *GetContainer() override { return nullptr; }
    int GetSubViewKind() override { return 0; }
    void ClearSortColumn() override {}
    void RunQuery(const TSqlStatement &, bool, const TSqlCondition &, bool) override {}
    void RunSubtrackQuery(const TSqlStatement &) override {}
    void Refresh() override {}
    void UpdateHeaderText() override {}
    void SetSkipNextRefresh(bool) override {}
    bool RequeryChangedRecords() override { return false; }
    void ClearResults() override {}
    void EnableDeleteAction(bool) override {}
    void GetSelectionSummary(TSearchSummary &) override {}
    void RunStandardQuery(const TSqlCondition &) override {}
    void BrowseByAlbum(const QString &) override {}
    void BrowseByArtist(const QString &) override {}
    void BrowseByGenre(const QString &) override {}
    bool HasQuickTagFiles() override { return false; }
    void CommitQuickTagFiles() override {}
    void RereadSelectedFiles() override {}
    void RequerySelectedItems() override {}
    void UpdateSelection(bool, bool) override {}
    int GetSelectedLibraryId() override { return -1; }
    int GetSelectedVolumeId() override { return -1; }
    void SetAlbumSummaryVisible(bool) override {}
};
