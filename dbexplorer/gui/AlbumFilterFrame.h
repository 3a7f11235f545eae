#pragma once

#include "FilterFrame.h"

#include "dbexplorer/core/AlbumFilterCondition.h"

class QButtonGroup;
class QToolBar;
class QToolButton;

// The album view's filter: the filter frame without the release-type field,
// with a bar of release-type buttons (all down at start, "All" and "None") and
// three exclusive picture buttons. Every click on the bar applies the filter
// (clicks Apply). The picture condition only narrows the album list, never the
// album's file list.
class TAlbumFilterFrame : public TFilterFrame {
    Q_OBJECT
public:
    static constexpr int ReleaseTypeCount = 8;
    static constexpr int ExpandedHeight = 154;

    explicit TAlbumFilterFrame(QWidget *parent = nullptr);

    void SetCollapsed(bool collapsed) override;
    TSqlCondition GetWhere(bool forFileList) const override;
    // The base's reset, every release type down, pictures with and without. Applies
    // nothing: the host's reset action applies the filter once afterwards.
    void Reset() override;

    TAlbumFilterChoice AlbumChoice() const;

    QToolBar *RTToolBar = nullptr;
    // Release types 0..7 in order.
    QToolButton *ReleaseTypeButtons[ReleaseTypeCount] = {};
    QToolButton *AllButton = nullptr;
    QToolButton *NoneButton = nullptr;
    QToolButton *PicturesNoPicturesButton = nullptr;
    QToolButton *PicturesOnlyButton = nullptr;
    QToolButton *NoPicturesOnlyButton = nullptr;

private:
    void setAllReleaseTypes(bool down);
    void apply();

    QButtonGroup *m_pictureGroup = nullptr;
    bool m_resetting = false;
};
