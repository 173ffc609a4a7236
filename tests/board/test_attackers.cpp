#include "board/attacker_scan.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/white_attack_sets.h"
#include "common/board_setup.h"
#include "common/ray_walks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

const auto& RandomBoards()
{
    static const auto boards = MakeRandomBoards(600, 977u);
    return boards;
}

using TFind = bool (TChessboard::*)(int, int, uint8_t*) const;
using TList = uint8_t (TChessboard::*)(int, int, uint8_t*) const;

struct TMember {
    const char* m_sName;
    TFind m_pFind;
    TList m_pList;
    bool m_bBlack, m_bKingFirst, m_bFlagPins, m_bXRay;
};

#define FIND(name, black, king, flag, xray) {#name, &TChessboard::name, nullptr, black, king, flag, xray}
#define LIST(name, black, king, flag, xray) {#name, nullptr, &TChessboard::name, black, king, flag, xray}

const TMember MEMBERS[] = {
    FIND(FindBlackAttackerOfField, true, false, false, false),
    FIND(FindBlackAttackerOfFieldInclKing, true, true, false, false),
    FIND(FindBlackAttackerOfFieldWithPinFlag, true, false, true, false),
    FIND(FindBlackAttackerOfFieldInclKingWithPinFlag, true, true, true, false),
    LIST(ListBlackAttackersOfFieldLegal, true, false, false, false),
    LIST(ListBlackAttackersOfFieldInclKing, true, true, false, false),
    LIST(ListBlackAttackersOfFieldWithPinFlags, true, false, true, false),
    LIST(ListBlackAttackersOfFieldInclKingWithPinFlags, true, true, true, false),
    LIST(ListBlackAttackersOfFieldWithXRay, true, false, false, true),
    LIST(ListBlackAttackersOfFieldInclKingWithXRay, true, true, false, true),
    LIST(ListBlackAttackersOfFieldWithXRays, true, false, true, true),
    LIST(ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags, true, true, true, true),
    FIND(FindWhiteAttackerOfField, false, false, false, false),
    FIND(FindWhiteAttackerOfFieldInclKing, false, true, false, false),
    FIND(FindWhiteAttackerOfFieldWithPinFlag, false, false, true, false),
    FIND(FindWhiteAttackerOfFieldInclKingWithPinFlag, false, true, true, false),
    FIND(FindWhiteAttackerOfFieldInclKingWithXRay, false, true, false, true),
    LIST(ListWhiteAttackersOfFieldLegal, false, false, false, false),
    LIST(ListWhiteAttackersOfFieldInclKing, false, true, false, false),
    LIST(ListWhiteAttackersOfFieldWithPinFlags, false, false, true, false),
    LIST(ListWhiteAttackersOfFieldLegalWithXRays, false, false, false, true),
    LIST(ListWhiteAttackersOfFieldInclKingWithXRay, false, true, false, true),
    LIST(ListWhiteAttackersOfFieldWithXRays, false, false, true, true),
};

// The check-state form of an attacker set: -1, the only attacker's field, or 64.
int8_t CheckState(const std::vector<int>& attackers)
{
    return attackers.empty() ? -1 : attackers.size() == 1 ? static_cast<int8_t>(attackers[0]) : 64;
}

} // namespace

TEST(Attackers, ScanMembersAgreeWithBruteForce)
{
    for (const auto& board : RandomBoards())
        for (int t = 0; t < 64; ++t) {
            const int file = FileOf(t), rank = RankOf(t);
            const auto black = BruteCandidates(*board, t, true);
            const auto white = BruteCandidates(*board, t, false);
            for (const TMember& m : MEMBERS) {
                // A side's own king field is no capture target.
                if (t == (m.m_bBlack ? board->BlackKingField() : board->WhiteKingField()))
                    continue;
                const auto expected = ExpectedEntries(*board, m.m_bBlack ? black : white, t, m.m_bBlack,
                                                      m.m_bKingFirst, m.m_bFlagPins, m.m_bXRay);
                uint8_t out[64];
                if (m.m_pList) {
                    const uint8_t n = (board.get()->*m.m_pList)(file, rank, out);
                    std::vector<uint8_t> got(out, out + n);
                    std::sort(got.begin(), got.end());
                    ASSERT_EQ(got, expected) << m.m_sName << " " << t << " " << BoardText(*board);
                } else {
                    out[0] = 0xEE;
                    const bool found = (board.get()->*m.m_pFind)(file, rank, out);
                    ASSERT_EQ(found, !expected.empty()) << m.m_sName << " " << t << " " << BoardText(*board);
                    if (found) {
                        ASSERT_TRUE(std::binary_search(expected.begin(), expected.end(), out[0]))
                            << m.m_sName << " " << t << " " << BoardText(*board);
                    } else {
                        ASSERT_EQ(out[0], 0xEE);
                    }
                }
            }
        }
}

TEST(Attackers, AttackTestsAndCheckStateListsAgreeWithBruteForce)
{
    for (const auto& board : RandomBoards()) {
        const uint8_t* fields = board->m_cFields;
        for (int t = 0; t < 64; ++t) {
            const int file = FileOf(t), rank = RankOf(t);
            // Attackers other than the kings; a blocked black pawn captures, a blocked white one
            // does not.
            std::vector<int> white, black;
            bool whiteAny = board->WhiteKingField() == t;
            for (int s = 0; s < 64; ++s) {
                const uint8_t code = fields[s];
                if (!BruteAttacks(fields, s, t, (code & FIGURE_BLACK) != 0))
                    continue;
                if (code & FIGURE_WHITE)
                    whiteAny = true;
                if ((code & FIGURE_TYPE_MASK) != FIGURE_KING)
                    ((code & FIGURE_WHITE) ? white : black).push_back(s);
            }
            ASSERT_EQ(board->IsFieldAttackedByWhite(file, rank), whiteAny) << t;
            ASSERT_EQ(board->IsFieldAttackedByWhiteByScan(file, rank), whiteAny) << t;

            for (bool isBlack : {false, true}) {
                std::vector<int> attackers = isBlack ? black : white;
                uint8_t pairs[2 * 20];
                uint64_t count = 1; // appended after an entry already there
                const int8_t state = isBlack ? board->ListBlackAttackersOfField(file, rank, pairs, &count)
                                             : board->ListWhiteAttackersOfField(file, rank, pairs, &count);
                ASSERT_EQ(count, attackers.size() + 1);
                std::vector<int> listed;
                for (uint64_t i = 1; i < count; ++i)
                    listed.push_back(FieldOf(pairs[2 * i], pairs[2 * i + 1]));
                std::sort(listed.begin(), listed.end());
                ASSERT_EQ(listed, attackers) << t;
                const int king = isBlack ? board->BlackKingField() : board->WhiteKingField();
                if (IsNextTo(king, t))
                    attackers.insert(attackers.begin(), king);
                ASSERT_EQ(state, CheckState(attackers)) << t << " " << isBlack;
                const int8_t bare = isBlack ? board->ListBlackAttackersOfField(file, rank, nullptr, nullptr)
                                            : board->ListWhiteAttackersOfField(file, rank, nullptr, nullptr);
                ASSERT_EQ(bare, state);
            }
        }
    }
}

TEST(Attackers, DoesFigureAttackFieldAgreesWithBruteForce)
{
    for (const auto& board : RandomBoards())
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = board->m_cFields[s];
            for (int t = 0; t < 64; ++t) {
                // Its own field: kings and sliders yes, knights and pawns no.
                const bool expected = t == s ? code && !(code & (FIGURE_PAWN | FIGURE_KNIGHT))
                                             : BruteAttacks(board->m_cFields, s, t, true);
                ASSERT_EQ(board->DoesFigureAttackField(static_cast<uint8_t>(t), static_cast<uint8_t>(s)), expected)
                    << s << " " << t;
            }
        }
}

TEST(Attackers, WhiteAttackEdgeCases)
{
    // A white pawn on a2 attacks b3 only.
    auto pawn = MakeBoard("Kh1 kh8 Pa2");
    EXPECT_TRUE(pawn->IsFieldAttackedByWhite(1, 2));
    EXPECT_FALSE(pawn->IsFieldAttackedByWhite(1, 1));
    EXPECT_FALSE(pawn->IsFieldAttackedByWhite(0, 2));
    // With valid lists a rook on the target does not attack it; a second rook behind does.
    auto rooks = MakeBoard("Kh1 kh8 Ra1 Ra4");
    ASSERT_TRUE(rooks->m_bWhiteFigureListsValid);
    EXPECT_TRUE(rooks->IsFieldAttackedByWhite(0, 3));
    auto rook = MakeBoard("Kh1 kh8 Ra4");
    EXPECT_FALSE(rook->IsFieldAttackedByWhite(0, 3));
    // Next to the king and attacked by one knight: 64, only the knight listed.
    auto knight = MakeBoard("Ke1 kh8 Nb3");
    uint8_t pairs[8];
    uint64_t count = 0;
    EXPECT_EQ(knight->ListWhiteAttackersOfField(3, 1, pairs, &count), 64);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(FieldOf(pairs[0], pairs[1]), Field("b3"));
}

TEST(Attackers, AttackThroughWhiteFigure)
{
    // Rook a1, target a8: through a knight yes, through a pawn no; with the lists valid, not
    // through two figures.
    for (bool valid : {true, false}) {
        auto knight = MakeBoard("Kh1 kh8 Ra1 Na2");
        auto pawn = MakeBoard("Kh1 kh8 Ra1 Pa2");
        auto two = MakeBoard("Kh1 kh8 Ra1 Na2 Ba3");
        for (auto* b : {knight.get(), pawn.get(), two.get()})
            b->m_bWhiteFigureListsValid = valid;
        EXPECT_TRUE(knight->IsFieldAttackedByWhiteThroughWhiteFigure(0, 7));
        EXPECT_FALSE(knight->IsFieldAttackedByWhite(0, 7));
        EXPECT_FALSE(pawn->IsFieldAttackedByWhiteThroughWhiteFigure(0, 7));
        // Scanning the board, any number of white figures may stand between.
        EXPECT_EQ(two->IsFieldAttackedByWhiteThroughWhiteFigure(0, 7), !valid);
    }
    // A black figure always stops the line.
    auto blocked = MakeBoard("Kh1 kh8 Ra1 na2");
    EXPECT_FALSE(blocked->IsFieldAttackedByWhiteThroughWhiteFigure(0, 7));
}

// Each box form with the field test it answers for.
const std::pair<bool (TChessboard::*)(int, int) const, unsigned (TChessboard::*)(int, unsigned) const> BOX_FORMS[] = {
    {&TChessboard::IsFieldAttackedByWhiteThroughWhiteFigure, &TChessboard::BoxFieldsNotAttackedByWhiteThroughWhiteFigure},
    {&TChessboard::IsFieldAttackedByWhite, &TChessboard::BoxFieldsNotAttackedByWhite},
};

TEST(Attackers, BoxFieldsAgreeWithFieldByField)
{
    // Every box on every random board, with the lists trusted and with the board scanned, and
    // with a listed knight taken off its field behind the lists' back.
    for (const auto& board : RandomBoards()) {
        const uint8_t listed = board->m_bWhiteFigureListsValid;
        for (uint8_t valid : {listed, uint8_t{0}})
            for (int king = 0; king < 64; ++king) {
                board->m_bWhiteFigureListsValid = valid;
                const TKingNeighbours& box = KING_NEIGHBOURS[king];
                const unsigned all = (1u << box.m_cCount) - 1;
                for (const auto& [fieldForm, boxForm] : BOX_FORMS) {
                    unsigned expected = 0;
                    for (int i = 0; i < box.m_cCount; ++i)
                        if (!((*board).*fieldForm)(FileOf(box.m_cFields[i]), RankOf(box.m_cFields[i])))
                            expected |= 1u << i;
                    ASSERT_EQ(((*board).*boxForm)(king, all), expected)
                        << king << " " << int{valid} << " " << BoardText(*board);
                    ASSERT_EQ(((*board).*boxForm)(king, all & 0x5A), expected & 0x5A);
                }
            }
        board->m_bWhiteFigureListsValid = listed;
    }
    auto knight = MakeBoard("Kh1 kh8 Nc3");
    ASSERT_TRUE(knight->m_bWhiteFigureListsValid);
    const int d4 = Field("d4"), e4 = Field("e4");
    const auto& box = KING_NEIGHBOURS[d4];
    const auto bitOf = [&](int field) { return 1u << (std::find(box.begin(), box.end(), field) - box.begin()); };
    EXPECT_EQ(knight->BoxFieldsNotAttackedByWhiteThroughWhiteFigure(d4, bitOf(e4)), 0u);
    knight->m_cFields[Field("c3")] = 0;
    EXPECT_EQ(knight->BoxFieldsNotAttackedByWhiteThroughWhiteFigure(d4, bitOf(e4)), bitOf(e4));
}

TEST(Attackers, BoxFieldsOnCrowdedLinesAgreeWithFieldByField)
{
    // Listed sliders of every kind behind white figures, white pawns (blocked or not) and black
    // men: the box forms against the field tests for every centre, the whole box and part of it.
    std::mt19937 random(8803);
    static constexpr uint8_t white[] = {WHITE_KNIGHT, WHITE_PAWN, WHITE_BLOCKED_PAWN, WHITE_BISHOP, WHITE_ROOK};
    static constexpr uint8_t black[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_BLOCKED_PAWN};
    int boards = 0, batteries = 0;
    while (boards < 300) {
        auto board = std::make_unique<TChessboard>(false);
        uint8_t* fields = board->m_cFields;
        auto put = [&](uint8_t code, unsigned first, unsigned count) {
            if (const unsigned field = first + random() % count; !fields[field])
                fields[field] = code;
        };
        put(WHITE_KING, 0, 64);
        put(BLACK_KING, 0, 64);
        put(WHITE_QUEEN, 0, 64);
        for (unsigned n = random() % 6; n > 0; --n)
            put(white[random() % 5], 8, 48);
        for (unsigned n = random() % 8; n > 0; --n)
            put(black[random() % 6], 8, 48);
        if (!board->TryRecountAndValidate(false) || !board->m_bWhiteFigureListsValid)
            continue;
        ++boards;
        const unsigned part = random() % 256;
        for (int king = 0; king < 64; ++king) {
            const TKingNeighbours& box = KING_NEIGHBOURS[king];
            const unsigned all = (1u << box.m_cCount) - 1;
            unsigned answers[2];
            for (int form = 0; form < 2; ++form) {
                const auto& [fieldForm, boxForm] = BOX_FORMS[form];
                unsigned expected = 0;
                for (int i = 0; i < box.m_cCount; ++i)
                    if (!((*board).*fieldForm)(FileOf(box.m_cFields[i]), RankOf(box.m_cFields[i])))
                        expected |= 1u << i;
                answers[form] = ((*board).*boxForm)(king, all);
                ASSERT_EQ(answers[form], expected) << king << " " << form << " " << BoardText(*board);
                ASSERT_EQ(((*board).*boxForm)(king, all & part), expected & part) << king << " " << form << " " << BoardText(*board);
            }
            batteries += answers[0] != answers[1];
        }
    }
    // Enough boxes where a figure between gives the line through it.
    EXPECT_GT(batteries, 500);
}

TEST(Attackers, UnattackedFieldSetAgreesWithFieldByField)
{
    // The random boards, and boards of a few white men among black figures: a lone rook or
    // queen, which the set takes in one walk per target on the slider's lines, and pairs of men
    // whose listed sliders it takes line by line. Each with the lists trusted and distrusted and
    // with the white king off the board, asked for the whole board and for the black king's box.
    std::mt19937 random(31);
    static const std::vector<uint8_t> whiteMen[] = {
        {WHITE_ROOK}, {WHITE_QUEEN}, {WHITE_BISHOP, WHITE_BISHOP}, {WHITE_ROOK, WHITE_ROOK}, {WHITE_QUEEN, WHITE_KNIGHT},
        {WHITE_BISHOP, WHITE_KNIGHT}, {WHITE_ROOK, WHITE_PAWN}, {WHITE_QUEEN, WHITE_BISHOP, WHITE_PAWN},
    };
    std::vector<std::unique_ptr<TChessboard>> fewMen;
    while (fewMen.size() < 1600) {
        auto board = std::make_unique<TChessboard>(false);
        uint8_t* fields = board->m_cFields;
        fields[random() % 64] = WHITE_KING;
        if (const unsigned field = random() % 64; !fields[field])
            fields[field] = BLACK_KING;
        for (uint8_t code : whiteMen[fewMen.size() % std::size(whiteMen)])
            if (const unsigned field = code == WHITE_PAWN ? random() % 48 + 8 : random() % 64; !fields[field])
                fields[field] = code;
        static constexpr uint8_t black[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_BLOCKED_PAWN};
        for (unsigned n = random() % 12; n > 0; --n)
            if (const unsigned field = random() % 48 + 8; !fields[field])
                fields[field] = black[random() % 6];
        if (board->TryRecountAndValidate(false))
            fewMen.push_back(std::move(board));
    }
    int shortcuts = 0;
    auto check = [&](TChessboard& board) {
        uint64_t expected = 0;
        for (int field = 0; field < 64; ++field)
            if (!board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)))
                expected |= uint64_t{1} << field;
        ASSERT_EQ(WhiteUnattackedFields(board, ~uint64_t{0}, OccupiedFields(board.m_cFields)), expected) << BoardText(board);
        const uint64_t box = KING_STEP_FIELDS[board.BlackKingField()];
        ASSERT_EQ(WhiteUnattackedFields(board, box, OccupiedFields(board.m_cFields)), expected & box) << BoardText(board);
    };
    using TBoards = std::vector<std::unique_ptr<TChessboard>>;
    for (const TBoards* boards : {&RandomBoards(), static_cast<const TBoards*>(&fewMen)})
        for (const auto& board : *boards) {
            const uint8_t listed = board->m_bWhiteFigureListsValid;
            const int8_t kingFile = board->m_cWhiteKingFile;
            const uint8_t* n = board->m_cFigureCounts;
            shortcuts += listed && n[COUNT_WHITE_PAWNS] + n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS] == 0 &&
                         n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 1;
            for (uint8_t valid : {listed, uint8_t{0}})
                for (int8_t file : {kingFile, int8_t{8}}) {
                    board->m_bWhiteFigureListsValid = valid;
                    board->m_cWhiteKingFile = file;
                    check(*board);
                }
            board->m_bWhiteFigureListsValid = listed;
            board->m_cWhiteKingFile = kingFile;
            // The black king lifted, as the judged steps ask, and a listed man taken off behind
            // the lists' back (they still name its field).
            for (const int lifted : {board->BlackKingField(), int{board->m_cWhiteBishops[0]}, int{board->m_cWhiteRooks[0]}})
                if (static_cast<unsigned>(lifted) < 64 && board->m_cFields[lifted] != 0) {
                    const uint8_t code = board->m_cFields[lifted];
                    board->m_cFields[lifted] = 0;
                    check(*board);
                    board->m_cFields[lifted] = code;
                }
        }
    EXPECT_GT(shortcuts, 300);
}

TEST(Attackers, LoneSliderSetStopsAtTheFirstMan)
{
    // A lone rook or queen covers the fields up to and with the first man of each line, and
    // none behind it; the white king's block is covered in any case.
    struct TCase {
        const char* m_sBoard;
        const char* m_sCovered;
        const char* m_sOpen;
    };
    const TCase cases[] = {
        {"Kh1 kh8 Ra1 pa4", "a2 a3 a4 b1 g1", "a5 a8 b2 c3"},
        {"Kh1 kh8 Rd4 pd6 nf4", "d5 d6 e4 f4 d1 a4", "d7 d8 g4 h4 e5"},
        {"Kh1 ka8 Qd4 bf6 pb2", "e5 f6 c3 b2 a7 b6 d8 h4 g1", "g7 a1 h8 c6"},
        // A white pawn leaves the lone case: the field tests answer alike.
        {"Ka1 kh8 Qh1 Pg2", "g2 h7 b1 h2 f3 h3", "a8 b3 e4"},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        auto bitsOf = [](const char* fields) {
            uint64_t bits = 0;
            for (const char* f = fields; *f; f += *f == ' ' ? 1 : 2)
                if (*f != ' ')
                    bits |= uint64_t{1} << Field(f);
            return bits;
        };
        const uint64_t covered = bitsOf(c.m_sCovered), open = bitsOf(c.m_sOpen);
        EXPECT_EQ(WhiteUnattackedFields(*board, covered | open, OccupiedFields(board->m_cFields)), open) << c.m_sBoard;
    }
}

TEST(Attackers, SecondRingAgreesWithFieldByField)
{
    // The ring of every field on every random board, with the lists trusted and with the board
    // scanned, then with a listed knight taken off its field behind the lists' back: each ring
    // field on the board free of black figures and unattacked is one bit, and the bits are
    // distinct fields.
    auto ringOf = [](const TChessboard& board, int centre) {
        std::vector<int> ring;
        for (int field = 0; field < 64; ++field)
            if (KingDistance(field, centre) == 2 && !(board.m_cFields[field] & FIGURE_BLACK) &&
                !board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)))
                ring.push_back(field);
        return ring;
    };
    int counted = 0;
    auto check = [&](TChessboard& board) {
        for (int centre = 0; centre < 64; ++centre) {
            const unsigned bits = board.SecondRingFieldsNotAttackedByWhite(centre);
            ASSERT_EQ(std::popcount(bits), static_cast<int>(ringOf(board, centre).size())) << centre << " " << BoardText(board);
            ASSERT_EQ(bits >> 16, 0u);
            counted += std::popcount(bits);
        }
    };
    for (const auto& board : RandomBoards()) {
        const uint8_t listed = board->m_bWhiteFigureListsValid;
        for (uint8_t valid : {listed, uint8_t{0}}) {
            board->m_bWhiteFigureListsValid = valid;
            check(*board);
        }
        board->m_bWhiteFigureListsValid = listed;
    }
    EXPECT_GT(counted, 100000);
    auto knight = MakeBoard("Kh1 kh8 Nc3");
    knight->m_cFields[Field("c3")] = 0;
    check(*knight);
    // Round e5: the rook on a3 takes c3 to g3, the black pawn holds g7; a ring at the corner
    // has five fields on the board.
    auto rook = MakeBoard("Kh1 ke5 Ra3 pg7");
    EXPECT_EQ(std::popcount(rook->SecondRingFieldsNotAttackedByWhite(Field("e5"))), 10);
    EXPECT_EQ(std::popcount(rook->SecondRingFieldsNotAttackedByWhite(Field("h8"))), 5);
}

TEST(Attackers, FieldEmptiedAndListHelpers)
{
    // Black king e8 in front of a white rook: with the king's field emptied the rook reaches e8's
    // neighbour behind it; the board is the same afterwards.
    auto board = MakeBoard("Kh1 ke7 Re1 pc5 nf4");
    EXPECT_FALSE(board->IsFieldAttackedByWhite(4, 7));
    EXPECT_TRUE(board->IsFieldAttackedByWhiteWithFieldEmptied(4, 7, Field("e7")));
    EXPECT_EQ(board->m_cFields[Field("e7")], BLACK_KING);

    const uint8_t listed[] = {static_cast<uint8_t>(Field("e1") + 64), Field("c5"), Field("a3")};
    EXPECT_TRUE(board->IsAnyListedFigureCheaperThan(3, listed, 2));  // the pawn, 1
    EXPECT_TRUE(board->IsAnyListedFigureCheaperThan(1, listed + 2, 1)); // an empty field, 0
    EXPECT_FALSE(board->IsAnyListedFigureCheaperThan(1, listed, 10)); // marked entries skipped

    // A lone black pawn attacker that nothing covers; covered, or with a second attacker, none.
    auto lone = MakeBoard("Kh1 ka8 pc5 Bd4");
    EXPECT_EQ(lone->FindLoneUndefendedBlackPawnAttacker(Field("d4")), Field("c5"));
    auto covered = MakeBoard("Kh1 ka8 pc5 pb6 Bd4");
    EXPECT_EQ(covered->FindLoneUndefendedBlackPawnAttacker(Field("d4")), 0);
    auto twice = MakeBoard("Kh1 ka8 pc5 ne6 Bd4");
    EXPECT_EQ(twice->FindLoneUndefendedBlackPawnAttacker(Field("d4")), 0);
}

TEST(Attackers, ScanEdgeCases)
{
    uint8_t out[16];
    // Black bishop d7 pinned by a white bishop b5: c6 and b5 plain, e6 left out or flagged.
    auto pin = MakeBoard("Kh1 ke8 bd7 Bb5");
    EXPECT_TRUE(pin->FindBlackAttackerOfField(2, 5, out));
    EXPECT_EQ(out[0], Field("d7"));
    EXPECT_TRUE(pin->FindBlackAttackerOfField(1, 4, out));
    EXPECT_FALSE(pin->FindBlackAttackerOfField(4, 5, out));
    EXPECT_TRUE(pin->FindBlackAttackerOfFieldWithPinFlag(4, 5, out));
    EXPECT_EQ(out[0], Field("d7") + 64);

    // T = d4, black pawn e5, bishop f6, queen g7: e5, f6 + 128, g7 + 128, in that order.
    auto battery = MakeBoard("Kh1 ka8 pe5 bf6 qg7");
    ASSERT_EQ(battery->ListBlackAttackersOfFieldWithXRay(3, 3, out), 3);
    EXPECT_EQ(out[0], Field("e5"));
    EXPECT_EQ(out[1], Field("f6") + 128);
    EXPECT_EQ(out[2], Field("g7") + 128);

    // T = d5, bishop c6, queen b7 behind it: c6 then b7 + 128; without x-ray c6 alone.
    auto line = MakeBoard("Kh1 ka1 bc6 qb7");
    ASSERT_EQ(line->ListBlackAttackersOfFieldWithXRay(3, 4, out), 2);
    EXPECT_EQ(out[0], Field("c6"));
    EXPECT_EQ(out[1], Field("b7") + 128);
    ASSERT_EQ(line->ListBlackAttackersOfFieldLegal(3, 4, out), 1);
    EXPECT_EQ(out[0], Field("c6"));

    // The two further white members: king first, pinned flagged; x-ray only in the first.
    auto white = MakeBoard("Ke2 Bd2 Qc1 kh8 rc2");
    ASSERT_EQ(white->ListWhiteAttackersWithPinFlags(4, 2, out), 3); // e3
    EXPECT_EQ(out[0], Field("e2"));
    EXPECT_EQ(out[1], Field("d2") + 64);
    EXPECT_EQ(out[2], Field("c1") + 128);
    ASSERT_EQ(white->ListWhiteAttackersOfFieldDirect(4, 2, out), 2);
    EXPECT_EQ(out[1], Field("d2") + 64);

    // T = d5, bishop c6 pinned toward a4, queen b7 behind it: only b7 + 128 stays.
    auto pinnedFront = MakeBoard("Kh1 ka4 bc6 qb7 Be8");
    ASSERT_EQ(pinnedFront->ListBlackAttackersOfFieldWithXRay(3, 4, out), 1);
    EXPECT_EQ(out[0], Field("b7") + 128);

    // Knights c2 and e6 on d4: the lower jump comes first.
    auto knights = MakeBoard("Kh1 ka8 nc2 ne6");
    EXPECT_TRUE(knights->FindBlackAttackerOfField(3, 3, out));
    EXPECT_EQ(out[0], Field("c2"));

    // A blocked black pawn may not advance but captures, ahead of the bishop behind it.
    auto blockedPawn = MakeBoard("Kh1 ka8 xe5 bf6");
    EXPECT_TRUE(blockedPawn->FindBlackAttackerOfField(3, 3, out));
    EXPECT_EQ(out[0], Field("e5"));

    // First-found with x-ray: behind a pinned front figure the next one is taken, as x-ray.
    auto xray = MakeBoard("Ka3 kh8 Bc3 Qb2 rg3");
    EXPECT_TRUE(xray->FindWhiteAttackerOfFieldInclKingWithXRay(4, 4, out));
    EXPECT_EQ(out[0], Field("b2") + 128);
}

TEST(Attackers, RayEntriesKeepTheWalkOrder)
{
    // The rays come last in a list: its tail must be what a field-by-field walk of each ray finds,
    // in ray order, nearest first, later ones marked x-ray (pin flags aside).
    auto walkRays = [](const TChessboard& board, int target, bool bBlack) {
        const uint8_t* fields = board.m_cFields;
        const uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
        const int side = bBlack ? 1 : 0;
        const uint8_t* counts = board.m_cFigureCounts;
        std::vector<uint8_t> entries;
        auto walk = [&](int d, uint8_t mask) {
            uint8_t mark = 0;
            for (int n = RAY_LENGTH[target][d], s = target; n > 0; --n) {
                s += DIRECTION_OFFSET[d];
                if (!fields[s])
                    continue;
                if ((fields[s] & mask) != mask)
                    return;
                entries.push_back(static_cast<uint8_t>(s | mark));
                mark = ATTACKER_XRAY;
            }
        };
        if (counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_BISHOPS + side])
            for (int d : {DIR_UP_RIGHT, bBlack ? DIR_UP_LEFT : DIR_DOWN_RIGHT, bBlack ? DIR_DOWN_RIGHT : DIR_UP_LEFT, DIR_DOWN_LEFT})
                walk(d, colour | FIGURE_BISHOP);
        if (counts[COUNT_WHITE_QUEENS + side] + counts[COUNT_WHITE_ROOKS + side])
            for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
                walk(d, colour | FIGURE_ROOK);
        return entries;
    };
    for (const auto& board : RandomBoards())
        for (int t = 0; t < 64; ++t)
            for (bool bBlack : {false, true}) {
                if (t == (bBlack ? board->BlackKingField() : board->WhiteKingField()))
                    continue;
                uint8_t out[64];
                const uint8_t n = bBlack ? board->ListBlackAttackersOfFieldWithXRays(FileOf(t), RankOf(t), out)
                                         : board->ListWhiteAttackersOfFieldWithXRays(FileOf(t), RankOf(t), out);
                const auto expected = walkRays(*board, t, bBlack);
                ASSERT_GE(n, expected.size()) << t << " " << BoardText(*board);
                std::vector<uint8_t> tail(out + n - expected.size(), out + n);
                for (uint8_t& entry : tail)
                    entry = static_cast<uint8_t>(entry & ~ATTACKER_PINNED);
                ASSERT_EQ(tail, expected) << t << " " << bBlack << " " << BoardText(*board);
            }
}

TEST(Attackers, CheckStateListsEndWithTheRaysInTheirOrder)
{
    // The first man of each ray, when a slider of the side that moves along it, closes the list
    // in the fixed ray order: diagonals up-right, down-right, up-left, down-left, then lines
    // down, up, left, right. Replies follow this order, so it is compared as it stands.
    // Random boards, and a crowded one: a queen and both kinds of slider for each side.
    const auto crowded = MakeBoard("Kh1 Qa4 Rd2 Rg5 Bb6 Bf1 Pc2 kh8 qe6 rb4 rf7 bc8 bg3 nd5 pe5");
    std::vector<const TChessboard*> boards{crowded.get()};
    for (const auto& board : RandomBoards())
        boards.push_back(board.get());
    int rayEntries = 0;
    for (const TChessboard* board : boards)
        for (int t = 0; t < 64; ++t)
            for (bool bBlack : {false, true}) {
                uint8_t pairs[2 * 24];
                uint64_t count = 0;
                if (bBlack)
                    board->ListBlackAttackersOfField(FileOf(t), RankOf(t), pairs, &count);
                else
                    board->ListWhiteAttackersOfField(FileOf(t), RankOf(t), pairs, &count);
                const std::vector<int> expected = FirstSlidersInRayOrder(*board, t, bBlack);
                ASSERT_GE(count, expected.size()) << t << " " << BoardText(*board);
                std::vector<int> tail;
                for (uint64_t i = count - expected.size(); i < count; ++i)
                    tail.push_back(FieldOf(pairs[2 * i], pairs[2 * i + 1]));
                ASSERT_EQ(tail, expected) << t << " " << bBlack << " " << BoardText(*board);
                rayEntries += static_cast<int>(expected.size());
            }
    EXPECT_GT(rayEntries, 1000);
}

TEST(Attackers, ScannedSlidersAgreeWithTheListedOnes)
{
    // Without valid figure lists the field test scans the board's rays for sliders; its answers
    // must be the lists' ones on every field.
    int attacked = 0, fields = 0;
    for (const auto& board : RandomBoards()) {
        if (!board->m_bWhiteFigureListsValid)
            continue;
        for (int t = 0; t < 64; ++t) {
            const int file = FileOf(t), rank = RankOf(t);
            const bool listed = board->IsFieldAttackedByWhite(file, rank);
            board->m_bWhiteFigureListsValid = 0;
            const bool scanned = board->IsFieldAttackedByWhite(file, rank);
            board->m_bWhiteFigureListsValid = 1;
            ASSERT_EQ(scanned, listed) << t << " " << BoardText(*board);
            ASSERT_EQ(board->IsFieldAttackedByWhiteByScan(file, rank), listed) << t;
            attacked += listed;
            ++fields;
        }
    }
    EXPECT_GT(attacked, 1000);
    EXPECT_GT(fields - attacked, 1000);
}
