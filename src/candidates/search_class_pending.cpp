// The search class of a candidate move, built elsewhere at the same time: until it lands, its
// least form tests every reply with the plain short mate tests.
#include "candidates/search_class.h"

bool IsPromotionReadyPawn(TChessboard&, uint8_t)
{
    // STAND-IN: the real test looks for a safe push or a safe or backed capture onto the 8th rank.
    return false;
}

bool HasPromotionReadyPawn(TChessboard&)
{
    // STAND-IN: the real test scans A's 7th rank with IsPromotionReadyPawn.
    return false;
}

uint8_t GetTempoEcho(const TChessboard&)
{
    // STAND-IN: the real echo walks back over reversible moves looking for the position again.
    return 0;
}

uint8_t ChooseSearchClass(TChessboard&, TChessboard&, const TMove&, bool bQuickFirst, bool, bool bPawnReady, int)
{
    // STAND-IN: the real choice raises the class for pawn runs, captures, deep nodes and the root
    // (and stores it in the context); this keeps the quick classes and mate in two otherwise.
    if (bQuickFirst)
        return bPawnReady ? 3 : 1;
    return 3;
}

uint8_t GetReplySearchClass(TChessboard&, TChessboard&, TChessboard&, const TMove&, uint8_t searchClass, uint8_t, int&,
                            bool& stackUsed)
{
    // STAND-IN: the real rule raises the class of a hanging reply figure at deep nodes.
    stackUsed = false;
    return searchClass;
}

void NoteUnansweredReplyForClass(TChessboard&, const TMove&, uint8_t& searchClass, TSmallFieldSet&)
{
    // STAND-IN: the real rule keeps the zugzwang class for blocked black pawn moves.
    if (searchClass == SEARCH_CLASS_ZUGZWANG)
        searchClass = 3;
}
