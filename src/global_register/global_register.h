// The global register of precalculated endgame data: one TGlobalRegister per position type,
// kept by the container. Nothing is loaded yet: the container holds no register, so every
// request answers "none".
#pragma once

#include "platform/critical_section.h"

#include <cstdint>
#include <map>

class TChessboard;
class CRandomAccessPackedBufferBase;

class TGlobalRegister {
public:
    bool IsLoaded() const { return m_bLoaded; }
    bool IsReadFromDisk() const { return m_bReadFromDisk; }
    bool IsPacked() const { return m_bPacked; }
    // The packed buffer, or null when the data are plain.
    CRandomAccessPackedBufferBase* GetPackedBuffer() const { return m_pPackedBuffer; }

protected:
    bool m_bLoaded = false;
    bool m_bReadFromDisk = false;
    bool m_bPacked = false;
    CRandomAccessPackedBufferBase* m_pPackedBuffer = nullptr;
};

class TGlobalRegisterContainer {
public:
    // The registers loaded so far, by material signature; searched under m_csRegisterMap.
    std::map<uint64_t, TGlobalRegister*> m_mapRegisters;
    CCriticalSection m_csRegisterMap;

    // The register of the board's position type when loading or probing it is worth it at a
    // search node; counts one use, given back with ReleaseRegister. Null when there is none.
    TGlobalRegister* GetRegisterForSearch(const TChessboard& board);
    // The register of the board's position type, loaded on demand; counts one use.
    TGlobalRegister* GetRegister(const TChessboard& board);
    void ReleaseRegister(TGlobalRegister* reg, bool bForce = false);
};

// Built by the entry point for the whole run; null before that.
extern TGlobalRegisterContainer* g_pGlobalRegisterContainer;
