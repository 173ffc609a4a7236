// Every probe of the analysis leaves its board byte for byte as it found it, on random positions
// of both sides to move; and the tests refuse instead of reading beyond the board, a list or the
// position stack.
#include "analysis/analysis_guards.h"
#include "analysis/captures/capture_exchange.h"
#include "board/geometry.h"
#include "board/sea_snake_records.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One named group of calls for the byte-for-byte test. The calls' answers are thrown away, so a
// group says nothing about whether a probe is right, only whether it puts the board back. The name
// is printed on failure and names the group, not the single call inside it that changed something.
struct TProbe {
    const char* m_pName;
    // Takes the board by non-const reference because probes may lift figures or set fields while
    // they run; what counts is the state when the function returns.
    std::function<void(TChessboard&)> m_Run;
};

// Calls fn for every field holding a figure of the colour.
template <typename TFn>
void ForEachFigure(const TChessboard& board, uint8_t colour, TFn fn)
{
    // Kings are left out, so entries that need one ask for WhiteKingField or BlackKingField
    // themselves. An empty field is 0 and fails the colour mask. The fields are read live as the
    // walk goes on, so a callback that left a figure lifted or moved would also change which
    // fields are visited after it.
    for (int s = 0; s < 64; ++s)
        if ((board.m_cFields[s] & colour) && (board.m_cFields[s] & FIGURE_TYPE_MASK) != FIGURE_KING)
            fn(static_cast<uint8_t>(s));
}

// Builds the table that the random-position test runs in order on the same board. The entries
// capture nothing from this function, so they stay valid in the returned vector; the inner lambdas
// capture the board by reference and are used up before their entry returns. An entry that needs a
// certain side to move, check state or number of plies tests for it itself, since the boards come
// in all these kinds.
std::vector<TProbe> AllProbes()
{
    return {
        {"CanBlackCaptureOnField", [](TChessboard& b) { ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) { b.CanBlackCaptureOnField(FileOf(s), RankOf(s)); }); }},
        {"WinningCaptures", [](TChessboard& b) { ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) { b.FindMostValuableWinningCapture(s); }); }},
        {"CanWhiteWinFigureAfterTrialMove",
         [](TChessboard& b) {
             TMove moves[MAX_MOVES];
             const uint8_t n = GenerateWhiteTrialMoves(b, moves);
             // Takes every third move as a sample: with n = 10 the moves 0, 3, 6 and 9 are tried.
             // The black king's own field is passed as the figure to win.
             for (uint8_t i = 0; i < n; i += 3)
                 b.CanWhiteWinFigureAfterTrialMove(FileOf(b.BlackKingField()), RankOf(b.BlackKingField()), moves[i].m_cFrom, moves[i].m_cTo);
         }},
        {"CanBlackCaptureAfterWhiteMove",
         [](TChessboard& b) {
             TMove moves[MAX_MOVES];
             // The moves are White's whichever side is to move, so on boards with Black to move
             // this entry tries White moves out of turn.
             const uint8_t n = GenerateWhiteTrialMoves(b, moves);
             for (uint8_t i = 0; i < n; i += 3)
                 b.CanBlackCaptureAfterWhiteMove(moves[i].m_cFrom, moves[i].m_cTo);
         }},
        {"CanWhiteCaptureOnFieldSafely", [](TChessboard& b) { ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.CanWhiteCaptureOnFieldSafely(FileOf(s), RankOf(s)); }); }},
        {"CanBlackSaveFigureOnField", [](TChessboard& b) { ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.CanBlackSaveFigureOnField(FileOf(s), RankOf(s)); }); }},
        {"BlackCapturesWhiteFigure", [](TChessboard& b) { b.CanBlackCaptureWhiteFigure(); b.IsWhiteHeavyFigureEnPrise(0xFF); }},
        {"DoesExchangeOnFieldFailToMate",
         [](TChessboard& b) {
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 uint8_t a, c;
                 // Both finders must succeed before the exchange is tried: a and c start without a
                 // value, and the && keeps them from being read when no attacker was found. The
                 // mask & 63 cuts the written byte down to a field index, so 99 becomes 35.
                 if (b.FindWhiteAttackerOfField(FileOf(s), RankOf(s), &a) && b.FindBlackAttackerOfField(FileOf(s), RankOf(s), &c))
                     b.DoesExchangeOnFieldFailToMate(a & 63, s, c & 63);
             });
         }},
        {"CanWhiteReplaceCapturedAttacker", [](TChessboard& b) { b.CanWhiteReplaceCapturedAttacker(); }},
        {"Flights",
         [](TChessboard& b) {
             b.ListBlackKingFlightFields();
             b.HasBlackKingTwoStepEscape();
             TMove moves[MAX_MOVES];
             // The generator follows the side to move, so the flight count after a move is asked
             // for White's moves and for Black's own, king moves among them. The loop below tries
             // every second move.
             const uint8_t n = b.IsWhiteToMove() ? GenerateWhiteTrialMoves(b, moves) : GenerateBlackTrialMoves(b, moves);
             for (uint8_t i = 0; i < n; i += 2)
                 b.CountBlackKingFlightsAfterMove(moves[i]);
             // The two look-aheads belong to different sides: one tries White moves, the other
             // Black moves, so each is run only on boards where its side is to move.
             if (b.IsWhiteToMove())
                 b.CanWhiteConfineBlackKingToEdge();
             else
                 b.GetMaxBlackKingFlightsAfterBlackMove();
         }},
        {"BlackPawns",
         [](TChessboard& b) {
             b.IsBlackKingNearOwnLowPawn();
             b.CanBlackPawnCaptureWhiteFigure();
             // Asks for all fields from a2 to h8, whatever stands there, so the test also meets
             // empty fields, white figures and black men that are not pawns. The first rank is
             // left out, as no black pawn can stand on it.
             for (int s = 8; s < 64; ++s)
                 b.CanBlackPawnOnFieldMove(static_cast<uint8_t>(s));
         }},
        {"Promotions",
         [](TChessboard& b) {
             b.CanWhitePawnPromoteSafely();
             b.CanWhitePawnPromoteSafelyAfterPromotion();
             b.HasPromotableWhitePawn();
             b.FindPromotableBlackPawn();
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.CanWhitePromoteSafelyWithoutFigure(s); });
         }},
        {"UnstoppablePawns",
         [](TChessboard& b) {
             b.GetUnstoppableWhitePawnDistance(true);
             // Only black figures on a field next to the white king qualify, since the probe is
             // about the king capturing on that field.
             for (int s = 0; s < 64; ++s)
                 if (IsNextTo(s, b.WhiteKingField()) && (b.m_cFields[s] & FIGURE_BLACK))
                     b.GetPawnDistanceAfterWhiteKingCapture(static_cast<uint8_t>(s));
             // Fields 32 to 55 are the fifth to the seventh rank. For a white pawn there the
             // question depends on the turn: with White to move the pawn's moves come first, with
             // Black to move Black tries to stop it from where it stands.
             for (int s = 32; s < 56; ++s)
                 if (b.m_cFields[s] == WHITE_PAWN)
                     b.IsWhiteToMove() ? b.CanBlackStopEveryWhitePawnMove(static_cast<uint8_t>(s)) : b.CanBlackStopWhitePawn(static_cast<uint8_t>(s));
         }},
        {"PromotionThreats",
         [](TChessboard& b) {
             b.HasWhitePawnPromotionThreat();
             if (!b.IsWhiteToMove())
                 b.CanWhitePromoteAfterEveryBlackMove();
             // Fields 48 to 55 are the seventh rank, where a white pawn is one step from
             // promotion.
             for (int s = 48; s < 56; ++s)
                 if (b.m_cFields[s] == WHITE_PAWN)
                     b.CanSeventhRankPawnPromote(static_cast<uint8_t>(s));
         }},
        {"BlackMobility",
         [](TChessboard& b) {
             // Needs Black to move and no check. The check members hold the checking figure's
             // field or -1, so "< 0" here and "== -1" further down ask the same thing.
             if (!b.IsWhiteToMove() && b.m_cBlackKingCheck < 0)
                 b.HasBlackExactlyOneLegalMove();
             b.CountBlackPawnMoves();
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) { b.IsFigureSoleGuardAgainstBlackPromotion(s); });
         }},
        {"Appenders",
         [](TChessboard& b) {
             // The appenders build lists of White moves, so boards with Black to move are skipped
             // as a whole.
             if (!b.IsWhiteToMove())
                 return;
             TMove list[MAX_MOVES];
             // The appenders are chained through the count: each gets the number of moves already
             // in the list and returns the new total, so the next one writes behind it. Starting
             // from 0 makes the first call begin at list[0]. Passing an old count again would
             // overwrite moves added since.
             uint8_t n = b.AppendWhitePawnPromotions(0, list);
             n = b.AppendWhiteBatteryMoves(n, list);
             n = b.AppendWhitePawnAdvancesFromSixthRank(n, list);
             // Replies to a check exist only when White is in check, so this appender runs only
             // then, behind the moves collected so far.
             if (b.m_cWhiteKingCheck >= 0)
                 b.AppendWhiteCheckReplies(n, list);
         }},
        {"HeuristicTests",
         [](TChessboard& b) {
             b.ShouldKeepKingWithinExtEdgeStrictly();
             b.PrefersSweepingWhiteRookToKeyRook();
             b.TestBlackHeavyFiguresForForcedMate();
             b.PrefersFFMWithOtherHeuristics(10, 20, 1);
             // The mask keeps the last move's target within 0 to 63, so it can be used as a field
             // index whatever byte the move holds.
             b.HasUnstoppableWhitePawnAfterSafeCapture(b.m_LastMove.m_cTo & 63);
             b.CanBlackCaptureLastMovedWhiteFigure();
             b.CanBlackPawnMoveUnblockFigure();
         }},
        {"QuickRefutationProbe",
         [](TChessboard& b) {
             if (!b.IsWhiteToMove())
                 return;
             // With a problem the probe search runs; the link is taken off again.
             TChessProblem problem;
             // The board holds only a pointer to this local object, so the link must be gone
             // before the lambda returns; otherwise later entries would follow a pointer to a
             // destroyed problem.
             b.m_pProblem = &problem;
             b.ProbeQuickMateAtNode();
             b.SearchMateByDeepening(2, 6, true);
             // The pointer is part of the compared bytes. Setting it to null matches the snapshot
             // only because the random boards come in without a problem; boards built with one
             // would need the old pointer saved and put back.
             b.m_pProblem = nullptr;
             TMove moves[MAX_MOVES];
             // Both arguments concern the same array: the inner call fills it and returns the
             // count before OrderProbeWhiteMoves starts. This runs after the problem link is gone,
             // so the ordering is tried without a problem.
             b.OrderProbeWhiteMoves(GenerateWhiteTrialMoves(b, moves), moves);
         }},
        {"QueenCheckTest", [](TChessboard& b) { b.IsQueenCheckTwiceHeuristicUseful(); }},
        {"SafeMoves", [](TChessboard& b) { ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) { b.HasWhiteFigureSafeMove(s); }); }},
        {"SingleFigures",
         [](TChessboard& b) {
             // The second call gets the same field twice, as the target and as the figure to be
             // lifted, so the figure taken off is the one standing on the field in question.
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 b.DoesBlackFigureAttackWhiteFigure(s);
                 b.CanBlackCaptureOnFieldWithFigureLifted(FileOf(s), RankOf(s), s);
             });
             b.IsLastCaptureNearBlackKingSafe();
             b.TestQueenEndingFlights();
             b.CountWhiteHeavyFiguresApproachingBlackKing();
         }},
        {"ShortSearches",
         [](TChessboard& b) {
             b.CanKeepBlackKingOnEdge(1, false);
             // Black's winning of material is searched only when Black is to move. The null list
             // means that no moves are wanted, only the answer.
             if (!b.IsWhiteToMove())
                 b.CanBlackWinMaterial(1, 3, 0, nullptr);
         }},
        {"MobilitySafeChecksAndForcingLines",
         [](TChessboard& b) {
             b.CountBlackFiguresWithSafeMoves();
             b.CountBlackFiguresWithSafeMovesExceptKing();
             b.IsWhiteFigureBlockadingProtectedBlackPawn();
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.CanBlackFigureMove(FileOf(s), RankOf(s)); });
             uint8_t out;
             b.IsWhiteQueenEndangered(&out);
             b.CanWhiteCaptureCheckingFigure();
             TSmallFieldSet pinned;
             b.CollectPinnedWhiteFigures(pinned);
             b.CanWhiteGiveSafeCheck();
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) {
                 b.CountWhiteFigureSafeChecks(s);
                 b.CanWhiteFigureGiveSafeCheckWithoutRepetition(s);
                 b.CanWhiteFigureGiveCheck(s);
             });
             TMove moves[MAX_MOVES];
             if (b.IsWhiteToMove()) {
                 // The forcing-move selection is limited to five plies or fewer. Of the
                 // White-to-move boards in this test, those with 5 plies reach it and those with
                 // 13 do not.
                 if (b.m_shPliesLeft <= 5)
                     b.SelectForcingWhiteMoves(moves);
             } else {
                 b.GenerateLegalBlackMoves(moves);
                 if (b.m_shPliesLeft <= 4)
                     b.FindOnlyBlackReplyAvoidingMate(moves[0]);
             }
         }},
        {"EveryBlackMoveAllowsMate",
         [](TChessboard& b) {
             if (!b.IsWhiteToMove())
                 b.DoesEveryBlackMoveAllowMateInOne();
         }},
        {"SafeChecksAndKingCounts",
         [](TChessboard& b) {
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) { b.CanWhiteFigureGiveSafeCheck(s); });
             TSmallFieldSet set;
             b.CollectWhiteFiguresAttackingBlackKingZone(set);
             b.CollectWhiteFiguresGivingSafeCheck(set);
             b.CountWhiteAttacksAroundBlackKing();
             b.CountFreeFieldsTwoFromBlackKing();
             b.DoesWhiteLineFigureCutOffBlackKing();
             b.CanAssertBlackKingSurrounded();
             b.IsLoneBlackQueenExposedByLastMove();
         }},
        {"PawnMoveTests",
         [](TChessboard& b) {
             uint8_t out[2];
             // The bounds 8 and 55 leave out the first and the last rank, so the field one step
             // ahead stays on the board for both colours: 55 + 8 = 63 is h8 and 8 - 8 = 0 is a1.
             // Widening the loop would make the empty-field tests below read outside the 64
             // fields.
             for (int s = 8; s < 56; ++s) {
                 const auto f = static_cast<int8_t>(FileOf(s)), r = static_cast<int8_t>(RankOf(s));
                 // Only a free single step is offered: same file, rank plus one, and the target
                 // empty. The black case below mirrors it with rank minus one.
                 if (b.m_cFields[s] == WHITE_PAWN && !b.m_cFields[s + 8])
                     b.EvaluateWhitePawnMove(out, f, r, f, static_cast<int8_t>(r + 1));
                 if (b.m_cFields[s] == BLACK_PAWN && !b.m_cFields[s - 8])
                     b.EvaluateBlackPawnMove(out, f, r, f, static_cast<int8_t>(r - 1));
                 if (b.m_cFields[s] == BLACK_PAWN)
                     b.IsBlackPawnStuck(f, r);
                 if (s >= 48 && b.m_cFields[s] == WHITE_PAWN) {
                     TMove moves[MAX_MOVES];
                     // Black's moves are generated without asking who is to move, so on White's
                     // turn they are moves out of turn. Each of them is then tested against this
                     // one white pawn on the seventh rank.
                     const uint8_t n = GenerateBlackTrialMoves(b, moves);
                     for (uint8_t i = 0; i < n; ++i)
                         b.DoesBlackMoveGiveUpPromotionGuard(&moves[i], static_cast<uint8_t>(s));
                 }
             }
             b.GetMaxBlackPromotionGain();
         }},
        {"BlackMobilityAndReplies",
         [](TChessboard& b) {
             b.CanBlackMove(true);
             b.CanBlackMove(false);
             b.GetMaxValueWinnableByBlack();
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 b.HasSafeMoveOfBlackFigureOnField(s);
                 b.CountRookLineNeighbours(s, 0x0001);
                 b.CountQueenLineNeighbours(s, 0x0100);
                 // Asks about a Black move actually being made, so it waits for boards with Black
                 // to move, while the calls above it run for either side.
                 if (!b.IsWhiteToMove())
                     b.CanBlackFigureMoveAvoidMateInOne(s, false);
             });
             if (!b.IsWhiteToMove()) {
                 TMove reply;
                 b.TestBlackRepliesExceptToField(&reply, -1);
                 b.ProbeNearLeavesAfterBlackPass();
             } else {
                 b.DoesBlackKingKeepEscapeAfterEveryWhiteMove();
             }
         }},
        {"ThreatRatingAndForcingMoves",
         [](TChessboard& b) {
             if (b.IsWhiteToMove()) {
                 TMove moves[MAX_MOVES];
                 b.CollectForcingWhiteMoves(moves);
                 // 255 lies outside 0 to 63, so it names no field of the board.
                 b.HasWhiteSafeCapture(255);
                 b.HasWhiteSafeCaptureWithThreat();
                 b.HasWhiteWinningCapture();
                 // Covers the second and third ranks, fields 8 to 23, whatever stands on them.
                 for (int s = 8; s < 24; ++s)
                     b.TestBlackPawnOnFileAbove(static_cast<uint8_t>(s));
             } else {
                 // The rating reads the last move: every White figure in turn as the one just moved.
                 const TMove saved = b.m_LastMove;
                 ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) {
                     // s ^ 8 flips the lowest bit of the rank, which gives a start field on the
                     // same file one rank away: d4 = 27 gets 19 = d3, and 19 gets 27. The result
                     // stays within 0 to 63 and differs from s, so the made-up move has two
                     // distinct fields on the board for any s, even if the figure could not really
                     // move that way.
                     b.m_LastMove = TMove{static_cast<uint8_t>(s ^ 8), s, 0, 0};
                     b.RateLastWhiteMoveThreat(true);
                 });
                 // The last move lies inside the compared bytes, so leaving the last made-up move
                 // here would fail the test. It is also put back before the next call, which then
                 // sees the position's real history.
                 b.m_LastMove = saved;
                 b.HasWhiteMatingMoveAfterBlackPass();
             }
         }},
        {"TrappedWhiteFigures",
         [](TChessboard& b) {
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) {
                 b.IsWhiteBishopTrapped(s);
                 b.IsWhiteRookTrapped(s);
                 b.IsWhiteKnightTrapped(s);
                 b.AreAllLinesFromFieldClosed(s);
                 b.DoesWhiteSliderAimThroughOneFigure(s);
                 b.TestWhiteKnightField(s);
                 b.CanWhiteFigureReachSupportedFieldNextToBlackKing(s);
             });
             b.IsSingleQueenMatePosition(true);
             b.IsSingleQueenMatePosition(false);
             b.AreBlackFiguresImmovable();
             b.CountWhiteFiguresPassingKnightTest();
         }},
        {"UsefulMoves",
         [](TChessboard& b) {
             b.CountBlackFiguresWithUsefulMove();
             TSmallFieldSet list;
             // Cleared once and then handed to both listings, so the second call gets the set as
             // the first one left it.
             list.Clear();
             b.ListBlackFiguresWithUsefulMove(&list);
             b.ListBlackFiguresWithUsefulMoveInclAdvances(&list);
             TFieldSet white;
             white.Clear();
             // Skipped only when Black is to move and in check. A White move from there would be
             // made while the black king is already attacked, which no legal game reaches.
             if (b.IsWhiteToMove() || b.m_cBlackKingCheck < 0)
                 b.CountWhiteFiguresWithHarmlessMove(&white);
             if (b.IsWhiteToMove())
                 b.GetFewestMovableBlackFiguresAfterWhiteMove();
             else
                 ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.HasBlackFigureUsefulMoveSimple(s, false); });
         }},
        {"PawnRacesAndBlockades",
         [](TChessboard& b) {
             for (int s = 8; s < 56; ++s) {
                 if (b.m_cFields[s] == BLACK_PAWN) {
                     // A fresh flag for each pawn, because the probe gets its address and what it
                     // wrote for one pawn must not carry over to the next.
                     uint8_t flag = 0;
                     b.TestFieldRecursively(FileOf(s), RankOf(s), &flag);
                     b.IsBlackPawnPathBlocked(static_cast<uint8_t>(s), true);
                 }
                 if (b.m_cFields[s] == WHITE_PAWN)
                     IsWhitePawnRunner(b, FileOf(s), RankOf(s));
             }
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 b.CanBlackFigureCaptureSeventhRankPawn(s);
                 b.CanBlackFigureReachFreePromotionField(s);
             });
             TSmallFieldSet set;
             b.CollectBlackPawnsBlockingFreeWhitePawn(set);
             b.FindSingleGuardOfWhitePromotionField();
             FindRunawayBlackPawn(b);
             b.CanWhiteStalemateBlack();
             b.TestBlackRookNearBlackKing();
             b.HasMobileDefendedBlackPawn();
         }},
        {"KingZone",
         [](TChessboard& b) {
             b.GetBlackKingZonePressure();
             b.CountWhiteKingMovesToOpposition();
             b.CountWhiteHeavyFigureApproaches();
             TMove moves[MAX_MOVES];
             b.CollectWhiteMovesWithSafeFigure(moves);
             if (b.IsWhiteToMove()) {
                 // Overwrites what CollectWhiteMovesWithSafeFigure put into the array; from here
                 // on moves and n belong together.
                 const uint8_t n = b.GenerateAllWhiteMoves(moves);
                 // Looks at the first twelve moves at most: with n = 30 it passes 12, with n = 7
                 // it passes 7, so the count never goes beyond the moves just generated.
                 b.CountSafeThreatMoves(n < 12 ? n : 12, moves);
                 TMove list[MAX_MOVES];
                 b.AppendForcingWhiteMovesFFM<3, 1>(0, list);
                 TSmallFieldSet guards;
                 guards.Clear();
                 // With n = 0 the generator has written no move, and moves[0] would not be a move
                 // of this list.
                 if (n > 0)
                     b.AddMatingMoveFields(guards, moves[0]);
             }
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 uint8_t single = 0;
                 TSmallFieldSet capturers;
                 // The set and the counter are made anew for each figure, so the capturers found
                 // for one field do not add to those of the next.
                 capturers.Clear();
                 b.IsFieldHeldAgainstWhite(FileOf(s), RankOf(s), 0, 0, single, capturers);
             });
         }},
        {"KingZones",
         [](TChessboard& b) {
             TSmallFieldSet set;
             b.CountWhiteFiguresNearBlackKing(2);
             b.CountBlackFiguresNearBlackKing();
             b.CountWhiteFiguresControllingBlackKingZone();
             b.ListBlackPiecesDefendingBlackKingZone(set);
             b.HasWhiteKingFlightFieldByDirections();
             b.HasBlackKingFlightFieldFrom(b.m_cBlackKingFile, b.m_cBlackKingRank);
             b.CountOpenNeighbourFieldsQueenRule(static_cast<uint8_t>(b.BlackKingField()));
             b.CountOpenNeighbourFieldsRookRule(static_cast<uint8_t>(b.BlackKingField()));
             b.DoBlackPawnsGuardCentre();
             // The same condition as for the harmless-move count: a White move is tried out of
             // turn only while Black is not in check.
             if (b.IsWhiteToMove() || b.m_cBlackKingCheck == -1)
                 b.HasWhiteMoveToFieldNotAttackedByBlack();
         }},
        {"PromotionSafety",
         [](TChessboard& b) {
             b.CanWhitePromoteSafely();
             b.CanWhitePromoteSafelyIgnoringBlackChecks();
             b.IsSingleQueenMatePositionWithPromotion(false);
             b.GetBestBlackPawnPromotionValue();
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) {
                 // Ranks count from 0, so rank 6 is the seventh and rank 7 the last. Only the step
                 // straight ahead is asked here, even if something stands on it; promotions by
                 // capture to the neighbouring files are tried in a later entry.
                 if (b.m_cFields[s] == WHITE_PAWN && RankOf(s) == 6) {
                     b.IsWhitePromotionSafe(FileOf(s), 6, FileOf(s), 7);
                     b.IsWhitePromotionSafeWithCheck(FileOf(s), 6, FileOf(s), 7);
                 }
             });
         }},
        {"PawnRacesAndQuickWin",
         [](TChessboard& b) {
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 if (b.m_cFields[s] == BLACK_PAWN) {
                     b.TestPawnPathToPromotion(FileOf(s), RankOf(s));
                     b.IsBlackPawnPathFree(FileOf(s), RankOf(s));
                 }
             });
             bool bNear = false;
             b.HasWhitePassedPawn(&bNear);
             if (b.IsWhiteToMove())
                 b.HasWhiteWinningMoveWithin(2);
             else {
                 b.DoAllBlackRepliesLoseAtOnce();
                 TMove list[MAX_MOVES];
                 // The generator fills the list and its return value becomes the count, so the
                 // scoring starts on a complete list.
                 b.ScoreBlackReplies(b.GenerateAllBlackMoves(list), list);
             }
         }},
        {"PositionCounters",
         [](TChessboard& b) {
             b.FindFieldNotAttackedByBlackBetween(static_cast<uint8_t>(b.WhiteKingField()), static_cast<uint8_t>(b.BlackKingField()));
             b.IsBlackFigureEnPrise(true);
             b.IsBlackFigureEnPrise(false);
             b.TestBlackKingStuckNeighbours();
             b.IsWhiteMaterialSmall();
             b.MatchesQueenVersusRookPattern();
         }},
        {"BlockedFigureFinder",
         [](TChessboard& b) {
             TFieldSet out;
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.ListBlackFigureDestinations(out, s); b.HasBlackFigureCoveredMove(s); });
             TMove move{};
             // The line search is tried only with White to move and at most five plies left, which
             // here means the boards with 5 plies and not those with 13.
             if (b.IsWhiteToMove() && b.m_shPliesLeft <= 5)
                 b.FindWhiteForcingLine(move);
         }},
        {"MaterialProbes",
         [](TChessboard& b) {
             TMove list[MAX_MOVES];
             if (b.IsWhiteToMove()) {
                 b.ProbeMaterialRace(3, 2, 0);
                 b.CollectMaterialRaceMoves(3, 1, 0, list);
                 b.ProbeMaterialGain(3, 2, 0);
                 b.ProbeMaterialGainWithPawnWeights(3, 2, 0);
                 b.CollectMaterialWinMoves(3, list, 0);
             } else {
                 b.DoAllBlackRepliesLoseMaterialRace(1);
                 b.DoAllBlackRepliesLoseToPawnRace();
             }
             b.ListSafeWhiteMajorMovesTowardBlackKing(0, list);
         }},
        {"PassingSide",
         [](TChessboard& b) {
             TSmallFieldSet set;
             b.CanBlackFigureMoveAfterWhitePass();
             b.ListMovableBlackPiecesAfterWhitePass(&set);
             b.CanBlackFigureMoveSafelyAfterWhitePass();
             b.HasWhiteSafeMove();
             b.HasWhiteSafeFigureMove();
             b.CanWhiteReachBlackKingNeighbourhood(255);
             if (!b.IsWhiteToMove()) {
                 b.HasWhiteMateThreat();
                 TMove out{};
                 b.FindOnlyBlackDefenceStrict(out);
             }
         }},
        {"CaptureLists",
         [](TChessboard& b) {
             TMove out[16];
             TFieldSet set;
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.ListWhiteCapturesOnFieldInclKing(s, out); b.ListWhiteCapturesOnField(s, out); });
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) { b.ListBlackCapturesOnField(s, out); });
             b.GetMaxValueWinnableByWhite();
             b.ListMobileBlackFiguresOfTopKind(&set);
             b.ListMobileWhiteFiguresOfTopKind(&set);
             // The first argument is odd with White to move and even with Black, the same parity
             // the boards' plies have. The guard keeps it from exceeding the plies left: 3 is
             // passed only where at least 3 remain.
             if (b.m_shPliesLeft >= 3)
                 b.SearchWhiteMaterialGain(b.IsWhiteToMove() ? 3 : 2, 2, 0);
         }},
        {"ReplyFilterLookAheads",
         [](TChessboard& b) {
             if (b.IsWhiteToMove()) {
                 b.HasWhiteMoveWithoutMateThreat();
                 b.HasWhiteMoveSafeFromBlackChecks();
                 b.CanWhiteParryCheck();
             } else {
                 b.CanBlackMateInTwo();
             }
             // Fields 0 to 15, the first and second ranks, are asked whatever stands on them.
             for (uint8_t s = 0; s < 16; ++s)
                 b.IsBlackPromotionFieldBeyondWhiteKing(s);
         }},
        {"QueenRookSearches",
         [](TChessboard& b) {
             if (b.IsWhiteToMove()) {
                 TMove moves[MAX_MOVES];
                 b.ScoreWhiteMovesForMateProbe(moves, GenerateWhiteTrialMoves(b, moves));
                 // The rest of the entry judges a White move already made or tries Black's
                 // answers, so it runs only with Black to move.
                 return;
             }
             b.IsWhiteMoveDecisive();
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.CanWhiteTakeFigureAfterEveryBlackMove(s); });
             b.DoAllBlackMovesLoseWithin(3);
             b.CanBlackPawnThreatenTrackedField();
             // The tracked field lives in the analysis context, which the board only points to.
             // The byte comparison does not see changes there, so an entry that sets context
             // members has to reset them itself. The last move's target stands in for the tracked
             // figure while the next probe runs.
             b.m_pAnalysisContext->m_Analysis.m_cTrackedWhiteFigureField = static_cast<int8_t>(b.m_LastMove.m_cTo & 63);
             b.DoAllBlackAnswersAllowQuickMate();
             // Must follow the probe at once: the later entries use the same context, and -1 is no
             // field, so nothing stays tracked for them.
             b.m_pAnalysisContext->m_Analysis.m_cTrackedWhiteFigureField = -1;
         }},
        {"ForcedMateEstimate",
         [](TChessboard& b) {
             b.CountWhiteAttackUnits();
             b.IsBlackKingIsolated();
             b.IsBlackKingOnBackRankWithRookDefence();
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t s) {
                 if ((b.m_cFields[s] & FIGURE_TYPE_MASK) == FIGURE_ROOK)
                     b.IsRookMateUnlikely(s);
             });
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 // The inner call picks the field on the figure's way towards the white king, and
                 // the outer one asks whether White can stop the figure there.
                 b.CanWhiteStopFigureOnWay(s, b.GetApproachFieldTowards(s, static_cast<uint8_t>(b.WhiteKingField())));
             });
             b.ClassifyMinorFigureAttack(12, 20, false);
             b.AdjustWhiteMaterialForPromotion(10);
             uint8_t region[65] = {};
             b.CollectBlackKingRegion(static_cast<uint8_t>(b.BlackKingField()), region);
             b.EstimateFindForcedMateKindEarly(10, 20, 1);
             b.EstimateFindForcedMateKindEarly(20, 25, 0);
         }},
        {"PawnStoppingMoves",
         [](TChessboard& b) {
             TMove answers[TChessboard::MAX_EDGE_PROBE_ANSWERS];
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                 // A black pawn on the first rank would give a target rank of -1, which the cast
                 // to uint8_t turns into 255. The rank test keeps the target on the board: a pawn
                 // on rank 1 goes to rank 0.
                 if (b.m_cFields[s] == BLACK_PAWN && RankOf(s) > 0)
                     b.ProbeKeepKingOnTheEdge(static_cast<uint8_t>(FileOf(s)), static_cast<uint8_t>(RankOf(s)),
                                              static_cast<uint8_t>(FileOf(s)), static_cast<uint8_t>(RankOf(s) - 1), answers);
             });
             TMove moves[MAX_MOVES];
             const uint8_t n = GenerateWhiteTrialMoves(b, moves);
             for (uint8_t i = 0; i < n; ++i) {
                 // Trial moves need not be legal, as a move can still leave White's own king in
                 // check, so this classification meets both kinds. All moves are tried here, not a
                 // sample.
                 b.ClassifyWhiteMoveLegality(moves[i]);
                 b.IsWhiteMoveHanging(moves[i]);
                 b.DoesWhiteMoveControlField(moves[i], static_cast<uint8_t>(b.BlackKingField()));
             }
         }},
        {"LookAheadProbes",
         [](TChessboard& b) {
             b.HasBlackDisruptingReply(true);
             b.DoAllWhiteMovesAllowReply(3);
             TSmallFieldSet passing, other;
             uint8_t flags[23];
             b.ClassifyBlackPawnsWithCaptureFlags(passing, flags, other);
             if (!b.IsWhiteToMove())
                 ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.TestBlackRepliesOfFigureOnField(s); });
             TAnalysisContext& c = *b.m_pAnalysisContext;
             // Saved by hand because this member belongs to the context and not to the board's
             // bytes: a leftover value would pass the comparison and still change what later
             // probes do.
             const int8_t target = c.m_Control.m_cZugzwangQueenField;
             // Points the target at the black king's field for the recursive probes and the
             // tracked scoring below, so that they run with a real field set.
             c.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(b.BlackKingField());
             if (b.IsWhiteToMove()) {
                 b.ProbeMovesRecursivelyA(2);
                 b.ProbeMovesRecursivelyATracked(2);
                 b.HasSafeCheckInPresetMoves();
             } else {
                 TMove replies[MAX_MOVES + 32];
                 b.ScoreBlackRepliesTracked(b.GenerateAllBlackMoves(replies), replies);
             }
             // Put back after both branches and before the remaining calls, which then run with
             // the original target.
             c.m_Control.m_cZugzwangQueenField = target;
             b.FindWhiteKingRouteToBlackKing();
             b.CountWhiteRooksCuttingOffBlackKing();
             b.FindKingPathBetweenFields(static_cast<uint8_t>(b.BlackKingField()), 0, nullptr);
             if (b.IsWhiteToMove()) {
                 b.HasPromotingWhitePawnMove();
                 ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.ProbeWhitePawnPromotion(s); });
             }
         }},
        {"PawnRunsAndImprisonedFigures",
         [](TChessboard& b) {
             for (int s = 0; s < 64; ++s) {
                 const uint8_t field = static_cast<uint8_t>(s);
                 if (b.m_cFields[s] == WHITE_PAWN)
                     b.IsWhitePawnUnstoppable(field);
                 if (b.m_cFields[s] == WHITE_BISHOP)
                     b.IsWhiteBishopImprisoned(field);
                 // A rook gets three different tests on the same field: the imprisonment test, the
                 // rating of its lines and the hit on a piece next to the black king.
                 if (b.m_cFields[s] == WHITE_ROOK) {
                     b.IsWhiteRookImprisoned(field);
                     b.RateRookLines(FileOf(s), RankOf(s));
                     b.CanLineFigureHitPieceNextToBlackKing(field);
                 }
             }
             b.CountImprisonedWhiteFigures();
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.CanBlackFigureGetNextToBlackKing(FileOf(s), RankOf(s)); });
             b.DoesWhiteKingEscortPawnToPromotion();
         }},
        {"ServicesOfThePositionAnalysis",
         [](TChessboard& b) {
             const uint8_t king = static_cast<uint8_t>(b.BlackKingField());
             for (const uint8_t n : KING_NEIGHBOURS[king]) {
                 // The step from the king to this neighbour, -1, 0 or 1 for file and rank. For a
                 // king on e8 and the neighbour d7 it is (-1, -1). The queen rule is asked in that
                 // direction, away from the king, and the rook rule with the signs turned, here
                 // (1, 1), back towards it.
                 const int df = FileOf(n) - FileOf(king), dr = RankOf(n) - RankOf(king);
                 b.CountOpenNextRingFieldsQueenRule(n, df, dr);
                 b.CountOpenNextRingFieldsRookRule(n, -df, -dr);
             }
             uint8_t path[64], attacked[64], allowed[64];
             // Local arrays start with arbitrary bytes, so both are filled for all 64 fields
             // before the path search gets them. The same value everywhere means that no field is
             // treated differently from another by these two arrays.
             std::memset(attacked, 255, sizeof attacked);
             std::memset(allowed, 1, sizeof allowed);
             b.FindUnattackedKingPath(0, path, static_cast<uint8_t>(b.WhiteKingField()), king, attacked, allowed);
             ForEachFigure(b, FIGURE_WHITE, [&](uint8_t w) {
                 ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                     if (b.m_cFields[s] == BLACK_PAWN)
                         b.IsCaptureClearOfPromotionGuard(w, s);
                 });
                 b.IsRookLineBetweenSound(FileOf(w), RankOf(w), FileOf(king), RankOf(king));
             });
             for (uint8_t file = 0; file < 8; ++file)
                 b.HasBlackPromotionThreat(file);
             b.IsWhiteCheckDecisive();
             b.IsQueenVersusRookDeepeningCase();
             bool bAdvances;
             uint8_t field;
             b.ChooseSeaSnakeKingTarget(nullptr, NO_FIELD, bAdvances, field);
             TSeaSnakeRecord record;
             record.Clear();
             TSmallFieldSet fields;
             bool bOut;
             // As its caller asks it: an empty field Black does not attack.
             const int probed = king ^ 18;
             // Flipping the bits of 18 = 16 + 2 moves the king's field two files and two ranks and
             // stays on the board: e8 = 60 gives 46 = g6. If that field is occupied or attacked by
             // Black, the probe is left out for this board, since its precondition does not hold.
             if (!b.m_cFields[probed] && !b.IsFieldAttackedByBlack(FileOf(probed), RankOf(probed)))
                 b.ProbeFieldForWhiteKing(FileOf(probed), RankOf(probed), record, fields, 0, &bOut);
             if (b.IsWhiteToMove()) {
                 b.HasWhiteShortWin();
                 // Fields 8 to 15 are the second rank, where a black pawn is one step from
                 // promotion. The probe is the variant for White in check, so it also needs a
                 // checking figure; the pawn's step goes from rank 1 to rank 0.
                 for (int s = 8; s < 16; ++s)
                     if (b.m_cFields[s] == BLACK_PAWN && b.m_cWhiteKingCheck >= 0) {
                         TMove list[TChessboard::MAX_EDGE_PROBE_ANSWERS];
                         b.ProbeKeepKingOnTheEdgeInCheck(static_cast<uint8_t>(FileOf(s)), 1, static_cast<uint8_t>(FileOf(s)), 0, list);
                     }
             } else {
                 ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) {
                     b.HasBlackFigureSafeMove(s, false);
                     b.HasBlackFigureSafeMove(s, true);
                 });
                 b.HasBlackReplyAvoidingQuickMate(b.m_LastMove);
             }
         }},
        {"MovesOntoFieldsPromotionsAndLoneFigures",
         [](TChessboard& b) {
             for (int s = 0; s < 64; ++s) {
                 // Asked for all 64 fields, so the targets include empty fields, white figures and
                 // Black's own men.
                 b.CanBlackFigureMoveToField(FileOf(s), RankOf(s));
                 uint8_t fields[8], flags[8];
                 b.CollectWhiteSlidersThroughField(static_cast<uint8_t>(s), fields, flags);
             }
             for (int s = 48; s < 56; ++s) {
                 if (b.m_cFields[s] != WHITE_PAWN)
                     continue;
                 // The three files a pawn can promote on: capture to one side, straight ahead,
                 // capture to the other side. The target's content is not looked at, so the probes
                 // are also asked about moves that cannot be played, such as a capture onto an
                 // empty field.
                 for (int f = FileOf(s) - 1; f <= FileOf(s) + 1; ++f) {
                     // A pawn on the a-file or h-file has only two files to go to: for a7 the loop
                     // starts at -1, which is skipped, and goes on with 0 and 1.
                     if (f < 0 || f > 7)
                         continue;
                     uint8_t out[2];
                     b.EvaluateWhitePromotionMove(out, FileOf(s), 6, f, 7);
                     // The promotion figure is the third member of the move, here a knight, and
                     // the target is on the last rank: f = 2 gives c8 = 58.
                     b.DoesWhitePromotionGiveCheck(TMove{static_cast<uint8_t>(s), FieldOf(f, 7), FIGURE_KNIGHT, 0});
                 }
             }
             b.SearchWhiteMateWithBlackPassing();
             // One figure is enough: the probe's tree is the costly part.
             for (int s = 0; s < 64; ++s)
                 if ((b.m_cFields[s] & FIGURE_WHITE) && b.m_cFields[s] != WHITE_KING) {
                     b.CanWhiteFigureMateWithBlackPassing(static_cast<uint8_t>(s));
                     // Stops at the first white figure in field order from a1, whether pawn or
                     // piece; the king does not count.
                     break;
                 }
         }},
        {"SelectionPositionTests",
         [](TChessboard& b) {
             b.IsWhiteDominant();
             b.HasCornerEscapeField();
             b.CanWhiteHeavyFigureReachBlackKingZone();
             b.CountBlackKingZoneFieldsOnWhiteRookLines();
             b.CountBlackRooksGuardingWhiteKingZone();
             TSmallFieldSet guards, lineGuards, movable;
             b.CollectWhiteGuardsOfBlackKingZone(guards);
             b.CollectWhiteLineGuardsOfBlackKingZone(lineGuards);
             // Needs the guards collected two lines above: it asks about the fields in that set,
             // so the order of these calls matters.
             b.CanBlackTakeAnyField(guards);
             b.CollectMovableBlackMen(&movable);
             b.HasBlackFigureMoveEscapingNearLeavesMate();
             b.HasBlackFigureSafeMove();
             b.CountBlackMenWithSafeNonMatingMoves();
             b.CountBlackMenWithMovesAvoidingMateInOne();
             b.IsBlackKingWalledByOwnMen();
             b.MatchQueenAndBlockedPawnsPattern();
             if (b.IsWhiteToMove()) {
                 b.FindMateWithoutPromotingBlackPawn();
                 b.HasWhiteFigureMoveBlackCannotSpoil();
                 b.HasQuietMateThreatMove();
                 b.HasWhiteMoveWithForcedMateInOne();
                 b.HasWhiteDoubleCheckConfiningBlackKing(0);
                 b.ShouldUseExtEdgeHeuristic();
                 b.IsLoneQueenAgainstShutInFigures();
             }
         }},
        {"CandidateFeatureTests",
         [](TChessboard& b) {
             b.FindRunnerBlackPawn();
             b.ClassifyBlackPawnRace();
             b.IsFirstRankRookVersusBlackPawns();
             b.AreBlackPawnsHarmlessForQueen();
             b.IsBlackKingInLockedPosition();
             uint8_t target[2];
             b.GetOneColourTarget(target);
             b.IsRookPairCornerEnding();
             // Starts as no field, so the value handed to the two finders is defined even if the
             // first of them finds nothing.
             uint8_t corner = NO_FIELD;
             b.FindCornerRank(corner);
             b.FindCornerFile(corner);
             b.GetCornerValue(7, 7);
             // The cached queen field can be 64 or more, which is not a field. Such a value is
             // replaced by 0, the field a1, so that the diagonal count starts on the board.
             b.CountFreeDiagonalFields(b.m_cWhiteQueen < 64 ? b.m_cWhiteQueen : 0);
             b.FindWhiteRookShuttle();
             b.CountBlackOfficersNearBlackKing();
             b.SumWhiteAttackersAroundBlackKing();
             b.ProbeSweepingRookReply(0, 0);
             uint8_t trapped[64];
             b.ListTrappedWhiteFigures(trapped);
             FindFieldNotAttackedByBlackInBox(b, static_cast<uint8_t>(b.WhiteKingField()), static_cast<uint8_t>(b.BlackKingField()));
             // Steps of 9 go one file and one rank at a time: a1 = 0, b2 = 9 and so on to h8 = 63,
             // eight fields in all.
             for (int s = 0; s < 64; s += 9) {
                 b.CanBlackReachFieldWithoutMate(static_cast<uint8_t>(s));
                 if (!b.IsWhiteToMove())
                     b.CanBlackAttackFieldSafely(static_cast<uint8_t>(s));
             }
             if (b.IsWhiteToMove()) {
                 b.CanCaptureIntoPawnRace();
                 b.CanWhiteWinBlackOfficerWithThreat();
                 // The rook value is asked only while the board marks its white figure lists as
                 // valid; a board without that mark skips the call.
                 if (b.m_bWhiteFigureListsValid)
                     b.GetSweepingRookValue();
             } else {
                 b.HasWhiteMatingMoveAfterBlackPass();
             }
         }},
        {"ReplyFilterPredicates",
         [](TChessboard& b) {
             b.CountBlackKingStepsToCentre();
             b.CountBlackKingStepsToCentreOverEmptyFields();
             b.CountWhiteFiguresNextToBlackKing();
             b.HasBlackPawnNearKingLostCover();
             // Switched on by hand so that the doubt test runs with the heuristic active, whatever
             // the position itself would have chosen.
             b.m_nSpecialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
             if (b.IsWhiteToMove())
                 b.IsMateDoubtfulByKingSurrounding();
             // Clears the bit instead of restoring an old value. This matches the snapshot because
             // the random boards come without the bit; on a board that already had it, the
             // comparison would fail.
             b.m_nSpecialHeuristics &= ~SH_ASSERTBLACKKINGSURROUNDED;
             // These three calls deal with an existing check on White. The test below drops boards
             // where the side not to move is in check, so this part is reached only with White to
             // move.
             if (b.m_cWhiteKingCheck != -1) {
                 b.CanWhiteParryCheck();
                 b.FindSkeweredWhiteFigure();
                 b.CanWhiteInterposeCheck();
             }
             ForEachFigure(b, FIGURE_BLACK, [&](uint8_t s) { b.TestBlockedFiguresMobility(s); });
             TMove moves[MAX_MOVES];
             const uint8_t n = GenerateWhiteTrialMoves(b, moves);
             TAnalysisContext& c = *b.m_pAnalysisContext;
             TMove* const preset = c.m_Control.m_pPresetMoves;
             const uint8_t presetCount = c.m_Control.m_cPresetMoveCount;
             // The context now points to the local array. The old pointer and count were saved
             // first, as the comparison of the board's bytes would not notice a change in the
             // context.
             c.m_Control.m_pPresetMoves = moves;
             c.m_Control.m_cPresetMoveCount = n;
             b.ScorePresetMovesAgainstBlack(0);
             // The preset White moves are probed only while Black is not in check, so that White
             // does not move with the black king already attacked.
             if (b.m_cBlackKingCheck == -1) {
                 TMove out[MAX_MOVES];
                 b.ProbePresetWhiteMoves(out);
             }
             // Must happen before the lambda returns: the array ends with it, and the context
             // would otherwise keep a pointer to dead stack memory for the next entry. Pointer and
             // count go back together, so they still describe the same list.
             c.m_Control.m_pPresetMoves = preset;
             c.m_Control.m_cPresetMoveCount = presetCount;
             // The single-queen test may refresh the cached queen field, nothing else.
             const uint8_t queen = b.m_cWhiteQueen;
             if (b.IsWhiteToMove()) {
                 // Aims two ranks below the black king, but not below the first rank: rank 7 gives
                 // 5, and rank 1 would give -1 and becomes 0.
                 b.TestSingleWhiteQueenMoves(b.m_cBlackKingFile, std::max(0, b.m_cBlackKingRank - 2));
                 b.TestSingleWhiteQueenMoves(3, 3);
             }
             // The cached field is part of the compared bytes, so a refreshed value would count as
             // a change although the position is the same.
             b.m_cWhiteQueen = queen;
         }},
        {"SafeWhiteMovesAndHoldingProbes",
         [](TChessboard& b) {
             TMove moves[MAX_MOVES + 32];
             b.CollectSafeWhiteMoves(moves);
             b.CountMobileWhiteFigures();
             if (b.IsWhiteToMove()) {
                 b.ProbeMovesRecursivelyB(-1);
                 b.ProbeMovesRecursivelyB2(2);
             }
         }},
    };
}

// Runs the whole table on random boards and compares the raw memory of the board before and after
// each entry. This catches changed caches, flags and pointers as well as moved figures. It covers
// the board object only; what a probe leaves in the analysis context is not compared, apart from
// the one counter checked at the end of the loop.
TEST(ProbesLeaveBoard, ByteForByteOnRandomPositions)
{
    const auto probes = AllProbes();
    int checked = 0;
    // 5 and 13 plies give boards with White to move, 6 and 14 boards with Black to move, one
    // shallow and one deeper pair. The number of plies is added to the seed, so the four sets
    // differ from each other and are the same on each run.
    for (uint16_t plies : {uint16_t(5), uint16_t(6), uint16_t(13), uint16_t(14)}) {
        for (auto& board : MakeRandomRootBoards(60, 1234u + plies, plies)) {
            // Only positions that can occur: the side not to move is not in check.
            if ((board->IsWhiteToMove() ? board->m_cBlackKingCheck : board->m_cWhiteKingCheck) != -1)
                continue;
            // Set before the snapshots, so it belongs to the expected bytes. 21 is more than the
            // 14 plies any board here has left, so the probes see a node below the root of a long
            // problem.
            board->m_shPliesAtRoot = 21;
            for (const TProbe& probe : probes) {
                // A new snapshot for each entry ties a difference to the entry that just ran. The
                // copy includes padding bytes and pointers, which a comparison member by member
                // would miss.
                uint8_t before[sizeof(TChessboard)];
                std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
                probe.m_Run(*board);
                // Stops the test at the first difference, because the following entries would run
                // on the changed board. The message gives the entry, the position and the plies
                // needed to repeat the case.
                ASSERT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0)
                    << probe.m_pName << " changed " << BoardText(*board) << " plies " << plies;
                // The nesting counter is in the context, outside the compared bytes. A search that
                // raised it and did not lower it again on some way out would show up here and
                // nowhere else.
                EXPECT_EQ(board->m_pAnalysisContext->m_Evaluation.m_cDeepeningNesting, 0) << probe.m_pName;
                ++checked;
            }
        }
    }
    // Counts runs of one entry on one board, not boards. The floor keeps the test from passing
    // with hardly any work done if the check filter drops most positions.
    EXPECT_GT(checked, 2000);
}

// Both positions leave Black without a legal move, so a plain "for all moves" loop would answer
// true for both. The test must tell them apart by the check: with the queen on b3 the king on a1
// is not attacked and the answer is false, on b2 it is mate and the answer is true.
TEST(ProbesLeaveBoard, EveryBlackMoveAllowsMate)
{
    EXPECT_FALSE(MakeRootBoard("Kc3 Qb3 ka1", 2)->DoesEveryBlackMoveAllowMateInOne()); // stalemate
    EXPECT_TRUE(MakeRootBoard("Kc3 Qb2 ka1", 2)->DoesEveryBlackMoveAllowMateInOne());  // mate
}

// A guard puts the board back when the test inside it throws.
TEST(ProbesLeaveBoard, GuardsRestoreOnException)
{
    auto board = MakeRootBoard("Kh1 Ra1 Rb1 Nc3 ka8 pb7", 3);
    // Taken before either guard exists, so it is the state that both of them together must bring
    // back.
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    // The block changes the board in two layers: two figures lifted and the rook set down again
    // under the first guard, then the king's field emptied under the second. The exception
    // destroys the guards in reverse order, so the king returns first and the whole position after
    // it. The knight on c3 is never put back by the block itself; only the guard can do that.
    EXPECT_THROW(
        {
            TPositionRestore restore(*board);
            board->LiftFigure(Field("a1"));
            board->LiftFigure(Field("c3"));
            board->PlaceFigure(Field("a1"), WHITE_ROOK);
            TFieldRestore lifted(*board, Field("h1"), 0);
            throw std::runtime_error("test");
        },
        std::runtime_error);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
}

// Trial moves need a context and a slot below the top of the stack: without them the tests
// answer their safe value and write nothing.
TEST(ProbesLeaveBoard, NoStackNoTrial)
{
    // Made without a context, unlike the boards from MakeRootBoard. The plies set next are an
    // ordinary number, so the missing context is what makes the tests decline.
    auto bare = MakeBoard("Kh1 Rd1 nd5 ka8");
    bare->m_shPliesLeft = 4;
    // File 3 and rank 4 are d5, the knight's field. The answers without a trial differ from test
    // to test: true here, then 9, one more than the eight neighbours a king can have, then 8, then
    // 0. Callers depend on these values, so a change to one of them changes what is decided where
    // no trial move is possible.
    EXPECT_TRUE(bare->CanBlackSaveFigureOnField(3, 4));
    EXPECT_EQ(bare->GetMaxBlackKingFlightsAfterBlackMove(), 9);
    EXPECT_EQ(bare->CountBlackKingFlightsAfterMove(TMove{Field("a8"), Field("b8"), 0, 0}), 8);
    EXPECT_EQ(bare->ProbeQuickMateAtNode(), 0);
    // The listing and the plain count must agree on a board without a context as well.
    EXPECT_EQ(bare->ListBlackKingFlightFields(), bare->CountBlackKingFlightFields());

    // The edges of the permitted range: no plies left, a count equal to the number of slots, which
    // is one beyond the last slot, and the largest value a uint16_t can hold.
    for (uint16_t plies : {uint16_t(0), uint16_t(POSITION_STACK_SLOTS), uint16_t(0xFFFF)}) {
        auto board = MakeRootBoard("Kh1 Rd1 nd5 ka8", 4);
        // Overwritten only after the board was built with a proper count, so the setup itself does
        // not meet the odd values.
        board->m_shPliesLeft = plies;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        // The four answers for "no trial possible": no confinement, 0xFF for no distance, true for
        // the exchange that fails to mate, and no promotion. The comparison after them shows that
        // declining has not touched the board either.
        EXPECT_FALSE(board->CanWhiteConfineBlackKingToEdge());
        EXPECT_EQ(board->GetUnstoppableWhitePawnDistance(true), 0xFF);
        EXPECT_TRUE(board->DoesExchangeOnFieldFailToMate(Field("d1"), Field("d5"), Field("a8")));
        EXPECT_FALSE(board->CanWhitePromoteAfterEveryBlackMove());
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << plies;
    }
}

// Counts and fields from outside (a file, a dialog, a caller) stay within their lists.
TEST(ProbesLeaveBoard, CountsBeyondTheirLists)
{
    auto board = MakeRootBoard("Kh1 ka8 ra7 pb7", 5);
    // Far more than the eight entries the checks below accept. The first two calls meet the count
    // of 200 as it stands; after ApplyBlockedFigures the stored count itself must be no more than
    // 8.
    board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount = 200;
    board->m_pAnalysisContext->m_Analysis.m_cBlockableFigureCount = 200;
    EXPECT_LE(board->CountBlockedBlackHeavyFigures(), 8);
    board->CanBlackPawnMoveUnblockFigure();
    board->ApplyBlockedFigures();
    EXPECT_LE(board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8);
    // An index that matches no listed figure gives 0xFF, and 200 is no field that could be in the
    // list.
    EXPECT_EQ(board->FindBlockedFigureIndex(200), 0xFF);
    board->m_pAnalysisContext->m_Analysis.m_cTrackedPawnCount = 200;
    EXPECT_FALSE(board->HasTrackedPawnFreePathNearFile(3));

    TCaptureExchange exchange{};
    // The exchange works on the board's own field array through this pointer and keeps no copy, so
    // the board has to outlive it.
    exchange.m_pFields = board->m_cFields;
    // Both counts are set by hand to 200, and the two calls below have to hold to their lists
    // instead of walking 200 entries. Only the recapturers' count is checked afterwards, against
    // an upper limit of 35.
    exchange.m_cCapturerCount = 200;
    exchange.m_cRecapturerCount = 200;
    exchange.TakeCheapestRecapturer();
    exchange.EvaluateCapture(5);
    EXPECT_LE(exchange.m_cRecapturerCount, 35);

    // A pawn test for a field on the last rank does not read past h8.
    EXPECT_FALSE(board->IsWhitePawnPromotable(Field("b8")));
    // The field ahead of c8 would be 58 + 8 = 66, outside the 64 fields. The test answers that the
    // pawn can be stopped instead of looking there, just as the line above answers "not
    // promotable" for b8.
    EXPECT_TRUE(board->CanBlackStopWhitePawn(Field("c8")));
}

} // namespace

