// Counts and zone tests round the black king, and the queen's and king's ways into its cover.
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// The board after the call must be the board before it.
template <class TCall>
auto Unchanged(TChessboard& board, TCall&& call)
{
    uint8_t fields[64];
    std::memcpy(fields, board.m_cFields, 64);
    auto r = call();
    EXPECT_EQ(std::memcmp(fields, board.m_cFields, 64), 0);
    return r;
}

} // namespace

TEST(KingCounts, BoxesAndRings)
{
    struct TCase {
        const char* m_sFen;
        int m_nFigures, m_nPieces, m_nWidePawns, m_nSecondRing;
    };
    const TCase cases[] = {
        // Corner king: the 3x3 corner of the box; f7's pawn keeps one ring field.
        {"6nk/5pbp/8/8/8/8/8/K7 w - - 0 1", 4, 2, 0, 4},
        // King on the second rank: only the second and third ranks hold counted pawns; the pawn
        // and the bishop take b4, d4 and d3 of the seven ring fields on the board.
        {"8/8/8/8/8/2P5/1k6/1B5K w - - 0 1", 0, 0, 1, 4},
        {"8/8/4k3/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 16},
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 11);
        EXPECT_EQ(s.root.CountBlackFiguresInBlackKingBox(), t.m_nFigures) << t.m_sFen;
        EXPECT_EQ(s.root.CountBlackPiecesInBlackKingBox(-1), t.m_nPieces) << t.m_sFen;
        EXPECT_EQ(s.root.CountWhitePawnsInWideBlackKingBox(), t.m_nWidePawns) << t.m_sFen;
        EXPECT_EQ(Unchanged(s.root, [&] { return s.root.CountFreeBlackKingSecondRingFields(2); }), t.m_nSecondRing) << t.m_sFen;
        EXPECT_LE(s.root.CountFreeFieldsTwoFromBlackKingUpTo3(), 3);
    }
}

TEST(KingCounts, PiecesOnAnAttackedFieldAndNextPiece)
{
    TSearchSetup s;
    s.SetUpFen("7k/6n1/8/8/8/8/8/K5R1 w - - 0 1", 11);
    EXPECT_EQ(s.root.CountBlackPiecesInBlackKingBox(-1), 1);
    EXPECT_EQ(s.root.CountBlackPiecesInBlackKingBox(static_cast<int8_t>(Field("g7"))), 0); // the rook attacks g7
    EXPECT_EQ(s.root.CountBlackPiecesInBlackKingBox(static_cast<int8_t>(Field("a4"))), 1); // empty field
    EXPECT_EQ(s.root.FindNextBlackPieceField(-1), Field("g7"));
    EXPECT_EQ(s.root.FindNextBlackPieceField(static_cast<int8_t>(Field("g7"))), -1);
    EXPECT_EQ(s.root.FindNextBlackPieceField(63), -1);
}

TEST(KingCounts, SafeQueenCaptures)
{
    struct TCase {
        const char* m_sFen;
        int m_nField; // -1 none
    };
    const TCase cases[] = {
        {"7k/8/8/8/2n5/8/8/K2Q4 w - - 0 1", -1},            // c4 stands on no line from the king
        {"7k/6n1/8/8/8/8/8/K5Q1 w - - 0 1", -1},            // the king takes back on g7
        {"7k/6n1/8/4B3/8/8/8/K5Q1 w - - 0 1", Field("g7")}, // the bishop covers g7
        {"7k/6n1/7b/4B3/8/8/8/K5Q1 w - - 0 1", -1},         // the h6 bishop takes back
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", -1},       // no queen
    };
    for (const TCase& t : cases) {
        TSearchSetup s;
        s.SetUpFen(t.m_sFen, 11);
        EXPECT_EQ(Unchanged(s.root, [&] { return s.root.FindSafeWhiteQueenCaptureByScan(); }), t.m_nField) << t.m_sFen;
        EXPECT_EQ(s.root.FindSafeWhiteQueenCapture(), t.m_nField) << t.m_sFen;
    }
}

TEST(KingCounts, KingDiscoveries)
{
    TSearchSetup s;
    // Kings on one diagonal, e3 empty between, a bishop behind the White king.
    s.SetUpFen("8/8/8/5k2/8/3K4/2B5/8 w - - 0 1", 11);
    uint8_t fields[8];
    const uint8_t n = s.root.ListWhiteKingDiscoveryFields(fields);
    std::set<uint8_t> listed(fields, fields + n);
    EXPECT_EQ(listed.count(Field("e4")), 0u); // toward the black king
    EXPECT_EQ(listed.count(Field("c2")), 0u); // the bishop's field
    EXPECT_EQ(listed.count(Field("d2")), 1u);
    EXPECT_EQ(listed.count(Field("c4")), 1u);
    // Kings on one rank: nothing.
    s.SetUpFen("8/8/8/8/3K1k2/8/2B5/8 w - - 0 1", 11);
    EXPECT_EQ(s.root.ListWhiteKingDiscoveryFields(fields), 0);
}

TEST(KingZone, QueenRoutesAlongAFile)
{
    TSearchSetup s;
    s.SetUpFen("7k/8/8/8/8/8/8/K2Q4 w - - 0 1", 11);
    // Queen on the target's file with a free path: false; with a White figure between: true.
    EXPECT_FALSE(s.root.CanWhiteQueenReachFieldAlongFile(3, 6, Field("d1")));
    s.SetUpFen("7k/8/8/3P4/8/8/8/K2Q4 w - - 0 1", 11);
    EXPECT_TRUE(s.root.CanWhiteQueenReachFieldAlongFile(3, 6, Field("d1")));
    // Off the file: the corner route over (target file, queen's rank).
    s.SetUpFen("7k/8/8/8/8/8/8/K2Q4 w - - 0 1", 11);
    EXPECT_TRUE(s.root.CanWhiteQueenReachFieldAlongFile(5, 5, Field("d1")));
}
