#pragma once

#include "foundation/gui/BusyCursor.h"

#include <optional>

class TCLVContainer;

// What a command holds for as long as it runs: the player-link busy flag (the
// player holds back its updates to the program), the hourglass, and a list's
// loading flag. However the command ends, a throw included, each is given back.
class TCommandBusyScope {
public:
    enum TPart : unsigned {
        PlayerBusy = 1,
        Hourglass = 2,
    };
    explicit TCommandBusyScope(unsigned parts = PlayerBusy | Hourglass, TCLVContainer *loadingList = nullptr);
    ~TCommandBusyScope();
    TCommandBusyScope(const TCommandBusyScope &) = delete;
    TCommandBusyScope &operator=(const TCommandBusyScope &) = delete;

private:
    bool m_playerBusy;
    std::optional<TBusyCursor> m_hourglass;
    TCLVContainer *m_list;
};
