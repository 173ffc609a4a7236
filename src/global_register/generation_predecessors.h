// The positions of a type one full move before a position of the same type (a White move, then
// a Black reply, neither a capture nor a promotion), found by taking the two moves back: when a
// position gets its value, these are the only positions of the type whose value can change.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class TChessboard;
class TGlobalRegister;

class TGenerationPredecessors {
public:
    // False for the types the un-moves cannot serve (custom types, combination indexes, figure
    // letters): those are recomputed whole in every pass. The others compose their indexes
    // from the register's strides.
    static bool Serves(const TGlobalRegister& reg);
    explicit TGenerationPredecessors(const TGlobalRegister& reg);

    // The indexes whose decoded board has `board` (a decoded board of the type, White to move)
    // one full move deeper, in any orientation the index folds together and under any order of
    // equal men; some more (no legality is checked) and some several times. Left out are those
    // reached only through Black-to-move positions where the black king can step to an index
    // whose state (states[index]: 0 a value or no position) is not 0 yet.
    void Collect(const TChessboard& board, const std::atomic<uint8_t>* states, std::vector<uint64_t>& out) const;

private:
    static constexpr size_t MAX_MEN = 10;
    // 0 the white king, 1 the black king, then the type's letters in order.
    struct TMen {
        uint8_t m_cFields[MAX_MEN];
    };
    const TGlobalRegister& m_Register;
    size_t m_nMen = 0;
    uint8_t m_cCodes[MAX_MEN] = {};
    bool m_bPawns = false;
    bool m_bPawnLetter[MAX_MEN] = {};
    uint64_t m_nCount = 0;
    // The orders of the men that equal letters allow: order[k] is the man standing for letter k.
    std::vector<std::vector<uint8_t>> m_vOrders;

    bool IsIndexOrientation(int whiteKing) const;
    bool IsAttackedByWhite(const TMen& men, const bool* taken, int field) const;
    bool HasOpenKingReply(TMen& men, bool* taken, const std::atomic<uint8_t>* states) const;
    uint64_t IndexOf(const TMen& men) const;
    uint64_t ComposeIndex(const uint8_t* fields, int whiteKing, int blackKing) const;
    void TakeBackWhite(TMen& men, bool* taken, std::vector<uint64_t>& out) const;
    void AddIndexes(const TMen& men, std::vector<uint64_t>& out) const;
};
