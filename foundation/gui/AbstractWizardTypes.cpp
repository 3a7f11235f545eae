/*
 * Builds a hidden, borderless scroll frame around a plain content widget of the given width and
 * deletes that frame along with the object, unless Qt has already destroyed it through its parent.
 */
#include "AbstractWizardTypes.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

TTabParentControl::TTabParentControl(QWidget *parentFrame, const QString &tabName, int index, int width)
    : TabName(tabName)
{
    Frame = new QScrollArea(parentFrame);
    // The index is padded to two digits, so 3 gives "EmbedFrame03".
    Frame->setObjectName(QStringLiteral("EmbedFrame%1").arg(index, 2, 10, QLatin1Char('0')));
    Frame->setFrameShape(QFrame::NoFrame);
    Frame->verticalScrollBar()->setTracking(true);
    Frame->setWidgetResizable(false);
    auto *content = new QWidget;
    content->resize(width, 2048);
    Frame->setWidget(content);
    Frame->resize(width, 2048);
    Frame->hide();
    if (parentFrame && parentFrame->layout())
        parentFrame->layout()->addWidget(Frame);
}

TTabParentControl::~TTabParentControl()
{
    delete Frame;
}

QWidget *TTabParentControl::Content() const
{
    return Frame->widget();
}
