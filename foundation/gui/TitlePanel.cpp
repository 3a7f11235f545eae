/*
 * Draws a white band with title, caption and icon, and keeps its fixed height in step with the
 * caption. Setters and resizes lead to fitHeight, which asks HeightForWidth for the height and
 * applies it. Measuring and painting share captionRect and captionFlags, so a change to the
 * caption's geometry or wrapping belongs there, or the measured height no longer matches the drawn
 * text.
 */
#include "TitlePanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kHeight = 60;
constexpr int kMargin = 12;
} // namespace

TTitlePanel::TTitlePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ATTitlePanel"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    m_titleFont = QFont(QStringLiteral("Tahoma"));
    m_titleFont.setBold(true);
    m_captionFont = QFont(QStringLiteral("Tahoma"));
    setFixedHeight(kHeight);
}

void TTitlePanel::SetTitle(const QString &title)
{
    // The title stays on a single line, so unlike the caption it cannot change the height.
    m_title = title;
    update();
}

void TTitlePanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    fitHeight();
    update();
}

void TTitlePanel::SetIcon(const QPixmap &icon)
{
    m_icon = icon;
    // The icon takes width from the caption, which may then wrap onto more lines.
    fitHeight();
    update();
}

void TTitlePanel::SetWrapsCaption(bool wraps)
{
    m_wrapsCaption = wraps;
    fitHeight();
    update();
}

int TTitlePanel::iconWidth() const
{
    if (m_icon.isNull())
        return 0;
    // Mirrors the scaling in paintEvent: icons higher than 40 shrink in proportion, so one of 96 x
    // 64 counts as 96 * 40 / 64 = 60 wide. Smaller icons keep their size.
    return m_icon.height() > 40 ? m_icon.width() * 40 / m_icon.height() : m_icon.width();
}

int TTitlePanel::TextWidth() const
{
    const int title = QFontMetrics(m_titleFont).horizontalAdvance(m_title) + 2 * kMargin;
    // The caption is indented by two margins and keeps one at the right; the title has one on each
    // side.
    const int caption = QFontMetrics(m_captionFont).horizontalAdvance(m_caption) + 3 * kMargin;
    const int icon = m_icon.isNull() ? 0 : iconWidth() + kMargin;
    return std::max(title, caption) + icon + 2; // slack for rounding
}

QRect TTitlePanel::captionRect(const QSize &size) const
{
    int right = size.width() - kMargin;
    if (!m_icon.isNull())
        right -= iconWidth() + kMargin;
    // At 448 x 60 without an icon, right is 436 and the caption gets x 24, y 30, width 412 and
    // height 24.
    return QRect(2 * kMargin, kHeight / 2, right - 2 * kMargin, size.height() - kHeight / 2 - 6);
}

QRect TTitlePanel::CaptionRect() const
{
    return captionRect(size());
}

int TTitlePanel::captionFlags() const
{
    return Qt::AlignLeft | Qt::AlignVCenter | (m_wrapsCaption ? Qt::TextWordWrap : Qt::TextSingleLine);
}

int TTitlePanel::HeightForWidth(int width) const
{
    if (!m_wrapsCaption || m_caption.isEmpty())
        return kHeight;
    const QRect room = captionRect(QSize(width, kHeight));
    // The rectangle's great height lets the text wrap freely, and the width of at least 1 keeps it
    // valid on a very narrow panel.
    const int text =
        QFontMetrics(m_captionFont)
            .boundingRect(QRect(0, 0, std::max(1, room.width()), 100000), captionFlags(), m_caption)
            .height();
    // The upper half, the text and 6 below it: a text 45 high needs 30 + 45 + 6 = 81, while one 20
    // high stays at 60.
    return std::max(kHeight, kHeight / 2 + text + 6);
}

void TTitlePanel::fitHeight()
{
    // Until a layout gives the panel its width, its width says nothing.
    if (!testAttribute(Qt::WA_Resized))
        return;
    const int needed = HeightForWidth(width());
    // Setting the height can bring another resizeEvent and so another call here; stopping once
    // both limits match ends that loop.
    if (needed != minimumHeight() || needed != maximumHeight())
        setFixedHeight(needed);
}

void TTitlePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

QSize TTitlePanel::sizeHint() const
{
    return QSize(448, HeightForWidth(448));
}

void TTitlePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    int right = width() - kMargin;
    if (!m_icon.isNull()) {
        const QPixmap icon =
            m_icon.height() > 40 ? m_icon.scaledToHeight(40, Qt::SmoothTransformation) : m_icon;
        right -= icon.width();
        painter.drawPixmap(right, (height() - icon.height()) / 2, icon);
        right -= kMargin;
    }
    const QRect titleRect(kMargin, 8, right - kMargin, kHeight / 2 - 8);
    painter.setFont(m_titleFont);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    painter.setFont(m_captionFont);
    painter.drawText(CaptionRect(), captionFlags(), m_caption);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
