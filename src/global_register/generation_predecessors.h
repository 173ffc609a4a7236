// The positions of a type one full move before a position of the same type (a White move, then
// a Black reply, neither a capture nor a promotion), found by taking the two moves back. A White
// move is refuted while Black has a reply within the type to a position without a value, so its
// Black-to-move position counts only once every such reply has its value: only then can the
// value of a position before it change.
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
    // one full move deeper, in any orientation the index folds together; some more (no legality
    // is checked) and some several times. Only those reached through Black-to-move positions
    // whose legal replies within the type all reach indexes whose state (states[index]: 0 a
    // value or no position) is 0; of a position kept under several orders of equal men, one.
    // bounds[k]: no mate through that Black-to-move position is shorter, in plies (the longest
    // of its replies within the type, from the register's one-byte data, plus two).
    void Collect(const TChessboard& board, const std::atomic<uint8_t>* states, std::vector<uint64_t>& out,
                 std::vector<uint16_t>& bounds) const;
    // Before the first pass, for a decoded board of the type taken as both sides to move: the
    // indexes one White move before it when Black, to move there, has no reply that stays in the
    // type (out); true when White, to move, may capture or promote. A position kept under several
    // orders of equal men answers under the order of ascending fields only (else false, nothing;
    // `index` is the board's).
    bool CollectFirstPass(const TChessboard& board, uint64_t index, std::vector<uint64_t>& out) const;
    // Every index of the decoded board's position: the orders of equal men and, with the white
    // king on the long diagonal of a type without pawns, the board mirrored in it.
    void CollectTwins(const TChessboard& board, std::vector<uint64_t>& out) const;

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

    bool FindMen(const TChessboard& board, TMen& men) const;
    bool IsIndexOrientation(int whiteKing) const;
    bool IsAttackedByWhite(const TMen& men, const bool* taken, int field) const;
    bool HasWhiteCaptureOrPromotion(const TMen& men, const bool* taken) const;
    // A legal reply within the type to an index whose state is not 0 (states null: any); else
    // longest: the most plies the data give such a reply (0 without one).
    bool HasOpenReply(TMen& men, bool* taken, const std::atomic<uint8_t>* states, uint16_t& longest) const;
    uint64_t IndexOf(const TMen& men) const;
    uint64_t ComposeIndex(const uint8_t* fields, int whiteKing, int blackKing) const;
    void TakeBackWhite(TMen& men, bool* taken, std::vector<uint64_t>& out) const;
    void TakeBackWhiteInEveryOrientation(const TMen& men, std::vector<uint64_t>& out) const;
    void AddIndexes(const TMen& men, std::vector<uint64_t>& out, bool bAllOrders) const;
};
