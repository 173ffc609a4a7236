/*
 * Checks the black move generators of TChessboard by turning their output into text and comparing
 * it with expected strings, so that both the set of moves and their order are fixed. Place writes
 * figures straight into the field array, Collect runs a generator on a marked list, and Text joins
 * the result into one line. The castling test also builds a chain of boards, because the answer
 * depends on what happened earlier in the line. Random positions are then compared, in sorted
 * form, with a slow reference that tries every target field.
 */
#include "board/chessboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint8_t MARK = 0xA5; // value byte the generators must leave alone

// Takes a file letter a to h and a rank digit 1 to 8 and checks neither. "e4" becomes FieldOf(4,
// 3).
uint8_t Field(const std::string& name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

std::string FieldName(int field)
{
    return {static_cast<char>('a' + FileOf(field)), static_cast<char>('1' + RankOf(field))};
}

uint8_t CodeOfLetter(char letter)
{
    switch (letter) {
    case 'k': return BLACK_KING;
    case 'q': return BLACK_QUEEN;
    case 'r': return BLACK_ROOK;
    case 'b': return BLACK_BISHOP;
    case 'n': return BLACK_KNIGHT;
    case 'p': return BLACK_PAWN;
    case 'x': return BLACK_BLOCKED_PAWN;
    case 'K': return WHITE_KING;
    case 'Q': return WHITE_QUEEN;
    case 'R': return WHITE_ROOK;
    case 'B': return WHITE_BISHOP;
    case 'N': return WHITE_KNIGHT;
    case 'P': return WHITE_PAWN;
    case 'X': return WHITE_BLOCKED_PAWN;
    // An unknown letter marks the test as failed but lets it run on, with 0, an empty field, in
    // place of the figure.
    default: ADD_FAILURE() << "bad letter " << letter; return 0;
    }
}

// "ra1 Kd2": a letter and a field per figure, lower case black; x / X are blocked pawns.
void Place(TChessboard& board, const std::string& placement)
{
    // Extraction skips white space, so an empty placement changes nothing. Only m_cFields is
    // written: figure counts and lists are not updated here, and a test that depends on them has
    // to recount afterwards. A field named again simply gets the later figure.
    std::istringstream in(placement);
    std::string token;
    while (in >> token)
        board.m_cFields[Field(token.substr(1))] = CodeOfLetter(token[0]);
}

std::string MoveText(const TMove& move)
{
    // A quiet move gives four characters and a promotion five, as in "e2d1q". An unexpected
    // promotion value turns into '?', which then shows up as a mismatch in the compared text.
    std::string text = FieldName(move.m_cFrom) + FieldName(move.m_cTo);
    switch (move.m_cPromotion) {
    case 0: break;
    case FIGURE_QUEEN: text += 'q'; break;
    case FIGURE_ROOK: text += 'r'; break;
    case FIGURE_BISHOP: text += 'b'; break;
    case FIGURE_KNIGHT: text += 'n'; break;
    default: text += '?'; break;
    }
    return text;
}

// Runs a generator on a list prefilled with a marker and checks that it wrote only from,
// to and promotion of the entries it counts.
std::vector<TMove> Collect(const std::function<uint8_t(TMove*)>& generate)
{
    TMove list[MAX_MOVES];
    // 0xEE is larger than any field number (0 to 63), so an entry that still holds it was not
    // written by a generator.
    for (TMove& m : list)
        m = {0xEE, 0xEE, 0xEE, MARK};
    const int count = generate(list);
    // 27 is the most a single figure can have: a queen on d4 of an empty board has 14 straight and
    // 13 diagonal moves.
    EXPECT_LE(count, 27);
    for (int i = 0; i < MAX_MOVES; ++i) {
        // The value byte is checked over the whole list, counted entries included, while the from
        // byte is checked only behind the count.
        EXPECT_EQ(list[i].m_cValue, MARK) << "value byte written at " << i;
        if (i >= count) {
            EXPECT_EQ(list[i].m_cFrom, 0xEE) << "written behind the count at " << i;
        }
    }
    return {list, list + count};
}

std::string Text(const std::vector<TMove>& moves)
{
    // No moves give an empty string, which is how the tables below express "nothing generated".
    std::string text;
    for (const TMove& m : moves)
        text.append(text.empty() ? "" : " ").append(MoveText(m));
    return text;
}

std::string FigureMoves(const TChessboard& board, const std::string& field)
{
    // Enters through the general generator, which has to pick the kind of move from the code on
    // the field. The caller names just the field.
    return Text(Collect([&](TMove* out) { return board.GenerateBlackFigureMoves(Field(field), out); }));
}

// One row of the order test: the position, the field asked about and the exact text wanted. Other
// figures in the placement serve as blockers or targets.
struct OrderCase {
    const char* placement;
    const char* field;
    const char* expected;
};

} // namespace

TEST(BlackFigureMoves, FixedOrder)
{
    // In "rd4 pd6 Nf4 Kd1" the rook goes up to d5 only, since d6 is its own pawn, then down to d1,
    // where it takes the king, right to f4, where it takes the knight and stops, and left to a4.
    // Taking a king is expected output: these generators do not ask whether a move is legal with
    // regard to check.
    const OrderCase cases[] = {
        // Lines: rook up, down, right, left; bishop up-right, up-left, down-right, down-left.
        {"ra1", "a1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b1 a1c1 a1d1 a1e1 a1f1 a1g1 a1h1"},
        {"bh1", "h1", "h1g2 h1f3 h1e4 h1d5 h1c6 h1b7 h1a8"},
        {"ba8", "a8", "a8b7 a8c6 a8d5 a8e4 a8f3 a8g2 a8h1"},
        {"qd4", "d4",
         "d4d5 d4d6 d4d7 d4d8 d4d3 d4d2 d4d1 d4e4 d4f4 d4g4 d4h4 d4c4 d4b4 d4a4 "
         "d4e5 d4f6 d4g7 d4h8 d4c5 d4b6 d4a7 d4e3 d4f2 d4g1 d4c3 d4b2 d4a1"},
        {"bc1 Pe3 nb2", "c1", "c1d2 c1e3"},
        {"rd4 pd6 Nf4 Kd1", "d4", "d4d5 d4d3 d4d2 d4d1 d4e4 d4f4 d4c4 d4b4 d4a4"},
        {"qa1 Ra2 pb2 Nb1", "a1", "a1a2 a1b1"},
        // Knight jumps (f-1,r-2), (f-1,r+2), (f-2,r-1), (f-2,r+1), (f+1,r-2), (f+1,r+2), (f+2,r-1), (f+2,r+1).
        {"na1", "a1", "a1b3 a1c2"},
        {"nh8", "h8", "h8g6 h8f7"},
        {"nd4 Pc2 pe6", "d4", "d4c2 d4c6 d4b3 d4b5 d4e2 d4f3 d4f5"},
        // King: down, down-left, down-right, up, up-left, up-right, left, right.
        {"ke4", "e4", "e4e3 e4d3 e4f3 e4e5 e4d5 e4f5 e4d4 e4f4"},
        {"ka1", "a1", "a1a2 a1b2 a1b1"},
        {"kh8", "h8", "h8h7 h8g7 h8g8"},
        {"ke4 pe3 Pd5 Kf4", "e4", "e4d3 e4f3 e4e5 e4d5 e4f5 e4d4 e4f4"},
        // Pawns: push (double step from the 7th rank), capture left, capture right.
        {"pe7", "e7", "e7e6 e7e5"},
        {"pe7 Nd6 Bf6 Pe5", "e7", "e7e6 e7d6 e7f6"},
        {"pe7 Re6 Nd6", "e7", "e7d6"},
        {"pe7 pe5", "e7", "e7e6"},
        {"pe6 pd5 Nf5", "e6", "e6e5 e6f5"},
        {"pa3 Pb2", "a3", "a3a2 a3b2"},
        {"ph3 Pg2 nh2", "h3", "h3g2"},
        {"pe4 Nd3 Bf3", "e4", "e4e3 e4d3 e4f3"}, // the en-passant rank keeps the same order
        {"pe2 Nd1 Rf1", "e2",
         "e2e1q e2e1r e2e1b e2e1n e2d1q e2d1r e2d1b e2d1n e2f1q e2f1r e2f1b e2f1n"},
        {"pe2 Re1 Bd1", "e2", "e2d1q e2d1r e2d1b e2d1n"},
        // Nothing for empty fields, white figures and blocked pawns (not even captures).
        {"xe7 Nd6 Nf6", "e7", ""},
        {"xe2 Nd1", "e2", ""},
        {"Xe4 Nd3", "e4", ""},
        {"Qd4", "d4", ""},
        {"", "d4", ""},
    };
    for (const OrderCase& c : cases) {
        // A new board for each row keeps figures of the previous row from staying behind.
        TChessboard board(false);
        Place(board, c.placement);
        EXPECT_EQ(FigureMoves(board, c.field), c.expected) << c.placement << " / " << c.field;
    }
}

TEST(BlackFigureMoves, QueenIsRookThenBishop)
{
    TChessboard board(false);
    Place(board, "qe5 Pc3 rg7 Ne8 pb5");
    // The rook and bishop generators are called on a field that holds a queen, so they must work
    // from the field they are given and not from the figure code there. Both have moves here (12
    // and 9), which is why joining them with a single space gives the full text.
    const std::string rook = Text(Collect([&](TMove* out) { return board.GenerateBlackRookMoves(Field("e5"), out); }));
    const std::string bishop =
        Text(Collect([&](TMove* out) { return board.GenerateBlackBishopMoves(Field("e5"), out); }));
    EXPECT_EQ(FigureMoves(board, "e5"), rook + " " + bishop);
}

TEST(BlackFigureMoves, EnPassant)
{
    // An empty board is enough as the predecessor: the cases only switch between a pointer to it
    // and null.
    TChessboard previous(false);
    struct Case {
        const char* placement;
        const char* field;
        const char* lastFrom;
        const char* lastTo;
        bool withPrevious;
        const char* expected;
    };
    // The capture lands on the field the white pawn jumped over. After d2d4 the black pawn on e4
    // goes to d3, not d4. In the row with h4 the last move ends on a5, which follows h4 in field
    // numbering (31 and 32) although the two are at opposite edges.
    const Case cases[] = {
        {"pe4 Pd4", "e4", "d2", "d4", true, "e4e3 e4d3"},
        {"pe4 Pf4", "e4", "f2", "f4", true, "e4e3 e4f3"},
        {"pe4 Pd4 Pf4", "e4", "f2", "f4", true, "e4e3 e4f3"},
        {"pa4 Pb4", "a4", "b2", "b4", true, "a4a3 a4b3"},
        // Each side's en passant right after that side's capture: the left one comes before the
        // capture to the right.
        {"pe4 Pd4 Nf3", "e4", "d2", "d4", true, "e4e3 e4d3 e4f3"},
        {"pe4 Pf4 Nd3", "e4", "f2", "f4", true, "e4e3 e4d3 e4f3"},
        // No previous board (the root), another last move, or a pawn not on the 4th rank.
        {"pe4 Pd4", "e4", "d2", "d4", false, "e4e3"},
        {"pe4 Pd4", "e4", "d3", "d4", true, "e4e3"},
        {"pe4 Pd4", "e4", "g1", "f3", true, "e4e3"},
        {"pe5 Pd5", "e5", "d3", "d5", true, "e5e4"},
        {"ph4 Pg4", "h4", "a1", "a5", true, "h4h3"}, // a last move beside it across the board's edge
        {"xe4 Pd4", "e4", "d2", "d4", true, ""},
    };
    for (const Case& c : cases) {
        TChessboard board(false);
        Place(board, c.placement);
        board.m_LastMove = {Field(c.lastFrom), Field(c.lastTo), 0, 0};
        board.m_pPrevious = c.withPrevious ? &previous : nullptr;
        EXPECT_EQ(FigureMoves(board, c.field), c.expected) << c.placement << " last " << c.lastFrom << c.lastTo;
        const int from = Field(c.field);
        // The pawn generator, called directly with file and rank, must give the same text as the
        // general one. The row with a blocked pawn is left out here.
        if (board.m_cFields[from] == BLACK_PAWN) {
            EXPECT_EQ(Text(Collect([&](TMove* out) { return board.GenerateBlackPawnMoves(FileOf(from), RankOf(from), out); })),
                      c.expected)
                << c.placement;
        }
    }
}

TEST(BlackFigureMoves, Castling)
{
    // The root holds king and rooks at home; the board asked about is a stack slot after it,
    // reached by a harmless move.
    struct Case {
        const char* name;
        // Runs after the slot was copied from the root, so a change to one board does not reach
        // the other and a case can tell which of the two the generator looks at.
        std::function<void(TChessboard& root, TChessboard& slot)> change;
        const char* expected;
    };
    auto put = [](TChessboard& b, const char* placement) { Place(b, placement); };
    // Castling is refused when the king's start, crossing or target field is attacked: f8 and g8
    // matter for the short side, d8 and c8 for the long one. On b8 only the rook passes, so an
    // attack there is allowed, but a figure standing there blocks the way.
    const Case cases[] = {
        {"both", [](TChessboard&, TChessboard&) {}, "e8g8 e8c8"},
        {"rook attacks f8", [&](TChessboard&, TChessboard& s) { put(s, "Rf1"); }, "e8c8"},
        {"rook screened by a pawn", [&](TChessboard&, TChessboard& s) { put(s, "Rf1 pf7"); }, "e8g8 e8c8"},
        {"rook attacks g8", [&](TChessboard&, TChessboard& s) { put(s, "Rg1"); }, "e8c8"},
        {"knight attacks g8", [&](TChessboard&, TChessboard& s) { put(s, "Nh6"); }, "e8c8"},
        {"white king next to g8", [&](TChessboard&, TChessboard& s) { put(s, "Kh7"); }, "e8c8"},
        {"bishop attacks d8", [&](TChessboard&, TChessboard& s) { put(s, "Bb6"); }, "e8g8"},
        {"pawn attacks c8", [&](TChessboard&, TChessboard& s) { put(s, "Pb7"); }, "e8g8"},
        {"queen attacks only b8", [&](TChessboard&, TChessboard& s) { put(s, "Qb1"); }, "e8g8 e8c8"},
        {"in check", [](TChessboard&, TChessboard& s) { s.m_cBlackKingCheck = 20; }, ""},
        {"f8 occupied", [&](TChessboard&, TChessboard& s) { put(s, "bf8"); }, "e8c8"},
        {"b8 occupied", [&](TChessboard&, TChessboard& s) { put(s, "Nb8"); }, "e8g8"},
        {"white knight on h8", [&](TChessboard&, TChessboard& s) { put(s, "Nh8"); }, "e8c8"},
        {"queen on a8", [&](TChessboard&, TChessboard& s) { put(s, "qa8"); }, "e8g8"},
        {"rook came back to h8", [](TChessboard&, TChessboard& s) { s.m_LastMove = {Field("h7"), Field("h8"), 0, 0}; },
         "e8c8"},
        {"king came back to e8", [](TChessboard&, TChessboard& s) { s.m_LastMove = {Field("e7"), Field("e8"), 0, 0}; },
         ""},
        {"root's own last move is not looked at",
         [](TChessboard& r, TChessboard&) { r.m_LastMove = {Field("h7"), Field("h8"), 0, 0}; }, "e8g8 e8c8"},
        {"root without the h8 rook", [](TChessboard& r, TChessboard&) { r.m_cFields[Field("h8")] = 0; }, "e8c8"},
        {"root without the king on e8", [](TChessboard& r, TChessboard&) { r.m_cFields[Field("e8")] = 0; }, ""},
    };
    for (const Case& c : cases) {
        TChessboard root(true);
        Place(root, "ke8 ra8 rh8 Ke1");
        // -1 stands for no check; a value of 0 or more, such as the 20 in the "in check" case,
        // counts as check.
        root.m_cBlackKingCheck = -1;
        root.m_shPliesLeft = 10;
        TChessboard& slot = *root.CopyToNextSlot();
        slot.m_shPliesLeft = 9;
        // Touches none of e8, a8 and h8, so by itself this last move takes no castling right away.
        slot.m_LastMove = {Field("e2"), Field("e3"), 0, 0};
        c.change(root, slot);
        // The attack tests read the counts and white figure lists: rebuild them, keeping a
        // check state a case set by hand.
        const int8_t check = slot.m_cBlackKingCheck;
        slot.TryRecountAndValidate(false);
        // A saved -1 is not written back, so the result of the recount stands in all cases except
        // the one that set a check by hand.
        if (check >= 0)
            slot.m_cBlackKingCheck = check;
        std::string castlings;
        // A normal king step changes the field number by 1, 7, 8 or 9, so a difference of 2 picks
        // out castling: e8 is 60, g8 is 62 and c8 is 58.
        for (const TMove& m : Collect([&](TMove* out) { return slot.GenerateBlackFigureMoves(Field("e8"), out); }))
            if (std::abs(m.m_cTo - m.m_cFrom) == 2)
                castlings.append(castlings.empty() ? "" : " ").append(MoveText(m));
        EXPECT_EQ(castlings, c.expected) << c.name;
    }

    // A rook that left a8 earlier in the line forbids the long castling for good.
    TChessboard root(true);
    Place(root, "ke8 ra8 rh8 Ke1");
    root.m_cBlackKingCheck = -1;
    root.m_shPliesLeft = 10;
    TChessboard& first = *root.CopyToNextSlot();
    first.m_shPliesLeft = 9;
    // All three boards have a rook on a8, so only this last move in the middle board reveals that
    // it had been away. The board asked about has an unrelated last move of its own.
    first.m_LastMove = {Field("a7"), Field("a8"), 0, 0};
    TChessboard& second = *first.CopyToNextSlot();
    second.m_shPliesLeft = 8;
    second.m_LastMove = {Field("e2"), Field("e3"), 0, 0};
    // The short castling survives and follows the single steps of the king.
    EXPECT_EQ(FigureMoves(second, "e8"), "e8e7 e8d7 e8f7 e8d8 e8f8 e8g8");

    // Away from e8 no castling at all; a board without an analysis context is the root of its
    // own line.
    TChessboard away(true);
    Place(away, "kd8 ra8 rh8 Ke1");
    away.m_cBlackKingCheck = -1;
    // Both rooks are at home and the fields beside the king are free, yet only single steps may
    // appear.
    EXPECT_EQ(FigureMoves(away, "d8"), "d8d7 d8c7 d8e7 d8c8 d8e8");
    TChessboard bare(false);
    Place(bare, "ke8 ra8 rh8 Ke1");
    bare.m_cBlackKingCheck = -1;
    EXPECT_EQ(FigureMoves(bare, "e8"), "e8e7 e8d7 e8f7 e8d8 e8f8 e8g8 e8c8");
}

namespace {

using TMoveKey = std::tuple<int, int, int>;

// Independent reference: asks of every target field whether the figure can go there.
std::vector<TMoveKey> ReferenceMoves(const TChessboard& board, int from)
{
    // Works from the fields and the last move alone and shares no code with the generators' line
    // walking. Castling is not part of it.
    const uint8_t* fields = board.m_cFields;
    const uint8_t code = fields[from];
    const int ff = FileOf(from), fr = RankOf(from);
    std::vector<TMoveKey> moves;
    // A promotion counts as four separate moves, one for each figure; every other move carries 0.
    auto add = [&](int to, bool promote) {
        if (promote)
            for (int p : {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT})
                moves.emplace_back(from, to, p);
        else
            moves.emplace_back(from, to, 0);
    };
    auto pathClear = [&](int to) {
        // The signs of the distance give the step. From a1 to d4 it is (1, 1), so b2 and c3 are
        // examined and the loop ends at d4 without looking at it, which leaves the target to the
        // caller. It must be called only for a field on a common line or diagonal, as the loop
        // might otherwise never meet the target.
        const int sf = (FileOf(to) > ff) - (FileOf(to) < ff), sr = (RankOf(to) > fr) - (RankOf(to) < fr);
        for (int f = ff + sf, r = fr + sr; f + 8 * r != to; f += sf, r += sr)
            if (fields[f + 8 * r])
                return false;
        return true;
    };
    for (int to = 0; to < 64; ++to) {
        const int df = FileOf(to) - ff, dr = RankOf(to) - fr;
        const uint8_t target = fields[to];
        const bool own = (target & FIGURE_BLACK) != 0;
        // The start field has to be excluded, since zero distance would satisfy both the straight
        // and the diagonal condition.
        const bool straight = to != from && (df == 0 || dr == 0);
        const bool diagonal = to != from && std::abs(df) == std::abs(dr);
        switch (code) {
        case BLACK_KING:
            if (std::max(std::abs(df), std::abs(dr)) == 1 && !own)
                add(to, false);
            break;
        case BLACK_KNIGHT:
            // As a product of two whole distances, 2 is possible only as 1 times 2, which is
            // exactly the knight's jump.
            if (std::abs(df * dr) == 2 && !own)
                add(to, false);
            break;
        case BLACK_ROOK:
        case BLACK_BISHOP:
        case BLACK_QUEEN: {
            // A queen passes either half, a rook only the straight one and a bishop only the
            // diagonal one. Testing this before pathClear keeps its precondition.
            const bool lineOk = (code != BLACK_BISHOP && straight) || (code != BLACK_ROOK && diagonal);
            if (lineOk && !own && pathClear(to))
                add(to, false);
            break;
        }
        case BLACK_PAWN: {
            const bool promote = RankOf(to) == 0;
            if (df == 0 && dr == -1 && target == 0)
                add(to, promote);
            // From the 7th rank (index 6) the field in between, from - 8, must be empty as well as
            // the target.
            if (df == 0 && dr == -2 && fr == 6 && target == 0 && fields[from - 8] == 0)
                add(to, false);
            if (std::abs(df) == 1 && dr == -1 && (target & FIGURE_WHITE))
                add(to, promote);
            // The pawn to be taken stands next to the black one, on the file of the target. With
            // black on e4 (28) and white on d4 (27), the last move must have run from 11 (d2) to
            // 27, and the capture goes to d3 (19).
            const int beside = from + df;
            if (std::abs(df) == 1 && dr == -1 && fr == 3 && fields[beside] == WHITE_PAWN && board.m_pPrevious &&
                board.m_LastMove.m_cFrom == beside - 16 && board.m_LastMove.m_cTo == beside)
                add(to, false);
            break;
        }
        // White figures, blocked black pawns and empty fields end up here and have no moves.
        default:
            break;
        }
    }
    // Sorting takes the order out of the comparison, as that is settled by the FixedOrder test.
    // Duplicates remain, so a move generated twice would still be noticed.
    std::sort(moves.begin(), moves.end());
    return moves;
}

} // namespace

TEST(BlackFigureMoves, MatchesReferenceOnRandomPositions)
{
    // The fixed seed and the plain modulo in pick give the same positions on every run and with
    // every standard library, so a reported trial number can be reproduced.
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Pawns are listed twice to make them more frequent. Kings are missing because each side gets
    // exactly one beforehand.
    const uint8_t pool[] = {BLACK_PAWN,   BLACK_PAWN,   BLACK_BISHOP, BLACK_ROOK,   BLACK_QUEEN,
                            BLACK_KNIGHT, BLACK_BLOCKED_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_BISHOP,
                            WHITE_ROOK,   WHITE_QUEEN,  WHITE_KNIGHT, WHITE_BLOCKED_PAWN};
    TChessboard previous(false);
    int checkedFigures = 0;
    for (int trial = 0; trial < 400; ++trial) {
        TChessboard board(false);
        // Draws fields until a free one turns up, and keeps pawns off the first and last rank. The
        // loop ends because a board never holds more than 23 figures here: two kings, the en
        // passant pair and up to 19 extra.
        auto placeOnEmpty = [&](uint8_t code) {
            const bool pawn = (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
            for (;;) {
                const int field = pick(64);
                if (board.m_cFields[field] || (pawn && (RankOf(field) == 0 || RankOf(field) == 7)))
                    continue;
                board.m_cFields[field] = code;
                return field;
            }
        };
        placeOnEmpty(BLACK_KING);
        placeOnEmpty(WHITE_KING);
        // Often a fresh white double step next to a black pawn, so en passant turns up.
        if (pick(2)) {
            const int file = pick(8);
            // On the a-file the black pawn can only stand to the right and on the h-file only to
            // the left; elsewhere a coin decides.
            const int side = file == 0 ? 1 : file == 7 ? -1 : (pick(2) ? 1 : -1);
            const int white = FieldOf(file, 3), black = FieldOf(file + side, 3);
            // If a king already occupies one of the two fields, the trial goes on without the
            // pair.
            if (!board.m_cFields[white] && !board.m_cFields[black]) {
                board.m_cFields[white] = WHITE_PAWN;
                board.m_cFields[black] = BLACK_PAWN;
                // A double step covers two ranks, which is 16 fields: a pawn on d4 (27) came from
                // d2 (11).
                board.m_LastMove = {static_cast<uint8_t>(white - 16), static_cast<uint8_t>(white), 0, 0};
                // In about a quarter of these positions the predecessor is missing, and en passant
                // must then not be offered despite the fitting last move.
                board.m_pPrevious = pick(4) ? &previous : nullptr;
            }
        }
        const int extra = pick(20);
        for (int i = 0; i < extra; ++i)
            placeOnEmpty(pool[pick(sizeof(pool))]);

        // White figures are asked about too; for them generator and reference must both come back
        // empty.
        for (int field = 0; field < 64; ++field) {
            if (!board.m_cFields[field])
                continue;
            const std::vector<TMove> generated =
                Collect([&](TMove* out) { return board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), out); });
            std::vector<TMoveKey> keys;
            for (const TMove& m : generated)
                keys.emplace_back(m.m_cFrom, m.m_cTo, m.m_cPromotion);
            std::sort(keys.begin(), keys.end());
            // Stops at the first difference, since the trial and field in the message are enough
            // to find the position.
            ASSERT_EQ(keys, ReferenceMoves(board, field)) << "trial " << trial << " field " << FieldName(field);
            checkedFigures += (board.m_cFields[field] & FIGURE_BLACK) != 0;
        }
    }
    // Guards against a test that passes without testing much. The black kings alone account for
    // 400, so well over one further black figure per trial is needed on average.
    EXPECT_GT(checkedFigures, 1000);
}
