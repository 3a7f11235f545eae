#pragma once

#include "IQuickTagEditor.h"

#include <QFrame>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class TQTESettingsEventObject;

// Makes the quick tag editor of a main view's side bar. wordPrefsAction is the
// main window's word-replacer settings command (may be null).
using TQuickTagEditorFactory =
    std::function<std::unique_ptr<IQuickTagEditor>(QWidget *parent, QAction *wordPrefsAction)>;

// The tag editor puts its own editor in here; an empty factory brings back the
// stand-in.
void SetQuickTagEditorFactory(TQuickTagEditorFactory factory);

// A new editor from the factory with the four options checked from the settings
// and its value lists loaded, as both main views set theirs up.
std::unique_ptr<IQuickTagEditor> CreateQuickTagEditor(QWidget *parent, QAction *wordPrefsAction);

// The options of event 51 into an editor.
void ApplyQuickTagEditorOptions(IQuickTagEditor &editor, const TQTESettingsEventObject &options);

// What the side bar shows while no quick tag editor is built: a panel that says
// so and holds no files.
class TQuickTagEditorStandIn : public QFrame, public IQuickTagEditor {
    Q_OBJECT
public:
    explicit TQuickTagEditorStandIn(QWidget *parent = nullptr);
    ~TQuickTagEditorStandIn() override;

    QWidget *Widget() override { return this; }
    void LoadFile(const QString &, const void *, qint32) override {}
    QString GetFileName() const override { return QString(); }
    qint32 GetRecordId() const override { return -1; }
    bool CanApply() const override { return false; }
    bool Apply() override { return false; }
    void Reset() override {}
    void ClearFields() override {}
    void RebuildFieldPanel() override {}
    void LoadValueLists() override {}
    QString TakeTouchedFiles() override { return QString(); }
    bool HasTouchedFiles() const override { return false; }
    QAction *SaveID3v1Action() override { return actSaveID31; }
    QAction *MergeWithExistingAction() override { return actMergeWithOld; }
    QAction *UseCapitalizerAction() override { return actUseCapitalizer; }
    QAction *AutoSetSortOrderAction() override { return actAutoSetSortOrder; }

    QLabel *NotAvailableLabel;
    QAction *actSaveID31;
    QAction *actMergeWithOld;
    QAction *actUseCapitalizer;
    QAction *actAutoSetSortOrder;
};
