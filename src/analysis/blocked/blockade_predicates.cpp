// Blocked figures and pawns: can White stalemate Black, are the White figures all stuck behind
// black pawns, which White figures hold the black king's flights after a move, is a White knight
// (or any White figure) hemmed in, and small pawn-support tests.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "global_register/global_register.h"

#include <cstdlib>

namespace {

// Answers questions about a chess position by reading its field array and by playing single moves
// on trial copies. The stalemate test picks out the black figures that can still move, then tries
// white moves that might take or pin them, playing them on the next board slot so the position
// itself stays as it was. The mobility tests look one step or jump ahead and rely on shared
// helpers for pins, attacks and flight fields. The register test at the end instead takes black
// pawns off its own board before looking the position up and noting the outcome in a node flag.
bool IsBlackPiece(uint8_t code) { return (code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) > FIGURE_PAWN; }

// A black pawn on (file, rank) may take on (file + fileStep, rank - 1) under its pins.
bool CanBlackPawnTakeOnto(const TChessboard& board, int file, int rank, int fileStep)
{
    // The board check must come first, as callers pass files of -1 or 8 for pawns beside an edge
    // field. The target itself is not checked: callers start from a valid target and derive the
    // pawn's field from it.
    return IsOnBoard(file, rank) && IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]) &&
           !IsBlackFigureHeldByPin(board, FieldOf(file, rank), FieldOf(file + fileStep, rank - 1));
}

// The move leaves Black, not in check, without a legal move.
bool DoesMoveStalemate(const TChessboard& board, const TMove& m)
{
    // Needs a free board slot, which CanWhiteStalemateBlack checks before any move is tried.
    TChessboard* next = board.CopyToNextSlot();
    TMove move = m;
    // A check value of -1 means the black king is not attacked; with any other value a position
    // without replies would be mate, not stalemate.
    if (!next->MakeWhiteMove(move) || next->m_cBlackKingCheck != -1)
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t n = next->GenerateAllBlackMoves(replies);
    // The generated replies may still leave the king in check, so a nonzero count proves nothing
    // until the illegal ones are filtered out. The filter is skipped when there is nothing to
    // filter.
    return n == 0 || next->RemoveIllegalBlackMoves(replies, n) == 0;
}

// Stops at the first stalemating move; an empty list gives false.
bool DoesAnyMoveStalemate(const TChessboard& board, const TMove* moves, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i)
        if (DoesMoveStalemate(board, moves[i]))
            return true;
    return false;
}

} // namespace

// Tells whether the white figure on the field has at least one move. One step per direction is
// enough for line figures, since a rook, bishop or queen that cannot enter the adjacent field
// cannot get past it either. An empty field or a black figure gives false.
bool TChessboard::CanWhiteFigureStep(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    const uint8_t code = m_cFields[field];
    if (!(code & FIGURE_WHITE))
        return false;
    // A target is open if it is on the board, holds no white figure and does not take the mover
    // off its pin line. Black figures count as open because they can be captured. The board test
    // guards the array read after it.
    auto open = [&](int f, int r) {
        return IsOnBoard(f, r) && !(m_cFields[FieldOf(f, r)] & FIGURE_WHITE) && !IsWhiteFigureHeldByPin(*this, field, FieldOf(f, r));
    };
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING:
        // The king's targets depend on black attacks rather than on pins, so it has its own test.
        return HasWhiteKingFlightField();
    case FIGURE_PAWN:
        // On the last rank field + 8 and the capture fields would lie off the board.
        if (rank == 7)
            return false;
        // A set FIGURE_BLOCKED bit rules out the step forward but not the captures tried below.
        if (!(code & FIGURE_BLOCKED) && m_cFields[field + 8] == 0 && !IsWhiteFigureHeldByPin(*this, field, field + 8))
            return true;
        for (int side = -1; side <= 1; side += 2)
            if (IsOnBoard(file + side, rank + 1) && (m_cFields[FieldOf(file + side, rank + 1)] & FIGURE_BLACK) &&
                open(file + side, rank + 1))
                return true;
        return false;
    case FIGURE_KNIGHT: {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            // The table lists just the jumps that stay on the board from this field, so adding the
            // offset needs no edge test.
            const int t = field + jumps.m_cOffsets[i];
            if (open(FileOf(t), RankOf(t)))
                return true;
        }
        return false;
    }
    default:
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (!df && !dr)
                    continue;
                const bool bDiagonal = df && dr;
                // The type bits name the lines a figure moves on. A queen carries both and tries
                // eight directions, a rook or bishop four. A rook on a1 with white figures on a2
                // and b1 finds no open field and ends in false.
                if (!(code & (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK)))
                    continue;
                if (open(file + df, rank + dr))
                    return true;
            }
        return false;
    }
}

// Looks one white move ahead. If no black figure is free, all white moves are tried; otherwise
// captures come first, then moves that pin a free figure. Without a trial slot the answer is
// false, which then means not found rather than impossible.
bool TChessboard::CanWhiteStalemateBlack()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t* n = m_cFigureCounts;
    const int blackPieces = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    uint8_t remaining[16];
    int remainingCount = 0;
    // Without black pieces the list stays empty even if pawns can move, and the full move list
    // below is used. With pieces present, free pawns are collected too. Black has at most 15 men
    // besides the king, so 16 entries are enough.
    if (blackPieces > 0)
        for (int s = 0; s < 64 && remainingCount < 16; ++s) {
            const uint8_t code = m_cFields[s];
            if (!(code & FIGURE_BLACK) || code == BLACK_KING)
                continue;
            const int8_t f = static_cast<int8_t>(FileOf(s)), r = static_cast<int8_t>(RankOf(s));
            // A figure that is already pinned or walled in need not be taken or pinned by White.
            if (IsBlackFigurePinnedOnLine(f, r) || IsBlackFigureWalledIn(f, r))
                continue;
            remaining[remainingCount++] = static_cast<uint8_t>(s);
        }
    if (remainingCount == 0) {
        const uint8_t count = GenerateAllWhiteMoves(moves);
        return DoesAnyMoveStalemate(*this, moves, count);
    }
    // Take a free black figure, or pin it.
    int count = 0;
    if (blackPieces > 1) {
        // The limit keeps 32 entries free, so the captures of one more figure can be appended
        // before the count is tested again.
        for (uint8_t s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
            if (m_cFields[s] & FIGURE_WHITE)
                count += GenerateWhiteFigureCaptures(s, moves + count);
    } else {
        // Here Black has exactly one piece, because a nonempty list needs at least one. Captures
        // are generated for the first listed field alone, through the white figure lists when they
        // are valid and otherwise without them.
        count = m_bWhiteFigureListsValid ? GenerateWhiteCapturesOnFieldByFigureLists(moves, remaining[0])
                                         : GenerateWhiteCapturesOnField(moves, remaining[0]);
    }
    if (DoesAnyMoveStalemate(*this, moves, static_cast<uint8_t>(count)))
        return true;
    const int king = BlackKingField();
    for (int i = 0; i < remainingCount; ++i) {
        const int s = remaining[i];
        const uint8_t code = m_cFields[s];
        const int df = FileOf(s) - FileOf(king), dr = RankOf(s) - RankOf(king);
        const bool bStraight = df == 0 || dr == 0;
        const bool bDiagonal = std::abs(df) == std::abs(dr);
        // A pin holds a figure fully only on a line it cannot move along itself. With the king on
        // e8 and a bishop on e5, df is 0, so the line is straight; the bishop has no rook bit, and
        // a white rook or queen makes the field worth trying. A black queen has both bits and is
        // passed over.
        const bool bWanted = (bStraight && !(code & FIGURE_ROOK) && n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] > 0) ||
                             (bDiagonal && !(code & FIGURE_BISHOP) && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_QUEENS] > 0);
        if (!bWanted)
            continue;
        const int8_t f = static_cast<int8_t>(FileOf(s)), r = static_cast<int8_t>(RankOf(s));
        // The captures in the buffer have all been tried by now, so it can be overwritten.
        const uint8_t pins = m_bWhiteFigureListsValid ? CollectWhitePinningMovesFromLists(moves, f, r) : CollectWhitePinningMoves(moves, f, r);
        // Every qualifying field's pinning moves are tried.
        if (DoesAnyMoveStalemate(*this, moves, pins))
            return true;
    }
    return false;
}

// Judges the black rook with the lowest field number; further rooks are not looked at, and without
// a rook the answer is false.
bool TChessboard::TestBlackRookNearBlackKing() const
{
    int rook = -1;
    for (int s = 0; s < 64 && rook < 0; ++s)
        if (m_cFields[s] == BLACK_ROOK)
            rook = s;
    if (rook < 0)
        return false;
    const int king = BlackKingField();
    const int fd = std::abs(FileOf(rook) - FileOf(king)), rd = std::abs(RankOf(rook) - RankOf(king));
    // A rook next to its king, attacked by White or on a diagonal with its king fails at once.
    if (KingDistance(rook, king) <= 1 || IsFieldAttackedByWhite(FileOf(rook), RankOf(rook)) || fd == rd)
        return false;
    if (KingDistance(rook, king) <= 2) {
        // The kings on one free diagonal with a black bishop or queen behind the black king.
        const int wk = WhiteKingField();
        const int kdf = FileOf(king) - FileOf(wk), kdr = RankOf(king) - RankOf(wk);
        if (kdf != 0 && std::abs(kdf) == std::abs(kdr)) {
            const int sf = kdf > 0 ? 1 : -1, sr = kdr > 0 ? 1 : -1;
            bool bFree = true;
            // Equal file and rank distances guarantee that this walk meets the black king, so
            // testing the file alone is enough to end it.
            for (int f = FileOf(wk) + sf, r = RankOf(wk) + sr; f != FileOf(king); f += sf, r += sr)
                bFree &= m_cFields[FieldOf(f, r)] == 0;
            if (bFree)
                for (int f = FileOf(king) + sf, r = RankOf(king) + sr; IsOnBoard(f, r); f += sf, r += sr)
                    if (const uint8_t c = m_cFields[FieldOf(f, r)]) {
                        // If the black king left the diagonal, this bishop or queen would attack
                        // the white king. Any other figure met first shuts the line and ends the
                        // walk.
                        if (c == BLACK_BISHOP || c == BLACK_QUEEN)
                            return false;
                        break;
                    }
        }
    }
    if (m_cFigureCounts[COUNT_WHITE_KNIGHTS]) {
        // Two or four ranks apart on one file, king and rook share a field a knight's jump from
        // both: with the king on e8 and the rook on e4, a knight on f6 attacks both. The same
        // distances count along a rank below.
        if (fd == 0)
            return rd != 2 && rd != 4;
        if (rd == 0)
            return fd != 2 && fd != 4;
        if (fd == 1)
            return rd != 3;
    }
    return true;
}

// True when each white figure under test has a black pawn directly in front of it and that pawn is
// held. The queen is exempt, the king is not, and white pawns are tested only while White has a
// queen.
bool TChessboard::AreWhiteFiguresBlockedByBlackPawns() const
{
    const bool bQueen = m_cFigureCounts[COUNT_WHITE_QUEENS] > 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || code == WHITE_QUEEN || (!bQueen && IsWhitePawnFigure(code)))
            continue;
        // The rank test comes first because s + 8 would leave the board from the last rank, and a
        // black pawn cannot stand there in front of a figure on rank index 6.
        if (RankOf(s) >= 6 || !IsBlackPawnFigure(m_cFields[s + 8]))
            return false;
        uint8_t defenders[32];
        const uint8_t n = ListBlackAttackersOfFieldInclKing(FileOf(s + 8), RankOf(s + 8), defenders);
        bool bHeld = false;
        for (uint8_t i = 0; i < n && !bHeld; ++i) {
            // The list stores flags above the low six bits, so the mask recovers the field number.
            const int d = defenders[i] & 63;
            const uint8_t c = m_cFields[d];
            if (c == BLACK_KING)
                continue;
            // A piece holds the pawn by itself, but a pawn must be protected in turn. With a white
            // rook on e4 and black pawns on e5 and d6, d6 counts as holding e5 only if a black
            // figure protects d6. The king was skipped above and never counts.
            bHeld = !IsBlackPawnFigure(c) || IsFieldProtectedByBlackFigure(FileOf(d), RankOf(d));
        }
        if (!bHeld)
            return false;
    }
    return true;
}

// Plays the move on a trial copy and adds to guards the white figures that hold the black king's
// neighbouring fields. The set is not cleared first, and it can already have grown when the result
// is false. Without a slot or with an illegal move it stays untouched.
bool TChessboard::AddMatingMoveFields(TSmallFieldSet& guards, const TMove& m)
{
    if (!HasTrialSlot(*this))
        return false;
    TChessboard* next = CopyToNextSlot();
    TMove move = m;
    if (!next->MakeWhiteMove(move))
        return false;
    bool bResult = true;
    // The second pass uses guards named in the first. If one field is attacked by A and B and a
    // later one by A alone, the first pass names A, and the second then finds B as the one unnamed
    // attacker of the earlier field.
    for (int pass = 0; pass < 2; ++pass)
        for (const uint8_t neighbour : KING_NEIGHBOURS[next->BlackKingField()]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            // The king cannot step onto its own figures, so these fields need no guard.
            if (next->m_cFields[FieldOf(f, r)] & FIGURE_BLACK)
                continue;
            uint8_t attackers[32];
            const uint8_t n = next->ListWhiteAttackersWithPinFlags(f, r, attackers);
            if (n == 1) {
                // At 23 entries further guards are left out, without any effect on the result.
                if (guards.m_cCount < 23)
                    guards.Add(attackers[0] & 63);
                continue;
            }
            int fresh = 0, last = -1;
            for (uint8_t i = 0; i < n; ++i)
                if (!guards.Contains(attackers[i] & 63)) {
                    ++fresh;
                    last = attackers[i] & 63;
                }
            if (fresh == 1) {
                if (guards.m_cCount < 23)
                    guards.Add(static_cast<uint8_t>(last));
            } else if (pass == 1) {
                // No attacker, or none or several of them still unnamed: no single guard holds it.
                bResult = false;
            }
        }
    if (next->m_cBlackKingCheck != 64) {
        // Pinned black figures that attack the destination: their pinners guard too.
        const int to = m.m_cTo, king = next->BlackKingField();
        uint8_t defenders[32];
        const uint8_t n = next->ListBlackAttackersOfFieldWithPinFlags(FileOf(to), RankOf(to), defenders);
        for (uint8_t i = 0; i < n; ++i) {
            // Only entries with the 64 bit set and the 128 bit clear go on to the search for a
            // pinner.
            if (defenders[i] < 64 || defenders[i] >= 128)
                continue;
            const int d = defenders[i] & 63;
            // The signs give the direction from the king to the pinned figure, and the walk goes
            // on beyond it to the first figure. With the king on e8 and the pinned figure on e6
            // the step is one rank down, so a rook on e1 is found when e5 to e2 are empty.
            const int sf = (FileOf(d) > FileOf(king)) - (FileOf(d) < FileOf(king));
            const int sr = (RankOf(d) > RankOf(king)) - (RankOf(d) < RankOf(king));
            for (int f = FileOf(d) + sf, r = RankOf(d) + sr; IsOnBoard(f, r); f += sf, r += sr)
                if (next->m_cFields[FieldOf(f, r)]) {
                    if (guards.m_cCount < 23)
                        guards.Add(FieldOf(f, r));
                    break;
                }
        }
    }
    return bResult;
}

// True when at least one white piece that attacks the field, kings and pawns aside, is hemmed in.
bool TChessboard::TestWhitePawnField(int file, int rank)
{
    uint8_t attackers[32];
    const uint8_t n = ListWhiteAttackersWithPinFlags(file, rank, attackers);
    for (uint8_t i = 0; i < n; ++i) {
        // Flagged entries are passed over, which also leaves the value usable as a field number
        // without a mask.
        if (attackers[i] >= 64)
            continue;
        const uint8_t code = m_cFields[attackers[i]];
        if (code == WHITE_KING || IsWhitePawnFigure(code))
            continue;
        if (IsWhiteFigureHemmedIn(attackers[i]))
            return true;
    }
    return false;
}

// White pawns guard diagonally upward, so the guards of e4 stand on d3 and f3. The lower file is
// tried first: with pawns on both and d3 already listed, f3 is returned. NO_FIELD means there is
// no unlisted guard.
uint8_t TChessboard::GetPawnGuardField(int file, int rank, const TSmallFieldSet& listed) const
{
    if (rank == 0)
        return NO_FIELD;
    if (file > 0 && IsWhitePawnFigure(m_cFields[FieldOf(file - 1, rank - 1)]) && !listed.Contains(FieldOf(file - 1, rank - 1)))
        return FieldOf(file - 1, rank - 1);
    if (file < 7 && IsWhitePawnFigure(m_cFields[FieldOf(file + 1, rank - 1)]) && !listed.Contains(FieldOf(file + 1, rank - 1)))
        return FieldOf(file + 1, rank - 1);
    return NO_FIELD;
}

// Tells whether the figure on the field can move, but answers false early when a black pawn stands
// in front and Black can keep it guarded in one of the ways tested first.
bool TChessboard::TestBlackPawnInFrontOfField(int file, int rank)
{
    const int field = FieldOf(file, rank);
    if (rank < 7 && IsBlackPawnFigure(m_cFields[field + 8])) {
        if ((m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && CanBlockedFigureGuardField(static_cast<uint8_t>(field + 8)))
            return false;
        uint8_t defenders[32];
        const uint8_t n = ListBlackAttackersOfFieldLegal(file, rank + 1, defenders);
        for (uint8_t i = 0; i < n; ++i) {
            const uint8_t d = defenders[i] & 63;
            // One defending piece that passes the mobility test is enough to end the search.
            if (IsBlackPiece(m_cFields[d]) && TestBlackFigureMobility(d, 1, 1))
                return false;
        }
    }
    if (m_cFields[field] == WHITE_KING)
        return HasWhiteKingFlightField();
    // An empty field or a black figure also arrives here and gives false.
    return CanWhiteFigureStep(static_cast<uint8_t>(field));
}

// For any white figure, being hemmed in is enough. A knight also passes when all its jumps are
// closed, meaning blocked by an own figure that cannot clear the field, or leading to a field
// where Black can take it without the cover asked for below.
bool TChessboard::TestWhiteKnightField(uint8_t field)
{
    if (IsWhiteFigureHemmedIn(field))
        return true;
    if (m_cFields[field] != WHITE_KNIGHT)
        return false;
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
    for (int i = 0; i < jumps.m_cCount; ++i) {
        const int t = field + jumps.m_cOffsets[i];
        const int f = FileOf(t), r = RankOf(t);
        const uint8_t code = m_cFields[t];
        bool bClosed;
        if (IsWhitePawnFigure(code)) {
            // An own pawn keeps the field closed while a pawn of either colour stands directly
            // ahead of it and it has no capture its pins allow; otherwise it could move away and
            // open the jump.
            bClosed = r < 7 && m_cFields[t + 8] != 0 && (m_cFields[t + 8] & FIGURE_TYPE_MASK) == FIGURE_PAWN;
            for (int side = -1; side <= 1 && bClosed; side += 2)
                if (IsOnBoard(f + side, r + 1) && (m_cFields[FieldOf(f + side, r + 1)] & FIGURE_BLACK) &&
                    !IsWhiteFigureHeldByPin(*this, t, FieldOf(f + side, r + 1)))
                    bClosed = false;
        } else if (code == WHITE_KING) {
            bClosed = !HasWhiteKingUnattackedNeighbourField();
        } else if (code & FIGURE_WHITE) {
            bClosed = IsWhiteFigureHemmedInInclKing(static_cast<uint8_t>(t));
        } else if (IsBlackPiece(code) && code != BLACK_KING) {
            // A black piece can be captured, so this jump counts as open.
            bClosed = false;
        } else {
            // Empty, the black king or a black pawn.
            bClosed = IsFieldAttackedByBlack(f, r);
            if (bClosed) {
                // A black pawn taking on rank index r comes from r + 1, which is at most 6, hence
                // the limit on r.
                const bool bPawnHold = r < 6 && m_cFigureCounts[COUNT_BLACK_PAWNS] &&
                                       (CanBlackPawnTakeOnto(*this, f - 1, r + 1, 1) || CanBlackPawnTakeOnto(*this, f + 1, r + 1, -1));
                if (!bPawnHold) {
                    uint8_t cover[32];
                    // The knight itself attacks this field, so a count of one means that no other
                    // white figure could retake. A second attacker makes the field open, unless a
                    // black pawn can take there: then the cover is not asked for.
                    bClosed = ListWhiteAttackersOfFieldInclKing(f, r, cover) <= 1;
                }
            }
        }
        if (!bClosed)
            return false;
    }
    return true;
}

// White figures other than knights can be counted here only through the hemmed-in part of the
// test, since the rest of it applies to knights alone.
uint8_t TChessboard::CountWhiteFiguresPassingKnightTest()
{
    int count = 0;
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if ((code & FIGURE_WHITE) && code >= WHITE_BISHOP && TestWhiteKnightField(s))
            ++count;
    }
    return static_cast<uint8_t>(count);
}

// Black must first have a pawn able to take on the field or a bishop diagonally just below it. The
// result is then true if no white pawn, bishop or knight can reach the field; rooks, queen and
// king are not asked.
bool TChessboard::TestBlackPawnsAroundField(int file, int rank) const
{
    bool bDecides = rank < 6 && m_cFigureCounts[COUNT_BLACK_PAWNS] > 0 &&
                    (CanBlackPawnTakeOnto(*this, file - 1, rank + 1, 1) || CanBlackPawnTakeOnto(*this, file + 1, rank + 1, -1));
    if (!bDecides)
        for (int side = -1; side <= 1 && !bDecides; side += 2)
            bDecides = rank > 0 && IsOnBoard(file + side, rank - 1) && m_cFields[FieldOf(file + side, rank - 1)] == BLACK_BISHOP;
    if (!bDecides)
        return false;
    const int8_t f = static_cast<int8_t>(file), r = static_cast<int8_t>(rank);
    return !CanWhitePawnCaptureOnField(f, r) && !CanWhiteBishopCaptureOnField(f, r) && !CanWhiteKnightJumpToField(f, r);
}

// For e5 the pawn must stand on e4, with no white figure on d4 or f4 and no black figure on d5 or
// f5, the two fields it could capture on. Fields off the board are skipped.
bool TChessboard::IsWhitePawnBelowFieldUnflanked(int file, int rank) const
{
    if (rank == 0 || !IsWhitePawnFigure(m_cFields[FieldOf(file, rank - 1)]))
        return false;
    for (int side = -1; side <= 1; side += 2) {
        const int f = file + side;
        if (!IsOnBoard(f, rank))
            continue;
        if ((m_cFields[FieldOf(f, rank - 1)] & FIGURE_WHITE) || (m_cFields[FieldOf(f, rank)] & FIGURE_BLACK))
            return false;
    }
    return true;
}

// Takes distant black pawns off the board and asks the register whether White still fails to mate
// in time. The pawns stay off after the call, even when the result is false, so the caller must
// not expect the old position back.
bool TChessboard::TestBlackPawnWithoutWhitePawns()
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] || !n[COUNT_BLACK_PAWNS] || n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0)
        return false;
    const int king = BlackKingField(), whiteKing = WhiteKingField();
    // The first figure beyond the pawn on the line from the king through it.
    auto behind = [&](int from, int pawn) -> uint8_t {
        // Fields that share no line give 0, which the slider test then rejects. Fields between the
        // king and the pawn are not looked at.
        const int df = FileOf(pawn) - FileOf(from), dr = RankOf(pawn) - RankOf(from);
        if ((df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) || (df == 0 && dr == 0))
            return 0;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int f = FileOf(pawn) + sf, r = RankOf(pawn) + sr; IsOnBoard(f, r); f += sf, r += sr)
            if (const uint8_t code = m_cFields[FieldOf(f, r)])
                return code;
        return 0;
    };
    auto isSlider = [](uint8_t code, uint8_t colour, bool bDiagonal) {
        const uint8_t mask = colour | (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK);
        return (code & mask) == mask && (code & (FIGURE_WHITE | FIGURE_BLACK)) == colour;
    };
    uint8_t removed[16];
    int removedCount = 0;
    bool bCouldHaveMoved = false;
    // Starting on the second rank keeps removed[i] - 8 a valid field later on.
    for (int s = 8; s < 64; ++s) {
        if (!IsBlackPawnFigure(m_cFields[s]) || KingDistance(s, king) <= 2)
            continue;
        if (FileOf(s) == FileOf(king) || (RankOf(s) == RankOf(king) && FileOf(s) != 0 && FileOf(s) != 7))
            continue;
        const bool bDiagonalToKing = FileOf(s) != FileOf(king) && RankOf(s) != RankOf(king);
        // A pawn that shields the black king from a white line figure stays, as removing it would
        // open the line. With the king on e8 and a pawn on b5, a white bishop on a4 keeps the pawn
        // on the board. The next test does the same for the white king and black line figures.
        if (isSlider(behind(king, s), FIGURE_WHITE, bDiagonalToKing))
            continue;
        const bool bDiagonalToWhite = FileOf(s) != FileOf(whiteKing) && RankOf(s) != RankOf(whiteKing);
        if (isSlider(behind(whiteKing, s), FIGURE_BLACK, bDiagonalToWhite))
            continue;
        if (removedCount >= 16)
            break;
        removed[removedCount++] = static_cast<uint8_t>(s);
    }
    // Take them off; a pawn whose field below is free (and was no other removed pawn's) could move.
    for (int i = 0; i < removedCount; ++i) {
        const int s = removed[i];
        m_cFields[s] = 0;
        // The count follows the field array so that later tests see one consistent position.
        --m_cFigureCounts[COUNT_BLACK_PAWNS];
    }
    for (int i = 0; i < removedCount; ++i) {
        const int below = removed[i] - 8;
        bool bOther = false;
        // All removed pawns are already off, so a field below may look free only because another
        // one stood there. With pawns on e6 and e5, e6 does not count as able to move.
        for (int j = 0; j < removedCount; ++j)
            bOther |= removed[j] == below;
        if (m_cFields[below] == 0 && !bOther)
            bCouldHaveMoved = true;
    }
    if (removedCount == 0)
        return false;
    // Men besides the two kings: beyond five the register knows only the single-queen types.
    int men = -2;
    for (const uint8_t code : m_cFields)
        men += code != 0;
    // From here on, each exit without a register clears the node flag, so no earlier value
    // survives.
    if (men <= 0) {
        m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        return false;
    }
    if (men > 5) {
        // The field of the figure the last move took, 255 when it took none. White has no pawns
        // here, so an en-passant capture is Black's, of the pawn beside the capturer's field.
        const TChessboard* before = m_pPrevious;
        const uint8_t from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
        uint8_t captured = NO_FIELD;
        if (before && from < 64 && to < 64) {
            if (before->m_cFields[to] != 0)
                captured = to;
            else if (IsBlackPawnFigure(before->m_cFields[from]) && FileOf(from) != FileOf(to) && to < 56)
                captured = static_cast<uint8_t>(to + 8);
        }
        const bool bCapture = captured != NO_FIELD;
        const bool bPromotion = (m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0;
        // With the heuristic off, the lookup goes on only right after a capture or promotion that
        // leaves a single-queen position for one side.
        if (!(m_nSpecialHeuristics & SH_SINGLEQUEENMATE) &&
            ((!bCapture && !bPromotion) || !(IsSingleQueenMatePosition(true) || IsSingleQueenMatePosition(false)))) {
            m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
            return false;
        }
        // Below the root the single-queen sets decide with the heuristic on or off.
        if (m_shPliesLeft != m_shPliesAtRoot) {
            const TAnalysisContext& c = *m_pAnalysisContext;
            const bool bTiedCapture = bCapture && c.m_Heuristics.m_SingleQueenMateWhiteFields.Contains(captured) &&
                                      !c.m_Heuristics.m_SingleQueenMateBlackPawnFields.Contains(captured);
            if (n[COUNT_WHITE_QUEENS] == 0 || bTiedCapture) {
                m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
                return false;
            }
        }
    }
    if (!g_pGlobalRegisterContainer) {
        m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        return false;
    }
    TGlobalRegister* reg = g_pGlobalRegisterContainer->GetRegister(*this);
    if (!reg) {
        m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        return false;
    }
    m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    bool bResult = false;
    // The register is asked only about positions without castling or en-passant rights.
    if (HasNoCastlingOrEnPassantRights()) {
        const uint16_t value = reg->IsMateByIndex(*this);
        // With five plies left, a value of 7 fails and 8 passes, as it must exceed the plies by
        // more than two; 0 passes as well and 0xFFFF never does. If a removed pawn could have
        // moved, the result also needs White to have no stalemating move.
        if (value == 0 || (value != 0xFFFF && value > m_shPliesLeft + 2))
            bResult = !(bCouldHaveMoved && CanWhiteStalemateBlack());
    }
    // There is no return between getting the register and this line, so it is always handed back.
    g_pGlobalRegisterContainer->ReleaseRegister(reg);
    return bResult;
}
