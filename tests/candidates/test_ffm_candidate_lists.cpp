// The candidate lists of the FindForcedMate search: threat tests, appenders, pawn advances,
// stalemate and king-step probes, the kind dispatcher, the root lists and the quick lists of the
// reply filters.
#include "board/geometry.h"
#include "common/board_setup.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using TMoveKey = std::tuple<int, int, int>;

TMoveKey Key(const TMove& m) { return {m.m_cFrom, m.m_cTo, m.m_cPromotion & FIGURE_TYPE_MASK}; }

std::string Text(const TMove& m)
{
    std::string s{char('a' + FileOf(m.m_cFrom)), char('1' + RankOf(m.m_cFrom)), char('a' + FileOf(m.m_cTo)),
                  char('1' + RankOf(m.m_cTo))};
    const int p = m.m_cPromotion & FIGURE_TYPE_MASK;
    if (p)
        s += p == FIGURE_QUEEN ? 'q' : p == FIGURE_ROOK ? 'r' : p == FIGURE_BISHOP ? 'b' : 'n';
    return s;
}

std::vector<std::string> Texts(const TMove* list, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i < to; ++i)
        out.push_back(Text(list[i]));
    return out;
}

struct FFMListTest : ::testing::Test, TSearchSetup {
    TMove list[256];

    void Fill()
    {
        for (TMove& m : list)
            m = TMove{0x55, 0x55, 0x55, 0x55};
    }

    // White's legal moves by the brute-force rules.
    std::set<TMoveKey> LegalKeys()
    {
        std::set<TMoveKey> keys;
        for (const TBruteMove& m : BruteMoves(BruteFrom(root), false))
            keys.insert(Key(ToMove(m)));
        return keys;
    }
};

} // namespace

TEST_F(FFMListTest, DispatcherServesKindsUpToTwelve)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 7);
    Fill();
    EXPECT_EQ(DispatchCandidateMoveListFFM<1>(root, 13, list, false), 0);
    EXPECT_EQ(DispatchCandidateMoveListFFM<0>(root, 200, list, true), 0);
    for (const TMove& m : list)
        ASSERT_EQ(m.m_cValue, 0x55) << "kind 13 wrote into the list";

    for (const uint8_t flavour : {0, 1}) {
        TMove nine[256];
        const uint8_t n = flavour ? BuildCandidateMoveListFFM<9, 1>(root, nine) : BuildCandidateMoveListFFM<9, 0>(root, nine);
        ASSERT_GT(n, 0);
        // Rh8 mates, Rh7 and the other rook checks force.
        EXPECT_NE(std::find(Texts(nine, 0, n).begin(), Texts(nine, 0, n).end(), "h1h8"), Texts(nine, 0, n).end());
        for (const uint8_t kind : {9, 10, 11, 12}) {
            const uint8_t m = flavour ? DispatchCandidateMoveListFFM<1>(root, kind, list, false)
                                      : DispatchCandidateMoveListFFM<0>(root, kind, list, false);
            EXPECT_EQ(Texts(list, 0, m), Texts(nine, 0, n)) << int(kind);
        }
    }
}

TEST_F(FFMListTest, KindZeroListIsTheLegalMoves)
{
    const char* fens[] = {
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",      // castling both ways
        "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",           // in check: the king takes or steps
        "4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1",        // en passant
        "3qk3/1P6/8/8/8/8/Q7/QB2K3 w - - 0 1",       // two queens, promotions
        "4k3/8/8/1b6/8/8/4R3/4K3 w - - 0 1",         // a pinned rook
    };
    TChessboard before{true};
    for (const char* fen : fens) {
        SetUpFen(fen, 7);
        // The en-passant mark needs a previous board (which would take castling away).
        root.m_pPrevious = std::string(fen).find(" d6 ") != std::string::npos ? &before : nullptr;
        for (const bool bFlag : {false, true}) {
            const uint8_t n = DispatchCandidateMoveListFFM<1>(root, 0, list, bFlag);
            std::set<TMoveKey> got;
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(got.insert(Key(list[i])).second) << fen << " twice: " << Text(list[i]);
            EXPECT_EQ(got, LegalKeys()) << fen;
            EXPECT_EQ(DispatchCandidateMoveListFFM<0>(root, 0, list, bFlag), n) << fen;
        }
    }
}

TEST_F(FFMListTest, ListsHoldOnlyWhiteMovesAndTheWideKindsEveryLegalMove)
{
    // Every kind and flavour on random positions: each entry is a pseudo-legal White move (some
    // captures are listed unmade, so in check too), kinds 0 to 2 hold every legal one, and only
    // the bishop step of kinds 1 and 2 stands twice.
    int tried = 0;
    for (const auto& board : MakeRandomBoards(60, 77)) {
        if (!SetUpRandom(*board, 5))
            continue;
        ++tried;
        TMove pseudo[MAX_MOVES];
        const uint8_t p = root.GenerateAllWhiteMoves(pseudo);
        std::set<TMoveKey> pseudoKeys;
        for (int i = 0; i < p; ++i)
            pseudoKeys.insert(Key(pseudo[i]));
        for (uint8_t s = 0; s < 64; ++s) {
            const uint8_t m = root.GenerateWhiteFigureMoves(s, pseudo);
            for (int i = 0; i < m; ++i)
                pseudoKeys.insert(Key(pseudo[i]));
        }
        const std::set<TMoveKey> legal = LegalKeys();
        for (uint8_t kind = 0; kind <= 9; ++kind) {
            for (const uint8_t flavour : {0, 1}) {
                const uint8_t n = flavour ? DispatchCandidateMoveListFFM<1>(root, kind, list, true)
                                          : DispatchCandidateMoveListFFM<0>(root, kind, list, true);
                std::set<TMoveKey> got;
                for (int i = 0; i < n; ++i) {
                    EXPECT_TRUE(pseudoKeys.count(Key(list[i]))) << int(kind) << " " << Text(list[i]);
                    const bool bNew = got.insert(Key(list[i])).second;
                    if (!bNew) {
                        EXPECT_TRUE((kind == 1 || kind == 2) && root.m_cFields[list[i].m_cFrom] == WHITE_BISHOP)
                            << int(kind) << " twice: " << Text(list[i]);
                    }
                }
                if (kind <= 2) {
                    for (const TMoveKey& k : legal)
                        EXPECT_TRUE(got.count(k)) << int(kind) << " lacks a legal move";
                } else {
                    // The knight-check flag reaches kinds 1 and 2 only.
                    TMove unflagged[256];
                    const uint8_t u = flavour ? DispatchCandidateMoveListFFM<1>(root, kind, unflagged, false)
                                              : DispatchCandidateMoveListFFM<0>(root, kind, unflagged, false);
                    EXPECT_EQ(Texts(unflagged, 0, u), Texts(list, 0, n)) << int(kind);
                }
            }
        }
        const uint8_t leftPlies = root.m_shPliesLeft;
        EXPECT_EQ(leftPlies, 5) << "the lists changed the board";
    }
    EXPECT_GT(tried, 30);
}

TEST_F(FFMListTest, SmallAppendersWantTwoPlies)
{
    // Rxa7 threatens Ra8 mate; Bd3 threatens Qh7 mate; Qxe4 takes the black queen without check.
    struct TCase {
        const char* fen;
        int appender;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {"7k/n5p1/8/7Q/8/8/R7/K4B2 w - - 0 1", 0, {"a2a7"}},
        {"7k/n5p1/8/7Q/8/8/R7/K4B2 w - - 0 1", 1, {"f1d3"}},
        {"7k/6p1/8/8/4q3/8/8/KQ2Q3 w - - 0 1", 2, {"b1e4", "e1e4"}},
    };
    // In the kind-1 list, which starts with every legal move, the bishop move stands twice.
    SetUpFen(cases[1].fen, 5);
    const uint8_t n1 = BuildCandidateMoveListFFM<1, 1>(root, list);
    const std::vector<std::string> kind1 = Texts(list, 0, n1);
    EXPECT_EQ(std::count(kind1.begin(), kind1.end(), "f1d3"), 2);
    EXPECT_EQ(std::count(kind1.begin(), kind1.end(), "a2a7"), 1);
    for (const TCase& c : cases) {
        for (const uint16_t plies : {5, 1}) {
            SetUpFen(c.fen, plies);
            for (const bool bFirst : {false, true}) {
                list[0] = TMove{0, 0, 0, 0};
                uint8_t n = 0;
                switch (c.appender) {
                case 0: n = bFirst ? root.AppendFirstSafeWhiteCaptureThreateningMate(1, list) : root.AppendSafeWhiteCapturesThreateningMate(1, list); break;
                case 1: n = bFirst ? root.AppendFirstSafeWhiteBishopMoveThreateningMate(1, list) : root.AppendSafeWhiteBishopMovesThreateningMate(1, list); break;
                default: n = bFirst ? root.AppendFirstNonCheckingCaptureOfQueenOrChecker(1, list) : root.AppendNonCheckingCapturesOfQueenOrChecker(1, list); break;
                }
                if (plies == 1) {
                    EXPECT_EQ(n, 1) << c.fen;
                    EXPECT_EQ(root.AppendQuietWhitePawnMovesThreateningMate(1, list), 1) << c.fen;
                    continue;
                }
                const std::vector<std::string> got = Texts(list, 1, n);
                if (bFirst) {
                    ASSERT_EQ(n, 2) << c.fen;
                    EXPECT_EQ(got[0], c.expected[0]) << c.fen;
                } else {
                    for (const std::string& e : c.expected)
                        EXPECT_NE(std::find(got.begin(), got.end(), e), got.end()) << c.fen << " " << e;
                    if (c.appender == 0) {
                        EXPECT_EQ(got, c.expected) << c.fen;
                    }
                }
            }
        }
    }
}

TEST_F(FFMListTest, LoneQueenCapturesSkipListedMoves)
{
    SetUpFen("k7/8/8/8/3q4/8/1B1R4/K7 w - - 0 1", 7);
    list[0] = TMove{Field("d2"), Field("d4"), 0, 0};
    const uint8_t n = root.AppendCapturesOfLoneBlackQueen(1, list);
    EXPECT_EQ(Texts(list, 1, n), std::vector<std::string>{"b2d4"});
    // A black rook as well: nothing.
    SetUpFen("k6r/8/8/8/3q4/8/1B1R4/K7 w - - 0 1", 7);
    EXPECT_EQ(root.AppendCapturesOfLoneBlackQueen(0, list), 0);
}

TEST_F(FFMListTest, ChecksAreNoThreats)
{
    // Rh8 mates, Ra1 checks; Rg1 quietly threatens Rg8 mate.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 9);
    for (const char* move : {"h1h8", "h1a1"}) {
        TChessboard* after = White(root, move);
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(after->ThreatensMateFFM<4>()) << move;
        EXPECT_FALSE(after->ThreatensMateFFM<6>()) << move;
        EXPECT_FALSE(after->ThreatensMateFFM<7>()) << move;
        EXPECT_FALSE(after->ThreatensMateFFM<8>()) << move;
        EXPECT_FALSE(after->ThreatensMateFFM<9>()) << move;
    }
    TChessboard* quiet = White(root, "h1g1");
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->ThreatensMateFFM<4>());
    EXPECT_TRUE(quiet->ThreatensMateFFM<6>());
    EXPECT_TRUE(quiet->ThreatensMateFFM<7>());
    EXPECT_TRUE(quiet->ThreatensMateFFM<8>());
    EXPECT_TRUE(quiet->ThreatensMateFFM<9>());
    // With two plies left no reply scan is made.
    quiet->m_shPliesLeft = 2;
    EXPECT_FALSE(quiet->CanWhiteThreatAfterEveryReplyFFM<6>());
}

// Black's pass of the threat test names the king's field and keeps the rest of the last move.
TEST_F(FFMListTest, ThreatPassKeepsTheLastMovesValueByte)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 9);
    TChessboard* quiet = White(root, "h1g1");
    ASSERT_NE(quiet, nullptr);
    quiet->m_LastMove.m_cValue = 0x5A;
    // Rg8 mates at once after the pass, so nothing below the pass board overwrites it.
    ASSERT_TRUE(quiet->ThreatensMateFFM<4>());
    const TChessboard& pass = context.m_pBoards[quiet->m_shPliesLeft];
    ASSERT_EQ(pass.m_pPrevious, quiet);
    EXPECT_EQ(pass.m_shPliesLeft, quiet->m_shPliesLeft - 1);
    EXPECT_EQ(pass.m_LastMove.m_cFrom, Field("a8"));
    EXPECT_EQ(pass.m_LastMove.m_cTo, Field("a8"));
    EXPECT_EQ(pass.m_LastMove.m_cPromotion, 0);
    EXPECT_EQ(pass.m_LastMove.m_cValue, 0x5A);
}

TEST_F(FFMListTest, SeventhRankAdvancesPromoteToQueen)
{
    // c8=Q mates: no reply is left, so the advance stands; with three plies nothing is tried.
    for (const uint16_t plies : {5, 3}) {
        SetUpFen("k7/2P5/1K6/8/8/8/8/8 w - - 0 1", plies);
        const uint8_t n3 = root.AppendWhitePawnAdvancesFFM<3>(0, list);
        const uint8_t n6 = root.AppendWhitePawnAdvancesFFM<6>(0, list + 8);
        if (plies == 3) {
            EXPECT_EQ(n3 + n6, 0);
            continue;
        }
        ASSERT_EQ(n3, 1);
        EXPECT_EQ(Text(list[0]), "c7c8q");
        EXPECT_EQ(list[0].m_cPromotion, 12);
        EXPECT_EQ(n6, 1);
        // Already listed: not again.
        EXPECT_EQ(root.AppendWhitePawnAdvancesFFM<3>(1, list), 1);
    }
}

TEST_F(FFMListTest, FirstForcingMoveIsTheFullListsFirst)
{
    SetUpFen("k7/8/1K6/8/8/8/8/R6R w - - 0 1", 7);
    list[0] = TMove{Field("a1"), Field("a8"), 0, 0};
    const uint8_t all = root.AppendForcingWhiteMovesFFM<3, 1>(1, list);
    ASSERT_GT(all, 3);
    const TMove first = list[1];
    for (const int v : {0, 1}) {
        list[1] = TMove{0, 0, 0, 0};
        const uint8_t one = v ? root.AppendFirstForcingWhiteMoveFFM<3, 1>(1, list) : root.AppendFirstForcingWhiteMoveFFM<3, 0>(1, list);
        EXPECT_EQ(one, 2);
        EXPECT_TRUE(AreMovesEqual(list[1], first)) << Text(list[1]);
    }
    // The listed Ra8 mate is not appended again.
    for (int i = 1; i < all; ++i)
        EXPECT_NE(Text(list[i]), "a1a8");
}

// A capture onto a field between the black king and a white slider is forcing for a figure; a
// pawn that promotes on the capture stands there as a figure, also as one that gives no check.
TEST_F(FFMListTest, KindThreeCaptureInTheSliderLineByAFigure)
{
    const struct {
        const char* fen;
        std::vector<std::string> in, out;
    } cases[] = {
        {"R2n3k/2P5/8/8/8/8/6q1/4K3 w - - 0 1", {"c7d8q", "c7d8r", "c7d8b", "c7d8n"}, {}},
        {"8/R2n3k/2P5/8/8/8/6q1/4K3 w - - 0 1", {}, {"c6d7"}},
        {"R2n3k/1N6/8/8/8/8/6q1/4K3 w - - 0 1", {"b7d8"}, {}},
    };
    for (const auto& t : cases) {
        SetUpFen(t.fen, 7);
        const uint8_t n = root.AppendForcingWhiteMovesFFM<3, 1>(0, list);
        const std::vector<std::string> got = Texts(list, 0, n);
        const std::set<std::string> listed(got.begin(), got.end());
        for (const std::string& m : t.in)
            EXPECT_TRUE(listed.count(m)) << t.fen << " " << m;
        for (const std::string& m : t.out)
            EXPECT_FALSE(listed.count(m)) << t.fen << " " << m;
    }
}

// The doubt-test flavour keeps every move of the plain one and adds only moves that leave Black
// one legal move: Kf6 threatens a mate in two, not in one, and Black keeps Kg8 and Kh7, so it is
// in neither list, although the king stands safe there.
TEST_F(FFMListTest, KindThreeFlavoursDifferOnlyByTheOneReplyMoves)
{
    for (const char* fen : {"7k/8/4K3/8/8/8/8/R7 w - - 0 1", "k7/8/1K6/8/8/8/8/7R w - - 0 1",
                            "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "7k/6pp/8/8/2B5/8/8/3QK3 w - - 0 1"}) {
        SetUpFen(fen, 7);
        const uint8_t plain = root.AppendForcingWhiteMovesFFM<3, 0>(0, list);
        std::set<TMoveKey> plainMoves;
        for (uint8_t i = 0; i < plain; ++i)
            plainMoves.insert(Key(list[i]));
        EXPECT_FALSE(plainMoves.count(Key(TMove{Field("e6"), Field("f6"), 0, 0}))) << fen;
        const uint8_t n = root.AppendForcingWhiteMovesFFM<3, 1>(0, list);
        for (uint8_t i = 0; i < n; ++i) {
            if (plainMoves.erase(Key(list[i])))
                continue;
            TChessboard* after = root.CopyToNextSlot();
            TMove made = list[i];
            ASSERT_TRUE(after->MakeWhiteMove(made));
            EXPECT_TRUE(after->m_cBlackKingCheck == -1 && after->HasBlackExactlyOneLegalMove()) << fen << " " << Text(list[i]);
            EXPECT_NE(Text(list[i]), "e6f6") << fen;
        }
        EXPECT_TRUE(plainMoves.empty()) << fen;
    }
}

TEST(KingStepFields, MiddleFieldsOfTwoSteps)
{
    struct TCase {
        const char* a;
        const char* b;
        std::vector<const char*> middle;
    };
    const TCase cases[] = {
        {"a1", "c1", {"b2", "b1"}},
        {"e4", "e6", {"d5", "e5", "f5"}},
        {"a1", "c3", {"b2"}},
        {"h8", "h6", {"g7", "h7"}},
        {"c2", "e3", {"d2", "d3"}},
    };
    for (const TCase& c : cases) {
        TSmallFieldSet set;
        const uint8_t n = GetKingStepFieldsBetween(Field(c.a), Field(c.b), set);
        ASSERT_EQ(n, c.middle.size()) << c.a << c.b;
        for (size_t i = 0; i < c.middle.size(); ++i)
            EXPECT_EQ(set.m_cFields[i], Field(c.middle[i])) << c.a << c.b << " " << i;
    }
}

TEST_F(FFMListTest, KingStepsTowardFields)
{
    // White king e1; black rook on d8 covers the d-file.
    SetUpFen("3r3k/8/8/8/8/8/8/4K3 w - - 0 1", 7);
    const uint8_t walk[] = {Field("e3"), Field("e5")};
    // e3 is two steps from e1: d2 is covered, e2 and f2 are free.
    EXPECT_TRUE(root.CanWhiteKingStepTowardFields(walk, 2, Field("e1")));
    // A one-entry list never tries the two-step way.
    EXPECT_FALSE(root.CanWhiteKingStepTowardFields(walk, 1, Field("e1")));
    EXPECT_FALSE(root.CanWhiteKingStepTowardFields(walk, 0, Field("e1")));
    // Two steps through White's own figures only.
    SetUpFen("3r3k/8/8/8/8/8/3PPP2/4K3 w - - 0 1", 7);
    EXPECT_FALSE(root.CanWhiteKingStepTowardFields(walk, 2, Field("e1")));
    // An undefended black figure in the middle does not bar the way.
    SetUpFen("3r3k/8/8/8/8/8/3PpP2/4K3 w - - 0 1", 7);
    EXPECT_TRUE(root.CanWhiteKingStepTowardFields(walk, 2, Field("e1")));
    // A negative count (an empty walk's depth - 1) lists nothing, even where fields follow.
    uint8_t longWalk[255];
    std::fill(std::begin(longWalk), std::end(longWalk), Field("e2"));
    EXPECT_FALSE(root.CanWhiteKingStepTowardFields(longWalk, -1, Field("e1")));
}

TEST_F(FFMListTest, MateIsNoStalemateAndCapturesThatStalemate)
{
    // Rh8 mates: no stalemate. Kb6 with Qc7: stalemate.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 7);
    TChessboard* mate = White(root, "h1h8");
    ASSERT_NE(mate, nullptr);
    EXPECT_FALSE(mate->IsBlackStalemated());
    SetUpFen("k7/8/1K6/8/8/8/2Q5/8 w - - 0 1", 7);
    TChessboard* stale = White(root, "c2c7");
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(stale->IsBlackStalemated());
    // Qxc7 is the only capture there and stalemates; nobody takes on h5.
    SetUpFen("k7/2n5/K7/8/8/8/2Q5/8 w - - 0 1", 7);
    EXPECT_TRUE(root.DoesEveryCaptureOnFieldStalemate(Field("c7")));
    EXPECT_TRUE(root.DoesEveryCaptureOnFieldStalemate(Field("h5")));
    // With the king on b6, Kxc7 leaves Black a7: not every capture stalemates.
    SetUpFen("k7/2n5/1K6/8/8/8/2Q5/8 w - - 0 1", 7);
    EXPECT_FALSE(root.DoesEveryCaptureOnFieldStalemate(Field("c7")));
}

TEST_F(FFMListTest, QuickListsAnswerWhetherACandidateIsLeft)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 7);
    for (const uint8_t kind : {0, 1, 3, 6, 9}) {
        context.m_Control.m_cFindForcedMateKind = kind;
        for (const int8_t other : {-1, 0, 1}) {
            context.m_Heuristics.m_cFFMWithOtherHeuristics = other;
            EXPECT_GT(root.BuildWhiteCandidatesForKind(list, false), 0) << int(kind);
        }
    }
    context.m_Control.m_cFindForcedMateKind = 10;
    EXPECT_EQ(root.BuildWhiteCandidatesForKind(list, false), 0);
    // A lone king far from the action: no forcing move of kind 3.
    SetUpFen("k7/8/8/8/8/8/8/6K1 w - - 0 1", 7);
    context.m_Control.m_cFindForcedMateKind = 3;
    EXPECT_EQ(root.BuildWhiteCandidatesForKind(list, false), 0);
    EXPECT_EQ((BuildCandidateMoveListFFM<3, 1>(root, list)), 0);
}

TEST_F(FFMListTest, RootListsTakeTheRootMoveOnlyWhenItThreatens)
{
    // Kind 3: Rb1 (Black keeps only Ka7) is a candidate anyway; Ke5 is not one, but the root
    // step takes it when it threatens mate in one (it does not here).
    SetUpFen("k7/8/8/8/3K4/8/8/7R w - - 0 1", 7);
    const TMove quiet{Field("h1"), Field("b1"), 0, 0};
    const TMove king{Field("d4"), Field("e5"), 0, 0};
    uint8_t n = BuildRootMoveListFFM<3, 1>(root, list, &quiet);
    int found = 0;
    for (int i = 0; i < n; ++i)
        found += AreMovesEqual(list[i], quiet);
    EXPECT_EQ(found, 1);
    n = BuildRootMoveListFFM<3, 1>(root, list, &king);
    for (int i = 0; i < n; ++i)
        EXPECT_FALSE(AreMovesEqual(list[i], king));
    // Kind 0: the legal moves, the root move not twice.
    n = BuildRootMoveListFFM<0, 1>(root, list, &king);
    std::set<TMoveKey> got;
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(got.insert(Key(list[i])).second);
    EXPECT_EQ(got, LegalKeys());
}

TEST_F(FFMListTest, FullListByTheContextsKindAndFlavour)
{
    // The context chooses kind and flavour: VerifyHeuristics 1 beside other heuristics or in a
    // custom set-up, else 0/-1 whatever the preliminary edge pass says.
    struct TFlavourCase {
        int8_t other;
        uint8_t custom, edgePass, flavour;
    };
    const TFlavourCase cases[] = {{1, 0, 0, 1}, {-1, 1, 1, 1}, {-1, 0, 1, 0}, {0, 0, 0, 0}};
    int tried = 0;
    for (const auto& board : MakeRandomBoards(12, 91)) {
        if (!SetUpRandom(*board, 7))
            continue;
        ++tried;
        for (const TFlavourCase& f : cases) {
            context.m_Heuristics.m_cFFMWithOtherHeuristics = f.other;
            context.m_Heuristics.m_bFFMCustom = f.custom;
            context.m_Heuristics.m_bFFMPreliminaryEdgePass = f.edgePass;
            for (const uint8_t kind : {0, 1, 2, 3, 5, 6, 9}) {
                context.m_Control.m_cFindForcedMateKind = kind;
                for (const bool bFlag : {false, true}) {
                    TMove expected[256];
                    const uint8_t e = f.flavour ? DispatchCandidateMoveListFFM<1>(root, kind, expected, bFlag)
                                                : DispatchCandidateMoveListFFM<0>(root, kind, expected, bFlag);
                    const uint8_t n = root.BuildCandidateMoveListForKind(list, bFlag);
                    ASSERT_EQ(Texts(list, 0, n), Texts(expected, 0, e)) << int(kind) << " flavour " << int(f.flavour);
                }
            }
        }
    }
    EXPECT_GT(tried, 6);
}

TEST_F(FFMListTest, FullListByKindAboveNineIsEmpty)
{
    // The template's dispatcher builds kind 9 for 10 to 12; here nothing is written.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 7);
    ASSERT_GT(DispatchCandidateMoveListFFM<1>(root, 10, list, false), 0);
    for (const uint8_t kind : {10, 12, 200}) {
        context.m_Control.m_cFindForcedMateKind = kind;
        Fill();
        EXPECT_EQ(root.BuildCandidateMoveListForKind(list, true), 0) << int(kind);
        EXPECT_EQ(list[0].m_cFrom, 0x55) << int(kind);
    }
}

TEST_F(FFMListTest, FullListOfKindZeroIsEveryLegalMoveOnce)
{
    // One queen: the legal moves; two queens: the captures of the queen come on top, but only
    // those not listed yet, so still every legal move once.
    for (const char* fen : {"3qk3/8/8/8/8/8/8/Q3K3 w - - 0 1", "3qk3/8/8/8/8/8/Q7/Q3K3 w - - 0 1",
                            "3qk3/8/8/8/8/8/1Q6/3QK3 w - - 0 1"}) {
        SetUpFen(fen, 7);
        context.m_Control.m_cFindForcedMateKind = 0;
        for (const int8_t other : {-1, 1}) {
            context.m_Heuristics.m_cFFMWithOtherHeuristics = other;
            const uint8_t n = root.BuildCandidateMoveListForKind(list, false);
            std::set<TMoveKey> got;
            for (int i = 0; i < n; ++i)
                EXPECT_TRUE(got.insert(Key(list[i])).second) << fen << " twice: " << Text(list[i]);
            EXPECT_EQ(got, LegalKeys()) << fen;
        }
    }
}

TEST_F(FFMListTest, QuickListEndsAtTheFirstStepWithMoves)
{
    // Kinds 1 and 2 answer with the number of legal moves when there is any.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 7);
    const size_t legal = LegalKeys().size();
    for (const uint8_t kind : {1, 2}) {
        context.m_Control.m_cFindForcedMateKind = kind;
        EXPECT_EQ(root.BuildWhiteCandidatesForKind(list, true), legal) << int(kind);
    }
    // In check (no White pawn, the black king in the open): the answers that check back, Bxb4+
    // and Qxb4+, end the test together.
    SetUpFen("8/4k3/8/8/1b6/B7/8/1Q2K3 w - - 0 1", 7);
    ASSERT_NE(root.m_cWhiteKingCheck, -1);
    TMove replies[256];
    const uint8_t r = root.AppendWhiteCheckReplies(0, replies);
    ASSERT_EQ(r, 2);
    for (const uint8_t kind : {3, 5, 9}) {
        context.m_Control.m_cFindForcedMateKind = kind;
        for (const int8_t other : {-1, 1}) {
            context.m_Heuristics.m_cFFMWithOtherHeuristics = other;
            const uint8_t n = root.BuildWhiteCandidatesForKind(list, false);
            EXPECT_EQ(Texts(list, 0, n), Texts(replies, 0, r)) << int(kind);
        }
    }
}
