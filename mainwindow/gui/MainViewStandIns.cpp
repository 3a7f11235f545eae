#include "MainViewStandIns.h"

#include "ViewManager.h"

#include "mainwindow/core/MenuCaptions.h"

#include "foundation/core/TranslationEngine.h"

#include <QAction>
#include <QLabel>

TMainViewStandIn::TMainViewStandIn(QWidget *owner, TZelvarDataModule *mainDataModule,
                                   TStandardDatabaseDataModule *standardDataModule, QWidget *toolbarHostPanel,
                                   const QString &viewName, const QString &caption,
                                   const QStringList &subViewActions)
    : TMainViewBaseFrame(owner, mainDataModule, standardDataModule, toolbarHostPanel), m_viewName(viewName)
{
    setObjectName(viewName + QStringLiteral("StandInView"));
    QString text = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                            QStringLiteral("%s: not available yet."));
    if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
        text.replace(at, 2, StripMenuAccelerators(caption));
    NotAvailableLabel = new QLabel(text, this);
    NotAvailableLabel->setObjectName(QStringLiteral("NotAvailableLabel"));
    NotAvailableLabel->setAlignment(Qt::AlignCenter);
    SetClientWidget(NotAvailableLabel);
    // The window binds these to its View menu and toggles them with the side bar.
    for (const QString &name : subViewActions) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        action->setEnabled(false);
    }
    auto *refresh = new QAction(this);
    refresh->setObjectName(QStringLiteral("actRefresh"));
    ViewManager().RegisterView(this, viewName, false);
}

TMainViewStandIn::~TMainViewStandIn()
{
    if (TView *view = ViewManager().FindView(m_viewName); view && view->Control == this)
        ViewManager().UnregisterView(m_viewName);
}

TExplorerStandInView::TExplorerStandInView(QWidget *owner, TZelvarDataModule *mainDataModule,
                                           TStandardDatabaseDataModule *standardDataModule,
                                           QWidget *toolbarHostPanel)
    : TMainViewStandIn(owner, mainDataModule, standardDataModule, toolbarHostPanel, QStringLiteral("AFE"),
                       QStringLiteral("&Audio File Explorer"),
                       {QStringLiteral("actFolderView"), QStringLiteral("actQuickTagEditor")})
{
}

TDatabaseStandInView::TDatabaseStandInView(QWidget *owner, TZelvarDataModule *mainDataModule,
                                           TStandardDatabaseDataModule *standardDataModule,
                                           QWidget *toolbarHostPanel)
    : TMainViewStandIn(owner, mainDataModule, standardDataModule, toolbarHostPanel, QStringLiteral("DBE"),
                       QStringLiteral("&Database Explorer"),
                       {QStringLiteral("actAlbumView"), QStringLiteral("actNewCustomView"),
                        QStringLiteral("actSearchView"), QStringLiteral("actQuickTagEditor")})
{
}
