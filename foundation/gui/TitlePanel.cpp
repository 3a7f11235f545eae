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
    m_title = title;
    update();
}

void TTitlePanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TTitlePanel::SetIcon(const QPixmap &icon)
{
    m_icon = icon;
    update();
}

int TTitlePanel::TextWidth() const
{
    const int title = QFontMetrics(m_titleFont).horizontalAdvance(m_title) + 2 * kMargin;
    const int caption = QFontMetrics(m_captionFont).horizontalAdvance(m_caption) + 3 * kMargin;
    int icon = 0;
    if (!m_icon.isNull())
        icon = (m_icon.height() > 40 ? m_icon.width() * 40 / m_icon.height() : m_icon.width()) + kMargin;
    return std::max(title, caption) + icon + 2; // slack for rounding
}

QSize TTitlePanel::sizeHint() const
{
    return QSize(448, kHeight);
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
    const QRect titleRect(kMargin, 8, right - kMargin, height() / 2 - 8);
    painter.setFont(m_titleFont);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    const QRect captionRect(2 * kMargin, height() / 2, right - 2 * kMargin, height() / 2 - 6);
    painter.setFont(m_captionFont);
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
