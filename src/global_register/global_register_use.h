// The search's hold on a global register: taken for the board's material, given back on every
// way out, a throwing read included.
#pragma once

#include "global_register/global_register.h"

class [[nodiscard]] TGlobalRegisterUse {
public:
    // Takes the register of the board's material for a search; holds none when the container
    // is null or has no register for it.
    TGlobalRegisterUse(TGlobalRegisterContainer* container, const TChessboard& board)
        : m_pContainer(container), m_pRegister(container ? container->GetRegisterForSearch(board) : nullptr)
    {
    }
    // The same, or with bMayLoad the register whatever the search's thresholds (GetRegister),
    // as the reply filter's deep calls may take it.
    TGlobalRegisterUse(TGlobalRegisterContainer* container, const TChessboard& board, bool bMayLoad)
        : m_pContainer(container),
          m_pRegister(container ? (bMayLoad ? container->GetRegister(board) : container->GetRegisterForSearch(board)) : nullptr)
    {
    }
    ~TGlobalRegisterUse()
    {
        if (m_pRegister)
            m_pContainer->ReleaseRegister(m_pRegister, false);
    }
    TGlobalRegisterUse(const TGlobalRegisterUse&) = delete;
    TGlobalRegisterUse& operator=(const TGlobalRegisterUse&) = delete;

    // The container has a register for the board's material (taken and given back at once).
    static bool IsAvailable(TGlobalRegisterContainer* container, const TChessboard& board)
    {
        return static_cast<bool>(TGlobalRegisterUse(container, board));
    }

    explicit operator bool() const { return m_pRegister != nullptr; }
    TGlobalRegister* operator->() const { return m_pRegister; }
    TGlobalRegister* Get() const { return m_pRegister; }

private:
    TGlobalRegisterContainer* m_pContainer;
    TGlobalRegister* m_pRegister;
};
