/*
 * Builds the frame shared by the tool windows as one column without gaps: heading strip, line,
 * client area, bottom tool bar. The widgets belong to the dialog through their Qt parents, so the
 * public pointers are valid as long as it lives. The constructor runs before CreateTool sets the
 * data modules, so work that needs them belongs in InitTool.
 */
#include "ToolBaseFormUnit.h"

#include "TitlePanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TToolBaseForm::TToolBaseForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ToolBaseForm"));
    setWindowTitle(QStringLiteral("ToolBaseForm"));
    resize(560, 420);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The strip paints its own white and the tool's heading as its caption line;
    // the name sits above that heading.
    TopWhitePanel = new TTitlePanel(this);
    TopWhitePanel->setObjectName(QStringLiteral("TopWhitePanel"));
    auto *strip = new QHBoxLayout(TopWhitePanel);
    strip->setContentsMargins(12, 6, 12, 6);
    ToolNameLabel = new QLabel(QStringLiteral("Tool Name Label"), TopWhitePanel);
    ToolNameLabel->setObjectName(QStringLiteral("ToolNameLabel"));
    QFont bold = ToolNameLabel->font();
    bold.setBold(true);
    ToolNameLabel->setFont(bold);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->addWidget(ToolNameLabel);
    // The stretch holds the name at the top of the strip, leaving the lower half to the caption
    // the panel paints itself.
    nameColumn->addStretch(1);
    strip->addLayout(nameColumn, 1);
    Image1 = new QLabel(TopWhitePanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A standard icon stands here until SetToolIcon replaces it.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    strip->addWidget(Image1, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(TopWhitePanel);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    // The one stretching row: extra window height goes to the client area, which gets no layout
    // here.
    layout->addWidget(ClientArea, 1);

    BottomToolBar = new QToolBar(this);
    BottomToolBar->setObjectName(QStringLiteral("BottomToolBar"));
    BottomToolBar->setMovable(false);
    BottomToolBar->setFloatable(false);
    BottomToolBar->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(BottomToolBar);
}

void TToolBaseForm::SetToolName(const QString &name)
{
    ToolNameLabel->setText(name);
}

void TToolBaseForm::SetToolIcon(const QPixmap &icon)
{
    Image1->setPixmap(icon);
}

QWidget *TToolBaseForm::AddBottomSpacer(const char *name)
{
    auto *spacer = new QWidget(BottomToolBar);
    spacer->setObjectName(QLatin1String(name));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Widgets line up in the order they are added, so call this before adding the buttons meant
    // for the right. The bar owns the spacer; the caller must not delete it.
    BottomToolBar->addWidget(spacer);
    return spacer;
}
