#include "DBSearchMainForm.h"

#include <QAction>
#include <QPointer>

namespace {

QPointer<TDBSearchMainForm> &instance()
{
    static QPointer<TDBSearchMainForm> form;
    return form;
}

} // namespace

TDBSearchMainForm::TDBSearchMainForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("DBSearchMainForm"));
    actSearch = new QAction(this);
    actSearch->setObjectName(QStringLiteral("actSearch"));
    instance() = this;
}

TDBSearchMainForm::~TDBSearchMainForm()
{
    if (instance() == this)
        instance() = nullptr;
}

TDBSearchMainForm *TDBSearchMainForm::Instance()
{
    return instance();
}

void TDBSearchMainForm::SwitchToAdvanced() {}

void TDBSearchMainForm::SetCombinator(const QString &combinator)
{
    m_combinator = combinator;
}

void TDBSearchMainForm::RecreateActiveFrame() {}

void TDBSearchMainForm::FreeFrames() {}
