// Whole-position changes of a problem's start board: shifts, the quarter turn and the colour
// swap. The result may be illegal (a pawn turned onto the first rank): it stays on the board
// for the user to mend, as a position being set up would.
#include "problems/chess_problem.h"

#include "board/chess_exception.h"

#include <cstring>
#include <string>

namespace {

// The common end of every change: recounted (an illegal result is kept), and the solved
// subproblems of the new position loaded.
void FinishStartBoardChange(TChessProblem& problem)
{
    TChessboard& start = *problem.m_pStartChessboard;
    try {
        start.RecountAndValidate(true);
    } catch (const ChessException&) {
    }
    problem.Solving().m_SolvedProblemsRegister.LoadSolvedProblems(start);
}

// The angle of a "Rotated N°" prefix; -1 without a readable one.
int ReadRotationAngle(const std::wstring& description)
{
    static const std::wstring prefix = L"Rotated ";
    if (description.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::size_t degree = description.find(L'\u00B0', prefix.size());
    if (degree == std::wstring::npos || degree == prefix.size() || degree - prefix.size() > 6)
        return -1;
    int angle = 0;
    for (std::size_t i = prefix.size(); i < degree; ++i) {
        if (description[i] < L'0' || description[i] > L'9')
            return -1;
        angle = angle * 10 + (description[i] - L'0');
    }
    return angle;
}

} // namespace

void TChessProblem::ShiftFigures(int8_t step)
{
    TChessboard& start = *m_pStartChessboard;
    uint8_t fields[64] = {};
    for (int field = 0; field < 64; ++field) {
        const int file = field % 8, rank = field / 8;
        // The field this one takes its figure from; off the board: it stays empty.
        int fromFile = file, fromRank = rank;
        switch (step) {
        case -1: fromFile = file + 1; break;
        case +1: fromFile = file - 1; break;
        case +8: fromRank = rank - 1; break;
        case -8: fromRank = rank + 1; break;
        default: return;
        }
        if (fromFile >= 0 && fromFile < 8 && fromRank >= 0 && fromRank < 8)
            fields[field] = start.m_cFields[fromFile + 8 * fromRank];
    }
    std::memcpy(start.m_cFields, fields, sizeof(fields));
    FinishStartBoardChange(*this);
}

void TChessProblem::Rotate90()
{
    TChessboard& start = *m_pStartChessboard;
    uint8_t fields[64] = {};
    for (int field = 0; field < 64; ++field) {
        const int file = field % 8, rank = field / 8;
        fields[rank + 8 * (7 - file)] = start.m_cFields[field];
    }
    std::memcpy(start.m_cFields, fields, sizeof(fields));

    const int angle = ReadRotationAngle(m_sDescription);
    if (angle < 0 || angle % 90 != 0) {
        m_sDescription = L"Rotated 90\u00B0: " + m_sDescription;
    } else {
        const std::size_t colon = m_sDescription.find(L": ");
        if (colon != std::wstring::npos) {
            const std::wstring rest = m_sDescription.substr(colon + 2);
            m_sDescription = angle == 270 ? rest : L"Rotated " + std::to_wstring(angle + 90) + L"\u00B0: " + rest;
        }
    }
    FinishStartBoardChange(*this);
}

void TChessProblem::SwapColours()
{
    m_pStartChessboard->SwapColoursAndMirrorRanks();
    m_sDescription = L"B&Wh.swapped: " + m_sDescription;
    FinishStartBoardChange(*this);
}
