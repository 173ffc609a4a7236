// The chessboard record: one position, and during a search one node.
#pragma once

#include "board/figures.h"
#include "board/field_sets.h"

#include <cstdint>
#include <string>
#include <vector>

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

    // ---- Global register use ----
    // The standard position-type name of the material: all men, kings implied.
    std::string GetPositionType() const;
    // The key the global register keeps this board's data under (0: none); fixedFields
    // receives the fixed fields of a custom type, their count in fixedFieldCount.
    uint64_t GetRegisterKey(uint8_t* fixedFields, uint8_t& fixedFieldCount) const;
    // The quick mate probe: White to move, can White force mate within plies? 1 mate (move
    // written when found by search), 0 none, or the temporary register's answer byte; every
    // value below 1 means no mate. The Black twin: every reply is mated within plies - 1.
    int8_t ProbeMateWhiteNode(uint16_t plies, TMove& move);
    bool ProbeMateBlackNode(uint16_t plies);
    // Stores a probe result (1 mate within plies, -1 none found) when the node may be stored.
    void StoreProbeResultInRegister(uint16_t plies, int8_t result);
    // (end of global register use)

    // ---- Black figure moves ----
    uint8_t GenerateBlackFigureMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateBlackKingMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackPawnMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackKnightMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackBishopMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateBlackRookMoves(uint8_t field, TMove* out) const;
    // (end of black figure moves)

    // ---- Castling and en-passant rights ----
    // True when the 64 fields describe the position fully: no castling right is left and no
    // en-passant capture is open, so the registers may store and ask the position.
    bool HasNoCastlingOrEnPassantRights() const;
    bool CanWhitePawnCapture() const;
    bool AreWhitePawnsOnOneRookFile() const;
    bool IsFigureOnOpenLineToItsKing(uint8_t field, uint8_t target) const;
    // The temporary register's hash of the 64 fields.
    static uint32_t CalculateHash(const TChessboard& board);
    // (end of castling rights)

    // ---- Field, figure and move text ----
    void FormatLastMove(char* buffer) const;
    std::pair<TMove, std::string> GetLastMoveWithText() const;
    // FEN (problems/fen.h): the placement alone or the six fields; buffer of FEN_BUFFER_SIZE.
    void WriteFEN(char* buffer, bool bPlacementOnly, uint16_t moveNumber) const;
    void GetFEN(std::string& out, bool bPlacementOnly) const;
    // Takes the placement only; false (board unchanged) for a bad text or an invalid position.
    bool ReadFEN(const char* text, bool& bCastlingDenied, bool& bEnPassantGiven);
    // (end of text)

    // ---- Move text and position services ----
    // A long move text of the side to move checked against the position; returns &out. Throws
    // ChessException ("Empty string", "Improper move description", "Short notation not
    // supported.", "Illegal move") or passes on those of String2Move. The board is not changed.
    TMove* String2LegalMove(TMove& out, const char* text, int unused);
    // m_LastMove in short notation judged on m_pPrevious ("" without one); out holds 8 or more.
    void FormatLastMoveShort(char* out) const;
    // The other figures that could have made the last move (for the disambiguation).
    uint8_t ListAlternativeMovers(TSmallFieldSet& out) const;
    // The long form of a short-notation move ("Nf3" -> "Ng1-f3"); "" when the text is no short
    // notation or names no field. Passes on the narrow-text errors of FindPosFrom and
    // FigureLetterToType.
    std::string ExpandShortMove(const char* text) const;
    // A legal move of the side to move (made on a stack copy; the board is not changed).
    bool IsMoveLegal(const TMove& move) const;
    // A stored variant move still fits this position (figure, move shape, path and pins).
    bool IsStoredMoveValid(const struct TVariantMove& move) const;
    // Writes the initial position's ranks 1, 2, 7, 8, the king fields and the check states;
    // nothing else (callers recount).
    void SetStandardInitialPosition();
    // 0 not mated, 1 mated; with bClassify a mate of Black is 2 (model) or 3 (ideal).
    uint8_t IsCheckmate(bool bClassify);
    // Black mated: 0 plain, 1 model, 2 ideal mate. Lifts figures and puts them back.
    uint8_t ClassifyMate();
    // The side to move: 0 not in check, 1 check, 2 double check.
    uint8_t GetCheckState() const;
    // Mirrors files a-h; true when no castling can be affected. Throws what RecountAndValidate
    // throws.
    bool MirrorLeftRight();
    // The derived members are in range (both kings on the board, counts, check states).
    bool IsRecordConsistent() const;
    // 0 no mate with this material, 255 undecided, 1 a short mate test succeeded.
    uint8_t JudgeMateByMaterial();
    // The black move is made and the problem's temporary register knows the position as mate.
    bool IsBlackMoveKnownMate(const TMove& move) const;
    int16_t LimitSchedulerLevels(int16_t levels) const;
    // The special heuristics of the main search, outside any quicker-mate look-up.
    uint32_t GetMainSearchSpecialHeuristics() const;
    // Black, to move, is not in check and has no legal move.
    bool IsBlackStalemated();
    // (end of position services)

    // ---- Mate search node tests ----
    // White's moves: check replies in check, else every white figure's moves a1..h8.
    uint8_t GenerateAllWhiteMoves(TMove* out) const;
    // Staged generation: the moves of the next white figure from the field cursor on (all check
    // replies at once in check, then false); false when no figure with moves is left.
    bool GetNextWhiteFigureMoves(TMove* out, uint8_t* count, uint8_t* cursor) const;
    // Is it worth searching the node (or, after a White move, the child) under the edge
    // heuristic first?
    bool IsEdgeHeuristicFirstPromising() const;
    bool IsEdgeHeuristicFirstPromisingAfterWhiteMove() const;
    // The legal moves of the set not yet in the list, put in front of it; the new count.
    uint8_t PrependPreferredSecondMoves(TMove* list, uint8_t count, const std::vector<TMove>& moves) const;
    // White moves that every Black reply answers harmlessly (SH_KEYWHITEFIGURE).
    uint8_t CollectKeyFigureWaitingMoves(TMove* out) const;
    // (end of mate search node tests)

    // ---- Heuristic key and making moves ----
    // The key of the parameters the active special heuristics depend on; pure, the caller
    // stores it into m_nHeuristicParams.
    uint32_t ComputeHeuristicParams() const;
    // Makes a White move on this board (a position-stack slot); false when it is refused,
    // leaving the slot half-made. Writes the en-passant mark into move.m_cValue. The interface
    // copy (bInterface) leaves out the search-only refusals.
    template <bool bInterface = false>
    bool MakeWhiteMove(TMove& move);
    // The check state of the opponent's king after a move of the given side from 'from' to 'to'.
    template <bool bWhiteMoved>
    void UpdateCheckStateAfterMove(uint8_t from, uint8_t to, bool bEnPassant);
    // After a change of material: whether the new material's precalculated data can be probed
    // cheaply at this node (m_shNodeFlags 0x800).
    template <bool bWhiteMoved>
    void ProbeGlobalRegisterAfterMaterialChange();
    // The material key of the global register: 0 with more than 5 men besides the kings.
    uint64_t GetMaterialSignature() const;
    // Black pawns within two files and two ranks of the black king.
    uint8_t CountBlackPawnsNearBlackKing() const;
    // (end of making moves)

    // ---- Trial moves, mate in one, make-move variants ----
    // The one White make-move routine behind MakeWhiteMove, TryMakeWhiteMove and
    // MakeWhiteMoveForVerification; nKind picks the steps a copy runs.
    template <int nKind>
    bool MakeWhiteMoveSteps(TMove& move);
    // The lean White move of the mate probes: mechanics, legality and the black king's check
    // state, nothing for the search (no register probe, heuristics or repetition entry). Only
    // on a fresh copy in a stack slot; false leaves the copy half-made.
    template <bool bInterface = false>
    bool TryMakeWhiteMove(TMove& move);
    // White's moves of a position under verification of precalculated data: no heuristic bits,
    // no register probe; the hopeless-material refusal stays.
    bool MakeWhiteMoveForVerification(TMove& move);
    // The one Black make-move routine behind MakeBlackMove, MakeBlackMoveOfVariant and
    // MakeBlackMoveForVerification.
    template <bool bSkipLegality, int nKind>
    int8_t MakeBlackMoveSteps(TMove& move);
    // Black's moves of a stored variant: no verdicts, no register probe, never -1.
    int8_t MakeBlackMoveOfVariant(TMove& move, bool bSkipLegality);
    // Black's replies under verification of precalculated data: legality always tested, the
    // material verdicts at every depth, no heuristic bookkeeping.
    int8_t MakeBlackMoveForVerification(TMove& move, bool bSkipLegality);

    // Mate probes: the move on a copy in the next stack slot; true when it is made, gives check
    // and Black cannot answer. The board itself is not changed.
    bool ProbeMateByTrialMove(int fromFile, int fromRank, int toFile, int toRank);
    bool ProbeMateByTrialMove(uint8_t from, uint8_t to);
    bool ProbeMateByTrialMove(uint8_t from, uint8_t to, uint8_t promotion);
    // Castling from e1 to the king's target field (6 or 2).
    bool ProbeMateByCastling(uint8_t kingTarget);
    // A direct check by the rook, bishop or knight on the from field: onto an empty field the
    // move is made in place for the test and taken back; a capture goes through a copy.
    bool ProbeMateByRookMove(int fromFile, int fromRank, int toFile, int toRank);
    bool ProbeMateByBishopMove(int fromFile, int fromRank, int toFile, int toRank);
    bool ProbeMateByKnightMove(int fromFile, int fromRank, int toFile, int toRank);

    // White to move: does White mate at once? No move list is built and the board is the same
    // afterwards. FindWhiteMateInOne is the user interface's copy.
    bool HasWhiteMateInOne();
    bool FindWhiteMateInOne();
    template <bool bInterface>
    bool SearchWhiteMateInOne();
    // The given White move mates, or (with more than one ply left) checks so that the checker
    // cannot be taken, or checks doubly, and every Black reply allows a mate in one.
    bool IsWhiteMoveMate(int fromFile, int fromRank, int toFile, int toRank);
    bool IsWhiteMoveMate(uint8_t from, uint8_t to);
    bool IsWhiteMoveMate(uint8_t from, uint8_t to, uint8_t promotion);
    bool IsWhiteMoveMate(uint8_t kingTarget); // castling from e1
    // Mate in two by trying every White move and every Black reply; plies left capped at 3.
    bool HasWhiteMateInTwoExhaustive();

    // The black king's flight fields among its eight neighbours (the king off the edge, White
    // without a queen, lists valid); with two, bTwoOnDiagonal tells whether they lie on one
    // diagonal, with three, bThreeOnRank whether on one rank; otherwise neither is written.
    uint8_t MapBlackKingFlightFields(uint8_t& bTwoOnDiagonal, uint8_t& bThreeOnRank) const;
    // Black could take a White figure landing on the field.
    bool IsFieldDefendedByBlack(int file, int rank) const;
    // Black to move: Black has a legal move and each allows a mate in one, or Black is mated.
    bool DoesEveryBlackMoveAllowMateInOne();
    // The field of the black figure that the white line figure on the field pins to the black
    // king, or 0.
    uint8_t FindBlackFigurePinnedBy(uint8_t field) const;
    // (end of mate in one)

    // ---- Move generation ----
    // Pseudo-legal moves of white figures written from the start of out (from, to, promotion;
    // the value byte is left alone), the count returned. Promotions in the order queen, rook,
    // bishop, knight. The pawn generators give only the check answers while White is in check.
    uint8_t GenerateWhiteFigureMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateWhiteFigureCaptures(uint8_t field, TMove* out) const;
    uint8_t GenerateWhitePawnMoves(int file, int rank, TMove* out) const;
    // Less the moves that keep the pawn on its line to the black king.
    uint8_t GenerateWhitePawnMovesForMateTest(int file, int rank, TMove* out) const;
    uint8_t GenerateWhiteRookMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateWhiteBishopMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateWhiteKnightMoves(int file, int rank, TMove* out) const;
    // Steps (not tested for attack), then castling from e1 (legal ones only); room for 10.
    uint8_t GenerateWhiteKingMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateWhiteKingCaptures(int file, int rank, TMove* out) const;
    uint8_t GenerateWhitePawnCaptures(int file, int rank, TMove* out) const;
    uint8_t GenerateWhiteRookCaptures(uint8_t field, TMove* out) const;
    uint8_t GenerateWhiteBishopCaptures(uint8_t field, TMove* out) const;
    uint8_t GenerateWhiteKnightCaptures(int file, int rank, TMove* out) const;
    // The king's steps off its line with the black king, and castling when both kings stand on
    // the first rank with nothing between them.
    uint8_t GenerateWhiteKingMovesOffBlackKingLine(int file, int rank, TMove* out) const;
    // White in single check: the pawn's moves that answer it (none for a pinned pawn, none in
    // double check); the capture-only twin below.
    uint8_t TestEnPassantCheckEvasion(int file, int rank, TMove* out) const;
    uint8_t GenerateWhitePawnCapturesInCheck(int file, int rank, TMove* out) const;
    // Every white move that gives check, pseudo-legal as to White's own king (castling only when
    // legal). The list may be written beyond its count while it is built.
    uint8_t GenerateWhiteCheckingMoves(TMove* out) const;
    // (end of move generation)

    // ---- Legality filters, check replies and Black moves ----
    // Legal-move filters: drop in place what leaves the mover's king in check (and castlings
    // whose king or rook moved since the root); order kept, new count returned, entries behind
    // it untouched. At most MAX_MOVES moves.
    uint8_t RemoveIllegalBlackMoves(TMove* moves, uint8_t count);
    uint8_t RemoveIllegalWhiteMoves(TMove* moves, uint8_t count);
    uint8_t RemoveWhiteMovesOfPinnedFigures(TMove* moves, uint8_t count);
    bool DoesBlackEnPassantExposeKing(const TMove& move);
    bool DoesWhiteEnPassantExposeKing(const TMove& move);

    // Check replies: pseudo-legal answers built from the geometry of the check (the side to move
    // is in check). CanBlackAnswerCheck: false means mate. HasWhiteKingFlightField lifts the
    // white king for the test and puts it back.
    uint8_t GenerateWhiteCheckReplies(TMove* out) const;
    uint8_t GenerateBlackCheckReplies(TMove* out) const;
    bool CanBlackAnswerCheck();
    bool HasWhiteKingFlightField();

    // Making a Black move on a position-stack slot: 1 made, 0 refused, -1 made but White can no
    // longer force mate. The board is half-made after 0 and -1. From = to is a pass. The
    // interface copy (bInterface) gives no material verdicts.
    template <bool bSkipLegality, bool bInterface = false>
    int8_t MakeBlackMove(TMove& move);
    int8_t MakeBlackMove(TMove& move, bool bSkipLegality)
    {
        return bSkipLegality ? MakeBlackMove<true>(move) : MakeBlackMove<false>(move);
    }
    // The null move on a copy: false when Black was in check on the previous board.
    bool MakeBlackPass();

    // Figures of one side that can step onto an empty field without capturing (king aside, pins
    // not considered), as (file, rank) pairs; the count is returned.
    uint8_t ListBlackFiguresMovingToField(int file, int rank, uint8_t* pairs) const;
    uint8_t ListWhiteFiguresMovingToField(int file, int rank, uint8_t* pairs) const;
    // Walking from the field (exclusive) by the steps, the first figure met is a black rook or
    // queen / bishop or queen.
    bool IsBlackRookOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const;
    bool IsBlackBishopOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const;

    // Material and pawn tests behind the verdicts of the Black moves.
    bool AreWhiteBishopsOnDifferentColours() const;
    uint8_t RemoveLoneWhiteMinorFigure(uint8_t& field);
    uint8_t CountBlackFiguresAroundBlackKing() const;
    bool HasBlackPawnOnFile(int file) const;
    bool AreWhitePawnsTooFarToPromote() const;
    bool IsKingPawnEndgameDraw() const;
    bool IsWrongBishopRookPawnDraw() const;
    void CollectWhiteFigureAndBlackPawnFields(TFieldSet& locked, TFieldSet& loose) const;
    bool IsFieldProtectedByBlackFigure(int file, int rank) const;
    // (end of legality filters)

    // ---- Moves logger ----
    // With bWithText this board is the position after the move (its last move); without, the
    // position before it and move gives the move. Nothing is written while the context may not
    // log or a quicker-mate probe or heuristic test runs.
    void LogMove(const TMove* move, bool bWithText) const;
    void LogText(const char* text) const;
    void LogResult(int8_t code) const;
    // (end of moves logger)

    // ---- Task preparation and progress texts ----
    // Makes the board the root of a task of the given plies; throws ChessException for a
    // position that cannot be such a task.
    void PrepareTask(uint16_t plies, bool bResetHeuristics, const TChessboard* materialBoard);
    uint8_t GetZugzwangTriangleQueenMoves(TMove out[2]);
    // Kings among the figures.
    void CountFiguresAndPawns(uint8_t& figures, uint8_t& pawns, uint8_t& whiteFigures, uint8_t& whitePawns) const;
    // At least 2048 bytes.
    void FormatProgressLine(char* out) const;
    uint32_t BuildPeekLine() const;
    // (end of task preparation)

    // ---- Black king box tests ----
    bool HasMoreBlackKingFlightsThan(uint8_t n);
    uint8_t HasBlackKingCentralFlight();
    bool HasUndefendedBlackFigureNextToKing() const;
    uint8_t CountBlackKingBoxFlights(uint8_t allowance, int8_t mode);
    uint8_t CountBlackKingBoxFlightsEdgeWeighted(uint8_t allowance, int8_t mode);
    bool IsPromotedBlackFigureNotReplacingQueen(int8_t field) const;
    // Flights of the black king: the king is lifted for the count by the callers of the From
    // forms; CountBlackKingFlightFields counts around the king's own field.
    uint8_t CountBlackKingFlightFields() const;
    uint8_t CountBlackKingFlightFieldsFrom(int file, int rank) const;
    uint8_t CountBlackKingFlightFieldsFromEdgeWeighted(int file, int rank) const;
    bool HasBlackKingFlightFieldFrom(int file, int rank);
    bool HasBlackKingMoreFlightFieldsThan(uint8_t n);
    // (end of black king box tests)

    // ---- Heuristic pre-checks of a White move ----
    // On the position after the move (its previous board is the position before): true
    // rejects the move under the active special heuristics.
    // reason (may be null) receives the SH bit of the rejecting test.
    bool FailsHeuristicPreChecks(uint32_t* reason = nullptr);
    // Helpers of the tests.
    uint8_t FindBlackFigureOnRankTowardBlackKing(uint8_t field) const;
    bool CanWhitePawnAdvanceToLastRank() const;
    bool IsLastMovedWhiteFigureEnPrise() const;
    bool HasWhiteMateThreat();
    // (end of heuristic pre-checks)

    // ---- pending: h5-window ----
    // The program log's line of a solve result for this board (stand-in in src/ui/).
    void LogSolveResult(const char* format, const char* text, bool bAllSolutions);
    // ---- end pending: h5-window ----
};

// ---- pending: h5-window ----
// Settings, the program log, the set of problems being solved, the status text and the
// problem solving thread: stand-ins in src/ui/window_pending.cpp until the solving front end
// brings the real ones.
void LoadProgramOptions();
void SaveProgramOptions();
// One line "YYYY-MM-DD HH:MM:SS, <pid>: " + the message (format filled with the argument).
void WriteGUILog(const char* format, const char* argument = nullptr);
bool IsProblemBeingSolved(uint32_t number, bool bRequestStop);
bool IsCurrentProblemBeingSolved();
bool IsAnyProblemBeingSolved();
bool IsNoProblemBeingSolved();
void SetCurrentProblemSolving(bool bSolving);
void SetProblemSolving(uint32_t number, bool bSolving);
// change: 1 started, 0 ended, -1 paused, 2 resumed.
void UpdateActivityIcons(int change);
// Under the display lock; never repaints.
void SetStatusText(const std::wstring& text);
void ReportSolutionFound(uint32_t move, const char* text, uint32_t problemNumber, const std::wstring* description);
// The problem's "Solutions found so far: " text (g_mapSolutionsFoundTexts).
std::wstring GetSolutionsFoundText(uint32_t problemNumber);
// The main solve of g_pSolvedProblem on its own thread.
void SolveProblemThreadProc();
// ---- end pending: h5-window ----

// Board services that are not members.
bool IsFieldBetween(uint8_t field, uint8_t end1, uint8_t end2);

#include "board/analysis_context.h"
