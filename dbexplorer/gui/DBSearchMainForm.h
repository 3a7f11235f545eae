#pragma once

#include <QWidget>

class QAction;

// The search sub-view "DBE Search View" of the database view, a form docked in
// its side bar. It stands there with what the database view calls on it; the
// simple and advanced search come later and leave these calls as they are. The
// database view creates the one instance and frees it; other code reaches it
// through Instance().
class TDBSearchMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TDBSearchMainForm(QWidget *owner);
    ~TDBSearchMainForm() override;

    // The form while it exists, else null.
    static TDBSearchMainForm *Instance();

    // Runs the search into the database view's list.
    QAction *actSearch;

    void SwitchToAdvanced();
    // "AND" or "OR" between the advanced conditions.
    void SetCombinator(const QString &combinator);
    QString GetCombinator() const { return m_combinator; }
    // The shown search frame made again (after the side bar came back).
    void RecreateActiveFrame();
    void FreeFrames();

private:
    QString m_combinator = QStringLiteral("AND");
};
