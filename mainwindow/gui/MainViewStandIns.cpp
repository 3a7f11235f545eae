/*
 * Builds a placeholder for the database view: a centred label in the base frame's client area,
 * actions that carry the object names the window binds to, and a registration with the view
 * manager. The constructor registers last, once the label and the actions exist, and the
 * destructor takes the registration back.
 */
#include "MainViewStandIns.h"

#include "ViewManager.h"

#include "foundation/core/TranslationEngine.h"

#include <QAction>
#include <QLabel>

namespace {

const QString kStandInViewName = QStringLiteral("DBE");

} // namespace

TDatabaseStandInView::TDatabaseStandInView(QWidget *owner, TZelvarDataModule *mainDataModule,
                                           TStandardDatabaseDataModule *standardDataModule,
                                           QWidget *toolbarHostPanel)
    : TMainViewBaseFrame(owner, mainDataModule, standardDataModule, toolbarHostPanel)
{
    setObjectName(QStringLiteral("DBEStandInView"));
    QString text = TTranslationEngine::Create()->GetTextDef(QStringLiteral("Command List"), 1,
                                                            QStringLiteral("%s: not available yet."));
    // A translation without the marker is shown as it stands, since indexOf() then gives -1.
    if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
        text.replace(at, 2, QStringLiteral("Database Explorer"));
    NotAvailableLabel = new QLabel(text, this);
    NotAvailableLabel->setObjectName(QStringLiteral("NotAvailableLabel"));
    NotAvailableLabel->setAlignment(Qt::AlignCenter);
    SetClientWidget(NotAvailableLabel);
    // The window binds these to its View menu and toggles them with the side bar.
    for (const char *name : {"actAlbumView", "actNewCustomView", "actSearchView", "actQuickTagEditor"}) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(false);
    }
    auto *refresh = new QAction(this);
    refresh->setObjectName(QStringLiteral("actRefresh"));
    ViewManager().RegisterView(this, kStandInViewName, false);
}

TDatabaseStandInView::~TDatabaseStandInView()
{
    // The name is released only while it still leads to this object, so a view that has since
    // taken it over stays registered.
    if (TView *view = ViewManager().FindView(kStandInViewName); view && view->Control == this)
        ViewManager().UnregisterView(kStandInViewName);
}
