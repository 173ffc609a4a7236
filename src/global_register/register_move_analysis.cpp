// The moves of the shown position judged by the precalculated data: for each legal move whether
// White then mates and in how many moves, whether Black mates, whether neither can, or that the
// data do not decide. Black's mates are read from the data of the colour-swapped position.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/locks.h"
#include "board/tables.h"
#include "board/text.h"
#include "global_register/global_register.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

// Fetches the register, asks it once and releases it. GLOBREG_UNKNOWN also stands for a missing
// container or register. Otherwise 0 means that White does not mate, and a positive value counts
// plies: 1 is mate with the next move, 3 mate in two.
uint16_t GetGlobalRegisterValue(const TChessboard& board)
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    TGlobalRegister* reg = container ? container->GetRegister(board) : nullptr;
    if (!reg)
        return GLOBREG_UNKNOWN;
    const uint16_t value = reg->IsMateByIndex(board);
    container->ReleaseRegister(reg);
    return value;
}

namespace {

// The exact value of a position: the register's answer, a mate in one the data lack, or
// nothing when castling or en-passant rights (which the data do not know) or missing data
// leave it open. bRights tells which of the two left it open.
struct TExactValue {
    std::optional<uint16_t> m_Value;
    bool m_bRights = false;
};

TExactValue GetExactValue(TChessboard& board)
{
    // Tested before the look-up, because the data would answer as if the rights did not exist.
    if (!board.HasNoCastlingOrEnPassantRights())
        return {std::nullopt, true};
    const uint16_t value = GetGlobalRegisterValue(board);
    if (value != GLOBREG_UNKNOWN)
        return {value, false};
    // Only the shortest mate is searched for when the data are silent; a longer one remains open.
    if (board.HasWhiteMateInOne())
        return {uint16_t{1}, false};
    return {};
}

// The colour-swapped image of a position (the other side's data answer for it), with one ply
// more, so that the side to move stays the same. It has no line behind it.
void MakeSwappedPosition(const TChessboard& board, TChessboard& swapped)
{
    swapped = board;
    // The copied link would lead back to positions in the unswapped colours.
    swapped.m_pPrevious = nullptr;
    swapped.SwapColoursAndMirrorRanks();
    swapped.TryRecountAndValidate(true);
    ++swapped.m_shPliesLeft;
}

// The register of a board's material, held for one look-up.
class TSignatureRegister {
public:
    explicit TSignatureRegister(const TChessboard& board)
        : m_pContainer(g_pGlobalRegisterContainer), m_pRegister(m_pContainer ? m_pContainer->GetRegisterByMaterial(board) : nullptr)
    {
    }
    ~TSignatureRegister()
    {
        if (m_pRegister)
            m_pContainer->ReleaseRegister(m_pRegister);
    }
    // A copy would release the same counted use a second time.
    TSignatureRegister(const TSignatureRegister&) = delete;
    TSignatureRegister& operator=(const TSignatureRegister&) = delete;
    // To be used only after the bool test, since the pointer is null when no register could be
    // had.
    TGlobalRegister* operator->() const { return m_pRegister; }
    explicit operator bool() const { return m_pRegister != nullptr; }

private:
    // Must stay declared before m_pRegister: members are initialised in the order of declaration,
    // and the second initialiser reads this one.
    TGlobalRegisterContainer* m_pContainer;
    TGlobalRegister* m_pRegister;
};

// Fills out with candidate moves of one side, checked for legality only when they are made. out
// needs room for MAX_MOVES entries.
uint8_t GenerateMoves(const TChessboard& board, bool bWhite, TMove* out)
{
    const int8_t check = bWhite ? board.m_cWhiteKingCheck : board.m_cBlackKingCheck;
    // A side in check gets its moves from the special generator; the loop over the fields serves
    // the other case.
    if (check != -1)
        return bWhite ? board.GenerateWhiteCheckReplies(out) : board.GenerateBlackCheckReplies(out);
    uint8_t count = 0;
    TMove moves[MAX_MOVES];
    for (uint8_t field = 0; field < 64; ++field) {
        if (!(board.m_cFields[field] & (bWhite ? FIGURE_WHITE : FIGURE_BLACK)))
            continue;
        const uint8_t n = bWhite ? board.GenerateWhiteFigureMoves(field, moves) : board.GenerateBlackFigureMoves(field, moves);
        for (uint8_t i = 0; i < n && count < MAX_MOVES; ++i)
            out[count++] = moves[i];
    }
    return count;
}

bool WasCapture(const TChessboard& after)
{
    const TChessboard* before = after.m_pPrevious;
    const TMove& move = after.m_LastMove;
    // Without a position before it, or with a move that leads nowhere, nothing can have been
    // captured.
    if (!before || move.m_cFrom >= 64 || move.m_cTo >= 64 || move.m_cFrom == move.m_cTo)
        return false;
    const bool bPawn = (before->m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN;
    // A pawn that changes its file has captured even if the target field was empty: that is en
    // passant.
    return before->m_cFields[move.m_cTo] != 0 || (bPawn && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
}

bool IsCorner(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

// White mates within three plies after the Black move (one ply left: at once).
bool PassesShortMateTest(TChessboard& q)
{
    if (q.m_shPliesLeft <= 1)
        return q.HasWhiteMateInOne();
    if (q.m_shPliesLeft <= 3)
        return q.HasWhiteMateInTwo();
    // The test is limited to three plies on a copy, so the plies left of q stay as they are. The
    // copy takes over the predecessor of q and so stands in the line in its place.
    TChessboard* copy = q.CopyToNextSlot();
    copy->m_pPrevious = q.m_pPrevious;
    copy->m_shPliesLeft = 3;
    return copy->HasWhiteMateInTwo();
}

// The material rules after a Black move q (White to move): true when White can no longer mate;
// false leaves the answer to the data.
bool IsMateExcludedByMaterial(TChessboard& q)
{
    const uint8_t* n = q.m_cFigureCounts;
    // The rules below deal with minor pieces only; a queen or rook leaves the question to the
    // data.
    if (n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS])
        return false;
    const int whitePawns = n[COUNT_WHITE_PAWNS], whiteBishops = n[COUNT_WHITE_BISHOPS], whiteKnights = n[COUNT_WHITE_KNIGHTS];
    const int blackQueens = n[COUNT_BLACK_QUEENS], blackRooks = n[COUNT_BLACK_ROOKS];
    const int blackFigures = blackQueens + blackRooks + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    const int blackPawns = n[COUNT_BLACK_PAWNS];
    const int king = q.BlackKingField();
    const bool bOffEdge = (q.m_shState & STATE_EDGE_DISTANCE) != 0;
    if (whitePawns + whiteBishops + whiteKnights == 0)
        return true;
    // Pawns alone can still promote, so nothing is excluded.
    if (whiteBishops + whiteKnights == 0)
        return false;
    if (whiteKnights == 2 && whiteBishops == 0) {
        // A pawn on either side can change the outcome, be it by promotion or by sparing Black
        // from stalemate.
        if (whitePawns || blackPawns)
            return false;
        // Two knights cannot force mate against a bare king. On the edge the rule holds back if
        // the Black move or the White move before it captured, because a mate may then be close at
        // hand.
        if (blackFigures == 0)
            return bOffEdge || (!WasCapture(q) && !(q.m_pPrevious && WasCapture(*q.m_pPrevious)));
        if (blackFigures == 1 && blackQueens == 1)
            return bOffEdge || !q.HasWhiteMateInOne();
        if (blackFigures == 1 && blackRooks == 1)
            return bOffEdge || !PassesShortMateTest(q);
        if (blackFigures >= 2 && blackFigures == blackQueens + blackRooks) {
            if (bOffEdge)
                return true;
            // Against queens alone just a mate in one is looked for; as soon as a rook is among
            // the Black men, mates within three plies are tested too.
            return blackRooks == 0 ? !q.HasWhiteMateInOne() : !PassesShortMateTest(q);
        }
        return false;
    }
    if (whiteKnights == 1 && whiteBishops == 0 && whitePawns == 0) {
        const int file = FileOf(king);
        // On an edge file, a Black pawn on the same file can shut in its own king, so that a lone
        // knight may mate. Such positions go to the data.
        if (file == 0 || file == 7)
            for (int rank = 1; rank <= 6; ++rank)
                if (IsBlackPawnFigure(q.m_cFields[FieldOf(file, rank)]))
                    return false;
        if (blackFigures + blackPawns <= 1)
            return true;
        if (blackPawns)
            return false;
        // The knight needs Black's own men to block the king. A king on the edge with no neighbour
        // scores 3 and mate is excluded. With one neighbour it scores 4, and mate is excluded only
        // if the kings are more than two apart. In a corner the edge and corner points already
        // give 5, so the question stays open.
        const int score = q.CountBlackMenNextToBlackKing() + (!bOffEdge ? 3 : 0) + (IsCorner(king) ? 2 : 0);
        return score < 4 || (score < 5 && KingDistance(king, q.WhiteKingField()) > 2);
    }
    if (whiteBishops == 1 && whiteKnights == 0 && whitePawns == 0) {
        // A lone bishop too needs a blocked king: with no Black man beside it there is no mate,
        // and with two or more the data decide.
        const int around = q.CountBlackMenNextToBlackKing();
        if (around == 0)
            return true;
        return around < 2 && !IsCorner(king) && king != 62 && king != 57;
    }
    return false;
}

} // namespace

// Enters each legal move into out under a key: n for White mating in n, -n for Black mating in n,
// or the marks for no mate and undecided. Existing entries of out are not cleared. The result is 0
// when the depth is out of range or when the question of a Black mate stayed open for some move,
// otherwise 1. An undecided key by itself does not lower it.
uint8_t TChessboard::AnalyseMovesWithGlobalRegister(TGlobalRegister* reg, TRegisterMoveAnalysis& out)
{
    // A move and a reply need at least two plies, and the positions are built in the slots of the
    // position stack.
    if (m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return 0;
    TAnalysisContext& context = EnsureAnalysisContext();
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    // The register of this position's type stays loaded for the whole analysis.
    TGlobalRegister* held = nullptr;
    if (!reg && container && HasNoCastlingOrEnPassantRights())
        held = container->GetRegister(*this);
    // Releases the held register on each way out, an exception included.
    struct THeld {
        TGlobalRegisterContainer* m_pContainer;
        TGlobalRegister* m_pRegister;
        ~THeld()
        {
            if (m_pRegister)
                m_pContainer->ReleaseRegister(m_pRegister);
        }
    } heldGuard{container, held};
    // The colour-swapped positions have no castling of their own: while they are looked at, the
    // line's root is an empty board.
    TChessboard emptyRoot;

    uint8_t bExact = 1;
    const bool bWhite = IsWhiteToMove();
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateMoves(*this, bWhite, moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove made = moves[i];
        const uint8_t figure = m_cFields[made.m_cFrom];
        // Read from this board, which stays unchanged because the move is made in the copy. A pawn
        // changing its file covers en passant.
        const bool bCapture = m_cFields[made.m_cTo] != 0 ||
                              ((figure & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN && FileOf(made.m_cFrom) != FileOf(made.m_cTo));
        int8_t result;
        if (bWhite)
            result = after->MakeWhiteMove<true>(made) ? 1 : 0;
        else
            result = after->MakeBlackMove<false, true>(made);
        // The move was not legal and gets no entry.
        if (result == 0)
            continue;
        char text[MOVE_TEXT_SIZE + 1];
        Move2String(made, text, figure, bCapture);

        // Stays as it is unless a branch below finds something else, also where a Black mate could
        // not be settled and bExact was lowered.
        int16_t key = REGISTER_KEY_NO_MATE;
        if (bWhite) {
            // Black's replies: the longest White mate over them, or a reply that holds.
            TMove replies[MAX_MOVES];
            const uint8_t replyCount = GenerateMoves(*after, false, replies);
            const bool bBlackInCheck = after->m_cBlackKingCheck != -1;
            // Becomes 0 as soon as one reply holds, otherwise it is the longest mate over the
            // replies. Replies with values 3 and 5 give 5, and the key is 5 / 2 + 2 = 4: three
            // White moves after the reply, plus the one being judged.
            int o = 1;
            bool bUndecided = false, bReplyMade = false;
            for (uint8_t r = 0; r < replyCount && o != 0 && !bUndecided; ++r) {
                TChessboard* answered = after->CopyToNextSlot();
                TMove reply = replies[r];
                const int8_t replied = answered->MakeBlackMove<false, true>(reply);
                if (replied == 0)
                    continue;
                bReplyMade = true;
                if (replied < 0) {
                    o = 0;
                    continue;
                }
                // If the data are silent, the material can still show that the reply holds. If
                // castling or en-passant rights are the cause, the move is undecided straight
                // away.
                const TExactValue value = GetExactValue(*answered);
                if (value.m_bRights)
                    bUndecided = true;
                else if (!value.m_Value)
                    answered->JudgeMateByMaterial() == 0 ? void(o = 0) : void(bUndecided = true);
                else if (*value.m_Value == 0)
                    o = 0;
                else
                    o = std::max<int>(o, *value.m_Value);
            }
            // Plies of Black's mate in the swapped position, where Black plays as White and is to
            // move. A value of 3 gives the key ~(3 / 2) = -2, a Black mate in two; 1 gives -1.
            int rc = 0;
            if (bReplyMade && !bUndecided && o == 0) {
                // Does Black mate instead? The other side's data answer.
                const bool bRights = !after->HasNoCastlingOrEnPassantRights();
                TChessboard swapped;
                MakeSwappedPosition(*after, swapped);
                // Restored when the block ends, so the following moves are again judged with the
                // real root.
                const CRestoreOnExit<TChessboard*> root(context.m_Pass.m_pRootBoard, &emptyRoot);
                TSignatureRegister swappedRegister(swapped);
                if (!swappedRegister) {
                    // Without a register the answer still counts as exact if the material alone
                    // rules out a mate.
                    if (swapped.JudgeMateByMaterial() != 0)
                        bExact = 0;
                } else {
                    const uint16_t value = bRights ? GLOBREG_UNKNOWN : swappedRegister->IsMateByIndex(swapped);
                    if (value == GLOBREG_UNKNOWN)
                        bExact = 0;
                    else
                        rc = value;
                }
            }
            // No legal reply: with Black in check the move mates and gets key 1, without check it
            // is stalemate.
            if (!bReplyMade)
                key = bBlackInCheck ? 1 : REGISTER_KEY_NO_MATE;
            else if (bUndecided)
                key = REGISTER_KEY_UNDECIDED;
            else if (rc > 0)
                key = static_cast<int16_t>(~(rc / 2));
            else if (o > 0)
                key = static_cast<int16_t>(o / 2 + 2);
        } else if (result < 0) {
            bExact = 0;
        } else {
            TChessboard& q = *after;
            // The material rules come first and save the look-up when they already exclude a White
            // mate.
            bool bNoMate = IsMateExcludedByMaterial(q);
            bool bUndecided = false;
            int u = 0;
            if (!bNoMate) {
                const TExactValue value = GetExactValue(q);
                if (!value.m_Value)
                    bUndecided = true;
                else if (*value.m_Value == 0)
                    bNoMate = true;
                else
                    u = *value.m_Value;
            }
            if (bUndecided) {
                key = REGISTER_KEY_UNDECIDED;
            } else if (!bNoMate) {
                // White is to move here, so a value of 3 becomes 3 / 2 + 1 = 2, mate in two. No
                // extra move is added, unlike in the White branch, since the move judged was
                // Black's.
                key = static_cast<int16_t>(u / 2 + 1);
            } else {
                // White cannot mate: does Black, one move of White deeper in the swapped data?
                const bool bRights = !q.HasNoCastlingOrEnPassantRights();
                TChessboard swapped;
                MakeSwappedPosition(q, swapped);
                const CRestoreOnExit<TChessboard*> root(context.m_Pass.m_pRootBoard, &emptyRoot);
                TSignatureRegister swappedRegister(swapped);
                // The register is not read through this object; it shows that data exist and keeps
                // them loaded while the replies are looked up.
                if (!swappedRegister || bRights) {
                    bExact = 0;
                } else {
                    TMove replies[MAX_MOVES];
                    const uint8_t replyCount = GenerateMoves(swapped, false, replies);
                    // The replies are White's moves, played as Black in the swapped colours. One
                    // ply is added to each value: 1 after the longest reply gives 2, and ~(2 / 2)
                    // = -2 says that Black mates in two, counting the move just made.
                    int o = 1;
                    bool bMade = false, bUnusable = false;
                    for (uint8_t r = 0; r < replyCount && o != 0 && !bUnusable; ++r) {
                        TChessboard* answered = swapped.CopyToNextSlot();
                        TMove reply = replies[r];
                        const int8_t replied = answered->MakeBlackMove<false, true>(reply);
                        if (replied == 0)
                            continue;
                        bMade = true;
                        if (replied < 0) {
                            o = 0;
                            continue;
                        }
                        // A reply that leaves such rights cannot be judged by the data, and one of
                        // them is enough to leave the whole move open.
                        if (!answered->HasNoCastlingOrEnPassantRights()) {
                            bUnusable = true;
                            continue;
                        }
                        const uint16_t value = GetGlobalRegisterValue(*answered);
                        if (value == GLOBREG_UNKNOWN)
                            bUnusable = true;
                        else if (value == 0)
                            o = 0;
                        else
                            o = std::max<int>(o, value + 1);
                    }
                    // With no legal reply, check means that Black's move has mated: 1 gives the
                    // key ~0 = -1. Stalemate gives 0 and keeps the key for no mate.
                    if (!bMade)
                        o = swapped.m_cBlackKingCheck != -1 ? 1 : 0;
                    if (bUnusable)
                        bExact = 0;
                    else if (o > 0)
                        key = static_cast<int16_t>(~(o / 2));
                }
            }
        }
        out[key][made] = text;
    }
    return bExact;
}
