/*
 * Builds a frame with a coloured caption line above a client area that takes the remaining height.
 * The caption text lives only in the label, and the close button merely triggers the action it was
 * given, so hiding the panel is up to that action. SetCaptionColor keeps background and text
 * colour in step through the palette.
 */
#include "CaptionPanel.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

TFECaptionPanel::TFECaptionPanel(QWidget *parent) : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_captionBar = new QWidget(this);
    m_captionBar->setObjectName(QStringLiteral("CaptionBar"));
    // Without this the bar would not paint the Window colour that SetCaptionColor puts in its
    // palette.
    m_captionBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_captionBar);
    bar->setContentsMargins(4, 1, 1, 1);
    bar->setSpacing(2);
    m_captionLabel = new QLabel(m_captionBar);
    m_captionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    QFont bold = m_captionLabel->font();
    bold.setBold(true);
    m_captionLabel->setFont(bold);
    // The stretch gives the label all spare width, which keeps the close button at the right end.
    bar->addWidget(m_captionLabel, 1);
    m_closeButton = new QToolButton(m_captionBar);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoRaise(true);
    // Keeps a click on the button from taking the keyboard focus away from the control in use.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setIconSize(QSize(10, 10));
    m_closeButton->setFixedSize(16, 16);
    bar->addWidget(m_closeButton);
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        // Looked up at the time of the click, so the action may be set or replaced later. The
        // QPointer turns null when the action is deleted, and the click then does nothing.
        if (m_closeAction)
            m_closeAction->trigger();
    });
    layout->addWidget(m_captionBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(m_client, 1);

    // Needs both the bar and the label, so it comes after they are built.
    SetCaptionColor(palette().color(QPalette::Highlight));
}

QString TFECaptionPanel::Caption() const
{
    return m_captionLabel->text();
}

void TFECaptionPanel::SetCaption(const QString &caption)
{
    m_captionLabel->setText(caption);
}

// Lightness runs from 0 to 255 and the text switches at 128: navy (0, 0, 128) has lightness 64 and
// gets white text.
void TFECaptionPanel::SetCaptionColor(const QColor &colour)
{
    m_captionColour = colour;
    QPalette p = m_captionBar->palette();
    p.setColor(QPalette::Window, colour);
    // Light text on dark captions and the other way round.
    p.setColor(QPalette::WindowText, colour.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
    m_captionBar->setPalette(p);
    m_captionLabel->setPalette(p);
}
