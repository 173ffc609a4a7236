// Black's moves that check the white king, directly or by uncovering a black line figure, read
// off the geometry between each black figure and the white king; no move is made. Per figure
// its direct checks come first, then its discovered ones; a move that does both is listed twice.
#include "board/checking_geometry.h"

#include <cstdlib>

namespace {

class TBlackCheckWriter : TCheckingGeometry<true> {
public:
    TBlackCheckWriter(const TChessboard& board, TMove* out) : TCheckingGeometry(board, out) {}

    uint8_t Run()
    {
        for (int field = 0; field < 64; ++field) {
            const uint8_t code = m_pFields[field];
            // Exact codes: a blocked pawn gives none.
            switch (code) {
            case BLACK_KING: KingChecks(field); break;
            case BLACK_PAWN: PawnChecks(field); break;
            case BLACK_BISHOP: BishopChecks(field); break;
            case BLACK_ROOK: RookChecks(field); break;
            case BLACK_QUEEN: QueenChecks(field); break;
            case BLACK_KNIGHT: KnightChecks(field); break;
            default: continue;
            }
            if (code != BLACK_QUEEN)
                DiscoveredChecks(field, code);
        }
        return m_nCount;
    }

private:
    // Writes the generated moves as they stand.
    void PutAll(const TMove* moves, uint8_t count)
    {
        for (uint8_t i = 0; i < count; ++i)
            Put(moves[i].m_cFrom, moves[i].m_cTo, moves[i].m_cPromotion);
    }

    void BishopChecks(int from)
    {
        if (FieldColour(from) != FieldColour(m_nKing))
            return;
        if (std::abs(FileOf(from) - m_nKingFile) == std::abs(RankOf(from) - m_nKingRank)) {
            ScreenCapture(from);
            return;
        }
        TMove moves[16];
        const uint8_t count = m_Board.GenerateBlackBishopMoves(static_cast<uint8_t>(from), moves);
        for (uint8_t i = 0; i < count; ++i) {
            const int to = moves[i].m_cTo;
            if (to != m_nKing && std::abs(FileOf(to) - m_nKingFile) == std::abs(RankOf(to) - m_nKingRank) &&
                IsLineEmptyBetween(m_pFields, to, m_nKing))
                Put(from, to);
        }
    }

    void KnightChecks(int from)
    {
        TMove moves[8];
        const uint8_t count = m_Board.GenerateBlackKnightMoves(FileOf(from), RankOf(from), moves);
        for (uint8_t i = 0; i < count; ++i) {
            const int to = moves[i].m_cTo;
            if (std::abs((FileOf(to) - m_nKingFile) * (RankOf(to) - m_nKingRank)) == 2)
                Put(from, to);
        }
    }

    // A figure screening a black line figure from the white king checks by leaving the line.
    void DiscoveredChecks(int from, uint8_t code)
    {
        if (!ScreensLineFigure(from, code))
            return;

        TMove moves[32];
        const auto file = static_cast<int8_t>(FileOf(from)), rank = static_cast<int8_t>(RankOf(from));
        uint8_t count = 0;
        switch (code) {
        case BLACK_KING: count = m_Board.GenerateBlackKingDiscoveringMoves(file, rank, moves); break;
        case BLACK_PAWN: count = m_Board.GenerateBlackPawnDiscoveringMoves(file, rank, moves); break;
        case BLACK_BISHOP: count = m_Board.GenerateBlackBishopMoves(static_cast<uint8_t>(from), moves); break;
        case BLACK_ROOK: count = m_Board.GenerateBlackRookMoves(static_cast<uint8_t>(from), moves); break;
        case BLACK_KNIGHT: count = m_Board.GenerateBlackKnightMoves(file, rank, moves); break;
        default: return;
        }
        PutAll(moves, count);
    }
};

} // namespace

uint8_t TChessboard::GenerateBlackCheckingMoves(TMove* out)
{
    return TBlackCheckWriter(*this, out).Run();
}
