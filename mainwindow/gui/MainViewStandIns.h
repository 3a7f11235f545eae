/*
 * Declares a view that meets the explorer and navigator interfaces without holding any data. The
 * work lies in the constructor and destructor; the overrides here do nothing or return a fixed
 * value, so the window can call them in any order and at any time.
 */
#pragma once

#include "MainViewBaseFrame.h"
#include "ViewInterfaces.h"

class QLabel;

// The database view the window shows while the real one is not built yet: an
// empty list area that says so, the view's sub-view commands (disabled) and no
// list. It registers itself with the view manager as "DBE".
class TDatabaseStandInView : public TMainViewBaseFrame, public IDatabaseExplorer, public IFileNavigator {
    Q_OBJECT
public:
    TDatabaseStandInView(QWidget *owner, TZelvarDataModule *mainDataModule,
                         TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel);
    ~TDatabaseStandInView() override;

    void InitializeView() override {}
    void PrepareClose() override {}
    void ApplySettings() override {}

    // There is no list widget to hand out, so a caller has to test for null first.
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
    // The summary passed in stays untouched, so the caller reads back what it put there.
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
    // No row can be selected here, so both ids are -1 at all times.
    int GetSelectedLibraryId() override { return -1; }
    int GetSelectedVolumeId() override { return -1; }
    void SetAlbumSummaryVisible(bool) override {}

    // The three navigation calls return a null string, for which isEmpty() holds.
    QString SelectPreviousFile() override { return QString(); }
    QString SelectNextFile() override { return QString(); }
    QString SelectCurrentFile() override { return QString(); }
    qint32 GetCurrentSongLength() override { return 0; }

    // Made in the constructor as a Qt child, so the destructor does not delete it.
    QLabel *NotAvailableLabel;
};
