// The chessboard record: one position, and during a search one node.
#pragma once

#include "board/figures.h"
#include "board/field_sets.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TAnalysisContext;
class TChessProblem;
struct TRegisterValue;

// Answers of ProbeShortMateOrRegister.
constexpr uint8_t SHORT_MATE_NONE = 0;
constexpr uint8_t SHORT_MATE_FOUND = 1;
constexpr uint8_t SHORT_MATE_UNDECIDED = 254;
// Answers of FindWhitePawnCapturerOfField besides a pawn's field.
constexpr uint8_t BOTH_PAWN_CAPTURERS = 64;
constexpr uint8_t NO_PAWN_CAPTURER = 255;

// Bits of TChessboard::m_shNodeFlags. The heuristic selection writes the whole word on the root
// of a pass and boards made from it inherit it; the make-move routines and the search keep the
// single bits named here.
constexpr uint16_t NODE_FLAG_WEAK_ROOT_MOVES = 0x1;         // selection: a low-scoring root move group, or Black's material dominates
constexpr uint16_t NODE_FLAG_MATERIAL_JUDGED = 0x2;         // selection by material judged the position; candidate evaluation: no White promotion left to watch
constexpr uint16_t NODE_FLAG_FIGURE_LIST_RULE = 0x4;        // selection by material: one of its figure-list rules applied
constexpr uint16_t NODE_FLAG_BLACK_NEAR_KING = 0x8;         // black figures stand around the black king (kept by the make-move routines)
constexpr uint16_t NODE_FLAG_OPPOSITE_BISHOPS = 0x10;       // selection: one bishop each, on fields of different colours
constexpr uint16_t NODE_FLAG_MANY_FIGURES = 0x20;           // selection: 12 or more figures; lowers the split threshold, switches off mate-in-one shortcuts
constexpr uint16_t NODE_FLAG_BLACK_PAWN_PAIR = 0x40;        // selection: two unopposed black pawns on neighbouring files
constexpr uint16_t NODE_FLAG_LONE_WHITE_BISHOP = 0x80;      // selection: White's only man besides the king is one bishop; halves the adaptive quicker-mate depth bound
constexpr uint16_t NODE_FLAG_SMALL_WHITE_MATERIAL = 0x100;  // selection: IsWhiteMaterialSmall
constexpr uint16_t NODE_FLAG_ZUGZWANG_QUEEN_FIELD = 0x200;  // a zugzwang queen field was recorded on this node
constexpr uint16_t NODE_FLAG_BARE_BLACK_KING = 0x400;       // Black has only its king (selection, and a White capture)
constexpr uint16_t NODE_FLAG_GLOBAL_REGISTER = 0x800;       // the material has precalculated data to probe (global-register probe)
constexpr uint16_t NODE_FLAG_SEASNAKE_RUNNERS = 0x1000;     // sea-snake generator: the runner set of this line is valid
constexpr uint16_t NODE_FLAG_SEASNAKE_TEMPO = 0x2000;       // sea-snake generator: White is making the tempo manoeuvre
constexpr uint16_t NODE_FLAG_BLACK_FIGURES_STUCK = 0x4000;  // selection: no black figure can move, White has a heavy figure

// Bits of TChessboard::m_shState, kept by the make-move routines and the search along a line.
constexpr uint16_t STATE_BLACK_PROMOTIONS = 0x3;            // black promotions in the line, saturating at 3
constexpr uint16_t STATE_NO_WHITE_MOVE_YET = 0x4;           // set on a new board; cleared by the first White move without the sort-indication flag
constexpr uint16_t STATE_EDGE_DISTANCE = 0x18;              // the black king's distance from the nearest edge, 0..3
constexpr int STATE_EDGE_DISTANCE_SHIFT = 3;
constexpr uint16_t STATE_DEFERRED_CHECK_DUE = 0x20;         // SH_SAVEQUEEN/ROOK: a deferred check with a due ply is pending
constexpr uint16_t STATE_DEFERRED_CHECK = 0x40;             // SH_SAVEQUEEN/ROOK: a deferred check without a due ply is pending
constexpr uint16_t STATE_QUEEN_PROMOTED = 0x80;             // White promoted to a queen in the line
constexpr uint16_t STATE_KING_LEFT_EDGE = 0x100;            // SH_KEEPKINGONTHEEDGE: the black king's flagged move left (or stayed off) the edge
constexpr uint16_t STATE_CAPPED_QUICKER_MATE_DEPTH = 0x200; // the adaptive quicker-mate deepening caps its depth bound at 11 plies
constexpr uint16_t STATE_MATERIAL_WATCHED = 0x400;          // the Black routine's material verdicts watch White's material
constexpr uint16_t STATE_WRONG_BISHOP = 0x800;              // wrong bishop with rook pawns
constexpr uint16_t STATE_SINGLE_QUEEN_REPLACED = 0x1000;    // SH_SINGLEQUEENMATE gave way to SH_DONTLOSEANYFIGURES
constexpr uint16_t STATE_FIGURE_LOST = 0x2000;              // SH_DONTLOSEANYFIGURES: Black took a white figure above this node
constexpr uint16_t STATE_KEY_FIELD = 0x4000;                // SH_KEYFIELD bookkeeping of the blocked figures
constexpr uint16_t STATE_SEASNAKE_PENDULUM = 0x8000;        // the sea-snake pattern test: the black king makes its pendulum moves

// Fields of TChessboard::m_cCaptures.
constexpr uint8_t CAPTURES_ONE_COLOUR_MODE = 0x3;           // the SH_ONECOLORPLAYPOSSIBLE mode (ONE_COLOR_*), 0 = off
constexpr uint8_t CAPTURES_BY_BLACK = 0xC;                  // white figures taken by Black recorded in the context, 0..3
constexpr uint8_t CAPTURES_BY_BLACK_ONE = 0x4;
constexpr int CAPTURES_BY_BLACK_SHIFT = 2;
constexpr uint8_t CAPTURES_BY_WHITE = 0x30;                 // black figures taken by White recorded in the context, 0..3
constexpr uint8_t CAPTURES_BY_WHITE_ONE = 0x10;
constexpr int CAPTURES_BY_WHITE_SHIFT = 4;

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
    uint16_t m_shNodeFlags; // NODE_FLAG_* above
    uint16_t m_shState;     // STATE_* above
    uint8_t m_cCaptures;    // CAPTURES_* above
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

    // Thread numbering of the multithreading levels (search/thread_numbering.cpp). Numbers are
    // computed in 64 bits: a fan-out whose numbers would not fit the 32-bit thread number does
    // not split, so no two live threads share a number.
    int64_t GetFirstThreadOfNextLevel() const;
    bool IsThreadOfNextLevel(int32_t thread) const;
    // The number of workers a fan-out at this node starts at most (before the move count and
    // the 64-worker cap).
    uint32_t GetFanOutWidth() const;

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

    // ---- Capture tests ----
    // Black can take on the field (the king only where White does not cover it; in check from
    // elsewhere only the king, off the checking line).
    bool CanBlackCaptureOnField(int file, int rank);
    // The figure on from may move toward to without uncovering its king.
    bool IsWhiteMoveAllowedByPin(uint8_t from, uint8_t to) const;
    bool IsBlackMoveAllowedByPin(uint8_t from, uint8_t to) const;
    // The inverse of PlaceFigure: the field emptied, the count lowered, the white lists kept.
    void LiftFigure(uint8_t field);
    // Under SH_SWEEPINGWHITEROOK only white rooks count as capturers.
    void KeepOnlyWhiteRookAttackers(uint8_t* list, uint8_t& count) const;
    // White wins the black figure on the field: a cheaper attacker, or no recapture.
    bool IsWinningWhiteCapture(uint8_t field) const;
    // The field of the most valuable black figure the white figure on the field wins, or 255.
    uint8_t FindMostValuableWinningCapture(uint8_t field) const;
    bool CanWhiteWinFigureAfterTrialMove(int file, int rank, uint8_t from, uint8_t to);
    // Black can take a white queen, rook, bishop or knight (but the one on skipped).
    bool CanBlackCaptureWhiteFigure();
    bool CanBlackCaptureWhiteFigureExcept(uint8_t skipped);
    bool CanBlackCaptureAfterWhiteMove(uint8_t from, uint8_t to);
    bool CanWhiteCaptureOnFieldSafely(int file, int rank);
    // Black to move: some Black move saves the figure on the field (or refutes the mate).
    bool CanBlackSaveFigureOnField(int file, int rank);
    bool IsWhiteHeavyFigureEnPrise(uint8_t skipped);
    // White takes whiteFrom -> to, Black retakes blackFrom -> to: true unless White then mates
    // at once (a refused White move or a refuting recapture fail too; an illegal recapture not).
    bool DoesExchangeOnFieldFailToMate(uint8_t whiteFrom, uint8_t to, uint8_t blackFrom);
    // After Black took a white figure: another white figure safely takes its place.
    bool CanWhiteReplaceCapturedAttacker();
    // (end of capture tests)

    // ---- Black king flight fields ----
    // The count of CountBlackKingFlightFields; the fields go to the context's flight list.
    uint8_t ListBlackKingFlightFields() const;
    // The flights (king lifted) after the move of the side to move; 8 when a Black move refutes.
    uint8_t CountBlackKingFlightsAfterMove(const TMove& move);
    // Black to move: the most flights any legal move leaves; 9 when one refutes.
    uint8_t GetMaxBlackKingFlightsAfterBlackMove();
    // White to move: one White move leaves the black king no open inner field (b2..g7).
    bool CanWhiteConfineBlackKingToEdge();
    // Over a flight field the king reaches an open field two steps away.
    bool HasBlackKingTwoStepEscape();
    // (end of black king flight fields)

    // ---- Black pawn tests and pawn counts ----
    uint8_t CountBlackPawnsAheadOfField(int file, int rank) const;
    bool IsWhitePawnPathObstructed(int file, int rank) const;
    bool IsBlackKingNearOwnLowPawn() const;
    // Black pawns on ranks 1-2 (1-3 with the flag).
    uint8_t CountLowBlackPawns(bool bIncludeThirdRank) const;
    // Pawns in the box of files and ranks within n + 1 of the black king; the white box starts at
    // rank 2 where it would start at rank 3.
    uint8_t CountBlackPawnsNearBlackKing(uint8_t n) const;
    uint8_t CountWhitePawnsNearBlackKing(uint8_t n) const;
    // A black pawn can advance or take (pins, en passant and checks aside).
    bool HasBlackPawnMove() const;
    // The black pawn on the field has a legal move (en passant included).
    bool CanBlackPawnOnFieldMove(uint8_t field);
    bool CanBlackPawnCaptureWhiteFigure() const;
    // (end of black pawn tests)

    // ---- Small position predicates ----
    // The first black figure on a1-h8 when the field is on it, else on h1-a8; 255 none.
    uint8_t FindFirstBlackFigureOnLongDiagonal(uint8_t field) const;
    // A black queen on the field with fewer than three moves.
    bool IsBlackQueenNearlyTrapped(uint8_t field) const;
    bool IsWhitePawnNextToBlackKing() const;
    bool HasProtectedWhitePawnNextToBlackKing() const;
    // A black figure (pawns too) within n + 1 files and ranks of the black king.
    bool HasBlackFigureNearBlackKing(uint8_t n) const;
    bool HasEdgeHeuristic(bool bWithSurrounded) const;
    // (end of small position predicates)

    // ---- Pawn promotion and pawn endgame tests ----
    // A 7th-rank white pawn promotes at once without losing the new figure or exposing its king.
    bool CanWhitePawnPromoteSafely();
    // The same; its shortcut is White's previous move promoting to a queen.
    bool CanWhitePawnPromoteSafelyAfterPromotion();
    template <bool bAfterPromotion>
    bool CanWhitePawnPromoteSafelyT();
    bool CanSeventhRankPawnCaptureSafely(uint8_t pawn, uint8_t target);
    bool IsWhitePawnPromotable(uint8_t field) const;
    bool HasPromotableWhitePawn() const;
    bool IsBlackPawnPromotable(uint8_t field) const;
    // The first black pawn of the 2nd rank that promotes, or 255.
    uint8_t FindPromotableBlackPawn() const;
    // With the figure on the field taken off, White still promotes safely (the board restored).
    bool CanWhitePromoteSafelyWithoutFigure(uint8_t field);
    // A tracked pawn within one file of the field has a free way to the 8th rank.
    bool HasTrackedPawnFreePathNearFile(uint8_t field) const;
    // (end of pawn promotion tests)

    // ---- Blocked black figures ----
    // Pass 1 only: SH_DONTLETFIGUREUNBLOCK with the given fields, then ApplyBlockedFigures.
    void SetBlockedFigures(uint8_t count, const uint8_t* fields);
    // The board's list from the context's, merged with the candidates; the root fields traced.
    void ApplyBlockedFigures();
    uint8_t FindBlockedFigureIndex(uint8_t field) const;
    bool IsOnlyUnblockedBlackFigureRookNextToKing() const;
    // How many black figures of a kind found blockable at the root are still shut in.
    template <uint8_t nCode>
    uint8_t CountBlockedBlackFiguresOfKind();
    uint8_t CountBlockedBlackQueens();
    uint8_t CountBlockedBlackRooks();
    uint8_t CountBlockedBlackBishops();
    uint8_t CountBlockedBlackKnights();
    uint8_t CountBlockedBlackHeavyFigures() const;
    bool CanBlackPawnMoveUnblockFigure();
    // (end of blocked black figures)

    // ---- Unstoppable white pawns ----
    // The fewest moves an unstoppable white pawn of the 5th to 7th rank needs, or 255.
    uint8_t GetUnstoppableWhitePawnDistance(bool bCaptures);
    uint8_t GetUnstoppableDistanceWhiteToMove(bool bCaptures);
    bool IsPromotionFieldReachedSafely(uint8_t pawn, uint8_t target);
    uint8_t GetPawnDistanceAfterWhiteKingCapture(uint8_t field);
    bool CanBlackStopEveryWhitePawnMove(uint8_t pawn);
    bool CanBlackStopWhitePawn(uint8_t pawn);
    bool DoesEveryWhiteMoveLeaveFieldCapturable(uint8_t field);
    bool CanBlackGainControlOfField(uint8_t field);
    // (end of unstoppable white pawns)

    // ---- White promotion threats ----
    bool CanSeventhRankPawnPromote(uint8_t pawn);
    bool HasWhitePawnPromotionThreat();
    // Black to move: after every legal move a 7th-rank pawn still promotes.
    bool CanWhitePromoteAfterEveryBlackMove();
    // (end of white promotion threats)

    // ---- Black mobility and promotion guard ----
    // Black, to move and not in check, has one legal move and no more.
    bool HasBlackExactlyOneLegalMove();
    // The white figure on the field alone keeps a 2nd-rank black pawn from promoting.
    bool IsFigureSoleGuardAgainstBlackPromotion(uint8_t guard);
    uint8_t CountBlackPawnMoves();
    // The legal moves of the black pawn (a promotion counts 4); checks and en passant aside.
    uint8_t CountBlackPawnLegalMoves(int file, int rank) const;
    // (end of black mobility)

    // ---- Move appenders ----
    // Each takes the count of the caller's list, appends moves it does not hold yet (value 0)
    // and returns the new count.
    uint8_t AppendWhitePawnPromotions(uint8_t count, TMove* list);
    uint8_t AppendWhiteBatteryMoves(uint8_t count, TMove* list);
    uint8_t AppendWhiteCheckReplies(uint8_t count, TMove* list);
    uint8_t AppendWhitePawnAdvancesFromSixthRank(uint8_t count, TMove* list);
    // (end of move appenders)

    // ---- Position tests of the special heuristics ----
    bool IsBishopsVersusRookPawnEnding() const;
    uint8_t GetBishopsEndingCornerLimit() const;
    bool ShouldKeepKingWithinExtEdgeStrictly();
    bool IsWhiteDiagonalFigureOnBlackKingDiagonal() const;
    // Empties the white queen's field and lowers the count; the caller puts it back. 255 none.
    uint8_t TakeOffWhiteQueen();
    uint8_t CountWhiteAttackedNeighbourFields(int file, int rank) const;
    bool PrefersSweepingWhiteRookToKeyRook();
    bool DoesWhiteSliderPinImmobileBlackFigure(uint8_t field) const;
    int8_t IsReductionToGlobRegPosCandidate() const;
    bool TestBlackRookForForcedMate(uint8_t field);
    bool TestBlackHeavyFiguresForForcedMate();
    bool PrefersFFMWithOtherHeuristics(int16_t whiteMaterial, int16_t blackMaterial, uint8_t flights);
    uint8_t CountMobileWhitePawns() const;
    // White bishops, rooks and knights whose every step is onto a white blocked pawn.
    uint8_t CountImprisonedWhiteFigures() const;
    bool HasUnstoppableWhitePawnAfterSafeCapture(uint8_t field);
    bool CanBlackCaptureLastMovedWhiteFigure();
    // (end of position tests of the special heuristics)

    // ---- Quick refutation probe ----
    // White to move after a Black reply: 0 nothing proven, 1 Black escapes, 2 no mate, 3 cut short.
    uint8_t ProbeQuickMateAtNode();
    // The probe search at firstPlies, firstPlies + 2, ... lastPlies; the first nonzero answer.
    uint8_t SearchMateByDeepening(uint16_t firstPlies, uint16_t lastPlies, bool bSkipIfMateInOne);
    // Scores White's moves for the probe search (checks, mate threats first, refused last),
    // sorts them and returns the number of legal ones.
    uint8_t OrderProbeWhiteMoves(uint8_t count, TMove* list);
    // (end of quick refutation probe)

    // ---- pending: h6-analysis1 ----
    bool IsWhiteFigureNearBlackKing(int file, int rank) const;
    uint8_t ListWhiteSafeCapturersOfField(int file, int rank, uint8_t* out) const;
    bool CanWhitePromoteSafely();
    bool CanBlackFigureMoveToField(int file, int rank);
    bool CanBlackGiveCheck();
    uint8_t ProbeMateWhiteStep(uint16_t depth);
    uint8_t GetBestBlackPawnPromotionValue() const;
    bool CanBlackFigureReachField(int file, int rank);
    bool TestBlackQueenMobility(int file, int rank, TSmallFieldSet& first, TSmallFieldSet& second);
    bool TestBlackRookMobility(int file, int rank, TSmallFieldSet& first, TSmallFieldSet& second);
    bool TestBlackBishopMobility(int file, int rank, TSmallFieldSet& first, TSmallFieldSet& second, int mode);
    bool CanWhitePawnPromoteWithSafeCheck(int pawnFile, int pawnRank, int targetFile, int targetRank);
    uint8_t CountWhiteControlledBlackKingNeighbourFields(uint8_t field);
    uint8_t CountWhiteControlledOrthogonalNeighbourFields(uint8_t field);
    bool IsWhiteBishopTrapped(uint8_t field);
    bool IsWhiteRookTrapped(uint8_t field);
    bool IsWhiteKnightTrapped(uint8_t field);
    bool IsWhitePawnUnstoppable(uint8_t field);
    // (end of pending: h6-analysis1)

    // ---- Short mate and threat tests ----
    // White to move. Mate in two: some White move after which every legal Black reply allows a
    // mate in one (a stalemate is no mate); AllMoves tries the list of GenerateAllWhiteMoves and
    // stores only a mate. Mate in three: a reply may also be met by a check that leaves at most
    // two legal answers, each mated in one. They search that many moves whatever the plies left
    // say (callers cap a copy at 3, or 5, plies); with one ply left they are the mate in one.
    // Moves are made on the position stack; nothing is allocated and the board is not changed.
    bool HasWhiteMateInTwo();
    bool HasWhiteMateInTwoAllMoves();
    bool HasWhiteMateInThree();
    // Black to move: every legal reply allows a mate in one or two (none legal: Black in check).
    bool CanWhiteMateAfterEveryBlackReply();
    // Black to move, not in check: after a Black pass White mates in one / in one or two.
    bool ThreatensMateInOne();
    bool ThreatensMateInTwo();
    // White to move: some White move leaves a position in which ThreatensMateInOne holds.
    bool HasWhiteMoveThreateningMateInOne();
    // SHORT_MATE_FOUND, SHORT_MATE_NONE or SHORT_MATE_UNDECIDED: the register's answer for the
    // plies left, else with depth >= 6 the mate in one or two.
    uint8_t ProbeShortMateOrRegister(uint16_t depth);
    // The 64 fields alone tell the position: no en passant pending, and the castling rights the
    // fields imply are those the line leaves.
    bool IsRegisterKeyUnambiguous() const;
    bool FindInTemporaryRegister(TRegisterValue& value) const;
    // Stores nothing in the one-colour modes 1 and 2 or when the full register finds no room.
    void StoreInTemporaryRegister(uint16_t plies, bool bThereIsMate);
    // The one search behind the three mate tests; nKind picks the test.
    template <int nKind>
    bool SearchShortMate();

    // ---- Black mobility and immobility ----
    // Read the board only (a field lifted for a test is put back). Sliders are judged by their
    // neighbour fields. CanBlackFigureOnFieldMove: pins are not considered (the king aside);
    // a blocked pawn, an empty field or a White figure cannot move.
    bool CanBlackFigureOnFieldMove(int8_t file, int8_t rank);
    // Black figures other than pawns next to the black king (a blocked pawn counts).
    uint8_t CountBlackNonPawnsNextToBlackKing() const;
    bool HasBlackFigureNextToBlackKing() const;
    uint8_t CountBlackPawnsInBox5x5(uint8_t field) const;
    // White attacks a field of the files up to lastRank with the given field emptied.
    bool IsWhiteAttackInFileRange(int8_t firstFile, int8_t lastFile, int8_t lastRank, uint8_t fieldToEmpty);
    template <bool bXRays>
    uint8_t SumWhiteAttackersOfBlackKingNeighbours() const;
    uint8_t SumWhiteAttackersOfBlackKingNeighbours() const;
    uint8_t SumWhiteAttackersOfBlackKingNeighboursWithXRays() const;
    // A pin-safe step of the bishop onto a diagonal neighbour off the edge without an own figure.
    bool CanBishopStepInward(uint8_t field) const;
    // Fields of the ray that no black figure holds (a lone unprotected pawn does not hold).
    uint8_t CountFieldsNotHeldByBlackOnRay(int8_t file, int8_t rank, int8_t fileStep, int8_t rankStep) const;
    bool HasNeighbourWithoutBlackFigure(int8_t file, int8_t rank) const;
    // Walled in by own figures (pins aside); the king, a blocked pawn or an empty field is.
    bool IsBlackFigureWalledIn(int8_t file, int8_t rank) const;
    bool HasBlackFigureOpenNeighbour(uint8_t field) const;
    bool IsBlackBishopDiagonallyAdjacent(int8_t file, int8_t rank) const;
    // A legal one-field move of the black figure (line figures on their neighbours only).
    bool CanBlackFigureStep(uint8_t field);
    // A black figure next to the line figure or knight, in one of its directions, can step away.
    bool CanBlackNeighbourFreeFigure(uint8_t field);
    // Every black bishop, rook, queen and knight is shut in by black figures; scratch (emptied
    // by the caller) receives the queens' fields.
    bool AreAllBlackFiguresImmobile(TSmallFieldSet& scratch);

    // ---- Captures and moves onto a field ----
    // Read the board only; pins by the pin-safe step rule, whoever is to move. A pawn capture
    // ignores the field's contents and en passant.
    bool CanWhitePawnCaptureOnField(int8_t file, int8_t rank) const;
    // The field of the one pawn that may take, BOTH_PAWN_CAPTURERS or NO_PAWN_CAPTURER.
    uint8_t FindWhitePawnCapturerOfField(int8_t file, int8_t rank) const;
    bool CanWhiteBishopCaptureOnField(int8_t file, int8_t rank) const;
    // A White bishop, rook, queen or knight can take on the field (or reach it, when empty).
    bool CanWhitePieceCaptureOnField(int8_t file, int8_t rank);
    // A White pawn move (push, double step or capture) checks the black king.
    bool CanWhitePawnGiveCheck() const;
    // The first White knight, queen, rook or bishop attacking the field, pins not looked at;
    // out receives its file and rank.
    bool FindWhiteKnightOrLineAttackerOfField(int8_t file, int8_t rank, uint8_t out[2]) const;
    // All legal White moves onto the field (promotions queen, rook, bishop, knight; the king last).
    uint8_t ListLegalWhiteMovesOntoField(uint8_t field, TMove* out);
    // The move would expose the own king, judged with the given field emptied (put back after).
    bool IsWhiteMovePinnedWithFieldEmptied(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank, uint8_t field);
    bool IsBlackMovePinnedWithFieldEmptied(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank, uint8_t field);
    bool CanWhitePawnCaptureOnFieldInclEnPassant(uint8_t field) const;
    // The black figure may go there (pin-safe) and another black figure covers the field or no
    // White figure attacks it.
    bool IsBlackMoveToFieldSafe(uint8_t from, uint8_t to) const;

    // ---- Forced return to the vacated field ----
    // White to move after Black's last move: the first White move after which every legal
    // Black reply goes back to the field that move left (out[0]); 1 found, 0 none. The two
    // stack slots below the board are put back before it returns.
    uint8_t TestMovesAgainstPreviousPly(TMove* out);
    bool HasWhiteMoveAgainstPreviousPly();

    // ---- Figures en prise ----
    // The first White queen, rook, bishop, knight (in that order, fields ascending) that Black
    // can take without loss, or 255. ExceptQueenHit: with Black to move and its one queen hit by
    // the last move, only that queen still takes a bishop or knight.
    uint8_t FindWhiteFigureEnPrise() const;
    uint8_t FindWhiteFigureEnPriseExceptQueenHit() const;
    // The black bishops, rooks, queens, knights and blocked pawns White can win; flag 1 when a
    // pawn takes a defended one (or something cheaper than the queen takes her), or when the
    // cheapest capturer of an undefended one is worth less. Room for 15 entries (every black man
    // but the king); the count is returned.
    uint8_t ListBlackFiguresEnPrise(uint8_t* fields, uint8_t* flags) const;
    bool HasBlackFigureEnPrise() const;
    bool IsFieldAttackedByWhiteOtherThan(uint8_t field, uint8_t other) const;
    // The last move attacks a black queen, itself or by uncovering a White line figure.
    bool IsBlackQueenHitByLastMove() const;

    // ---- Key White figure (SH_KEYWHITEFIGURE) ----
    // out[0]: the White rook (bishop) behind the black knight or bishop (rook) that the key
    // figure's line pins against the black king, or 255; out[1]: 1 for the rook whose line the
    // black king has just left while a White move forces it back. Returns out.
    uint8_t* FindKeyWhiteFigurePin(uint8_t out[2]);
    // At pass start: picks a White rook or bishop pinning a black figure against the king and
    // sets SH_KEYWHITEFIGURE with the context's key fields.
    bool SelectKeyWhiteFigure();
    bool IsKeyWhiteFigurePlacementSafe(uint8_t keyField, uint8_t pinnedField);
    // White's queens and the rooks reaching the field (directly, or over a safe corner) are two
    // or more.
    bool CanTwoHeavyWhiteFiguresReachField(int8_t file, int8_t rank);
    // Black (after a White pass when White is to move) can put a figure on the field without
    // being mated at once.
    bool CanBlackOccupyFieldSafely(int8_t file, int8_t rank);
    uint8_t CountBlockedFiguresOfCode(uint8_t code) const;

    // ---- Last-move material tests ----
    // Below the root only. The side to move can take the figure that just moved without losing
    // material at once (in a discovered check: White wins the checker).
    bool IsLastMovedFigureEnPrise() const;
    // After a White pawn move: Black wins the pawn (en passant included).
    bool CanBlackWinLastMovedWhiteFigure() const;
    bool CanWhiteRecaptureOnLastMoveField() const;
    // Black's last move put a black line figure on the White king's line with exactly one White
    // figure (not a pawn, not a line figure of that kind) between.
    bool DoesLastBlackMovePinWhiteFigure() const;
    // The black queen gives its fourth check in a row.
    bool IsBlackQueenCheckingRepeatedly() const;

    // ---- White moves that pin a black figure ----
    // The White moves that would pin the black figure on the field against its king (castling
    // as the king's move e1-c1 / e1-g1); FromLists finds the line figures by the White figure
    // lists (asked while they are valid). The count is returned; room for MAX_MOVES.
    uint8_t CollectWhitePinningMoves(TMove* out, int8_t file, int8_t rank) const;
    uint8_t CollectWhitePinningMovesFromLists(TMove* out, int8_t file, int8_t rank) const;
    template <bool bFromLists>
    uint8_t CollectWhitePinningMovesOf(TMove* out, int8_t file, int8_t rank) const;

    // ---- Heuristic pre-checks of a White move ----
    // On the position after the move (its previous board is the position before): true
    // rejects the move under the active special heuristics.
    // reason (may be null) receives the SH bit of the rejecting test.
    bool FailsHeuristicPreChecks(uint32_t* reason = nullptr);
    // Helpers of the tests.
    uint8_t FindBlackFigureOnRankTowardBlackKing(uint8_t field) const;
    bool CanWhitePawnAdvanceToLastRank() const;
    // (end of heuristic pre-checks)

    // ---- Attack tests with a field emptied, white pins on a line, ray tests ----
    // The named test with the given field empty for the call; the byte is put back.
    bool IsFieldAttackedByBlackWithFieldEmptied(int file, int rank, uint8_t field);
    bool IsFieldAttackedByBlackExceptKingWithFieldEmptied(int file, int rank, uint8_t field);
    bool FindBlackAttackerOfFieldInclKingWithFieldEmptied(int file, int rank, uint8_t* out, uint8_t field);
    // The white figure on the field is pinned to its king along a line it cannot move on (a
    // queen never, a rook only on a diagonal, a bishop only on a file or rank).
    bool IsWhiteFigurePinnedOnLine(int file, int rank) const;
    // From the field (exclusive) by the steps, the first figure met is a white rook or queen /
    // bishop or queen.
    bool IsWhiteRookOrQueenOnRay(int file, int rank, int fileStep, int rankStep) const;
    bool IsWhiteBishopOrQueenOnRay(int file, int rank, int fileStep, int rankStep) const;

    // ---- Line history ----
    // Where the figure of the line's first board on the field stands now (NO_FIELD: captured);
    // the second form starts on the board after the first move.
    uint8_t GetFieldOfRootFigureNow(uint8_t field) const;
    uint8_t GetFieldOfRootFigureNowSkippingFirstMove(uint8_t field) const;
    // The field on the line's first board of the figure now on the (occupied) field.
    uint8_t GetRootFieldOfFigure(uint8_t field) const;
    // After a black move: the black figure on the field was a black pawn earlier in the line.
    bool IsPromotedBlackFigure(uint8_t field) const;
    // After a black move: the line ends in at least `pairs` White checks answered without a
    // capture and returns to an earlier position less some black figures, White having
    // captured and moved a knight in the run.
    bool IsRepetitionAfterWhiteKnightChecks(int16_t pairs) const;

    // ---- Blocked-figure list (SH_DONTLETFIGUREUNBLOCK) ----
    // The index of the new entry, NO_FIELD when refused (listed already, a pawn while pawns may
    // not be listed, a full list).
    uint8_t AddBlockedFigure(uint8_t field);
    void RemoveBlockedFigure(uint8_t index);
    void KeepOnlyBlockedFigure(uint8_t field);
    uint8_t BlockAllBlackFigures();
    uint8_t BlockAllBlackPawns();
    void DropFarthestBlockedKnight(uint8_t* fields, uint8_t& count);
    bool IsFieldNextToBlockedFigure(uint8_t field) const;
    bool IsBlockadeIntactAfterLastMove();
    // packedMove: from in bits 0-7, to in bits 8-15; true when the moved figure can escape.
    bool TestBlackFigureTrap(uint16_t packedMove);

    // ---- Capture safety and en-prise tests ----
    // White takes on the field and Black cannot retake (out: room for every white attacker).
    bool FindWhiteSafeCapturerOfField(int file, int rank, uint8_t* out);
    uint8_t ListWhiteSafeCapturersOfField(int file, int rank, uint8_t* out);
    // After a White move: Black wins the moved figure.
    bool IsLastMovedWhiteFigureEnPrise() const;
    bool HasWhiteQueenSafeLineMove(uint8_t field);
    // Pairs of a black figure and the white slider that wins it through the vacated field.
    uint8_t ListWhiteWinsThroughVacatedField(uint8_t field, uint8_t* targets, uint8_t* sliders);
    // The White move (not yet made) checks by its promotion or by uncovering a white line figure.
    bool IsWhitePromotionOrDiscoveredCheck(const TMove& move);
    bool AreKnightJumpFieldsHeldByBlack(int file, int rank, bool bAllowKing) const;
    uint8_t CountOrthogonalNeighboursWithoutOwnFigure(uint8_t field) const;
    uint8_t CountDiagonalNeighboursWithoutOwnFigure(uint8_t field) const;
    uint8_t CountBlackPawnsOnLowRanks(int highestRank) const;

    // ---- pending: h7-analysis2 ----
    // The solve result of this position to the program log: its placement, " #" and the moves
    // left, " (AllSolutions) " for an all-solutions solve, ": " and the format with the text.
    void LogSolveResult(const char* resultFormat, const char* text, bool bAllSolutions) const;


    // ---- pending: h8-analysis3 ----
    // Black to move: a black figure has a move after which White has no quick mate (no mate in
    // one); above 0 when there is one.
    int8_t HasBlackFigureMoveAvoidingQuickMate();
    int8_t HasBlackFigureMoveAvoidingMateInOne();
    // ---- (end of pending: h8-analysis3) ----


    // ---- Single-queen mate field search (search/single_queen_mate.cpp) ----
    // White to move, under SH_SINGLEQUEENMATE: does White mate on the mating field the context
    // names? 1 mate (at the root the mating moves are in the context's m_vUniqueMoves), 0 no
    // mate (also after a stop), -1 doubtful. The root instance examines only the root moves
    // whose index modulo the threads per level is the thread's number.
    int8_t SearchSingleQueenMateField(uint8_t fieldIndex);
    int8_t SearchSingleQueenMateFieldInner(uint8_t fieldIndex);

    // ---- pending: h2-threads ----
    // Position analysis of the single-queen mate (search/threads_pending.cpp).
    // Black to move after White's move: 1 every reply is mated on the field, 0 a refutation,
    // -1 the king cannot reach the field in time or a reply is doubtful.
    int8_t TestSingleQueenMateFields(uint8_t fieldIndex);
    // Scores and orders White's moves towards the field; true when the black king stands on it
    // and White mates in one.
    bool ScoreMovesByPawnStructure(uint8_t count, TMove* list, uint8_t field);
    bool AreAllBlackPawnsBlocked() const;
    // Up to four mating fields packed lowest byte first, 0xFF ending the list.
    uint32_t PackFirstFieldsPassingTest();
    // ---- end pending: h2-threads ----

};


// Board services that are not members.
bool IsFieldBetween(uint8_t field, uint8_t end1, uint8_t end2);
// The field lies on a1-h8 or h1-a8.
bool IsFieldOnLongDiagonal(uint8_t field);
// A file or rank moved off the edge into 1..6.
uint8_t ClampCoordinateToInnerSquare(uint8_t coordinate);

// The field of the cheapest direct, unpinned capturer of an attacker list; NO_FIELD for none.
uint8_t GetFieldOfLeastValuableFigure(const TChessboard& board, uint8_t count, const uint8_t* attackers);


// ---- pending: h2-threads ----
// Globals of the solving front end that the multithreaded pass reads (search/threads_pending.cpp).
// The console progress line of the pass drivers without a window: the problem being solved, the
// mirrored-run marker and a seconds counter that the solve resets.
extern std::atomic<uint32_t> g_nConsoleProblemNumber;
extern std::atomic<bool> g_bMirroredRun;
extern std::atomic<int32_t> g_nConsoleSeconds;
// The FindForcedMate mate search, one instance per parameter tuple, on a node with a budget of
// White moves: RESULT_MATE or RESULT_NO_MATE.
template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t budget);
// ---- end pending: h2-threads ----

#include "board/analysis_context.h"
