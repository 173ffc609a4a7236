// Making Black moves: the bookkeeping against a recount of the result on random positions, the
// pass, the pawn refusals and the material verdicts.
#include "board/analysis_context.h"
#include "board/check_state_after_move.h"
#include "board/plain_black_king_steps.h"
#include "board/special_heuristic_bits.h"
#include "board_record.h"
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Makes the move on the board's next stack slot.
TChessboard* Make(TChessboard& board, TMove& move, int8_t* result)
{
    TChessboard* slot = board.CopyToNextSlot();
    *result = slot->MakeBlackMove(move, false);
    return slot;
}

TChessboard* Make(TChessboard& board, TMove&& move, int8_t* result) { return Make(board, move, result); }

int8_t MakeResult(TChessboard& board, TMove move)
{
    int8_t result;
    Make(board, move, &result);
    return result;
}

std::set<int> ListedFields(const uint8_t* list, int count)
{
    std::set<int> fields;
    for (int i = 0; i < count && i < 2; ++i)
        fields.insert(list[i]);
    return fields;
}

TEST(MakeBlackMove, AgreesWithARecountOnRandomPositions)
{
    TChessboard previous;
    auto boards = MakeRandomRootBoards(5000, 99173u, 20);
    int n = 0, made = 0, refused = 0, captures = 0, promotions = 0, enPassant = 0, castlings = 0;
    for (auto& board : boards) {
        if (++n % 3 == 0) {
            // A white pawn that has just made its double step, a black pawn beside it.
            const int to = 24 + n % 8, beside = to + (n % 8 == 7 ? -1 : 1);
            uint8_t* f = board->m_cFields;
            if (!f[to] && !f[to - 8] && !f[to - 16] && !f[beside]) {
                f[to] = WHITE_PAWN;
                f[beside] = BLACK_PAWN;
                if (!board->TryRecountAndValidate(false) || !SetDoubleStepLastMove(*board, previous, to)) {
                    f[to] = f[beside] = 0;
                    ASSERT_TRUE(board->TryRecountAndValidate(false));
                }
            }
        }
        if (board->m_cWhiteKingCheck != -1)
            continue;
        TAnalysisContext& context = *board->m_pAnalysisContext;
        for (const TBruteMove& m : BrutePseudoMoves(board->m_cFields, true, board->m_LastMove, true)) {
            const bool bLegal = BruteIsLegal(board->m_cFields, m);
            context.m_Pass.m_shRepetitionPlies[19] = 0xFFFF;
            TMove move = ToMove(m);
            move.m_cValue = 55;
            int8_t result;
            TChessboard* slot = Make(*board, move, &result);
            if (!bLegal) {
                ASSERT_EQ(result, 0) << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;
                ++refused;
                continue;
            }
            ASSERT_NE(result, 0) << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;
            if (result != 1)
                continue;
            ++made;
            uint8_t expected[64];
            std::memcpy(expected, board->m_cFields, 64);
            BruteApply(expected, m);
            ASSERT_EQ(std::memcmp(expected, slot->m_cFields, 64), 0) << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;

            const bool bEnPassant = (board->m_cFields[m.m_nFrom] == BLACK_PAWN) && FileOf(m.m_nFrom) != FileOf(m.m_nTo) &&
                                    board->m_cFields[m.m_nTo] == 0;
            const uint8_t captured = bEnPassant ? WHITE_PAWN : board->m_cFields[m.m_nTo];
            EXPECT_EQ(move.m_cValue, bEnPassant ? 1 : 0);
            EXPECT_EQ(slot->m_shPliesLeft, 19);
            EXPECT_EQ(slot->m_LastMove.m_cFrom, m.m_nFrom);
            EXPECT_EQ(slot->m_LastMove.m_cTo, m.m_nTo);
            EXPECT_EQ(context.m_Pass.m_shRepetitionPlies[19], 0);
            EXPECT_EQ(slot->m_cBlackKingCheck, -1);

            TChessboard recount = *slot;
            ASSERT_TRUE(recount.TryRecountAndValidate(false));
            EXPECT_EQ(std::memcmp(recount.m_cFigureCounts, slot->m_cFigureCounts, sizeof(slot->m_cFigureCounts)), 0)
                << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;
            EXPECT_EQ(slot->m_cWhiteKingCheck, recount.m_cWhiteKingCheck) << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;
            EXPECT_EQ(slot->m_cBlackKingFile, recount.m_cBlackKingFile);
            EXPECT_EQ(slot->m_cBlackKingRank, recount.m_cBlackKingRank);
            EXPECT_EQ(slot->m_shState & 0x18, recount.m_shState & 0x18);
            if (slot->m_bWhiteFigureListsValid) {
                ASSERT_TRUE(recount.m_bWhiteFigureListsValid) << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;
                const uint8_t* c = slot->m_cFigureCounts;
                EXPECT_EQ(ListedFields(slot->m_cWhiteRooks, c[COUNT_WHITE_ROOKS]), ListedFields(recount.m_cWhiteRooks, c[COUNT_WHITE_ROOKS]));
                EXPECT_EQ(ListedFields(slot->m_cWhiteBishops, c[COUNT_WHITE_BISHOPS]),
                          ListedFields(recount.m_cWhiteBishops, c[COUNT_WHITE_BISHOPS]));
                EXPECT_EQ(ListedFields(slot->m_cWhiteKnights, c[COUNT_WHITE_KNIGHTS]),
                          ListedFields(recount.m_cWhiteKnights, c[COUNT_WHITE_KNIGHTS]));
                if (c[COUNT_WHITE_QUEENS]) {
                    EXPECT_EQ(slot->m_cWhiteQueen, recount.m_cWhiteQueen);
                }
            }
            if (captured) {
                ++captures;
                EXPECT_EQ((slot->m_cCaptures >> 2) & 3, 1);
                EXPECT_EQ(context.m_Heuristics.m_cCapturedFigures[CAPTURED_WHITE][0], captured);
                EXPECT_EQ(context.m_Heuristics.m_cCaptureFields[CAPTURED_WHITE][0], bEnPassant ? m.m_nTo + 8 : m.m_nTo);
            }
            promotions += m.m_nPromotion != 0;
            enPassant += bEnPassant;
            castlings += m.m_nFrom == 60 && std::abs(m.m_nTo - 60) == 2;
        }
    }
    EXPECT_GT(made, 20000);
    EXPECT_GT(refused, 1000);
    EXPECT_GT(captures, 3000);
    EXPECT_GT(promotions, 100);
    EXPECT_GT(enPassant, 5);
    EXPECT_GT(castlings, 0);
}

TEST(MakeBlackMove, PassChangesOnlyPliesLastMoveWhiteCheckAndRepetition)
{
    auto root = MakeRootBoard("Ke1 Ra2 ke8 pe7", 20);
    root->m_cWhiteKingCheck = 17; // a stale state the pass must clear
    root->m_cBlackKingCheck = 33; // and one it must keep
    root->m_pAnalysisContext->m_Pass.m_shRepetitionPlies[19] = 7;
    TChessboard* slot = root->CopyToNextSlot();
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(slot), sizeof(TChessboard));
    TMove pass{60, 60, 0, 0};
    ASSERT_EQ(slot->MakeBlackMove(pass, false), 1);
    EXPECT_EQ(slot->m_shPliesLeft, 19);
    EXPECT_EQ(slot->m_LastMove.m_cFrom, 60);
    EXPECT_EQ(slot->m_LastMove.m_cTo, 60);
    EXPECT_EQ(slot->m_cWhiteKingCheck, -1);
    EXPECT_EQ(slot->m_cBlackKingCheck, 33);
    EXPECT_EQ(root->m_pAnalysisContext->m_Pass.m_shRepetitionPlies[19], 0);
    // Nothing else changed: put the three back and compare every byte.
    const TChessboard* old = reinterpret_cast<const TChessboard*>(before);
    slot->m_shPliesLeft = old->m_shPliesLeft;
    slot->m_LastMove = old->m_LastMove;
    slot->m_cWhiteKingCheck = old->m_cWhiteKingCheck;
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(slot), sizeof(TChessboard)), 0);

    // The null move of the searches refuses to pass out of check.
    TChessboard* copy = root->CopyToNextSlot();
    EXPECT_FALSE(copy->MakeBlackPass());
    root->m_cBlackKingCheck = -1;
    copy = root->CopyToNextSlot();
    ASSERT_TRUE(copy->MakeBlackPass());
    EXPECT_EQ(copy->m_LastMove.m_cFrom, 60);
    EXPECT_EQ(copy->m_LastMove.m_cTo, 60);
    EXPECT_EQ(copy->m_shPliesLeft, 19);
}

TEST(MakeBlackMove, BlockedPawnsAndThePawnLevel)
{
    auto root = MakeRootBoard("Ke1 Rh1 Nc5 ke8 pd6 pa7", 20);
    root->m_cFields[Field("d6")] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(MakeResult(*root, TMove{Field("d6"), Field("d5"), 0, 0}), 0);
    EXPECT_EQ(MakeResult(*root, TMove{Field("d6"), Field("c5"), 0, 0}), 1);
    EXPECT_EQ(MakeResult(*root, TMove{Field("a7"), Field("a5"), 0, 0}), 1);

    root->m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
    root->m_pAnalysisContext->m_BlackMoves.m_shBlockBlackPawnsLevel = 20;
    EXPECT_EQ(MakeResult(*root, TMove{Field("d6"), Field("c5"), 0, 0}), 0);
    EXPECT_EQ(MakeResult(*root, TMove{Field("a7"), Field("a6"), 0, 0}), 0);
    EXPECT_EQ(MakeResult(*root, TMove{Field("e8"), Field("f8"), 0, 0}), 1);
    root->m_pAnalysisContext->m_BlackMoves.m_shBlockBlackPawnsLevel = 18;
    EXPECT_EQ(MakeResult(*root, TMove{Field("a7"), Field("a6"), 0, 0}), 1);
}

TEST(MakeBlackMove, MaterialVerdicts)
{
    struct TCase {
        const char* m_sText;
        const char* m_sMove;
        uint16_t m_shPlies;
        int m_nResult;
    };
    const TCase cases[] = {
        // White keeps nothing but its king: no mate, unless the line ends anyway.
        {"Kh1 Ra2 kb1", "b1a2", 20, -1},
        {"Kh1 Ra2 kb1", "b1a2", 2, 1},
        // Pawns only: too far to promote in the plies left, or not.
        {"Kh3 Ra1 Pa2 kh8 rb1", "b1a1", 6, -1},
        {"Kh3 Ra1 Pa2 kh8 rb1", "b1a1", 20, 1},
        // One bishop against the king and one figure off the corner; in the corner it is marked.
        {"Kh1 Bd5 Rd4 ke4 nf3", "e4d4", 20, -1},
        {"Kh3 Bc4 Rb1 ka8 nb8 pa7 rc1", "c1b1", 20, 1},
        // One knight against king and one figure: no mate.
        {"Kh1 Nd5 Rd4 ke4 bf2", "e4d4", 20, -1},
        // Two knights against the bare king: off the edge the line ends; on the edge after a
        // capture it is only marked.
        {"Kh1 Nd5 Nc3 Rd4 ke4", "e4d4", 20, -1},
        {"Kh1 Nd5 Ne5 Ra2 ka1", "a1a2", 20, 1},
        // Two knights against queens alone: off the edge the line ends.
        {"Kh1 Nd5 Nc3 Rd4 ke4 qa8", "e4d4", 20, -1},
        {"Kh1 Nd5 Nc3 Rd4 ke4 qa8 qb8", "e4d4", 20, -1},
        // Two knights against heavy figures: off the edge the line ends.
        {"Kh1 Nd5 Nc3 Rd4 ke4 ra8", "e4d4", 20, -1},
        // One bishop against a king with one man beside it: the line ends off the corner, but
        // not on g8 or b8.
        {"Ka1 Bb1 Rd1 kg8 nh8 rd8", "d8d1", 20, 1},
        {"Ka1 Bb1 Rd1 kf8 ng8 rd8", "d8d1", 20, -1},
        {"Ka1 Bh1 Re1 kb8 na8 re8", "e8e1", 20, 1},
        {"Ka1 Bh1 Re1 kc8 nb8 re8", "e8e1", 20, -1},
        // Two men beside it keep the line open anywhere.
        {"Ka1 Bh1 Re1 kd6 nd7 nc6 re8", "e8e1", 20, 1},
        // One knight: the king on the edge, a corner and men beside it score enough to go on.
        {"Ka1 Nc1 Re1 kh8 ng8 nh7 re8", "e8e1", 20, 1},
        {"Ka1 Nc1 Re1 kd5 nd6 nc6 re8", "e8e1", 20, -1},
        // On the edge with one man beside it the score is short by one: the white king near
        // makes up for it, one far away does not.
        {"Kd6 Nc1 Re1 kb8 na8 re8", "e8e1", 20, 1},
        {"Kh1 Nc1 Re1 kb8 na8 re8", "e8e1", 20, -1},
    };
    for (const TCase& c : cases) {
        auto root = MakeRootBoard(c.m_sText, c.m_shPlies);
        TMove move{Field(c.m_sMove), Field(c.m_sMove + 2), 0, 0};
        EXPECT_EQ(MakeResult(*root, move), c.m_nResult) << c.m_sText << " " << c.m_sMove;
    }

    // One knight against king and knight while the material is watched: no mate off the corner;
    // in the corner the black knight can wall its own king in (Kg6, Ne5 - Nf7 mate after ...Ng8).
    auto offCorner = MakeRootBoard("Ke1 Nc2 kd5 nf6", 20);
    offCorner->m_shState |= 0x400;
    EXPECT_EQ(MakeResult(*offCorner, TMove{Field("f6"), Field("g8"), 0, 0}), -1);
    auto corner = MakeRootBoard("Kg6 Ne5 kh8 nf6", 20);
    corner->m_shState |= 0x400;
    EXPECT_EQ(MakeResult(*corner, TMove{Field("f6"), Field("g8"), 0, 0}), 1);

    // Wrong bishop (dark, a-pawns), material watched: the black king on b7 holds the draw.
    auto bishopOnly = MakeRootBoard("Kg1 Bc1 Pa5 Pa4 kc7 nd4", 20);
    bishopOnly->m_shState |= 0x400; // material watched
    EXPECT_EQ(MakeResult(*bishopOnly, TMove{Field("c7"), Field("b7"), 0, 0}), -1);
    // With a light bishop the a-pawns promote on its colour: no verdict.
    auto rightBishop = MakeRootBoard("Kg1 Bd1 Pa5 Pa4 kc7 nd4", 20);
    rightBishop->m_shState |= 0x400;
    EXPECT_EQ(MakeResult(*rightBishop, TMove{Field("c7"), Field("b7"), 0, 0}), 1);
    // A black figure next to the king keeps the line open.
    auto crowded = MakeRootBoard("Kg1 Bc1 Pa5 Pa4 kc7 nc8", 20);
    crowded->m_shState |= 0x400;
    EXPECT_EQ(MakeResult(*crowded, TMove{Field("c7"), Field("b7"), 0, 0}), 1);

    // The capture of White's last knight leaves a bishop and pawns on one rook file: a bishop
    // of the other colour than the promotion field is marked wrong, and the black king next to
    // the pawns' file on the last two ranks, with no man of its own beside it, holds the draw.
    struct TKnightCase {
        const char* m_sText;
        const char* m_sMove;
        int m_nResult;
        bool m_bWrongBishop; // the mark, where the move goes on
    };
    const TKnightCase lastKnight[] = {
        {"Kg1 Bc1 Pa5 Pa3 Nb8 ka8", "a8b8", -1, true},
        {"Kg1 Bc1 Pa6 Pa2 Nb8 ka8", "a8b8", -1, true},
        {"Kg1 Bd1 Pa5 Pa3 Nb8 ka8", "a8b8", 1, false},
        {"Kb1 Bd1 Ph5 Ph3 Ng8 kh8", "h8g8", -1, true},
        {"Kb1 Bc1 Ph5 Ph3 Ng8 kh8", "h8g8", 1, false},
        {"Kb1 Bd1 Ph2 Ng8 kh8", "h8g8", -1, true},
        // Pawns on two files: no mark; a king too far from their file: marked, no draw.
        {"Kg1 Bc1 Pa5 Pb3 Nb8 ka8", "a8b8", 1, false},
        {"Kb1 Bd1 Ph5 Ph3 Ne8 kf8", "f8e8", 1, true},
    };
    for (const TKnightCase& c : lastKnight) {
        auto root = MakeRootBoard(c.m_sText, 20);
        TMove move{Field(c.m_sMove), Field(c.m_sMove + 2), 0, 0};
        TChessboard* after = root->CopyToNextSlot();
        EXPECT_EQ(after->MakeBlackMove<false>(move), c.m_nResult) << c.m_sText << " " << c.m_sMove;
        if (c.m_nResult == 1) {
            EXPECT_EQ((after->m_shState & STATE_WRONG_BISHOP) != 0, c.m_bWrongBishop) << c.m_sText;
        }
    }
    // Marked already: the last pawn is found again on each move.
    auto marked = MakeRootBoard("Kb1 Bd1 Ph5 Ph3 kg7", 20);
    marked->m_shState |= STATE_WRONG_BISHOP;
    EXPECT_EQ(MakeResult(*marked, TMove{Field("g7"), Field("g8"), 0, 0}), -1);
    EXPECT_EQ(MakeResult(*marked, TMove{Field("g7"), Field("f6"), 0, 0}), 1);

    // King and pawn against the bare king: the king in front of the pawn draws.
    auto pawnEnding = MakeRootBoard("Ke2 Pe4 kd6", 20);
    pawnEnding->m_shNodeFlags |= 0x400;
    EXPECT_EQ(MakeResult(*pawnEnding, TMove{Field("d6"), Field("e5"), 0, 0}), -1);
    EXPECT_EQ(MakeResult(*pawnEnding, TMove{Field("d6"), Field("c6"), 0, 0}), 1);
}

// The wrong-bishop mark after Black's captures where White keeps a bishop and pawns, against the
// rule read field by field: all white pawns on one rook file, the first of them from the second
// rank up found, and the bishop of the other colour than that file's promotion field. The pawns
// stand mostly on the rook files, one on another file or on the first rank now and then; the
// full copy makes the same move to the same record.
TEST(MakeBlackMove, WrongBishopMarkAgreesWithThePlainRule)
{
    auto plainMark = [](const TChessboard& b) {
        const uint8_t* n = b.m_cFigureCounts;
        if (n[COUNT_WHITE_BISHOPS] != 1 || n[COUNT_WHITE_KNIGHTS] || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_QUEENS] ||
            !n[COUNT_WHITE_PAWNS] || !b.AreWhitePawnsOnOneRookFile())
            return false;
        int firstPawn = -1, bishop = -1;
        for (int f = 8; f < 56 && firstPawn < 0; ++f)
            if (b.m_cFields[f] == WHITE_PAWN)
                firstPawn = f;
        for (int f = 0; f < 64 && bishop < 0; ++f)
            if (b.m_cFields[f] == WHITE_BISHOP)
                bishop = f;
        return firstPawn >= 0 && bishop >= 0 &&
               ((FileOf(firstPawn) == 0 && FieldColour(bishop) == 0) || (FileOf(firstPawn) == 7 && FieldColour(bishop) == 1));
    };
    std::mt19937 random(1207);
    int compared = 0, marked = 0, unmarked = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        uint8_t fields[64] = {};
        auto place = [&](uint8_t code, int lo, int hi) {
            for (int tries = 0; tries < 50; ++tries) {
                const int f = lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo));
                if (!fields[f]) {
                    fields[f] = code;
                    return f;
                }
            }
            return -1;
        };
        place(WHITE_KING, 0, 64);
        place(BLACK_KING, 0, 64);
        place(WHITE_BISHOP, 0, 64);
        const int pawnFile = random() % 2 ? 7 : 0;
        for (int i = 1 + static_cast<int>(random() % 3); i > 0; --i) {
            const unsigned r = random() % 10;
            const int file = r == 0 ? static_cast<int>(random() % 8) : r == 1 ? 7 - pawnFile : pawnFile;
            const int rank = random() % 12 == 0 ? 0 : 1 + static_cast<int>(random() % 6);
            if (!fields[file + 8 * rank])
                fields[file + 8 * rank] = WHITE_PAWN;
        }
        // The men Black takes, and Black's takers.
        for (const uint8_t code : {WHITE_KNIGHT, WHITE_PAWN, WHITE_BISHOP})
            if (random() % 2)
                place(code, 8, 56);
        place(BLACK_QUEEN, 0, 64);
        place(BLACK_ROOK, 0, 64);
        if (random() % 2)
            place(BLACK_KNIGHT, 0, 64);
        auto root = MakeRootBoard(fields, 20);
        if (!root)
            continue;
        TMove moves[MAX_MOVES];
        const int count = root->GenerateAllBlackMoves(moves);
        for (int i = 0; i < count; ++i) {
            if (!(root->m_cFields[moves[i].m_cTo] & FIGURE_WHITE))
                continue;
            TChessboard* slot = root->CopyToNextSlot();
            TMove full = moves[i];
            const int8_t fullResult = slot->MakeBlackMoveInFull(full, false);
            const auto expected = MoveRecord(*slot, full, fullResult);
            slot = root->CopyToNextSlot();
            TMove move = moves[i];
            const int8_t result = slot->MakeBlackMove(move, false);
            ASSERT_EQ(MoveRecord(*slot, move, result), expected) << BoardText(*root) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo);
            if (result != 1)
                continue;
            const bool bMarked = (slot->m_shState & STATE_WRONG_BISHOP) != 0;
            ASSERT_EQ(bMarked, plainMark(*slot)) << BoardText(*root) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo);
            ++compared;
            (bMarked ? marked : unmarked)++;
        }
    }
    EXPECT_GT(compared, 5000);
    EXPECT_GT(marked, 300);
    EXPECT_GT(unmarked, 1000);
}

TEST(MakeBlackMove, KingEdgeDistanceListsAndCaptureRecords)
{
    auto root = MakeRootBoard("Ka1 Qb2 Rc3 Rf5 kg7", 20);
    int8_t result;
    EXPECT_EQ((Make(*root, TMove{Field("g7"), Field("h8"), 0, 0}, &result)->m_shState >> 3) & 3, 0);
    auto centre = MakeRootBoard("Ka1 ke5", 20);
    EXPECT_EQ((Make(*centre, TMove{Field("e5"), Field("d4"), 0, 0}, &result)->m_shState >> 3) & 3, 3);

    // Taking the queen leaves the lists; taking the first rook moves the second up.
    auto lists = MakeRootBoard("Ka1 Qd5 Rc3 Rf3 ke4 pe6", 20);
    ASSERT_TRUE(lists->m_bWhiteFigureListsValid);
    ASSERT_EQ(lists->m_cWhiteRooks[0], Field("c3"));
    TChessboard* afterQueen = Make(*lists, TMove{Field("e6"), Field("d5"), 0, 0}, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(afterQueen->m_cWhiteRooks[0], Field("c3"));
    EXPECT_EQ(afterQueen->m_cWhiteRooks[1], Field("f3"));
    EXPECT_EQ(afterQueen->m_cWhiteQueen, Field("d5"));
    auto rook = MakeRootBoard("Ka1 Qa8 Rd3 Rf5 ke4", 20);
    ASSERT_EQ(rook->m_cWhiteRooks[0], Field("d3"));
    TChessboard* afterRook = Make(*rook, TMove{Field("e4"), Field("d3"), 0, 0}, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(afterRook->m_cWhiteRooks[0], Field("f5"));

    // A fourth capture changes the counts but writes no record.
    auto many = MakeRootBoard("Ka1 Qh4 Rc3 Nd4 Bd5 Pb5 ke4", 20);
    many->m_cCaptures = 3 << 2;
    TChessboard* fourth = Make(*many, TMove{Field("e4"), Field("d5"), 0, 0}, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ((fourth->m_cCaptures >> 2) & 3, 3);
    EXPECT_EQ(fourth->m_cFigureCounts[COUNT_WHITE_BISHOPS], 0);
}

} // namespace

// Calls visit with a copy of the board after White moves of 1,500 random positions: the move at
// every parts-th share of each position's list.
template <typename TVisit>
void ForEachBoardAfterWhiteMove(uint32_t seed, int parts, TVisit visit)
{
    auto roots = MakeRandomRootBoards(1500, seed, 13);
    for (auto& root : roots) {
        TMove whiteMoves[MAX_MOVES];
        const int whiteCount = root->GenerateAllWhiteMoves(whiteMoves);
        for (int w = 0; w < whiteCount; w += 1 + whiteCount / parts) {
            TChessboard* after = root->CopyToNextSlot();
            TMove white = whiteMoves[w];
            if (!after->MakeWhiteMove<false>(white))
                continue;
            TChessboard parent = *after;
            visit(parent);
        }
    }
}

// The search's copies for quiet moves and captures against the full copy: the same answer, move,
// record and repetition entry for every Black move after a White move of random positions, with
// the switches of the steps those copies leave out set on some of the boards.
TEST(MakeBlackMove, QuietCopyAgreesWithTheFullCopy)
{
    std::mt19937 random(5);
    int compared = 0, made = 0;
    ForEachBoardAfterWhiteMove(60611u, 4, [&](TChessboard& parent) {
            const unsigned r = random();
            if (r & 1)
                parent.m_shState |= (r & 2) ? STATE_MATERIAL_WATCHED : STATE_WRONG_BISHOP;
            if ((r & 12) == 4)
                parent.m_nSpecialHeuristics |= SH_KEYWHITEFIGURE;
            if ((r & 12) == 8) {
                parent.m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
                parent.m_cBlockedFigures[0] = static_cast<uint8_t>(parent.BlackKingField());
            }
            if ((r & 48) == 16)
                parent.m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
            if ((r & 48) == 32)
                parent.m_cPass = 1;
            if ((r & 192) == 64)
                parent.m_LastMove.m_cPromotion = (r & 256) ? FIGURE_KNIGHT : FIGURE_BISHOP;
            if ((r & 192) == 128)
                parent.m_pReversibleLink = nullptr;
            // A blocked pawn, and the edge heuristics a flagged king move answers to.
            int blocked = -1;
            if (r & 512)
                for (int f = 16; f < 56 && blocked < 0; ++f)
                    if (parent.m_cFields[f] == BLACK_PAWN) {
                        parent.m_cFields[f] = BLACK_BLOCKED_PAWN;
                        blocked = f;
                    }
            if ((r & 3072) == 1024)
                parent.m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
            if ((r & 3072) == 2048)
                parent.m_nSpecialHeuristics |= SH_KEEPKINGWITHINEXTEDGE;
            // The ply at which no pawn may move, reached here or not.
            if ((r & 12288) == 4096) {
                parent.m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
                parent.m_pAnalysisContext->m_BlackMoves.m_shBlockBlackPawnsLevel = static_cast<uint16_t>(parent.m_shPliesLeft - (r >> 14 & 1) * 2);
            }
            // A flagged capture of a queen or rook under this heuristic marks the state.
            if ((r >> 15 & 3) == 1)
                parent.m_nSpecialHeuristics |= SH_SAVEQUEENROOK;
            TMove moves[MAX_MOVES + 10];
            int count = parent.GenerateAllBlackMoves(moves);
            // A pass and a king move two files aside go the king's copy's way out to the full one.
            const uint8_t king = static_cast<uint8_t>(parent.BlackKingField());
            moves[count++] = TMove{king, king, 0, 0};
            // Passes from other fields, which the copies chosen by the from field's code leave to
            // the full one: a black pawn's, another black figure's, an empty and a white field.
            const auto firstField = [&parent](auto&& wanted) -> int {
                for (int f = 0; f < 64; ++f)
                    if (wanted(parent.m_cFields[f]))
                        return f;
                return -1;
            };
            for (const int f : {firstField([](uint8_t c) { return c == BLACK_PAWN; }),
                                firstField([](uint8_t c) { return (c & FIGURE_BLACK) && c != BLACK_PAWN && c != BLACK_KING; }),
                                firstField([](uint8_t c) { return c == 0; }), firstField([](uint8_t c) { return (c & FIGURE_WHITE) != 0; })})
                if (f >= 0)
                    moves[count++] = TMove{static_cast<uint8_t>(f), static_cast<uint8_t>(f), 0, 0};
            // Two files aside onto an empty field or a white man: castling's distance, which the
            // capture copy leaves to the full one as the quiet king copy does.
            const uint8_t aside = static_cast<uint8_t>(FileOf(king) < 4 ? king + 2 : king - 2);
            if (!parent.m_cFields[aside] || (parent.m_cFields[aside] & FIGURE_WHITE))
                moves[count++] = TMove{king, aside, 0, 0};
            // Captures no generator makes: of the white king, of a black man, and a pawn's
            // straight step onto a man.
            const int blackFigure = firstField([](uint8_t c) { return (c & FIGURE_BLACK) && c != BLACK_KING; });
            if (blackFigure >= 0) {
                moves[count++] = TMove{static_cast<uint8_t>(blackFigure), static_cast<uint8_t>(parent.WhiteKingField()), 0, 0};
                moves[count++] = TMove{king, static_cast<uint8_t>(blackFigure), 0, 0};
            }
            const int pawnOnMan = firstField([](uint8_t c) { return c == BLACK_PAWN; });
            if (pawnOnMan >= 8 && parent.m_cFields[pawnOnMan - 8])
                moves[count++] = TMove{static_cast<uint8_t>(pawnOnMan), static_cast<uint8_t>(pawnOnMan - 8), 0, 0};
            // The straight step the generator leaves out for a blocked pawn.
            if (blocked >= 0 && !parent.m_cFields[blocked - 8])
                moves[count++] = TMove{static_cast<uint8_t>(blocked), static_cast<uint8_t>(blocked - 8), 0, 0};
            for (int i = 0; i < count; ++i)
                for (int variant = 0; variant < 4; ++variant) {
                    const bool bSkipLegality = variant & 1;
                    TMove move = moves[i];
                    if (variant & 2)
                        move.m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
                    uint16_t& repetition = parent.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[parent.m_shPliesLeft - 1];
                    repetition = 0xFFFF;
                    TChessboard* slot = parent.CopyToNextSlot();
                    TMove full = move;
                    const int8_t fullResult = slot->MakeBlackMoveInFull(full, bSkipLegality);
                    const auto expected = MoveRecord(*slot, full, fullResult);
                    slot = parent.CopyToNextSlot();
                    repetition = 0xFFFF;
                    TMove quiet = move;
                    const int8_t quietResult = slot->MakeBlackMove(quiet, bSkipLegality);
                    ASSERT_EQ(MoveRecord(*slot, quiet, quietResult), expected)
                        << BoardText(parent) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo) << " variant " << variant;
                    ++compared;
                    made += quietResult == 1;
                }
    });
    EXPECT_GT(compared, 50000);
    EXPECT_GT(made, 20000);
}

// The king's steps judged on the board before the copy: a refused step is one the routine
// refuses, the board comes back as it was, and a passed step made without the tests leaves the
// copy as the routine leaves it. The node's state sends some steps out of the quiet copy.
TEST(MakeBlackMove, JudgedKingStepsAgreeWithTheRoutine)
{
    std::mt19937 random(11);
    int judged = 0, refused = 0, made = 0;
    ForEachBoardAfterWhiteMove(70207u, 3, [&](TChessboard& parent) {
            const unsigned r = random();
            if ((r & 7) == 1)
                parent.m_shState |= STATE_MATERIAL_WATCHED;
            if ((r & 7) == 2)
                parent.m_nSpecialHeuristics |= SH_KEYWHITEFIGURE;
            if ((r & 7) == 3)
                parent.m_pReversibleLink = nullptr;
            if ((r & 7) == 4)
                parent.m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
            // Copies with no plies left, on which every move is refused.
            auto copy = [&parent, r] {
                TChessboard* slot = parent.CopyToNextSlot();
                if ((r & 7) == 5)
                    slot->m_shPliesLeft = 0;
                return slot;
            };
            TMove moves[MAX_MOVES + 3];
            int count = parent.GenerateAllBlackMoves(moves);
            // A flagged step, a step off the king's field and one whose to byte is a neighbour's
            // field bits above the board are no plain steps.
            const uint8_t king = static_cast<uint8_t>(parent.BlackKingField());
            for (int i = 0; i < count && count < MAX_MOVES + 2; ++i)
                if (moves[i].m_cFrom == king && (r & 8)) {
                    moves[count] = moves[i];
                    moves[count++].m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
                    moves[count] = moves[i];
                    moves[count++].m_cTo |= (r & 16) ? 64 : 128;
                    break;
                }
            const TChessboard unchanged = parent;
            TPlainBlackKingSteps steps(parent);
            for (int i = 0; i < count; ++i) {
                uint16_t& repetition = parent.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[parent.m_shPliesLeft - 1];
                repetition = 0xFFFF;
                TMove plain = moves[i];
                TChessboard* slot = copy();
                const int8_t plainResult = slot->MakeBlackMove(plain, false);
                const auto expected = MoveRecord(*slot, plain, plainResult);
                const bool bPlainStep = steps.IsPlainStep(moves[i]);
                EXPECT_EQ(bPlainStep, moves[i].m_cFrom == king && moves[i].m_cTo < 64 && !parent.m_cFields[moves[i].m_cTo] &&
                                          KingDistance(king, moves[i].m_cTo) == 1 && moves[i].m_cPromotion == 0);
                if (!bPlainStep)
                    continue;
                ++judged;
                if (steps.IsRefused(moves[i])) {
                    ASSERT_EQ(plainResult, 0) << BoardText(parent) << " " << int(king) << "-" << int(moves[i].m_cTo);
                    ++refused;
                } else {
                    repetition = 0xFFFF;
                    TMove passed = moves[i];
                    slot = copy();
                    const int8_t passedResult = steps.MakePassed(*slot, passed);
                    ASSERT_EQ(MoveRecord(*slot, passed, passedResult), expected)
                        << BoardText(parent) << " " << int(king) << "-" << int(moves[i].m_cTo) << " r " << (r & 7);
                    made += passedResult == 1;
                }
                ASSERT_EQ(BoardRecord(parent), BoardRecord(unchanged));
            }
    });
    EXPECT_GT(judged, 15000);
    EXPECT_GT(refused, 5000);
    EXPECT_GT(made, 8000);
}

// The quiet test of the bare king's steps asked of the node against the same test on a step's
// fresh copy: the same answer, and each passed step made by the copy that answer picks leaves
// the board the full copy leaves. Kings in corners, on edges and next to the White king and men,
// under each node state that sends the steps out of the quiet copy; the node stays unwritten.
TEST(MakeBlackMove, KingStepQuietTestOfTheNodeAgreesWithTheCopy)
{
    struct TCase {
        const char* m_sText;
        const char* m_sWhiteMove;
        uint16_t m_shPlies;
    };
    const TCase cases[] = {
        {"Kc3 Rh1 ka8", "h1h7", 9},       // a corner, the rank beside it cut off
        {"Kb6 Rd1 kb8", "d1d7", 13},      // an edge in opposition, past ten plies
        {"Kf6 Qa1 kh8", "a1a7", 13},      // the lone queen past ten plies, White's king beside
        {"Kg6 Qa2 kh8", "a2a3", 7},       // and near the leaves
        {"Kd2 Bc4 Nf3 ke4", "d2e2", 9},   // the middle, steps onto the men's fields
        {"Ke3 Rd1 ke5", "d1d2", 9},       // next to the White king on the side
        {"Kc2 Pe4 ke6", "c2d3", 13},      // king and pawn: that ending's own test
        {"Kc2 Pa4 Bc1 ka8", "c2b3", 11},  // a pawn with a bishop
        {"Ka1 Nb1 Nc3 kh1", "b1d2", 9},   // two knights, the far corner
    };
    int judged = 0, quiet = 0, full = 0;
    for (const TCase& c : cases)
        for (unsigned variant = 0; variant < 9; ++variant) {
            auto root = MakeRootBoard(c.m_sText, c.m_shPlies);
            ASSERT_TRUE(root) << c.m_sText;
            TChessboard* node = root->CopyToNextSlot();
            TMove white{Field(c.m_sWhiteMove), Field(c.m_sWhiteMove + 2), 0, 0};
            ASSERT_TRUE(node->MakeWhiteMove<false>(white)) << c.m_sText << " " << c.m_sWhiteMove;
            node->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
            switch (variant) {
            case 1: node->m_shState |= STATE_MATERIAL_WATCHED; break;
            case 2: node->m_nSpecialHeuristics |= SH_KEYWHITEFIGURE; break;
            case 3: node->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK; break;
            case 4: node->m_pReversibleLink = nullptr; break;
            case 5: node->m_LastMove.m_cPromotion = FIGURE_KNIGHT; break;
            case 6: node->m_LastMove.m_cPromotion = FIGURE_BISHOP; break;
            case 7: node->m_cPass = 1; break;
            case 8: node->m_cPass = 2; break;
            default: break;
            }
            const TChessboard unchanged = *node;
            const bool bQuiet = IsBlackKingStepQuietFrom(*node);
            ASSERT_EQ(BoardRecord(*node), BoardRecord(unchanged));
            TMove replies[MAX_MOVES];
            const int count = node->GenerateAllBlackMoves(replies);
            TPlainBlackKingSteps steps(*node);
            for (int i = 0; i < count; ++i) {
                if (!steps.IsPlainStep(replies[i]) || steps.IsRefused(replies[i]))
                    continue;
                uint16_t& repetition = node->m_pAnalysisContext->m_Pass.m_shRepetitionPlies[node->m_shPliesLeft - 1];
                TChessboard* slot = node->NextSlot();
                repetition = 0xFFFF;
                TMove inFull = replies[i];
                const int8_t fullResult = node->CopyToSlot(slot)->MakeBlackMoveInFull(inFull, true);
                const auto expected = MoveRecord(*slot, inFull, fullResult);
                node->CopyToSlot(slot);
                ASSERT_EQ(IsBlackKingStepQuiet(*slot), bQuiet)
                    << c.m_sText << " " << c.m_sWhiteMove << " variant " << variant << " to " << int(replies[i].m_cTo);
                repetition = 0xFFFF;
                TMove made = replies[i];
                const int8_t madeResult = bQuiet ? MakeQuietBlackKingStep(*slot, made) : slot->MakeBlackMoveInFull(made, true);
                ASSERT_EQ(MoveRecord(*slot, made, madeResult), expected)
                    << c.m_sText << " " << c.m_sWhiteMove << " variant " << variant << " to " << int(replies[i].m_cTo);
                ++judged;
                ++(bQuiet ? quiet : full);
            }
        }
    EXPECT_GT(judged, 150);
    EXPECT_GT(quiet, 30);
    EXPECT_GT(full, 100);
}

namespace {

// The moves given, each with and without the deferred-check flag, made by the quiet-node copies
// and by MakeBlackMove<false> on fresh copies of the node: the same answer, move, record and
// repetition entry.
void ExpectQuietNodeMovesAgree(TChessboard& node, const TMove* moves, int count, int& compared, int& made)
{
    uint16_t& repetition = node.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[node.m_shPliesLeft - 1];
    // The node's list, and a list of every field, which sends each move to the pin test and the
    // discovery walk.
    const uint64_t nodeList = ListedBlackMenOfQuietNode(node);
    for (int i = 0; i < count; ++i)
        for (const uint8_t flag : {uint8_t{0}, uint8_t{MOVE_FLAG_DEFERRED_CHECK}})
        for (const uint64_t listed : {nodeList, ~uint64_t{0}}) {
            TMove move = moves[i];
            move.m_cPromotion |= flag;
            repetition = 0xFFFF;
            TChessboard* slot = node.CopyToNextSlot();
            TMove plain = move;
            const int8_t plainResult = slot->MakeBlackMove<false>(plain);
            const auto expected = MoveRecord(*slot, plain, plainResult);
            repetition = 0xFFFF;
            slot = node.CopyToNextSlot();
            TMove quiet = move;
            const int8_t quietResult = MakeBlackMoveOnQuietNode(*slot, quiet, listed);
            ASSERT_EQ(MoveRecord(*slot, quiet, quietResult), expected)
                << BoardText(node) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo) << " flag " << int(flag) << " list "
                << listed;
            ++compared;
            made += quietResult == 1;
        }
}

// Every Black move of the node, and a few no generator makes (passes, castling's distance,
// captures of the white king and of a black man, a pawn's straight step onto a man, king moves
// of two ranks), as ExpectQuietNodeMovesAgree makes them.
void ExpectQuietNodeCopiesAgree(TChessboard& node, int& compared, int& made)
{
    TMove moves[MAX_MOVES + 16];
    int count = node.GenerateAllBlackMoves(moves);
    const uint8_t king = static_cast<uint8_t>(node.BlackKingField());
    moves[count++] = TMove{king, king, 0, 0};
    const uint8_t aside = static_cast<uint8_t>(FileOf(king) < 4 ? king + 2 : king - 2);
    if (!node.m_cFields[aside] || (node.m_cFields[aside] & FIGURE_WHITE))
        moves[count++] = TMove{king, aside, 0, 0};
    for (int f = 0; f < 64; ++f) {
        const uint8_t code = node.m_cFields[f];
        if (code == BLACK_PAWN && f >= 8 && node.m_cFields[f - 8] && count < MAX_MOVES + 6) {
            moves[count++] = TMove{static_cast<uint8_t>(f), static_cast<uint8_t>(f - 8), 0, 0};
            moves[count++] = TMove{static_cast<uint8_t>(f), static_cast<uint8_t>(f), 0, 0};
        } else if ((code & FIGURE_BLACK) && code != BLACK_KING && code != BLACK_PAWN && count < MAX_MOVES + 6) {
            moves[count++] = TMove{static_cast<uint8_t>(f), static_cast<uint8_t>(node.WhiteKingField()), 0, 0};
            moves[count++] = TMove{king, static_cast<uint8_t>(f), 0, 0};
        }
    }
    // King moves of two ranks at most one file aside: no steps, for the full copy to make.
    for (const int offset : {16, 15, 17, -16, -15, -17}) {
        const int to = king + offset;
        if (to >= 0 && to < 64 && std::abs(FileOf(to) - FileOf(king)) <= 1 && count < MAX_MOVES + 16)
            moves[count++] = TMove{king, static_cast<uint8_t>(to), 0, 0};
    }
    ExpectQuietNodeMovesAgree(node, moves, count, compared, made);
}

// The moves of one black man of the node with odd codes put in its place (a blocked pawn, a
// king or pawn code with the blocked bit, codes of both colours, a code of kind 3): the
// quiet-node copies send each where the plain routine's tests do.
void ExpectOddCodesAgree(const TChessboard& node, int& compared, int& made)
{
    TMove moves[MAX_MOVES];
    TChessboard probe = node;
    const int count = probe.GenerateAllBlackMoves(moves);
    for (int i = 0; i < count; i += 3) {
        const uint8_t from = moves[i].m_cFrom;
        const uint8_t code = node.m_cFields[from];
        if (code == BLACK_KING)
            continue;
        TMove own[MAX_MOVES];
        int owned = 0;
        for (int j = 0; j < count; ++j)
            if (moves[j].m_cFrom == from)
                own[owned++] = moves[j];
        // A pawn code reads a step aside onto an empty field as en passant, which takes the
        // field behind it: a figure's moves onto the last rank have none on the board.
        TMove asPawn[MAX_MOVES];
        int pawnMoves = 0;
        for (int j = 0; j < owned; ++j)
            if (own[j].m_cTo < 56)
                asPawn[pawnMoves++] = own[j];
        for (const uint8_t odd : {BLACK_BLOCKED_PAWN, uint8_t{BLACK_KING | FIGURE_BLOCKED}, static_cast<uint8_t>(code | FIGURE_WHITE),
                                  uint8_t{FIGURE_WHITE | FIGURE_BLACK | FIGURE_KING}, uint8_t{FIGURE_BLACK | 3},
                                  uint8_t{BLACK_KNIGHT | FIGURE_BLOCKED}, uint8_t{BLACK_QUEEN | FIGURE_BLOCKED}}) {
            TChessboard odder = node;
            odder.m_cFields[from] = odd;
            const bool bPawnCode = ((odd & FIGURE_TYPE_MASK) & ~FIGURE_BLOCKED) == FIGURE_PAWN;
            ExpectQuietNodeMovesAgree(odder, bPawnCode ? asPawn : own, bPawnCode ? pawnMoves : owned, compared, made);
        }
    }
}

} // namespace

// The reply filter's copies for a node whose own part of the quiet test passed, against the
// plain routine: random positions after a White move, some with the node's switches set (the
// test then fails and the node is left out), and the nodes after each White move of a few
// problem-like positions. The node test reads only the node, so it holds for every copy.
TEST(MakeBlackMove, QuietNodeCopiesAgreeWithThePlainRoutine)
{
    std::mt19937 random(17);
    int nodes = 0, quietNodes = 0, compared = 0, made = 0;
    auto visit = [&](TChessboard& node) {
        ++nodes;
        if (!IsBlackReplyNodeQuiet(node))
            return;
        ++quietNodes;
        ExpectQuietNodeCopiesAgree(node, compared, made);
        if (quietNodes % 4 == 0)
            ExpectOddCodesAgree(node, compared, made);
    };
    ForEachBoardAfterWhiteMove(80923u, 4, [&](TChessboard& parent) {
            const unsigned r = random();
            switch (r & 15) {
            case 1: parent.m_shState |= STATE_MATERIAL_WATCHED; break;
            case 2: parent.m_nSpecialHeuristics |= SH_KEYWHITEFIGURE; break;
            case 3: parent.m_nSpecialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL; break;
            case 4: parent.m_pReversibleLink = nullptr; break;
            case 5: parent.m_LastMove.m_cPromotion = (r & 16) ? FIGURE_KNIGHT : FIGURE_BISHOP; break;
            case 6: parent.m_cPass = 1; break;
            case 7: parent.m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING; break;
            // Switches the node test does not read: the quiet copies must answer to them alike.
            case 8: parent.m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE; break;
            case 9: parent.m_nSpecialHeuristics |= SH_SAVEQUEENROOK; break;
            default: break;
            }
            visit(parent);
    });
    const char* const positions[] = {
        "Kg1 Qd3 Rf1 Bc2 Nf3 Pe4 Pg2 Ph2 kg8 qd8 rf8 bc8 nc6 pf7 pg7 pd5",
        "Kh1 Qh5 Re1 Bd3 Ng5 Pa3 Pd4 Pf4 Pg3 Ph2 kg8 qc7 re8 rc8 be7 nf6 pa6 pb5 pd5 pf7 pg7 ph7",
        "Kf2 Re1 Bb2 Pa3 Pg3 ke8 nd5 nf6 pe7 pe6 pd7 pc6 ph5",
        "Kc2 Qh4 Nf3 Pb2 kb8 qf7 rc8 rh8 be5 pa7 pb7",
        "Kb6 Qc1 ke4",
        "Ka1 Qf1 Rb3 Bc2 kh7 ne5 nd4 bc4 pg6 ph6",
        "Kd3 Qh1 Rb1 Nc3 kb8 nd6 ng6 pb7 pa7 pc7 pg5 ph6",
        "Kc3 Rf7 Rb2 Pe2 kd5 pe5 pd4",
        // Men pinned on a file, a rank and the diagonals, some with room to move along the line.
        "Kg1 Re1 Ba4 Qh5 ke8 ne7 pd7 bf7 pa7 pb7",
        "Ka1 Qh4 Rb1 kb8 nb7 pc7 qe7 pd6",
        "Kh1 Ra5 Be2 kh5 rd5 ng4 pg7 ph7",
        // Black men before black sliders on the white king's lines: a move of one may give check.
        "Kg1 Qa8 Rb2 kh8 qb6 nd4 rg8 ng5 ph7",
        "Kh1 Rd1 Pa2 kb8 rh8 nh4 bb7 pf3 pc7",
        "Ke1 Qh2 Bg3 kc8 qe8 ne5 bb4 pc3 ph5",
        "Kh1 Rd1 Pa2 kh5 rh8 bb7 pf3 pa7",
        // One white rook or queen against the king and a man: the king copy's own attack test.
        "Kb2 Qg8 kb6 nc1",
        "Kf6 Ra1 kh7 nb3",
        "Kd4 Qh1 ke6 nc8 pb7",
        "Kc6 Rh3 ke5 nd1",
        "Ka1 Qb3 kd5 pd6 nf6",
        "Ke1 Rd8 ke4 nf4",
    };
    for (const char* text : positions)
        for (const uint16_t plies : {uint16_t{7}, uint16_t{13}}) {
            auto root = MakeRootBoard(text, plies);
            ASSERT_TRUE(root) << text;
            TMove whiteMoves[MAX_MOVES];
            const int whiteCount = root->GenerateAllWhiteMoves(whiteMoves);
            for (int w = 0; w < whiteCount; ++w) {
                TChessboard* after = root->CopyToNextSlot();
                TMove white = whiteMoves[w];
                if (!after->MakeWhiteMove<false>(white))
                    continue;
                TChessboard node = *after;
                visit(node);
            }
        }
    EXPECT_GT(quietNodes, 1000);
    EXPECT_GT(nodes - quietNodes, 500);
    EXPECT_GT(compared, 50000);
    EXPECT_GT(made, 20000);
}

// The node's pin list for the quiet copies: the first man on a line from the black king with a
// white slider of the line's kind behind it, every field with such a slider first, none where
// White has no slider of a line's kind.
TEST(MakeBlackMove, PinListOfQuietNode)
{
    auto field = [](const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); };
    constexpr uint64_t ALL = ~uint64_t{0};
    struct TCase {
        const char* text;
        std::vector<const char*> pinned; // fields, or {"all"}
    };
    const TCase cases[] = {
        {"Kg1 Re1 Ba4 ke8 ne7 pd7", {"e7", "d7"}},
        {"Kg1 Qe1 ke8 ne7", {"e7"}},
        {"Kg1 Qa4 ke8 pd7", {"d7"}},
        {"Kg1 Qh5 ke8 bf7", {"f7"}},
        {"Ka1 Rh8 kc8 rd8", {"d8"}},
        {"Kh1 Ra5 Be2 kh5 rd5 ng4", {"d5", "g4"}},
        {"Kg1 Re1 ke8 ne7 pe6", {}},        // two men on the line
        {"Kg1 Be1 ke8 ne7", {}},            // a bishop on a file
        {"Kg1 Re5 ka1 bc3", {}},            // a rook on a diagonal
        {"Kg1 Nf3 Pe2 ke8 ne7 pd7", {}},    // no slider at all
        {"Kg1 Bh4 Ra4 ke7 nf6 pc5", {"f6"}}, // c5 is no pin: the rook stands on another rank
        {"Kg1 Re1 ke8 nd7", {"all"}},       // the king in check on the file
        {"Kg1 Bb5 ke8 ne7", {"all"}},       // and on the diagonal
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.text, 7);
        ASSERT_TRUE(board) << c.text;
        uint64_t expected = 0;
        for (const char* name : c.pinned)
            expected |= std::strcmp(name, "all") == 0 ? ALL : uint64_t{1} << field(name);
        EXPECT_EQ(PinnedBlackMenOfQuietNode(*board), expected) << c.text;
    }
}

// The node's discovery list: the first man on a line from the white king with a black slider
// of the line's kind behind it, every field with such a slider first (White in check), none
// where Black has no slider of a line's kind.
TEST(MakeBlackMove, DiscoveryListOfQuietNode)
{
    auto field = [](const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); };
    constexpr uint64_t ALL = ~uint64_t{0};
    struct TCase {
        const char* text;
        std::vector<const char*> listed; // fields, or {"all"}
    };
    const TCase cases[] = {
        {"Kg1 kh8 qb6 nd4", {"d4"}},
        {"Kh1 kb8 rh8 nh4", {"h4"}},
        {"Kh1 ka8 bb7 pf3", {"f3"}},               // a pawn's step opens the diagonal
        {"Kh1 ka8 bb7 pf3 rh8 nh4", {"f3", "h4"}},
        {"Kh1 kh5 rh8", {"h5"}},                   // the black king's own step may give check
        {"Kg1 Nd4 kh8 qb6", {"d4"}},               // a white man too: no Black move leaves it
        {"Kg1 kh8 qb6 nc5 pd4", {}},               // two men on the line
        {"Kg1 ka8 bg8 ng4", {}},                   // a bishop on a file
        {"Kg1 ka8 rb6 nd4", {}},                   // a rook on a diagonal
        {"Kg1 ka8 nd4 pb6", {}},                   // no slider at all
        {"Kg1 ka8 rg8", {"all"}},                  // White in check on the file
        {"Kg1 ka8 bc5", {"all"}},                  // and on the diagonal
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.text, 7);
        ASSERT_TRUE(board) << c.text;
        uint64_t expected = 0;
        for (const char* name : c.listed)
            expected |= std::strcmp(name, "all") == 0 ? ALL : uint64_t{1} << field(name);
        EXPECT_EQ(DiscoveringBlackMenOfQuietNode(*board), expected) << c.text;
        EXPECT_EQ(ListedBlackMenOfQuietNode(*board), expected | PinnedBlackMenOfQuietNode(*board)) << c.text;
    }
}

// The check state's table for a black pawn's own check: the king on the rank below the pawn,
// one file aside, and nothing for a pawn on the first rank.
TEST(MakeBlackMove, BlackPawnCheckFieldsAreTheRankBelowOneFileAside)
{
    for (int pawn = 0; pawn < 64; ++pawn)
        for (int king = 0; king < 64; ++king) {
            const bool bCheck = RankOf(king) == RankOf(pawn) - 1 && std::abs(FileOf(pawn) - FileOf(king)) == 1;
            EXPECT_EQ(((check_state::BLACK_PAWN_CHECK_FIELDS[pawn] >> king) & 1) != 0, bCheck) << pawn << " " << king;
        }
}

namespace {

// The move word each entry leaves: from, to and promotion as given, the value byte 1 for en
// passant and 0 for every other move made, whatever the byte held before; the board's last
// move the same word.
void ExpectMadeMoveWords(TChessboard& node, int& made, int& enPassant)
{
    TMove moves[MAX_MOVES];
    const int count = node.GenerateAllBlackMoves(moves);
    const bool bQuietNode = IsBlackReplyNodeQuiet(node);
    const uint64_t listed = bQuietNode ? ListedBlackMenOfQuietNode(node) : ~uint64_t{0};
    for (int i = 0; i < count; ++i)
        for (const uint8_t held : {uint8_t{0}, uint8_t{1}, uint8_t{0xA5}}) {
            TMove given = moves[i];
            given.m_cValue = held;
            const bool bEnPassant = (node.m_cFields[given.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN &&
                                    FileOf(given.m_cTo) != FileOf(given.m_cFrom) && node.m_cFields[given.m_cTo] == 0;
            for (int entry = 0; entry < 5; ++entry) {
                if (entry >= 3 && !bQuietNode)
                    continue;
                TChessboard* slot = node.CopyToNextSlot();
                TMove move = given;
                const int8_t result = entry == 0   ? slot->MakeBlackMove<false>(move)
                                      : entry == 1 ? slot->MakeBlackMove<true>(move)
                                      : entry == 2 ? slot->MakeBlackMoveInFull(move, false)
                                      : entry == 3 ? MakeBlackMoveOnQuietNode(*slot, move, ~uint64_t{0})
                                                   : MakeBlackMoveOnQuietNode(*slot, move, listed);
                if (result == 0)
                    continue;
                ASSERT_EQ(move.m_cFrom, given.m_cFrom) << BoardText(node) << " entry " << entry;
                ASSERT_EQ(move.m_cTo, given.m_cTo) << BoardText(node) << " entry " << entry;
                ASSERT_EQ(move.m_cPromotion, given.m_cPromotion) << BoardText(node) << " entry " << entry;
                ASSERT_EQ(move.m_cValue, bEnPassant ? 1 : 0)
                    << BoardText(node) << " " << int(given.m_cFrom) << "-" << int(given.m_cTo) << " entry " << entry;
                // The board's last move is the word the routine left in the move.
                ASSERT_EQ(std::memcmp(&slot->m_LastMove, &move, sizeof(move)), 0) << BoardText(node) << " entry " << entry;
                ++made;
                enPassant += bEnPassant;
            }
        }
}

} // namespace

// Every entry, the quiet-node copies that keep the move word in hand among them, leaves the
// move as given with the value byte of the made move.
TEST(MakeBlackMove, MadeMoveWordsKeepTheMoveAndMarkEnPassant)
{
    int made = 0, enPassant = 0;
    ForEachBoardAfterWhiteMove(5501u, 3, [&](TChessboard& node) { ExpectMadeMoveWords(node, made, enPassant); });
    struct TCase {
        const char* m_sText;
        const char* m_sWhiteMove;
    };
    const TCase cases[] = {
        {"Ke1 Pe2 ke8 pd4 pf4", "e2e4"},       // en passant from both sides
        {"Ke1 Pc2 Rh4 ka4 pb4 nd8", "c2c4"},   // the taker pinned on the rank after the capture
        {"Kg1 Pg2 Qa1 kh8 ph4 pf4 ng8", "g2g4"},
        {"Kd1 Pa2 Bb2 kh7 pb4 qe7 ra8", "a2a4"},
    };
    for (const TCase& c : cases) {
        auto root = MakeRootBoard(c.m_sText, 9);
        ASSERT_TRUE(root) << c.m_sText;
        TChessboard* node = root->CopyToNextSlot();
        TMove white{Field(c.m_sWhiteMove), Field(c.m_sWhiteMove + 2), 0, 0};
        ASSERT_TRUE(node->MakeWhiteMove<false>(white)) << c.m_sText;
        ExpectMadeMoveWords(*node, made, enPassant);
    }
    EXPECT_GT(made, 20000);
    EXPECT_GE(enPassant, 15);
}

// The single-queen switch with a lone white minor figure: White is told to keep its figures
// unless black pawns attack both the queen and the minor figure. A blocked pawn still captures,
// so it attacks like any other. Black's rook and bishop are walled in by their pawns, the white
// king stands under a held pawn, and Black's king takes a rook: the switch is asked.
TEST(MakeBlackMove, LoneMinorFigureKeptUnlessPawnsAttackQueenAndMinor)
{
    struct TCase {
        const char* m_sText;
        const char* m_sBlocked; // the pawn marked blocked, or null
        bool m_bKeepFigures;
    };
    const TCase cases[] = {
        {"Kf1 Qe1 Bg2 Ra7 ka8 rh1 bg1 ph2 pf2 ph3", nullptr, false},
        {"Kf1 Qe1 Bg2 Ra7 ka8 rh1 bg1 ph2 pf2 ph3", "f2", false}, // the queen's attacker
        {"Kf1 Qe1 Bg2 Ra7 ka8 rh1 bg1 ph2 pf2 ph3", "h3", false}, // the bishop's attacker
        {"Kf1 Qe1 Bg2 Ra7 ka8 rh1 bg1 ph2 pf2", nullptr, true},    // nothing attacks the bishop
        {"Kf1 Qe1 Bg2 Ra7 ka8 rh1 bg1 ph2 pf2", "f2", true},
    };
    for (const TCase& c : cases) {
        auto root = MakeRootBoard(c.m_sText, 14);
        ASSERT_TRUE(root) << c.m_sText;
        if (c.m_sBlocked)
            root->m_cFields[Field(c.m_sBlocked)] |= FIGURE_BLOCKED;
        int8_t result;
        TChessboard* after = Make(*root, TMove{Field("a8"), Field("a7"), 0, 0}, &result);
        ASSERT_EQ(result, 1) << c.m_sText;
        ASSERT_NE(after->m_shState & STATE_SINGLE_QUEEN_REPLACED, 0) << c.m_sText;
        EXPECT_EQ((after->m_nSpecialHeuristics & SH_DONTLOSEANYFIGURES) != 0, c.m_bKeepFigures)
            << c.m_sText << (c.m_sBlocked ? ", blocked " : "") << (c.m_sBlocked ? c.m_sBlocked : "");
        EXPECT_EQ(after->m_cFields[Field("g2")], WHITE_BISHOP) << "the minor figure is put back";
    }
}
