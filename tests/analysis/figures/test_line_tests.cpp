#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The board after Black's last move from -> to (the figure already stands on to).
std::unique_ptr<TChessboard> AfterLastMove(const char* text, const char* from, const char* to)
{
    auto board = MakeBoard(text);
    board->m_LastMove = TMove{Field(from), Field(to), 0, 0};
    return board;
}

} // namespace

TEST(UnmaskedSlider, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sFrom;
        const char* m_sTo;
        const char* m_sGiven;
        uint8_t m_cAnswer;
    };
    const TCase cases[] = {
        // A black rook behind the vacated d3, protected by the pawn e6.
        {"Kh1 Rd1 ka8 rd5 pe6 nb2", "d3", "b2", "d1", Field("d5")},
        // Its only defender stands behind the White knight on the given field d4.
        {"Kh1 Nd4 ka8 rd7 rd2 nc3", "d5", "c3", "d4", Field("d7")},
        // Unprotected next to its king: one attacker is held, two are not.
        {"Kh1 Ra7 ke8 rd7 nc3", "d5", "c3", "d4", Field("d7")},
        {"Kh1 Ra7 Ne5 ke8 rd7 nc3", "d5", "c3", "d4", NO_FIELD},
        // On a diagonal a queen moves along the line, a rook does not.
        {"Kh1 ka8 qf6 pg7 nc2", "d4", "c2", "b2", Field("f6")},
        {"Kh1 ka8 rf6 pg7 nc2", "d4", "c2", "b2", NO_FIELD},
        // Pinned along another line: no; pinned along the walked line: yes.
        {"Kh1 Rh7 ka7 rd7 nc3", "d5", "c3", "d4", NO_FIELD},
        {"Kh1 Rd1 kd8 rd7 nc3", "d5", "c3", "d4", Field("d7")},
        // A White figure first on the line does not belong to the mover.
        {"Kh1 Rd7 ka8 nc3", "d5", "c3", "d4", NO_FIELD},
        // The given field is the vacated field itself: no line, no slider.
        {"Kh1 Rd1 ka8 rd5 pe6 nb2", "d3", "b2", "d3", NO_FIELD},
    };
    for (const TCase& c : cases) {
        auto board = AfterLastMove(c.m_sBoard, c.m_sFrom, c.m_sTo);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, board.get(), sizeof(before));
        const uint8_t given = Field(c.m_sGiven);
        EXPECT_EQ(board->TestLineFromLastMoveFromField(FileOf(given), RankOf(given)), c.m_cAnswer) << c.m_sBoard;
        EXPECT_EQ(std::memcmp(before, board.get(), sizeof(before)), 0) << "board changed: " << c.m_sBoard;
    }
}

TEST(UnmaskedSlider, WhiteMoverLiftsTheGivenFigureAndPutsItBack)
{
    // White's knight left d4; the rook d1 looks through to the black rook on d7 (the given field).
    // The rook is protected by the queen a1 along the rank.
    auto board = AfterLastMove("Kh2 Qa1 Rd1 Ne6 ka8 rd7", "d4", "e6");
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, board.get(), sizeof(before));
    EXPECT_EQ(board->TestLineFromLastMoveFromField(3, 6), Field("d1"));
    EXPECT_EQ(std::memcmp(before, board.get(), sizeof(before)), 0);
}

TEST(PinLineToBlackKing, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sField;
        bool m_bPinLine;
    };
    const TCase cases[] = {
        {"Kh1 Bb2 kg7", "d4", true},
        {"Kh1 Rb2 kg7", "d4", false}, // a rook behind a diagonal field
        {"Kh1 Qa1 kg7", "d4", true},
        {"Kh1 Bb2 kg7 pf6", "d4", false}, // the line to the king is not open
        {"Kh1 Rg1 kg7", "g3", true},
        {"Kh1 Rg1 kg7 Ng2", "g3", false}, // the first figure behind is a knight
        {"Kh1 Rg1 kg7", "f3", false},     // no common line
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        EXPECT_EQ(board->IsFieldOnPinLineToBlackKing(Field(c.m_sField)), c.m_bPinLine) << c.m_sBoard << " " << c.m_sField;
    }
}

TEST(WhiteInterposer, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sTarget;
        const char* m_sFound; // nullptr: none
    };
    const TCase cases[] = {
        {"Kh1 Pe2 ka8", "e4", "e2"},
        {"Kh1 Pe2 ka8 ne3", "e4", nullptr}, // the double step is blocked
        // The rook c3 is pinned on the long diagonal; the bishop a4 comes next.
        {"Ka1 Rc3 Ba4 ka8 be5", "c6", "a4"},
        // The first listed knight is pinned on the b-file; the second one jumps.
        {"Kb1 Nb3 Nf5 kh8 rb8", "d4", "f5"},
        {"Kh1 Ra4 ka8", "d4", "a4"},
        {"Kh1 Ra4 ka8 pb4", "d4", nullptr},
    };
    for (const TCase& c : cases) {
        for (bool bLists : {true, false}) {
            auto board = MakeBoard(c.m_sBoard);
            board->m_bWhiteFigureListsValid = bLists;
            const uint8_t target = Field(c.m_sTarget);
            int8_t out[2] = {-1, -1};
            const bool bFound = board->FindWhiteFigureMovingToField(FileOf(target), RankOf(target), out);
            ASSERT_EQ(bFound, c.m_sFound != nullptr) << c.m_sBoard << " lists " << bLists;
            if (bFound) {
                EXPECT_EQ(FieldOf(out[0], out[1]), Field(c.m_sFound)) << c.m_sBoard << " lists " << bLists;
            }
        }
    }
}

// Against a brute force: some White figure other than the king steps onto the empty field
// without capturing and without exposing its king (White not in check, at most two knights,
// rooks and bishops, one queen, so the figure lists hold them all).
TEST(WhiteInterposer, AgreesWithBruteForce)
{
    int found = 0, tried = 0;
    for (auto& board : MakeRandomBoards(800, 515u)) {
        const uint8_t* n = board->m_cFigureCounts;
        if (board->m_cWhiteKingCheck != -1 || n[COUNT_WHITE_KNIGHTS] > 2 || n[COUNT_WHITE_ROOKS] > 2 ||
            n[COUNT_WHITE_BISHOPS] > 2 || n[COUNT_WHITE_QUEENS] > 1)
            continue;
        const uint8_t* f = board->m_cFields;
        const int king = board->WhiteKingField();
        for (int target = 0; target < 64; ++target) {
            if (f[target])
                continue;
            bool bBrute = false;
            for (int s = 0; s < 64 && !bBrute; ++s) {
                const uint8_t code = f[s];
                if (!(code & FIGURE_WHITE) || code == WHITE_KING || code == WHITE_BLOCKED_PAWN)
                    continue;
                bool bReaches;
                if (code == WHITE_PAWN)
                    bReaches = target == s + 8 || (target == s + 16 && RankOf(s) == 1 && !f[s + 8]);
                else
                    bReaches = BruteAttacks(f, s, target, false);
                bBrute = bReaches && !BruteMoveExposesKing(f, s, target, king);
            }
            for (bool bLists : {true, false}) {
                board->RebuildWhiteFigureLists();
                board->m_bWhiteFigureListsValid = bLists;
                int8_t out[2];
                ASSERT_EQ(board->FindWhiteFigureMovingToField(FileOf(target), RankOf(target), out), bBrute)
                    << "target " << target << " lists " << bLists;
            }
            ++tried;
            found += bBrute;
        }
    }
    EXPECT_GT(found, 1000);
    EXPECT_GT(tried, found);
}

TEST(FieldLinks, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sEmptied;
        const char* m_sA;
        const char* m_sB;
        bool m_bLinked;
    };
    const TCase cases[] = {
        {"Kh1 kh8 Nd2 Pe2 Pc2", "a8", "d1", "e3", true}, // a knight jump, whatever stands between
        {"Kh1 kh8 Nd3", "a8", "d1", "d5", false},
        {"Kh1 kh8 Nd3", "d3", "d1", "d5", true},         // the blocker is the emptied field
        {"Kh1 kh8 Nc3", "a8", "a1", "e5", false},
        {"Kh1 kh8 Nc3", "c3", "a1", "e5", true},
        {"Kh1 kh8", "a8", "a1", "c4", false},            // no common line
        {"Kh1 kh8 Nd3", "a8", "d3", "d3", true},         // one field: nothing lies between
        {"Kh1 kh8", "a8", "e4", "e4", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        const uint8_t e = Field(c.m_sEmptied), a = Field(c.m_sA), b = Field(c.m_sB);
        const uint8_t code = board->m_cFields[e];
        EXPECT_EQ(board->AreFieldsLinkedWithFieldEmptied(FileOf(e), RankOf(e), FileOf(a), RankOf(a), FileOf(b), RankOf(b)),
                  c.m_bLinked)
            << c.m_sBoard << " " << c.m_sA << "-" << c.m_sB;
        EXPECT_EQ(board->m_cFields[e], code) << "restored";
    }
}

TEST(WhiteSlidersThroughField, Cases)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pField;
        std::vector<std::pair<uint8_t, uint8_t>> m_vSliders; // field, flag
    };
    const TCase cases[] = {
        // The bishop's line meets a knight beyond, the rook's line the king.
        {"Kh1 Rd1 Ba1 kd8 nf6", "d4", {{Field("a1"), SLIDER_LINE_BLACK_FIGURE}, {Field("d1"), SLIDER_LINE_BLACK_KING}}},
        // On the a-file: the rook on d4 has no line past a4, the one on a1 has.
        {"Kh1 Ra1 Rd4 ka8", "a4", {{Field("a1"), SLIDER_LINE_BLACK_KING}}},
        // The rook pinned on the e-file runs along it only.
        {"Ke1 Re2 re7 kh8", "c2", {}},
        {"Ke1 Re2 re7 kh8", "e4", {{Field("e2"), SLIDER_LINE_BLACK_FIGURE}}},
        // A knight is no slider; a queen is both; a white figure beyond flags nothing.
        {"Kh1 Nd1 ka8", "d4", {}},
        {"Kh1 Qa1 Pf6 ka8", "c3", {{Field("a1"), 0}}},
        {"Kh1 Qa1 ka8", "a4", {{Field("a1"), SLIDER_LINE_BLACK_KING}}},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 6);
        uint8_t fields[8], flags[8];
        const uint8_t count = board->CollectWhiteSlidersThroughField(Field(c.m_pField), fields, flags);
        std::vector<std::pair<uint8_t, uint8_t>> got;
        for (uint8_t i = 0; i < count; ++i)
            got.push_back({fields[i], flags[i]});
        EXPECT_EQ(got, c.m_vSliders) << c.m_pPieces << " " << c.m_pField;
    }
}
