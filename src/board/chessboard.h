// The chessboard record: one position, and during a search one node.
#pragma once

#include "board/figures.h"
#include "board/field_sets.h"

#include <cstdint>
#include <string>

class TAnalysisContext;
class TChessProblem;

class TChessboard {
public:
    // Field order is the record's layout; boards are copied as a whole.
    uint8_t m_cFields[64];
    TChessProblem* m_pProblem;
    uint8_t m_cBlockedFigures[8]; // 0xFF = free slot
    TChessboard* m_pPrevious;
    TAnalysisContext* m_pAnalysisContext;
    TMove m_LastMove;
    uint16_t m_shPliesLeft; // odd = White to move
    uint16_t m_shPliesAtRoot;
    uint32_t m_nSpecialHeuristics;
    uint32_t m_nHeuristicParams;
    uint16_t m_shNodeFlags;
    uint16_t m_shState;
    uint8_t m_cCaptures;
    uint8_t m_cPass;
    int8_t m_cWhiteKingFile;
    int8_t m_cWhiteKingRank;
    int8_t m_cBlackKingFile;
    int8_t m_cBlackKingRank;
    int8_t m_cWhiteKingCheck; // -1 none, 0..63 the checking figure's field, 64 double check
    int8_t m_cBlackKingCheck;
    uint8_t m_cFigureCounts[10]; // COUNT_* indices
    uint8_t m_cWhiteRooks[2];
    uint8_t m_cWhiteBishops[2];
    uint8_t m_cWhiteKnights[2];
    uint8_t m_cWhiteQueen;
    uint8_t m_bWhiteFigureListsValid;

    // A zero-filled record: the state of a fresh position-stack slot.
    TChessboard() noexcept;
    // An empty board; with bNewAnalysisContext it owns a new analysis context.
    explicit TChessboard(bool bNewAnalysisContext);
    // Copies every field and gives the copy its own clone of the source's context.
    TChessboard(const TChessboard& source);
    // The copy used inside a search: shares the context, clones and frees nothing.
    TChessboard& operator=(const TChessboard& source) = default;
    // Frees the analysis context, but only on the board that owns it; position-stack slots
    // and plain copies never free anything.
    ~TChessboard();

    bool OwnsAnalysisContext() const;

    // The position-stack rule: the slot a move from this board is made in (slot m_shPliesLeft
    // of the context, or the spare slot the context names), filled with a copy of this board
    // whose previous-board link points here.
    TChessboard* CopyToNextSlot() const;

    // Promotion bookkeeping of the make-move routines.
    void UpdateCountsOnWhitePromotion(const TMove& move);
    void UpdateCountsOnBlackPromotion(const TMove& move);

    int WhiteKingField() const { return m_cWhiteKingFile + 8 * m_cWhiteKingRank; }
    int BlackKingField() const { return m_cBlackKingFile + 8 * m_cBlackKingRank; }
    bool IsWhiteToMove() const { return (m_shPliesLeft & 1) != 0; }

    // ---- Position validation ----
    bool RecountAndValidate(bool bResetHeuristics);
    bool TryRecountAndValidate(bool bResetHeuristics);
    // RecountAndValidate throws ChessException with the reason, TryRecountAndValidate answers
    // false instead. UpdateCheckStates: both check states anew; true when a king is in check
    // (then the black king's edge distance is refreshed too).
    bool UpdateCheckStates();
    // (end of position validation)

    // ---- Attack, pin and attacker tests ----
    bool IsFieldAttackedByBlack(int file, int rank) const;
    bool IsFieldAttackedByBlackExceptKing(int file, int rank) const;
    bool IsFieldPinnedToBlackKing(int file, int rank) const;
    bool IsFieldPinnedToWhiteKing(int file, int rank) const;
    uint8_t ListWhiteAttackersWithPinFlags(int file, int rank, uint8_t* entries) const;
    uint8_t ListWhiteAttackersOfFieldDirect(int file, int rank, uint8_t* entries) const;
    bool FindBlackFigureMovingToField(int file, int rank, uint8_t* out) const;
    bool FindBlackAttackerOfFieldWithFieldEmptied(int file, int rank, uint8_t* out, uint8_t fieldToEmpty);
    int8_t SumBlockedFiguresAttackingField(uint8_t field) const;
    bool IsFieldAttackedByWhite(int file, int rank) const;
    int8_t ListWhiteAttackersOfField(int file, int rank, uint8_t* pairs, uint64_t* pairCount) const;
    int8_t ListBlackAttackersOfField(int file, int rank, uint8_t* pairs, uint64_t* pairCount) const;
    bool FindBlackAttackerOfField(int file, int rank, uint8_t* out) const;
    bool DoesFigureAttackField(uint8_t target, uint8_t figureField) const;
    bool IsFieldIndexPinnedToBlackKing(uint8_t field) const;
    // Files and ranks 0..7. Attacker entries: field, +64 pinned, +128 x-ray (behind another
    // attacker of the same side on the ray). IsFieldPinnedTo*King: for a field on a line with the
    // king, the line to the king is empty and an enemy slider of the line's kind stands beyond.
    // The overload below: the white pawn on the field stepping to targetFile on the next rank is
    // pinned and the step leaves the pin line.
    bool IsFieldPinnedToWhiteKing(int file, int rank, int targetFile) const;
    bool IsFieldAttackedByWhiteByScan(int file, int rank) const;
    bool IsFieldAttackedByWhiteWithFieldEmptied(int file, int rank, uint8_t field);
    bool IsFieldAttackedByWhiteThroughWhiteFigure(int file, int rank) const;
    // ListWhite/BlackAttackersOfField: -1 not attacked, the attacker's field, or 64 for two or
    // more; an adjacent king counts but is not listed. pairs (file, rank) and pairCount may be null.
    bool IsAnyListedFigureCheaperThan(uint8_t count, const uint8_t* fields, uint8_t value) const;
    uint8_t FindLoneUndefendedBlackPawnAttacker(uint8_t field) const;
    bool DoesFigureAttackFieldWithFieldEmptied(uint8_t target, uint8_t figureField, uint8_t fieldToEmpty);

    // Figures of one side that can take on a field. Find*: the first one's entry to out;
    // List*: entries from the start of out, count returned. "InclKing": the own king first when
    // next to the field; "Legal": pinned figures left out; "PinFlag(s)": pinned ones marked +64;
    // "XRay": figures behind another attacker marked +128.
    bool FindBlackAttackerOfFieldInclKing(int file, int rank, uint8_t* out) const;
    bool FindBlackAttackerOfFieldWithPinFlag(int file, int rank, uint8_t* out) const;
    bool FindBlackAttackerOfFieldInclKingWithPinFlag(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldLegal(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldInclKing(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldWithPinFlags(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldInclKingWithPinFlags(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldWithXRay(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldInclKingWithXRay(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldWithXRays(int file, int rank, uint8_t* out) const;
    uint8_t ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(int file, int rank, uint8_t* out) const;
    bool FindWhiteAttackerOfField(int file, int rank, uint8_t* out) const;
    bool FindWhiteAttackerOfFieldInclKing(int file, int rank, uint8_t* out) const;
    bool FindWhiteAttackerOfFieldWithPinFlag(int file, int rank, uint8_t* out) const;
    bool FindWhiteAttackerOfFieldInclKingWithPinFlag(int file, int rank, uint8_t* out) const;
    bool FindWhiteAttackerOfFieldInclKingWithXRay(int file, int rank, uint8_t* out) const;
    uint8_t ListWhiteAttackersOfFieldLegal(int file, int rank, uint8_t* out) const;
    uint8_t ListWhiteAttackersOfFieldInclKing(int file, int rank, uint8_t* out) const;
    uint8_t ListWhiteAttackersOfFieldWithPinFlags(int file, int rank, uint8_t* out) const;
    uint8_t ListWhiteAttackersOfFieldLegalWithXRays(int file, int rank, uint8_t* out) const;
    uint8_t ListWhiteAttackersOfFieldInclKingWithXRay(int file, int rank, uint8_t* out) const;
    uint8_t ListWhiteAttackersOfFieldWithXRays(int file, int rank, uint8_t* out) const;

    // Field and line geometry.
    bool IsFieldBetweenBlackKingAndWhiteSlider(uint8_t field) const;
    bool IsLineFreeWithFigurePlaced(int fromFile, int fromRank, int toFile, int toRank, uint8_t code, uint8_t field);
    // (end of attack tests)

    // ---- Figure placement and lifted figures ----
    void PlaceFigure(uint8_t field, uint8_t code);
    void RebuildWhiteFigureLists();
    // (end of figure placement)

    // ---- Black figure moves ----
    uint8_t GenerateBlackFigureMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateBlackKingMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackPawnMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackKnightMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackBishopMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateBlackRookMoves(uint8_t field, TMove* out) const;
    // (end of black figure moves)

    // ---- Field, figure and move text ----
    void FormatLastMove(char* buffer) const;
    std::pair<TMove, std::string> GetLastMoveWithText() const;
    // FEN (problems/fen.h): the placement alone or the six fields; buffer of FEN_BUFFER_SIZE.
    void WriteFEN(char* buffer, bool bPlacementOnly, uint16_t moveNumber) const;
    void GetFEN(std::string& out, bool bPlacementOnly) const;
    // Takes the placement only; false (board unchanged) for a bad text or an invalid position.
    bool ReadFEN(const char* text, bool& bCastlingDenied, bool& bEnPassantGiven);
    // (end of text)

    // ---- Heuristic key and making moves ----
    // (end of making moves)

    // ---- Move generation ----
    // (end of move generation)
};

// Board services that are not members.
bool IsFieldBetween(uint8_t field, uint8_t end1, uint8_t end2);

#include "board/analysis_context.h"
