#pragma once

#include "database/core/SqlStatement.h"

#include <QWidget>

class QAction;
class QComboBox;
class QToolBar;
class TCustomQueryFrame;
class TDBSearchSimpleFrame;

// The search sub-view "DBE Search View" of the database view: the simple search
// or the advanced query frame, one shown at a time, whose statements run in the
// database view's list; the advanced frame's query is loaded from, saved to and
// cleared through the tool bar at the bottom (shown with the advanced frame). The
// database view creates the one instance and frees it; other code reaches it
// through Instance().
class TDBSearchMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TDBSearchMainForm(QWidget *owner);
    ~TDBSearchMainForm() override;

    // The form while it exists, else null.
    static TDBSearchMainForm *Instance();

    void ShowAdvanced();
    void SwitchToAdvanced() { ShowAdvanced(); }
    void ShowSimple();
    bool IsSimpleMode() const { return m_simpleMode; }

    // The shown frame's statements; throw EQueryValueError.
    TSqlStatement BuildDetailSQL();
    TSqlStatement BuildSubtrackSQL();
    // "AND" or "OR" between the advanced conditions.
    QString GetCombinator() const;
    void SetCombinator(const QString &combinator);
    void SetExact(bool exact);
    // The simple frame's check box in simple mode, else the choice given.
    bool SearchSubtracks(bool toolbarChoice) const;
    void LoadQuery();
    // The advanced frame's query as a template in the folder; the file's full name.
    QString SaveTemplate(const QString &folder, const QString &stem);
    void ClearQuery();
    // The shown frame made again (after the side bar came back).
    void RecreateActiveFrame();
    void FreeFrames();
    void GetStatusText(int count, QString &text) const;

    TDBSearchSimpleFrame *SimpleFrame() const { return m_simple; }
    TCustomQueryFrame *AdvancedFrame() const { return m_advanced; }

    QWidget *CoolBar;
    QToolBar *ToolBar;
    QComboBox *ConditionComboBox;
    QAction *actSearch;
    QAction *actSearchInMixedTracks;
    QAction *actStarts;
    QAction *actLoadQuery;
    QAction *actSaveQuery;
    QAction *actClear;

private:
    void createActions();
    void createToolBar();
    TDBSearchSimpleFrame *newSimpleFrame();
    TCustomQueryFrame *newAdvancedFrame();
    void showFrame(QWidget *frame);
    void searchExecute();
    void saveQueryExecute();
    QString dbqFolder() const;

    QWidget *m_owner;
    QString m_title;
    bool m_simpleMode = true;
    TDBSearchSimpleFrame *m_simple = nullptr;
    TCustomQueryFrame *m_advanced = nullptr;
};
