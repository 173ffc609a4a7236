// Predicates of the second scoring loop's node features whose rules are built elsewhere, in a
// form that leaves every feature at its neutral value.
#include "board/chessboard.h"

uint8_t TChessboard::EvaluateBlackPawnsAgainstWhiteKing(uint8_t&, uint8_t&, uint8_t&, uint8_t&, uint8_t&, uint8_t&,
                                                        uint8_t&, const TSmallFieldSet*)
{
    // STAND-IN: the real routine counts the White attackers of the black pawns and which of
    // them White wins; here no pawn is attacked and the outputs keep their start values.
    return 0;
}

bool TChessboard::CanOtherPawnOfRankAdvance(uint8_t)
{
    // STAND-IN: the real predicate looks for another White pawn of the rank that can step or
    // take forward; false gives no bonus.
    return false;
}

void TChessboard::ClassifyUndefendedBlackPawns(TSmallFieldSet& stopped, TSmallFieldSet& running)
{
    // STAND-IN: the real routine sorts the undefended black pawns into stopped and running
    // ones; here both sets stay empty.
    stopped.Clear();
    running.Clear();
}

bool TChessboard::IsPawnColumnGuardedByFigure(uint8_t)
{
    // STAND-IN: the real predicate looks for a black figure guarding the pawn column.
    return false;
}

uint8_t TChessboard::CountBlackFiguresAroundField(uint8_t, uint8_t)
{
    // STAND-IN: the real routine counts the black figures on the fields next to the field.
    return 0;
}

uint8_t TChessboard::GetWhiteCheckerField(uint8_t& file, uint8_t& rank)
{
    // STAND-IN: the real routine finds the figure checking the White king; here none.
    file = 0;
    rank = 0;
    return 0;
}

uint8_t TChessboard::FindFirstWhiteFigureField()
{
    // STAND-IN: the real routine gives the first White officer's field; here none.
    return 255;
}

uint8_t TChessboard::FindRookFileBetweenPawns(const TSmallFieldSet&)
{
    // STAND-IN: the real routine finds a rook file between the black pawns; here none.
    return 0;
}

void TChessboard::CollectDangerousBlackPawns(const TSmallFieldSet&, TSmallFieldSet& out)
{
    // STAND-IN: the real routine collects the black pawns that may run through; here none.
    out.Clear();
}

uint8_t TChessboard::GetKnightPawnMeasure(uint8_t, uint8_t, const TSmallFieldSet&, const TSmallFieldSet&)
{
    // STAND-IN: the real routine rates the knight against the black pawns; here 0.
    return 0;
}

bool TChessboard::FindRookEndingFiles(uint8_t* files)
{
    // STAND-IN: the real routine recognises the rook ending and its two files; here no ending.
    if (files)
        files[0] = files[1] = 0;
    return false;
}

uint8_t TChessboard::GetBlackKingRegionWidth()
{
    // STAND-IN: the real routine measures the black king's walkable region; here 0.
    return 0;
}

bool TChessboard::CanWhiteFigureCatchBlackPawn(uint8_t, uint8_t, uint8_t)
{
    // STAND-IN: the real probe searches whether the figure catches the pawn in time; false.
    return false;
}

bool TChessboard::CanKingAndOfficerCatchTwoBlackPawns(const TSmallFieldSet&)
{
    // STAND-IN: the real probe searches whether king and officer catch two pawns; false.
    return false;
}
