// The whole board record after every make-move copy, pinned by digests: lines of three plies
// from hand-picked positions (castling, en passant, promotions, checks and discovered checks,
// kings on the edge), from positions under special heuristics, and from random ones. Each made or refused move adds the answer, the
// en-passant mark and every field of the record (the pointers aside), and, where its contract
// holds, the black king's flight map. A change to any of the make-move steps that alters one
// byte of what a move leaves behind changes a digest.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace {

struct TDigest {
    uint64_t m_nValue = 1469598103934665603ull;
    uint64_t m_nMoves = 0;
    // What the search's copy made, to show the lines reach the cases they are for.
    uint64_t m_nEnPassant = 0, m_nChecks = 0, m_nDoubleChecks = 0, m_nCastlings = 0, m_nPromotions = 0;

    void Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            m_nValue = (m_nValue ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& value)
    {
        Add(&value, sizeof(value));
    }
};

void AddRecord(TDigest& digest, const TChessboard& b)
{
    digest.Add(b.m_cFields);
    digest.Add(b.m_cBlockedFigures);
    digest.Add(b.m_LastMove);
    digest.Add(b.m_shPliesLeft);
    digest.Add(b.m_shPliesAtRoot);
    digest.Add(b.m_nSpecialHeuristics);
    digest.Add(b.m_nHeuristicParams);
    digest.Add(b.m_shNodeFlags);
    digest.Add(b.m_shState);
    digest.Add(b.m_cCaptures);
    digest.Add(b.m_cPass);
    digest.Add(b.m_cWhiteKingFile);
    digest.Add(b.m_cWhiteKingRank);
    digest.Add(b.m_cBlackKingFile);
    digest.Add(b.m_cBlackKingRank);
    digest.Add(b.m_cWhiteKingCheck);
    digest.Add(b.m_cBlackKingCheck);
    digest.Add(b.m_cFigureCounts);
    digest.Add(b.m_cWhiteRooks);
    digest.Add(b.m_cWhiteBishops);
    digest.Add(b.m_cWhiteKnights);
    digest.Add(b.m_cWhiteQueen);
    digest.Add(b.m_bWhiteFigureListsValid);
    // The flight map's contract: king off the edge, no white queen, lists valid.
    if (b.m_bWhiteFigureListsValid && b.m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 && b.m_cBlackKingFile >= 1 &&
        b.m_cBlackKingFile <= 6 && b.m_cBlackKingRank >= 1 && b.m_cBlackKingRank <= 6) {
        uint8_t two = 0xEE, three = 0xEE;
        const uint8_t flights = b.MapBlackKingFlightFields(two, three);
        digest.Add(flights);
        digest.Add(two);
        digest.Add(three);
    }
}

// Every make-move copy of the side to move on each generated move, then the search's copy last,
// whose board the line goes on from.
// flags go into every move's promotion byte (the heuristics' deferred-check mark).
void DigestLines(TDigest& digest, const TChessboard& board, int depth, uint8_t flags = 0)
{
    TMove moves[MAX_MOVES];
    const bool bWhite = board.IsWhiteToMove();
    const uint8_t count = bWhite ? board.GenerateAllWhiteMoves(moves) : board.GenerateAllBlackMoves(moves);
    for (int i = 0; i < count; ++i) {
        int8_t made = 0;
        TChessboard* slot = nullptr;
        const int copies = bWhite ? 4 : 6;
        for (int copy = 0; copy < copies; ++copy) {
            TMove move = moves[i];
            move.m_cPromotion |= flags;
            move.m_cValue = 0x5A;
            slot = board.CopyToNextSlot();
            if (bWhite) {
                switch (copy) {
                case 0: made = slot->TryMakeWhiteMove<false>(move); break;
                case 1: made = slot->MakeWhiteMoveForVerification(move); break;
                case 2: made = slot->MakeWhiteMove<true>(move); break;
                default: made = slot->MakeWhiteMove<false>(move); break;
                }
            } else {
                switch (copy) {
                case 0: made = slot->MakeBlackMoveOfVariant(move, false); break;
                case 1: made = slot->MakeBlackMoveOfVariant(move, true); break;
                case 2: made = slot->MakeBlackMoveForVerification(move, false); break;
                case 3: made = slot->MakeBlackMove<true, true>(move); break;
                case 4: made = slot->MakeBlackMove<true>(move); break;
                default: made = slot->MakeBlackMove<false>(move); break;
                }
            }
            digest.Add(made);
            digest.Add(move);
            AddRecord(digest, *slot);
            ++digest.m_nMoves;
        }
        if (made > 0) {
            const TMove& last = slot->m_LastMove;
            const int8_t check = bWhite ? slot->m_cBlackKingCheck : slot->m_cWhiteKingCheck;
            digest.m_nEnPassant += last.m_cValue == 1;
            digest.m_nChecks += check != -1;
            digest.m_nDoubleChecks += check == 64;
            digest.m_nCastlings += (board.m_cFields[last.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_KING &&
                                   std::abs(FileOf(last.m_cFrom) - FileOf(last.m_cTo)) == 2;
            digest.m_nPromotions += (last.m_cPromotion & FIGURE_TYPE_MASK) != 0;
        }
        if (made > 0 && depth > 1)
            DigestLines(digest, *slot, depth - 1, flags);
    }
}

void DigestPosition(TDigest& digest, TChessboard& root, int depth)
{
    root.m_shPliesLeft = root.m_shPliesAtRoot = 5;
    root.EnsureAnalysisContext();
    DigestLines(digest, root, depth);
}

struct TCase {
    const char* m_pName;
    const char* m_pPieces; // board_setup.h notation
    uint64_t m_nDigest;
};

// White to move in each; the lines run three plies. The digests are those of the routines as
// they stood when the table was made.
const TCase CASES[] = {
    {"castling both sides", "Ke1 Ra1 Rh1 Pd4 ke8 ra8 rh8 pe5 pc5", 0x7487c9e5c859f61f},
    {"en passant chances", "Ke1 Pe5 Pc5 Pg2 ke8 pd7 pf7 pb7 ph4 rh8", 0x587b5a37b9363595},
    {"promotions with captures", "Kh1 Pb7 Pg7 Pe2 ka3 rc8 nh8 pd2 pe7", 0xa4bad84b8e549f3e},
    {"discovered and double checks", "Ka1 Qd1 Rd3 Bb3 Nd5 Be4 kd8 rg8 ph7 pa6", 0x98fd100b6a793c63},
    {"king on the edge", "Kf6 Rg1 Bc4 Ne5 Pb5 kh7 nh8 pa7", 0xd807cfba378b96ca},
    {"king in the corner, knights", "Kf7 Nf6 Ng5 Bd4 kh8 ph7 pg6", 0xe7ea5e6dc67de213},
    {"pinned figures", "Ke1 Re4 Bd2 Nc3 ke8 qe7 bb4 ra5 pc6", 0xb1fc2cfea45f0fc4},
    {"heavy black material", "Kg1 Qb3 Rd1 Pf2 Pg2 kg8 qd8 rf8 ra8 bc8 nf6 pf7 pg7 ph7", 0x72df756239b4babf},
};


// Positions under special heuristics: the switches a move turns off or on, the blocked-figure
// entries, one-colour play and the refusals they bring. setUp runs on the root and its context.
struct THeuristicCase {
    const char* m_pName;
    const char* m_pPieces;
    uint32_t m_nHeuristics;
    uint8_t m_cFlags;
    void (*m_pSetUp)(TChessboard& root, TAnalysisContext& context);
    uint64_t m_nDigest;
};

const THeuristicCase HEURISTIC_CASES[] = {
    {"blocked figures and the key field", "Kg1 Qd1 Rd3 Nf3 Pe4 kg8 rf8 nd7 pe5 pf7 pg7", SH_DONTLETFIGUREUNBLOCK | SH_KEYFIELD, 0,
     [](TChessboard& root, TAnalysisContext& context) {
         const uint8_t blocked[] = {61, 51, 36, 21};
         std::copy(std::begin(blocked), std::end(blocked), root.m_cBlockedFigures);
         context.m_Heuristics.m_cKeyField = 60;
     },
     0x5fec41dde407dd16},
    {"key white figure", "Kg1 Rd3 Bb3 Pg2 ke6 pe5 pf7", SH_KEYWHITEFIGURE, 0,
     [](TChessboard&, TAnalysisContext& context) {
         context.m_Heuristics.m_cKeyWhiteFigureField = 19;
         context.m_BlackMoves.m_bKeyWhiteFigureIsRook = 1;
     },
     0xeb0768e473867061},
    {"edge heuristics on flagged moves", "Kf6 Qa1 Rb2 kh7 rc8 pg7", SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK,
     MOVE_FLAG_DEFERRED_CHECK, [](TChessboard&, TAnalysisContext& context) { context.m_Heuristics.m_bAutoRelaxEdgeHeuristics = 1; }, 0xb08826e925675ea4},
    {"one colour, white fields", "Kc1 Bd3 Nf3 Pe2 Pg2 ke8 pd7 pf7", SH_ONECOLORPLAYPOSSIBLE, 0,
     [](TChessboard& root, TAnalysisContext&) { root.m_cCaptures |= ONE_COLOR_WHITE_FIELDS_ONLY; }, 0xcde2ba8792f28557},
    {"one colour, separated black bishop", "Ke1 Rd1 Bc1 Pe2 kh8 bb8 pg7", SH_ONECOLORPLAYPOSSIBLE, 0,
     [](TChessboard& root, TAnalysisContext& context) {
         root.m_cCaptures |= ONE_COLOR_SEPARATED_BLACK_BISHOP;
         context.m_Heuristics.m_OneColorForbiddenFields.Add(11);
         context.m_Heuristics.m_OneColorBarrierFields.Add(27);
         context.m_Heuristics.m_OneColorBarrierFields.Add(36);
     },
     0xc17c7a97ea9a100c},
    {"single-queen mate fields", "Ke2 Qd1 Pa2 kh8 ph7 pa7", SH_SINGLEQUEENMATE, 0,
     [](TChessboard&, TAnalysisContext& context) { context.m_Heuristics.m_SingleQueenMateWhiteFields.Add(12); }, 0x6184788907b6cbcd},
    {"black pawns held at a level", "Kg1 Rd1 Pe4 kg8 pa7 pb6 pf7 pd5", SH_USEBLOCKBLACKPAWNSLEVEL, 0,
     [](TChessboard&, TAnalysisContext& context) { context.m_BlackMoves.m_shBlockBlackPawnsLevel = 4; }, 0x18959c3439ea6c79},
};
} // namespace

TEST(MakeMoveState, HandPickedLines)
{
    TDigest all;
    for (const TCase& c : CASES) {
        auto root = MakeBoard(c.m_pPieces);
        TDigest digest;
        DigestPosition(digest, *root, 3);
        std::printf("%s: %llu moves, digest 0x%016llx\n", c.m_pName, static_cast<unsigned long long>(digest.m_nMoves),
                    static_cast<unsigned long long>(digest.m_nValue));
        EXPECT_GT(digest.m_nMoves, 100u) << c.m_pName;
        EXPECT_EQ(digest.m_nValue, c.m_nDigest) << c.m_pName;
        all.m_nEnPassant += digest.m_nEnPassant;
        all.m_nChecks += digest.m_nChecks;
        all.m_nDoubleChecks += digest.m_nDoubleChecks;
        all.m_nCastlings += digest.m_nCastlings;
        all.m_nPromotions += digest.m_nPromotions;
    }
    EXPECT_GT(all.m_nEnPassant, 10u);
    EXPECT_GT(all.m_nChecks, 1000u);
    EXPECT_GT(all.m_nDoubleChecks, 20u);
    EXPECT_GT(all.m_nCastlings, 50u);
    EXPECT_GT(all.m_nPromotions, 100u);
    std::printf("en passant %llu, checks %llu, double checks %llu, castlings %llu, promotions %llu\n",
                static_cast<unsigned long long>(all.m_nEnPassant), static_cast<unsigned long long>(all.m_nChecks),
                static_cast<unsigned long long>(all.m_nDoubleChecks), static_cast<unsigned long long>(all.m_nCastlings),
                static_cast<unsigned long long>(all.m_nPromotions));
}

TEST(MakeMoveState, RandomLines)
{
    const struct {
        unsigned m_nSeed;
        int m_nBoards;
        int m_nDepth;
        uint64_t m_nDigest;
    } cases[] = {{11, 300, 2, 0xe62f876bb13a32b7}, {12, 12, 3, 0x5d6daa81c1a14eb6}};
    for (const auto& c : cases) {
        TDigest digest;
        for (auto& board : MakeRandomBoards(c.m_nBoards, c.m_nSeed))
            DigestPosition(digest, *board, c.m_nDepth);
        std::printf("seed %u: %llu moves, digest 0x%016llx\n", c.m_nSeed, static_cast<unsigned long long>(digest.m_nMoves),
                    static_cast<unsigned long long>(digest.m_nValue));
        EXPECT_EQ(digest.m_nValue, c.m_nDigest) << c.m_nSeed;
    }
}

TEST(MakeMoveState, HeuristicLines)
{
    for (const THeuristicCase& c : HEURISTIC_CASES) {
        auto root = MakeBoard(c.m_pPieces);
        root->m_shPliesLeft = root->m_shPliesAtRoot = 5;
        TAnalysisContext& context = root->EnsureAnalysisContext();
        root->m_nSpecialHeuristics = c.m_nHeuristics;
        c.m_pSetUp(*root, context);
        TDigest digest;
        DigestLines(digest, *root, 3, c.m_cFlags);
        std::printf("%s: %llu moves, digest 0x%016llx\n", c.m_pName, static_cast<unsigned long long>(digest.m_nMoves),
                    static_cast<unsigned long long>(digest.m_nValue));
        EXPECT_GT(digest.m_nMoves, 100u) << c.m_pName;
        EXPECT_EQ(digest.m_nValue, c.m_nDigest) << c.m_pName;
        // The same lines without the heuristics differ: the case reaches what it is for.
        auto plain = MakeBoard(c.m_pPieces);
        plain->m_shPliesLeft = plain->m_shPliesAtRoot = 5;
        plain->EnsureAnalysisContext();
        TDigest without;
        DigestLines(without, *plain, 3, c.m_cFlags);
        EXPECT_NE(without.m_nValue, digest.m_nValue) << c.m_pName;
    }
}

// Black to move: every Black move once more with each promotion type in its promotion byte, so
// that the king moves carrying one (no generator makes them) take the make-move routine's own
// copy for them. The digests are those of the routines before that copy was split off.
TEST(MakeMoveState, BlackMovesCarryingPromotionTypes)
{
    const struct {
        const char* m_pPieces;
        uint64_t m_nDigest;
    } cases[] = {
        {"Kc3 Rf7 Rb2 kd5", 0xfa93c8a7cefeae47},
        {"Ke1 Qd1 Ra1 Bb3 ke8 ra8 rh8 pd7 pb2", 0x8f3d306f5c277457},
        {"Kg1 Rd3 Bb5 Ne6 ke4 qh7 bh8 pe5 pg2", 0x0459402e9df96311},
    };
    const uint8_t types[] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};
    for (const auto& c : cases) {
        auto root = MakeBoard(c.m_pPieces);
        root->m_shPliesLeft = root->m_shPliesAtRoot = 4;
        root->EnsureAnalysisContext();
        TDigest digest;
        for (uint8_t type : types)
            DigestLines(digest, *root, 1, type);
        std::printf("%s: %llu moves, digest 0x%016llx\n", c.m_pPieces, static_cast<unsigned long long>(digest.m_nMoves),
                    static_cast<unsigned long long>(digest.m_nValue));
        EXPECT_GT(digest.m_nMoves, 100u) << c.m_pPieces;
        EXPECT_EQ(digest.m_nValue, c.m_nDigest) << c.m_pPieces;
    }
}
