#pragma once

#include <QString>
#include <QtGlobal>

class QAction;
class QWidget;

// The side panel that edits the common tag fields of the one file focused in a
// main view's list. Each main view owns one as its quick tag sub-view.
class IQuickTagEditor {
public:
    virtual ~IQuickTagEditor() = default;

    // The panel the view puts into its side bar.
    virtual QWidget *Widget() = 0;
    // Shows a file; row is the host's list row (opaque to the editor), recordId
    // the library row id (-1 from the file explorer). An empty or missing file
    // clears the panel.
    virtual void LoadFile(const QString &fileName, const void *row, qint32 recordId) = 0;
    virtual QString GetFileName() const = 0;
    virtual qint32 GetRecordId() const = 0;
    // A file is shown, a field was edited and these edits are not written yet.
    virtual bool CanApply() const = 0;
    // Writes the edited fields; false (after showing why) when the write failed.
    virtual bool Apply() = 0;
    // No file shown any more; the fields are emptied.
    virtual void Reset() = 0;
    virtual void ClearFields() = 0;
    // Builds the field panel again (after a change of the field settings).
    virtual void RebuildFieldPanel() = 0;
    virtual void LoadValueLists() = 0;
    // The full names of the files shown since the last call, one per line; the
    // list is emptied.
    virtual QString TakeTouchedFiles() = 0;
    virtual bool HasTouchedFiles() const = 0;
    // The four option toggles: "Save ID3 v1.1 tag", "Merge With Existing",
    // "Use Capitalizer", "Auto Set Sort Order".
    virtual QAction *SaveID3v1Action() = 0;
    virtual QAction *MergeWithExistingAction() = 0;
    virtual QAction *UseCapitalizerAction() = 0;
    virtual QAction *AutoSetSortOrderAction() = 0;

    // Shows a name in the panel without reading the file.
    virtual void SetFileName(const QString & /*fileName*/) {}
    // The status-bar text of the panel: the shown file, or that none is shown.
    virtual QString GetStatusText() const { return QString(); }
};
