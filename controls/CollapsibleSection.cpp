/*
 * Stacks a header over one replaceable body and shows or hides that body. Button clicks and double
 * clicks on the header both go through Toggle to SetCollapsed, which is the single place where
 * m_collapsed changes. It adjusts the body, size policy and arrow before it signals the change.
 */
#include "CollapsibleSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TCollapsibleSection::TCollapsibleSection(const QString &title, QWidget *parent) : QWidget(parent)
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("HeaderPanel"));
    m_header->setAutoFillBackground(true);
    m_header->setBackgroundRole(QPalette::Button);
    // The header is a plain QWidget, so its double clicks are caught in eventFilter instead of in
    // a subclass.
    m_header->installEventFilter(this);

    m_toggle = new QToolButton(m_header);
    m_toggle->setObjectName(QStringLiteral("ToggleButton"));
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setText(title);
    // Stretches the button across the header, so a click beside the title text counts as well.
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_toggle, &QToolButton::clicked, this, &TCollapsibleSection::Toggle);

    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(2, 0, 2, 0);
    headerLayout->addWidget(m_toggle);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
    UpdateArrow();
}

void TCollapsibleSection::SetContent(QWidget *content)
{
    // Setting the same body again must stop here, or the delete below would destroy the widget
    // being set.
    if (m_content == content)
        return;
    // Deleting the widget also takes it out of the layout. If the body was already destroyed
    // elsewhere, the QPointer is null and this does nothing.
    delete m_content;
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    m_layout->addWidget(content, 1);
    // Changing the parent hides a widget, so it has to be shown explicitly; in a collapsed section
    // it stays hidden until the section opens.
    content->setVisible(!m_collapsed);
}

QString TCollapsibleSection::Title() const
{
    return m_toggle->text();
}

void TCollapsibleSection::SetTitle(const QString &title)
{
    m_toggle->setText(title);
}

void TCollapsibleSection::SetCollapsed(bool collapsed)
{
    // Ends repeated calls early, so listeners hear of real changes only.
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    if (m_content)
        m_content->setVisible(!collapsed);
    // Without this a collapsed section keeps the height its body asked for.
    setSizePolicy(sizePolicy().horizontalPolicy(), collapsed ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    UpdateArrow();
    updateGeometry();
    // Emitted last, so a listener that queries the section finds the new state already in place.
    emit CollapsedChanged(collapsed);
}

QAbstractButton *TCollapsibleSection::ToggleButton() const
{
    return m_toggle;
}

bool TCollapsibleSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonDblClick) {
        Toggle();
        // Consumes the double click, so the header does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCollapsibleSection::UpdateArrow()
{
    m_toggle->setArrowType(m_collapsed ? Qt::RightArrow : Qt::DownArrow);
}
