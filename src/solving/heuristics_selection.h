// Reading the heuristics dialog's selection into the root board of a pass: the fields of the
// controls are checked in a fixed order and written as they pass, so that the dialog can stay
// open with what the user typed after the first refusal. The controls are reached through an
// interface, so that the rules run without a window too.
#pragma once

#include "board/chessboard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the selection reads of the dialog and how it tells the user.
class THeuristicsDialogControls {
public:
    virtual ~THeuristicsDialogControls() = default;
    // A check box or radio button in its checked state (an indeterminate one counts as off).
    virtual bool IsChecked(int id) const = 0;
    // The control's text as narrow text, at most maxChars - 1 characters of it.
    virtual std::string GetText(int id, std::size_t maxChars) const = 0;
    // An information box over the dialog.
    virtual void Inform(const std::wstring& text) = 0;
};

bool IsDlgChecked(const THeuristicsDialogControls& dialog, int id);
// The field named by the edit (a1 = 0); 255 for an empty text when allowed; 254 after its own
// message "Invalid piece (label)".
uint8_t ReadFieldControl(THeuristicsDialogControls& dialog, int id, const std::string& label, bool bAllowEmpty);

// The "only after" moves of the sea snake (edit 1377) on the board: their count, 0xFFFF for an
// empty edit (moves untouched), 0xFFFE after the message (the caller discards the moves).
uint16_t ReadOnlyAfterMoves(THeuristicsDialogControls& dialog, const TChessboard* board, std::vector<TMove>& moves);
// The move map of the board's problem made to match edit 1371: kept when the edit holds the
// map's own text, else rebuilt (one entry per move, each from the board itself). False after
// emptying the map and showing "Invalid move for SH_ZUGZWANG".
bool BuildZugzwangMoveMap(THeuristicsDialogControls& dialog, TChessboard* board);
// A move as the dialog writes it for the board: castling, the figure letter of a non-pawn, the
// from field, '-' or ':' for a capture, the to field, the promotion letter.
std::string FormatMoveForBoard(const TMove& move, const TChessboard& board);
// The moves of a set or map in their order, written for the board (figure letter, capture
// mark), joined by one blank: the text the dialog shows and compares with.
template <class TContainer>
std::string FormatMovesForDialog(const TContainer& moves, const TChessboard& board);

// The whole selection; false after the message of the first failing check (the steps before it
// have written their values).
bool ReadHeuristicsDialog(TChessboard* board, THeuristicsDialogControls& dialog);

// Control ids of the heuristics dialog.
enum : int {
    IDH_DONT_LET_KING_MOVE = 1010, IDH_ALLOW_EXC = 1015, IDH_OUT_OF_EDGE = 1020, IDH_INCL_CORNER = 1025,
    IDH_OUT_OF_EXT_EDGE = 1030, IDH_MOVE_UNLESS_ON_EDGE = 1031, IDH_SURROUNDED = 1040, IDH_NEAR_CORNER = 1041,
    IDH_CORNER_DISTANCE = 1042, IDH_CORNER_SQUARES = 1043, IDH_CORNER_MOVES = 1044, IDH_SURROUNDED_STRICT = 1046,
    IDH_KINGS_NEAR = 1050, IDH_DONT_RECEDE = 1060, IDH_SAVE_QUEEN_ROOK = 1070, IDH_DONT_LOSE = 1080,
    IDH_DONT_LOSE_PAWNS = 1082, IDH_DONT_LOSE_PROMOTABLE = 1084, IDH_MAIN_DIAGONAL = 1090,
    IDH_MAIN_DIAGONAL_FIELD = 1091, IDH_PROMOTED = 1100, IDH_PROMOTED_QUEEN = 1102, IDH_PROMOTED_ANY = 1104,
    IDH_PROMOTED_STRICT = 1106, IDH_QUEEN_CHECK_TWICE = 1110, IDH_UNBLOCK = 1120, IDH_UNBLOCK_FIELD1 = 1131,
    IDH_UNBLOCK_DYNAMIC = 1139, IDH_SINGLE_QUEEN = 1170, IDH_SINGLE_QUEEN_FIELDS = 1172, IDH_SKIP_WORST = 1174,
    IDH_EMPTY_STATIC = 1175, IDH_REDUCTION = 1178, IDH_THREE_MOVES = 1180, IDH_KEY_WHITE_FIGURE = 1190,
    IDH_KEY_WHITE_FIGURE_FIELD = 1200, IDH_ONE_COLOR = 1210, IDH_SWEEPING_ROOK = 1211,
    IDH_SORT_INDICATIONS = 1255, IDH_SHOW = 1256, IDH_KEY_LINE = 1300, IDH_KEY_LINE_FILE = 1310,
    IDH_KEY_DIAGONAL = 1320, IDH_KEY_DIAGONAL_FIELD1 = 1330, IDH_KEY_DIAGONAL_FIELD2 = 1340,
    IDH_CAPTURE_KNIGHT = 1350, IDH_SEA_SNAKE = 1360, IDH_SEA_SNAKE_APPROACH = 1362, IDH_SEA_SNAKE_TURN_BACK = 1366,
    IDH_ZUGZWANG = 1370, IDH_ZUGZWANG_MOVES = 1371, IDH_SEA_SNAKE_PENDULUM1 = 1375, IDH_SEA_SNAKE_PENDULUM2 = 1376,
    IDH_SEA_SNAKE_ONLY_AFTER = 1377, IDH_RELAX_ON_PAWN = 1407, IDH_RELAX_ON_CAPTURES = 1420,
    IDH_RELAX_DEFER = 1440, IDH_RELAX_ONLY_EXT_EDGE = 1445, IDH_RELAX_SKIP_DEFER = 1450, IDH_RELAX_AUTO = 1452,
    IDH_FFM = 1600, IDH_FFM_CHECK = 1601, IDH_FFM_THREAT1 = 1602, IDH_FFM_1PLUS = 1603, IDH_FFM_2 = 1604,
    IDH_FFM_2PLUS = 1605, IDH_FFM_CAPTURES = 1606, IDH_LET_RELAX = 1608, IDH_FALLBACK = 1609, IDH_PASS2 = 1610,
    IDH_FFM_3 = 1611, IDH_FFM_4 = 1612, IDH_FFM_5 = 1614, IDH_FFM_OTHER_YES = 1620, IDH_FFM_OTHER_NO = 1621,
    IDH_FFM_OTHER_PARTIALLY = 1622, IDH_FFM_OTHER_PARTIALLY_EDGE = 1623, IDH_FFM_RELAXATIONS = 1631,
};
