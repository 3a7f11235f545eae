/*
 * Keeps one process-wide dialog factory behind a mutex; Create runs the factory set at that
 * moment, or falls back to dialogs that cancel.
 */
#include "CddbControlUi.h"

#include <QMutex>

namespace {

class TCancelCddbControlUi final : public ICddbControlUi {
public:
    int ChooseDisc(QObject *, const QList<TCddbDisc> &) override { return -1; }
    bool EditDisc(QObject *, TCddbDisc &) override { return false; }
    bool EditProfile(QObject *, TCddbProfile &) override { return false; }
};

struct TUiFactory {
    QMutex Lock;
    std::function<std::unique_ptr<ICddbControlUi>()> Function;
};

TUiFactory &uiFactory()
{
    static TUiFactory factory;
    return factory;
}

} // namespace

namespace CddbControlUi {

void SetFactory(std::function<std::unique_ptr<ICddbControlUi>()> factory)
{
    QMutexLocker locker(&uiFactory().Lock);
    uiFactory().Function = std::move(factory);
}

std::unique_ptr<ICddbControlUi> Create()
{
    std::function<std::unique_ptr<ICddbControlUi>()> function;
    {
        // The function is copied under the lock but called after its release, so a factory that
        // itself calls SetFactory does not deadlock on this non-recursive mutex.
        QMutexLocker locker(&uiFactory().Lock);
        function = uiFactory().Function;
    }
    std::unique_ptr<ICddbControlUi> ui = function ? function() : nullptr;
    // A factory that returns null also ends in the cancelling dialogs.
    return ui ? std::move(ui) : std::make_unique<TCancelCddbControlUi>();
}

} // namespace CddbControlUi
