#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

// A titled section whose body folds away to leave only its header: a click on
// the header's arrow or a double click anywhere on the header flips it.
class TCollapsibleSection : public QWidget {
    Q_OBJECT
public:
    explicit TCollapsibleSection(const QString &title, QWidget *parent = nullptr);

    // Replaces (and deletes) the previous body; the section owns the new one.
    void SetContent(QWidget *content);
    QWidget *Content() const { return m_content; }

    QString Title() const;
    void SetTitle(const QString &title);

    bool IsCollapsed() const { return m_collapsed; }
    // Emits CollapsedChanged only when the state really changes.
    void SetCollapsed(bool collapsed);
    void Toggle() { SetCollapsed(!m_collapsed); }

    QWidget *Header() const { return m_header; }
    QAbstractButton *ToggleButton() const;

signals:
    void CollapsedChanged(bool collapsed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateArrow();

    QWidget *m_header = nullptr;
    QToolButton *m_toggle = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_content;
    bool m_collapsed = false;
};
