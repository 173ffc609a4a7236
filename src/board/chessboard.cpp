#include "board/chessboard.h"

#include <cstring>

TChessboard::TChessboard() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

TChessboard::TChessboard(bool bNewAnalysisContext) : TChessboard()
{
    m_cWhiteKingFile = m_cWhiteKingRank = m_cBlackKingFile = m_cBlackKingRank = -1;
    m_shState = STATE_NO_WHITE_MOVE_YET;
    m_cPass = 1;
    std::memset(m_cBlockedFigures, 0xFF, sizeof(m_cBlockedFigures));
    if (bNewAnalysisContext)
        EnsureAnalysisContext();
}

TAnalysisContext& TChessboard::EnsureAnalysisContext()
{
    if (!m_pAnalysisContext) {
        m_pAnalysisContext = new TAnalysisContext(this);
        m_pAnalysisContext->m_Pass.m_pOwnerBoard = this;
        m_pAnalysisContext->m_Pass.m_pRootBoard = this;
        m_pAnalysisContext->m_pOwningBoard = this;
    }
    return *m_pAnalysisContext;
}

TChessboard::TChessboard(const TChessboard& source)
{
    *this = source;
    m_pAnalysisContext = nullptr;
    if (source.m_pAnalysisContext) {
        m_pAnalysisContext = source.m_pAnalysisContext->Clone(this);
        m_pAnalysisContext->m_pOwningBoard = this;
    }
}

TChessboard::TChessboard(const TChessboard& record, const TAnalysisContext& context)
{
    *this = record;
    // The record's pointer names a context this board does not own: never freed from here.
    m_pAnalysisContext = nullptr;
    m_pAnalysisContext = context.Clone(this);
    m_pAnalysisContext->m_pOwningBoard = this;
}

TChessboard::~TChessboard()
{
    if (OwnsAnalysisContext())
        delete m_pAnalysisContext;
    m_pAnalysisContext = nullptr;
}

bool TChessboard::OwnsAnalysisContext() const
{
    return m_pAnalysisContext && m_pAnalysisContext->m_pOwningBoard == this;
}

// The lazily made context of a start board is no change to its position.
TChessboard* TChessboard::CopyToNextSlotMakingContext() const
{
    const_cast<TChessboard*>(this)->EnsureAnalysisContext();
    return CopyToNextSlot();
}

void TChessboard::UpdateCountsOnWhitePromotion(const TMove& move)
{
    const uint8_t type = move.m_cPromotion & FIGURE_TYPE_MASK;
    const uint8_t to = move.m_cTo;
    m_cFigureCounts[COUNT_WHITE_PAWNS]--;

    // Knights and rooks share the rule: a third one cannot be listed.
    auto listFigure = [&](uint8_t* list, int countIndex) {
        if (m_bWhiteFigureListsValid) {
            if (m_cFigureCounts[countIndex] >= 2)
                m_bWhiteFigureListsValid = 0;
            else
                list[m_cFigureCounts[countIndex]] = to;
        }
        m_cFigureCounts[countIndex]++;
    };

    switch (type) {
    case FIGURE_KNIGHT:
        listFigure(m_cWhiteKnights, COUNT_WHITE_KNIGHTS);
        break;
    case FIGURE_ROOK:
        listFigure(m_cWhiteRooks, COUNT_WHITE_ROOKS);
        break;
    case FIGURE_QUEEN:
        m_cFigureCounts[COUNT_WHITE_QUEENS]++;
        if (m_bWhiteFigureListsValid) {
            if (m_cFigureCounts[COUNT_WHITE_QUEENS] > 1)
                m_bWhiteFigureListsValid = 0;
            else
                m_cWhiteQueen = to;
        }
        break;
    case FIGURE_BISHOP: {
        const uint8_t bishops = m_cFigureCounts[COUNT_WHITE_BISHOPS];
        if (m_bWhiteFigureListsValid) {
            if (bishops >= 2)
                m_bWhiteFigureListsValid = 0;
            else if (bishops == 1) {
                if (FieldColour(to) != FieldColour(m_cWhiteBishops[0]))
                    m_cWhiteBishops[1] = to;
                else
                    m_bWhiteFigureListsValid = 0;
            } else
                m_cWhiteBishops[0] = to;
        }
        m_cFigureCounts[COUNT_WHITE_BISHOPS]++;
        break;
    }
    default:
        break;
    }
}

void TChessboard::UpdateCountsOnBlackPromotion(const TMove& move)
{
    m_cFigureCounts[COUNT_BLACK_PAWNS]--;
    const int index = FigureCountIndex(static_cast<uint8_t>(FIGURE_BLACK | (move.m_cPromotion & FIGURE_TYPE_MASK)));
    if (index >= 0 && index != COUNT_BLACK_PAWNS)
        m_cFigureCounts[index]++;
}
