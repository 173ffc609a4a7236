// Reply scores of the black bishops, knights, rooks and queens: a figure left en prise is tried
// later, one that gains lines toward the kings, the centre or White's figures earlier.
#include "analysis/figures/slider_box_walks.h"
#include "board/field_geometry.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/ray_fields.h"
#include "board/special_heuristic_bits.h"
#include "filters/defence_scoring.h"
#include "filters/leading_pawn_holds.h"
#include "filters/line_mobility.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

// The centre distance of each field, a table: the knight replies read it twice a reply.
constexpr std::array<int8_t, 64> CENTRE_DISTANCE = [] {
    std::array<int8_t, 64> distance{};
    for (int field = 0; field < 64; ++field)
        distance[field] = static_cast<int8_t>(3 - std::min(EDGE_DISTANCE[FileOf(field)], EDGE_DISTANCE[RankOf(field)]));
    return distance;
}();

int CentreDistance(int field) { return CENTRE_DISTANCE[field]; }

// The reply checks with another figure than the one that moved, and the White king cannot just
// take the moved figure: such a figure may stand en prise.
bool IsUnanswerableDiscoveredCheck(const TDefenceScoring& s)
{
    const TChessboard& after = *s.m_pAfter;
    const int check = after.m_cWhiteKingCheck;
    if (check == -1 || check == s.m_Reply.m_cTo)
        return false;
    return KingDistance(s.m_pNode->WhiteKingField(), s.m_Reply.m_cTo) > 1 || after.IsFieldAttackedByBlack(FileOf(s.m_Reply.m_cTo), RankOf(s.m_Reply.m_cTo));
}

// The fields from which a bishop shuts a White knight in its corner, as a pair of the corner.
bool GetCornerKnightFields(int knight, uint8_t fields[2])
{
    switch (knight) {
    case A1: fields[0] = D1, fields[1] = A4; return true;
    case H1: fields[0] = E1, fields[1] = H4; return true;
    case A8: fields[0] = A5, fields[1] = D8; return true;
    case H8: fields[0] = E8, fields[1] = H5; return true;
    default: return false;
    }
}

void ScoreCornerKnights(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    const int knights = node.m_cFigureCounts[COUNT_WHITE_KNIGHTS];
    if (knights == 0)
        return;
    auto score = [&s](int knight) {
        uint8_t fields[2];
        if (!GetCornerKnightFields(knight, fields))
            return;
        if (s.m_Reply.m_cTo == fields[0] || s.m_Reply.m_cTo == fields[1])
            s.m_nMainScore -= 2;
        if (s.m_Reply.m_cFrom == fields[0] || s.m_Reply.m_cFrom == fields[1])
            s.m_nMainScore += 2;
    };
    if (node.m_bWhiteFigureListsValid && knights <= 2) {
        for (int i = 0; i < knights; ++i)
            score(node.m_cWhiteKnights[i]);
        return;
    }
    // Only a knight in a corner scores: the four corners stand for the scan of the board. A
    // knight with the blocked mark is a knight.
    for (const uint8_t corner : {A1, H1, A8, H8})
        if ((node.m_cFields[corner] & ~FIGURE_BLOCKED) == WHITE_KNIGHT)
            score(corner);
}

// The bishop stands en prise on its new field (the discovered-check test is asked first: such
// a bishop may stand there).
[[gnu::noinline]] bool IsBishopLeftEnPrise(const TDefenceScoring& s)
{
    const TChessboard& after = *s.m_pAfter;
    const int to = s.m_Reply.m_cTo;
    return !IsUnanswerableDiscoveredCheck(s) && after.IsFieldAttackedByWhite(FileOf(to), RankOf(to)) &&
           !after.IsFieldAttackedByBlack(FileOf(to), RankOf(to));
}

// A quiet bishop under opposite bishops that newly aims at a White figure.
[[gnu::noinline]] void ScoreBishopAim(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    const uint8_t target = s.m_pAfter->FindWhiteFigureOnDiagonals(s.m_Reply.m_cTo);
    if (target != NO_FIELD && node.FindWhiteFigureOnDiagonals(s.m_Reply.m_cFrom) == NO_FIELD) {
        s.m_nMainScore -= 1;
        if (IsWhitePawnFigure(node.m_cFields[target]) && node.m_cFields[target + 8] != 0)
            s.m_nMainScore -= 2;
    }
}

// The bishop's scores beyond the corner knights: a bishop left en prise, the key diagonal and
// the aim under opposite bishops. A call of its own, asked only where one of them can score.
[[gnu::noinline]] void ScoreBishopLines(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    const int to = s.m_Reply.m_cTo;
    bool bJudged = false;
    if (!(node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) && !frame.m_bShallow && IsBishopLeftEnPrise(s)) {
        if (s.m_nBlockedSum < 0)
            s.m_nFineScore += 1;
        else
            s.m_nMainScore += 2;
        bJudged = true;
    }
    const TChessProblem* problem = node.m_pProblem;
    if ((node.m_nSpecialHeuristics & SH_KEYDIAGONAL) && !bJudged && problem && problem->m_shKeyDiagonal >= 0 &&
        AreFieldsOnOneDiagonal(static_cast<uint8_t>(to), static_cast<uint16_t>(problem->m_shKeyDiagonal)))
        s.m_nMainScore -= 3;
    if (node.m_shNodeFlags & NODE_FLAG_OPPOSITE_BISHOPS) {
        if (s.m_cCapturedType != 0)
            s.m_nMainScore -= 2;
        else
            ScoreBishopAim(s);
    }
}

// Each figure's scorer is the body of its own copy of ScorePieceReply, which the runner calls
// by the mover's type. The scores only add up, so the corner knights, which make no call, come
// first, and the rest is one call at the end behind the node tests: most bishop replies make
// none and save no registers.
[[gnu::always_inline]] inline void ScoreBishopReply(TDefenceScoring& s)
{
    ScoreCornerKnights(s);
    if (MayScoreBishopLines(*s.m_pNode, *s.m_pFrame))
        ScoreBishopLines(s);
}

// The node's fields as bit sets into the frame.
[[gnu::noinline]] void TakeNodeFieldBits(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    const TFieldBits node = FieldBitsOf(s.m_pNode->m_cFields);
    frame.m_nNodeOccupied = node.m_nOccupied;
    frame.m_nNodeBlack = node.m_nBlack;
    frame.m_bNodeFieldBits = true;
}

// The node's fields as bit sets, taken once per pass.
inline TFieldBits NodeFieldBits(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (!frame.m_bNodeFieldBits)
        TakeNodeFieldBits(s);
    return {frame.m_nNodeOccupied, frame.m_nNodeBlack};
}

// The node's mobility of the moving rook or queen on its from-field, counted once per figure:
// most replies of the figure find it counted.
[[gnu::noinline]] void TakeNodeMobilityFrom(TDefenceScoring& s, bool bQueen)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    const TFieldBits bits = NodeFieldBits(s);
    const uint8_t from = s.m_Reply.m_cFrom;
    frame.m_cMobilityFromField = from;
    if (bQueen) {
        uint8_t* const lines = frame.m_cMobilityFromLines;
        lines[QUEEN_LINE_FILE] = static_cast<uint8_t>(BlackQueenLineMobility<QUEEN_LINE_FILE>(bits, from));
        lines[QUEEN_LINE_RANK] = static_cast<uint8_t>(BlackQueenLineMobility<QUEEN_LINE_RANK>(bits, from));
        lines[QUEEN_LINE_UP_RIGHT] = static_cast<uint8_t>(BlackQueenLineMobility<QUEEN_LINE_UP_RIGHT>(bits, from));
        lines[QUEEN_LINE_UP_LEFT] = static_cast<uint8_t>(BlackQueenLineMobility<QUEEN_LINE_UP_LEFT>(bits, from));
        frame.m_cMobilityFrom = static_cast<uint8_t>(lines[0] + lines[1] + lines[2] + lines[3]);
        return;
    }
    uint64_t* const nearest = frame.m_nWhiteNearestFromLines;
    nearest[0] = nearest[1] = 0;
    frame.m_cMobilityFromLines[0] = static_cast<uint8_t>(BlackRookLineMobility<true>(bits, from, nearest[0]));
    frame.m_cMobilityFromLines[1] = static_cast<uint8_t>(BlackRookLineMobility<false>(bits, from, nearest[1]));
    frame.m_cMobilityFrom = static_cast<uint8_t>(frame.m_cMobilityFromLines[0] + frame.m_cMobilityFromLines[1]);
}

inline int NodeMobilityFrom(TDefenceScoring& s, bool bQueen)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (frame.m_cMobilityFromField != s.m_Reply.m_cFrom)
        TakeNodeMobilityFrom(s, bQueen);
    return frame.m_cMobilityFrom;
}

// The fields holding one of the codes, as bits: each sixteen fields loaded once for all codes.
template <uint8_t... codes>
inline uint64_t FieldsWithCodes(const uint8_t* fields)
{
#if defined(__SSE2__)
    return MarkedFieldBits(fields, [](__m128i c) {
        __m128i marks = _mm_setzero_si128();
        ((marks = _mm_or_si128(marks, _mm_cmpeq_epi8(c, _mm_set1_epi8(static_cast<char>(codes))))), ...);
        return marks;
    });
#else
    return (FieldsWithCode(fields, codes) | ...);
#endif
}

// The fields of White's bishops, rooks and queens, as bits: a White code whose type, its line
// bits taken off, is none - the plain colour code left out - two compares to sixteen fields
// instead of three, and exact for every byte.
inline uint64_t WhiteLineFigureFields(const uint8_t* fields)
{
#if defined(__SSE2__)
    return MarkedFieldBits(fields, [](__m128i c) {
        const __m128i white = _mm_set1_epi8(static_cast<char>(FIGURE_WHITE));
        const __m128i lineless = _mm_and_si128(c, _mm_set1_epi8(static_cast<char>(~FIGURE_QUEEN & 0xFF)));
        return _mm_andnot_si128(_mm_cmpeq_epi8(c, white), _mm_cmpeq_epi8(lineless, white));
    });
#else
    return FieldsWithCodes<WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN>(fields);
#endif
}

// The knight replies' line figures into the frame, once per pass. In line: a call would be the
// replies' only one but one at the end, and each reply would save registers for it.
[[gnu::always_inline]] inline void TakeKnightLineFigures(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    frame.m_nKnightLineFigures = frame.m_cWhitePieces <= 2 && frame.m_cBlackPieces >= 2
                                     ? WhiteLineFigureFields(s.m_pNode->m_cFields)
                                     : 0;
    frame.m_bKnightLineFigures = true;
}

// The rook replies' White minors and king's lines into the frame, once per pass.
[[gnu::noinline]] void TakeRookNodeSets(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    frame.m_nWhiteMinors = FieldsWithCodes<WHITE_BISHOP, WHITE_KNIGHT>(node.m_cFields);
    frame.m_nWhiteKingLines = STRAIGHT_LINE_FIELDS[node.WhiteKingField()];
    frame.m_bRookNodeSets = true;
}

// With the material judged, a knight nearing its king scores later: a call of its own, the
// knight reply's last step, so that the replies keep no registers for its distances.
[[gnu::noinline]] void ScoreKnightKingDistance(TDefenceScoring& s)
{
    const int king = s.m_pNode->BlackKingField();
    // Two loads of the king's row; a king lifted off for a probe is measured as before.
    if (static_cast<unsigned>(king) < 64) [[likely]] {
        const std::array<uint8_t, 64>& distance = KING_DISTANCE[static_cast<size_t>(king)];
        s.m_nFineScore -= (distance[s.m_Reply.m_cFrom] - distance[s.m_Reply.m_cTo]) / 2;
        return;
    }
    s.m_nFineScore -= (KingDistance(s.m_Reply.m_cFrom, king) - KingDistance(s.m_Reply.m_cTo, king)) / 2;
}

// The scores only add up, so the White men beside the new field come first and the king's
// distance, a call, last.
[[gnu::always_inline]] inline void ScoreKnightReply(TDefenceScoring& s)
{
    TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    const TChessboard& after = *s.m_pAfter;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    // The White line figures a jump from the new field away, where White has few figures and
    // Black several (the set is empty otherwise).
    if (!frame.m_bKnightLineFigures) [[unlikely]]
        TakeKnightLineFigures(s);
    for (uint64_t lines = KNIGHT_JUMP_FIELDS[to] & frame.m_nKnightLineFigures; lines != 0; lines &= lines - 1)
        s.m_nFineScore -= 1;
    const bool bWasEnPrise = frame.m_cEnPriseFromField == from && frame.m_bEnPriseFrom;
    // The reduced filter asks the weight of the figure taken: with a queen or rook on the board a
    // bishop or knight weighs less than a rook, and its capture is a step like any other.
    const uint8_t taken = s.m_cCapturedType;
    const bool bLightCapture = taken == 0 || (s.m_bBasic ? FigureWeight(taken, HasNoQueenOrRook(node)) < 3 : taken == FIGURE_PAWN);
    if (bLightCapture && after.m_cWhiteKingCheck == -1 && !bWasEnPrise) {
        s.m_nFineScore += CentreDistance(to) - CentreDistance(from);
        if (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED)
            ScoreKnightKingDistance(s);
    }
}

[[gnu::noinline]] uint8_t TakeNodeSliderFields(TDefenceScoring& s, uint8_t& cached, int king)
{
    cached = CountSliderFieldsNextToFieldOnBits(NodeFieldBits(s).m_nOccupied, s.m_cMover, static_cast<uint8_t>(king), s.m_Reply.m_cFrom);
    return cached;
}

// The node's lines from the from-field toward a king, counted once per from-field and pass.
[[gnu::always_inline]] inline int NodeSliderFields(TDefenceScoring& s, int map, int king)
{
    uint8_t& cached = s.m_pFrame->m_cFieldMap[map][s.m_Reply.m_cFrom];
    return cached != NO_FIELD ? cached : TakeNodeSliderFields(s, cached, king);
}

// Lines toward the White king (and the black king while White keeps three line figures) that the
// reply gives up score later; the ones it gains, earlier. `bits`: the fields after the reply;
// `code`: the moving rook's or queen's.
template <uint8_t code>
[[gnu::always_inline]] inline int SliderLineChange(TDefenceScoring& s, TFieldBits bits)
{
    const TChessboard& node = *s.m_pNode;
    const uint8_t to = s.m_Reply.m_cTo;
    // A rook or queen reply leaves both kings where they stood in the node.
    const uint8_t whiteKing = static_cast<uint8_t>(node.WhiteKingField());
    int change = NodeSliderFields(s, 0, whiteKing) - CountSliderFieldsNextToFieldOnBits<code>(bits.m_nOccupied, whiteKing, to);
    if (s.m_pFrame->m_nWhiteQueensRooksBishops >= 3) {
        const uint8_t blackKing = static_cast<uint8_t>(node.BlackKingField());
        change += NodeSliderFields(s, 1, blackKing) - CountSliderFieldsNextToFieldOnBits<code>(bits.m_nOccupied, blackKing, to);
    }
    return change;
}

// The exchange on the rook's new field; true when it decided the rook's score.
bool ScoreRookExchange(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TChessboard& node = *s.m_pNode;
    TChessboard& after = *s.m_pAfter;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    uint8_t attackers[32];
    const uint8_t count = after.ListWhiteAttackersWithPinFlags(FileOf(to), RankOf(to), attackers);
    if (count == 0)
        return false;
    const bool bCheck = after.m_cWhiteKingCheck != -1;
    // A rook taken by the king alone while the candidate promotes with a check White cannot meet.
    if (s.m_cCapturedType != 0 && frame.m_bPromotionCandidate && count == 1 && after.m_cFields[attackers[0] & 63] == WHITE_KING &&
        bCheck && after.IsBlackPromotionCheckUnblockable(frame.m_cPromotionCandidate))
        return false;
    uint8_t defenders[32];
    const uint8_t defenderCount = after.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(to), RankOf(to), defenders);
    if (defenderCount < count) {
        s.m_nMainScore += 3;
        if (bCheck) {
            s.m_nMainScore += 2;
            if (node.m_shPliesLeft > 11)
                s.m_nMainScore += 1;
        }
        return true;
    }
    const uint8_t cheapest = GetFieldOfLeastValuableFigure(node, count, attackers);
    if (cheapest == NO_FIELD)
        return false;
    const uint8_t type = node.m_cFields[cheapest] & FIGURE_TYPE_MASK;
    if (type == FIGURE_PAWN) {
        s.m_nMainScore += 3;
        return true;
    }
    if (type != FIGURE_BISHOP && type != FIGURE_KNIGHT)
        return false;
    if (s.m_cCapturedType == 0)
        s.m_nFineScore += 2;
    else if (KingDistance(to, node.BlackKingField()) == 1)
        s.m_nFineScore -= 1;
    if ((node.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) &&
        std::find(std::begin(node.m_cBlockedFigures), std::end(node.m_cBlockedFigures), from) != std::end(node.m_cBlockedFigures))
        s.m_nMainScore += 1;
    return true;
}

// An unguarded one of the White minors nearest on the rook's lines, and the lines toward the
// kings: the rook reply's only calls besides the node's values, made last and only where they
// can score.
[[gnu::noinline]] void ScoreRookTargets(TDefenceScoring& s, TFieldBits bits, uint64_t minors)
{
    if (IsAnyFieldUnguardedByWhite(*s.m_pAfter, minors))
        s.m_nFineScore -= 1;
    if (s.m_pNode->m_cFigureCounts[COUNT_BLACK_QUEENS] != 0)
        s.m_nFineScore += SliderLineChange<BLACK_ROOK>(s, bits);
}

// The rook's lines after the reply against the node's. The node's values are taken before it
// and its one call is the last thing it does, so the lines keep few registers.
[[gnu::always_inline]] inline void ScoreRookLines(TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    // A rook leaving the White king's rank or file scores later, one reaching it earlier. Neither
    // field is the king's own, so its lines without that field answer both: two bits, no branch.
    const uint64_t kingLines = frame.m_nWhiteKingLines;
    const int kingLineChange = static_cast<int>((kingLines >> from) & 1) - static_cast<int>((kingLines >> to) & 1);
    const TFieldBits bits = FieldBitsAfterMove({frame.m_nNodeOccupied, frame.m_nNodeBlack}, from, to);
    // The mobility finds the nearest figures on the lines; the unguarded minor test reads them.
    // A quiet move keeps the share of the line it moves along: only the other one is counted.
    uint64_t whiteNearest = 0;
    int now;
    if (s.m_cCapturedType == 0 && FileOf(from) == FileOf(to))
        now = BlackRookMobilityAlongLine<true>(bits, to, frame.m_cMobilityFromLines[0], frame.m_nWhiteNearestFromLines[0], whiteNearest);
    else if (s.m_cCapturedType == 0 && RankOf(from) == RankOf(to))
        now = BlackRookMobilityAlongLine<false>(bits, to, frame.m_cMobilityFromLines[1], frame.m_nWhiteNearestFromLines[1], whiteNearest);
    else
        now = BlackLineMobility<DIR_DOWN>(bits, to, whiteNearest);
    s.m_nFineScore += kingLineChange - (now - frame.m_cMobilityFrom) / 4;
    // The nearest White figures stand where the node has them: the rook's move empties only
    // its own field, and the one it takes is on no line from its new field.
    const uint64_t minors = whiteNearest & frame.m_nWhiteMinors;
    if (minors != 0 || s.m_pAfter->m_cFigureCounts[COUNT_BLACK_QUEENS] != 0)
        ScoreRookTargets(s, bits, minors);
}

// bShallow: near the leaves, where the exchange does not follow and the discovered-check test is
// not asked either. That copy keeps no registers for the exchange's calls.
template <bool bShallow>
[[gnu::noinline]] void ScoreRookReply(TDefenceScoring& s)
{
    if constexpr (!bShallow)
        if (!IsUnanswerableDiscoveredCheck(s) && ScoreRookExchange(s))
            return;
    const TChessboard& node = *s.m_pNode;
    const int from = s.m_Reply.m_cFrom, to = s.m_Reply.m_cTo;
    if (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) {
        const int king = node.BlackKingField();
        s.m_nMainScore += Sign(std::min(3, KingDistance(to, king)) - std::min(3, KingDistance(from, king)));
        return;
    }
    const TChessProblem* problem = node.m_pProblem;
    if ((node.m_nSpecialHeuristics & SH_KEYLINE) && problem && problem->m_cKeyLine <= 7 && FileOf(to) == problem->m_cKeyLine) {
        s.m_nMainScore -= 3;
        return;
    }
    // The node's sets and the from-field's lines, taken once per pass and figure.
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    if (!frame.m_bNodeFieldBits) [[unlikely]]
        TakeNodeFieldBits(s);
    if (!frame.m_bRookNodeSets) [[unlikely]]
        TakeRookNodeSets(s);
    if (frame.m_cMobilityFromField != s.m_Reply.m_cFrom) [[unlikely]]
        TakeNodeMobilityFrom(s, false);
    ScoreRookLines(s);
}

[[gnu::always_inline]] inline void ScoreQueenReply(TDefenceScoring& s)
{
    const TChessboard& node = *s.m_pNode;
    const TChessboard& after = *s.m_pAfter;
    const int to = s.m_Reply.m_cTo;
    if (!s.m_pFrame->m_bShallow) {
        uint8_t attackers[32];
        const uint8_t count = after.ListWhiteAttackersOfFieldInclKing(FileOf(to), RankOf(to), attackers);
        if (count > 0) {
            uint8_t defenders[32];
            const uint8_t listed = after.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(to), RankOf(to), defenders);
            const int direct = static_cast<int>(std::count_if(defenders, defenders + listed, [](uint8_t entry) { return entry < 64; }));
            const bool bExposed = direct == 0 || (direct == 1 && count >= 2 && KingDistance(to, node.BlackKingField()) == 1);
            if (bExposed || after.IsAnyListedFigureCheaperThan(count, attackers, 8)) {
                if (s.m_cCapturedType == FIGURE_QUEEN)
                    s.m_nMainScore += (node.m_nSpecialHeuristics & SH_FINDFORCEDMATE) ? 1 : 4;
                else
                    s.m_nMainScore += 5;
                if (bExposed && after.m_cWhiteKingCheck != -1) {
                    if (node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED)
                        s.m_nMainScore += 4;
                    else
                        s.m_nFineScore += 6;
                }
                return;
            }
        }
    }
    if (s.m_cCapturedType != 0)
        return;
    const int before = NodeMobilityFrom(s, true);
    // The fields after it as bit sets: the node's with the queen moved. The from-field's count
    // took the node's sets in this pass, so they need no second test.
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    const TFieldBits bits = FieldBitsAfterMove({frame.m_nNodeOccupied, frame.m_nNodeBlack}, s.m_Reply.m_cFrom, to);
    // A quiet move keeps the share of the line it moves along: only the other three are counted.
    const uint8_t* const lines = frame.m_cMobilityFromLines;
    int now;
    switch (QueenLineOf(s.m_Reply.m_cFrom, to)) {
    case QUEEN_LINE_FILE: now = BlackQueenMobilityAlongLine<QUEEN_LINE_FILE>(bits, to, lines[QUEEN_LINE_FILE]); break;
    case QUEEN_LINE_RANK: now = BlackQueenMobilityAlongLine<QUEEN_LINE_RANK>(bits, to, lines[QUEEN_LINE_RANK]); break;
    case QUEEN_LINE_UP_RIGHT: now = BlackQueenMobilityAlongLine<QUEEN_LINE_UP_RIGHT>(bits, to, lines[QUEEN_LINE_UP_RIGHT]); break;
    default: now = BlackQueenMobilityAlongLine<QUEEN_LINE_UP_LEFT>(bits, to, lines[QUEEN_LINE_UP_LEFT]); break;
    }
    // Two constant divisors, not one variable one: no division instruction.
    const int gain = before <= 3 ? (now - before) / 4 : (now - before) / 6;
    if (gain != 0)
        s.m_nMainScore -= gain;
    else if (now > 2 * before && before < 5)
        s.m_nMainScore -= 1;
    s.m_nFineScore += SliderLineChange<BLACK_QUEEN>(s, bits);
}

// The figure now stands in front of a running pawn.
inline void ScoreRunningPawnFront(TDefenceScoring& s)
{
    s.m_nFineScore += static_cast<int>((s.m_pFrame->m_nBlackPawnFronts >> s.m_Reply.m_cTo) & 1);
}

} // namespace

template <uint8_t type>
void ScorePieceReply(TDefenceScoring& s)
{
    ScoreRunningPawnFront(s);
    if constexpr (type == FIGURE_BISHOP)
        ScoreBishopReply(s);
    else if constexpr (type == FIGURE_KNIGHT)
        ScoreKnightReply(s);
    else if constexpr (type == FIGURE_QUEEN)
        ScoreQueenReply(s);
    else if (s.m_pFrame->m_bShallow)
        ScoreRookReply<true>(s);
    else
        ScoreRookReply<false>(s);
}

template void ScorePieceReply<FIGURE_BISHOP>(TDefenceScoring& s);
template void ScorePieceReply<FIGURE_KNIGHT>(TDefenceScoring& s);
template void ScorePieceReply<FIGURE_ROOK>(TDefenceScoring& s);
template void ScorePieceReply<FIGURE_QUEEN>(TDefenceScoring& s);

void ScoreFigureReplies(TDefenceScoring& s)
{
    // A pawn's replies, a blocked pawn's captures too, are the pawn group's.
    if (IsBlackPawnFigure(s.m_cMover))
        return;
    switch (s.m_cMover & FIGURE_TYPE_MASK) {
    case FIGURE_BISHOP: return ScorePieceReply<FIGURE_BISHOP>(s);
    case FIGURE_KNIGHT: return ScorePieceReply<FIGURE_KNIGHT>(s);
    case FIGURE_ROOK: return ScorePieceReply<FIGURE_ROOK>(s);
    case FIGURE_QUEEN: return ScorePieceReply<FIGURE_QUEEN>(s);
    default: return ScoreRunningPawnFront(s); // the king: nothing beyond the running pawn
    }
}
