#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

class QAction;
class QLabel;
class QToolButton;

// A panel with a coloured caption line and a close button at its right end; what
// it holds goes into ClientArea(). The close button runs the action it is given.
class TFECaptionPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    explicit TFECaptionPanel(QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);
    // Background of the caption line; its text takes the matching text colour.
    void SetCaptionColor(const QColor &colour);
    QColor CaptionColor() const { return m_captionColour; }
    void SetCloseAction(QAction *action) { m_closeAction = action; }

    QWidget *ClientArea() const { return m_client; }
    QToolButton *CloseButton() const { return m_closeButton; }
    QWidget *CaptionBar() const { return m_captionBar; }

private:
    QWidget *m_captionBar;
    QLabel *m_captionLabel;
    QToolButton *m_closeButton;
    QWidget *m_client;
    QPointer<QAction> m_closeAction;
    QColor m_captionColour;
};
