/*
 * Takes up to three busy marks in the constructor and gives back in the destructor those it took,
 * in reverse order.
 */
#include "CommandBusyScope.h"

#include "CLVContainer.h"

#include "foundation/gui/ZvGlobal.h"
#include "platform/LoggerUnit.h"

#include <exception>

TCommandBusyScope::TCommandBusyScope(unsigned parts, TCLVContainer *loadingList)
    : m_playerBusy(parts & PlayerBusy), m_list(loadingList)
{
    if (m_playerBusy && ZvGlobal())
        ZvGlobal()->SetBusy(true);
    if (parts & Hourglass)
        m_hourglass.emplace();
    if (m_list)
        m_list->SetLoading(true);
}

TCommandBusyScope::~TCommandBusyScope()
{
    // The player comes last, so a failure in telling it cannot keep the list or the hourglass
    // busy.
    if (m_list)
        m_list->SetLoading(false);
    m_hourglass.reset();
    // The global object is asked for again, as it may have gone since the constructor.
    if (!m_playerBusy || !ZvGlobal())
        return;
    // Telling the player must not throw out of a scope that may be unwinding.
    try {
        ZvGlobal()->SetBusy(false);
    } catch (const std::exception &e) {
        Log(QStringLiteral("Busy state not cleared: ") + QString::fromLocal8Bit(e.what()), LogLevel::Error);
    } catch (...) {
        Log(QStringLiteral("Busy state not cleared"), LogLevel::Error);
    }
}
