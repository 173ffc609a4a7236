// The chessboard record: one position, and during a search one node. The members are grouped
// by topic (rules, making moves, text, register use, search, then one section per analysis
// family); each section names the folder that implements it.
#pragma once

#include "board/figures.h"
#include "board/field_sets.h"
#include "board/sea_snake_records.h"
#include "board/threat_map.h"

#include <atomic>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

class TAnalysisContext;
// The sea-snake generator's answer: the count of moves written and whether White mates here.
struct TSeaSnakeResult {
    uint8_t m_cMoveCount;
    uint8_t m_bSettled;
};
class TKingStepMap;
struct TKingRegion;
class TChessProblem;
struct TKingRegionProbe;
struct TSeaSnakeRecord;
struct THeuristicsSnapshot;
struct TRegisterValue;

// Answers of ProbeShortMateOrRegister.
constexpr uint8_t SHORT_MATE_NONE = 0;
constexpr uint8_t SHORT_MATE_FOUND = 1;
constexpr uint8_t SHORT_MATE_UNDECIDED = 254;
// Flags of CollectWhiteSlidersThroughField: what the slider's line meets first beyond the field.
constexpr uint8_t SLIDER_LINE_BLACK_FIGURE = 1;
constexpr uint8_t SLIDER_LINE_BLACK_KING = 2;
// Answers of FindWhitePawnCapturerOfField besides a pawn's field.
constexpr uint8_t BOTH_PAWN_CAPTURERS = 64;
constexpr uint8_t NO_PAWN_CAPTURER = 255;

// The judgement of a black pawn's promotion move.
struct TBlackPromotionJudgement {
    bool m_bSafe;
    uint8_t m_cGain; // a queen less the pawn when safe, else 0
};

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
constexpr uint16_t NODE_FLAG_MAIN_LINE = 0x8000;            // the node lies on the problem's main line

// Bits of TChessboard::m_shState, kept by the make-move routines and the search along a line.
constexpr uint16_t STATE_BLACK_PROMOTIONS = 0x3;            // black promotions in the line, saturating at 3
constexpr uint16_t STATE_NO_WHITE_MOVE_YET = 0x4;           // set on a new board; cleared by the first White move without the sort-indication flag
constexpr uint16_t STATE_EDGE_DISTANCE = 0x18;              // the black king's distance from the nearest edge, 0..3
constexpr int STATE_EDGE_DISTANCE_SHIFT = 3;
constexpr uint16_t STATE_DEFERRED_CHECK_DUE = 0x20;         // SH_SAVEQUEEN/ROOK: a deferred check with a due ply is pending
constexpr uint16_t STATE_DEFERRED_CHECK = 0x40;             // SH_SAVEQUEEN/ROOK: a deferred check without a due ply is pending
constexpr uint16_t STATE_QUEEN_PROMOTED = 0x80;             // White promoted to a queen in the line
constexpr uint16_t STATE_KING_LEFT_EDGE = 0x100;            // SH_KEEPKINGONTHEEDGE: the black king's flagged move left (or stayed off) the edge
constexpr uint16_t STATE_CAPPED_QUICKER_MATE_DEPTH = 0x200; // the candidate evaluation saw a rook-pair corner ending: the adaptive quicker-mate deepening caps its depth bound at 11 plies
constexpr uint16_t STATE_MATERIAL_WATCHED = 0x400;          // the Black routine's material verdicts watch White's material
constexpr uint16_t STATE_WRONG_BISHOP = 0x800;              // wrong bishop with rook pawns
constexpr uint16_t STATE_SINGLE_QUEEN_REPLACED = 0x1000;    // SH_SINGLEQUEENMATE gave way to SH_DONTLOSEANYFIGURES
constexpr uint16_t STATE_FIGURE_LOST = 0x2000;              // SH_DONTLOSEANYFIGURES: Black took a white figure above this node
constexpr uint16_t STATE_KEY_FIELD = 0x4000;                // SH_KEYFIELD bookkeeping of the blocked figures; the candidate evaluation's king march
constexpr uint16_t STATE_SEASNAKE_PENDULUM = 0x8000;        // the sea-snake pattern test: the black king makes its pendulum moves

// Fields of TChessboard::m_cCaptures.
constexpr uint8_t CAPTURES_ONE_COLOUR_MODE = 0x3;           // the SH_ONECOLORPLAYPOSSIBLE mode (ONE_COLOR_*), 0 = off
constexpr uint8_t CAPTURES_BY_BLACK = 0xC;                  // white figures taken by Black recorded in the context, 0..3
constexpr uint8_t CAPTURES_BY_BLACK_ONE = 0x4;
constexpr int CAPTURES_BY_BLACK_SHIFT = 2;
constexpr uint8_t CAPTURES_BY_WHITE = 0x30;                 // black figures taken by White recorded in the context, 0..3
constexpr uint8_t CAPTURES_BY_WHITE_ONE = 0x10;
constexpr int CAPTURES_BY_WHITE_SHIFT = 4;

// ---- Recursive win probes (analysis/short_mates/) ----
// The members of the recursive win probes of family A.
constexpr int PROBE_A_PLAIN = 0;
constexpr int PROBE_A_TRACKED = 1;
constexpr int PROBE_A_EXTENSION = 2;

// ---- Move trees of the candidate evaluation (candidates/) ----
// A tree of moves (the strategy found by a manoeuvre search): each entry a move and the
// entries that follow it; an entry owns its subtree (candidates/reach_probes.cpp).
struct TMoveEntry {
    TMove m_Move{};
    std::vector<TMoveEntry> m_vChildren;
};
// Appends an entry for the move (from = to: a pass) and gives its children.
std::vector<TMoveEntry>& AddMoveEntry(std::vector<TMoveEntry>& entries, const TMove& move);
// Erases the entries whose move has the same from and to fields, with their subtrees.
void EraseMoveEntry(std::vector<TMoveEntry>& entries, const TMove& move);
// The candidate evaluation's per-reply analysis record (analysis/figures/reply_analysis_record.h).
struct TReplyAnalysis;

// ---- Special heuristics (heuristics/) ----
class TChessboard;
class TGlobalRegister;
// The cut-off test after a Black reply: 0 the active special heuristics allow the line, 1 it is
// doubtful, 2 mate is impossible, -1 allowed through a tolerated exception; the reply, when
// given, may get marks in its flag bits (heuristics/cut_off_test.h).
int8_t IsMateDoubtfulByHeuristics(TChessboard* board, TMove* move);
// The heuristic selection's cache of trial searches, kept for one pass.
struct THeuristicTrialCache;
// What CountRelaxationPasses counts: the relaxation steps still to come, and among them the
// time-dependent ones, which happen only when the passes before them were quick.
struct TRelaxationPassCount {
    uint64_t m_nSteps = 0;
    uint64_t m_nStepsApart = 0;
};
// The root moves of a pass by the score the root preparation gave them.
using TRootMoveGroups = std::map<int32_t, std::vector<TMove>>;
// The moves of a position judged by the precalculated data, by key: n > 0 White mates with its
// n-th move, -n Black mates with its n-th move, REGISTER_KEY_NO_MATE neither side mates,
// REGISTER_KEY_UNDECIDED the data do not decide.
using TRegisterMoveAnalysis = std::map<int16_t, std::map<TMove, std::string, MoveIdentityLess>>;
constexpr int16_t REGISTER_KEY_NO_MATE = 0x7FFF;
constexpr int16_t REGISTER_KEY_UNDECIDED = -32768;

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
    // The moves into this board and the boards before it that moved no pawn and took nothing,
    // counted by the search's make-move routines (board/reversible_plies.h): the count belongs
    // to this board only while m_pReversibleLink is still its m_pPrevious.
    uint16_t m_shReversiblePlies;
    const TChessboard* m_pReversibleLink;

    // The online tablebase session (tablebase/lichess_http.h).
    class CLiChess;

    // ---- Construction and the position stack (board/chessboard.cpp) ----
    // A zero-filled record: the state of a fresh position-stack slot.
    TChessboard() noexcept;
    // A slot whose bytes are left as they are: for storage every byte of which is written
    // before it is read (a block of stack slots about to take a clone's copy).
    struct TUncleared {};
    explicit TChessboard(TUncleared) noexcept {}
    // An empty board; with bNewAnalysisContext it owns a new analysis context.
    explicit TChessboard(bool bNewAnalysisContext);
    // Copies every field and gives the copy its own clone of the source's context.
    TChessboard(const TChessboard& source);
    // Copies every field of record and owns a clone of context (a fan-out worker's board: the
    // record of the board that owns the splitting thread's context, with a context of its own).
    TChessboard(const TChessboard& record, const TAnalysisContext& context);
    // The copy used inside a search: shares the context, clones and frees nothing.
    TChessboard& operator=(const TChessboard& source) = default;
    // Frees the analysis context, but only on the board that owns it; position-stack slots
    // and plain copies never free anything.
    ~TChessboard();

    bool OwnsAnalysisContext() const;
    // The board's context, made now (owned by this board) when it has none: a problem's start
    // board gets one only when a solve or a move is played from it, so a read collection stays
    // small.
    TAnalysisContext& EnsureAnalysisContext();

    // The position-stack rule: the slot a move from this board is made in (slot m_shPliesLeft
    // of the context), filled with a copy of this board
    // whose previous-board link points here. A board without a context gets its own first.
    // Always inline (below): it runs before every move made, and its call cost a third of its
    // work; the search's White move loop, a large routine, kept it out of line otherwise.
    [[gnu::always_inline]] TChessboard* CopyToNextSlot() const;
    // CopyToNextSlot of a board without a context: a start board's, made once.
    [[gnu::noinline, gnu::cold]] TChessboard* CopyToNextSlotMakingContext() const;
    // CopyToNextSlot in two steps, for a node that makes many moves: the slot (the board has a
    // context), picked once, then each copy into it.
    [[gnu::always_inline]] TChessboard* NextSlot() const;
    // NextSlot of a board with the given plies left in the context: a node knows where its
    // children's moves go before it makes the first child.
    [[gnu::always_inline]] static TChessboard* NextSlotFor(const TAnalysisContext& context, uint16_t plies);
    [[gnu::always_inline]] TChessboard* CopyToSlot(TChessboard* slot) const
    {
        *slot = *this;
        slot->m_pPrevious = const_cast<TChessboard*>(this);
        return slot;
    }
    // CopyToSlot onto a slot that already holds this board's context pointer (a node copying
    // each of its moves onto one slot writes it there once): the members before the two
    // pointers and those after them, and the link. One 16-byte word a copy fewer.
    // bRunLinkMade: a Black move other than a pass is made on the copy next, whose routine sets
    // the run's link (KeepReversiblePlies) before anything reads it, and no one reads a refused
    // move's slot: the link, the last member, is left as it is.
    template <bool bRunLinkMade = false>
    [[gnu::always_inline]] TChessboard* CopyToSlotKeepingContext(TChessboard* slot) const
    {
        // The gap left out holds the two pointers alone: a member put between them would go uncopied.
        static_assert(offsetof(TChessboard, m_pAnalysisContext) == offsetof(TChessboard, m_pPrevious) + sizeof(TChessboard*) &&
                      offsetof(TChessboard, m_LastMove) == offsetof(TChessboard, m_pAnalysisContext) + sizeof(TAnalysisContext*));
        // The link ends the board, whole 16-byte words after the move.
        static_assert(offsetof(TChessboard, m_pReversibleLink) + sizeof(const TChessboard*) == sizeof(TChessboard) &&
                      (offsetof(TChessboard, m_pReversibleLink) - offsetof(TChessboard, m_LastMove)) % 16 == 0);
        auto* const to = reinterpret_cast<unsigned char*>(slot);
        const auto* const from = reinterpret_cast<const unsigned char*>(this);
        CopyBoardBytes<0, offsetof(TChessboard, m_pPrevious)>(to, from);
        constexpr size_t END = bRunLinkMade ? offsetof(TChessboard, m_pReversibleLink) : sizeof(TChessboard);
        CopyBoardBytes<offsetof(TChessboard, m_LastMove), END>(to, from);
        slot->m_pPrevious = const_cast<TChessboard*>(this);
        return slot;
    }
    // The bytes [Begin, End) of a board, 16 at a time and the rest at once, each at its place
    // from the boards' addresses: a copy of the whole range became a call where the caller's
    // block was laid out for size.
    template <size_t Begin, size_t End>
    [[gnu::always_inline]] static void CopyBoardBytes(unsigned char* to, const unsigned char* from)
    {
        constexpr size_t REST = (End - Begin) % 16;
#pragma GCC unroll 16
        for (size_t at = Begin; at + 16 <= End; at += 16)
            std::memcpy(to + at, from + at, 16);
        std::memcpy(to + End - REST, from + End - REST, REST);
    }

    // Promotion bookkeeping of the make-move routines.
    void UpdateCountsOnWhitePromotion(const TMove& move);
    void UpdateCountsOnBlackPromotion(const TMove& move);

    int WhiteKingField() const { return m_cWhiteKingFile + 8 * m_cWhiteKingRank; }
    int BlackKingField() const { return m_cBlackKingFile + 8 * m_cBlackKingRank; }
    bool IsWhiteToMove() const { return (m_shPliesLeft & 1) != 0; }

    // ---- Rules: validation, attacks and pins, move generation, legality (board/) ----
    // -- Position validation (position_validation.cpp) --
    bool RecountAndValidate(bool bResetHeuristics);
    bool TryRecountAndValidate(bool bResetHeuristics);
    // RecountAndValidate throws ChessException with the reason, TryRecountAndValidate answers
    // false instead. UpdateCheckStates: both check states anew; true when a king is in check
    // (then the black king's edge distance is refreshed too).
    bool UpdateCheckStates();
    // Throws ChessException when the figure counts (as recounted) could give a side more moves
    // than a move list holds (MAX_MOVES) within the plies at the root, promotions included:
    // such a position is never searched nor played from.
    void ValidateMaterialForMoveLists() const;
    // Throws ChessException when a side has more than 8 pawns (as recounted): no game gets
    // there. Other unusual material is the solve's question, not a fault.
    void ValidatePawnCounts() const;

    // -- Attack, pin and attacker tests (attack_tests.cpp) --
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
    // The same for a field known on the board (0..63): no file and rank to split and join.
    bool IsFieldIndexAttackedByWhite(int field) const;
    // The same for a field the white king does not reach.
    bool IsFieldIndexAttackedByWhiteButKing(int field) const;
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
    // Of the neighbours of the field king (bit i for KING_NEIGHBOURS[king] entry i, among the
    // bits of 'open'), those IsFieldAttackedByWhiteThroughWhiteFigure finds unattacked.
    unsigned BoxFieldsNotAttackedByWhiteThroughWhiteFigure(int king, unsigned open) const;
    // The same for IsFieldAttackedByWhite.
    unsigned BoxFieldsNotAttackedByWhite(int king, unsigned open) const;
    // Of the 16 fields two king steps from centre (one bit each), those on the board without a
    // black figure that IsFieldAttackedByWhite finds unattacked.
    unsigned SecondRingFieldsNotAttackedByWhite(int centre) const;
    // ListWhite/BlackAttackersOfField: -1 not attacked, the attacker's field, or 64 for two or
    // more; an adjacent king counts but is not listed. pairs (file, rank) and pairCount may be null.
    bool IsAnyListedFigureCheaperThan(uint8_t count, const uint8_t* fields, uint8_t value) const;
    uint8_t FindLoneUndefendedBlackPawnAttacker(uint8_t field) const;
    bool DoesFigureAttackFieldWithFieldEmptied(uint8_t target, uint8_t figureField, uint8_t fieldToEmpty);

    // -- Figures that can take on a field (attackers_of_field.cpp) --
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

    bool FindBlackAttackerOfFieldInclKingWithFieldEmptied(int file, int rank, uint8_t* out, uint8_t field);

    // -- Field and line geometry (field_geometry.cpp) --
    // Field and line geometry.
    bool IsFieldBetweenBlackKingAndWhiteSlider(uint8_t field) const;
    bool IsLineFreeWithFigurePlaced(int fromFile, int fromRank, int toFile, int toRank, uint8_t code, uint8_t field);

    // -- Figure placement and lifted figures (figure_placement.cpp) --
    void PlaceFigure(uint8_t field, uint8_t code);
    void RebuildWhiteFigureLists();

    // -- Black figure moves (figure_move_scan.cpp) --
    uint8_t GenerateBlackFigureMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateBlackKingMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackPawnMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackKnightMoves(int file, int rank, TMove* out) const;
    uint8_t GenerateBlackBishopMoves(uint8_t field, TMove* out) const;
    uint8_t GenerateBlackRookMoves(uint8_t field, TMove* out) const;

    // -- Castling and en-passant rights (castling_rights.cpp) --
    // True when the 64 fields describe the position fully: no castling right is left and no
    // en-passant capture is open, so the registers may store and ask the position.
    bool HasNoCastlingOrEnPassantRights() const;
    bool CanWhitePawnCapture() const;
    bool AreWhitePawnsOnOneRookFile() const;
    bool IsFigureOnOpenLineToItsKing(uint8_t field, uint8_t target) const;

    // -- Mate judgement (mate_judgement.cpp) --
    // Black mated: 0 plain, 1 model, 2 ideal mate. Lifts figures and puts them back.
    uint8_t ClassifyMate();
    // 0 no mate with this material, 255 undecided, 1 a short mate test succeeded.
    uint8_t JudgeMateByMaterial();

    // -- All moves of one side (all_moves.cpp) --
    // White's moves: check replies in check, else every white figure's moves a1..h8.
    uint8_t GenerateAllWhiteMoves(TMove* out) const;
    uint8_t GenerateAllBlackMoves(TMove* out) const;
    // Black's legal moves: the same list through the legality filter.
    uint8_t GenerateLegalBlackMoves(TMove* out);

    // -- White figure moves (figure_move_scan.cpp; the checking moves in white_checking_moves.cpp) --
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
    // The king's steps off its line with the black king (onto fields without a white figure).
    uint8_t GenerateWhiteKingStepsOffBlackKingLine(int file, int rank, TMove* out) const;
    // The same steps, and castling when both kings stand on the first rank with nothing between them.
    uint8_t GenerateWhiteKingMovesOffBlackKingLine(int file, int rank, TMove* out) const;
    // Every white move that gives check, pseudo-legal as to White's own king (castling only when
    // legal). The list may be written beyond its count while it is built.
    uint8_t GenerateWhiteCheckingMoves(TMove* out) const;
    // The same checks in the order the mate by checks probes them: an en passant that may uncover
    // a check without looking behind the pawn, promotions toward file - 1 before file + 1, and a
    // queen's capture of the one black figure between it and the king before its other checks.
    uint8_t GenerateWhiteChecksForMateByChecks(TMove* out) const;
    // The same for the one white figure on the field (none for another field). bKingStepsOnly:
    // the king uncovers a check by its steps alone, not by castling along the first rank.
    // castlingRoot: the board castling rights are judged against (null: the search's root).
    uint8_t GenerateWhiteFigureCheckingMoves(uint8_t field, TMove* out, bool bKingStepsOnly = false,
                                             const TChessboard* castlingRoot = nullptr) const;

    // -- Legality filters, check replies and Black moves (legal_move_filters.cpp) --
    // Legal-move filters: drop in place what leaves the mover's king in check (and castlings
    // whose king or rook moved since the root); order kept, new count returned, entries behind
    // it untouched. At most MAX_MOVES moves.
    uint8_t RemoveIllegalBlackMoves(TMove* moves, uint8_t count);
    uint8_t RemoveIllegalWhiteMoves(TMove* moves, uint8_t count);
    uint8_t RemoveWhiteMovesOfPinnedFigures(TMove* moves, uint8_t count);
    bool DoesBlackEnPassantExposeKing(const TMove& move);
    bool DoesWhiteEnPassantExposeKing(const TMove& move);

    // -- Legality filters, check replies and Black moves (check_replies.cpp) --
    // Check replies: pseudo-legal answers built from the geometry of the check (the side to move
    // is in check). CanBlackAnswerCheck: false means mate. HasWhiteKingFlightField lifts the
    // white king for the test and puts it back.
    uint8_t GenerateWhiteCheckReplies(TMove* out) const;
    uint8_t GenerateBlackCheckReplies(TMove* out) const;
    // The same list without its first part, the king's steps (GenerateBlackKingMoves): a caller
    // that tries the steps first asks for the rest only when it needs it.
    uint8_t GenerateBlackCheckAnswersBesideKing(TMove* out) const;
    bool CanBlackAnswerCheck();
    bool HasWhiteKingFlightField();

    // -- Legality filters, check replies and Black moves (figures_moving_to_field.cpp) --
    // Figures of one side that can step onto an empty field without capturing (king aside, pins
    // not considered), as (file, rank) pairs; the count is returned.
    uint8_t ListBlackFiguresReachingField(int file, int rank, uint8_t* pairs) const;
    uint8_t ListWhiteFiguresReachingField(int file, int rank, uint8_t* pairs) const;
    // Walking from the field (exclusive) by the steps, the first figure met is a black rook or
    // queen / bishop or queen.
    bool IsBlackRookOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const;
    bool IsBlackBishopOrQueenFirstOnLine(int file, int rank, int fileStep, int rankStep) const;

    // -- Legality filters, check replies and Black moves (material_tests.cpp) --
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

    // -- Special pawn and king generators (special_move_generators.cpp) --
    // White in single check: the moves of the White pawn on (file, rank) that answer it (taking
    // the checker, stepping into a line check, en passant), pins respected; none in double
    // check. Promotions in the order queen, rook, bishop, knight. The twin leaves out the steps.
    uint8_t GenerateWhitePawnCheckReplies(int8_t file, int8_t rank, TMove* out) const;
    uint8_t GenerateWhitePawnCheckCaptures(int8_t file, int8_t rank, TMove* out) const;
    // The queen promotions of the White pawn on the field (7th rank): push, then the captures
    // toward the a- and h-side; pins and check respected. Count 0..3.
    uint8_t GenerateWhiteQueenPromotions(TMove* out, uint8_t field) const;
    // The black king or pawn stands between the White king and a black line figure: its moves
    // off that line (castling from e8 included for the king), legality not tested.
    uint8_t GenerateBlackKingDiscoveringMoves(int8_t file, int8_t rank, TMove* out) const;
    uint8_t GenerateBlackPawnDiscoveringMoves(int8_t file, int8_t rank, TMove* out) const;

    // -- Line history (problems/line_history.cpp) --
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

    // -- Defence description (defence_description.cpp) --
    // With no plies left: "Last move, no mate. " and, with the black king in check, Black's legal
    // answers; an empty text with plies left.
    void DescribeDefences(std::wstring& out);

    // -- Moves judged by the precalculated data (global_register/register_move_analysis.cpp) --
    // Every legal move of the side to move with its text, filed under its analysis key (see
    // TRegisterMoveAnalysis). reg: the register of the board's type when the caller holds it, or
    // null. 1 when every entry rests on exact data; 0 otherwise, and 0 at once (out untouched)
    // with fewer than 2 plies left.
    uint8_t AnalyseMovesWithGlobalRegister(TGlobalRegister* reg, TRegisterMoveAnalysis& out);

    // -- Threats (analysis/short_mates/threats.cpp) --
    // Threat probes for the result texts and the board notes; they work on position-stack
    // copies and leave the board as it is. White to move: the moves that mate in the fewest
    // plies up to min(maxPlies, plies left), under that length; how many were found.
    uint8_t FindWhiteMatingMoves(uint16_t maxPlies, TThreatMap& out);
    // Black to move, not in check: White's mating moves after a Black pass.
    uint8_t FindWhiteThreats(uint16_t plies, TThreatMap& out);
    // White to move: the threats after the White move (none when it is refused or mates).
    uint8_t FindThreatsAfterWhiteMove(const TMove& move, TThreatMap& out);

    // -- Black's defences of a shown position (solving/black_defences.cpp,
    //    solving/defence_classification.cpp, solving/position_solve.cpp) --
    // Black to move: exactly one Black move escapes White's short mates (out: that move).
    bool FindOnlyReplyAgainstFastMate(TMove& out);
    // Black to move: the move is made and the temporary register knows a mate after it.
    bool IsKnownMateAfterBlackMove(const TMove& move);
    // White to move: the first White move after which every Black reply is known by the
    // registers to be mated within n - 2 plies (n 0: the plies left); the empty move when none.
    void FindRegisterMatingMove(TMove& out, uint16_t n);
    // Black to move: 1 every reply is known to be mated within d plies (d 0: plies left - 1),
    // 0 some reply is known not to be, 255 undecided.
    uint8_t AreAllBlackRepliesRegisterMates(uint16_t d);
    // White to move: the White moves after which every Black reply is known to be mated within
    // plies left - 2 (without a list only the first); how many were found.
    uint8_t FindRegisterMateMoves(TMove* first, std::vector<TMove>* list);

    // -- Unique continuations (search/probes/unique_continuation.cpp) --
    // Black to move: some defence is answered by exactly one White solution, and so on to the
    // end of the line. White to move: the move is made and the same is asked after it.
    bool HasDefenceWithUniqueContinuation();
    bool HasUniqueContinuationAfterMove(const TMove& move);

    // ---- Making moves, trial moves and mate in one (board/) ----
    // -- Heuristic key (problems/heuristic_params.cpp) --
    // The key of the parameters the active special heuristics depend on; pure, the caller
    // stores it into m_nHeuristicParams.
    uint32_t ComputeHeuristicParams() const;
    // -- Heuristics snapshot (search/problem_bookkeeping.cpp) --
    // Applies the snapshot when it was taken on the problem's start position; true when it applied.
    bool ApplyHeuristicsSnapshot(const THeuristicsSnapshot& snapshot);

    // -- White make-move (make_white_move.cpp) --
    // Makes a White move on this board (a position-stack slot); false when it is refused,
    // leaving the slot half-made. Writes the en-passant mark into move.m_cValue. The interface
    // copy (bInterface) leaves out the search-only refusals.
    template <bool bInterface = false>
    bool MakeWhiteMove(TMove& move);
    // MakeWhiteMove of a board the caller knows to be a slot of its context, its plies left
    // between 1 and POSITION_STACK_SLOTS (a node's child): the guards on those are left out.
    // bQuietNode: the board is a copy of its previous board, the node, which plays no one-colour
    // mode, has White out of check, its run of reversible plies its own (its link is its
    // previous board) and its first White move made; the tests of those are left out too, and
    // so is the en-passant mark (0 for every move those copies make themselves, the quiet moves
    // and king steps): the caller reads no move it made this way. lineFields (the node's copy
    // only): WhiteFieldsOpeningKingLine of the node; a figure's move from another field leaves
    // the king's lines shut without a walk along them.
    template <bool bQuietNode = false>
    bool MakeWhiteMoveInSlot(TMove& move, uint64_t lineFields = ~0ull);
    // The fields of the White figures that a black slider pins to the White king (the first
    // figure on a line from the king, the slider next behind it); every field when a line
    // already stands open onto the king, none without a king or (by the counts) a black slider.
    // A move from any other field never opens a line onto the king.
    uint64_t WhiteFieldsOpeningKingLine() const;
    // The check state of the opponent's king after a move of the given side from 'from' to 'to';
    // bKingMoved when the caller knows the king moved (its field is not read then); movedCode,
    // when not -1, the code now on 'to' as the caller holds it. bLinesShut: the caller knows
    // that leaving 'from' opens no line of the moving side onto the king.
    template <bool bWhiteMoved, bool bLinesShut = false>
    void UpdateCheckStateAfterMove(uint8_t from, uint8_t to, bool bEnPassant, bool bKingMoved = false, int movedCode = -1);

    // The one White make-move routine behind MakeWhiteMove, TryMakeWhiteMove and
    // MakeWhiteMoveForVerification; nKind picks the steps a copy runs.
    template <int nKind>
    bool MakeWhiteMoveSteps(TMove& move, uint64_t lineFields = ~0ull);
    // The lean White move of the mate probes: mechanics, legality and the black king's check
    // state, nothing for the search (no register probe, heuristics or repetition entry). Only
    // on a fresh copy in a stack slot; false leaves the copy half-made.
    template <bool bInterface = false>
    bool TryMakeWhiteMove(TMove& move);
    // White's moves of a position under verification of precalculated data: no heuristic bits,
    // no register probe; the hopeless-material refusal stays.
    bool MakeWhiteMoveForVerification(TMove& move);
    // MakeWhiteMove without its own copy for quiet moves: the slow way that copy is held against.
    bool MakeWhiteMoveInFull(TMove& move);
    // The one Black make-move routine behind MakeBlackMove, MakeBlackMoveOfVariant and
    // MakeBlackMoveForVerification.
    template <bool bSkipLegality, int nKind>
    int8_t MakeBlackMoveSteps(TMove& move);
    // Black's moves of a stored variant: no verdicts, no register probe, never -1.
    int8_t MakeBlackMoveOfVariant(TMove& move, bool bSkipLegality);
    // MakeBlackMove without its own copy for quiet moves: the slow way that copy is held against.
    int8_t MakeBlackMoveInFull(TMove& move, bool bSkipLegality);
    // Black's replies under verification of precalculated data: legality always tested, the
    // material verdicts at every depth, no heuristic bookkeeping.
    int8_t MakeBlackMoveForVerification(TMove& move, bool bSkipLegality);

    // -- Trial moves (trial_moves.cpp) --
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

    // -- Mate in one (mate_in_one.cpp) --
    // White to move: does White mate at once? No move list is built and the board is the same
    // afterwards. FindWhiteMateInOne is the user interface's copy. SearchWhiteMateInOne also
    // gives the first mating move of its scan (castling as the king's step) when asked.
    bool HasWhiteMateInOne();
    bool FindWhiteMateInOne();
    template <bool bInterface>
    bool SearchWhiteMateInOne(TMove* matingMove = nullptr);
    // The given White move mates, or (with more than one ply left) checks so that the checker
    // cannot be taken, or checks doubly, and every Black reply allows a mate in one.
    bool IsWhiteMoveMate(int fromFile, int fromRank, int toFile, int toRank);
    bool IsWhiteMoveMate(uint8_t from, uint8_t to);
    bool IsWhiteMoveMate(uint8_t from, uint8_t to, uint8_t promotion);
    bool IsWhiteMoveMate(uint8_t kingTarget); // castling from e1
    // The probes of FindMatingMoveOrForcedCheck, each move made with the full make-move on a
    // copy in the position stack. TryWhiteMoveMates: the move checks and Black has no answer.
    // TryWhiteMoveMatesOrForces: that, or, more than one ply left, every Black reply to the
    // check allows a mate in one; the one-field form is castling from e1 to that field.
    bool TryWhiteMoveMates(int fromFile, int fromRank, int toFile, int toRank);
    bool TryWhiteMoveMatesOrForces(uint8_t from, uint8_t to);
    bool TryWhiteMoveMatesOrForces(uint8_t from, uint8_t to, uint8_t promotion);
    bool TryWhiteMoveMatesOrForces(uint8_t kingTarget);
    // Mate in two by trying every White move and every Black reply; plies left capped at 3.
    bool HasWhiteMateInTwoExhaustive();

    // -- Black king flights and make-move variants (black_king_flights.cpp) --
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

    // -- Black make-move and its verdicts (make_black_move.cpp) --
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

    // ---- Text, FEN and position services (board/, problems/, solving/) ----
    // -- Field, figure and move text (text.cpp, problems/fen.cpp) --
    void FormatLastMove(char* buffer) const;
    std::pair<TMove, std::string> GetLastMoveWithText() const;
    // FEN (problems/fen.h): the placement alone or the six fields; buffer of FEN_BUFFER_SIZE.
    void WriteFEN(char* buffer, bool bPlacementOnly, uint16_t moveNumber) const;
    void GetFEN(std::string& out, bool bPlacementOnly) const;
    // Takes the placement only; false (board unchanged) for a bad text or an invalid position.
    bool ReadFEN(const char* text, bool& bCastlingDenied, bool& bEnPassantGiven);
    // A position id text (problems/problem_text.cpp): the 64 fields only, not recounted; false,
    // board unchanged, for a text that is no id.
    bool ReadPositionIdText(const char* text);
    // How many changes turn the board's placement into the FEN placement (problems/
    // position_distance.cpp); with bWithTransforms a shift by one or two files or one rank costs
    // only the figures pushed off the board, a left-right mirror image costs 1.
    uint8_t GetPositionDistance(const char* placement, bool bWithTransforms) const;

    // -- Move text and position services (move_text.cpp) --
    // A long move text of the side to move checked against the position; returns &out. Throws
    // ChessException ("Empty string", "Improper move description", "Short notation not
    // supported.", "Illegal move") or passes on those of String2Move. The board is not changed.
    TMove* String2LegalMove(TMove& out, const char* text, int unused);
    // m_LastMove in short notation judged on m_pPrevious ("" without one); out holds 8 or more.
    void FormatLastMoveShort(char* out) const;
    // The other figures that could have made the last move (for the disambiguation).
    uint8_t ListAlternativeMovers(TSmallFieldSet& out) const;

    // -- Move text and position services (play_moves.cpp) --
    // The long form of a short-notation move ("Nf3" -> "Ng1-f3"); "" when the text is no short
    // notation or names no field. Passes on the narrow-text errors of FindPosFrom and
    // FigureLetterToType.
    std::string ExpandShortMove(const char* text) const;
    // A legal move of the side to move (made on a stack copy; the board is not changed).
    bool IsMoveLegal(const TMove& move) const;
    // A stored variant move still fits this position (figure, move shape, path and pins;
    // problems/stored_move_validity.cpp).
    bool IsStoredMoveValid(const struct TVariantMove& move) const;

    // -- Move text and position services (problems/position_services.cpp) --
    // Writes the initial position's ranks 1, 2, 7, 8, the king fields and the check states;
    // nothing else (callers recount).
    void SetStandardInitialPosition();
    // 0 not mated, 1 mated; with bClassify a mate of Black is 2 (model) or 3 (ideal).
    uint8_t IsCheckmate(bool bClassify);
    // The side to move: 0 not in check, 1 check, 2 double check.
    uint8_t GetCheckState() const;
    // Mirrors files a-h; true when no castling can be affected. Throws what RecountAndValidate
    // throws.
    bool MirrorLeftRight();
    // The derived members are in range (both kings on the board, counts, check states).
    bool IsRecordConsistent() const;
    // The black move is made and the problem's temporary register knows the position as mate.
    bool IsBlackMoveKnownMate(const TMove& move) const;
    int16_t LimitSchedulerLevels(int16_t levels) const;
    // The special heuristics of the main search, outside any quicker-mate look-up.
    uint32_t GetMainSearchSpecialHeuristics() const;
    // Black, to move, is not in check and has no legal move.
    bool IsBlackStalemated();

    // -- Program log (solving/program_log.cpp) --
    // The solve result of this position to the program log: its placement, " #" and the moves
    // left, " (AllSolutions) " for an all-solutions solve, ": " and the format with the text.
    void LogSolveResult(const char* resultFormat, const char* text, bool bAllSolutions) const;

    // -- Console progress line (solving/console_texts.cpp) --
    // "Pass 1SH:204h,TR:12(10), 5. Qg1-g2, Ka8-b8, 0.0% 1234" and blanks up to a carriage
    // return, for this board: the line to it, its counts; out has room for at least 2048 bytes.
    void FormatProgressLine(char* out) const;

    // ---- Register use (global_register/, temporary_register/, board/) ----
    // -- Position type and register key (global_register/position_type.cpp) --
    // The standard position-type name of the material: all men, kings implied.
    std::string GetPositionType() const;
    // The key the global register keeps this board's data under (0: none). Boards with more
    // than five men get the odd key of a custom type (fixed receives its fixed fields, second
    // the fixed black pawns that enter the key) when they qualify; both stay empty otherwise.
    uint64_t GetRegisterKey(TFieldSet& fixed, TFieldSet& second) const;
    // -- Custom position types with fixed fields (global_register/custom_position_type.cpp) --
    // The custom key of the board for these lists; 0 when more than 7 men would stay movable.
    // Keys are distinct per custom type name within the run.
    uint64_t GetCustomRegisterKey(const TFieldSet& fixed, const TFieldSet& second) const;
    // One figure kind's share of the custom key.
    void AppendCustomKeyFigures(uint8_t code, uint64_t& key, const TFieldSet& fixed, const TFieldSet& second) const;
    // The rank (0..7) a movable black pawn on field may have started from; the start field is
    // added to claimed.
    uint8_t GetBlackPawnStartRank(uint8_t field, const TFieldSet& fixed, TFieldSet& claimed) const;
    // The custom type name: movable letters, movable black pawns with their start fields
    // (unless bWithoutPawnRanks), then "+" groups of the men on fixed fields.
    std::string GetCustomPositionType(const TFieldSet& fixed, bool bWithoutPawnRanks) const;
    // Appends "+" + letter + the fields of the men with this code on fixed fields (nothing when
    // there are none).
    void AppendFixedFigures(std::string& name, uint8_t code, char letter, const TFieldSet& fixed) const;

    // The material key of the global register: 0 with more than 5 men besides the kings.
    uint64_t GetMaterialSignature() const;

    // -- Verification of precalculated data (global_register/precalc_verification.cpp) --
    // White to move: the mate length in plies recomputed from the stored answers one White
    // move and one Black reply deeper (0: no mate found); reg answers for this board's
    // material, other materials are taken from the container.
    int16_t ComputeMateFromSuccessors(TGlobalRegister* reg);
    // The same over White's en-passant captures alone.
    int16_t ComputeMateByEnPassant(TGlobalRegister* reg);
    // White to move, for a material without data: 0 when White cannot mate with it, -1 when
    // the material is not one it knows.
    int8_t ClassifyMatingMaterial() const;

    // -- The temporary register's hash (temporary_register/temporary_register.cpp) --
    // The temporary register's hash of the 64 fields.
    static uint32_t CalculateHash(const TChessboard& board);

    // -- Global register probe (global_register/global_register_probe.cpp) --
    // After a change of material: whether the new material's precalculated data can be probed
    // cheaply at this node (m_shNodeFlags 0x800).
    template <bool bWhiteMoved>
    void ProbeGlobalRegisterAfterMaterialChange();
    // Too few plies left for even loaded data to pay: 2 at most, or 4 at most without a white queen.
    bool IsShortOfPliesForGlobalRegister() const
    {
        return m_shPliesLeft < 3 || (m_shPliesLeft < 5 && m_cFigureCounts[COUNT_WHITE_QUEENS] == 0);
    }
    // The same rule for a node as it stands (the roots of a pass, the candidate evaluation): the
    // search form, or the form of a running quicker-mate look-up. True when the flag ends set.
    bool UpdateGlobalRegisterFlag(bool bQuickerMateVariant);
    template <bool bQuickerMate, bool bQueenLiftTest>
    bool ApplyGlobalRegisterRule();

    // ---- Searches started from below (search/) ----
    // The members defined in search/ that the floors below the searches (the position analysis,
    // the heuristics, the candidate evaluation, the filters and what lies under them) call: they
    // may call no other member of search/, as .ci/door_check.py checks.
    // -- Moves logger (moves_logger.cpp) --
    // With bWithText this board is the position after the move (its last move); without, the
    // position before it and move gives the move. Nothing is written while the context may not
    // log or a quicker-mate probe or heuristic test runs.
    void LogMove(const TMove* move, bool bWithText) const;

    // -- Near-leaf searches (node/near_leaves.cpp) --
    // White to move: FindMate with the plies left clamped to nine; the plies are put back.
    bool FindMateWithinNinePlies();

    // -- Small mate searches with register (small/small_mate_searches.cpp) --
    // White to move: mate in two (one with a single ply left)? Exhaustive, no polling, no
    // heuristics of its own; the verdict goes into the temporary register where a search may
    // store (never while the thread is asked to stop or pause out, never an en-passant
    // position). On true the first move is in the context's m_MatingMove.
    bool HasWhiteMateInTwoWithRegister();

    // -- Short mate searches of the heuristic doubt test (small/heuristic_test_mates.cpp) --
    // White to move: 1 mate in two, 2 mate in two but for quiet replies that keep the blocked
    // figure m_cBlockedFigureSlot held, 0 neither (stored as no mate within 3 plies).
    int8_t FindShortMateForHeuristicTest();
    // The register-aware probes of the blocked-figure chains: a mate within 3 plies known to the
    // temporary register answers 1 at once; else the mate in two by a single-reply check, or the
    // mate in three (1 mate, 0 none).
    bool FindSingleReplyCheckMateForHeuristicTest();
    uint8_t FindMateInThreeForHeuristicTest();

    // -- Task preparation (passes/task_preparation.cpp) --
    // Kings among the figures.
    void CountFiguresAndPawns(uint8_t& figures, uint8_t& pawns, uint8_t& whiteFigures, uint8_t& whitePawns) const;

    // -- Quick mate probe (probes/quick_mate_probe.cpp) --
    // The quick mate probe: White to move, can White force mate within plies? 1 mate (move
    // written when found by search), 0 none, or the temporary register's answer byte; every
    // value below 1 means no mate.
    int8_t ProbeMateWhiteNode(uint16_t plies, TMove& move);

    // -- Quick refutation probe (probes/quick_refutation_probe.cpp) --
    // White to move after a Black reply: 0 nothing proven, 1 Black escapes, 2 no mate, 3 cut short.
    uint8_t ProbeQuickMateAtNode();
    // The probe search at firstPlies, firstPlies + 2, ... lastPlies; the first nonzero answer.
    uint8_t SearchMateByDeepening(uint16_t firstPlies, uint16_t lastPlies, bool bSkipIfMateInOne);

    // -- Follow-up capture (probes/follow_up_capture.cpp) --
    // White to move after a Black move, at most maxMen men on the board and more than one ply
    // left: some White capture on the field the Black move went to (in check by another figure
    // only the king's; pinned capturers left out; each promotion of a pawn) is answered by a
    // forced mate in every defence.
    bool HasFollowUpMoveOfLastMovedFigure(uint8_t maxMen);

    // -- Queen-check sub-search (probes/queen_check_subsearch.cpp) --
    // As IsQueenCheckTwiceHeuristicUseful (0: SH_DONTLETBLACKQUEENCHECKTWICE is not worth keeping,
    // 1: keep it), in the signed form the selection reads.
    int8_t TestBlackQueenCheckTwice();

    // -- King march and the forced-mate probe (probes/king_march_and_forced_mate_probe.cpp) --
    // A black pawn of the 2nd rank can advance or capture to promote.
    bool HasBlackPawnAboutToPromote() const;
    // White to move: the white king can walk up to the black king while Black only waits.
    bool IsWhiteKingMarchPossible(bool bRequireBlockedFigures);
    // The march becomes possible along lines in which Black has a single reply.
    bool CanReachWhiteKingMarchPosition(uint8_t depth);
    // A depth-limited mate search over the candidate moves only (depth in White moves); the
    // board is the same after the outer call.
    bool ProbeForcedMateWithCandidates(uint16_t depth, bool bTop);

    // -- Mate probes of five and seven plies (probes/mate_probes_5_7.cpp) --
    // White to move: mate within 7 plies against the replies the basic reply filter keeps, with
    // the temporary register asked and fed under the plies key 7; with fewer plies left it
    // shrinks to the shorter tests (1 ply: exactly HasWhiteMateInOne).
    bool ProbeMateFrom7Plies();
    // Black to move: every reply allows a mate in one, in two, or within 5 plies.
    bool DoAllBlackRepliesAllowShortMate();

    // -- Queen manoeuvre (probes/queen_manoeuvre.cpp) --
    // Queen manoeuvres: can White, moving only its queen, force this board's 64 fields into the
    // target's within the budget of plies (odd: White to move), or win the black queen safely,
    // or leave Black without a move? The strategy goes into the tree; failed branches are
    // erased. With the pass allowed White may also lose a tempo (a pass entry, from = to = 0).
    // Black answers with king moves only.
    bool CanReachTargetPosition(uint8_t budget, std::vector<TMoveEntry>& tree, const TChessboard& target,
                                uint8_t bAllowPass);

    // -- Single queen mate fields (probes/single_queen_mate_fields.cpp) --
    // The single-queen mate fields, packed: up to four fields, the first in the highest byte
    // used, 255 above it when fewer than four; 255 alone means none.
    uint32_t PackFirstFieldsPassingTest();

    // ---- Search nodes, task preparation and thread numbering (search/) ----
    // -- Thread numbering (threads/thread_numbering.cpp) --
    // Thread numbering of the multithreading levels. Numbers are computed in 64 bits: a fan-out
    // whose numbers would not fit the 32-bit thread number does not split, so no two live
    // threads share a number.
    int64_t GetFirstThreadOfNextLevel() const;
    bool IsThreadOfNextLevel(int32_t thread) const;
    // The number of workers a fan-out at this node starts at most (before the move count and
    // the 64-worker cap).
    uint32_t GetFanOutWidth() const;

    // -- Mate search node tests (node/node_tests.cpp) --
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

    // -- Moves logger (moves_logger.cpp; LogMove is among the searches started from below) --
    // Nothing is written while the context may not log or a quicker-mate probe or heuristic
    // test runs.
    void LogText(const char* text) const;
    void LogResult(int8_t code) const;

    // -- Task preparation (passes/task_preparation.cpp) --
    // Makes the board the root of a task of the given plies; throws ChessException for a
    // position that cannot be such a task.
    void PrepareTask(uint16_t plies, bool bResetHeuristics, const TChessboard* materialBoard);
    uint8_t GetZugzwangTriangleQueenMoves(TMove out[2]);

    // -- Heuristic pre-checks of a White move (node/heuristic_prechecks.cpp) --
    // On the position after the move (its previous board is the position before): true
    // rejects the move under the active special heuristics.
    // reason (may be null) receives the SH bit of the rejecting test. Neither rejects nor
    // writes the board unless its bits hold one of SH_MOVED_FIGURE_TESTS or the previous
    // board's last move carries PROMOTION_FLAG_SORT_INDICATION.
    bool FailsHeuristicPreChecks(uint32_t* reason = nullptr);
    // Helpers of the tests.
    // The black figure pinned to its king first met from the field toward the king's file, or 0.
    uint8_t FindBlackFigureOnRankTowardBlackKing(uint8_t field) const;
    bool CanWhitePawnAdvanceToLastRank();

    // -- FindForcedMate node predicates (ffm/ffm_node_predicates.cpp) --
    // White to move. Is this position, apart from the one black pawn White has taken (and
    // nothing else taken), the root of the line or the position after its first, second or
    // third full move? The FindForcedMate nodes widen their kind on it.
    bool IsRootPositionApartFromCaptureField() const;
    // Unblocked black queens, rooks, bishops and knights on b2-g7.
    uint8_t CountUnguardedBlockedFigures() const;
    // After a White move: it took a black officer and Black has none left, or all are shut in.
    bool IsCaptureLeavingBlackBlocked();
    // Black has a queen, rook, bishop or knight with a move (pins aside).
    bool CanBlackOfficerMove();
    // White to move with more than 10 plies left: a rook or queen move onto a file or rank next
    // to the black king that threatens mate, after which every Black reply loses to a mate
    // within 9 plies.
    bool HasRookOrQueenMoveNextToBlackKing();

    // -- Single-queen mate field search (small/single_queen_mate.cpp) --
    // White to move, under SH_SINGLEQUEENMATE: does White mate on the mating field the context
    // names? 1 mate (at the root the mating moves are in the context's m_vUniqueMoves), 0 no
    // mate (also after a stop), -1 doubtful. The root instance examines only the root moves
    // whose index modulo the threads per level is the thread's number.
    int8_t SearchSingleQueenMateField(uint8_t fieldIndex);
    int8_t SearchSingleQueenMateFieldInner(uint8_t fieldIndex);

    // -- Quicker-mate probe helpers (node/quicker_mate_bounded.cpp) --
    // The quicker-mate probe's helpers. The field between two kings in opposition, else 0.
    uint8_t GetFieldBetweenKingsInOpposition() const;
    // The White move, then every legal Black reply answered by a mate within 13 plies.
    bool DoesWhiteMoveForceQuickerMate(TMove move);
    bool CanWhiteKingTakeOppositionWithQuickerMate();
    uint8_t CollectWhiteQuickerMateCandidates(int unused, TMove* out);
    // Safe White captures on the field that threaten mate in two, appended when not listed.
    uint8_t AppendWhiteCapturesThreateningMate(uint8_t field, uint8_t count, TMove* list);

    // -- Root-move map and the single-queen mate fields (passes/move_map_ordering.cpp) --
    // The reply moves a figure the problem's move map marks for White's move before it.
    bool IsReplyListedForPreviousMove() const;
    // More than 13 plies left: the moves toward the positions of the move map, in identity
    // order; 0 otherwise.
    uint8_t CollectMoveMapMoves(TMove* out);
    // Under SH_SINGLEQUEENMATE without a global-register hit: one search per mating field; a mate
    // found adds its moves to the solutions, leaves SH_SINGLEQUEENMATE alone on and gives true.
    // Otherwise SH_SINGLEQUEENMATE is dropped and the answer is false.
    bool SolveBySingleQueenMateFields(TUniqueMoveVector<TMove>& solutions);

    // -- Small mate searches with register (small/small_mate_searches.cpp) --
    // Exhaustive, no polling, no heuristics of their own; the White searches keep their verdict
    // in the temporary register where a search may store (never while the thread is asked to
    // stop or pause out, never an en-passant position).
    // Black to move: 1 every legal reply leads to a mate within the budget (0: plies left - 1)
    // that the registers or a mate in two prove, also a mate on the board; 0 a reply is known
    // not to, or stalemate; -1 undecided.
    int8_t IsMateKnownAfterEveryBlackReply(uint16_t budget);
    // As HasWhiteMateInTwoWithRegister; a reply not mated in one may also be met by a check that
    // leaves Black at most two replies, each mated in one.
    bool HasWhiteMateInTwoOrThreeByCheckWithRegister();

    // -- Short mate searches of the heuristic doubt test (small/heuristic_test_mates.cpp) --
    // White's moves that leave Black a single reply (not a capture, no king step but into a
    // corner), judged as by FindShortMateForHeuristicTest; stores nothing.
    int8_t FindShortMateForHeuristicTestSingleReply();
    // As FindShortMateForHeuristicTest; a reply not mated in one may also be met by a check
    // that leaves at most two replies, each mated in one.
    int8_t FindShortMateForHeuristicTestWithCheck();
    // After a Black move: the listed blocked figure k has been let go.
    bool IsBlockedFigureReleased(uint8_t k);
    // Another listed blocked figure near k, of more (NearStronger) or at least the same value,
    // was let go by the last move.
    bool IsBlockedFigureReleasedNearStronger(uint8_t k) const;
    bool IsBlockedFigureReleasedNearEqualOrStronger(uint8_t k) const;
    // After a Black move, at most seven men: White takes the figure that moved and every Black
    // reply then is a known mate.
    bool CanRecaptureIntoKnownMate(int unused = 0);

    // -- Move routines of the per-field mini searches (small/mini_search_moves.cpp) --
    // Black to move: a move other than the given one (from * 256 + to) escapes a mate in one
    // or two.
    bool HasBlackEscapeOtherThanMove(int move);
    // White to move: mate in one or a queen promotion that Black cannot take.
    bool HasWhiteMateInOneOrSafeQueenPromotion();
    // White to move: that, or a move after which every Black reply allows it.
    bool HasWhiteMateInTwoOrSafeQueenPromotion();

    // ---- Probes that start a search (search/probes/) ----
    // -- Quick mate probe (quick_mate_probe.cpp) --
    // The Black twin of the quick mate probe ProbeMateWhiteNode: every reply is mated within
    // plies - 1.
    bool ProbeMateBlackNode(uint16_t plies);
    // Stores a probe result (1 mate within plies, -1 none found) when the node may be stored.
    void StoreProbeResultInRegister(uint16_t plies, int8_t result);

    // -- Quick refutation probe (quick_refutation_probe.cpp) --
    // Scores White's moves for the probe search (checks, mate threats first, refused last),
    // sorts them and returns the number of legal ones.
    uint8_t OrderProbeWhiteMoves(uint8_t count, TMove* list);

    // -- Queen-check sub-search (queen_check_subsearch.cpp) --
    // 0: SH_DONTLETBLACKQUEENCHECKTWICE is not worth keeping, 1: keep it.
    uint8_t IsQueenCheckTwiceHeuristicUseful();
    // White mates within the plies left with the black king held and repeated black queen
    // checks dismissed; results go to the problem's (exchanged) temporary register.
    bool SearchMateDismissingQueenChecks();

    // -- White king march and the forced-mate probe (king_march_and_forced_mate_probe.cpp) --
    // The inner step of ProbeForcedMateWithCandidates.
    bool ProbeForcedMateStep(uint16_t depth);

    // -- Queen against interposed rook (queen_versus_rook.cpp) --
    // The white queen on the field for the test: a neighbour field of the black king stays free.
    bool HasBlackKingFlightWithWhiteQueenOn(uint8_t field);
    // The check fields across the queen's diagonal to the black king; the record is returned.
    struct TQueenRookTriangle* GetCheckFieldsAcrossDiagonal(struct TQueenRookTriangle& rec, uint8_t queen);
    // After the move, the first Black reply that leaves the pattern is mated within 13 plies.
    bool DoesWhiteMoveMateFirstOpenReply(const TMove& move);

    // -- Mate probes of five and seven plies (mate_probes_5_7.cpp) --
    // White to move: mate within 5 plies against the replies the basic reply filter keeps, with
    // the temporary register asked and fed under the plies key 5; with fewer plies left it
    // shrinks to the shorter tests (1 ply: exactly HasWhiteMateInOne). ProbeMateFrom7Plies is
    // its seven-ply form.
    bool ProbeMateFrom5Plies();
    // Black in check: only king moves answer it, and each toward the edge or mated within 7 plies.
    bool AreBlackKingEscapesMated();

    // -- Reaching a target position (target_position.cpp) --
    // A White pawn on (pawnFile, pawnRank) can come to attack the target field.
    bool CanWhitePawnReachAttackOnField(int pawnFile, int pawnRank, uint8_t target) const;
    // The White (Black) knights, bishops, rooks and queens the target has and this board lacks,
    // or 0 with the figures standing off their target fields in out (tolerated pawns left out).
    uint8_t ListWhiteFiguresOffTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns,
                                              TSmallFieldSet& out) const;
    uint8_t ListBlackFiguresOffTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns,
                                              TSmallFieldSet& out) const;
    // The fields equal the target's up to tolerated pawn differences: those on the pawn set's
    // fields, or (empty set) three or more king steps from the black king.
    bool MatchesTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns) const;
    // Orders the moves: target reached, safe checks, safe moves, unsafe checks, unsafe moves,
    // refused ones.
    void OrderWhiteMovesTowardTarget(TMove* moves, uint8_t count, const TChessboard& target, const TSmallFieldSet& pawns);
    // White forces the target (or a mate; a stalemate never counts) within the plies against every
    // Black defence; plies odd for White to move, never more than the plies left.
    bool CanReachTargetPositionInPlies(uint16_t plies, const TChessboard& target, const TSmallFieldSet& pawns,
                                       bool bAllWhiteMoves, bool bAllowQuickerMate);
    // A White move toward the target (at once, or forced within 2, else 4 plies) joins the set.
    bool FindWhiteMoveTowardTargetPosition(const TChessboard& target, const TSmallFieldSet& pawns,
                                           std::set<TMove, MoveIdentityLess>& moves);

    // -- Single queen mate fields (single_queen_mate_fields.cpp) --
    // Single-queen mate fields, packed as PackFirstFieldsPassingTest packs them.
    bool IsSingleQueenMateField(int file, int rank) const;
    bool IsAnyPackedFieldFarFromWhiteKing(uint32_t packed) const;
    // The Black node of the field search: 1 every reply is mated, 0 a refutation (or stalemate),
    // -1 the king cannot reach the field in time, or the White node's result below 1.
    int8_t TestSingleQueenMateFields(uint8_t fieldIndex);
    // The replies farthest from the mate field first; the number of legal ones, -1 to give up.
    int32_t OrderBlackRepliesForSingleQueenMate(uint8_t count, TMove* replies, uint8_t mateField);
    // White's moves ordered toward the mate field; true when the black king stands on it and
    // White mates in one.
    bool OrderWhiteMovesForSingleQueenMate(uint8_t count, TMove* moves, uint8_t mateField);
    bool AreAllBlackPawnsBlocked() const;

    // -- Sea snake mate probes (sea_snake_mate_probes.cpp) --
    // White's (legal) moves after which every black reply allows a quick mate (the quicker-mate
    // form: LookForQuickerMateBounded), except the pendulum swinging back without a repetition
    // within the stipulation and a return to the last from-field that leaves Black no escape.
    uint8_t ListWhiteMovesMetByQuickMate(TMove* out);
    uint8_t ListWhiteMovesMetByQuickerMate(TMove* out);
    // White mates within seven plies (fewer plies left: the near-leaf search); the mating move
    // goes to the context's m_FoundMove, and the answer into the temporary register.
    bool FindWhiteQuickMateRegistered();
    // The white king may step onto the field; false while black pawns attack it, with `out`
    // telling whether taking those pawns away would make it safe.
    bool IsFieldSafeForWhiteKing(int file, int rank, const TSeaSnakeRecord& record, TSmallFieldSet& scratch, bool* out);

    // -- Queen triangle probe (queen_triangle_probe.cpp) --
    // White to move with many plies left: the queen-triangle zugzwang probe; true when its
    // searches mate, the key move in *key when given.
    bool ProbeQueenTriangleZugzwang(TMove* key);

    // White to move: the first White move after which the global-register defence step proves
    // mate within the plies left (the register conditions of the short mate tests must hold);
    // the zero move when there is none. Also written to out.
    TMove FindWhiteMoveToRegisteredMate(TMove& out);

    // -- Queen manoeuvre (queen_manoeuvre.cpp) --
    // The queen manoeuvre of CanReachTargetPosition, with every Black move as an answer.
    bool CanReachTargetPositionWithQueen(uint8_t plies, std::vector<TMoveEntry>& tree, const TChessboard& target,
                                         bool bTryPass);

    // -- Sea snake moves (sea_snake_moves.cpp) --
    // The sea-snake move generator: White's short list of the pattern (out->m_cMoveCount moves
    // in `out`), or the node settled as mate (out->m_bSettled), or the heuristic switched off on
    // this board and the ordinary list returned.
    TSeaSnakeResult* GenerateSeaSnakeWhiteMoves(TSeaSnakeResult* result, TMove* out);

    // ---- Kings: boxes, zones, flights and routes (analysis/king/) ----
    // -- Black king box tests (king_box.cpp) --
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
    bool HasBlackKingFlightFieldFrom(int file, int rank);
    bool HasBlackKingMoreFlightFieldsThan(uint8_t n) const;

    // -- Black king flight fields (king_flight_tests.cpp) --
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

    // -- King zone tests (king_zone_tests.cpp) --
    bool IsQueenAndPawnCornerMatePattern() const;

    uint16_t GetBlackKingZonePressure();
    uint8_t GetBlackKingEdgeSide() const;

    // Black king surroundings.
    bool IsBlackKingWalledIn() const;
    bool HasFewBlackFiguresAroundBlackKing() const;
    // 0 rank 1, 1 file a, 2 rank 8, 3 file h (on the edge or the line next to it); 255 none.
    bool IsEdgeFieldGuardedOnlyByBlackKnight(uint8_t field) const;
    uint8_t CountWhiteKingMovesToOpposition();
    void SpreadWhiteKingApproachMap(int8_t map[64], TFieldSet& frontier);
    bool CanWhiteFigureReachSupportedFieldNextToBlackKing(uint8_t field);

    // Heavy-figure approaches, safe White moves and held fields.
    uint8_t CountWhiteHeavyFigureApproaches() const;
    uint8_t CollectWhiteMovesWithSafeFigure(TMove* out);
    bool IsFieldHeldAgainstWhite(int file, int rank, int otherFile, int otherRank, uint8_t& bSingleAttacker,
                                 TSmallFieldSet& capturers);

    // Forcing White moves and threat counts.
    uint8_t CountSafeWhiteMoves(uint8_t unused);
    uint8_t CountSafeThreatMoves(uint8_t count, TMove* list);

    // White's moves that keep the moved figure and repeat no position of the line (king steps
    // only when they uncover a line figure); with Black to move after a Black pass.
    uint8_t CollectSafeWhiteMoves(TMove* out);

    // -- King zones (king_zones.cpp) --
    uint8_t CountWhiteFiguresNearBlackKing(uint8_t radius) const;

    uint8_t CountBlackFiguresNearBlackKing() const;
    uint8_t CountWhiteKingUnattackedNeighbourFields() const;
    uint8_t CountBlackPawnsOnSecondRank() const;
    uint8_t ListBlackFiguresDefendingBlackKingZone(TSmallFieldSet& out) const;

    bool HasWhiteKingUnattackedNeighbourField() const;

    // Plain white pawns two ranks below to one above the black king (never ranks 1 and 8).
    uint8_t CountWhitePawnsInBlackKingBox() const;
    // Distinct white figures that legally take on a neighbour field of the black king; the
    // white king counts within two fields ("Controlling"), pawns only with "Pieces".
    uint8_t CountWhiteFiguresControllingBlackKingZone() const;
    uint8_t CountWhitePiecesControllingBlackKingZone() const;
    uint8_t CountWhiteFiguresAttackingBlackKingZone() const;
    // Adds the black defenders of the zone to the set (not cleared first); its count returned.
    uint8_t ListBlackPiecesDefendingBlackKingZone(TSmallFieldSet& set) const;
    // The same with the white king lifted off its field.
    bool HasWhiteKingFlightFieldByDirections();
    // The figure on the field acts on the black king's zone.
    bool IsWhiteFigureNearBlackKing(int file, int rank) const;
    bool IsBlackFigureNearBlackKing(int file, int rank) const;
    // 2: on the king's rank within a file of it; 1: a rook move from the field reaches the zone
    // over empty fields; 0 otherwise.
    uint8_t GetRookLineReachOfBlackKingZone(uint8_t field) const;
    bool DoesWhiteRookCoverLineNextToBlackKing() const;
    uint8_t CountUnblockableBlackFigures() const;
    bool DoBlackPawnsGuardCentre() const;
    // White (after a Black pass when Black is to move and not in check) has a move onto a field
    // Black does not attack; a king step only when it uncovers a line onto the black king.
    bool HasWhiteMoveToFieldNotAttackedByBlack();
    // Neighbour fields of the centre that stay open against White's control.
    uint8_t CountOpenNeighbourFieldsQueenRule(uint8_t centre);
    uint8_t CountOpenNeighbourFieldsRookRule(uint8_t centre);

    // -- Controlled-field sets (controlled_fields.cpp) --
    // Appends the fields the figure on the field controls, pins toward its own king taken into
    // account (a pinned knight controls nothing); a full set takes no more fields.
    void AddFieldsControlledByFigure(uint8_t field, TSmallFieldSet& set) const;

    // -- King routes (king_routes.cpp) --
    // The shortest king walk from one field to another over the map (0 closed, -1 only past the
    // guarding black pawns, else open): its length in fields into route[0..], or `best` when no
    // shorter one exists (255: none, also after a stop). depth: the from field's place in route.
    uint8_t FindKingRoute(int fromFile, int fromRank, int toFile, int toRank, const int8_t* map, uint8_t* route,
                          uint8_t depth, const TKingStepMap* stepMap, uint8_t best) const;
    // The steps of the shortest White king route between the fields over the fields whose map
    // byte is nonzero (FindKingRoute, bounded by the plies left); 255 none or stopped.
    uint8_t GetWhiteKingRouteLength(int fromFile, int fromRank, int toFile, int toRank, const uint8_t* map) const;

    // -- King-step distances and path costs (king_step_costs.cpp) --
    // King steps from the field to the centre (c3-f6) over empty fields White does not attack;
    // 64 unreachable. attack: 255 = not yet known, else the attack answer; memo: negative = not
    // yet known (callers fill it with 0xFF). The black king is off the board while they run.
    uint8_t CountKingStepsToCentre(uint8_t field, uint8_t* attack, int8_t* memo, uint8_t depth) const;
    // The same; a field of depth 1 may also be or step onto a White figure.
    uint8_t CountKingStepsToCentreWithCapture(uint8_t field, uint8_t* attack, int8_t* memo, uint8_t depth) const;
    // The obstacles between the black king's surroundings and the field, 0 within two steps.
    uint8_t GetLineCostFromBlackKing(int file, int rank) const;
    // The obstacles on the fields strictly between: a protected black figure or a White pawn that
    // can neither advance nor take 8, any other figure 1.
    uint8_t GetPathObstacleCost(int fromFile, int fromRank, int toFile, int toRank) const;

    // -- Black king counts (black_king_counts.cpp) --
    // Counts around the black king.
    uint8_t CollectWhiteFiguresAttackingBlackKingZone(TSmallFieldSet& out);
    uint8_t CollectWhiteFiguresGivingSafeCheck(TSmallFieldSet& set);
    uint8_t CountWhiteAttacksAroundBlackKing();
    // Black officers (no pawn, no king) on the fields next to the black king.
    uint8_t CountBlackOfficersNearBlackKing() const;
    // Over the black king's neighbour fields, the White attackers listed with pin flags.
    uint8_t SumWhiteAttackersAroundBlackKing() const;
    // A White 7th-rank pawn on the black king's file or beside it with its promotion field empty.
    bool HasFreeSeventhRankPawnNearBlackKing() const;
    uint8_t CountFreeFieldsTwoFromBlackKing();
    // White figures other than pawns (the king included) in the box of the radius around the
    // black king.
    bool DoesWhiteLineFigureCutOffBlackKing();

    // -- King path searches (king_path_searches.cpp) --
    // King path and bishop distance searches.
    // The black king's walk from one field to a field next to the other over fields no black
    // figure holds and White does not attack: its number of steps (the walk into path when given,
    // start first), 255 when there is none or the engine stops the thread.
    uint8_t FindKingPathBetweenFields(uint8_t from, uint8_t to, uint8_t* path);
    // The White king's counterpart (path[0] the start, asked with depth 1; attack cache 0xFF =
    // not yet known; memo non-zero for fields not yet known to be dead ends).
    bool HasWhiteKingPath(uint8_t depth, uint8_t* path, uint8_t from, uint8_t to, uint8_t* attackCache, uint8_t* memo);
    // Breadth first: bishop moves of a black line figure (standing on target) from the frontier
    // over fields White cannot win it on; distances negative = unreached.
    void ComputeBishopMoveDistances(int8_t* distances, TFieldSet& frontier, uint8_t target);

    // -- White king routes (white_king_routes.cpp) --
    // White king routes and king walks (the board is left as it was).
    // The first step of a safe White king route to the black king (the strict route first, then
    // one that may cross fields whose attackers give up a promotion guard), or 255.
    uint8_t GetWhiteKingRouteStep();
    // With the figure on the field lifted, the route's first step is that field.
    bool IsWhiteKingRouteStepWithoutFigure(uint8_t field);
    // A move of the White figure on the field after which a route step exists (into out).
    bool FindWhiteFigureMoveOpeningKingRoute(uint8_t field, TMove& out);
    // The black king's distance to the black pawns of the set: 0 near (or the material does not
    // fit), 255 far, 1 a pawn without a path or no pawn at all.
    uint8_t RateBlackKingDistanceToPawns(const TSmallFieldSet& pawns);
    uint8_t RateBlackKingDistanceToPawnsWithCache(const TSmallFieldSet& pawns, uint8_t* path);
    // The White king two steps from the black king's new field: from a middle field Black does
    // not attack, with the black king back on its old field, its pawns are not near.
    bool TestWhiteKingApproachAfterBlackKingMove(const TSmallFieldSet& pawns, const TMove& move);
    // Bishop moves from the black king's neighbours of the target's colour to the target, or 255.
    uint8_t GetBishopDistanceFromBlackKingNeighbours(uint8_t target, uint8_t fieldToEmpty);
    bool IsFieldInRectangleControlledByWhiteWithoutFigure(int firstFile, int lastFile, int lastRank, uint8_t field);
    // Every middle field of two fields two king steps apart has a White attacker.
    bool AreKingStepFieldsBetweenCovered(int fileA, int rankA, int fileB, int rankB);

    // -- Black king region (black_king_region.cpp) --
    // The first black pawn on ranks 1-4, not pinned, that can run to promotion (straight on or
    // by taking a White pawn on an unguarded field); 255 when none.
    uint8_t FindRunningBlackPawn();
    // min(files, ranks) of the fields the black king can walk to over fields free of black
    // figures that White does not attack; AfterMove with the figure of from on to.
    uint8_t MeasureBlackKingRegion();
    uint8_t MeasureBlackKingRegionAfterMove(uint8_t from, uint8_t to);

    // -- King neighbourhood counts (king_neighbourhood_counts.cpp) --
    // The black men (king excluded) within two files and two ranks of the black king.
    uint8_t CountBlackMenAroundBlackKing() const;
    // Black men (king aside) on the fields next to the black king.
    uint8_t CountBlackMenNextToBlackKing() const;
    // The fields next to the white king without a white figure that Black does not attack with
    // the king lifted.
    uint8_t CountWhiteKingFlightFields();

    // -- The reply filter's counts round the kings (king_area_counts.cpp) --
    // King steps (0..6, 6 also for no way) the black king needs to the centre block c3-f6, by a
    // depth-first search whose memo keeps the first path's count: callers compare these values
    // with each other. The first form may take an unprotected white figure on its second step;
    // the second enters empty fields only.
    uint8_t CountBlackKingStepsToCentre();
    uint8_t CountBlackKingStepsToCentreOverEmptyFields();
    // White queens, rooks, bishops and knights next to the black king (low byte) and, with two
    // or more, how many of them are loose (high byte): undefended, or defended only by a loose one.
    uint16_t CountWhiteFiguresNextToBlackKing() const;
    // After a Black move: a plain black pawn within three files and ranks of the black king that
    // Black covered before the move and covers no longer.
    bool HasBlackPawnNearKingLostCover() const;
    // After a Black reply under SH_ASSERTBLACKKINGSURROUNDED: the black king has had more than
    // four flights before and after the reply and White has no mate in one or two.
    bool IsMateDoubtfulByKingSurrounding();

    // -- Next ring and unattacked king path (next_ring_and_king_path.cpp) --
    // The neighbours of `field` (the step's direction and, by the queen rule, its opposite left
    // out; the rook rule takes the orthogonal ones) that hold no black figure and that White,
    // with `field` emptied, does not control, or controls only by a queen (rook rule: rook or
    // queen) that a black figure other than the king could take there.
    uint8_t CountOpenNextRingFieldsQueenRule(uint8_t field, int fileStep, int rankStep);
    uint8_t CountOpenNextRingFieldsRookRule(uint8_t field, int fileStep, int rankStep);
    // A king path from `from` (written at path[depth]) over allowed fields without a white
    // figure that Black does not attack with the white king lifted (attacked: 1, 0, or 255 for
    // not yet known, filled on demand), up to a field next to `to`, after which `to` is written;
    // the index of `to` in the path is the number of steps, the fewest there are (each field is
    // entered once). False when there is none or the engine is told to stop.
    bool FindUnattackedKingPath(uint8_t depth, uint8_t* path, uint8_t from, uint8_t to, uint8_t* attacked,
                                const uint8_t* allowed);

    // The field is next to one of the listed fields, or two king steps from one (not the last)
    // with a middle field that holds no White figure and Black does not attack.
    bool CanWhiteKingStepTowardFields(const uint8_t* fields, int8_t count, uint8_t field);

    // ---- Pawns: counts, runners, races and promotion (analysis/pawns/) ----
    // -- Black pawn tests and pawn counts (pawn_counts.cpp) --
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

    // White has one piece or two minor ones, or (keeping the black king on the edge) Black has a
    // piece and three pawns on ranks 1-3: then a single stopping move can decide a pawn race.
    // The flag counts blocked black pawns among the low ones.
    template <bool bWithBlockedPawns>
    bool IsWhiteWeakForPawnStops() const;

    // -- Pawn promotion and pawn endgame tests (promotion_tests.cpp) --
    // A 7th-rank white pawn promotes at once without losing the new figure or exposing its king.
    bool CanWhitePawnPromoteSafely();
    // The same; its shortcut is White's previous move promoting to a queen.
    bool CanWhitePawnPromoteSafelyAfterPromotion();
    template <bool bAfterPromotion>
    bool CanWhitePawnPromoteSafelyT();
    // The 7th-rank white pawn on the field promotes at once (in check: by taking a checker on the
    // 8th rank) without losing the new figure or exposing its king.
    bool CanWhitePawnOnFieldPromoteSafely(uint8_t pawn);
    // Some 7th-rank white pawn promotes so (the test above, pawn by pawn).
    bool CanSeventhRankPawnPromoteSafely();
    bool CanSeventhRankPawnCaptureSafely(uint8_t pawn, uint8_t target);
    bool IsWhitePawnPromotable(uint8_t field) const;
    bool HasPromotableWhitePawn() const;
    bool IsBlackPawnPromotable(uint8_t field) const;
    // The first black pawn of the 2nd rank that promotes, or 255.
    uint8_t FindPromotableBlackPawn() const;
    // White in check: the black pawn on the field (2nd or 3rd rank) would promote without the
    // White king stopping it: the king stands more than two steps from the promotion field, or
    // every field by which it would get there (the promotion field itself when next to it) is
    // covered by Black.
    bool IsBlackPromotionCheckUnblockable(uint8_t pawn) const;
    // With the figure on the field taken off, White still promotes safely (the board restored).
    bool CanWhitePromoteSafelyWithoutFigure(uint8_t field);
    // A tracked pawn within one file of the field has a free way to the 8th rank.
    bool HasTrackedPawnFreePathNearFile(uint8_t field) const;

    // -- Unstoppable white pawns (unstoppable_pawns.cpp) --
    // The fewest moves an unstoppable white pawn of the 5th to 7th rank needs, or 255.
    uint8_t GetUnstoppableWhitePawnDistance(bool bCaptures);
    uint8_t GetUnstoppableDistanceWhiteToMove(bool bCaptures);
    bool IsPromotionFieldReachedSafely(uint8_t pawn, uint8_t target);
    uint8_t GetPawnDistanceAfterWhiteKingCapture(uint8_t field);
    // After a Black move onto the field that White attacks and Black does not cover, with Black
    // at most one figure besides pawns and White at least one: a white pawn queens unstoppably
    // (safely from the 7th rank, or along a path free of black men out of the king's reach).
    bool HasUnstoppablePawnAfterHangingMove(uint8_t field);
    bool CanBlackStopEveryWhitePawnMove(uint8_t pawn);
    bool CanBlackStopWhitePawn(uint8_t pawn);
    bool DoesEveryWhiteMoveLeaveFieldCapturable(uint8_t field);
    bool CanBlackGainControlOfField(uint8_t field);

    // -- White promotion threats (promotion_threats.cpp) --
    bool CanSeventhRankPawnPromote(uint8_t pawn);
    bool HasWhitePawnPromotionThreat();
    // The promotion chances of the threat test without its square rule.
    bool HasWhitePromotionChance();
    // A white pawn runs away from a bare black king (no black figures ahead beside it).
    bool IsWhitePawnOutsideBlackKingSquare() const;
    // Black to move: after every legal move a 7th-rank pawn still promotes.
    bool CanWhitePromoteAfterEveryBlackMove();

    // -- One-colour play conditions (one_colour_play.cpp) --
    bool AreWhiteKnightsFitForOneColourPlay() const;
    bool ArePawnsFitForOneColourPlay(uint8_t colour) const;
    bool IsBlackBishopFitForOneColourPlay(uint8_t bishop) const;
    bool HasBlackFigureMoreThanFourMoves(uint8_t field) const;
    bool AreWhiteKnightsCloseToBlackKing() const;

    // -- Promotion tests (promotion_predicates.cpp) --
    // The promotions of the pawn onto the field whose new figure attacks the target at once (a
    // knight, or queen then rook or bishop over an open line; the pawn's own field counts as
    // empty); the count written to out (room for 2).
    uint8_t ListPromotionsReachingField(int pawnFile, int pawnRank, int promotionFile, int promotionRank, int targetFile,
                                        int targetRank, TMove* out);
    // The White pawn on the field promotes before Black can stop it (an estimate from the
    // unblocked black figures, king distances and the plies left).
    bool CanWhitePawnPromoteInTime(uint8_t field);
    // The black pawn's move to the first rank is legal as to check and pins and the new figure is
    // not taken at once; the gain is 8 then.
    TBlackPromotionJudgement EvaluateBlackPawnPromotion(int pawnFile, int pawnRank, int toFile, int toRank);
    // Judged before the White pawn's move to the 8th rank is made: the promoted figure (a queen
    // for type 0) checks from its field, or the pawn's departure uncovers a white line figure.
    bool DoesWhitePromotionGiveCheck(const TMove& move);

    // White pawn runs and White figures imprisoned by their own stuck pawns (a White pawn, blocked
    // or not, with a black figure in front and none diagonally in front). The bishop test moves
    // the bishop for its recursive step and puts everything back.
    bool IsWhitePawnUnstoppable(uint8_t field);

    // -- Promotion answers to Black moves onto a field (promotion_answers.cpp) --
    // Black to move: every Black move onto the field is answered by a White pawn promotion Black
    // cannot stop (true when there is no such move).
    bool DoAllBlackMovesToFieldAllowPromotion(uint8_t field);

    // -- Pawn lists and promotion tests (pawn_lists.cpp) --
    // The White pawn leading the race: the only one on the highest rank, else the one with the
    // fewest obstacles ahead (ties to the higher file); NO_FIELD without pawns.
    uint8_t FindLeadingWhitePawn() const;
    // The black pawns that run (first) and those that do not because a figure blocks them (second);
    // the flag array belongs to the twin that classifies with capture flags and is not touched.
    void ClassifyBlackPawns(TSmallFieldSet& first, uint8_t* flags, TSmallFieldSet& second);
    // A White runner promotes in time with the figure on the field taken off (put back after).
    bool HasWhitePawnThatPromotesInTimeWithoutFigure(uint8_t field);
    // A 7th-rank pawn whose promotion field the black king cannot contest.
    bool HasSeventhRankPawnPromoting() const;
    // Black pawns no black pawn protects (those on the 7th rank always count), more than a king
    // step from the black king; the smallest proximity code to the White king (127: none), the
    // same pawn's code to the black king in blackKingCode.
    uint8_t ListLooseBlackPawns(TFieldSet& out, uint8_t* blackKingCode) const;
    // White pawns no White pawn can take onto; the largest proximity code to the White king (255:
    // none).
    uint8_t ListWhitePawnsWithoutPawnSupport(TFieldSet& out) const;
    // Some White pawn promotes in time; the kept board is written back byte for byte.
    bool HasWhitePawnPromotingInTime(TChessboard& kept);
    // A 7th-rank pawn with an empty promotion field, neither field attacked and no black figure
    // two moves from the promotion field.
    bool HasUnstoppableSeventhRankPawn();
    // A 7th-rank White pawn with an empty promotion field, Black attacking neither its field nor
    // the promotion field.
    bool HasSafeWhitePromotion();

    // -- Pawn runners (pawn_runners.cpp) --
    bool CanBlackKnightHoldPawnPathFrom(uint8_t field, uint8_t pawnFile, uint8_t pawnRank, uint8_t excluded);

    // Bishop reach and knight pursuit. The map (0xFF unreached, 0 on the start field put into
    // the frontier by the caller) gets the distance in safe bishop moves; returns 0.
    uint8_t SpreadBlackBishopReach(uint8_t map[64], TFieldSet& frontier, uint8_t bishop);

    // Pawn runners and promotion guards.
    void CollectBlackPawnsBlockingFreeWhitePawn(TSmallFieldSet& out);
    uint8_t FindSingleGuardOfWhitePromotionField();
    bool CanBlackFigureCaptureSeventhRankPawn(uint8_t field);
    bool CanBlackFigureReachFreePromotionField(uint8_t field);
    bool CanBlackBishopStopWhitePawn(uint8_t bishop, int file, int rank);
    // With the figure on the field lifted, nothing stands ahead of the White pawn up to rank
    // index 6 and no black pawn beside that path.
    bool IsWhitePawnFreeWithoutFigure(uint8_t pawn, uint8_t field);

    // -- Pawn races (pawn_races.cpp) --
    bool CanWhitePawnPromoteWithinPlies();

    // Pawn races. The black pawn on the field: 1 it runs through, -1 only because a defender
    // holds (doubtful), 0 White stops it.
    int8_t TestPawnPathToPromotion(int file, int rank);
    // No lasting White guard stands on or controls the path below the field the pawn reaches.
    bool IsBlackPawnPathFree(int file, int rank);
    bool IsPawnOrWhiteKingAheadOnAdjacentFiles(int file, int rank) const;
    // The black king on rank index 2 or higher with every file of it and beside it closed by an
    // unpinned black pawn on one of the two ranks below it (pawn_barrier.cpp).
    bool IsPawnBarrierBeforeBlackKing() const;
    // The white pawn would be passed up to the 7th rank without the figure on the field.
    bool IsWhitePawnPassedWithFieldEmptied(uint8_t pawn, uint8_t field);
    // Some white pawn promotes in time; bBlackKingNear (may be null): the black king is near
    // every such pawn.
    bool HasWhitePassedPawn(bool* bBlackKingNear);
    uint8_t GetMostAdvancedWhitePawnField() const;

    // -- Pawn fields (pawn_fields.cpp) --
    uint8_t TestFieldRecursively(int file, int rank, uint8_t* blockedByOfficer);

    // Pawn fields and the black pawn run (0 does not run; 1, 254, 255 runs).
    bool TestWhitePawnBlockField(int file, int rank) const;
    bool IsFieldAttackedByWhiteExceptKing(int file, int rank) const;

    bool HasWhitePawnInRange(int firstFile, int firstRank, int lastFile, int lastRank) const;

    bool HasBlackPawnInRangeUpTo7thRank(int firstFile, int firstRank, int lastFile) const;

    // -- Pawn move tests (pawn_move_tests.cpp) --
    bool IsBlackPawnStuck(int8_t file, int8_t rank) const;

    // Pawn moves rated by the exchange on the destination: out = {acceptable, gain} (8: not taken
    // back without loss). The pawn stands on the from-field.
    void EvaluateWhitePawnMove(uint8_t out[2], int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank);
    void EvaluateBlackPawnMove(uint8_t out[2], int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank);
    // The black move (not made) removes the only black guard of the promotion field of the White
    // pawn on the 7th rank.
    bool DoesBlackMoveGiveUpPromotionGuard(const TMove* move, uint8_t pawn);

    // -- Promotion safety (promotion_safety.cpp) --
    // Promotion tests. White to move: a safe promotion now or a 6th-rank pawn that runs through;
    // Black to move: after every legal reply (and at least one). The twin leaves out the refusal
    // of a run that lets Black give check.
    // White to move: a 7th-rank pawn promotes at once onto a field where the new figure cannot
    // be taken for nothing, unpinned; in check only by taking the single checker on the 8th rank.
    bool CanWhitePromoteAtOnce();
    // Black to move: Black has a legal reply, and after every one a 7th-rank pawn promotes at
    // once as CanWhitePromoteAtOnce says (a 6th-rank run does not count).
    bool IsSeventhRankPromotionUnstoppable();
    bool CanWhitePromoteSafely();
    bool CanWhitePromoteSafelyIgnoringBlackChecks();
    // As CanWhitePromoteSafely, with a 6th-rank pawn counted only on a file beside the black king
    // standing on the 8th rank (the reduced reply filter's trapped-queen resource).
    bool CanWhitePromoteSafelyBesideBlackKing();
    // White to move: the 6th-rank white pawn on the field steps to the 7th rank, after which
    // Black can neither stop the promotion nor give check.
    bool DoesWhiteSixthRankPawnRunThrough(uint8_t pawn);
    bool IsSingleQueenMatePositionWithPromotion(bool bStrict);
    // The pawn's promotion onto the target is legal as far as check and pin go and the new queen
    // cannot be taken (WithCheck: and it checks along an open line).
    bool IsWhitePromotionSafe(int pawnFile, int pawnRank, int targetFile, int targetRank);
    bool IsWhitePromotionSafeWithCheck(int pawnFile, int pawnRank, int targetFile, int targetRank);
    // Black's best safe promotion now: 8 plus a captured figure's value; 0 none.
    uint8_t GetBestBlackPawnPromotionValue();
    // The White pawn's queen promotion: out[0] 1 when the move is possible and pays (it captures,
    // or out[1] > 0), 0 when it does not pay or is impossible (a check by another figure than the
    // one taken, a pin off the move's line); out[1] the gain: 8 when Black cannot take the queen,
    // else Black's cheapest taker less White's cheapest supporter less 1 (0 without a supporter,
    // never below 0). Returns out.
    uint8_t* EvaluateWhitePromotionMove(uint8_t out[2], int pawnFile, int pawnRank, int toFile, int toRank);

    // -- Black pawn classes (black_pawn_classes.cpp) --
    // Black pawns passing the pawn test (with a flag each: 0 White cannot take it, 1 can, 2 can
    // safely) and those it stops with a blocked figure.
    void ClassifyBlackPawnsWithCaptureFlags(TSmallFieldSet& passing, uint8_t* flags, TSmallFieldSet& other);
    // Black to move: some reply keeps the black figure on the field out of danger (or White's
    // mate ends).
    bool TestBlackRepliesOfFigureOnField(uint8_t field);

    // -- White moves stopping pawn (white_moves_stopping_pawn.cpp) --
    // White's moves that stop the black pawn on (file, rank) from going to (targetFile,
    // targetRank), marked in the value byte: 0 it stops the pawn, 1 its figure or the promotion
    // field stays exposed, 2 it was taken for its check. Sorted by mark, so the best kind comes
    // first and the last entry carries the highest mark; at most MAX_EDGE_PROBE_ANSWERS are
    // written (a longer list keeps its head and its last entry). The count; 0 when White cannot
    // stop the pawn. Throws std::invalid_argument for coordinates off the board.
    static constexpr int MAX_EDGE_PROBE_ANSWERS = 64;
    uint8_t ProbeKeepKingOnTheEdge(uint8_t file, uint8_t rank, uint8_t targetFile, uint8_t targetRank, TMove* out);
    // White not in check: 1 an ordinary legal move (a king step to a field Black does not attack,
    // another figure not leaving a pin line), 0 an illegal one, -1 one that only a trial on a
    // board can judge (castling, en passant).
    int8_t ClassifyWhiteMoveLegality(const TMove& move);
    // With the from-field emptied a black figure other than the king covers the target, or the
    // target lies next to the black king and White does not cover it; never for a king move or
    // a move that uncovers a check.
    bool IsWhiteMoveHanging(const TMove& move);
    // After the move (an ordinary one: no castling, no en passant) White covers the field with
    // the moved figure or with a line figure the move uncovers. The board is the same afterwards.
    bool DoesWhiteMoveControlField(const TMove& move, uint8_t field);

    // -- Black pawn threat (black_pawn_threat.cpp) --
    // After a black pawn move: the pawn attacks a white bishop, rook, queen or knight, or would
    // after its next single step onto a free field.
    bool IsBlackPawnMoveThreat() const;

    // -- Promotion guard and threat (promotion_guard_and_threat.cpp) --
    // One of the two lowest black pawns off the file stands below the 4th rank with a black pawn
    // of the 3rd rank on a neighbouring file whose first-rank field a black figure attacks.
    bool HasBlackPromotionThreat(uint8_t file);
    // False when the white figure on `capturer` alone guards the empty promotion field of
    // another black pawn of the 2nd rank and, after taking on `field`, no longer guards it
    // without giving check; true otherwise.
    bool IsCaptureClearOfPromotionGuard(uint8_t capturer, uint8_t field);

    // ---- Captures, en prise and material (analysis/captures/) ----
    // -- Capture tests (capture_tests.cpp) --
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

    // -- Captures and moves onto a field (capture_predicates.cpp) --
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

    // -- Figures en prise (en_prise.cpp) --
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

    // The move played in place (a pawn on the last rank becomes a queen) leaves a White queen,
    // rook, bishop or knight other than the new queen that Black takes without loss.
    bool DoesWhiteMoveLeaveFigureHanging(uint8_t from, uint8_t to);

    // -- Black capturers by figure type (black_capturers.cpp) --
    // A black knight, bishop, rook or queen (the first figure of its line) can move onto the
    // field without exposing the black king; the field's contents are not looked at.
    bool CanBlackKnightCaptureOnField(int8_t file, int8_t rank) const;
    bool CanBlackBishopCaptureOnField(int8_t file, int8_t rank) const;
    bool CanBlackRookCaptureOnField(int8_t file, int8_t rank) const;
    bool CanBlackQueenCaptureOnField(int8_t file, int8_t rank) const;
    // Every on-board knight jump field holds a black figure other than the king.
    bool AreKnightJumpFieldsHeldByBlackFigures(int8_t file, int8_t rank) const;
    // A black pawn can step to a field White does not attack (or Black defends), or take.
    bool HasBlackPawnSafeMove();
    bool HasWhitePawnReadyToPromoteNearBlackKing() const;

    // -- Gainful capture by one White figure (gainful_capture.cpp) --
    // The White figure on the field takes a black bishop, rook, queen or knight legally, being
    // worth less than it or safe from a recapture (under SH_SWEEPINGWHITEROOK only the rook's,
    // the king's and the pawns' captures count).
    bool CanWhiteFigureCaptureWithGain(uint8_t field);

    // White to move: after the move White still holds the field and keeps the moved figure.
    bool TestWhiteMoveAgainstField(uint8_t field, const TMove& move);

    // -- Attack tests with a field emptied, white pins on a line, ray tests (attack_picks.cpp) --
    // The named test with the given field empty for the call; the byte is put back.
    bool IsFieldAttackedByBlackWithFieldEmptied(int file, int rank, uint8_t field);
    bool IsFieldAttackedByBlackExceptKingWithFieldEmptied(int file, int rank, uint8_t field);
    // The white figure on the field is pinned to its king along a line it cannot move on (a
    // queen never, a rook only on a diagonal, a bishop only on a file or rank).
    bool IsWhiteFigurePinnedOnLine(int file, int rank) const;
    // From the field (exclusive) by the steps, the first figure met is a white rook or queen /
    // bishop or queen.
    bool IsWhiteRookOrQueenOnRay(int file, int rank, int fileStep, int rankStep) const;
    bool IsWhiteBishopOrQueenOnRay(int file, int rank, int fileStep, int rankStep) const;

    // -- Pinned white figures and retakes (pins_and_retakes.cpp) --
    // Adds the white rooks, bishops and knights pinned on a line they cannot move on.
    void CollectPinnedWhiteFigures(TSmallFieldSet& out) const;
    // White in single check by the figure that has just moved, and White can take it (the king
    // only where Black does not cover the field).
    bool CanWhiteCaptureCheckingFigure();
    // After a black capture of a white figure: false when the figure was pinned and White can
    // take back on the field (true also when the strict promoted-move rule is on).
    bool CheckCaptureOfPinnedWhiteFigure();

    // -- Capture safety and en-prise tests (capture_safety.cpp) --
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

    // -- Threat rating (threat_rating.cpp) --
    // Threat rating of the last White move, 0..9; records White's exposed single queen or rook in
    // the context (255 none).
    uint8_t RateLastWhiteMoveThreat(bool bTieBreak);
    uint8_t TestSingleWhiteQueenConstellation();
    uint8_t TestBlackKingEdgeNeighbourField(int file, int rank);
    uint8_t GetValueLeftUnguardedByBlackKingStep();

    // -- Winning captures (winning_captures.cpp) --
    // Winning and safe White captures (255: any field).
    bool HasWhiteWinningCapture();
    uint8_t ClassifySafeWhiteCapturesInSet(const TSmallFieldSet& set);
    bool HasWhiteSafeCapture(uint8_t field);
    bool HasWhiteSafeCaptureWithThreat();

    // -- Capture lists (capture_lists.cpp) --
    // Capture lists on the field (room for one entry per capturer; a promoting pawn's entry
    // carries the knight as promotion), pins and check respected.
    uint8_t ListWhiteCapturesOnFieldInclKing(uint8_t field, TMove* out);
    uint8_t ListWhiteCapturesOnField(uint8_t field, TMove* out) const;
    uint8_t ListBlackCapturesOnField(uint8_t field, TMove* out) const;
    // Within the plies (odd: White to move) White wins at least threshold, Black's best counter
    // gain taken off, at a node the context's material leaf test accepts; or mates.
    bool SearchWhiteMaterialGain(uint8_t plies, int16_t threshold, int16_t balance);
    // The value of the most valuable black figure White can take at once.
    uint8_t GetMaxValueWinnableByWhite();
    void ListMobileBlackFiguresOfTopKind(TFieldSet* out);
    void ListMobileWhiteFiguresOfTopKind(TFieldSet* out);
    // Knight jumps from the field onto fields that check the white king.
    uint8_t ListBlackKnightCheckingMoves(int file, int rank, TMove* out) const;
    // The first figure in the direction when a white bishop or queen, else 255.
    uint8_t FindWhiteDiagonalMoverInDirection(int file, int rank, int fileStep, int rankStep) const;

    // -- Material probes (material_probes.cpp) --
    // Material probes within the plies (odd: White to move) against every Black defence: White
    // reaches the threshold, Black's best counter-gain taken off. The Race form values a
    // promotion at its figure less 3 and a pawn Black takes on the 7th rank at 3; the Gain form
    // needs Black stripped of its pieces, the pawn-weight form a gaining move of more than a pawn.
    bool ProbeMaterialRace(uint8_t plies, int16_t threshold, int16_t balance);
    // With out (the top level) every successful White first move is listed and counted.
    uint8_t CollectMaterialRaceMoves(uint8_t plies, int16_t threshold, int16_t balance, TMove* out);
    // Whether that list (odd plies) holds a move equal to this one, the other moves not made;
    // moves: the board's GenerateWhiteTrialMoves, listed once for all the moves asked.
    bool IsMaterialRaceMove(uint8_t plies, int16_t threshold, int16_t balance, const TMove* moves, uint8_t n, const TMove& move);
    bool ProbeMaterialGain(uint8_t plies, int16_t threshold, int16_t balance);
    bool ProbeMaterialGainWithPawnWeights(uint8_t plies, int16_t threshold, int16_t balance);
    // Black to move: White wins back every reply's gain and two more within the depth.
    bool DoAllBlackRepliesLoseMaterialRace(uint8_t depth);
    // White queen and rook moves onto a file strictly between the file and the black king's,
    // where Black cannot take the figure.
    uint8_t ListSafeWhiteMajorMovesTowardBlackKing(uint8_t file, TMove* out);
    // White first moves that win material within the plies (candidates: the fight for a
    // promotion field and safe captures of pieces); counted with out, else 0/1.
    uint8_t CollectMaterialWinMoves(uint8_t plies, TMove* out, int16_t balance);
    // Black to move: every reply that keeps its figure loses a pawn race after White's capture.
    bool DoAllBlackRepliesLoseToPawnRace();

    // -- Captures onto field (captures_onto_field.cpp) --
    // The legal captures onto the field of the side to move.
    uint8_t GenerateLegalWhiteCapturesOntoField(uint8_t field, TMove* out);
    uint8_t GenerateLegalBlackCapturesOntoField(uint8_t field, TMove* out);

    // The White pawn move is legal and its figure on the target can be taken neither by a black
    // figure nor (next to it, the target unguarded) by the black king.
    bool IsWhitePawnMoveSafe(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank);
    // With the figure of from moved to to, White's cheapest unpinned attacker (rooks only under
    // SH_SWEEPINGWHITEROOK) wins the black figure on (file, rank).
    bool CanWhiteWinFigureMovedTo(int file, int rank, uint8_t from, uint8_t to);

    // -- The White queen in danger (queen_danger.cpp) --
    // The White queen is attacked and cannot be saved: out of check no queen move reaches a field
    // Black cannot take her on; in check see the source. *out = 1 when only the checker attacks
    // her and White can take it once.
    bool IsWhiteQueenEndangered(uint8_t* out);
    // A White move (check replies in check) takes a black officer that cannot be taken back at
    // once and then checks or threatens mate.
    bool CanWhiteWinBlackOfficerWithThreat();
    // Some black officer can be won: undefended and attacked, defended but a White pawn takes
    // it, or a defended queen attacked by a White figure other than the queen and king. The
    // arguments are not used.
    bool ProbeSweepingRookReply(uint8_t, uint8_t);

    // ---- Blocked, shut-in and trapped figures (analysis/blocked/) ----
    // -- Blocked black figures (blocked_figures.cpp) --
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

    // -- Position tests of the special-heuristic selection (separated_bishop_region.cpp) --
    // The region a black bishop reaches over empty fields, closed by blocked black pawns; false
    // when it is open. path holds one field per level (32 entries).
    bool CollectSeparatedBishopRegion(uint8_t file, uint8_t rank, uint8_t* path, int8_t depth, TSmallFieldSet& pawns, TFieldSet& region);
    bool IsOnlyMovableBlackFigureHeavyWithKingBoxed();

    // -- Key White figure (SH_KEYWHITEFIGURE) (key_white_figure.cpp) --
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

    // -- Shut-in black line figures (shut_in_figures.cpp) --
    // True when the black figure on the field is shut in: it cannot get away without being won
    // and cannot take a White figure of value. escape receives the White figures that keep it
    // in, counter (rook, bishop) its safe fields plus one. bAllowKing: the black king is a wall
    // too; bDeep: a neighbour that is no wall starts the full test instead of answering false.
    bool TestBlackFigureMobility(uint8_t field, uint8_t bAllowKing, uint8_t bDeep);
    bool IsBlackQueenImmobile(int8_t file, int8_t rank, TSmallFieldSet& visited, TSmallFieldSet& escape, uint8_t bAllowKing,
                              uint8_t bDeep);
    bool TestBlackQueenMobility(int8_t file, int8_t rank, TSmallFieldSet& visited, TSmallFieldSet& escape);
    bool IsBlackRookImmobile(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape, uint8_t bAllowKing,
                             uint8_t bDeep) const;
    bool TestBlackRookMobility(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape) const;
    bool IsBlackBishopImmobile(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape, uint8_t bAllowKing,
                               uint8_t bPawnsOpen, uint8_t bDeep, uint8_t bAnyTarget) const;
    bool TestBlackBishopMobility(int8_t file, int8_t rank, uint8_t& counter, TSmallFieldSet& escape, uint8_t bAnyTarget) const;
    // No black figure but the king can move (loose form): pawns blocked in front by a figure
    // other than the black king with nothing to take, pieces walled in by black figures other
    // than the king, queens by the shallow queen test (their fields into the set).
    bool AreBlackFiguresBlocked(TSmallFieldSet& queenFields);
    // The figure on (figureFile, figureRank) gets out along a diagonal from (file, rank).
    bool HasBlackFigureDiagonalEscape(int8_t file, int8_t rank, int8_t figureFile, int8_t figureRank, uint8_t bAnyTarget,
                                      TSmallFieldSet& escape) const;

    // -- Blocked-figure list (SH_DONTLETFIGUREUNBLOCK) (blocked_figure_list.cpp) --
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

    // -- Black figure room and release tests (black_figure_room.cpp) --
    // The black line figure on (file, rank) has a way out besides the step to the neighbour: a
    // second pin-safe first step, or a step onward from the neighbour, onto a field without a
    // black figure.
    bool HasBlackRookFurtherStep(int file, int rank, int neighbourFile, int neighbourRank) const;
    bool HasBlackBishopFurtherStep(int file, int rank, int neighbourFile, int neighbourRank) const;
    bool HasBlackQueenFurtherStep(int file, int rank, int neighbourFile, int neighbourRank) const;
    // A black reply going to the field lets a still hemmed-in blocked figure out (one whose given
    // field is within two king steps); a blocked figure the last move moved is followed first.
    bool MatchBlockedFiguresWithContextList(uint8_t field);

    // -- Trapped figures (trapped_figures.cpp) --
    bool AreAllLinesFromFieldClosed(uint8_t field);

    // Trapped White figures, immovable black figures, the single-queen mate position.
    bool IsWhiteKnightTrapped(uint8_t field);
    bool IsWhiteRookTrapped(uint8_t field);
    bool IsWhiteBishopTrapped(uint8_t field);
    // The trapped White bishops, rooks, queens and knights in field order (fields to out when
    // given); the count.
    uint8_t ListTrappedWhiteFigures(uint8_t* out);
    bool CanWhiteBishopApproachBlackKing(uint8_t field) const;
    bool DoesWhiteSliderAimThroughOneFigure(uint8_t field) const;
    // The White line figure on the field bears on the black king along its line through one or
    // more figures, all black and none able to move along that line.
    bool IsLineFigureAimedAtBlackKing(uint8_t field) const;
    bool AreBlackFiguresImmovable();
    bool IsSingleQueenMatePosition(bool bStrict);

    bool IsWhiteBishopImprisoned(uint8_t field);
    bool IsWhiteRookImprisoned(uint8_t field);

    // -- Blocked figure tests (blocked_figure_tests.cpp) --
    // Blocked-figure tests (SH_DONTLETFIGUREUNBLOCK).
    bool IsLastMoveToBlockedFigureField() const;
    // Blocked figure i freed through the last move's from-field or blocked figure j's initial field.
    bool IsBlockedFigureReleasedByLastMove(uint8_t i, uint8_t j) const;
    // From B, next to the initial field W, the figure gets on farther (arrived by the steps).
    bool CanBlockedFigureLeaveZoneFromField(uint8_t initialField, uint8_t field, uint8_t code, int fileStep, int rankStep) const;
    bool CanBlockedFigureGuardField(uint8_t field) const;
    // A black pawn on the field cannot reach the first rank.
    bool IsBlackPawnPathBlocked(uint8_t field, bool bRequirePawn) const;
    bool TestDontLetFigureUnblockOnPawnMove();
    bool HasForcingWhiteMoveWithSafeFigure();
    bool HasMobileDefendedBlackPawn() const;

    // -- Blockade predicates (blockade_predicates.cpp) --
    // Blockade, stalemate and pawn-support predicates.
    bool CanWhiteStalemateBlack();
    // On a scratch copy: the black pawns far from the black king taken off, the reduced position
    // is no mate in time by the precalculated data (node flag 0x800 kept in step).
    bool TestBlackPawnWithoutWhitePawns();
    bool TestBlackRookNearBlackKing() const;
    bool AreWhiteFiguresBlockedByBlackPawns() const;
    bool AddMatingMoveFields(TSmallFieldSet& guards, const TMove& move);
    bool TestWhitePawnField(int file, int rank);
    uint8_t GetPawnGuardField(int file, int rank, const TSmallFieldSet& listed) const;
    bool TestBlackPawnInFrontOfField(int file, int rank);
    bool TestWhiteKnightField(uint8_t field);
    uint8_t CountWhiteFiguresPassingKnightTest();
    bool TestBlackPawnsAroundField(int file, int rank) const;
    bool IsWhitePawnBelowFieldUnflanked(int file, int rank) const;
    // The White figure has a one-field move that keeps its pins (king: a flight field).
    bool CanWhiteFigureStep(uint8_t field);

    // -- Blocked figure unblocking (blocked_figure_unblocking.cpp) --
    uint8_t CheckBlockedFiguresAfterMove(uint8_t from, uint8_t to);

    // -- Blocked figure finder tests (blocked_figure_finder_tests.cpp) --
    // Tests of the blocked-figure finder. Destinations: the fields the black figure's accepted
    // moves reach (with White to move after a White pass, or after White's first accepted check
    // reply). The forcing line: a White move after which Black has only a king move, or is
    // mated, or (in check) has a single defence after which the line goes on; out: its move.
    void ListBlackFigureDestinations(TFieldSet& out, uint8_t field);
    bool FindWhiteForcingLine(TMove& out);
    // marked: 64 bytes, non-zero for a marked field.
    bool IsFieldReachableFromMarkedFigure(int file, int rank, const uint8_t* marked) const;
    bool IsBlackFigureFrozenByKeyWhiteFigure(int file, int rank) const;
    bool HasMarkedNeighbourOfEqualValue(uint8_t field, const uint8_t* marked) const;
    bool IsBlackKnightShutIn(int file, int rank, bool bAllowKing) const;
    bool IsRookFieldWalledIn(int file, int rank) const;
    // A pawn of either colour stands strictly between the two fields of one line.
    bool IsPawnBetween(int file1, int rank1, int file2, int rank2) const;
    // The black figure has a move onto a field Black covers (and no white pawn takes).
    bool HasBlackFigureCoveredMove(uint8_t field);
    // At the root: the further black figures to block, into the context's candidate set.
    void CollectFurtherBlockedFigures(const uint8_t* list, uint8_t count);


    // ---- Heuristic selection at the start of a pass (heuristics/selection/) ----
    // -- The selection (special_heuristics_selection.cpp and its rule files) --
    // Called on the root board of a pass (with its analysis context and problem): resets the
    // heuristic parameters of the context, chooses the pass's SH_ set and parameters and returns
    // the node flags of the root. The groups are the root moves by the preparation's score.
    uint16_t SelectSpecialHeuristics(const TRootMoveGroups& groups);

    // -- Position services of the selection (analysis/position/selection_services.cpp) --
    // Black's legal moves (the check replies when in check) into out; their count.
    uint8_t CountLegalBlackMoves(TMove* out);
    // Adds the white figures other than king and pawns that have a legal move; the set's count.
    uint8_t AddWhiteFiguresWithLegalMoves(TSmallFieldSet& set);
    // Up to four fields packed one per byte (255 ends): some one is more than two king steps
    // from the white king.
    bool IsAnyFieldFarFromWhiteKing(uint32_t packed) const;
    // A white knight or bishop on the first rank under a lone second-rank black pawn whose file
    // is closed above it by a black rook or queen.
    bool IsMinorBlockingPawnOnFirstRank() const;
    // The black king off the edge with more than four closed neighbours whose open ones lie in
    // one outer row or column of its box.
    bool IsBlackKingOnVirtualEdge();
    bool CanWhiteReachBlackKingNeighbourhood(uint8_t queenField);
    bool HasWhiteSafeFigureMove();

    // ---- Heuristic selection and relaxation position tests (heuristics/selection/) ----
    // -- Blockable black figures (blockable_figures.cpp) --
    // The black figures (not king or pawns) White may rely on staying hemmed in, into out (up to
    // 8, zeroed first); their number is returned. bExtend: a list round the black king may take
    // in the figures that cannot answer White's blockade move. At the root the per-kind counts
    // go to the context.
    uint8_t FindBlockableBlackFigures(uint8_t out[8], uint8_t bExtend);
    // The same after the black move (0 when it is refused or refutes); the context's blocked
    // list is kept.
    uint8_t FindBlockableBlackFiguresAfterBlackMove(TMove move);

    // -- Single-queen mate (single_queen_mate_update.cpp) --
    // The loose form of the pattern names the mating fields now; the strict form leaves them to
    // the search. Switches SH_SINGLEQUEENMATE on and answers whether it is on.
    bool UpdateSingleQueenMate();

    // -- Mobility and patterns (mobility_and_patterns.cpp) --
    // Along the lines up to the first man: 1 per field without an own man, 1 more per field next
    // to the black king.
    uint16_t CountWhiteDiagonalMobility(int file, int rank) const;
    uint16_t CountWhiteOrthogonalMobility(int file, int rank) const;
    uint16_t CountBlackDiagonalMobility(int file, int rank) const;
    uint16_t CountBlackOrthogonalMobility(int file, int rank) const;
    uint16_t SumWhiteMobility() const;
    uint16_t SumBlackMobility() const;
    bool IsWhiteDominant() const;
    // The black pawn nearest a1 reaches the first rank within the plies left.
    bool CanFirstBlackPawnPromoteInTime() const;
    // The black king on the edge near a corner with the corner's diagonal neighbour free.
    bool HasCornerEscapeField() const;
    bool DoesFieldReachBlackKingZone(uint8_t field) const;
    void FilterFieldsReachingBlackKingZone(TSmallFieldSet& out, const TSmallFieldSet& in) const;
    static void FilterRookAndQueenFields(const TChessboard& board, TSmallFieldSet& out, const TSmallFieldSet& in);

    // -- Exchange and blockade patterns (exchange_and_blockade_patterns.cpp) --
    // A long task whose one free white line figure is a rook that sweeps the first rank while
    // Black's figures have at most one safe move.
    bool IsSweepingWhiteRookPosition();
    // At least three black pawns, nothing else of Black's but the king mobile, whose steps a
    // white bishop would take with no recapture.
    bool IsBishopBlockadeOfBlackPawns();
    // White takes Black's one mobile top figure next to its king and Black retakes by its one
    // safe recapture, the black king no freer: that board (a position-stack slot), else null.
    // The special heuristics are off during the probe.
    TChessboard* PlayExchangeProbe();
    // The black king's flights (king lifted) on the exchange probe's board; 255 without one.
    uint8_t GetFlightsAfterExchange();

    // -- The black king's own men (king_wall_patterns.cpp) --
    bool IsBlackKingWalledByOwnMen();
    // The lone queen against a king held by its pawns, the white king held on its first rank:
    // 255 with the black king on rank index 3, 1 on a higher rank, 0 when it does not fit.
    uint8_t MatchQueenAndBlockedPawnsPattern();
    // With more than 13 plies: a lone black pawn on its second rank, far from its king, taken
    // off, the near-leaves search finds the mate: its result (RESULT_MATE), else RESULT_NO_MATE.
    int8_t FindMateWithoutPromotingBlackPawn();

    // -- King-zone counts and collections (king_zone_tests.cpp) --
    // The black king's zone (its neighbours) is scanned from below-left clockwise.
    uint8_t CountWhitePawnsOnSeventhRank() const;
    uint8_t CountMobileWhitePawnsOnSeventhRank() const;
    uint8_t CountWhitePawnsInFrontOfBlackKing() const;
    uint8_t CountBlackKingZoneFieldsOnWhiteRookLines() const;
    uint8_t CountBlackRooksGuardingWhiteKingZone() const;
    // The unpinned white figures (no pawns) that attack the black king's zone; the line form
    // only bishops, rooks and queens.
    void CollectWhiteGuardsOfBlackKingZone(TSmallFieldSet& out) const;
    void CollectWhiteLineGuardsOfBlackKingZone(TSmallFieldSet& out) const;
    // The first zone field (in the collections' order) guarded by one white man only, when Black
    // can win that man (a queen with a safe move aside): {its field}, else empty.
    TSmallFieldSet& FindVulnerableSoleGuardOfBlackKingZone(TSmallFieldSet& out);
    bool CanBlackTakeAnyField(const TSmallFieldSet& set) const;
    bool CanWhiteHeavyFigureReachBlackKingZone() const;
    // Drops the blocked figures on the two fields (null: the sea snake's pendulum fields).
    void RemoveSeaSnakeFieldsFromBlockedList(const uint8_t* pair);
    // The fields two king steps from the black king, free of black men and not attacked by
    // White with the king on its field.
    uint8_t CountUnattackedSecondRingFields() const;
    uint8_t CountBlackPawnsAroundBlackKing() const { return CountBlackPawnsNearBlackKing(0); } // the 3 x 3 box

    // -- Black mobility probes (black_mobility_probes.cpp) --
    // With White to move these answer for the position after a White pass; a pass made while
    // White was in check lets the checking figure count as mobile. The black men whose moves
    // avoid a mate in one (their fields added to out when given).
    uint8_t CollectMovableBlackMen(TSmallFieldSet* out);
    // 1 when a black figure (not king or pawn) has a move after which the near-leaves search
    // finds no mate.
    uint8_t HasBlackFigureMoveEscapingNearLeavesMate();
    // 1 when a black figure has a move that does not leave it en prise; 0 as soon as two
    // figures are stuck (their moves refuted or all into capture).
    uint8_t HasBlackFigureSafeMove();
    // Black men (king included, pawns not) with a move after which White has no mate in one and
    // the man is not en prise; counting stops above 2.
    uint8_t CountBlackMenWithSafeNonMatingMoves();
    uint8_t CountBlackMenWithMovesAvoidingMateInOne();
    // White to move: a quiet move leaves the black king without flights and threatens mate in
    // one; a move after which every reply (or a Black pass) allows mate in one.
    bool HasQuietMateThreatMove();
    bool HasWhiteMoveWithForcedMateInOne();

    // -- Surrounded-king promotion test (surrounded_king_promotion.cpp) --
    // A step of the selection by material: whether White's figures (W, men discounted for an
    // endangered queen) make SH_ASSERTBLACKKINGSURROUNDED sound; switches it on and answers
    // true when they do.
    bool TestSurroundedKingPromotion(uint8_t whiteFigures, uint8_t men);

    // A White bishop, rook, queen or knight (not the key figure of SH_KEYWHITEFIGURE) has a
    // legal move that Black cannot spoil: 1, else 0.
    uint8_t HasWhiteFigureMoveBlackCannotSpoil();

    // -- Double-check confinement (double_check_confinement.cpp) --
    // White to move: a battery's front man gives double check and the black king keeps at most
    // two flights, also after each of its replies. The argument is not used.
    bool HasWhiteDoubleCheckConfiningBlackKing(int unused);

    // -- Relaxation position tests (relaxation_tests.cpp) --
    bool IsLoneQueenAgainstShutInFigures();
    bool ShouldUseExtEdgeHeuristic();
    // Sets the context's m_bEdgeInclCorner when it answers true.
    bool TrySetEdgeInclCorner();
    // Takes the covered rooks (m_ReleasedBlockedFigures) off the list; true when some remain.
    bool ReleaseBlockedFigures();
    // With a blocked black queen, keeps only the blocked figures that are not minor ones.
    bool DropBlockedBishopsAndKnights();

    // -- Relaxation between passes (relaxation.cpp, relaxation_passes.cpp) --
    // One step of relaxing the root's special heuristics after a pass without the answer: 0
    // nothing is left (the set is empty), 1 run another pass, 255 the same after the step that
    // depends on the time the passes took. An exception leaves the board, its context's search
    // data and the problem's safe mode as they were before the call.
    uint8_t TryRelaxSpecialHeuristics();
    // One line of the relaxation log for this board (the setting TryRelaxSpecialHeuristicsLog).
    void LogTryRelaxSpecialHeuristics(bool bBefore);
    // The relaxation steps that would follow from the present state; the board, its context's
    // search data, the safe mode and the problem's relaxation ticks are left as they were.
    TRelaxationPassCount& CountRelaxationPasses(TRelaxationPassCount& out, bool bStopWhenEdgeHeuristicsGone);
    // The first pass of a FindForcedMate solve set up with the preliminary edge pass: the
    // extended edge in place of the edge heuristics; true when it switched the set.
    bool ApplyPreliminaryPassHeuristics();
    void ClearKeyWhiteFigureAndFindForcedMate();


    // ---- Mobility and move lists (analysis/mobility/) ----
    // -- Black mobility and promotion guard (black_moves_and_promotion_guard.cpp) --
    // Black, to move and not in check, has one legal move and no more.
    bool HasBlackExactlyOneLegalMove();
    // The white figure on the field alone keeps a 2nd-rank black pawn from promoting.
    bool IsFigureSoleGuardAgainstBlackPromotion(uint8_t guard);
    uint8_t CountBlackPawnMoves();
    // The legal moves of the black pawn (a promotion counts 4); checks and en passant aside.
    uint8_t CountBlackPawnLegalMoves(int file, int rank) const;

    // -- Move appenders (move_appenders.cpp) --
    // Each takes the count of the caller's list, appends moves it does not hold yet (value 0)
    // and returns the new count.
    uint8_t AppendWhitePawnPromotions(uint8_t count, TMove* list);
    uint8_t AppendWhiteBatteryMoves(uint8_t count, TMove* list);
    uint8_t AppendWhiteCheckReplies(uint8_t count, TMove* list);
    uint8_t AppendWhitePawnAdvancesFromSixthRank(uint8_t count, TMove* list);

    // -- Two move reach (two_move_reach.cpp) --
    bool CanBlackFigureReachField(int file, int rank);

    bool CanAnyBlackFigureReachFieldInTwoMoves(int file, int rank);

    bool CanBlackFigureReachFieldInTwoMoves(uint8_t from, uint8_t to);

    // The black figure is pinned on a free line to its king (not when it can move along it).
    bool IsBlackFigurePinnedOnLine(int file, int rank) const;

    // Black's two-move reach of a field (the king, exempt pawns and unpinned figures asked); the
    // list variant appends each figure's first moves, leaving out the figure on `excluded`.
    uint8_t GenerateAllBlackMovesTowardField(int file, int rank, TMove* out, uint8_t excluded);

    uint8_t GenerateBlackMovesTowardField(uint8_t from, uint8_t to, TMove* out);

    // Two-move reach: some white figure (not one on the target) / the black figure on `from` /
    // some black figure (or the one on the target by any legal move) gets onto the target
    // within two of its own moves. The board is the same afterwards.
    bool CanWhiteFigureReachFieldInTwoMoves(int file, int rank);
    // The first moves of those routes, every route written (duplicates kept); no capacity test.
    uint8_t GenerateWhiteMovesTowardField(int file, int rank, TMove* out);

    // -- Black mobility and immobility (black_mobility.cpp) --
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

    // -- White moves that pin a black figure (pinning_moves.cpp) --
    // The White moves that would pin the black figure on the field against its king (castling
    // as the king's move e1-c1 / e1-g1); FromLists finds the line figures by the White figure
    // lists (asked while they are valid). The count is returned; room for MAX_MOVES.
    uint8_t CollectWhitePinningMoves(TMove* out, int8_t file, int8_t rank) const;
    uint8_t CollectWhitePinningMovesFromLists(TMove* out, int8_t file, int8_t rank) const;
    template <bool bFromLists>
    uint8_t CollectWhitePinningMovesOf(TMove* out, int8_t file, int8_t rank) const;

    // -- Black mobility counts (black_mobility_counts.cpp) --
    // Black figures with a legal move; with White to move answered after a White pass (the
    // board is not changed). After a pass out of check the checking figure counts as movable.
    // Pawn advances count only where the name says so; a list receives the fields (no twice).
    uint8_t CountMovableBlackFigures(uint8_t bCountPawnAdvances);
    uint8_t CountMovableBlackFiguresExceptAdvances();
    uint8_t ListMovableBlackFigures(TSmallFieldSet* list);
    // 1 when a black figure other than a pawn has a legal move, else 0.
    uint8_t CanBlackNonPawnFigureMove();
    uint8_t CountBlackKingFlightFieldsUpTo2() const;
    // Black figures (pawns included) next to the black king.
    uint8_t CountBlackFiguresNextToBlackKing() const;
    enum : int { MOBILITY_WITH_ADVANCES, MOBILITY_WITHOUT_ADVANCES, MOBILITY_NON_PAWN };
    template <int nKind>
    uint8_t CountMovableBlackFiguresOf(TSmallFieldSet* list);

    // -- Black checking moves (black_checking_moves.cpp) --
    // Black to move: the pseudo-legal black moves that check the white king, read off the
    // geometry (per figure its direct checks, then the moves that uncover a line figure; a move
    // that does both is listed twice). The board is not touched.
    uint8_t GenerateBlackCheckingMoves(TMove* out);

    // -- White moves onto a field (moves_onto_field.cpp) --
    // White's captures of the figure on the target (board scan, or the white figure lists), and
    // White's moves onto the target under the check state. No pin test; room for 25 moves.
    uint8_t GenerateWhiteCapturesOnField(TMove* out, uint8_t target) const;
    uint8_t GenerateWhiteCapturesOnFieldByFigureLists(TMove* out, uint8_t target) const;
    uint8_t GenerateLegalWhiteMovesToField(uint8_t target, TMove* out) const;

    // -- Mobility of a black figure under pins (black_figure_mobility.cpp) --
    // The black figure on the field can move with the pins to its king respected; a line figure
    // needs a way on after its first step. An empty field or a White figure: false.
    bool IsBlackFigureOnFieldMobile(int file, int rank);
    bool IsBlackRookOnFieldMobile(int file, int rank) const;
    bool IsBlackBishopOnFieldMobile(int file, int rank) const;
    bool IsBlackQueenOnFieldMobile(int file, int rank) const;

    // -- Useful moves (useful_moves.cpp) --
    // Useful Black moves and harmless White moves (moves made on the position stack).
    bool HasBlackFigureUsefulMove(uint8_t field, bool bCapturesOnly);
    bool HasBlackFigureUsefulMoveNoHangingTest(uint8_t field, bool bCapturesOnly);
    bool HasBlackFigureUsefulMoveWithEscapeTest(uint8_t field, bool bCapturesOnly);
    bool HasBlackFigureUsefulMoveSimple(uint8_t field, bool bCapturesOnly);
    uint8_t CountBlackFiguresWithUsefulMove();
    uint8_t CountWhiteFiguresWithHarmlessMove(TFieldSet* list);
    uint8_t ListBlackFiguresWithUsefulMove(TSmallFieldSet* list);
    uint8_t ListBlackFiguresWithUsefulMoveInclAdvances(TSmallFieldSet* list);
    uint8_t GetFewestMovableBlackFiguresAfterWhiteMove();

    // -- Forcing white moves (forcing_white_moves.cpp) --
    uint8_t CollectForcingWhiteMoves(TMove* out);
    // The choices of the forcing-line look-ahead. White to move: the moves that keep the line
    // forcing (check, a single black move, a mate threat, or a quiet squeeze), in generation
    // order. Black to move: true when exactly one reply escapes White's mate within three moves
    // (it is written to out); false as well when some reply leaves White unable to force mate.
    uint8_t SelectForcingWhiteMoves(TMove* out);
    bool FindOnlyBlackReplyAvoidingMate(TMove& out);

    // Forcing White moves and the rook-takes-pawn probe.
    uint8_t TestBlackPawnOnFileAbove(uint8_t field);
    bool HasWhiteMatingMoveAfterBlackPass();
    bool CanBlackBringFigureToField(uint8_t target, uint8_t stop);

    // -- Black mobility material (black_mobility_material.cpp) --
    // After a Black move: the figure that moved can be won.
    bool IsLastMovedFigureHanging();

    // Black mobility and material.
    bool CanBlackMove(bool bCountPawnAdvances);
    uint8_t GetCheapestWhiteAttackerOfField(int8_t file, int8_t rank) const; // figure code, 0 none
    uint8_t GetMaxValueWinnableByBlack();
    uint8_t GetMaxBlackPromotionGain();
    bool CanBlackFigureMoveAvoidMateInOne(uint8_t field, bool bCapturesOnly);
    // direction: file step in the low byte, rank step in the high byte; that neighbour is left out.
    uint8_t CountRookLineNeighbours(uint8_t field, uint16_t direction);
    uint8_t CountQueenLineNeighbours(uint8_t field, uint16_t direction);

    // -- Passing side (passing_side.cpp) --
    bool HasWhiteMateThreat();

    // Probes with a passing side. MakeWhitePassInPlace turns this fresh copy into a White pass
    // (false, unchanged, when White was in check on the previous board). The probes after a
    // White pass answer, with White to move, for the position after a pass made on a copy.
    bool MakeWhitePassInPlace();
    // Black to move: after a Black pass (none in check) White mates in one.
    uint8_t CanBlackFigureMoveAfterWhitePass();
    // The black figures with a legal move, their fields added to out (not cleared, no twice).
    uint8_t ListMovableBlackPiecesAfterWhitePass(TSmallFieldSet* out);
    bool CanBlackFigureMoveSafelyAfterWhitePass();
    // A legal White move that repeats no position and leaves the moved figure safe (Black to
    // move: after a Black pass).
    bool HasWhiteSafeMove();
    // After a White pass when White is to move: a black man other than the king has a legal
    // move (the checker of a pass out of check counts at once).
    bool CanBlackManOtherThanKingMove();
    // The same for the white figure on the field alone: its first such move, the position of
    // two moves before not brought back (Black to move: after a Black pass; in check false).
    bool HasSafeNonRepeatingMoveOfWhiteFigure(uint8_t field, int unused);
    // Its moves after which Black cannot take it (Black to move: after a Black pass).
    uint8_t CountSafeMovesOfWhiteFigure(uint8_t field, int unused);
    // Some white queen has such a move; on Black's turn a checking queen, and every queen in
    // double check, is left out.
    bool HasWhiteQueenSafeMove();
    // A black pawn covered by a black piece that can advance or capture a white man.
    bool HasMobileBlackPawnDefendedByPiece();
    // The same without the repetition test; with Black to move (not in check) after a Black
    // pass, in check false. Despite the name it searches no mate: the callers ask whether White
    // has a safe waiting move while Black passes.
    bool SearchWhiteMateWithBlackPassing();

    // -- White waiting and approach moves (white_waiting_and_approach_moves.cpp) --
    // White's waiting moves (answered for White to move; with Black to move after a Black pass).
    // Figures with a move that spoils nothing (pawns by the blockade rule) / other than pawns,
    // listed in list when given; figures with a legal move.
    uint8_t ListWhiteFiguresWithTempoMove(TFieldSet* list);
    uint8_t ListWhiteFiguresWithHarmlessMove(TFieldSet* list);
    uint8_t CountWhiteFiguresWithLegalMove();

    // White moves toward the black king. Safety class: 0 held by a pin, 1 free (a king step onto
    // an attacked field), 255 not a move of this kind.
    uint8_t ClassifyWhiteMoveSafety(const TMove& move) const;
    bool TestWhiteMoveSafetyNearBlackKing(const TMove& move);
    // After the move the field is covered by the mover or by a line it opens.
    bool DoesWhiteMoveCoverField(const TMove& move, uint8_t field);
    // White in check: king steps toward a and b, captures of the checker bearing on b, king steps
    // unmasking a line onto b; sorted, the count returned.
    uint8_t CollectWhiteCheckRepliesTowardFields(int fileA, int rankA, int fileB, int rankB, TMove* out);

    // Threat tests of a candidate: the black move from -> to against White's mate in one: 2 no use
    // (refused or mated), 1 a check White answers only by leaving a black line open, 0 otherwise.
    uint8_t TestBlackCaptureAgainstMateInOne(uint8_t to, uint8_t from);
    // Nothing below the black pawn on (file, rank) stops it: no White king or pawn in the band,
    // no trapped White officer guarding the file, no pinned black figure on it.
    bool TestBandBelowBlackPawn(int file, int rank);

    // -- Black moves onto field (black_moves_onto_field.cpp) --
    // Black moves onto a field and Black figure steps.
    // The Black moves that end on the field (pseudo-legal; in check only the king's step or an
    // interposition or capture of the checker); a pawn move onto the first rank four times.
    uint8_t GenerateBlackMovesOntoField(uint8_t target, TMove* out) const;
    // The legal Black moves onto the field, leaving out a move from the excluded field (NO_FIELD:
    // none left out).
    uint8_t GenerateLegalBlackMovesToField(int file, int rank, TMove* out, uint8_t excluded);
    // Some black figure other than the one on the field can move there legally: pawns by their
    // own steps, captures and en passant, the king by a step.
    bool CanBlackFigureMoveToField(int file, int rank);
    // The black figure on the field can step to an orthogonal / diagonal neighbour without
    // breaking a pin.
    bool TestFieldsBesideField(int file, int rank) const;
    bool TestFieldsDiagonalToField(int file, int rank) const;
    // The Black moves that bring a figure not attacking the field yet into an attack on it.
    uint8_t ListBlackMovesToAttackField(int file, int rank, TMove* out);
    // The first step of a White king route to the black king over fields Black cannot contest,
    // or 255.
    uint8_t FindWhiteKingRouteToBlackKing();

    // -- Mobile white figures (mobile_white_figures.cpp) --
    // The White figures with at least one legal move.
    uint8_t CountMobileWhiteFigures();

    // -- Safe move of one black figure (black_figure_safe_move.cpp) --
    // Black to move: a legal move of the figure on the field (only captures with
    // bCapturesOnly) that White can no longer answer with a forced mate, or that leaves the
    // figure neither en prise nor hanging and allows no mate in one.
    bool HasBlackFigureSafeMove(uint8_t field, bool bCapturesOnly);

    // -- Black mobility predicates (black_mobility_predicates.cpp) --
    // The black figures other than plain pawns with a safe move (made, and then no mate in one
    // and the figure not en prise, or White can no longer force mate); with White to move after a
    // White pass. The first counts the king and stops at 2; the second leaves the king out,
    // counts all and, under SH_DONTLETFIGUREUNBLOCK, only the recorded blocked figures it marks.
    uint8_t CountBlackFiguresWithSafeMoves();
    uint8_t CountBlackFiguresWithSafeMovesExceptKing();
    // The black figure on the field can move at all, judged from the fields that decide (no
    // moves generated); false for a blocked pawn, an empty field or a white figure.
    bool CanBlackFigureMove(int file, int rank);
    // A white bishop, rook, queen or knight stands in front of a black pawn on the second rank
    // that a black pawn protects.
    bool IsWhiteFigureBlockadingProtectedBlackPawn();

    // ---- Single figures, lines and last-move tests (analysis/figures/) ----
    // -- Last-move tests and reach of the kings' surroundings (last_move_and_reach_tests.cpp) --
    // Diagonal neighbours of the field on the board that hold no black figure.
    uint8_t CountOpenDiagonalNeighbours(uint8_t field) const;
    // A black bishop or knight has just left the rim for a protected inner field.
    bool DidBlackMinorFigureLeaveEdge() const;
    bool DoesLastMoveUndoOwnPreviousMove() const;
    bool DoesLastMoveTouchRootBlackKingField() const;
    bool CanWhiteQueenReachBlackKingZone(uint8_t queen);
    bool CanWhiteQueenLandSupportedNextTo(int file, int rank) const;
    // Empty field: a White knight, bishop, rook or queen can move onto it; black figure: one of
    // them can take it legally (none while White is in check from elsewhere); white figure: false.
    bool CanWhitePieceTakeOrReachField(int file, int rank) const;
    bool HasWhiteHeavyFigureBehindField(int file, int rank) const;
    bool CanBlackFigureReachWhiteKingZone(int file, int rank) const;
    // A white figure can step off a white slider's line to the black king (a check in waiting).
    bool HasWhiteLineBlockerToBlackKing() const;

    // -- Attack tests around single figures (single_figure_tests.cpp) --
    // The black figure on the field attacks a white figure (not king or pawn; near the black
    // king: any within two fields of it). White figures do not end a line.
    bool DoesBlackFigureAttackWhiteFigure(uint8_t field) const;
    bool DoesBlackFigureAttackWhiteFigureNearBlackKing(uint8_t field) const;
    bool CanBlackCaptureOnFieldWithFigureLifted(int file, int rank, uint8_t field);
    // White to move: a score of White's captures of the listed fields (positive: unprotected).
    int8_t EvaluateListedCaptures(uint8_t count, const uint8_t* fields, const uint8_t* flags, uint8_t extra);
    uint8_t CollectSlidersUnmaskedByLastMove(uint8_t* fields, uint8_t* flags);
    bool IsUnprotectedWhiteMinorFigureInLine(uint8_t field) const;
    uint8_t CountSliderFieldsNextToField(uint8_t target, uint8_t figureField) const;
    bool DoesUnattackedBlackKnightCoverField(uint8_t field);
    bool IsLastCaptureNearBlackKingSafe();

    bool IsFindForcedMateKindAbove3() const;
    bool DoesWhiteRookOrQueenBearOnField(int file, int rank) const;
    uint8_t FindDiagonalNeighbourNextToBlackKing(uint8_t field) const;
    bool HasBlackFiguresNotJustPromoted() const;
    bool CanWhiteQueenMateWithBlackPassing();
    // 0 no; else the number of white queens that approach the black king.
    uint8_t IsWhiteQueenNearBlackKing() const;
    bool CanWhiteFigureApproachBlackKing(uint8_t field) const;
    uint8_t CountWhiteHeavyFiguresApproachingBlackKing() const;
    uint8_t CountWhiteMinorFiguresApproachingBlackKing() const;
    bool TestQueenEndingFlights();
    // The fewest steps a white pawn needs to promote (a black pawn in front alone adds 2); 0xFFFF none.
    uint16_t GetWhitePawnPromotionDistance() const;

    // -- Last-move material tests (last_move_tests.cpp) --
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

    // -- Moved-figure and reply services of the candidate scoring (candidate_scoring_services.cpp) --
    // After a White move: 0 when Black cannot win the figure that moved, else its class (pawn 1,
    // bishop or knight 2, rook 3, queen 4). The flag is kept for the callers' interface.
    uint8_t GetMovedFigureRisk(bool bLegalOnly);
    // Two or more White figures attack the field, or one that does not stand on from.
    bool IsFieldDefendedByOtherWhiteFigure(uint8_t field, uint8_t from) const;
    // Black to move: Black has a legal reply and after every one White still promotes a pawn
    // within the plies; a reply that takes a White figure other than a pawn, or ends White's
    // mate, answers false.
    bool IsPawnRaceWonAfterEveryReply();
    // A neighbour field of the black king off the board's edge that White does not attack.
    bool HasUnattackedInnerNeighbourField() const;
    // A neighbour field of the black king two or more fields from every edge that White does not
    // attack.
    bool HasUnattackedNeighbourFieldAwayFromEdge() const;

    // -- Field and figure predicates of the position-feature tests (field_predicates.cpp) --
    // The White figure's neighbours (jump fields) all hold White men other than the king (the
    // InclKing form: any White figure); a bishop may also face an edge field next to the black
    // king that White holds without it. Sliders are judged by their neighbours.
    bool IsWhiteFigureHemmedIn(uint8_t field);
    bool IsWhiteFigureHemmedInInclKing(uint8_t field);
    bool CanWhiteKnightJumpToField(int8_t file, int8_t rank) const;
    // An empty safe field far from the black king with two neighbouring safe fields, or 255.
    uint8_t FindWhiteKingTriangleField() const;
    // The cheapest usable entry of an attacker list (x-rays skipped, a pinned one only along its
    // pin line), as written in the list; 0xFF when none.
    uint8_t FindCheapestListedAttacker(uint8_t count, const uint8_t* list, uint8_t target) const;
    // The black figure on the target could stand on the field without being won; a White pawn
    // (or the cheapest capturer of an uncovered field) that wins it goes into the set;
    // bSingle: exactly one White attacker.
    bool TestWhitePawnCaptureBetween(int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank, uint8_t& bSingle,
                                     TSmallFieldSet& set) const;
    // Along the rank and file through the field: an escape for the black figure on the target
    // (a safe field, or a White capture target: rooks and queens, any piece with bAnyFigure).
    bool CanWhiteFigureControlFieldLines(int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank, uint8_t bAnyFigure,
                                         TSmallFieldSet& set) const;

    // Pawn-support tests of the blockade predicates.
    // The shared-control fields of the figure with the listed figures; false when none.
    bool CollectSharedControlFields(uint8_t field, const TSmallFieldSet& figures, std::map<uint8_t, TSmallFieldSet>& out);

    // -- Lines through vacated and pinned fields, White interposers (line_tests.cpp) --
    // The slider of the last mover's colour that the last move unmasked toward the given field (on
    // a line with the from-field, the fields between empty), when it is not pinned off the line
    // and is protected (the given field emptied for that test) or next to its king with at most
    // one attacker; NO_FIELD otherwise.
    uint8_t TestLineFromLastMoveFromField(int file, int rank);
    // The field is on an open line to the black king with a White slider of the line's kind
    // behind it.
    bool IsFieldOnPinLineToBlackKing(uint8_t field) const;
    // A White figure other than the king that can step onto the (empty) field without a capture
    // and without uncovering its king; out receives its file and rank.
    bool FindWhiteFigureMovingToField(int file, int rank, int8_t* out) const;
    // Fields a and b are a knight jump apart, or share a line whose fields between are empty with
    // the given field emptied for the test.
    bool AreFieldsLinkedWithFieldEmptied(int emptiedFile, int emptiedRank, int fileA, int rankA, int fileB, int rankB);
    // The white queen, rooks and bishops whose lines run through the field and on past it (the
    // first figure from the field on each line, not pinned off it): their fields, and per entry
    // the SLIDER_LINE_* flag of the first figure beyond the field; the count (8 at most).
    uint8_t CollectWhiteSlidersThroughField(uint8_t field, uint8_t* fields, uint8_t* flags);

    // -- Slider lines (slider_lines.cpp) --
    // The black figure (not a pawn) the White slider on the field pins to the black king, or 0.
    uint8_t FindBlackFigurePinnedBySlider(uint8_t field) const;
    bool DoesWhiteSliderPinBlackNonPawn(uint8_t field) const;

    // -- Candidate figure tests (candidate_figure_tests.cpp) --
    // Blocked and promoted black figures. The blocked figure on the field was marked at the root
    // / stands on its initial field (SH_DONTLETFIGUREUNBLOCK) / a marked one next to the field
    // is undefended; the black figure on the field came from a promotion within six Black moves.
    bool IsBlockedFigureInFieldSet(uint8_t field) const;
    bool IsBlockedFigureOnInitialField(uint8_t field) const;
    bool IsUndefendedMarkedBlockedFigureNear(uint8_t field) const;
    bool IsRecentlyPromotedBlackFigure(uint8_t field) const;

    // Pawn races: the black knight on the field gets in front of the White pawn in time.
    bool CanBlackKnightHoldPawnPath(uint8_t knightField, uint8_t pawnFile, uint8_t pawnRank);

    // The black king's edge line and its pawns: 0, 1, or 255 (no edge line).
    uint8_t IsFieldAwayFromBlackKingEdgeLine(uint8_t field);
    uint8_t IsFieldFarFromBlackKingEdgeLine(uint8_t field);
    bool HasBlackPawnNextToBlackKingWithSafeMove();

    // Figure lookups of the candidate evaluation. out (may be null) receives the trapped fields.
    uint8_t CountTrappedWhiteFigures(uint8_t* out);
    uint8_t GetWhiteBishopField() const;

    // Some White move protects the field (a White figure): by the figure moved or by a White line
    // figure it unmasks; judged on the board with lines, jumps and pins.
    bool CanWhiteMoveProtectField(int8_t file, int8_t rank);

    // -- Line paths (line_paths.cpp) --
    // Line paths and figure reach (pure queries).
    // A White line figure on the first field can use the straight line to the second: at most
    // one figure stands between, and it can be removed in one move.
    bool IsLinePathUsable(int fromFile, int fromRank, int toFile, int toRank);
    // A White knight or line figure gets onto the field's file, at or below the field, in time.
    bool CanWhiteFigureReachFileInTime(uint8_t field);
    // The White knight, rook, bishop or queen on the field is near enough to the black king.
    bool IsWhiteKnightOrLineFigureNearBlackKing(int file, int rank);
    // The White rooks that cut the black king off, safely (asked with two rooks and one minor
    // figure against one black minor figure).
    uint8_t CountWhiteRooksCuttingOffBlackKing();
    // Some field of files firstFile..lastFile, rank indices 0..lastRank, that no black figure but
    // the king attacks is held by White.
    bool IsFieldInRectangleControlledByWhite(int firstFile, int lastFile, int lastRank);

    // -- Candidate threat flags (candidate_threat_flags.cpp) --
    // Sets the candidate's threat flag (m_bLosesMaterial) and special-figure flag (m_bSacrifice)
    // in out from the threat rating of the board after the move and tests around the black king;
    // this is the board before the move.
    void SetCandidateThreatFlags(TReplyAnalysis& out, const TReplyAnalysis& candidate, TChessboard* after);
    // Black to move: White has a good recapture after every black move onto the field.
    bool CanWhiteAnswerEveryBlackMoveOntoField(uint8_t field);
    // Black to move: after every black move onto the field White mates with Black passing.
    bool DoAllBlackMovesOntoFieldAllowMate(uint8_t field);

    // -- Per-reply analysis of a candidate move (candidates/reply_analysis.cpp) --
    // White to move: makes record.m_Move on the position stack and judges Black's replies one by
    // one by short mate tests and the registers, filling the record. -1 the move cannot be made,
    // 127 it repeats the line (safe mode), 0 every reply is answered, else the unanswered count,
    // +96 when a reply leaves White no mate, +48 when one repeats or is doubtful, or 32 when the
    // single refutation leads into a root transposition. bRecordWhiteAnswer: the mate tests that
    // leave White's answer in the context's m_MatingMove; bForRootPreparation: the root copy.
    template <bool bRecordWhiteAnswer, bool bForRootPreparation>
    int16_t AnalyseReplies(TReplyAnalysis& record, bool bQuickFirst, bool bCountPinnedFigures, bool bJudgeCheckingReplies);
    // The white figure on the field is protected by a white figure the pin rule lets take back
    // there; the queen-check rule of the per-reply analysis asks it for the checking queen.
    bool TestFieldForSequentialSearch(uint8_t field) const;
    // White to move: the move is legal and checks (made on the position-stack slot).
    bool IsCheckingMove(TMove move) const;
    // Sum over the 5 x 5 box around the black king (its own field left out) of the White figures
    // that can legally capture on each field.
    uint8_t CountWhiteControlAroundBlackKing() const;
    // The move's to-field (not holding a black figure) is crossed by the lines of two black line
    // figures that reach past it, and not along one line; three such figures always count.
    bool IsFieldOnTwoBlackLines(TMove move) const;
    // White to move: a White pawn on the 7th rank can promote now, on a field Black does not
    // hold (or holds with one defender against two capturing pawns), without leaving a pin.
    bool CanPromoteFromSeventhRank();
    // White to move, its king not in check: a White pawn on the 6th rank reaches the 8th rank in
    // two moves that Black cannot stop.
    bool CanPromoteFromSixthRank();
    // The moves of the list that are legal, give no check, leave the moved figure not hanging and
    // threaten mate in one or two.
    uint8_t CountQuietMateThreats(uint8_t count, const TMove* list);

    // -- Line figure and escort tests (line_figure_and_escort_tests.cpp) --
    // Single figures near the black king. The rook-line code sums 1 (open rank), 5 (with a partner
    // on it), 16 (the partner attacked), 64 (the partner reaches the king); 2, 8, 32, 128 the same
    // for the file.
    bool CanBlackFigureGetNextToBlackKing(int file, int rank);
    bool CanLineFigureHitPieceNextToBlackKing(uint8_t field);
    uint8_t RateRookLines(int file, int rank);
    bool DoesWhiteKingEscortPawnToPromotion();

    // -- Line figure reach (line_figure_reach.cpp) --
    // The legal captures of White / Black onto the field (none under a single check from
    // another field); a promoting pawn capture is listed once, with promotion byte 16.

    // ---- Position predicates and counters (analysis/position/) ----
    // -- Small position predicates (small_predicates.cpp) --
    // The first black figure on a1-h8 when the field is on it, else on h1-a8; 255 none.
    uint8_t FindFirstBlackFigureOnLongDiagonal(uint8_t field) const;
    // A black queen on the field with fewer than three moves.
    bool IsBlackQueenNearlyTrapped(uint8_t field) const;
    bool IsWhitePawnNextToBlackKing() const;
    bool HasProtectedWhitePawnNextToBlackKing() const;
    // A black figure (pawns too) within n + 1 files and ranks of the black king.
    bool HasBlackFigureNearBlackKing(uint8_t n) const;
    bool HasEdgeHeuristic(bool bWithSurrounded) const;

    // -- Position tests of the special heuristics (heuristic_position_tests.cpp) --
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
    uint8_t CountImprisonedWhiteFigures();
    bool HasUnstoppableWhitePawnAfterSafeCapture(uint8_t field);
    bool CanBlackCaptureLastMovedWhiteFigure();

    // -- Safe-move test and the custom FindForcedMate choice (safe_move_test.cpp) --
    // The white figure on the field keeps a move that wins or holds it (the board is kept).
    bool HasWhiteFigureSafeMove(uint8_t field);
    void SelectFindForcedMateCustomMode();

    // -- Position tests and move scoring of the reply filters (reply_filter_tests.cpp) --
    // An ordering score of a field relative to the black king (255 its own field).
    uint8_t GetBlackKingDistanceScore(int file, int rank) const;
    bool DoAllMovesStartFromSameField(const TMove* list, uint8_t count) const;
    // Lowers the scores of White king moves along the edge and sorts the list when it did.
    void AdjustWhiteKingMoveScoresAtEdge(TMove* list, int count) const;
    bool CanBlackKingWalkToOpenField(uint8_t steps, int file, int rank);
    bool IsLowFileZoneObstructed(int file, int ranks) const;
    uint8_t CountLowFieldsNearBlackKing(const TSmallFieldSet& set) const;
    // A field next to the white king that no other white figure covers.
    bool HasUncoveredFieldNextToWhiteKing();

    // Reply-filter look-aheads. Black to move: with the colours swapped and the ranks mirrored,
    // the former Black side mates in two (asked after a White move; false with fewer than 4
    // plies left).
    bool CanBlackMateInTwo();
    // White to move: a legal move after which Black has no mate in two.
    bool HasWhiteMoveWithoutMateThreat();
    // White to move: a legal move after which every Black check can be parried and no Black move
    // refutes the mate.
    bool HasWhiteMoveSafeFromBlackChecks();
    // White in check: the black pawn on the 1st or 2nd rank promotes on a field the white king
    // cannot cover in time.
    bool IsBlackPromotionFieldBeyondWhiteKing(uint8_t pawnField);

    // -- Position counters (position_counters.cpp) --
    bool MatchesQueenVersusRookPattern() const;

    // Small position predicates. The first field (file by file, ranks upward) of the box spanned
    // by a and b, widened by one line where they share one, that Black does not attack; 0xFF.
    uint8_t FindFieldNotAttackedByBlackBetween(uint8_t a, uint8_t b) const;
    uint16_t RateWhiteRookLines(int file, int rank) const;
    uint16_t RateBlackRookLines(int file, int rank) const;
    bool IsBlackFigureEnPrise(bool bCountDefenders) const;
    // Sets STATE_WRONG_BISHOP when White's one figure is a bishop not matching the promotion
    // field of its rook-file pawns; clears it otherwise.
    void UpdateWrongBishopFlag(uint8_t whiteFigures);
    // The black figure is held: listed blockable, the king, or a pawn blocked by black figures.
    bool IsStuckBlackFigure(uint8_t field) const;
    bool TestBlackKingStuckNeighbours() const;
    bool IsWhiteMaterialSmall() const;

    // -- Small position predicates and counters (position_predicates.cpp) --
    // A field of the file from rank 6 down to rank + 1 is attacked by Black.
    bool IsWhitePawnPathAttackedByBlack(int file, int rank) const;
    bool HasWhitePawnBelowOnFile(int file, int rank) const;
    bool HasBlackPawnAboveOnFile(int file, int rank) const;
    // The first white figure on a diagonal from the field (black figures are passed), or NO_FIELD.
    uint8_t FindWhiteFigureOnDiagonals(uint8_t field) const;
    uint8_t GetWhiteQueenOrRookField() const;
    // Fields a bishop or rook on the field reaches (the first occupied one when it can be taken).
    uint8_t CountWhiteBishopMobility(uint8_t field) const;
    uint8_t CountBlackBishopMobility(uint8_t field) const;
    uint8_t CountWhiteRookMobility(uint8_t field) const;
    uint8_t CountBlackRookMobility(uint8_t field) const;
    bool IsBlackPawnBackedBeforeWhiteMinor() const;
    bool IsBlackKingUncrowded() const;
    uint8_t GetWhiteMaterial() const; // 9 Q + 5 R + 3 B + 3 N
    uint8_t GetBlackMaterial() const;
    // A white queen or rook stands two files or two ranks from the black king with its line
    // toward the king's rank or file open.
    bool DoesWhiteHeavyFigureControlBlackKingLine() const;

    // -- Safe-mode decision (safe_mode_decision.cpp) --
    // At the start of a pass, with safe mode off and 13 or more plies left: switches the problem
    // to safe mode where the special heuristics may cut the solution away; true when it did.
    bool DecideSafeMode(bool bForce, THeuristicTrialCache* cache);
    // White to move mates in two when a Black reply that checks the White king counts as answered.
    bool HasWhiteMateInTwoIgnoringBlackChecks();

    // -- Small heuristic predicates (small_heuristic_predicates.cpp) --
    void SwapColoursAndMirrorRanks();

    // Small heuristic predicates and board utilities.
    bool IsFieldCoveredFromSpecialList(int8_t field) const;
    bool CanAssertBlackKingSurrounded();
    bool IsLoneBlackQueenExposedByLastMove();
    TChessboard* FindRootBoard();

    // -- Forced mate estimate (forced_mate_estimate.cpp) --
    // Measures of the FindForcedMate estimate.
    uint8_t CountWhiteAttackUnits() const;
    // Occupied fields within the radius of the black king, the king left out.
    uint8_t CountFiguresNearBlackKing(uint8_t radius) const;
    // The white rook on the field cannot be brought to bear on the black king's zone safely.
    bool IsWhiteRookFarFromBlackKingZone(uint8_t field);
    bool IsRookMateUnlikely(uint8_t field);
    // White has a queen and no black man stands within two fields of the black king; or at least
    // four white figures (king included, pawns not) stand there, one of them a rook or queen.
    bool IsBlackKingIsolated();
    // The black rook on the field can cut the black king off from its file or rank.
    bool CanFigureCutBlackKing(uint8_t field) const;
    bool IsBlackKingOnBackRankWithRookDefence();
    // The field the figure on p steps to on its way to a; 255 none.
    uint8_t GetApproachFieldTowards(uint8_t p, uint8_t a) const;
    bool CanWhiteStopFigureOnWay(uint8_t p, uint8_t a);
    // 0..4: the class of a position decided by White's minor figures and pawns.
    uint8_t ClassifyMinorFigureAttack(int16_t whiteSum, int16_t blackSum, bool bRookMateUnlikely);

    // Material and promotion estimates of the FindForcedMate selection.
    uint16_t AddBlackPromotingPawnsBonus(uint16_t v) const;
    uint16_t AdjustWhiteMaterialForPromotion(uint16_t v);
    // White can promote soon without losing the new figure (both sides to move).
    bool HasWhitePromotionProspect();
    // Adds the fields the black king reaches from the field over fields without a black figure
    // that White does not attack (the king lifted); region: 64 fields, then the count.
    void CollectBlackKingRegion(uint8_t field, uint8_t* region);
    // 0 (no early answer), 1, 2, 3 or 770.
    uint16_t EstimateFindForcedMateKindEarly(int16_t whiteSum, int16_t blackSum, uint8_t flights);

    // ---- Short mate and look-ahead probes (analysis/short_mates/) ----
    // -- Short mate and material searches (short_searches.cpp) --
    bool CanWhiteMateInTwoByMoveToField(uint8_t field);
    // White keeps the black king on the edge (or wins it back by checks) for the moves given.
    bool CanKeepBlackKingOnEdge(uint8_t moves, bool bKingsNear);
    bool CanKeepBlackKingOnEdgeAfterCheck(uint8_t moves, bool bKingsNear);
    // Black's moves that win at least threshold against every White reply (plies odd: Black's
    // ply); with a list at the top call they are listed and counted.
    uint8_t CanBlackWinMaterial(uint8_t plies, int16_t threshold, int16_t balance, TMove* out);
    bool CanWhiteWinMaterialKeepingGrip();
    // The leaf test of that search: White bears on the king's box and Black's figures are stuck.
    bool IsBlackKingGripHeld();

    // -- Black reply probes (black_reply_probes.cpp) --
    // Black to move: exactly one reply saves Black (at most one king flight); the first saving
    // reply is in *out.
    bool FindBlackSingleReply(TMove* out);

    bool HasSafeMoveOfBlackFigureOnField(uint8_t field);

    bool DoesBlackKingKeepEscapeAfterEveryWhiteMove();

    // Black reply and safe-move probes.
    // Black to move: 0 not forcing, 1 one saving reply (in *out), 2 none while in check; replies
    // onto field (-1 none) do not count.
    uint8_t TestBlackRepliesExceptToField(TMove* out, int8_t field);
    bool HasSafeBlackFigureMove(uint8_t field, bool bCapturesOnly);
    bool HasSafeBlackFigureMoveNoHangingTest(uint8_t field, bool bCapturesOnly);
    int8_t ProbeNearLeavesAfterBlackPass();

    // -- Short mate and threat tests (short_mate_tests.cpp) --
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
    // Black to move: White mates after every legal reply within the plies, counted from this
    // board (none legal: true when Black is in check). A reply the make-move routine answers with
    // a negative result is no win.
    bool WinsAgainstEveryBlackReply(uint16_t plies);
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

    // -- Forced return to the vacated field (forced_return.cpp) --
    // White to move after Black's last move: the first White move after which every legal
    // Black reply goes back to the field that move left (out[0]); 1 found, 0 none. The two
    // stack slots below the board are put back before it returns.
    uint8_t TestMovesAgainstPreviousPly(TMove* out);
    bool HasWhiteMoveAgainstPreviousPly();

    // -- Pin rule, leaving a line, check-giving tests (check_giving.cpp) --
    // The figure on the field may move in the direction (fileStep, rankStep) as far as pins
    // against its own king go.
    bool IsBlackMoveAllowedByPins(int file, int rank, int fileStep, int rankStep) const;
    bool IsWhiteMoveAllowedByPins(int file, int rank, int fileStep, int rankStep) const;
    // The figure has a legal move off the line of the given step (which uncovers a check).
    bool CanBlackFigureLeaveLine(int file, int rank, int fileStep, int rankStep);
    bool CanWhiteFigureLeaveLine(int file, int rank, int fileStep, int rankStep);
    bool CanBlackKnightMove(int file, int rank) const;
    bool CanWhiteKnightMove(int file, int rank) const;
    // The pawn on the field taking the pawn that just made its double step en passant uncovers
    // a check by a line figure of its side.
    bool DoesBlackEnPassantUncoverCheck(int file, int rank);
    bool DoesWhiteEnPassantUncoverCheck(int file, int rank);
    // Figures (no king) that can legally step onto the empty field: (file, rank) pairs, room
    // for 16.
    uint8_t ListBlackFiguresMovableToField(int file, int rank, uint8_t* pairs) const;
    uint8_t ListWhiteFiguresMovableToField(int file, int rank, uint8_t* pairs) const;
    // The side to move has a legal move that gives check.
    bool CanBlackGiveCheck();
    bool CanWhiteGiveCheck();
    bool CanBlackGiveCheckInCheck();
    bool CanWhiteGiveCheckInCheck();
    bool CanBlackQueenGiveCheck(uint8_t field) const;
    bool CanWhiteQueenGiveCheck(uint8_t field) const;
    // The fields from which the white queen on the field checks the black king in one move,
    // with White's own check state respected.
    uint8_t CountFiguresOnCheckLine(uint8_t field) const;

    // -- Mate by checks (mate_by_checks.cpp) --
    // White to move mates by a checking first move (a mate, or with more than one ply left a
    // check Black cannot take after which every answer allows a mate in one). The Find form
    // leaves the move in the context's m_FoundMove.
    bool HasWhiteMateByChecks();
    bool FindWhiteMateByChecks();

    // -- Known-mate replies (known_mate_replies.cpp) --
    // Black to move: 1 every legal reply is a mate the registers know (checkmate too), 0 some
    // reply is known not to be mated within the plies (or stalemate), -1 some stay unproven.
    int8_t AreAllBlackRepliesKnownMates();

    // -- Quick-mate avoidance and only defence (quick_mate_avoidance.cpp) --
    // With White to move these answer for the position after a White pass. A figure counts when
    // one of its legal moves leaves White without the quick mate (in one with one ply left, else
    // in two) or without a mate in one.
    uint8_t HasBlackFigureMoveAvoidingQuickMate();
    uint8_t HasBlackFigureMoveAvoidingMateInOne();
    uint8_t HasBlackNonKingFigureMoveAvoidingMateInOne();
    uint8_t CountBlackFiguresWithMoveAvoidingMateInOne(); // 127 for more than 126
    bool CanBlackPieceMoveAvoidingMateInOne(uint8_t field);
    // 1 exactly one Black move escapes the short mate (out), 0 none or several (out: the second),
    // 2 none while Black is in check.
    uint8_t FindOnlyBlackDefence(TMove& out);

    // As FindOnlyBlackDefence; a defence must also escape the seven-ply forced-mate probe.
    uint8_t FindOnlyBlackDefenceStrict(TMove& out);

    // -- Short look-ahead probes (single_refutations.cpp) --
    // For every White move that exactly one made Black reply refutes (no mate in one, or with
    // more plies no mate in two, follows), the 64 fields after that reply, when they describe the
    // position fully.
    void CollectSingleRefutationPositions(std::vector<std::array<uint8_t, 64>>& positions, bool bMateInOneOnly);

    // -- Quick win probe (quick_win_probe.cpp) --
    bool IsStrongBlackReply();
    uint8_t ScoreBlackReplies(uint8_t count, TMove* list);

    // White to move wins within n moves (mate, or Black's last heavy figure with the queen
    // safe); Find keeps the first move in the context's m_QuickWinMove.
    bool HasWhiteWinningMoveWithin(uint16_t n);
    bool FindWhiteWinningMoveWithin(uint16_t n);
    // Black to move: every legal reply loses at once (king moves mated, heavy figures taken).
    bool DoAllBlackRepliesLoseAtOnce();

    // -- Look ahead probes (look_ahead_probes.cpp) --
    uint8_t HasBlackDisruptingReply(bool bCount);

    bool HasPromotingWhitePawnMove();

    // White takes on the field and keeps a safe promotion against every recapture; false with at
    // most 2 plies left or no White pawn on the 7th rank.
    bool ProbeWhitePawnPromotion(uint8_t field);
    // Black holds out for depth more plies against every White move (checks Black can take
    // need no answer); White to move with depth 1: White has no safe move.
    bool DoAllWhiteMovesAllowReply(uint8_t depth);

    // -- Lone figure mates (lone_figure_mates.cpp) --
    // The white figure on the field mates by its own moves while Black passes (first, when Black
    // is to move; in check Black cannot pass: false), within the plies left and at most three
    // moves of the figure, never going straight back.
    bool CanWhiteFigureMateWithBlackPassing(uint8_t field);

    // -- Forced mate probe 7 (forced_mate_probe_7.cpp) --
    // White to move: a screened forcing line of up to seven plies, Black keeping a single
    // saving reply, ends in mate.
    bool ProbeForcedMateUpTo7Plies();

    // The White king steps off (or away from) the field onto a safe empty neighbour; changes
    // the board in place. False when no neighbour qualifies (board unchanged).
    bool StepWhiteKingAwayFromField(int8_t file, int8_t rank);
    bool StepWhiteKingOffField(int8_t file, int8_t rank);
    // White to move: a capture Black cannot win back after which every reply is mated; left in
    // the context's m_MatingMove.
    bool FindMatingWhiteCapture();

    // After Black's single reply: White mates in one, or the screened forcing line goes on
    // within min(plies left, budget).
    bool ContinueForcedMateProbe(uint16_t budget);

    // -- Safe check (safe_check.cpp) --
    // A safe check is a White checking move after which Black cannot take the figure that moved.
    // With Black to move Black passes first (in check: false, 0); the board is not changed. The
    // figure members ask about the white figure on the field (none there: false, 0).
    bool CanWhiteGiveSafeCheck();
    bool CanWhiteFigureGiveSafeCheck(uint8_t field);
    uint8_t CountWhiteFigureSafeChecks(uint8_t field);
    // Checks that recreate an earlier position of the line are skipped (not after a pass).
    bool CanWhiteFigureGiveSafeCheckWithoutRepetition(uint8_t field);
    // Any legal check of the figure, safe or not.
    bool CanWhiteFigureGiveCheck(uint8_t field);

    // -- Queen rook searches (queen_rook_searches.cpp) --
    bool DoAllBlackMovesLoseWithin(uint16_t n);
    uint8_t ScoreWhiteMovesForMateProbe(TMove* list, uint8_t count);

    // Small queen-against-rook searches. After a White move: the position is won already.
    bool IsWhiteMoveDecisive();
    // Black to move: after every legal Black move White takes the figure (where it went) safely.
    bool CanWhiteTakeFigureAfterEveryBlackMove(uint8_t field);
    // After a White move onto the tracked field: every Black move allows a mate in one or two or
    // a safe capture of the lone black rook (a stalemate does not).
    bool DoAllBlackAnswersAllowQuickMate();
    bool CanBlackPawnAdvanceToAttackField(uint8_t field) const;
    bool CanBlackPawnThreatenTrackedField();
    // The first depth up to maxPlies at which White wins the rook, its first move in move; 0 none.
    uint16_t FindRookWinByDeepening(TMove& move, uint16_t maxPlies);

    // -- Quick mate reply probes (quick_mate_reply_probes.cpp) --
    // Black to move: every black move but those of one figure (the sea-snake pendulum figure, or
    // the first of the pair holding a black figure, else the second) runs into a quick mate.
    bool AreOtherBlackMovesMetByQuickMate(const uint8_t* pair = nullptr);
    // After the black move B (White to move): White mates quickly, or has a move after which
    // Black has no holding reply; with `kingFields` every such white king move's field is added.
    bool ProbeWhiteMovesAfterQuickMateTest(const TMove& blackMove, TSmallFieldSet* kingFields = nullptr,
                                           const uint8_t* pair = nullptr);

    // -- Check sequences (check_sequences.cpp) --
    // The White bishop / rook on from reaches the field within the given moves.
    // White keeps making safe moves for the given number of moves against every reply.
    bool ProbeMovesRecursivelyB2(int16_t moves);

    // White to move: checks that leave Black one acceptable reply each (replies onto the field do
    // not count), until Black has none.
    bool ProbeMovesRecursivelyB(int8_t field);

    // -- Probe wrappers (probe_wrappers.cpp) --
    // Recursive win probes (White to move; off while m_cZugzwangQueenField is negative, false
    // while the engine holds this thread). The step: a White move that wins at once, or after
    // which every Black reply is met within depth - 1 further White moves; bTracked uses the
    // tracked scorer and strong-reply test.
    template <bool bTracked>
    bool ProbeMovesRecursivelyStep(uint16_t depth);
    // Black to move after Black's reply: scores and sorts the replies (an unparried check
    // first, refused ones last); 255 when a reply is strong or ends White's mate, else the
    // number of replies made.
    uint8_t ScoreBlackRepliesTracked(uint8_t count, TMove* replies);
    // After a Black reply: the reply keeps Black clearly alive (the tracked figure's move
    // among the rules).
    bool IsStrongBlackReplyTracked();
    // The root probes of family A; the winning move goes to m_ProbeFoundMove.
    template <int nMember>
    bool ProbeMovesRecursivelyAMember(uint16_t n);
    bool ProbeMovesRecursivelyA(uint16_t n) { return ProbeMovesRecursivelyAMember<PROBE_A_PLAIN>(n); }
    bool ProbeMovesRecursivelyATracked(uint16_t n) { return ProbeMovesRecursivelyAMember<PROBE_A_TRACKED>(n); }
    bool ProbeMovesRecursivelyAWithExtension(uint16_t n) { return ProbeMovesRecursivelyAMember<PROBE_A_EXTENSION>(n); }
    // Iterative deepening over them: the depth of the first success (its move in out), or 0.
    uint8_t DeepenProbeMovesA(TMove& out);
    uint8_t DeepenProbeMovesA2(TMove& out);
    uint8_t DeepenProbeMovesA3(TMove& out);
    // The Black move made (without legality tests), then: can the White figure on the field give
    // a safe check / the probe B2 with depth 3.
    bool CanWhiteGiveSafeCheckAfterBlackMove(uint8_t field, const TMove& blackMove);
    bool ProbeMovesAfterBlackMove(const TMove& blackMove);
    // One of the context's preset White moves gives a check Black cannot take off.
    bool HasSafeCheckInPresetMoves();

    // -- Single move mates (single_move_mates.cpp) --
    // Does the White move mate? A mate is kept in the context's m_MatingMove (promotion 0). The
    // rook, bishop and knight members try a quiet move that checks on the board itself and put
    // it back; captures and the general member go through the next stack slot.
    bool DoesWhiteMoveMate(int fromFile, int fromRank, int toFile, int toRank);
    bool DoesWhiteRookMoveMate(int fromFile, int fromRank, int toFile, int toRank);
    bool DoesWhiteBishopMoveMate(int fromFile, int fromRank, int toFile, int toRank);
    bool DoesWhiteKnightMoveMate(int fromFile, int fromRank, int toFile, int toRank);
    // The check of the mate-by-checks search: the move (promotion 0) checks, and mates, or with
    // two plies or more leaves an undefended single checker (or a double check) after which every
    // black answer allows a mate in one; the move is kept in m_MatingMove.
    bool TryWhiteCheckForMateByChecks(int fromFile, int fromRank, int toFile, int toRank);

    // -- Black route probes (black_route_probes.cpp) --
    // Black (after a White pass when White is to move) starts a two-move route to the field
    // that the make-move probes call a refutation or after which White has no mate in one.
    bool CanBlackHeadForFieldSafely(uint8_t field);

    // -- White's answers to a check (check_parries.cpp) --
    // White in check: an answer other than a king step into an attacked field exists.
    bool CanWhiteParryCheck();
    // White in check by a line figure: the white figure behind the king on the line of the check
    // that the check wins (worth more than the checker, White's last of an equal class, or
    // unprotected), else NO_FIELD. In double check the line of the figure that moved.
    uint8_t FindSkeweredWhiteFigure() const;
    // White in single check from afar: a white figure other than the king can step in between.
    bool CanWhiteInterposeCheck() const;

    // -- One White move ahead of a Black reply (preset_move_probes.cpp) --
    // The moves of the context's preset list that give a check keeping the checking figure for
    // the moment, written to out (which may be the preset list itself); their number. A single
    // king step is tried only when it uncovers a line check. With Black to move, after a pass.
    uint8_t ProbePresetWhiteMoves(TMove* out);
    // The highest figure weight of a black figure a move of the preset list can take (the king
    // only onto an uncovered field, other figures within the pin rule); a bishop or knight
    // weighs 3 when no queen or rook is left and the flag is 0.
    uint8_t ScorePresetMovesAgainstBlack(uint8_t flag);
    // White's only queen can go to the field, or check from a field that sees it, without being
    // lost there. May refresh m_cWhiteQueen.
    bool TestSingleWhiteQueenMoves(int file, int rank);
    // How many White moves keep their figure for the moment (the rule of the preset checks, for
    // quiet moves too); a single king step counts only when it uncovers a line check. With Black
    // to move, after a pass. Not the count of safe fields of CountSafeWhiteMoves(uint8_t).
    uint8_t CountSafeWhiteMoves();
    // White has a check after which every Black answer is mated next move (or none exists), or a
    // quiet move after which a Black pass allows mate in one. Wider than
    // HasWhiteMoveThreateningMateInOne, which knows only the quiet threats.
    bool HasWhiteMoveThreateningMateInOneAfterReply();

    // -- Pinned figures beside the White king (white_king_neighbourhood.cpp) --
    // After a Black reply: the figure value of the most valuable White figure next to the White
    // king that is pinned, attacked by the figure that has just moved and by one more, and that
    // White can neither protect nor save; 0 for none. The strict form also wants one direct
    // attacker able to move along the line from the figure to the king.
    uint8_t AnalyseWhiteKingNeighbourhood();
    uint8_t AnalyseWhiteKingNeighbourhoodStrict();

    // -- The shut-in and the blockable black figures (blocked_figure_predicates.cpp) --
    // Under SH_DONTLETFIGUREUNBLOCK: the index of the blocked figure on the field, else
    // NO_FIELD; whether one stands there.
    uint8_t FindActiveBlockedFigureIndex(uint8_t field) const;
    bool IsBlockedFigureField(uint8_t field) const;
    // Before a Black reply: 2 when the reply frees a nearly immobile blockable figure, 1 when it
    // half frees one beside it, else 0.
    uint8_t RateBlockableFigureUnblock(uint8_t from, uint8_t to) const;
    // After a Black reply: it landed in the reach of a nearly immobile blocked figure.
    bool TestBlockedFiguresMobility(uint8_t to) const;


    // ---- The door to the temporary register (temporary_register/register_guard.cpp) ----
    // The 64 fields give the whole position: no en-passant capture pending and the castling
    // rights the fields show are those of the line (always true at the root of the line).
    bool IsUnambiguousForRegister() const;
    // A pawn of the side that just moved made its double step beside an enemy pawn that may take
    // it en passant.
    bool IsEnPassantCaptureOpen() const;
    // The castling rights of the side by the line from the root: 2 for the a-rook plus 1 for the
    // h-rook, each still on its field as at the root beside the king, none of them moved.
    uint8_t GetWhiteCastlingRights() const;
    uint8_t GetBlackCastlingRights() const;

    // ---- The repetition tests (board/reversible_plies.h, problems/repetition.h) ----
    // The move into the board put a pawn on its to-field or took a figure there, so no earlier
    // board of the line comes back across it; a board without a previous one counts as so reached.
    bool IsLastMoveIrreversible() const;
    // The plies left of the nearest earlier board of the line that this position repeats (same
    // fields, side to move and Black's castling rights, only reversible moves in between, inside
    // the solve's plies), 0 when there is none.
    uint16_t GetRepetitionPly() const;
    // May the position be looked up in the temporary register (at least 10 plies at the root, 3
    // left or a quicker-mate check deepening, the position given by its fields, one-colour mode
    // 0 or 3)? May a result be stored (also no skip, stop or cancel for this thread)?
    bool MayUseTemporaryRegister() const;
    bool MayStoreInTemporaryRegister() const;
    // Stores a result after the store guard, freeing room first when the register is full.
    void InsertIntoTemporaryRegister(uint16_t plies, bool bMate) const;
    // The probes' look-up for a length of plies: 1 a stored mate within them, 0 a stored
    // no-mate for at least them, -1 unknown or not to be asked; and the guarded store.
    int8_t LookUpProbeResult(uint16_t plies) const;
    void StoreProbeResult(uint16_t plies, bool bMate) const;
    // The register's answer (IsMate: TEMPREG_MATE, TEMPREG_NO_MATE,
    // TEMPREG_NO_MATE_UNDER_HEURISTICS or TEMPREG_NO_ENTRY) for the node within plies under its
    // special heuristics and key; TEMPREG_NO_ENTRY when the look-up guard forbids asking.
    uint8_t LookUpTemporaryRegister(uint16_t plies) const;
    // The same answer without the look-up guard, for a caller that has asked the guard already
    // or applies a test of its own in its place; without bNodeHeuristics the answer holds
    // without special heuristics. The node has a problem.
    uint8_t LookUpTemporaryRegisterUnguarded(uint16_t plies, bool bNodeHeuristics = true) const;

    // ---- Probes of the cut-off rules (heuristics/probes/) ----

    // -- Selective mate probes (mate_in_five.cpp, short_selective_probes.cpp) --
    // White to move: mate within nine plies, full width for the first move and reply, forcing
    // afterwards; true proves the mate. Callers cap a copy at 9 plies.
    bool HasWhiteMateInFive();
    // White to move, checks only: a check with a single Black reply (a capture or a king step
    // off the corners excluded) that is mated; within three plies.
    bool HasWhiteMateInTwoBySingleReplyCheck();
    // White mates within three plies with a checking first move: every legal reply to some
    // check is met by a mate in one (a mate by the check itself included). Asks and fills the
    // temporary register where the register guard allows it.
    bool HasWhiteMateInTwoByChecks();
    // Mate within five plies: full width for the first move and reply, then checks, line-opening
    // captures and safe queen promotions; the forcing form (White not in check) starts with
    // checks, king steps to two fields from the black king and captures of approaching pieces,
    // and continues with checks.
    bool HasWhiteMateInThreeSelective();
    bool HasWhiteMateInThreeByForcingMoves();
    // White mates in one, or takes on a field that opens or aims a line at the black king (in
    // check: answers the check so, or takes next to the king) and mates in one after every
    // Black move. True proves the mate; false proves nothing.
    bool HasWhiteMateInOneOrAfterOpeningCapture();
    // The rook, bishop or queen on the field aims at the black king through exactly one figure:
    // a white one, or a black one that cannot move along that line.
    bool DoesWhiteSliderPinBlackFigure(uint8_t field) const;

    // -- Black-king zone tests (analysis/king/king_box.cpp, king_zone_tests.cpp) --
    // A White rook or queen holds the file (rank) on the black king's side: the field on the
    // king's rank (file), then the first figure each way along the line. False off the board.
    bool IsFileCoveredByWhiteRook(int file) const;
    bool IsRankCoveredByWhiteRook(int rank) const;
    // A free field next to the black king can be reached legally by a black figure that is not a
    // pawn.
    bool CanFigureEnterBlackKingZone() const;
    // Free fields at king distance two, not attacked by White; counting stops at 3.
    uint8_t CountFreeFieldsTwoFromBlackKingUpTo3() const;
    // With the black king lifted: the free, unattacked fields next to (file, rank), less half
    // of those on the edge.
    uint8_t CountFreeFieldsAroundWithEdgeHalf(int file, int rank) const;
    // The black figures other than pawns that guard the fields next to the black king, once per
    // field guarded.
    uint8_t CountBlackGuardsOfBlackKingZone() const;
    // The White queen on the field can get to the target arriving along the target's file (rank).
    bool CanWhiteQueenReachFieldAlongFile(uint8_t targetFile, uint8_t targetRank, uint8_t queen) const;
    bool CanWhiteQueenReachFieldAlongRank(uint8_t targetFile, uint8_t targetRank, uint8_t queen) const;

    // -- Counts near the black king, queen captures, king discoveries (king_counts.cpp) --
    // Black figures in the 5x5 box round the black king, the king not counted.
    uint8_t CountBlackFiguresInBlackKingBox() const;
    // Black figures above the plain pawn in that box; the one on `field` (-1 none) only when
    // White does not attack it.
    uint8_t CountBlackPiecesInBlackKingBox(int8_t field) const;
    // White pawns on the king's files -3..+3 and ranks -3..+1, second to seventh rank only.
    uint8_t CountWhitePawnsInWideBlackKingBox() const;
    // With the black king lifted: the fields two king steps away that hold no black figure and
    // that White does not attack (the argument is not read).
    uint8_t CountFreeBlackKingSecondRingFields(uint8_t distance);
    // For a king on the inner 4 x 4 fields: more than four flights and at least twelve free
    // second-ring fields, as HasBlackKingMoreFlightFieldsThan(4) and the count above answer.
    bool HasOpenBlackKingFreeRings();
    // The first field after start (a1 first for -1) holding a black figure other than the king
    // and the plain pawn; -1 none.
    int8_t FindNextBlackPieceField(int8_t start) const;
    // A black figure the White queen can take without being retaken: the checker in check, else
    // a figure next on a line from the black king; -1 none. The list form knows the queen of the
    // figure list, the scan every queen on the board.
    int8_t FindSafeWhiteQueenCapture();
    int8_t FindSafeWhiteQueenCaptureByScan();
    // The kings on one open diagonal with a White bishop or queen behind the White king: the
    // king's steps off that diagonal to unattacked fields (at most six, into out).
    uint8_t ListWhiteKingDiscoveryFields(uint8_t* out);

    // -- Check and reply tests (check_reply_tests.cpp) --
    // White in check: the check can be met by taking the checking figure or by interposing.
    bool CanWhiteParryCheckWithoutKingMove();
    // The position is known as a mate within its plies in the problem's temporary register
    // (deep roots only, en passant and castling as the fields show them).
    bool IsMateInTemporaryRegister() const;
    // After Black's move: White takes back a taken rook or queen, answers a check, or passes,
    // and Black is left nearly without moves (the answer of IsBlackNearlyImmobile), else 0.
    uint8_t CanWhiteReplyLeaveBlackNearlyImmobile();
    // Black to move, not in check: Black has no king step, pawn move, knight move or line-figure
    // capture but the given move (line-figure moves to empty fields are not counted).
    bool IsBlackMoveForced(const TMove& move) const;
    // CanBlackSpoilWhiteMove with SH_FINDFORCEDMATE switched off for the test.
    bool CanBlackSpoilWhiteMoveWithoutFFM();

    // -- Reply, history and promotion probes (reply_probes.cpp) --
    // After a White move: some Black reply ends White's mate, is cut by the heuristics, or is not
    // met by a quick mate.
    bool CanBlackSpoilWhiteMove();
    // Black to move: 1 mated or a single legal move, 2 two pawn moves with the king boxed in on
    // the edge, else 0.
    uint8_t IsBlackNearlyImmobile();
    // The figure on the field was a black pawn within the last 33 moves of its side.
    bool IsPromotedBlackFigureWithinLimit(uint8_t field) const;
    // Two White pieces against the bare king, and a White pawn that promotes in the moves left.
    bool CanWhitePromoteInTimeAgainstBareKing() const;
    // The promotion field of the file is not held by Black for good.
    bool IsPromotionFieldSafeForWhite(uint8_t file);
    // A White check after which every Black reply is harmless (at most the step back of Black's
    // last move); 1 with it in out[0], else 0.
    uint8_t FindWhiteCheckForcingBlackBack(TMove* out);

    // -- Replies and short wins (quick_mate_reply_probes.cpp) --
    // After a White move that followed the black move: a legal reply other than taking that
    // move back after which White has no mate in one, nor, when it checks, a quick mate; a
    // reply the make-move routine answers negatively counts too.
    bool HasBlackReplyAvoidingQuickMate(const TMove& blackMove);
    // White to move: a mate in one, a safe promotion, or (three plies left at least) a mate in two.
    bool HasWhiteShortWin();

    // -- Decisive White moves (decisive_white_moves.cpp) --
    // After a White move of a win probe: the move checks and Black cannot answer (mate).
    bool IsWhiteCheckDecisive();
    // After a White move: the queen-against-rook case the probe deepens. Black not in check,
    // one white queen against one black rook and no other black figure, kings two fields apart,
    // the figure lists valid, a probe target set, the queen safe, the rook not attacked and no
    // disrupting black reply.
    bool IsQueenVersusRookDeepeningCase();

    // ---- The sea snake (analysis/sea_snake/) ----
    // -- Keep-the-king-on-the-edge test (keep_king_on_edge_test.cpp) --
    // For the first-rank field of the file: 1 nothing to fear, 2, -1, or 0 (no common answer).
    int8_t TestKeepKingOnTheEdgeAtFile(uint8_t file, uint8_t flag);
    bool DoesPawnMoveUncoverBlackKing(const TMove& move);

    // -- Steps of the edge probes (edge_probe_steps.cpp) --
    // Judged before the move is made: the White move checks the black king.
    bool DoesWhiteMoveGiveCheck(const TMove& move);
    // The white king's steps that uncover a white line figure behind it onto the field.
    uint8_t ListWhiteKingUnmaskingMoves(int file, int rank, TMove* out);
    // After the move the black figure on a may not go to b because of a pin.
    bool DoesWhiteMovePinBlackFigure(const TMove& move, uint8_t a, uint8_t b);
    // True when the White move fails: refused, a repetition, or the black king can support the
    // pawn's move from a to b.
    bool CanBlackKingSupportPawnAfterWhiteMove(const TMove& move, uint8_t a, uint8_t b);

    // -- Sea-snake king trap (king_trap.cpp) --
    // Takes the sea-snake pendulum figure off its pendulum field (out: field and code; NO_FIELD
    // and 0 when nothing was lifted).
    void LiftSeaSnakePendulumFigure(uint8_t& field, uint8_t& code);

    // -- White king walk with a route cache (king_walk.cpp) --
    // The shortest king walk between the fields over the map (0 closed, -1 open unless a black
    // pawn off the route guards the field), the route written from route[0] (64 bytes): its
    // length in fields, 1 when start = target, 255 when there is none or the engine stops the
    // walk (a pause holds it). stepMap: the step map of a king region (the route cache), or null.
    // A route of three or more fields gets a second field after which Black cannot give check,
    // when there is a choice.
    uint8_t CanKingWalkTo(int fromFile, int fromRank, int toFile, int toRank, const int8_t* map, uint8_t* route,
                          const TKingStepMap* stepMap) const;

    // -- Sea snake field tests (sea_snake_field_tests.cpp) --
    // King-placement field tests of the sea-snake region, one instance per level
    // (SEA_SNAKE_LEVEL_TOP, 0 .. 3); both start with Black to move (a White pass first) and
    // leave the board as they found it. The field test screens the field (its content, black
    // attacks, attacking black pawns the king could take: *pawnResult 1) and calls the
    // placement test, which puts the White king there and needs every black move other than
    // the pendulum figure's and the pawns' to be refuted at once.
    template <int nLevel>
    bool TestFieldWithWhiteKingLifted(int8_t file, int8_t rank, TSeaSnakeRecord* record, TSmallFieldSet* kingMoves,
                                      uint8_t* pawnResult);
    // Levels 1 .. 3 and the top level; level 0 is TestWhiteKingPlacement.
    template <int nLevel>
    bool TestBlackMovesAgainstWhiteKingOnField(int8_t file, int8_t rank, TSeaSnakeRecord* record,
                                               TSmallFieldSet* kingMoves);
    // The level-0 placement test, as the per-field mini searches ask it: the White king put on
    // (file, rank), is every Black reply other than the pendulum figure's, the pawns' and (hemmed)
    // the king's met by a mate in one or the mini search after it (kingMoves is passed on to
    // it)? Mode 0 returns the answer; any other mode returns false and sets *flag to 1 when the
    // answer is true (flag untouched otherwise). The board is the same on return.
    bool TestWhiteKingPlacement(uint8_t file, uint8_t rank, TSeaSnakeRecord* record, TSmallFieldSet* kingMoves, int mode,
                                uint8_t* flag);
    // White has only king and pawns and two White pawns on the 6th rank shut the black king in
    // on the 8th rank.
    bool IsBlackKingHemmedByWhitePawns() const;
    // White to move after the black move: White refutes it at once (a short mate, a capture
    // that wins, a quiet move after which Black has no escape). nKind: SEA_SNAKE_REFUTE_R0 .. R4.
    // With kingMoves, the destinations of every quietly refuting White king move are collected.
    template <int nKind>
    bool DoesWhiteRefuteBlackMove(TMove move, TSmallFieldSet* kingMoves, TSeaSnakeRecord* record);
    // Black to move after White's quiet move: some reply escapes White's short mate. nKind:
    // SEA_SNAKE_ESCAPE_E5, E3 or E3C.
    template <int nKind>
    bool HasBlackEscapeAfterWhiteMove(TMove move);

    // -- Black rook confinement (black_rook_confinement.cpp) --
    // Black rook confinement. S collects the fields the rook may use, T the tied White
    // figures (left out as attackers), E the White figures that win a figure, U the figures
    // the field-holding test treats as punishers.
    bool IsBlackRookShutIn(int8_t file, int8_t rank, TSmallFieldSet& S, TSmallFieldSet& T, TSmallFieldSet& E,
                           TSmallFieldSet& U);
    bool IsBlackRookConfined(int8_t file, int8_t rank, TSmallFieldSet& S, const TSmallFieldSet& T);
    bool HasBlackRookLineEscape(int8_t file, int8_t rank, int8_t figureFile, int8_t figureRank, TSmallFieldSet& E);
    bool CanBlackFigureStandOnField(int8_t file, int8_t rank, int8_t figureFile, int8_t figureRank,
                                    const TSmallFieldSet& T) const;
    bool DoesWhiteFigurePinBlackFigure(int8_t blackFile, int8_t blackRank, int8_t whiteFile, int8_t whiteRank) const;
    bool IsWhiteLineFigureFlankHeld(int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank) const;
    bool DoesBlackHoldField(int8_t file, int8_t rank, const TSmallFieldSet& punishers, TSmallFieldSet& freeAttackers,
                            const TSmallFieldSet& fixedFigures) const;

    // -- Sea snake approach (sea_snake_approach.cpp) --
    // The approach field of the White king next to one of the pendulum fields a and b, nearest
    // to the White king; 255 none.
    uint8_t FindWhiteKingApproachField(uint8_t a, uint8_t b, const TSeaSnakeRecord& record);

    // Side tests of the sea-snake move generator.
    bool IsFileAboveHeldByBlack(int8_t file, int8_t rank, uint8_t acceptedField) const;
    bool DoesMovedBlackPawnThreatenWhitePiece() const;
    uint8_t CountOtherMobileBlackPawns(uint8_t skippedField) const;
    // White to move: mate, or a queen promotion Black cannot win back, within nLevel moves
    // (levels 1 .. 4).
    template <int nLevel>
    bool CanWhiteForceMateOrSafeQueen();

    // -- Sea snake reply probes (sea_snake_reply_probes.cpp) --
    // Black reply probes. The first two: Black to move, the single reply that avoids White's
    // quick mate (and does not hang; or survives the deeper probes: 1 one, 0 several or a
    // lost line, 2 none while in check). The counts stop at 2.
    bool FindOnlySafeBlackReply(TMove& out);
    uint8_t FindOnlyBlackReplyAvoidingDeepMate(TMove& out);
    uint8_t CountFreeBlackFigures();
    uint8_t CountMovableBlackPiecesUpTo2();
    // With the figure on the field taken off: 1 White mates quickly, 0 not (or the figure
    // shields the White king), 255 Black is in check or the figure shields its own king.
    uint8_t HasWhiteShortMateWithoutFigure(uint8_t field);
    // Completes the pattern fields (pendulum field 1, approach field) and builds the region with
    // the route from the turn-back field; pendulum field 2 becomes 255 when the pattern fails.
    TSeaSnakeRegion& PrepareSnakeRouteRecord(TSeaSnakeRegion& out, TSeaSnakeRecord& record, const TSmallFieldSet* ignored,
                                             const TSmallFieldSet& skipped, const TSmallFieldSet& source,
                                             const TKingStepMap* cache);

    // -- Sea snake king walks (sea_snake_king_walks.cpp) --
    // Sea-snake king walks over a king-region record and the pattern field choices.
    uint8_t LookUpFieldInSharedMap(int16_t steps, uint8_t field, const TKingRegion* record, const TFieldSet& visited,
                                   uint8_t excluded, uint8_t* firstStep);
    bool TestSeaSnakeKingTempo(const TKingRegion* record, int8_t field, bool* outFlag, uint8_t* outField);
    uint8_t ChooseSnakeFieldB(uint8_t field, const TSmallFieldSet* ignored, const TSmallFieldSet& skipped) const;
    uint8_t ChooseSnakeFieldCFallback();
    void ListPresentFieldsOfTiedFigures(TSmallFieldSet& out) const;

    // -- Black figure rating (black_figure_rating.cpp) --
    // Black figure ratings of the pendulum search. RateBlackFigureMoves: every move of the figure
    // is punished (mate in one 0, short mate 1, winning capture line 2; the largest into
    // rating), the punishing White figures into answers.
    bool RateBlackFigureMoves(uint8_t field, TSmallFieldSet& answers, TSmallFieldSet& targets, TSmallFieldSet& pushes,
                              uint8_t& rating);
    // 0 the rook gets free, 1 it is shut in, 2 it is confined to a line.
    uint8_t RateBlackRookMobility(int8_t file, int8_t rank, TSmallFieldSet& set, TSmallFieldSet& tied,
                                  TSmallFieldSet& escapes, TSmallFieldSet& figures);
    bool CanBlackPawnWalkDownFile(int8_t file, int8_t rank, const TSmallFieldSet& listed, TSmallFieldSet& out);

    // -- Sea snake guards (sea_snake_guards.cpp) --
    // Guard duties of the White figures under the sea-snake pattern: every free White figure is
    // tied, hemmed in or an idle pawn, or it is the one bishop that walks while a black rook is
    // pinned on a diagonal (record bytes 31 and 32, the king's route into route).
    bool AreWhiteFiguresTiedForSeaSnake(TSeaSnakeRecord& record, const TSmallFieldSet& punishers,
                                        const TSmallFieldSet& freeAttackers, TSmallFieldSet& idlePawns,
                                        const TSmallFieldSet& mobile,
                                        std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>>& tied,
                                        std::vector<TSeaSnakeRouteRecord>& route);
    uint8_t FindDiagonallyPinnedBlackRook(const TSeaSnakeRecord& record);
    bool DoesBlackRookAloneBarWhiteKing(uint8_t rook, uint8_t figureField, uint8_t otherField);
    bool BuildWhiteBishopWalkRoute(uint8_t bishop, uint8_t rook, const TSeaSnakeRecord& record,
                                   std::vector<TSeaSnakeRouteRecord>& route);
    bool IsWhitePawnActive(uint8_t field, uint8_t& outFlag) const;

    // -- Sea snake pattern (sea_snake_pattern.cpp) --
    // The sea-snake pattern finder: with a pattern the record, the context's figure sets, the
    // problem's tied figures and king-region cache are filled; the board is left unchanged.
    TSeaSnakeRecord& FindSeaSnakePattern(TSeaSnakeRecord& out, TSeaSnakeRegion& region,
                                         std::vector<TSeaSnakeRouteRecord>& route);
    TSeaSnakeRecord& FindSeaSnakePendulumCandidate(TSeaSnakeRecord& out, TSmallFieldSet& punishers, TFieldSet& fixed,
                                                   TSmallFieldSet& freeAttackers, TSmallFieldSet& targets,
                                                   TSmallFieldSet& mobile, TSmallFieldSet& pawns, TSmallFieldSet& pushes,
                                                   uint8_t& rating);
    bool IsBlackBishopPendulum(int8_t file, int8_t rank, TSmallFieldSet& set, TSmallFieldSet& punishers,
                               TSmallFieldSet& freeAttackers, const TSmallFieldSet& targets, const TFieldSet& fixed);
    bool IsBlackStalematedWithoutFigure(uint8_t field);
    void ListPawnsWallingBlackBishops();

    // -- Sea snake root (sea_snake_root.cpp) --
    // Second pass of the sea-snake king region (levels 1 .. 3): the fields where the tied White
    // figures stand count as allowed; the region replaces the cache entry and the turn-back field
    // is searched again.
    template <int nLevel>
    TSeaSnakeRegion& RebuildSeaSnakeKingRegion(TSeaSnakeRegion& out, TSeaSnakeRecord* record, TKingStepMap& accepted);
    // At the pass start under SH_SEASNAKE: the problem's king-region cache gets the region of the
    // recorded pendulum fields (with a user pattern also the tied figures and idle pawns).
    void PrepareSeaSnakeKingRegion();
    // Key-move probes at the root: the pattern one White move ahead (over the list), or after a
    // White move, Black's only safe reply and one more White move.
    bool FindSeaSnakeAfterWhiteMove(uint8_t count, const TMove* moves);
    // After a White move of the zugzwang move map (solving/zugzwang_map.cpp), Black to move, on a
    // stack copy: the black pawns that have a move after which White cannot mate within 11
    // plies, in ascending field order. Changes the copy's heuristic bits and key.
    TSmallFieldSet& ListEscapePawns(TSmallFieldSet& list);
    bool FindSeaSnakeAfterForcedReply();
    uint8_t ListWhiteMovesLeavingOneFreeBlackFigure(TMove* out);

    // -- King region probe (king_region_probe.cpp) --
    // King-region probe (variant 1, 2, 3): the white king's region for the sea-snake record,
    // stored in the problem's cache, and the record's turn-back field (255 none). The ByKind
    // form picks the variant from the context's probe kind.
    template <int nVariant>
    TKingRegionProbe& GetKingRegionProbe(TKingRegionProbe& out, TSeaSnakeRecord& record, TKingStepMap& stepMap);
    TKingRegionProbe& GetKingRegionProbeByKind(TKingRegionProbe& out, TSeaSnakeRecord& record, TKingStepMap& stepMap);
    // The turn-back field within the region, deepening one king step at a time (time-bounded).
    uint8_t SearchSeaSnakeTurnBackField(const TKingRegion& region, uint8_t approachField);

    // The king-region build shared by the probe and its rebuild: the 64-field map of the white
    // king's region for the sea-snake record (the fields of the tied white figures open from the
    // start with bListedFields), stored in the problem's cache (Add, or Replace with
    // bListedFields), and the record's turn-back field searched in it.
    template <int nVariant, bool bListedFields>
    void BuildKingRegion(int8_t* map, TSeaSnakeRecord& record, TKingStepMap& stepMap);

    // -- King walk estimates (king_walk_estimates.cpp) --
    // Sea-snake king-walk estimates inside the king region of the position (255: none).
    // A white king step onto the field is not lost to the pendulum figure's swing.
    bool IsKingStepSafeFromPendulumFigure(int file, int rank);
    uint8_t CountKingStepsWithinRegion(int fromFile, int fromRank, int toFile, int toRank, const int8_t* map);
    uint8_t EstimateKingMovesWithTempoDetour(uint8_t from, uint8_t pawn, uint8_t target);
    // 254: one pawn advance leaves no route to its turn-back field.
    uint8_t EstimateKingStepsToTurnBackField(uint8_t from);
    // out = {pawn field, king steps}, {255, 127} when none.
    uint8_t* FindNearestCapturableBlackPawnInRegion(uint8_t out[2], int kingFile, int kingRank);

    // -- Sea snake scoring (sea_snake_scoring.cpp) --
    // Scores the White moves of a sea-snake node (value byte, signed, lower first) toward the
    // target and the approach field, with C a field next to the target or 255 and the region's
    // field map (none: no field may be entered), and sorts them; the count is returned.
    uint8_t ScoreSeaSnakeWhiteMoves(uint8_t count, TMove* list, uint8_t target, uint8_t approach, uint8_t nearTarget,
                                    const int8_t* map);
    uint8_t ScoreSeaSnakeWhiteMovesExtended(uint8_t count, TMove* list, uint8_t target, uint8_t approach,
                                            uint8_t nearTarget, const int8_t* map);

    // -- Sea snake pendulum tests (sea_snake_pendulum_tests.cpp) --
    // The black line figure on q (negative: none) can check the white king with its next move.
    bool CanBlackLineFigureCheckWhiteKing(int8_t q) const;
    // Pendulum field 1 is not attacked by Black, the pendulum figure off the board unless it
    // stands there.
    bool IsPendulumField1Unattacked();

    // -- Sea snake pawn tests (sea_snake_pawn_tests.cpp) --
    // Sea-snake pawn tests: the pawn joins the list unless a black pawn stops it; a capture is
    // rated 1 clean, 0 refused, -1 allowed but weakening; the move lets the pendulum figure (on
    // P) check the white king next to the pawn's start (out flag: it can check somewhere).
    void AddWhitePawnUnlessStopped(TSmallFieldSet& list, int file, int rank);
    int8_t RateWhitePawnCapture(int file, int rank, int targetFile, int targetRank);
    bool CanPendulumFigureCheckAfterWhitePawnMove(int fromFile, int fromRank, int toFile, int toRank, uint8_t P, bool& bOut,
                                                  const TKingRegion* region, uint8_t pendulumField1);
    uint8_t AppendSeaSnakePawnAdvances(const TSmallFieldSet& pawns, uint8_t P, TMove* out, const TKingRegion* region,
                                       uint8_t pendulumField1);
    // Values the pawn captures of the list (-15 .. 0 best first, 127 refused) and sorts it.
    void SortSeaSnakePawnCaptures(TMove* list, uint8_t count);
    bool MayWhiteFigureTakePendulumFigure(uint8_t P, uint8_t attacker);
    uint8_t GeneratePendulumFigureCaptures(TMove* out);
    // Above (file, rank) a black figure stands (the first field above aside) or a field is
    // attacked by a black figure that is neither tied nor on `excepted`.
    bool IsPawnPathBarredByBlack(int file, int rank, uint8_t excepted);

    // -- Sea snake tempo moves (sea_snake_tempo_moves.cpp) --
    // Sea-snake tempo moves: runner moves that give Black no new move, checking captures of
    // black pawns Black can only shuttle against, moves keeping the tied figures' guarded fields covered.
    uint8_t GenerateSeaSnakeRunnerMoves(TMove* out);
    uint8_t AppendCheckingPawnCapturesWithReturn(uint8_t count, TMove* list);
    uint8_t AppendGuardKeepingFigureMoves(uint8_t count, TMove* list);

    // -- Per-field probe of the white king (sea_snake_field_tests.cpp) --
    // The placement test of the level `flag` (0..3, else the top level) on a field Black does
    // not attack: may the white king stand there? The out flag is cleared.
    bool ProbeFieldForWhiteKing(int file, int rank, const TSeaSnakeRecord& record, TSmallFieldSet& fields, uint8_t flag,
                                bool* out);

    // The probe's form with White in check (white_moves_stopping_pawn.cpp): the legal answers to
    // the check, each judged on a board, with its answers, marks and MAX_EDGE_PROBE_ANSWERS bound.
    uint8_t ProbeKeepKingOnTheEdgeInCheck(uint8_t file, uint8_t rank, uint8_t targetFile, uint8_t targetRank, TMove* out);

    // -- The king's target (king_target.cpp) --
    // With the king on the approach field and the pendulum figure on pendulum field 1: that
    // field, false. Otherwise true when the king stands on the approach field and the turn-back
    // field lies in the region; bAdvancesFirst when a white pawn stands on a region field; the
    // field is the first step of the king's route in the region (NO_FIELD without).
    bool ChooseSeaSnakeKingTarget(const TKingRegion* region, uint8_t P, bool& bAdvancesFirst, uint8_t& field);

    // -- Rook line (rook_line.cpp) --
    // The two fields share a file or rank and the fields between hold only straight movers, at
    // most one of them of the other colour than the figure on the first.
    bool IsRookLineBetweenSound(int fileA, int rankA, int fileB, int rankB);

    // ---- Probes and position tests of the cut-off rules (heuristics/probes/) ----
    // White to move throughout unless said otherwise; every probe leaves the board as it found
    // it (trial moves on the position stack, lifted figures put back). A mate probe's true is a
    // proof of mate within the plies left, its false proves nothing.
    // -- Single-reply mate probes (single_reply_mates.cpp) --
    // White checks, Black has a single real reply (or none while in check), up to min(plies
    // left, maxPlies). Strict: White's checks are screened for hanging figures; Lenient: the same,
    // a hanging capture still tried while White keeps a queen and the black king has at most
    // one flight; plain: every check tried. The forms with a maximum first ask for a mate in
    // one; the UpTo forms do not.
    bool HasMateWithSingleRepliesStrict(uint16_t maxPlies);
    bool HasMateWithSingleRepliesLenient(uint16_t maxPlies);
    bool HasMateWithSingleRepliesUpTo7Plies();
    bool HasMateWithSingleReplies(uint16_t maxPlies);
    bool HasMateWithSingleRepliesUpTo5Plies();
    // The strict checks, Black followed while he has exactly one escape: a move after which
    // White has no mate in one. HasMateWithSingleEscapesUpTo7Plies is the entry without the
    // mate-in-one test.
    bool HasMateWithSingleEscapes(uint16_t maxPlies);
    bool HasMateWithSingleEscapesUpTo7Plies();
    // Black to move. 0: no escape while not in check, two escapes, or a move that ends White's
    // chances (-1 of the make-move routine); 1: exactly one escape (into out); 2: none while in
    // check. HasBlackSingleEscape: exactly one escape.
    uint8_t FindBlackSingleEscape(TMove& out);
    bool HasBlackSingleEscape(TMove& out);

    // -- Line unmasking and recent promotion (promoted_figure_probes.cpp) --
    // A white rook, bishop or queen aims at the field past exactly one white figure, which has
    // a move off that line.
    bool CanWhiteUnmaskLineToField(int8_t target);
    // After a Black reply: one of White's last three moves promoted to a queen (never while the
    // pass started with a promotion threat).
    bool WasWhiteQueenPromotedRecently() const;

    // -- King-zone counts and small position tests (king_zone_counts.cpp) --
    // 3 x 3 box: the black king's field and its neighbours; 5 x 5 box: two fields each way.
    // White figures (king aside) that can legally take on a neighbour field of the black king.
    uint8_t CountWhiteAttackersOfBlackKingZone() const;
    // Free fields two king steps from the black king that a free neighbour field leads to. The
    // ring number is not read: the ring is always the second.
    uint8_t CountBlackKingSecondRingFields(uint8_t ring);
    // Kings three apart: a White king step to two from the black king leaves him at most one
    // flight (none, or one he may not come back to) and Black without a check.
    bool CanWhiteKingApproachBlackKing();
    bool HasBlackPawnNextToBlackKing() const;
    // The black men next to the black king: none in a corner, at most one on the edge, at most
    // three elsewhere.
    bool HasFewBlackMenAroundBlackKing() const;
    uint8_t CountBlackPiecesNextToBlackKing() const;
    uint8_t CountBlackPawnsInBlackKingZone() const;
    uint8_t CountBlackFiguresBesideBlackKing() const;
    // Every black bishop, rook and knight has its neighbour (jump) fields held by black
    // figures, and every black queen is shut in (fields collected in visited).
    bool AreBlackPiecesWalledIn(TSmallFieldSet& visited);
    // On the board before Black's last move: White's move took a black piece and left Black's
    // pieces walled in (or none left).
    bool DidWhiteCaptureLeaveBlackPiecesWalledIn();
    // Along the eight lines from the field up to the first figure, White covers every field.
    bool AreLinesFromFieldControlledByWhite(uint8_t field);

    // -- Surrounded-king free-field evaluators (free_field_evaluators.cpp) --
    // The black king's free fields, corrected: 3 when White can seal a line of three free
    // fields, 0 when every free field still leaves the king boxed in, else the count (Black
    // figures White simply takes not counted). mode 0: no final check; 1: final check; -1:
    // line and edge tests, then the final check. The EdgeHalf form counts free edge fields
    // half and always runs as mode -1.
    uint8_t EvaluateBlackKingFreeFields(uint8_t limit, int8_t mode);
    uint8_t EvaluateBlackKingFreeFieldsEdgeHalf(uint8_t limit);

    // -- Double-check test (double_check_test.cpp) --
    // A front figure of a White battery moves away with double check and leaves the black king
    // fewer than three flights.
    bool HasWhiteDoubleCheckLeavingFewFlights();

    // -- Promotion, pawn-race and queen tests (promotion_tests.cpp) --
    // White has two pieces and a pawn that promotes within the moves left against a bare king,
    // at once or after a capture of Black's last figure.
    bool CanWhitePromoteInTime();
    // A seventh-rank pawn promotes safely to a queen with check or a mate threat.
    bool CanWhitePromoteWithCheckOrThreat();
    // IsPromotionFieldSafeForWhite of the file with the figure on the field lifted; the rank is
    // always the eighth and not read.
    bool IsPromotionFieldSafeForWhiteWithFieldEmptied(uint8_t file, uint8_t rank, uint8_t field);
    // After a black pawn's straight move: it is stopped on its way, caught by the White king,
    // or White mates quickly meanwhile.
    bool IsBlackPawnAdvanceHarmless();
    // LookForQuickerMateOrDoubt<nMaxDepth> with SH_KEEPKINGONTHEEDGE (corners included) imposed
    // when the black king is on the edge or on b2, g2, b7, g7; the heuristic fields are restored.
    // 1 mate, 0 none, negative when the search could not tell.
    template <int nMaxDepth>
    int8_t LookForQuickerMateUnderEdgeRule();
    // The single White queen checks onto the field (protected when next to the black king), or
    // checks from a field that commands it safely. May refresh m_cWhiteQueen.
    bool CanWhiteQueenCheckCommandingField(uint8_t file, uint8_t rank);

    // ---- Node features of the candidate evaluation (candidates/) ----
    // -- Pawn races and the lone queen (pawn_race_features.cpp) --
    // The first black pawn (a1 upward, none above the 4th rank) that runs down its file, or
    // takes a White pawn diagonally and runs from there, unstopped; a pawn pinned across its
    // file is passed over. 255 none.
    uint8_t FindRunnerBlackPawn();
    // Black's pawns against White's few minor figures: 1 a runner pawn decides, -1 White has a
    // passer in time but the black king is free and Black has a runner, else 0.
    int8_t ClassifyBlackPawnRace();
    // White takes Black's only officer safely and the race after it classifies above 0.
    bool CanCaptureIntoPawnRace();
    // White's rook on the first rank with one pawn against pinned black pawns on separate files.
    bool IsFirstRankRookVersusBlackPawns();
    // No black figure but the pawns can move and no black pawn promotes past the lone queen.
    bool AreBlackPawnsHarmlessForQueen();
    // SH_DONTLETFIGUREUNBLOCK: the blocked black figure of the highest value, 255 none.
    uint8_t FindMostValuableBlockedBlackFigure() const;

    // -- Sweeping rook (sweeping_rook.cpp) --
    // SH_SWEEPINGWHITEROOK: a field (1..63) the first White rook should go to, minus the field of
    // a black pawn it takes at once, or 0. May store the first rook's field in m_cWhiteRooks[0]
    // when the White figure lists are not valid.
    int8_t GetSweepingRookValue();
    // Black to move (White passing first otherwise): a legal black move onto the field after
    // which White has no mate in one, or one the make-move routine answers negatively.
    bool CanBlackReachFieldWithoutMate(uint8_t field);
    // The first black pawn (the next one when the first stands on the file) is low and a black
    // pawn of the 3rd rank beside some file is backed on that file's first rank.
    bool IsBlackPawnRaceSupported(int file);
    // A black move brings a figure (or opens a line) onto the field where it stays, with White
    // not mating by checks.
    bool CanBlackAttackFieldSafely(uint8_t field);
    // Black to move: a legal Black move takes on the field or leaves a black figure other than
    // the king attacking it. The value byte is not read.
    bool TestBlackMovesAgainstField(uint8_t value, uint8_t field);


    // -- Reply-analysis node features (reply_path_features.cpp) --
    // Black's king cannot get out and no figure of either side can change that.
    bool IsBlackKingInLockedPosition();
    // The White king's route to the black king over fields of the one-colour mode: out[0] the
    // first step, out[1] the route length less one; 255, 255 none.
    void GetOneColourTarget(uint8_t out[2]);
    uint8_t GetOneColourTargetValue();
    // Empty fields from the field along its line toward the black king (diagonal, file or rank)
    // and away from it.
    uint8_t CountFreeDiagonalFields(uint8_t field) const;
    // White's rook pair shuttling: W0.to * 256 + W1.to of the last two White rook moves when each
    // went back onto the other's line, else 0.
    uint32_t FindWhiteRookShuttle() const;
    bool IsRookPairCornerEnding();
    // White to move: a White king step of the context's evaluated list that leaves the free line
    // (file, rank or diagonal, nothing between) on which the king faces the black king; 1 at the
    // first, else 0. The callers pass 255 and 0; neither narrows the look.
    uint8_t ProbeWhiteKingLineMoves(uint8_t field, uint8_t flags) const;
    // The rank (file) of the corner the rooks drive the black king to, 255 none; the rook that
    // closes it in cornerRook.
    uint8_t FindCornerRank(uint8_t& cornerRook);
    uint8_t FindCornerFile(uint8_t& cornerRook);
    uint8_t GetCornerValue(uint8_t file, uint8_t rank) const;
    // White's rooks less Black's queens and rooks (0 when Black has as many); the search class
    // compares it with 2.
    uint8_t TestRookMaterialBalance() const;

    // -- Second scoring loop: board services (analysis/, candidates/reach_probes.cpp) --
    // A black pawn of ranks 2-4 that runs: the White king is too far (rank + 1 below its king
    // distance) and no White pawn stands in its way; 255 also when a White queen stands right
    // below a black pawn or a White pawn can take one.
    uint8_t FindUnstoppableBlackPawn() const;
    // The shortest White king route between the fields over fields Black does not attack (White
    // king lifted) that hold no White figure and are not blocked: route[0] the start, route[1]
    // the first step (route has room for 64 fields). False when there is none.
    bool FindWhiteKingRoute(uint8_t from, uint8_t to, uint8_t* route, const TSmallFieldSet* blocked);
    // The White king's walk to the black king in king steps over the fields it may use, less 2;
    // 255 when the walk is shorter than 2 steps or there is none.
    uint8_t GetKingWalkDistance();
    // White in check: the king takes an undefended black figure next to it, or White's cheapest
    // capturer of the single checker wins material with the capture.
    bool CanWhiteWinMaterialOutOfCheck();
    // A White officer reaches the field in one move, or a field below it on its file in at most
    // two (rooks and bishops by their reach tests, the queen by both, a knight by its jumps).
    bool CanWhiteLineFigureReachField(uint8_t field);

    // -- Second scoring loop: pawn, knight, check and king-region predicates --
    // The black pawns of the list (all black pawns without one) against White: the sum of their
    // White attackers; the counts and distances (start 0 and 8) go to the outputs.
    uint8_t EvaluateBlackPawnsAgainstWhiteKing(uint8_t& attacked, uint8_t& lost, uint8_t& nearestLone,
                                               uint8_t& nearestUnbacked, uint8_t& lowAttacked, uint8_t& lowLost,
                                               uint8_t& helpless, const TSmallFieldSet* pawns);
    // Another White pawn of the leading pawn's rank can step or take forward.
    bool CanOtherPawnOfRankAdvance(uint8_t field);
    // The undefended black pawns that something stops on their way down, and those that run.
    void ClassifyUndefendedBlackPawns(TSmallFieldSet& stopped, TSmallFieldSet& running);
    // A black figure guards the black pawn column above the pawn.
    bool IsPawnColumnGuardedByFigure(uint8_t field);
    uint8_t CountBlackFiguresAroundField(uint8_t file, uint8_t rank);
    // White in check: the checker's file and rank; its figure code.
    uint8_t GetWhiteCheckerField(uint8_t& file, uint8_t& rank);
    uint8_t FindFirstWhiteFigureField();
    // A file (0 none) between the black pawns for a White rook.
    uint8_t FindRookFileBetweenPawns(const TSmallFieldSet& pawns);
    void CollectDangerousBlackPawns(const TSmallFieldSet& in, TSmallFieldSet& out);
    // 0, 1 or 2: how well the White knight on the field holds the black pawns.
    uint8_t GetKnightPawnMeasure(uint8_t knight, uint8_t target, const TSmallFieldSet& first, const TSmallFieldSet& second);
    // The rook ending's two files (files may be null).
    bool FindRookEndingFiles(uint8_t* files);
    // The smaller of the files and ranks the black king's walkable region spans; 0 empty.
    uint8_t GetBlackKingRegionWidth();
    // The White figure on from catches the black pawn on target within the plies.
    bool CanWhiteFigureCatchBlackPawn(uint8_t target, uint8_t from, uint8_t plies);
    bool CanKingAndOfficerCatchTwoBlackPawns(const TSmallFieldSet& fields);
    // The black pawn on the field wins its race against White's free runners.
    bool DoesBlackPawnWinRace(uint8_t field);
    // -- More predicates of the second scoring loop (pawn_exposure.cpp, node_predicates.cpp,
    //    king_region.cpp, capture_tests.cpp, pawn_catching.cpp, final_adjustments.cpp) --
    // A black pawn diagonally above the field covers it and no pin to the black king holds it.
    bool IsFieldDefendedByBlackPawn(uint8_t field);
    // After White's figure on from goes to to (keeping its code), every black pawn of the 2nd
    // rank meets a promotion field that White attacks, or the move checks. The board is restored.
    bool CanBlackPawnPromotionBeStoppedAfterMove(uint8_t from, uint8_t to);
    // The field of a black figure that attacks the White king, 255 none.
    uint8_t FindCheckerOfWhiteKing();
    // The fields the black king walks to without stepping onto a field White attacks (its own
    // field first when it is not in check).
    void CollectBlackKingRegion(TFieldSet& region);
    // The region width with the figure on from moved to to; the board is restored exactly.
    uint8_t GetBlackKingRegionWidthAfterMove(uint8_t from, uint8_t to);
    // The black king steps off toward the centre, or takes an undefended White figure.
    bool CanBlackKingLeaveEdge();
    // On the board before a capture of a black pawn: White could win Black's only officer at
    // once instead, the pawn staying lost anyway. Uses the position-stack slot below the board.
    bool CanWhiteWinLastBlackFigure(const TMove& move);
    // On the board after a capture: the capture removed the last obstacle of a White pawn's way
    // to promotion.
    bool DoesCaptureOpenWhitePawnPath();
    // Black to move: Black can win a White queen, rook, bishop or knight at once.
    bool CanBlackWinWhiteOfficer();
    // Every field below the field on its file is empty (true on the 1st rank).
    bool IsFileEmptyBelowField(uint8_t field);
    // With the field emptied, White attacks a field below it on its file.
    bool IsFileBelowFieldAttackedByWhite(uint8_t field);
    // The board after a White move, rook and black pawns taken off: the longest mate the no-move
    // data gives after Black's replies (plies; 1 no reply, 0 none). The board is restored.
    uint16_t GetNoMoveMateDistance();
    // Below the field on its file stands a White pawn that no black pawn can meet.
    bool HasPassedWhitePawnBelowField(uint8_t field);
    // Some black pawn can step down safely or take a White figure diagonally below it.
    bool HasPlayableBlackPawnMove();
    // A White pawn stands on the file below the rank.
    bool HasWhitePawnOnFileBelowRank(uint8_t file, uint8_t rank);
    // White attacks (scan test) a field of the files first..last from the 1st rank up to top.
    bool IsFileSegmentAttackedByWhite(uint8_t firstFile, uint8_t lastFile, uint8_t topRank);
    // -- Predicates of the per-figure rules of the second scoring loop (figure_rule_predicates.cpp) --
    // A free runner is a White pawn IsWhitePawnRunner passes. Fields 0..63, 255 none.
    // Black to move: Black wins the White figure on e within n plies (1: it takes at once; 3: a
    // reply takes, or every White answer leaves it winnable at once).
    bool CanBlackWinWhiteFigure(uint8_t e, uint8_t plies);
    // The White pawn that just moved from (fromFile, fromRank) to (toFile, toRank) promotes
    // whatever Black's officers and king do, its way up the file being free.
    bool IsUnstoppableWhitePawnRun(int fromFile, int fromRank, int toFile, int toRank);
    // Walking down the file from the rank below, the first figure met is a free runner.
    bool HasFreeWhitePawnBelowField(int file, int rank);
    // Some White pawn above the field's rank is a free runner.
    bool HasFreeWhitePawnAboveRank(uint8_t field);
    // Another White pawn of the field's rank is a free runner farther from the black king.
    bool HasFarFreeWhitePawnOnRank(uint8_t field);
    // The first class of black pawns that White cannot take, only those of the lowest rank.
    void ListLeadingBlackPassers(TSmallFieldSet& out);
    // A leading black passer meets the White pawn moving from -> to (edge files: the mirrored
    // field; else below it on the file with nothing between).
    bool IsBlackPasserOnPawnPath(uint8_t from, uint8_t to);
    // Black has no officer, the field below the black pawn is free, the other black pawns are
    // stuck, and each listed White figure placed below the pawn leaves the black king no flight.
    bool WouldBlockadeStalemateBlack(int pawnFile, int pawnRank, const uint8_t* fields, uint8_t count);
    bool WouldBlockadeStalemateBlackWith(int pawnFile, int pawnRank, uint8_t field);
    // 1 when a black bishop, rook, queen or knight stands next to the field, else -1.
    int8_t IsBlackOfficerNextTo(int file, int rank) const;
    // The field of the White figure checking the black king (-1 none): the check state, or for
    // a double check the last move's to field (without a previous board the first checker found).
    int8_t FindCheckingWhiteFigure() const;
    // The black king reaches the field within two steps over fields White does not attack.
    bool CanBlackKingReachFieldInTwo(uint8_t field);
    // Black is in check, cannot take the checker, and every legal reply is a king move that does
    // not bring the king nearer the centre.
    bool DoesCheckDriveBlackKingToEdge();
    // With the White king on pair[1] after a step from pair[0]: some safe step of the king to a
    // neighbour field keeps RateBlackKingDistanceToPawns above 0.
    bool RateBlackKingDistanceToPawnsAfterKingStep(const TSmallFieldSet& pawns, const uint8_t pair[2]);
    // A black pawn stands on the file from the rank up to the 7th rank.
    bool HasBlackPawnOnFileFrom(int file, int rank) const;

    // ---- FindForcedMate candidate lists (candidates/) ----
    // Appenders take the caller's list with its count, append from index count on and return
    // the new count; a move equal (from, to, promotion type) to one of the entries present on
    // entry is not appended again. The First forms stop after their first appended move. Every
    // trial move is made on the position stack; the board is the same afterwards.
    // -- Mate-threat tests (threat_tests.cpp) --
    // Black to move after a White move: Black passes and White then mates at once or passes the
    // deeper test of the kind (4 mate by checks, 6 mate in three within five plies, 7 the mate
    // search near the leaves, 8 its defence form, 9 a mate within nine plies). A check is no
    // threat.
    template <uint8_t nKind>
    bool ThreatensMateFFM();
    // Black to move: every legal Black reply leaves White a move that passes the threat test of
    // the kind (3 ThreatensMateInOne, 5 ThreatensMateInTwo, the others ThreatensMateFFM); false
    // with fewer than 3 plies left or when a reply makes the forced mate impossible.
    template <uint8_t nKind>
    bool CanWhiteThreatAfterEveryReplyFFM();
    // -- Small candidate appenders (small_appenders.cpp) --
    template <bool bFirstOnly = false>
    uint8_t AppendNonCheckingCapturesOfQueenOrChecker(uint8_t count, TMove* list);
    uint8_t AppendFirstNonCheckingCaptureOfQueenOrChecker(uint8_t count, TMove* list)
    {
        return AppendNonCheckingCapturesOfQueenOrChecker<true>(count, list);
    }
    template <bool bFirstOnly = false>
    uint8_t AppendSafeWhiteCapturesThreateningMate(uint8_t count, TMove* list);
    uint8_t AppendFirstSafeWhiteCaptureThreateningMate(uint8_t count, TMove* list)
    {
        return AppendSafeWhiteCapturesThreateningMate<true>(count, list);
    }
    template <bool bFirstOnly = false>
    uint8_t AppendQuietWhitePawnMovesThreateningMate(uint8_t count, TMove* list);
    uint8_t AppendFirstQuietWhitePawnMoveThreateningMate(uint8_t count, TMove* list)
    {
        return AppendQuietWhitePawnMovesThreateningMate<true>(count, list);
    }
    // Does not look into the list: in a list of every legal move an accepted bishop move
    // stands twice.
    template <bool bFirstOnly = false>
    uint8_t AppendSafeWhiteBishopMovesThreateningMate(uint8_t count, TMove* list);
    uint8_t AppendFirstSafeWhiteBishopMoveThreateningMate(uint8_t count, TMove* list)
    {
        return AppendSafeWhiteBishopMovesThreateningMate<true>(count, list);
    }
    // White's captures of undefended black figures close to the black king; compared with the
    // whole list, the moves this call appended included.
    uint8_t AppendCapturesNearBlackKing(uint8_t count, TMove* list);
    // With one black queen and no black rook: White's captures on the queen's field.
    uint8_t AppendCapturesOfLoneBlackQueen(uint8_t count, TMove* list);
    // -- Forcing-move appenders (forcing_appenders.cpp) --
    // The forcing White moves of a kind (3 to 9) and flavour (1: VerifyHeuristics 1, also
    // taking a move that leaves Black one legal move; 0: VerifyHeuristics 0 and -1): checks,
    // battery captures, captures near the black king Black cannot answer, threats of the kind
    // (deeper ones after a safe capture), and quiet squeezes with White ahead in material.
    template <uint8_t nKind, uint8_t nFlavour, bool bFirstOnly = false>
    uint8_t AppendForcingWhiteMovesFFM(uint8_t count, TMove* list);
    template <uint8_t nKind, uint8_t nFlavour>
    uint8_t AppendFirstForcingWhiteMoveFFM(uint8_t count, TMove* list)
    {
        return AppendForcingWhiteMovesFFM<nKind, nFlavour, true>(count, list);
    }
    // White to move: White can take on the field (the king only where Black does not cover it;
    // in check from elsewhere only the king).
    bool CanWhiteCaptureOnField(uint8_t field);
    // -- Pawn advances (pawn_advances.cpp) --
    // Steps and captures of the pawns on the 6th and 7th ranks (7th: queen promotions; 6th:
    // only toward a free promotion field Black's figures do not cover) after which every Black
    // reply leaves White a threat of the kind (3 to 9); nothing with 3 plies or fewer left.
    template <uint8_t nKind>
    uint8_t AppendWhitePawnAdvancesFFM(uint8_t count, TMove* list);
    // -- Stalemate probes (stalemate_probes.cpp) --
    // White to move: every White capture onto the field that can be made stalemates Black
    // (true also when there is none).
    bool DoesEveryCaptureOnFieldStalemate(uint8_t field);
    // -- Root lists (root_lists.cpp) --
    // White moves not yet listed after which Black has one escape and White threatens mate by
    // the kind-8 test, or that squeeze Black quietly with White ahead in material.
    uint8_t AppendRootThreatMoves(uint8_t count, TMove* list);
    // Black to move: exactly one Black reply escapes a mate in one, a mate in three and the
    // seven-ply forced-mate probe; it goes to escape. A reply that makes the forced mate
    // impossible answers false.
    bool FindOnlyBlackEscapeFFM(TMove& escape);
    // -- Candidates by the context's kind (kind_candidates.cpp) --
    // After a Black reply: White's candidates of the context's FindForcedMate kind and flavour
    // in their quick form, which stops early; only a count of 0 says anything (no candidate).
    uint8_t BuildWhiteCandidatesForKind(TMove* list, bool bAddForcingMoves);
    // The full candidate list of the context's kind and flavour, for searches outside the
    // mate-search template; a kind above 9 lists nothing (unlike the template's dispatcher).
    uint8_t BuildCandidateMoveListForKind(TMove* list, bool bAddForcingMoves);

    // ---- Candidate-move evaluation (candidates/) ----
    // -- Reach, pattern and list probes (reach_probes.cpp) --
    // The White rook / bishop on from reaches (file, rank): it stands there, or one move along a
    // usable line gets there, or (bOneMove not 1) two moves over a corner field that Black does
    // not attack, with clear lines on both legs. What stands on the target is not looked at.
    bool CanWhiteRookReachField(int8_t from, int8_t file, int8_t rank, uint8_t bOneMove);
    bool CanWhiteBishopReachField(int8_t from, int8_t file, int8_t rank, uint8_t bOneMove);
    // The blocked-figure list's fields holding a black pawn on the pass's root board.
    uint8_t CountBlockedBlackPawns() const;
    // The black king on the 3rd-6th rank of the c-f files shut in by a White pawn chain locked
    // against two black pawns, the White king behind its pawn.
    bool IsBlackKingCagedByPawns() const;
    // The two fields share a line and only rooks and queens stand between, at most one of them
    // of the colour other than the first field's figure.
    bool AreOnlyHeavyFiguresBetween(int8_t firstFile, int8_t firstRank, int8_t secondFile, int8_t secondRank) const;
    // 1 when the empty 8th-rank field has a White pawn below it, no other White figure (the king
    // aside) covers it, and exactly one black figure would take there; else 0.
    uint8_t TestWhitePromotionField(uint8_t field);

    // -- Board probes of the reply-analysis scoring (reply_scoring_probes.cpp) --
    // More than one White line figure of the ray's kind (bishop or queen on a diagonal, rook or
    // queen on a line) stands on the ray from the black king in the direction (df, dr); figures of
    // either colour in between do not stop the count.
    bool CountWhiteLineFiguresOnRay(int df, int dr) const;
    // A black officer (or blocked pawn) that Black moved within the last nine moves of the line
    // below the root and that still stands where it went: its field; else 255.
    uint8_t FindRecentBlackFigureMove() const;
    // A black pawn on the file stands on a figure (the field below it occupied) with no White
    // figure beside that field.
    bool HasBlockedBlackPawnOnFile(int file) const;
    // The rank of the first pawn of either colour below (file, rank), 0 none; a non-pawn figure
    // passed on the way sets bBetween (left alone otherwise).
    uint8_t FindPawnBelowOnFile(int file, int rank, bool& bBetween) const;
    // How firmly the black figure on the field is shut in: 0 free, 1 trapped, 2 a bishop on the
    // first rank whose side of the rank holds a black pawn toward the White king.
    uint8_t GetTrappedBlackFigureLevel(uint8_t field);
    // The White move could already be made on the earlier board (two plies back): its figure
    // stood on the from-field, the way was free and it was not pinned (a king move: the field
    // was not attacked by Black).
    bool WasMovePossibleTwoPliesEarlier(const TChessboard& earlier, const TMove& move) const;
    // The services the scoring asks beside them (reply_scoring_services.cpp).
    // After a White move: once Black has made the reply (on a copy), a White figure stands on the
    // field and has a legal move.
    bool CanWhiteFigureMoveAfterReply(uint8_t field, const TMove& reply) const;
    // After a White move: once Black has made the reply (on a copy), White mates by checks
    // within three plies.
    bool HasCheckingMateAfterReply(const TMove& reply) const;
    // White to move: a legal White capture on the field after which Black cannot take back there.
    // Uses the position-stack slot of a move from this board.
    bool HasSafeWhiteCapture(uint8_t field);
    // The fields from (file + df, rank + dr) out to the edge that Black does not control: no
    // black figure can take there, or only black pawns that no black figure guards.
    uint8_t CountRayFieldsWithoutBlackGuard(int file, int rank, int df, int dr) const;

    // -- March fields of the White king (march_fields.cpp) --
    // March mode: the context's march fields, those the White king's route must avoid because a
    // black figure reaches or attacks them while Black's king shuffles back to this position.
    void CollectMarchFields();
    // The fields of the tree's lines (board = the position before the entries' moves).
    void CollectMarchFieldsFromTree(std::vector<TMoveEntry>& entries, TFieldSet& buffer);

    // ---- Special heuristics (heuristics/) ----
    // -- Heuristic trial searches (selection/heuristic_trials.cpp) --
    // A short deepening mate search from this board under its current set and key: passes when
    // the search answers RESULT_NO_MATE. depth 0 chooses the depth from the position. A cache
    // (may be null) answers a trial of the same set and key searched at least as deep.
    bool RunHeuristicTrial(THeuristicTrialCache* cache, uint8_t depth);
    // The trial with the given set in place of the active one (the key white figure kept beside
    // the edge heuristic, the one-colour mode cleared); everything is restored afterwards.
    bool RunHeuristicTrialWithSet(uint32_t nSet, THeuristicTrialCache* cache, uint8_t depth);
    // memo 255: not tried yet; else the stored answer.
    bool RunKeepKingWithinExtEdgeTrialOnce(uint8_t& memo, THeuristicTrialCache* cache);
    // 1: a | b passes; 0: b is 0 or b alone passes at the last trial depth; 255 otherwise.
    uint8_t RunCombinedHeuristicTrial(uint32_t nSetA, uint32_t nSetB, THeuristicTrialCache* cache);
    bool RunEdgeTrialWithKingMoveParams(bool bDontLetBlackKingMove, bool bExceptions, bool bWithPromotedQueenBit,
                                        THeuristicTrialCache* cache);
    bool RunStrictEdgeTrial(THeuristicTrialCache* cache);
    bool RunEdgeTrialWithKingMoveParamsOnce(bool bDontLetBlackKingMove, bool bExceptions, uint8_t& memo,
                                            THeuristicTrialCache* cache);
    // The trial with blocked figure index alone in the blocked list and SH_DONTLETFIGUREUNBLOCK
    // added to the set; the list is restored afterwards.
    bool RunBlockedFigureTrial(uint8_t index, uint32_t nSet, THeuristicTrialCache* cache);
    // Drops from the blocked list the figures whose single-figure trial fails (all of them for
    // index -1, else only that one): the number of figures dropped. The list stays shortened.
    uint8_t TrialBlockedFiguresOneByOne(int8_t index, THeuristicTrialCache* cache);

    // -- Heuristic selection by material (selection/selection_by_material.cpp) --
    // Switches on the SH_ bits and fills the parameters the root's material calls for; returns
    // the node flags that describe the position (bFinal: the selection ends with them).
    uint16_t SelectSpecialHeuristicsByMaterial(bool bFinal, bool bGlobalRegisterHit, THeuristicTrialCache& cache);

    // -- FindForcedMate kind estimate (selection/find_forced_mate_kind.cpp) --
    // 0: FindForcedMate does not suit the position; else low byte the relaxation request, high
    // byte the kind offset. Mw, Mb: the material values; F: the black king's flights.
    uint16_t EstimateFindForcedMateKind(int16_t Mw, int16_t Mb, uint8_t F);
    // Writes the FindForcedMate parameters of the estimate into the context; the caller
    // switches SH_FINDFORCEDMATE on and recomputes the key.
    void SetFindForcedMateKind(uint16_t estimate);
    // At a pass root: queen and bishop against a king held still on the edge are better served
    // by the surrounded-king heuristic. True when the set changed.
    bool SwapKeepKingOnTheEdgeForAssertBlackKingSurrounded();
    // The value raised by 2 for every black second-rank pawn that can go on (the field ahead
    // empty or the black king's, or a capture diagonally ahead).
    int16_t AddBlackPawnPromotionValue(int16_t value) const;
    // The value raised by 8 when White can promote safely, lowered by 7 when White's only queen
    // is endangered.
    int16_t AdjustWhiteValueForPromotionAndQueen(int16_t value);

    // ---- Move-score predicates of the reply-analysis path (analysis/position/move_score_predicates.cpp) ----
    // The figure on the field has a legal move by its type (no castling; a king's step counts
    // when the other side does not attack the field; other figures keep their pins and, in
    // check, must take the single checker or step onto its line).
    bool CanFigureOnFieldMove(uint8_t field) const;
    // The black knight, rook, bishop or queen on the field can move to a field next to the black
    // king that holds no black figure (rooks along files and ranks, bishops along diagonals, the
    // queen along both).
    bool CanBlackFigureReachKingNeighbour(int file, int rank) const;
    // From q an empty line leads to a field of the black king's file or rank that is as far from
    // the king as t, and from there an empty line to t.
    bool CanReachFieldViaKingLine(uint8_t t, uint8_t q) const;
    // The line from the move's to-field to the field is open, and beyond the field the first
    // figure is a black line figure moving along that line.
    bool DoesMoveXRayThroughField(const TMove& move, uint8_t field) const;
    // The rook on the first-rank field: walking up its file, a field within one rank of the black
    // king without a White figure and unattacked by Black leads along its rank to a black
    // officer next to the king.
    bool IsRookApproachToKingOpen(uint8_t field) const;
    // A White pawn right below the field, no White figure beside that pawn, no black figure
    // beside the field.
    bool IsLonePawnBelowField(int file, int rank) const;
    // A White rook or queen is the first figure on the field's file or rank seen from the field.
    bool IsFieldBackedByHeavyFigure(int file, int rank) const;
    // The last (White) move captured within the distance of the black king and Black cannot take
    // back on its to-field.
    bool IsUnanswerableCaptureNearKing(int distance);
    // How the lines of the White rook on the field meet black figures (the first black figure
    // other than the king on each file or rank ray, with only White rooks and queens passed):
    // bits 0-1 their count (at most 3), bits 2/3 one met on the file/rank, bits 4/5 one met there
    // is defended by Black, bits 6/7 one met there stands within two fields of the black king.
    uint8_t GetRookLineAttackMask(int file, int rank) const;
    // A black pawn next to the black king cannot advance: the field ahead of it is occupied.
    bool HasBlockingPawnNextToBlackKing() const;
    // The White king on the 7th or 8th rank, a White 7th-rank pawn on a file beside its own with
    // its promotion field empty and not next to the black king.
    bool HasKingSupportedPromotion() const;
};

// 1 when the White knight on the first field stands ahead of the black pawn on the second (can
// meet it on its way down), else 0 (candidates/node_predicates.cpp).
uint8_t IsKnightAheadOfPawn(uint8_t knight, uint8_t pawn);
// Over the fields of the set: the least (127 none) or largest (255 none) distance code to the
// field, 16 x king distance + file-plus-rank distance (candidates/figure_rule_predicates.cpp).
template <class TSet>
uint8_t MinDistanceCodeToFields(int file, int rank, const TSet& fields);
template <class TSet>
uint8_t MaxDistanceCodeToFields(int file, int rank, const TSet& fields);
// Raises the distance by one when every middle field of the two-step king walk between the
// king's field and the target holds a White figure or is attacked by Black.
void AdjustKingDistanceForBlockedWay(const TChessboard& board, int& distance, int kingFile, int kingRank,
                                     int targetFile, int targetRank);

// ---- Field geometry (board/field_geometry.cpp) ----
bool IsFieldBetween(uint8_t field, uint8_t end1, uint8_t end2);
// The fields next to both a and b when they are two king steps apart (the middle fields of a
// two-step king walk), in a fixed order; the set is cleared first.
uint8_t GetKingStepFieldsBetween(uint8_t a, uint8_t b, TSmallFieldSet& out);
// The first field, file by file from the lower corner, of the box spanned by a and b (one line
// wider on each side when they share a file or a rank), a and b left out, that Black does not
// attack; 255 none.
uint8_t FindFieldNotAttackedByBlackInBox(const TChessboard& board, uint8_t a, uint8_t b);
// Some of the listed fields holds a black rook or queen.
bool IsBlackRookOrQueenOnFields(const TChessboard& board, uint8_t count, const uint8_t* fields);

// ---- FindForcedMate candidate lists (candidates/candidate_lists.cpp) ----
// The two flavours of the lists: VerifyHeuristics 1, and VerifyHeuristics 0 and -1.
constexpr uint8_t FFMFlavour(int8_t nVerifyHeuristics) { return nVerifyHeuristics == 1 ? 1 : 0; }
// Kind 0 has one list for both flavours: its builders exist in flavour 1 alone.
constexpr uint8_t FFMListFlavour(uint8_t nKind, uint8_t nFlavour) { return nKind == 0 ? 1 : nFlavour; }
// White's candidate moves at a node of the FindForcedMate search for a kind (0 to 9) and
// flavour, from index 0, in the order of the builder's steps; only kinds 1 and 2 read the flag.
template <uint8_t nKind, uint8_t nFlavour>
uint8_t BuildCandidateMoveListFFM(TChessboard& board, TMove* list, bool bAddForcingMoves = false);
// The builder of the kind in the flavour; kinds 9 to 12 get the kind-9 list, other kinds 0
// with the list untouched.
template <uint8_t nFlavour>
uint8_t DispatchCandidateMoveListFFM(TChessboard& board, uint8_t kind, TMove* list, bool bAddForcingMoves);
// The root list of a kind (0 to 9) and flavour: the node list with the root threat moves and
// the root move itself when it threatens mate.
template <uint8_t nKind, uint8_t nFlavour>
uint8_t BuildRootMoveListFFM(TChessboard& root, TMove* list, const TMove* rootMove, bool bAddForcingMoves = false);
// The quick form of the node list for the reply filters (kinds 1 to 9): the same steps, but it
// returns at the first step that yields a move and uses the first-move appenders.
template <uint8_t nKind, uint8_t nFlavour>
uint8_t BuildFirstCandidateGroupFFM(TChessboard& board, TMove* list, bool bAddForcingMoves = false);

// ---- Search (search/, search/probes/) ----
// The FindForcedMate mate search, one instance per parameter tuple, on a node with a budget of
// White moves: RESULT_MATE or RESULT_NO_MATE.
template <uint8_t nKind, bool bLogMoves, int8_t nVerifyHeuristics, bool bUseTemporaryRegister,
          bool bLimitDepthAfterQueenMove, int16_t nQuickerMateDepth>
int8_t FindMateFFM(TChessboard* node, uint16_t budget);
// The FindForcedMate root loop of a pass (search_template/find_mate_root_ffm.cpp): does the
// context's root move (m_FFMRootMove) force mate from the root under the context's kind and
// VerifyHeuristics flavour? 1 mate, 0 not or stopped.
template <bool bLogMoves>
uint8_t SelectFindMateRootFFM(TChessboard* root);
// The tests a White move (made: before -> after) passes to be a forcing candidate: it threatens
// mate (in one where White could have taken a black queen instead), or it keeps Black's king
// boxed while White is ahead in material (search/node/quicker_mate_bounded.cpp).
bool PassesQuickerMateThreatTest(const TChessboard& before, TChessboard& after, const TMove& move);
bool PassesMaterialGripTest(const TChessboard& before, TChessboard& after, const TMove& move);
// qsort order of fields for the single-queen mate: farther from the edges first, corners last
// (search/probes/single_queen_mate_fields.cpp).
int CompareFieldsByEdgeDistance(const void* a, const void* b);
// The last-ply mate search (search/node/last_ply_mate.cpp), White to move: a move that mates at
// once, found by the checking geometry of each White figure; the first one of the scan goes to
// the context's m_MatingMove.
bool FindMatingMove(TChessboard* board);
// Its twin of the small mate searches (board/mate_in_one.cpp): the same scan with the full
// make-move on copies. Besides a mate it takes a castling, a promotion, a checking en-passant
// capture or a discovered check after which every Black reply allows a mate in one; in check a
// capture next to the king, or one that shields the king's line or pins, with that effect; and
// after the scan such a shielding or pinning capture. Forcing lines only with 3 plies or more
// left; nothing is stored.
bool FindMatingMoveOrForcedCheck(TChessboard* board);
// The mate search near the leaves (search/node/near_leaves.cpp), White to move: White forces mate
// within min(plies left, 5) plies against Black's replies as the small reply filter leaves
// them. RESULT_MATE; RESULT_NO_MATE, proven; or RESULT_DOUBTFUL: none found, but a reply filter
// settled a White move by the line's history, or the board refuses some White moves (one-colour
// play, single-queen mate), so nothing is proven. Decided answers are kept in the temporary
// register as mate or no mate within 5 plies.
int8_t SearchMateNearLeaves(TChessboard* board);
bool FindMateNearLeaves(TChessboard* board);
// The same two plies deeper (7 plies, FindMateNearLeaves after each Black reply); with fewer than
// 7 plies left it is the five-ply search.
int8_t FindMateNearLeavesDefence(TChessboard* board);
// White to move: the mate search that reports its move (search/node/find_mate.cpp): FindMate
// without look-ups on entry; on RESULT_MATE from its own move loop the mating first move is in
// the context's m_MatingMove. The flag is not used.
int8_t FindMateWithMatingMove(TChessboard* board, uint8_t flag);
// Its long-line forms for the level-search variants 1 and 2 (search/node/find_mate.cpp): the same
// node with the variant's fallback, fan-out and defence steps; variant 2 keeps the problem's
// second node counter as FindMate of variant 2 does, and both record their stored results in the
// map of analysed positions.
template <int nVariant>
int8_t FindMateWithMatingMoveVariant(TChessboard* board, uint8_t flag);

// ---- Solving front end (solving/solve_problem.cpp) ----
// Globals of the solving front end that the multithreaded pass reads.
// The console progress line of the pass drivers without a window: the problem being solved, the
// mirrored-run marker and a seconds counter that the solve resets.
extern std::atomic<uint32_t> g_nConsoleProblemNumber;
extern std::atomic<bool> g_bMirroredRun;
extern std::atomic<int32_t> g_nConsoleSeconds;

// ---- Kings (analysis/king/) ----
bool HasBlackKingUnattackedInnerNeighbour(const TChessboard& board);
bool HasBlackKingUnattackedCentralNeighbour(const TChessboard& board);
// Reorders the set by king distance from the field, then by file plus rank distance; stable.
void SortFieldsByDistance(TSmallFieldSet& set, uint8_t field);
// Appends the fields b2..g7 that hold the code.
void CollectInnerFieldsOfFigure(const uint8_t fields[64], TFieldSet& set, uint8_t code);

// ---- Pawns (analysis/pawns/) ----
// The fields (file, rank) from which a white knight helps to cover the black king's neighbourhood.
struct TKnightApproachFields {
    uint8_t m_cFields[2][2];
    uint8_t m_cCount;
};
TKnightApproachFields GetKnightApproachFields(uint8_t knight, uint8_t king);
bool AreDiagonalFieldsEmptyTowardH8(const uint8_t* fields, int file, int rank, uint8_t count);
bool AreDiagonalFieldsEmptyTowardH1(const uint8_t* fields, int file, int rank, uint8_t count);
bool AreDiagonalFieldsEmptyTowardA8(const uint8_t* fields, int file, int rank, uint8_t count);
bool AreDiagonalFieldsEmptyTowardA1(const uint8_t* fields, int file, int rank, uint8_t count);
// A White pawn on (pawnFile, pawnRank) can get to the target by pushes and captures of the given fields.
bool CanWhitePawnReachField(const uint8_t* fields, int pawnFile, int pawnRank, uint8_t target);
bool IsWhitePawnRunner(TChessboard& board, int file, int rank);
uint8_t FindRunawayBlackPawn(const TChessboard& board);
bool IsFileBelowFieldFreeOfWhiteControl(const TChessboard& board, uint8_t field);
bool DoesMoveKeepBlackPromotionFieldsGuarded(TChessboard& board, uint8_t from, uint8_t to);
// The White king's walk over safe fields to next to the target; path[0] the start.
bool FindWhiteKingPathRecursively(TChessboard& board, uint8_t depth, uint8_t* path, uint8_t from, uint8_t target,
                                  uint8_t attack[64], uint8_t memo[64]);
// The White king's path from start to target that never steps on an avoided field; the path
// record (64 fields from the start on) goes to path when given.
bool FindWhiteKingPathAvoidingFields(TChessboard& board, uint8_t start, uint8_t target, uint8_t* path,
                                     const TFieldSet* avoided);

// ---- Captures (analysis/captures/) ----
// The field of the cheapest direct, unpinned capturer of an attacker list; NO_FIELD for none.
uint8_t GetFieldOfLeastValuableFigure(const TChessboard& board, uint8_t count, const uint8_t* attackers);

// ---- Blocked figures (analysis/blocked/) ----
// The figure on the field stands in the box of files and ranks within 3 of the centre, next to
// it, or can slide along an empty diagonal toward it.
bool IsFieldWithinBox3OrNext(const uint8_t fields[64], uint8_t field, uint8_t centre);

// ---- Mobility and move lists (analysis/mobility/) ----
// A short move list holds the move (from, to and promotion type; the list flags of the promotion
// byte do not count).
bool ContainsMove(uint8_t count, const TMove* moves, const TMove& move);
// The entries marked by the candidate evaluation (promotion byte bit 7) with a value.
uint8_t CountMarkedMoves(uint8_t count, const TMove* moves);
// Exchanges two moves.
inline void SwapMoves(TMove& a, TMove& b)
{
    const TMove t = a;
    a = b;
    b = t;
}
// Drops the moves from the from field to the fields within king distance 1 of the field, the
// others keeping their order; the count left (candidates/reach_probes.cpp).
uint8_t RemoveMovesToFieldsNextTo(TMove* moves, uint8_t count, int8_t from, int8_t field);

// ---- Single figures and lines (analysis/figures/) ----
// x strictly between x1 and x2 and y strictly between y1 and y2, bounds in either order.
bool IsStrictlyInsideRectangle(int8_t x, int8_t y, int8_t x1, int8_t y1, int8_t x2, int8_t y2);
// How a field stands to a black pawn in a race judged by ranks and files alone.
bool TestFieldAgainstBlackPawn(uint8_t field, uint8_t pawnField);
// The field of Black's first bishop, else knight, else rook, else queen; 255 none.
uint8_t FindFirstBlackPieceField(const TChessboard& board);

// ---- Position predicates (analysis/position/) ----
// The field lies on a1-h8 or h1-a8.
bool IsFieldOnLongDiagonal(uint8_t field);
// A file or rank moved off the edge into 1..6.
uint8_t ClampCoordinateToInnerSquare(uint8_t coordinate);

// ---- Short mates (analysis/short_mates/) ----
// White to move: White's quick mate, in one with one ply left, else in two on a copy whose plies
// left are capped at three.
bool HasWhiteQuickMate(TChessboard& board);
// A move with its score byte as the five-byte item of the candidate evaluation; returns item.
uint8_t* MakeMoveScoreItem(uint8_t item[5], const TMove& move, uint8_t score);
// A scored move of the reply filters and the (from field, score) pair made of it.
struct TMoveScoreItem {
    TMove m_Move;
    uint8_t m_cScore;
};
struct TFieldScorePair {
    uint8_t m_cField;
    uint8_t m_cScore;
};
TFieldScorePair& UnpackMoveScoreItem(TFieldScorePair& out, const TMoveScoreItem& item);
// The temporary register may be asked for a short mate at the board (a long task, enough
// plies, no partial one-colour mode, the 64 fields fix castling and en passant).
bool MayLookUpShortMate(const TChessboard& b);
// White to move: mate in at most three moves (every White move against every legal reply).
bool FindMateShort(TChessboard* board);
// White to move: mate within the plies left (at most seven plies deep) along forcing lines:
// every first move, White's second moves that check, capture into the king's lines or promote
// safely (search/small/small_mate_searches.cpp). On true the first move is in m_MatingMove.
bool FindMateMiniSearch(TChessboard* board);

// ---- The sea snake (analysis/sea_snake/) ----
// Levels of the sea-snake field tests and instances of their refutation and escape tests.
constexpr int SEA_SNAKE_LEVEL_TOP = -1;
constexpr int SEA_SNAKE_REFUTE_R0 = 0;
constexpr int SEA_SNAKE_REFUTE_R1 = 1;
constexpr int SEA_SNAKE_REFUTE_R2 = 2;
constexpr int SEA_SNAKE_REFUTE_R3 = 3;
constexpr int SEA_SNAKE_REFUTE_R4 = 4;
constexpr int SEA_SNAKE_ESCAPE_E5 = 5;
constexpr int SEA_SNAKE_ESCAPE_E3 = 3;
constexpr int SEA_SNAKE_ESCAPE_E3C = 4;
// The white king on the field (empty or a plain black pawn) is attacked there, or one black pawn
// advance on its file would shut it off from the sea-snake approach field. The board is the same
// afterwards. Throws std::invalid_argument for any other field content.
bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& board, int file, int rank);
// The field of the record's pendulum figure next to its pendulum fields (or from its field
// list); 255 none.
uint8_t FindSeaSnakePendulumFigure(const TChessboard& board, const TSeaSnakeRecord& record);
// The problem's start-move set is empty or holds the move (from, to and promotion type).
bool IsMoveInProblemMoveSet(const TChessProblem& problem, const TMove& move);
// The fields next to the route's first field, open in the map (above 0), one king step from its
// third field.
void ListRouteDetourFields(TSmallFieldSet& out, const uint8_t* route, const int8_t* map);
// The listed black pawns and the black pawns next to them, allowed by the map, whose file below
// them runs past black pawns to an empty field or the White king; true when out is not empty.
bool ListBlackPawnsWithFreeWayDown(const TChessboard& board, uint8_t count, const uint8_t* fields, const int8_t* map,
                                   TSmallFieldSet& out);

// A side's queens, rooks, bishops and knights, from the figure counts.
inline int WhiteOfficers(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}
inline int BlackOfficers(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

#include "board/analysis_context.h"

inline TChessboard* TChessboard::CopyToNextSlot() const
{
    if (!m_pAnalysisContext) [[unlikely]]
        return CopyToNextSlotMakingContext();
    return CopyToSlot(NextSlot());
}

// In line: most calls come after captures a few plies from the leaves and end at the plies test.
template <bool bWhiteMoved>
inline void TChessboard::ProbeGlobalRegisterAfterMaterialChange()
{
    const TAnalysisContext& context = *m_pAnalysisContext;
    if (context.m_Heuristics.m_cQuickerMateNesting != 0 && context.m_Heuristics.m_shQuickerMateAdditionalMoves != 0)
        ApplyGlobalRegisterRule<true, bWhiteMoved>();
    else if (IsShortOfPliesForGlobalRegister())
        m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
    else
        ApplyGlobalRegisterRule<false, false>();
}

inline TChessboard* TChessboard::NextSlot() const { return NextSlotFor(*m_pAnalysisContext, m_shPliesLeft); }

inline TChessboard* TChessboard::NextSlotFor(const TAnalysisContext& context, uint16_t plies)
{
    return &context.m_pBoards[plies];
}
