/*
 * Checks the register of search results against boards that NumberedBoard builds from a number. An
 * item keeps two ply counts for a position, a mate and a no-mate; the main table holds proven
 * results, and sub-registers, found by a key of heuristics and parameters, hold the doubtful ones.
 * The tests store through the insert methods, read back through IsMate and its relatives, and also
 * look straight into tables, counters and maps. A register takes its memory limit from the program
 * options when it is built and stores nothing until SetBucketCount has sized it, so the fixtures
 * see to both first.
 */
#include "register_test_util.h"

#include "platform/system_info.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <algorithm>
#include <string>
#include <vector>

using namespace register_test;

namespace {

// The two halves of the sub-register key that most tests use; a change in either half names
// another sub-register.
constexpr uint32_t SH = 0x11, PARAMS = 0x2200;

// An item with exactly these values in the main table of a fresh register.
uint8_t LookupCase(uint16_t mate, uint16_t noMate, auto lookup)
{
    TTemporaryChessboardRegister<0> reg;
    reg.m_Table.Resize(16);
    auto board = NumberedBoard(5);
    const uint32_t hash = TChessboard::CalculateHash(*board);
    // Written straight into the table, so both values stand exactly as given and none of Insert's
    // rules has a say. A 0 means that this value is not known.
    reg.m_Table.Add(board->m_cFields, hash, {mate, noMate});
    return lookup(reg, *board, hash);
}

TRegisterValue ItemOf(const TTemporaryChessboardRegister<0>& reg, const TChessboard& board)
{
    const TRegisterValue* value = reg.m_Table.Find(board.m_cFields, TChessboard::CalculateHash(board));
    // A missing item comes back as 0xFFFF twice, a ply count no test stores, so the comparison
    // fails instead of a null pointer being read.
    return value ? *value : TRegisterValue{0xFFFF, 0xFFFF};
}

class RegisterTest : public ::testing::Test {
protected:
    // Declared before the register because members are built in this order: the register reads the
    // share in its constructor. The option gets its old value back after the register is gone.
    TRegisterMemoryShare m_Share{64};
    TAggregatedTemporaryChessboardRegister m_Register;

    void SetUp() override { m_Register.SetBucketCount(REGISTER_BUCKETS_SMALL); }
};

} // namespace

TEST(RegisterLookup, AnswersOfTheTableRules)
{
    struct TCase {
        const char* rule;
        uint16_t mate, noMate, plies, upper;
        uint8_t expected;
    };
    // Answers are 1 for a mate, 0 for no mate, 2 for a mate inside the range and 254 when nothing
    // is known. A mate in 5 also answers for 7 plies but says nothing about 3. With mate 7, the
    // range 5 to 9 gives 2, because the mate is longer than the lower bound; the range 7 to 9
    // gives 1. A known no-mate at the lower bound comes before both.
    const TCase cases[] = {
        {"Lookup", 5, 0, 5, 0, 1},
        {"Lookup", 5, 0, 7, 0, 1},
        {"Lookup", 5, 0, 3, 0, 254},
        {"Lookup", 9, 7, 7, 0, 0},
        {"Lookup", 9, 7, 9, 0, 1},
        {"Lookup", 0, 0, 9, 0, 254},
        {"LookupNoMate", 5, 0, 7, 0, 254},
        {"LookupNoMate", 9, 7, 5, 0, 0},
        {"LookupInRange", 7, 0, 5, 9, 2},
        {"LookupInRange", 7, 0, 5, 5, 254},
        {"LookupInRange", 7, 0, 7, 9, 1},
        {"LookupInRange", 7, 5, 5, 9, 0},
        {"LookupInRange", 0, 3, 5, 9, 254},
        // LookupDepth(noMatePlies = plies, matePlies = upper)
        {"LookupDepth", 0, 7, 7, 5, 0},
        {"LookupDepth", 9, 0, 7, 9, 1},
        {"LookupDepth", 9, 0, 7, 11, 0},
        {"LookupDepth", 0, 0, 7, 11, 0},
    };
    for (const TCase& c : cases) {
        const std::string rule = c.rule;
        // The rule's name picks the look-up. For LookupDepth the last two numbers change their
        // meaning: a stored mate of 9 gives 1 for upper 9 but 0 for upper 11, so here the stored
        // mate must reach the depth asked for.
        const uint8_t answer = LookupCase(c.mate, c.noMate, [&](auto& reg, const TChessboard& board, uint32_t hash) {
            if (rule == "Lookup")
                return reg.Lookup(c.plies, board, hash);
            if (rule == "LookupNoMate")
                return reg.LookupNoMate(c.plies, board, hash);
            if (rule == "LookupInRange")
                return reg.LookupInRange(c.plies, c.upper, board, hash);
            return reg.LookupDepth(c.plies, c.upper, board, hash);
        });
        EXPECT_EQ(answer, c.expected) << rule << " mate " << c.mate << " no mate " << c.noMate << " plies " << c.plies
                                      << " upper " << c.upper;
    }
    // No item at all.
    TTemporaryChessboardRegister<0> reg;
    reg.m_Table.Resize(16);
    auto board = NumberedBoard(5);
    // The table is sized but empty. Here LookupDepth gives 254, whereas an item holding 0 and 0
    // gave it the answer 0 above: a found item and a missing one are different things to it.
    EXPECT_EQ(reg.LookupDepth(1, 1, *board, TChessboard::CalculateHash(*board)), 254);
}

TEST_F(RegisterTest, SideToMoveAndCastlingStateAreOneItem)
{
    auto whiteToMove = NumberedBoard(9, 7);
    // The boards agree in their fields but differ in plies left, last move and pass state; an item
    // is found by the fields alone.
    auto blackToMove = NumberedBoard(9, 6);
    blackToMove->m_LastMove = {12, 28, 0, 0};
    blackToMove->m_cPass = 3;
    m_Register.Insert(7, *whiteToMove, true);
    EXPECT_EQ(m_Register.IsMate(7, *blackToMove, SH, PARAMS), 1);
    m_Register.Insert(5, *blackToMove, false);
    // Still one item: the second insert added its no-mate to the item the first had made.
    EXPECT_EQ(m_Register.m_nItemCount.load(), 1u);
    EXPECT_EQ(ItemOf(m_Register, *whiteToMove).MovesNoMate, 5);
}

TEST_F(RegisterTest, MainRuleKeepsShortestMateAndLongestNoMate)
{
    auto board = NumberedBoard(3);
    m_Register.Insert(7, *board, true);
    // A longer mate is no news once 7 is known, as a mate in 7 plies is also one within 9. The 5
    // below does replace it.
    m_Register.Insert(9, *board, true);
    EXPECT_EQ(ItemOf(m_Register, *board).MovesMate, 7);
    m_Register.Insert(5, *board, true);
    EXPECT_EQ(ItemOf(m_Register, *board).MovesMate, 5);
    m_Register.Insert(2, *board, false);
    // For no-mates the longer one says more, so 1 does not replace 2. With a mate of 5 in the same
    // item the 2 is no contradiction and stays untouched.
    m_Register.Insert(1, *board, false);
    EXPECT_EQ(ItemOf(m_Register, *board).MovesNoMate, 2);
    EXPECT_EQ(m_Register.m_nItemCount.load(), 1u);
}

TEST_F(RegisterTest, QuickModeLetsTheMateWin)
{
    struct TCase {
        uint16_t mate, noMate, expectedNoMate;
    };
    // A no-mate that reaches the mate's length is cut to two plies below the mate, but not below
    // 0: 7 with 9 gives 5, 1 with 9 gives 0 and 7 with 7 gives 5. A 6 is shorter than 7 and stays.
    for (TCase c : {TCase{7, 9, 5}, TCase{1, 9, 0}, TCase{7, 7, 5}, TCase{7, 6, 6}}) {
        // The number depends on the mate alone, so the three cases with mate 7 share board 107.
        // The last one finds a no-mate of 5 there and raises it to 6.
        auto board = NumberedBoard(100 + c.mate);
        m_Register.Insert(c.mate, *board, true);
        m_Register.Insert(c.noMate, *board, false);
        const TRegisterValue value = ItemOf(m_Register, *board);
        EXPECT_EQ(value.MovesMate, c.mate);
        EXPECT_EQ(value.MovesNoMate, c.expectedNoMate) << c.mate << "/" << c.noMate;
    }
    // The mate arriving second is corrected the same way.
    auto board = NumberedBoard(200);
    m_Register.Insert(9, *board, false);
    // The stored no-mate of 9 is cut when the mate of 7 comes in, again to 7 - 2 = 5, so the order
    // of the two results makes no difference.
    m_Register.Insert(7, *board, true);
    EXPECT_EQ(ItemOf(m_Register, *board).MovesNoMate, 5);
}

namespace {

// Filled by RecordBox as caption, a bar and the text. It outlives a test, so the test clears it
// before it installs the handler.
std::vector<std::string> g_vBoxes;

int RecordBox(const std::string& text, const std::string& caption, unsigned)
{
    g_vBoxes.push_back(caption + "|" + text);
    return MESSAGE_BOX_ANSWER_OK;
}

} // namespace

TEST_F(RegisterTest, SafeModeReportsAndKeepsAContradiction)
{
    TChessProblem problem;
    problem.m_bSafeMode = 1;
    auto board = NumberedBoard(0);
    board->m_cFields[28] = BLACK_BLOCKED_PAWN;
    // The mode is read through the board's problem, so one board can be tried in safe and in quick
    // mode by changing the flag of that problem.
    board->m_pProblem = &problem;
    g_vBoxes.clear();
    SetMessageBoxHandler(RecordBox);
    // The report is the same in every user-interface language, its caption included.
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 0;
    m_Register.Insert(7, *board, true);
    m_Register.Insert(9, *board, false);
    // Put back before the checks, since a failing ASSERT leaves the function at once and would
    // carry the changed language into later tests.
    g_ProgramOptions.LanguageId = language;
    EXPECT_EQ(ItemOf(m_Register, *board).MovesNoMate, 9);
    ASSERT_EQ(g_vBoxes.size(), 1u);
    // Number 0 leaves just the two kings, and field 28 is e4 (3 * 8 + 4), which gives this
    // position. The next line holds the insert that met the contradiction, the last one the item
    // with both values kept.
    EXPECT_EQ(g_vBoxes[0], "Error|4k3/8/8/8/4p3/8/8/4K3\n\nnMoves=9, bThereIsMate=0\nMovesMate=7, MovesNoMate=9");

    // Without the coherency check the item is kept silently.
    g_ProgramOptions.CheckTempRegCoherency = false;
    auto other = NumberedBoard(1);
    other->m_pProblem = &problem;
    // The contradiction comes in the other order this time, no-mate first. No second box may
    // appear, and the 9 must survive the mate of 5.
    m_Register.Insert(9, *other, false);
    m_Register.Insert(5, *other, true);
    g_ProgramOptions.CheckTempRegCoherency = true;
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(ItemOf(m_Register, *other).MovesNoMate, 9);

    // The same board of a problem in quick mode is corrected.
    problem.m_bSafeMode = 0;
    // The item already holds this 9 from safe mode, so the insert brings no new value; the
    // correction still runs and cuts it to 5.
    m_Register.Insert(9, *board, false);
    EXPECT_EQ(ItemOf(m_Register, *board).MovesNoMate, 5);
}

TEST_F(RegisterTest, ThreePlyResultsAreDroppedOnceSwitchedOff)
{
    auto three = NumberedBoard(1), four = NumberedBoard(2), subThree = NumberedBoard(3);
    // Switches off the results of up to 3 plies: the 3 is dropped and the 4 is stored. The main
    // register's flag also stops the insert into a sub-register.
    m_Register.m_bStore3PlyItems = 0;
    m_Register.Insert(3, *three, true);
    m_Register.Insert(4, *four, false);
    m_Register.InsertIntoSubregister(3, *subThree, SH, PARAMS);
    EXPECT_EQ(m_Register.IsMate(3, *three, SH, PARAMS), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.IsMate(4, *four, SH, PARAMS), 0);
    EXPECT_EQ(m_Register.IsMate(3, *subThree, SH, PARAMS), TEMPREG_NO_ENTRY);
    // A clear switches them on again.
    m_Register.Clear(0, true);
    // Clear with 0 gives up the table's size as well, so without this call the next insert would
    // store nothing.
    m_Register.SetBucketCount(REGISTER_BUCKETS_SMALL);
    m_Register.Insert(3, *three, true);
    EXPECT_EQ(m_Register.IsMate(3, *three, SH, PARAMS), 1);
}

TEST_F(RegisterTest, SubregistersAnswerOnlyForTheirOwnKey)
{
    auto board = NumberedBoard(42);
    m_Register.InsertIntoSubregister(9, *board, SH, PARAMS);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    // A doubtful no-mate in 9 plies says nothing about 11, just as a proven one would not.
    EXPECT_EQ(m_Register.IsMate(11, *board, SH, PARAMS), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS + 1), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH + 1, PARAMS), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 1u);
    EXPECT_EQ(m_Register.GetElementsCount(), 1u);
    EXPECT_EQ(m_Register.GetDoubtfulElementsCount(), 1u);

    // The main part answers first; the sub-register only when it knows nothing.
    m_Register.Insert(7, *board, false);
    m_Register.InsertIntoSubregister(11, *board, SH, PARAMS);
    // The main part knows a no-mate up to 7, which is too short for 9, so the question goes on to
    // the sub-register with its 11. Asked about 7, the main part answers with a proven 0.
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(m_Register.IsMate(7, *board, SH, PARAMS), 0);
    EXPECT_EQ(m_Register.IsMateInRange(9, 13, *board, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 1u);
    // One main item and one doubtful item for the same board count as two. The 11 went into the
    // existing doubtful item, so that count stayed at 1.
    EXPECT_EQ(m_Register.GetElementsCount(), 2u);
}

// The key bits let look-ups skip the sub-register map: with few keys, with more keys than bits,
// after a clear and after a swap, every key answers as the map itself does.
TEST_F(RegisterTest, SubregisterKeyBitsNeverHideASubregister)
{
    auto board = NumberedBoard(42);
    // The heuristics differ for each i, so the 400 keys are distinct even though the parameters
    // repeat after five.
    auto keyOf = [](uint32_t i) { return std::pair<uint32_t, uint32_t>{SH + 0x100 * i, PARAMS + (i % 5)}; };
    auto expectAnswersOfTheMap = [&](const TAggregatedTemporaryChessboardRegister& reg, const char* when) {
        int present = 0;
        for (uint32_t i = 0; i < 400; ++i) {
            const auto [heuristics, params] = keyOf(i);
            const uint64_t key = HeuristicsKey(heuristics, params);
            const bool bKnown = reg.m_mapSubregisters.count(key) != 0;
            present += bKnown;
            if (bKnown) {
                // Tested in one direction only: a key in the map must have its bit set, but a set
                // bit proves nothing, as an absent key may share it. A missing bit would make the
                // look-up skip a sub-register that exists.
                EXPECT_NE(reg.m_nSubregisterKeyBits.load() & TAggregatedTemporaryChessboardRegister::SubregisterKeyBit(key), 0u);
            }
            EXPECT_EQ(reg.IsMate(9, *board, heuristics, params), bKnown ? TEMPREG_NO_MATE_UNDER_HEURISTICS : TEMPREG_NO_ENTRY)
                << when << ' ' << i;
            EXPECT_EQ(reg.IsMateInRange(9, 13, *board, heuristics, params),
                      bKnown ? TEMPREG_NO_MATE_UNDER_HEURISTICS : TEMPREG_NO_ENTRY)
                << when << ' ' << i;
        }
        // Returned so that the caller can check how many keys were present; otherwise an empty map
        // would agree with itself and pass.
        return present;
    };

    EXPECT_EQ(expectAnswersOfTheMap(m_Register, "empty"), 0);
    EXPECT_EQ(m_Register.m_nSubregisterKeyBits.load(), 0u);
    const auto [h3, p3] = keyOf(3);
    m_Register.InsertIntoSubregister(9, *board, h3, p3);
    EXPECT_EQ(expectAnswersOfTheMap(m_Register, "one key"), 1);
    // Every third key: far more keys than bits, so most absent keys share a bit with one present.
    for (uint32_t i = 0; i < 400; i += 3) {
        const auto [heuristics, params] = keyOf(i);
        m_Register.InsertIntoSubregister(9, *board, heuristics, params);
    }
    // The indices 0, 3 and so on to 399 are 399 / 3 + 1 = 134 keys. Key 3 from the step before is
    // one of them and is not counted twice.
    EXPECT_EQ(expectAnswersOfTheMap(m_Register, "many keys"), 134);

    TAggregatedTemporaryChessboardRegister local;
    local.SetBucketCount(REGISTER_BUCKETS_SMALL);
    // The key bits must travel with the map. Left behind, they would hide the 134 sub-registers in
    // the register that received them.
    m_Register.SwapTemporaryParts(local);
    EXPECT_EQ(expectAnswersOfTheMap(m_Register, "swapped away"), 0);
    EXPECT_EQ(expectAnswersOfTheMap(local, "swapped in"), 134);

    local.Clear(255, true);
    EXPECT_EQ(expectAnswersOfTheMap(local, "cleared"), 0);
    // Once the map is empty the bits must be 0 again. The insert that follows shows that a cleared
    // register sets them anew.
    EXPECT_EQ(local.m_nSubregisterKeyBits.load(), 0u);
    local.InsertIntoSubregister(9, *board, h3, p3);
    EXPECT_EQ(expectAnswersOfTheMap(local, "one key again"), 1);
}

TEST(RegisterHash, AfterAPlainMoveFromTheBoardsHash)
{
    struct TCase {
        const char* what;
        uint8_t from, to;
    };
    // NumberedBoard(0x123456): figures on a2-h2, the kings on e1 and e8.
    const TCase cases[] = {
        {"king step", 60, 59},     {"king to the corner", 60, 63}, {"capture", 9, 10},
        {"figure to a1", 10, 0},   {"back rank to rank 8", 4, 56}, {"capture of the king", 15, 60},
    };
    for (const TCase& c : cases) {
        auto board = NumberedBoard(0x123456);
        const uint32_t hash = TChessboard::CalculateHash(*board);
        // Asked for while the board still shows the position before the move, since the hash has
        // to lose the moved figure's old field and whatever stood on the target.
        const uint32_t predicted = HashAfterPlainMove(*board, hash, c.from, c.to);
        // The move made by hand, target first, because clearing the source before the copy would
        // lose the figure. The hash of the resulting board is the measure for the predicted one.
        board->m_cFields[c.to] = board->m_cFields[c.from];
        board->m_cFields[c.from] = 0;
        EXPECT_EQ(predicted, TChessboard::CalculateHash(*board)) << c.what;
    }
}

TEST_F(RegisterTest, PrefetchedRepliesAnswerAsBefore)
{
    // The replies of the black king on e8, some known; a castling-like, an off-board and an
    // unknown move among them. The hints change no answer, sized or not, whether the parent is
    // under the heuristics of a sub-register (whose table is hinted too) or not.
    auto parent = NumberedBoard(0x2345);
    auto keyedParent = NumberedBoard(0x2345);
    // These two fields name the sub-register whose table is hinted as well; the other parent
    // leaves them unset.
    keyedParent->m_nSpecialHeuristics = SH;
    keyedParent->m_nHeuristicParams = PARAMS;
    const TMove replies[] = {{60, 59, 0, 0}, {60, 61, 0, 0}, {60, 52, 0, 0}, {60, 62, 0, 0}, {64, 60, 0, 0}, {60, 51, 0, 0}};
    auto after = [&](const TMove& move) {
        auto board = NumberedBoard(0x2345);
        // Field 64 lies outside the board and must not be used as an index, so for that reply the
        // position stays the parent's.
        if (move.m_cFrom < 64) {
            board->m_cFields[move.m_cTo] = board->m_cFields[move.m_cFrom];
            board->m_cFields[move.m_cFrom] = 0;
        }
        return board;
    };
    m_Register.Insert(7, *after(replies[0]), true);
    m_Register.Insert(9, *after(replies[2]), false);
    m_Register.InsertIntoSubregister(9, *after(replies[5]), SH, PARAMS);
    for (bool bSized : {true, false}) {
        // The second round runs on a register without a table. The change of size drops the items,
        // so the answers are compared with each other and not with the fixed list.
        if (!bSized)
            m_Register.SetBucketCount(0);
        std::vector<uint8_t> plain, prefetched;
        for (const TMove& move : replies)
            plain.push_back(m_Register.IsMate(9, *after(move), SH, PARAMS));
        // Left without values on purpose of the comparison below: an entry is read only where
        // IsPlainMove holds, and the other replies take over the answer already found.
        uint32_t hashes[std::size(replies)];
        for (const TChessboard* hinted : {parent.get(), keyedParent.get()}) {
            // A call with no replies at all comes first and must do no harm; the second one hints
            // the whole list.
            m_Register.PrefetchReplies(*hinted, replies, 0, hashes);
            m_Register.PrefetchReplies(*hinted, replies, static_cast<uint8_t>(std::size(replies)), hashes);
        }
        std::vector<uint8_t> hashed;
        for (size_t i = 0; i < std::size(replies); ++i) {
            prefetched.push_back(m_Register.IsMate(9, *after(replies[i]), SH, PARAMS));
            // The hinted hash answers for a plain reply as the board's own.
            if (IsPlainMove(*parent, replies[i]))
                hashed.push_back(m_Register.IsMateWithHash(9, *after(replies[i]), hashes[i], SH, PARAMS));
            else
                hashed.push_back(prefetched.back());
        }
        EXPECT_EQ(plain, prefetched) << bSized;
        EXPECT_EQ(plain, hashed) << bSized;
        if (bSized) {
            // In the order of the replies: a mate in 7 asked for 9 plies, an unknown move, a
            // proven no-mate in 9, the castling-like move, the off-board one and the doubtful
            // no-mate from the sub-register.
            EXPECT_EQ(plain, (std::vector<uint8_t>{1, 254, 0, 254, 254, 255}));
        }
    }
}

TEST_F(RegisterTest, SubregisterKeepsTheLargestValues)
{
    auto board = NumberedBoard(17);
    // The last argument runs opposite to Insert's: false fills MovesMate and true fills
    // MovesNoMate. Both keep their largest value, so 9 stays over 5 and 7 over 5, whereas the main
    // table keeps the shortest mate.
    m_Register.InsertResultIntoSubregister(9, *board, SH, PARAMS, false);
    m_Register.InsertResultIntoSubregister(5, *board, SH, PARAMS, false);
    m_Register.InsertResultIntoSubregister(7, *board, SH, PARAMS, true);
    m_Register.InsertResultIntoSubregister(5, *board, SH, PARAMS, true);
    // Mate 9 and no-mate 7 together: kept as they are, no correction.
    const auto& sub = *m_Register.m_mapSubregisters.at(HeuristicsKey(SH, PARAMS));
    const TRegisterValue* value = sub.m_Table.Find(board->m_cFields, TChessboard::CalculateHash(*board));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->MovesMate, 9);
    EXPECT_EQ(value->MovesNoMate, 7);
    EXPECT_EQ(sub.m_pOwner, &m_Register);
    // Four inserts for one board under one key make a single doubtful element.
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 1u);
}

TEST_F(RegisterTest, RangeAndShortestMate)
{
    auto five = NumberedBoard(1), six = NumberedBoard(2), none = NumberedBoard(3), one = NumberedBoard(4);
    m_Register.Insert(5, *five, true);
    m_Register.Insert(6, *six, true);
    m_Register.Insert(1, *one, true);
    m_Register.InsertIntoSubregister(11, *none, SH, PARAMS);
    EXPECT_EQ(m_Register.GetShortestMate(11, *five, SH, PARAMS), 5);
    // The answer is an odd length: a mate stored with 6 plies is reported as 7.
    EXPECT_EQ(m_Register.GetShortestMate(11, *six, SH, PARAMS), 7);
    EXPECT_EQ(m_Register.GetShortestMate(11, *one, SH, PARAMS), 1);
    // The negative answers differ: -2 means that nothing is known for this limit, here because the
    // mate in 5 is longer than 3, and -1 that there is just a doubtful no-mate. A proven no-mate
    // gives 0.
    EXPECT_EQ(m_Register.GetShortestMate(3, *five, SH, PARAMS), -2);
    EXPECT_EQ(m_Register.GetShortestMate(11, *none, SH, PARAMS), -1);
    m_Register.Insert(7, *none, false);
    EXPECT_EQ(m_Register.GetShortestMate(7, *none, SH, PARAMS), 0);

    // The mate in 5 lies above 3 and within 7, so it is in the range. With 3 as both bounds it is
    // out of reach, and with 5 as the lower bound it counts as a plain mate.
    EXPECT_EQ(m_Register.IsMateInRange(3, 7, *five, SH, PARAMS), TEMPREG_MATE_IN_RANGE);
    EXPECT_EQ(m_Register.IsMateInRange(3, 3, *five, SH, PARAMS), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.IsMateInRange(5, 7, *five, SH, PARAMS), TEMPREG_MATE);
}

TEST(RegisterCapacity, FollowsTheMemoryShare)
{
    const uint64_t physical = GetMemoryStatus().m_nTotalPhysical;
    ASSERT_GT(physical, 0u);
    for (uint32_t megabytes : {0u, 1u, 64u, 0xFFFFFFFFu}) {
        TRegisterMemoryShare share(megabytes);
        TAggregatedTemporaryChessboardRegister reg;
        // Widened to 64 bits before the shift, as the largest share would overflow 32 bits. That
        // share exceeds the machine's memory, so the physical size becomes the limit.
        const uint64_t limit = std::min<uint64_t>(physical, uint64_t{megabytes} << 20);
        const uint64_t usable = static_cast<uint64_t>(static_cast<double>(limit) * 0.73);
        EXPECT_EQ(reg.m_nMemoryLimit.load(), limit) << megabytes;
        EXPECT_EQ(reg.m_nUsableMemory.load(), usable) << megabytes;
        EXPECT_EQ(reg.m_nCapacity.load(), static_cast<uint32_t>(usable / TRegisterCombinedMap::MAX_ITEM_BYTES)) << megabytes;
    }
    TRegisterMemoryShare share(1);
    TAggregatedTemporaryChessboardRegister reg;
    // 1 MB is 1048576 bytes; 73 % of it is 765460.48, cut to 765460. For 2 MB the same steps give
    // 1530920.
    EXPECT_EQ(reg.m_nCapacity.load(), 765460u / TRegisterCombinedMap::MAX_ITEM_BYTES);
    // The limit follows a changed share only when asked to.
    g_ProgramOptions.TempRegisterLimitMB = 2;
    EXPECT_EQ(reg.m_nCapacity.load(), 765460u / TRegisterCombinedMap::MAX_ITEM_BYTES);
    reg.SetMemoryLimit();
    EXPECT_EQ(reg.m_nCapacity.load(), 1530920u / TRegisterCombinedMap::MAX_ITEM_BYTES);
}

TEST(RegisterCapacity, CapacityZeroStoresNoDoubtfulResult)
{
    TRegisterMemoryShare share(0);
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    ASSERT_EQ(reg.m_nCapacity.load(), 0u);
    auto board = NumberedBoard(1);
    reg.InsertIntoSubregister(9, *board, SH, PARAMS);
    reg.InsertResultIntoSubregister(9, *board, SH, PARAMS, false);
    // Not even an empty sub-register is created when there is no room, so the map does not grow
    // with keys that can hold nothing.
    EXPECT_TRUE(reg.m_mapSubregisters.empty());
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    // The searches' check before a main insert: full at once.
    EXPECT_GE(reg.m_nItemCount.load(), reg.m_nCapacity.load());
}

TEST_F(RegisterTest, SkippedRemovalsKeepTheSubregister)
{
    auto a = NumberedBoard(1), b = NumberedBoard(2);
    m_Register.InsertIntoSubregister(9, *a, SH, PARAMS);
    m_Register.InsertIntoSubregister(9, *b, SH, PARAMS);
    m_Register.SkipNextRemoveDoubtful(SH, PARAMS);
    m_Register.SkipNextRemoveDoubtful(SH, PARAMS);
    // A pending skip uses up one removal, which then returns 0 and leaves the items alone. After
    // two skips it is the third call that removes both items.
    EXPECT_EQ(m_Register.RemoveDoubtful(SH, PARAMS), 0u);
    EXPECT_EQ(m_Register.RemoveDoubtful(SH, PARAMS), 0u);
    EXPECT_EQ(m_Register.IsMate(9, *a, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(m_Register.RemoveDoubtful(SH, PARAMS), 2u);
    EXPECT_EQ(m_Register.IsMate(9, *a, SH, PARAMS), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 0u);
    // Emptied, it stays and takes new results.
    ASSERT_EQ(m_Register.m_mapSubregisters.size(), 1u);
    // The sub-register object is still in the map after the removal, and this insert goes into its
    // emptied table.
    m_Register.InsertIntoSubregister(9, *a, SH, PARAMS);
    EXPECT_EQ(m_Register.IsMate(9, *a, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
}

TEST_F(RegisterTest, HandedOverItemsLeaveTheSubregisterEmptyAndInUse)
{
    auto a = NumberedBoard(1), b = NumberedBoard(2);
    m_Register.InsertIntoSubregister(9, *a, SH, PARAMS);
    m_Register.InsertIntoSubregister(9, *b, SH, PARAMS);
    TTemporaryChessboardRegister<1>& sub = *m_Register.m_mapSubregisters.at(HeuristicsKey(SH, PARAMS));
    // Kept for the comparison below: the array handed over must have exactly this many buckets.
    const uint32_t buckets = sub.m_Table.m_nBucketCount;
    ASSERT_GT(buckets, 0u);
    // Another bucket count would not fit the stripes' mask: nothing changes.
    TRegisterCombinedMap other;
    other.Resize(buckets * 2);
    EXPECT_FALSE(sub.HandOverItems(other));
    EXPECT_EQ(CountItems(sub.m_Table), 2u);
    EXPECT_TRUE(IsArrayClear(other));

    TRegisterCombinedMap spare;
    spare.Resize(buckets);
    // The two tables trade arrays: the spare takes the items, and the sub-register goes on with
    // the spare's array. That array has to be clear, or old content would turn up as results.
    ASSERT_TRUE(sub.HandOverItems(spare));
    EXPECT_EQ(sub.m_nItemCount.load(), 0u);
    EXPECT_EQ(sub.m_Table.m_nBucketCount, buckets);
    EXPECT_TRUE(IsArrayClear(sub.m_Table));
    EXPECT_EQ(CountItems(spare), 2u);
    EXPECT_EQ(m_Register.IsMate(9, *a, SH, PARAMS), TEMPREG_NO_ENTRY);
    // The array it took on takes new results.
    m_Register.InsertIntoSubregister(9, *a, SH, PARAMS);
    EXPECT_EQ(m_Register.IsMate(9, *a, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    // The second item went with the old array and must not come back when the first is stored
    // again.
    EXPECT_EQ(m_Register.IsMate(9, *b, SH, PARAMS), TEMPREG_NO_ENTRY);
}

TEST_F(RegisterTest, UnusedDoubtfulResultsGoKeysNeverNamedStay)
{
    auto board = NumberedBoard(1);
    m_Register.InsertIntoSubregister(9, *board, 1, 0); // key never named: kept
    m_Register.InsertIntoSubregister(9, *board, 2, 0); // skip count back at 0: removed
    m_Register.InsertIntoSubregister(9, *board, 3, 0); // skip pending: kept
    // A skip and the removal that consumes it cancel out, but the key stays in the skip map with
    // count 0, and that makes it count as unused.
    m_Register.SkipNextRemoveDoubtful(2, 0);
    EXPECT_EQ(m_Register.RemoveDoubtful(2, 0), 0u);
    m_Register.SkipNextRemoveDoubtful(3, 0);
    // Takes the one item under key 2. Key 3 still has a skip pending, and key 1 is not in the skip
    // map, so both keep their results.
    EXPECT_EQ(m_Register.RemoveUnusedDoubtful(), 1u);
    EXPECT_EQ(m_Register.IsMate(9, *board, 1, 0), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(m_Register.IsMate(9, *board, 2, 0), TEMPREG_NO_ENTRY);
    EXPECT_EQ(m_Register.IsMate(9, *board, 3, 0), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 2u);
}

TEST_F(RegisterTest, RemoveNMoversKeepsDoubtfulNoMatesTwoPliesLonger)
{
    auto mate5 = NumberedBoard(1), noMate5 = NumberedBoard(2), mate7 = NumberedBoard(3);
    m_Register.Insert(5, *mate5, true);
    m_Register.Insert(5, *noMate5, false);
    m_Register.Insert(7, *mate7, true);
    m_Register.InsertIntoSubregister(5, *mate5, SH, PARAMS);
    m_Register.InsertIntoSubregister(3, *noMate5, SH, PARAMS);
    // In the main part, results up to 5 plies go, mates and no-mates alike. Doubtful no-mates go
    // up to 5 - 2 = 3, so the one with 5 plies stays.
    EXPECT_EQ(m_Register.RemoveNMovers(5), 3u); // two main items and the 3-ply no-mate
    EXPECT_EQ(m_Register.m_nItemCount.load(), 1u);
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 1u);
    // The proven mate for this board is gone, so the question now falls through to the doubtful
    // no-mate.
    EXPECT_EQ(m_Register.IsMate(5, *mate5, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    // The mate in 7 goes, and the doubtful 5 too, because it now equals 7 - 2.
    EXPECT_EQ(m_Register.RemoveNMovers(7), 2u);
    EXPECT_EQ(m_Register.GetElementsCount(), 0u);
}

TEST_F(RegisterTest, ClearModes)
{
    auto board = NumberedBoard(1);
    m_Register.Insert(9, *board, true);
    m_Register.InsertIntoSubregister(9, *board, SH, PARAMS);
    m_Register.SkipNextRemoveDoubtful(SH, PARAMS);

    // The mode 255 drops the sub-registers and their count but leaves the main table and its size
    // as they are. Pending skips survive too.
    m_Register.Clear(255, true);
    EXPECT_TRUE(m_Register.m_mapSubregisters.empty());
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 0u);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), 1);
    EXPECT_EQ(m_Register.m_mapSkipCounts.at(HeuristicsKey(SH, PARAMS)), 1);

    m_Register.InsertIntoSubregister(11, *board, SH, PARAMS);
    // The mode 0 also empties the main table and gives up its size; the skip count is still 1 at
    // the end of the test.
    m_Register.Clear(0, true);
    EXPECT_EQ(m_Register.GetElementsCount(), 0u);
    EXPECT_TRUE(m_Register.m_mapSubregisters.empty());
    EXPECT_FALSE(m_Register.m_Table.IsSized());
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), TEMPREG_NO_ENTRY);
    // Unsized, it stores nothing until it is sized again.
    m_Register.Insert(9, *board, true);
    EXPECT_EQ(m_Register.m_nItemCount.load(), 0u);
    m_Register.SetBucketCount(REGISTER_BUCKETS_SMALL);
    m_Register.Insert(9, *board, true);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), 1);
    EXPECT_EQ(m_Register.m_mapSkipCounts.at(HeuristicsKey(SH, PARAMS)), 1);
}

TEST_F(RegisterTest, SetBucketCountDropsItemsOnlyOnAChange)
{
    auto board = NumberedBoard(1);
    m_Register.Insert(9, *board, true);
    m_Register.InsertIntoSubregister(9, *board, SH, PARAMS);
    // The same size again must be a plain no-op, or a repeated call would throw away results that
    // are still good.
    m_Register.SetBucketCount(REGISTER_BUCKETS_SMALL);
    EXPECT_EQ(m_Register.GetElementsCount(), 2u);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), 1);

    m_Register.SetBucketCount(REGISTER_BUCKETS_LARGE);
    EXPECT_EQ(m_Register.GetElementsCount(), 0u);
    EXPECT_EQ(m_Register.m_Table.m_nBucketCount, REGISTER_BUCKETS_LARGE);
    // The sub-register stays in the map, emptied, and its table follows the new size.
    EXPECT_EQ(m_Register.m_mapSubregisters.at(HeuristicsKey(SH, PARAMS))->m_Table.m_nBucketCount, REGISTER_BUCKETS_LARGE);
    // Asked for 11 plies, since a mate in 9 left in the main table would answer 1 here.
    EXPECT_EQ(m_Register.IsMate(11, *board, SH, PARAMS), TEMPREG_NO_ENTRY);
    // New sub-registers get the new count.
    m_Register.InsertIntoSubregister(9, *board, SH + 1, PARAMS);
    EXPECT_EQ(m_Register.m_mapSubregisters.at(HeuristicsKey(SH + 1, PARAMS))->m_Table.m_nBucketCount,
              REGISTER_BUCKETS_LARGE);
    // The step from the small to the large table lies between 13 and 15 plies.
    EXPECT_EQ(RegisterBucketCountForPlies(13), REGISTER_BUCKETS_SMALL);
    EXPECT_EQ(RegisterBucketCountForPlies(15), REGISTER_BUCKETS_LARGE);
}

TEST_F(RegisterTest, SwapExchangesContentsAndSubregisterOwners)
{
    auto board = NumberedBoard(1);
    m_Register.Insert(9, *board, true);
    m_Register.InsertIntoSubregister(7, *board, SH, PARAMS);

    TAggregatedTemporaryChessboardRegister local;
    local.SetBucketCount(REGISTER_BUCKETS_SMALL);
    m_Register.Swap(local);
    EXPECT_EQ(m_Register.GetElementsCount(), 0u);
    EXPECT_EQ(m_Register.IsMate(9, *board, SH, PARAMS), TEMPREG_NO_ENTRY);
    EXPECT_EQ(local.IsMate(9, *board, SH, PARAMS), 1);
    // A sub-register points back to the register that holds it. The swap has to redirect that
    // pointer, or after swapping back it would still lead to the local register, which dies with
    // the test.
    EXPECT_EQ(local.m_mapSubregisters.at(HeuristicsKey(SH, PARAMS))->m_pOwner, &local);

    m_Register.Swap(local);
    EXPECT_EQ(m_Register.GetElementsCount(), 2u);
    EXPECT_EQ(m_Register.IsMate(7, *board, SH, PARAMS), TEMPREG_NO_MATE_UNDER_HEURISTICS);
    EXPECT_EQ(m_Register.m_mapSubregisters.at(HeuristicsKey(SH, PARAMS))->m_pOwner, &m_Register);

    m_Register.SwapTemporaryParts(local);
    // Both items moved, the proven one as well as the doubtful one, so this swap is not limited to
    // the sub-registers.
    EXPECT_EQ(local.GetElementsCount(), 2u);
    EXPECT_EQ(local.DoubtfulElementsIn.load(), 1u);
    EXPECT_EQ(m_Register.GetElementsCount(), 0u);
}

// ---- Clean-up when full ----

namespace {

class RegisterCleanUpTest : public ::testing::Test {
protected:
    // 6 MB are 6291456 bytes, of which 73 % are 4592762; at 592 bytes an item that makes 7758. The
    // fill sizes in the tests below are chosen against this number.
    TRegisterMemoryShare m_Share{6}; // room for 7758 items
    TAggregatedTemporaryChessboardRegister m_Register;

    void SetUp() override
    {
        m_Register.SetBucketCount(REGISTER_BUCKETS_SMALL);
        ASSERT_EQ(m_Register.m_nCapacity.load(), 7758u);
    }

    // count mates of each length in the main table.
    void Fill(std::initializer_list<uint16_t> lengths, uint32_t count)
    {
        // The numbering goes on from call to call, so each insert meets a new board and the item
        // count grows by exactly the number of inserts.
        uint32_t number = m_nNext;
        for (uint16_t plies : lengths) {
            for (uint32_t i = 0; i < count; ++i)
                m_Register.Insert(plies, *NumberedBoard(++number), true);
        }
        m_nNext = number;
    }

    uint32_t CountOfLength(uint16_t plies) const
    {
        uint32_t n = 0;
        m_Register.m_Table.ForEachItem([&](const TChessboardRegisterItem&, const TRegisterValue& v) { n += v.MovesMate == plies; });
        return n;
    }

    // Lets the clean-up run again at once.
    void ForgetLastCleanUp() { m_Register.m_nLastCleanUpTick = GetTickCount64() - 100; }

    uint32_t m_nNext = 0;
};

} // namespace

TEST_F(RegisterCleanUpTest, ShortestResultsGoFirst)
{
    Fill({3, 5, 9, 15}, 2000);
    // 8000 items against a capacity of 7758: Insert itself does not stop at the capacity, so the
    // register can be filled beyond it.
    ASSERT_GE(m_Register.GetElementsCount(), m_Register.m_nCapacity.load());
    ForgetLastCleanUp();
    m_Register.EmptySomeDataWhenRegisterFull(false);
    // Removal goes by length: taking the 3s and 5s halves the 8000 items, which is enough, so the
    // 9s and 15s are left alone.
    EXPECT_EQ(CountOfLength(3), 0u);
    EXPECT_EQ(CountOfLength(5), 0u);
    EXPECT_EQ(CountOfLength(9), 2000u);
    EXPECT_EQ(CountOfLength(15), 2000u);
    EXPECT_EQ(m_Register.m_nItemCount.load(), 4000u);
    // 2000 three-ply results are less than a third of the capacity: no longer worth storing.
    EXPECT_EQ(m_Register.m_bStore3PlyItems.load(), 0);
}

TEST_F(RegisterCleanUpTest, UnusedHeuristicsGoBeforeAnything)
{
    Fill({5}, 2000);
    for (uint32_t i = 0; i < 5000; ++i)
        m_Register.InsertIntoSubregister(9, *NumberedBoard(100000 + i), SH, PARAMS);
    // Their key's skip count is 0: unused.
    m_Register.SkipNextRemoveDoubtful(SH, PARAMS);
    // Uses up the skip just made, so it removes nothing; its effect is a key with count 0 in the
    // skip map. The 5000 items must still be there afterwards.
    m_Register.RemoveDoubtful(SH, PARAMS);
    ASSERT_EQ(m_Register.DoubtfulElementsIn.load(), 5000u);
    ForgetLastCleanUp();
    m_Register.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(m_Register.DoubtfulElementsIn.load(), 0u);
    // The 2000 short mates in the main table stay, since dropping the unused doubtful results made
    // enough room. Three-ply results are still stored for the same reason.
    EXPECT_EQ(m_Register.m_nItemCount.load(), 2000u);
    EXPECT_EQ(m_Register.m_bStore3PlyItems.load(), 1);
}

TEST_F(RegisterCleanUpTest, RecentRunOrEnoughRoomMeansNothingToDo)
{
    Fill({5}, 5000);
    // Another thread has just made room.
    m_Register.m_nLastCleanUpTick = GetTickCount64();
    m_Register.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(m_Register.m_nItemCount.load(), 5000u);
    // Nearly full, but a quarter is still free.
    ForgetLastCleanUp();
    const uint64_t tick = m_Register.m_nLastCleanUpTick;
    // 5000 of 7758 is about 64 %, below the three quarters at which this call would start to
    // remove.
    m_Register.EmptySomeDataWhenRegisterFull(true);
    EXPECT_EQ(m_Register.m_nItemCount.load(), 5000u);
    // A call that finds nothing to do leaves the stamp alone, so it does not hold up a real
    // clean-up that is needed soon after.
    EXPECT_EQ(m_Register.m_nLastCleanUpTick, tick);
}

TEST_F(RegisterCleanUpTest, OverfullRegisterRemovesUntilEnough)
{
    Fill({9}, 2000);
    Fill({11}, 4000);
    Fill({13}, 3000);
    ForgetLastCleanUp();
    // From 9000 items, dropping the 2000 nines leaves 7000, still about 90 % of the capacity. The
    // elevens have to go as well, which leaves 3000.
    m_Register.EmptySomeDataWhenRegisterFull(false);
    // Up to 9 plies freed too little, so 10 and 11 went as well.
    EXPECT_EQ(CountOfLength(9), 0u);
    EXPECT_EQ(CountOfLength(11), 0u);
    EXPECT_EQ(CountOfLength(13), 3000u);
    // The run has set its stamp, so a second thread arriving within 100 ms would find the work
    // done.
    EXPECT_GT(m_Register.m_nLastCleanUpTick + 100, GetTickCount64());
}

TEST_F(RegisterCleanUpTest, LogTracesTheRun)
{
    const std::filesystem::path saved = std::filesystem::current_path();
    // The process number in the name keeps test programs that run at the same time out of each
    // other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velmora_reglog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // An old log would stand before the new lines and spoil the exact comparison at the end.
    std::filesystem::remove(GetUserDataFolder() + "/registerInfo.log");
    g_ProgramOptions.RegisterInfoLog = true;
    m_Register.InsertIntoSubregister(9, *NumberedBoard(1), 5, 7);
    m_Register.RemoveDoubtful(5, 7);
    g_ProgramOptions.RegisterInfoLog = false;
    m_Register.RemoveDoubtful(5, 7); // not logged
    EXPECT_FALSE(std::filesystem::exists("registerInfo.log")); // the user's data folder has it
    std::ifstream in(GetUserDataFolder() + "/registerInfo.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Back to the former folder first, so that the folder being deleted is no longer the working
    // one.
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(dir);
    // Two entries, one before and one after the removal, each with the key's two halves; the
    // doubtful count falls from 1 to 0 between them.
    EXPECT_EQ(text, "RemoveDoubtful start., msg params: 5, 7\n"
                    "\t\t\tElementsIn= 0, DoubtfulElementsIn=1\n"
                    "RemoveDoubtful complete., msg params: 5, 7\n"
                    "\t\t\tElementsIn= 0, DoubtfulElementsIn=0\n");
}

namespace {

// The removal of doubtful results as a plain model: skip counts by key (a removal names its
// key there), and the numbers stored under each key that has a sub-register.
struct TDoubtfulModel {
    std::map<uint64_t, int32_t> skips;
    std::map<uint64_t, std::set<uint32_t>> subs;
    std::map<uint64_t, uint8_t> store3;

    uint32_t Remove(uint64_t key)
    {
        // The index operator makes an entry with count 0 for a new key. That is intended: a
        // removal names its key even when there is nothing to remove, and the clean-up walks the
        // named keys.
        int32_t& n = skips[key];
        if (n != 0) {
            --n;
            return 0;
        }
        auto it = subs.find(key);
        if (it == subs.end())
            return 0;
        const auto removed = static_cast<uint32_t>(it->second.size());
        // The set is emptied but its entry stays, as the register keeps an emptied sub-register in
        // its map.
        it->second.clear();
        // An emptied sub-register stores short results again, even if a clean-up had switched them
        // off.
        store3[key] = 1;
        return removed;
    }
};

// Runs ops on the register and the model: I insert (number ++), S skip, R remove, U remove the
// unused, Z stop the sub-register storing short results (as a clean-up does); the next letter
// names the key (a, b or c). Returns, counts, skip counts and sub-registers agree at each step.
void RunDoubtfulOps(TAggregatedTemporaryChessboardRegister& reg, const std::string& ops)
{
    TDoubtfulModel model;
    uint32_t number = 0;
    // Takes two characters at a time, operation and key; the bound leaves out a last letter
    // without its partner.
    for (size_t i = 0; i + 1 < ops.size(); i += 2) {
        const uint32_t heuristics = static_cast<uint32_t>(ops[i + 1] - 'a' + 1);
        const uint64_t key = HeuristicsKey(heuristics, PARAMS);
        // A failure then shows the operations up to and including the one that broke the
        // agreement.
        SCOPED_TRACE(ops.substr(0, i + 2));
        switch (ops[i]) {
        case 'I':
            reg.InsertIntoSubregister(9, *NumberedBoard(++number), heuristics, PARAMS);
            // The flag is set just when the key is new to the model. A 0 left by Z must outlast
            // later inserts until a removal resets it.
            if (model.subs[key].insert(number).second && !model.store3.count(key))
                model.store3[key] = 1;
            break;
        case 'S':
            reg.SkipNextRemoveDoubtful(heuristics, PARAMS);
            ++model.skips[key];
            break;
        case 'R': EXPECT_EQ(reg.RemoveDoubtful(heuristics, PARAMS), model.Remove(key)); break;
        // The key letter is ignored here. Remove looks up a key that is already in the map, so it
        // adds no entry while the loop walks it, and with count 0 it does not change the count
        // either.
        case 'U': {
            uint32_t expected = 0;
            for (const auto& [k, n] : model.skips)
                if (n == 0)
                    expected += model.Remove(k);
            EXPECT_EQ(reg.RemoveUnusedDoubtful(), expected);
            break;
        }
        case 'Z':
            if (auto it = reg.m_mapSubregisters.find(key); it != reg.m_mapSubregisters.end()) {
                it->second->m_bStore3PlyItems.store(0);
                model.store3[key] = 0;
            }
            break;
        }
        EXPECT_EQ(reg.m_mapSkipCounts, model.skips);
        // Fatal, because the loop below compares sub-register by sub-register and needs both maps
        // to hold the same keys.
        ASSERT_EQ(reg.m_mapSubregisters.size(), model.subs.size());
        uint32_t total = 0;
        for (const auto& [k, numbers] : model.subs) {
            ASSERT_TRUE(reg.m_mapSubregisters.count(k));
            const TTemporaryChessboardRegister<1>& sub = *reg.m_mapSubregisters.at(k);
            EXPECT_EQ(sub.m_nItemCount.load(), numbers.size());
            // Counted by walking the table, so the item counter and the real contents are checked
            // apart from each other.
            EXPECT_EQ(CountItems(sub.m_Table), numbers.size());
            EXPECT_EQ(sub.m_bStore3PlyItems.load(), model.store3.at(k));
            total += static_cast<uint32_t>(numbers.size());
        }
        EXPECT_EQ(reg.DoubtfulElementsIn.load(), total);
    }
}

} // namespace

// The sequences of the passes: a skip before the first removal of a pass, removals with no
// sub-register yet, of a filled one and of one already emptied (by another worker), and the
// clean-up's removal of every key whose skip count is back at 0.
TEST_F(RegisterTest, DoubtfulRemovalsAsThePassesMakeThem)
{
    // The second sequence, traced: two inserts, a skip, then removals that return 0, 2 and 0; one
    // more insert, then removals that return 1 and 0.
    const char* sequences[] = {
        "RaRaRaUa",                 // no sub-register: the key is named all the same
        "IaIaSaRaRaRaIaRaRa",       // skip then remove; emptied, it fills again
        "SaSaIaRaIaRaRaRa",         // two skips pending
        "IaIaIaRaRaRaRa",           // filled, then the other workers find it empty
        "IaRaZaRaIaZaRa",           // emptied, but not storing short results: reset
        "RbIbIaSaUaIbUaRaUa",       // the clean-up takes only keys with no skip pending
        "IcUaRcIcUaSaIaRaRaUa",     // a key named by a removal is walked by the clean-up
    };
    for (const char* ops : sequences) {
        // A new register for each sequence, because the model also starts with no keys, no skips
        // and no items.
        TAggregatedTemporaryChessboardRegister reg;
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        RunDoubtfulOps(reg, ops);
    }
    // Random ones over three keys.
    std::mt19937 random(54);
    for (int n = 0; n < 20; ++n) {
        std::string ops;
        for (int i = 0; i < 60; ++i) {
            // The repeated letters set the weights: inserts and removals come three times as often
            // as a skip, a clean-up or a stop of short results.
            ops += "IIISRRRUZ"[random() % 9];
            ops += static_cast<char>('a' + random() % 3);
        }
        TAggregatedTemporaryChessboardRegister reg;
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        RunDoubtfulOps(reg, ops);
    }
}
