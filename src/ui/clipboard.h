// The clipboard commands of the main window (copy and paste), the whole-position changes of
// the start position and the window's tool commands.
#pragma once

#include <string>

class TChessboard;
class TChessProblem;

// ---- Copy (clipboard.cpp) ----
// Both put text on the clipboard ("Operation failed" shown when they cannot); narrow text is UTF-8.
bool CopyTextToClipboard(const std::string& text);
bool CopyWideTextToClipboard(const std::wstring& text);
// The shown (or peeked) position's FEN; the full FEN is not available for a peeked position.
void CopyFenToClipboard(bool bPlacementOnly);
void CopyPeekFenToClipboard();
// The problem at the board as a problem text after its number; a null board copies the
// position peeked in a solving thread's line.
void CopyProblemToClipboard(TChessboard* board, bool bVariants, bool bTags);
// The moves played on the board ("1. e2-e4 e7-e5 2. ..."); false while the problem is solved.
bool CopyPlayedMovesToClipboard(bool bShort);
// Every variant, the main one first and the others by what they share with it.
void BuildVariantsText(std::wstring& out, TChessProblem& problem, bool bShort);
void CopyVariantsToClipboard(bool bShort);

// ---- Paste (clipboard.cpp) ----
// Moves, a FEN, a position id, a problem text or a database listing from the clipboard into
// the problem; bMirror mirrors the result (files a-h).
void PasteFromClipboard(TChessProblem& problem, bool bMirror);
// The refusal of a paste while the position is being solved or replayed.
std::wstring AnalysisPendingText();

// ---- Whole-position changes (position_transforms.cpp) ----
// step -1 left, +1 right, +8 up, -8 down.
void ShiftStartPositionCommand(signed char step);
void RotateStartPositionCommand();
void SwapColoursCommand();

// ---- Tool commands (tool_commands.cpp) ----
// The precalculated-data tools report through the window (its boxes, status text, log and
// clipboard); installed with the window's services.
void InstallPrecalcToolHandlers();
// 195 (bSelfmate false) and 196: the problem type.
void SetProblemTypeCommand(bool bSelfmate);
// 183: the position id shown and copied.
void ShowPositionIdCommand();
// 173 and 174: the longest mates of the position's type.
void ShowMaxMatePositionCommand(bool bPrevious);
// Commands 175, 181 and 182 (180 is ShowGlobalRegisterStatus): what the register knows of the
// shown position, and the position of its type one index on (+1) or back (-1).
void ShowPositionInfoCommand();
void GoToAdjacentPositionOfTypeCommand(int step);
// 188 and 206 (bPartial): verification of the precalculated data of the position's type.
void VerifyPrecalculatedDataCommand(bool bPartial);
// 172: generation of the precalculated data of the position's type.
void PrecalculateDataCommand();
// 189 (asks whether to verify) and 199 (bFromShownType: verifies from the shown type on).
void SurveyPrecalculatedDataCommand(bool bFromShownType);
// 205: the position of the shown type whose index is on the clipboard.
void PastePositionByIndexCommand();
