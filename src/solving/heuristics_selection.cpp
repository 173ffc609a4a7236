// The heuristics dialog's selection, checked step by step and written into the root board of
// the pass, its analysis context and its problem.
#include "solving/heuristics_selection.h"

#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"

#include <cstdlib>

namespace {

// The length limit passed to GetText for the dialog's short text fields.
constexpr std::size_t FIELD_CHARS = 8;

// The decimal number at the start of the text (an optional sign, then digits; 0 without them).
long long LeadingNumber(const std::string& text)
{
    // Leading spaces are not skipped, so text with spaces must be trimmed first. "12x" gives 12,
    // while "x" gives 0 just as "0" does, which is why callers also compare the text itself with
    // "0".
    std::size_t i = 0;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        bNegative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + (text[i] - '0')) & 0xFFFFFFFFLL; // only the low bits are ever kept
    return bNegative ? -value : value;
}

// Carries the dialog's choices into three places: the board's heuristic bits, its analysis context
// and its problem. Each step checks its own group of controls and writes as it goes, so a refusal
// leaves the values of earlier steps in place. The reader holds references only, and the board
// must have both a context and a problem, because the constructor dereferences them.
class TSelectionReader {
public:
    TSelectionReader(TChessboard* board, THeuristicsDialogControls& dialog)
        : b(*board), c(*board->m_pAnalysisContext), p(*board->m_pProblem), d(dialog)
    {
    }
    bool Read();

private:
    TChessboard& b;
    TAnalysisContext& c;
    TChessProblem& p;
    THeuristicsDialogControls& d;

    bool On(int id) const { return IsDlgChecked(d, id); }
    // Sets or clears one heuristic bit and leaves the others as they are.
    void Put(uint32_t bit, bool bOn) { b.m_nSpecialHeuristics = bOn ? b.m_nSpecialHeuristics | bit : b.m_nSpecialHeuristics & ~bit; }
    std::string Trimmed(int id) const { return TrimSpaces(d.GetText(id, FIELD_CHARS)); }
    // Shows the message in the current language and returns false, so a step can report and stop
    // in a single return statement.
    bool Refuse(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
    {
        d.Inform(SelectTextByLanguage(polish, english, ukrainian));
        return false;
    }
    bool Refuse(const std::wstring& text)
    {
        d.Inform(text);
        return false;
    }
    bool ReadEdge();
    bool ReadRelaxation();
    bool ReadFigures();
    bool ReadKeyFigures();
    bool ReadSeaSnakeAndZugzwang();
    bool ReadFindForcedMate();
};

// Reads the controls that confine the black king: to the band, to the extended band, near a
// corner, or surrounded. All boxes are read first because the conflicts run across the groups.
bool TSelectionReader::ReadEdge()
{
    const bool bDontMove = On(IDH_DONT_LET_KING_MOVE), bExc = On(IDH_ALLOW_EXC), bStrict = On(IDH_SURROUNDED_STRICT);
    const bool bOutOfEdge = On(IDH_OUT_OF_EDGE), bExtEdge = On(IDH_OUT_OF_EXT_EDGE);
    const bool bUnlessOnEdge = On(IDH_MOVE_UNLESS_ON_EDGE), bCorner = On(IDH_INCL_CORNER), bNearCorner = On(IDH_NEAR_CORNER);
    // This conflict is reported without ending the step; the two below refuse the selection.
    if (bExtEdge && bUnlessOnEdge)
        d.Inform(SelectTextByLanguage(
            L"Konflikt heurystyk: wybierz tylko jedną z 'Nie wypuszczaj czarnego króla poza (pod)pas' i '(Nie pozwól czarnemu królowi) ruszać się, chyba że na pasie'",
            L"Conflict of heuristics: select only one of 'Don't let black king out of (sub)band' and '(Don't let black king) move unless on band'",
            L"Конфлікт евристик: виберіть лише одну з 'Не випускати чорного короля за (під)смугу' і '(Не дозволяти чорному королю) рухатися, хіба що на смузі'"));
    // Both choices use the same heuristic bit and are told apart by m_bDontLetBlackKingMove alone,
    // so they cannot both be on.
    if (bDontMove && bOutOfEdge)
        return Refuse(L"Konflikt heurystyk (\"Nie pozwól ruszać się czarnemu królowi\" i \"Nie wypuszczaj czarnego króla poza pas i/lub podpas\") ",
                      L"Conflict of heuristics (\"Don't let black king move\" and \"Don't let black king out of band and/or subband\") ",
                      L"Конфлікт евристик (\"Не дозволяти чорному королю рухатися\" і \"Не випускати чорного короля за смугу і/або підсмугу\") ");
    // The exceptions qualify the king-does-not-move rule and mean nothing without it.
    if (!bDontMove && bExc)
        return Refuse(L"Heurystyka 'Nie pozwól ruszać się czarnemu królowi' jest wyłączona, a 'allow exc' włączone.\nWymaga to poprawienia.",
                      L"Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires correction.",
                      L"Евристика 'Не дозволяти чорному королю рухатися' вимкнена, а 'allow exc' увімкнено.\nЦе потребує виправлення.");
    c.m_Heuristics.m_bEdgeInclCorner = bCorner ? 1 : 0;
    Put(SH_KEEPKINGNEARCORNER, bNearCorner);
    if (bNearCorner) {
        const bool bSquares = On(IDH_CORNER_SQUARES);
        const long long distance = LeadingNumber(Trimmed(IDH_CORNER_DISTANCE));
        if (distance < 1 || distance > (bSquares ? 5 : 2))
            return Refuse(L"Nieprawidłowa maksymalna odległość od narożnika w parametrze heurystyki 'Trzymaj króla blisko narożnika'",
                          L"Invalid maximum distance from corner in the parameter of heuristics 'Keep king near corner'",
                          L"Неправильна максимальна відстань від кута в параметрі евристики 'Тримати короля біля кута'");
        // The sign stores the unit chosen by the squares box: positive with it, where 1 to 5 is
        // allowed, and negative without it, where 1 to 2 is allowed. An entry of 2 with the box
        // off becomes -2.
        c.m_Heuristics.m_cKeepKingNearCornerMax = static_cast<int8_t>(bSquares ? distance : -distance);
    }
    if (bDontMove || bOutOfEdge) {
        Put(SH_KEEPKINGONTHEEDGE, true);
        c.m_Heuristics.m_bDontLetBlackKingMove = bDontMove ? 1 : 0;
        c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = bDontMove && bExc ? 1 : 0;
    } else {
        // With both boxes off the two detail flags are cleared as well, so no value from an
        // earlier selection survives.
        Put(SH_KEEPKINGONTHEEDGE, false);
        c.m_Heuristics.m_bDontLetBlackKingMove = 0;
        c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
    }
    // Two boxes share this bit; the strict flag records that the variant chosen was the one that
    // forbids moves unless on the edge.
    Put(SH_KEEPKINGWITHINEXTEDGE, bExtEdge || bUnlessOnEdge);
    c.m_Heuristics.m_bExtEdgeStrict = bUnlessOnEdge ? 1 : 0;
    const bool bSurrounded = On(IDH_SURROUNDED);
    // The strict box switches the heuristic on by itself, even if the plain box is not ticked.
    Put(SH_ASSERTBLACKKINGSURROUNDED, bSurrounded || bStrict);
    c.m_Heuristics.m_bAssertBlackKingSurroundedStrict = bStrict ? 1 : 0;
    return true;
}

// Reads when the edge heuristics may be relaxed: on an advanced pawn, after a number of captures,
// and with the check deferred by some moves.
bool TSelectionReader::ReadRelaxation()
{
    c.m_Control.m_bRelaxOnlyExtEdge = On(IDH_RELAX_ONLY_EXT_EDGE) ? 1 : 0;
    c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible = On(IDH_RELAX_SKIP_DEFER) ? 1 : 0;
    c.m_Heuristics.m_bAutoRelaxEdgeHeuristics = On(IDH_RELAX_AUTO) ? 1 : 0;
    c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn = On(IDH_RELAX_ON_PAWN) ? 1 : 0;
    const std::string captures = Trimmed(IDH_RELAX_ON_CAPTURES);
    c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = static_cast<uint8_t>(LeadingNumber(captures));
    // Zero is valid only when typed as "0". Empty text, letters and 256, which wraps to 0 in eight
    // bits, all end up as 0 and are refused here.
    if (c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures == 0 && captures != "0")
        return Refuse(L"Nieprawidłowa liczba figur do zbicia dla osłabienia heurystyk pasa",
                      L"Invalid number of figures to capture for relaxation of band heuristics",
                      L"Неправильна кількість фігур для взяття для послаблення евристик смуги");
    const std::string defer = Trimmed(IDH_RELAX_DEFER);
    c.m_BlackMoves.m_shRelaxEdgeDeferCheck = static_cast<uint16_t>(LeadingNumber(defer));
    if (c.m_BlackMoves.m_shRelaxEdgeDeferCheck == 0 && defer != "0")
        return Refuse(L"Nieprawidłowa liczba ruchów odroczenia", L"Invalid number of moves to defer",
                      L"Неправильна кількість ходів відкладення");
    // A deferral needs a trigger to defer, so it is refused when neither captures nor an advanced
    // pawn can cause a relaxation.
    if (c.m_BlackMoves.m_shRelaxEdgeDeferCheck != 0 && c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures == 0 && c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn == 0)
        return Refuse(L"Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.");
    return true;
}

// Reads the heuristics about individual figures: losses, the main diagonal, promoted figures,
// queen checks and figures that must not unblock.
bool TSelectionReader::ReadFigures()
{
    Put(SH_AREKINGSNEAR, On(IDH_KINGS_NEAR));
    Put(SH_DONTRECEDEBLACKKING, On(IDH_DONT_RECEDE));
    Put(SH_SAVEQUEENROOK, On(IDH_SAVE_QUEEN_ROOK));
    const bool bLose = On(IDH_DONT_LOSE), bPawns = On(IDH_DONT_LOSE_PAWNS), bPromotable = On(IDH_DONT_LOSE_PROMOTABLE);
    if (bPawns && bPromotable)
        return Refuse(L"Only one of additional options of Don't lose any figures (incl. pawns + incl.promotable pawns) can be selected.");
    // Either pawn option turns the heuristic on without the main box. The detail value is 1 for
    // all pawns, 2 for promotable ones and 0 for neither.
    Put(SH_DONTLOSEANYFIGURES, bLose || bPawns || bPromotable);
    c.m_Heuristics.m_cDontLoseAnyFiguresPawns = bPawns ? 1 : bPromotable ? 2 : 0;

    Put(SH_DONTLEAVEMAINDIAGONAL, On(IDH_MAIN_DIAGONAL));
    const char* diagonalLabel = "Black figure not let leave main diagonal";
    // The field is read whether or not its box is ticked, so bad text is refused either way. 254
    // means the user has already been told about an error, and 255 means the field was left empty.
    const uint8_t diagonal = ReadFieldControl(d, IDH_MAIN_DIAGONAL_FIELD, diagonalLabel, true);
    if (diagonal == 254)
        return false;
    if (diagonal == 255) {
        c.m_Heuristics.m_cMainDiagonalBlackFigureField = 255;
    } else {
        const int file = diagonal % 8, rank = diagonal / 8;
        // The field must hold a black figure and lie on one of the two long diagonals. Field 28
        // has file 4 and rank 3, and 4 == 7 - 3, so it qualifies.
        if (!(b.m_cFields[diagonal] & FIGURE_BLACK) || (file != rank && file != 7 - rank))
            return Refuse(std::wstring(SelectTextByLanguage(L"Nieprawidłowe pole (", L"Improper field (", L"Неправильне поле (")) +
                          NarrowToWide(diagonalLabel) + L")");
        c.m_Heuristics.m_cMainDiagonalBlackFigureField = diagonal;
    }

    c.m_Control.m_bDontLetPromotedMoveStrict = On(IDH_PROMOTED_STRICT) ? 1 : 0;
    const bool bPromoted = On(IDH_PROMOTED);
    // The two sub-options count only together with the main box for promoted figures.
    Put(SH_DONTLETPROMOTEDFIGUREMOVE, bPromoted && On(IDH_PROMOTED_ANY));
    Put(SH_DONTLETPROMOTEDQUEENMOVE, bPromoted && On(IDH_PROMOTED_QUEEN));
    Put(SH_DONTLETBLACKQUEENCHECKTWICE, On(IDH_QUEEN_CHECK_TWICE));
    c.m_Heuristics.m_bApplyDLFUDynamically = On(IDH_UNBLOCK_DYNAMIC) ? 1 : 0;

    // With the box off just the bit is cleared; the stored fields are not touched.
    if (!On(IDH_UNBLOCK)) {
        Put(SH_DONTLETFIGUREUNBLOCK, false);
        return true;
    }
    Put(SH_DONTLETFIGUREUNBLOCK, true);
    uint8_t count = 0;
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    // Packs the filled boxes to the front. With boxes 1 and 3 filled, their fields land in slots 0
    // and 1, and the rest hold 255. Resetting slot n - 1 cannot wipe an accepted field, because at
    // most n - 1 fields were stored before it.
    for (int n = 1; n <= 8; ++n) {
        c.m_Heuristics.m_cBlockedFigureFields[n - 1] = 255;
        b.m_cBlockedFigures[n - 1] = 255;
        const std::string label = "Figure not let unblock #" + std::to_string(n);
        // The ids of the eight field controls must be consecutive. Only the first box has to be
        // filled.
        const uint8_t field = ReadFieldControl(d, IDH_UNBLOCK_FIELD1 + n - 1, label, n > 1);
        if (field == 254)
            return false;
        if (field == 255)
            continue;
        if (!(b.m_cFields[field] & FIGURE_BLACK))
            return Refuse(std::wstring(SelectTextByLanguage(L"Nieprawidłowe pole:", L"Improper field:", L"Неправильне поле:")) + L" " +
                          NarrowToWide(label));
        c.m_Heuristics.m_cBlockedFigureFields[count] = field;
        b.m_cBlockedFigures[count] = field;
        ++count;
    }
    c.m_Heuristics.m_cBlockedFigureCount = count;
    // Whether a blocked figure is a pawn is looked up on the root board. Below the root that is
    // the owner board of the pass, if there is one.
    const TChessboard& root = b.m_shPliesAtRoot == b.m_shPliesLeft || !c.m_Pass.m_pOwnerBoard ? b : *c.m_Pass.m_pOwnerBoard;
    c.m_Heuristics.m_bBlockedFiguresIncludePawns = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (root.m_cFields[c.m_Heuristics.m_cBlockedFigureFields[i]] == (FIGURE_BLACK | FIGURE_PAWN))
            c.m_Heuristics.m_bBlockedFiguresIncludePawns = 1;
    // The state bit is only ever added here; a selection that does not need it leaves it as it
    // was.
    if (b.IsWhiteKingMarchPossible(true) || b.CanReachWhiteKingMarchPosition(4))
        b.m_shState |= STATE_KEY_FIELD;
    c.m_Heuristics.m_bBlockedFiguresSetAtRoot = 1;
    return true;
}

// Reads the heuristics built around a key: a white figure that pins, a file or a diagonal, plus
// several plain switches.
bool TSelectionReader::ReadKeyFigures()
{
    Put(SH_SINGLEQUEENMATE, On(IDH_SINGLE_QUEEN));
    Put(SH_REDUCTIONTOGLOBREGPOS, On(IDH_REDUCTION));
    Put(SH_3MOVESTOMATE, On(IDH_THREE_MOVES));

    if (!On(IDH_KEY_WHITE_FIGURE)) {
        Put(SH_KEYWHITEFIGURE, false);
    } else {
        // Reset first, so a refusal below leaves no old field behind.
        c.m_Heuristics.m_cKeyWhiteFigureField = 255;
        const uint8_t field = ReadFieldControl(d, IDH_KEY_WHITE_FIGURE_FIELD, "Key white figure", false);
        // Valid fields are 0 to 63, so the top bit catches both 254 and 255.
        if (field & 0x80)
            return false;
        const uint8_t code = b.m_cFields[field];
        const wchar_t* pinnedPl = L"Nieprawidłowa kluczowa biała figura (nie znaleziono związanej figury)";
        const wchar_t* pinnedEn = L"Invalid key white figure (pinned piece not found)";
        const wchar_t* pinnedUk = L"Неправильна ключова біла фігура (зв'язану фігуру не знайдено)";
        if (code != (FIGURE_WHITE | FIGURE_BISHOP) && code != (FIGURE_WHITE | FIGURE_ROOK) && code != (FIGURE_WHITE | FIGURE_QUEEN))
            return Refuse(L"Nieprawidłowa kluczowa biała figura", L"Invalid key white figure", L"Неправильна ключова біла фігура");
        const int df = b.m_cBlackKingFile - field % 8, dr = b.m_cBlackKingRank - field / 8;
        // The figure must share a file, rank or diagonal with the black king, otherwise it cannot
        // pin anything to him.
        if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
            return Refuse(pinnedPl, pinnedEn, pinnedUk);
        // Reduces the distance to a single step towards the king. A rook on field 4 with the king
        // on file 4, rank 7 gives df = 0 and dr = 7, so the step is 0 files and 1 rank.
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        const bool bDiagonal = sf != 0 && sr != 0;
        int pinned = -1;
        // Guards the walk: with a step of 0 and 0 it would stay on one field forever.
        if (sf != 0 || sr != 0) {
            for (int f = field % 8 + sf, r = field / 8 + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
                const uint8_t other = b.m_cFields[f + 8 * r];
                // Accepts a black figure that cannot move along the line itself: a knight on any
                // line, a rook on a diagonal, a bishop on a file or rank. Other men are passed
                // over. In the example above, a black knight on file 4, rank 4 gives pinned = 36.
                if (other == (FIGURE_BLACK | FIGURE_KNIGHT) || (bDiagonal && other == (FIGURE_BLACK | FIGURE_ROOK)) ||
                    (!bDiagonal && other == (FIGURE_BLACK | FIGURE_BISHOP))) {
                    pinned = f + 8 * r;
                    break;
                }
            }
        }
        if (pinned < 0)
            return Refuse(pinnedPl, pinnedEn, pinnedUk);
        // The bit and the fields that describe the pin are written together, after all checks have
        // passed.
        Put(SH_KEYWHITEFIGURE, true);
        c.m_Heuristics.m_cKeyWhiteFigureField = field;
        c.m_Control.m_cKeyPinnedFigureField = static_cast<uint8_t>(pinned);
        c.m_BlackMoves.m_bKeyWhiteFigureIsRook = code == (FIGURE_WHITE | FIGURE_ROOK) ? 1 : 0;
    }

    Put(SH_ONECOLORPLAYPOSSIBLE, On(IDH_ONE_COLOR));
    Put(SH_SWEEPINGWHITEROOK, On(IDH_SWEEPING_ROOK));
    Put(SH_SKIPWORSTWHITEMOVES, On(IDH_SKIP_WORST));

    if (!On(IDH_KEY_LINE)) {
        Put(SH_KEYLINE, false);
    } else {
        Put(SH_KEYLINE, true);
        // 255 stands for no line and remains if the text is refused.
        p.m_cKeyLine = 255;
        const std::string line = Trimmed(IDH_KEY_LINE_FILE);
        // Clearing bit 0x20 turns a lower-case ASCII letter into upper case, so both "e" and "E"
        // give 4. Text of any other length becomes 0 and fails the range test.
        const char letter = line.size() == 1 ? static_cast<char>(line[0] & ~0x20) : 0;
        if (letter < 'A' || letter > 'H')
            return Refuse(L"Nieprawidłowe pole Linia kluczowa", L"Invalid field Key line", L"Неправильне поле Ключова лінія");
        p.m_cKeyLine = static_cast<uint8_t>(letter - 'A');
    }

    if (!On(IDH_KEY_DIAGONAL)) {
        Put(SH_KEYDIAGONAL, false);
    } else {
        Put(SH_KEYDIAGONAL, true);
        // -1 cannot collide with a real pair, since the largest packed value is 63 + 63 * 256 =
        // 16191.
        p.m_shKeyDiagonal = -1;
        // Both fields are read before either is tested, so the user hears about both mistakes in
        // one go.
        const uint8_t first = ReadFieldControl(d, IDH_KEY_DIAGONAL_FIELD1, "Key diagonal - field 1", false);
        const uint8_t second = ReadFieldControl(d, IDH_KEY_DIAGONAL_FIELD2, "Key diagonal - field 2", false);
        if (first > 63 || second > 63)
            return false;
        // Two fields share a diagonal when their file and rank distances are equal; fields 0 and
        // 63 differ by 7 in both.
        if (std::abs(first % 8 - second % 8) != std::abs(first / 8 - second / 8))
            return Refuse(L"Nieprawidłowe pole Przekątna kluczowa", L"Invalid field Key diagonal", L"Неправильне поле Ключова діагональ");
        // The two fields as two bytes, the first in the low byte.
        p.m_shKeyDiagonal = static_cast<int16_t>(first | (second << 8));
    }
    return true;
}

// Reads the sea snake's fields and its optional list of moves, then the knight capture and
// zugzwang switches.
bool TSelectionReader::ReadSeaSnakeAndZugzwang()
{
    const bool bSeaSnake = On(IDH_SEA_SNAKE);
    // While moves from an earlier selection are still stored, the bit keeps its value. This test
    // has to come before the set is cleared and refilled below.
    if (p.Solving().m_setMoves.empty())
        Put(SH_SEASNAKE, bSeaSnake);
    c.m_Control.m_bSeaSnakeFieldsGiven = bSeaSnake ? 1 : 0;
    // The box also decides whether the root preparation and the selection probe for a zugzwang.
    c.m_Control.m_bRootZugzwangProbe = bSeaSnake ? 1 : 0;
    if (bSeaSnake) {
        c.m_cSeaSnakeApproachField = ReadFieldControl(d, IDH_SEA_SNAKE_APPROACH, "Sea snake - approach field", false);
        c.m_cSeaSnakeTurnBackField = ReadFieldControl(d, IDH_SEA_SNAKE_TURN_BACK, "Sea snake - turn back field", true);
        c.m_cSeaSnakePendulumField1 = ReadFieldControl(d, IDH_SEA_SNAKE_PENDULUM1, "Sea snake - pendulum field 1 (approachable)", false);
        c.m_cSeaSnakePendulumField2 = ReadFieldControl(d, IDH_SEA_SNAKE_PENDULUM2, "Sea snake - pendulum field 2", false);
        std::vector<TMove> onlyAfter;
        const uint16_t read = ReadOnlyAfterMoves(d, &b, onlyAfter);
        // Checked after all five reads, so each bad entry gets its own message. Only the turn back
        // field may be empty and then holds 255, which passes.
        if (c.m_cSeaSnakeApproachField == 254 || c.m_cSeaSnakeTurnBackField == 254 || c.m_cSeaSnakePendulumField1 == 254 ||
            c.m_cSeaSnakePendulumField2 == 254 || read == 0xFFFE)
            return false;
        p.Solving().m_setMoves.clear();
        // Without a move list the snake applies from the start, provided its bit is set; with a
        // list, the moves replace the earlier set.
        if (onlyAfter.empty()) {
            if (b.m_nSpecialHeuristics & SH_SEASNAKE)
                c.m_Control.m_bSeaSnakeFromStart = 1;
        } else {
            p.Solving().m_setMoves.insert(onlyAfter.begin(), onlyAfter.end());
        }
        // The two heuristics exclude each other, so this is tested only when the sea snake is
        // ticked.
        if (On(IDH_FFM))
            return Refuse(L"FindForcedMate nie może być użyte razem z SeaSnake.", L"FindForcedMate cannot be used together with SeaSnake.",
                          L"FindForcedMate не можна використовувати разом із SeaSnake.");
    }
    Put(SH_CAPTUREKNIGHT, On(IDH_CAPTURE_KNIGHT));
    if (!On(IDH_ZUGZWANG)) {
        Put(SH_ZUGZWANG, false);
        return true;
    }
    Put(SH_ZUGZWANG, true);
    // The zugzwang heuristic needs its move map, so a failure to build the map refuses the whole
    // selection.
    return BuildZugzwangMoveMap(d, &b);
}

// Reads the fallback switches and the forced-mate search: its kind, the number of relaxations, and
// how it combines with other heuristics.
bool TSelectionReader::ReadFindForcedMate()
{
    c.m_Control.m_bLetRelaxHeuristics = On(IDH_LET_RELAX) ? 1 : 0;
    c.m_Control.m_bEnableHeuristicsFallback = On(IDH_FALLBACK) ? 1 : 0;
    c.m_Control.m_bRunPassWithoutHeuristics = On(IDH_PASS2) ? 1 : 0;
    if (!On(IDH_FFM)) {
        Put(SH_FINDFORCEDMATE, false);
    } else {
        Put(SH_FINDFORCEDMATE, true);
        uint8_t kind = 2;
        // The first ticked entry decides, and kind 2 stays if none is ticked. The first entry
        // names std::pair so that the remaining braced entries take the same type.
        for (const auto& [id, value] : {std::pair{IDH_FFM_THREAT1, 3}, {IDH_FFM_2, 5}, {IDH_FFM_1PLUS, 4}, {IDH_FFM_2PLUS, 6},
                                        {IDH_FFM_3, 7}, {IDH_FFM_4, 8}, {IDH_FFM_5, 9}})
            if (On(id)) {
                kind = static_cast<uint8_t>(value);
                break;
            }
        c.m_Control.m_cFindForcedMateKind = kind;
        // This text is not trimmed: a space, a sign or an empty field fails the digit test below.
        const std::string count = d.GetText(IDH_FFM_RELAXATIONS, FIELD_CHARS);
        bool bDigits = !count.empty();
        for (char ch : count)
            bDigits = bDigits && ch >= '0' && ch <= '9';
        if (!bDigits)
            return Refuse(L"Nieprawidłowa wartość w polu z liczbą osłabień heurystyk dla FFM (FindForcedMate)",
                          L"Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)",
                          L"Неправильне значення в полі з кількістю послаблень евристик для FFM (FindForcedMate)");
        const long long n = LeadingNumber(count);
        // Kind and relaxations together may not exceed 9. Kind 4 allows up to 5 relaxations, kind
        // 9 allows none.
        if (kind + n > 9)
            return Refuse(std::wstring(SelectTextByLanguage(L"Zbyt duża liczba osłabień heurystyk dla FFM (maks. = ",
                                                            L"Number of heuristics relaxations for FFM is too large (max = ",
                                                            L"Завелика кількість послаблень евристик для FFM (макс. = ")) +
                          std::to_wstring(9 - kind) + L" => #5)");
        c.m_Control.m_cFindForcedMateKindSet = kind;
        c.m_Control.m_cFindForcedMateRelaxations = static_cast<uint8_t>(n);
        // This is a note and not a refusal; the number is stored even though relaxation is off.
        if (n > 0 && c.m_Control.m_bLetRelaxHeuristics == 0)
            d.Inform(std::wstring(SelectTextByLanguage(L"Uwaga: osłabianie heurystyk jest wyłączone, więc ustawienie dla FFM (",
                                                       L"Note: relaxation of heuristics is off, so setting for FFM (",
                                                       L"Увага: послаблення евристик вимкнено, тож налаштування для FFM (")) +
                     std::to_wstring(n) + SelectTextByLanguage(L" raz(y)) zostanie pominięte", L" time(s)) will be ignored",
                                                               L" раз(и)) буде проігноровано"));
    }
    c.m_Control.m_bFFMAddCapturesNearBlackKing = On(IDH_FFM_CAPTURES) ? 1 : 0;
    // Cleared up front, since a single branch below sets it.
    c.m_Heuristics.m_bFFMPreliminaryEdgePass = 0;
    if (On(IDH_FFM_OTHER_YES)) {
        c.m_Heuristics.m_cFFMWithOtherHeuristics = 1;
        c.m_Heuristics.m_bFFMCustom = 0;
    } else if (On(IDH_FFM_OTHER_NO)) {
        c.m_Heuristics.m_cFFMWithOtherHeuristics = 0;
    } else {
        // -1 marks the partial choice, next to 1 for yes and 0 for no; the edge variant of it also
        // asks for a preliminary pass.
        c.m_Heuristics.m_cFFMWithOtherHeuristics = -1;
        if (On(IDH_FFM_OTHER_PARTIALLY_EDGE))
            c.m_Heuristics.m_bFFMPreliminaryEdgePass = 1;
    }
    return true;
}

bool TSelectionReader::Read()
{
    // The steps run in this order and stop at the first refusal, so the user sees the messages of
    // one failing step and not those of later ones.
    if (!ReadEdge() || !ReadRelaxation() || !ReadFigures() || !ReadKeyFigures() || !ReadSeaSnakeAndZugzwang() ||
        !ReadFindForcedMate())
        return false;
    // Computed last, when all steps have written their bits and fields; a refused selection skips
    // it and keeps the old parameters.
    b.m_nHeuristicParams = b.ComputeHeuristicParams();
    return true;
}

} // namespace

bool IsDlgChecked(const THeuristicsDialogControls& dialog, int id) { return dialog.IsChecked(id); }

// Turns text such as "e4" into a field number from 0 to 63. It returns 255 for an empty control
// where that is allowed, and 254 after telling the user about bad text, so callers must not show a
// second message for 254.
uint8_t ReadFieldControl(THeuristicsDialogControls& dialog, int id, const std::string& label, bool bAllowEmpty)
{
    std::string text = TrimSpaces(dialog.GetText(id, FIELD_CHARS));
    if (text.empty() && bAllowEmpty)
        return 255;
    // Three characters are read as a figure letter plus a field, and the letter is dropped
    // unchecked: "Ke4" becomes "e4".
    if (text.size() == 3)
        text.erase(0, 1);
    if (text.size() == 2) {
        // Either letter case works. "e4" gives file 4 and rank 3, hence field 4 + 8 * 3 = 28.
        const int file = (text[0] & ~0x20) - 'A', rank = text[1] - '1';
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8)
            return static_cast<uint8_t>(file + 8 * rank);
    }
    dialog.Inform(std::wstring(SelectTextByLanguage(L"Nieprawidłowa figura (", L"Invalid piece (", L"Неправильна фігура (")) +
                  NarrowToWide(label) + L")");
    return 254;
}

// False means the user was told why, but the board, context and problem may already hold part of
// the new selection.
bool ReadHeuristicsDialog(TChessboard* board, THeuristicsDialogControls& dialog)
{
    return TSelectionReader(board, dialog).Read();
}
