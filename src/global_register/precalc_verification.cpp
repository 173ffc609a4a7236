// Verification and repair of precalculated data: every index of a type is decoded, its mate
// length recomputed from the stored answers one full move deeper, and each disagreement listed
// in "PrecalcFailures<type>.txt" and, when allowed, repaired in the data file and in memory.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/locks.h"
#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "global_register/precalc_tools_internal.h"
#include "platform/files.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "platform/safe_file.h"
#include "platform/system_info.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Checks a stored table of mate lengths against itself: a position's value must follow from the
// values of the positions one White move and one Black reply later. VerifyPrecalculatedData starts
// RunVerification on a thread of its own and pumps window messages until it ends. RunVerification
// settles options and questions, loads the type's register, then lets several threads call
// VerifyPrecalculatedIndex over the index range. They share one TVerificationRun, where each
// thread has its own board and a lock covers the fault list, the counters and the data file.
// Lengths are counted in plies, so a mate in n is 2n - 1 and 0 means no mate.
std::atomic<bool> g_bPrecalcSurveyRunning{false};
// Set by RunVerification once its questions and loading are over; the waiting thread in
// VerifyPrecalculatedData reads it to choose between yielding and sleeping.
std::atomic<bool> g_bVerificationParallelPhase{false};
// Written at the end of a run that reached the checking loop, also when that loop failed; an
// earlier return leaves the previous count standing.
std::atomic<uint64_t> g_nVerificationFaults{0};

using namespace precalc_tools;

namespace {

// The ply count given to each decoded position of a standard type, and to a shown board that has
// fewer than 5 plies left.
constexpr uint16_t VERIFICATION_PLIES = 13;

// The board must be the one before the move: afterwards the target holds the moved figure and
// every move would look like a capture. Targets of 64 and above are not fields, so they are kept
// away from the array.
bool IsCapture(const TChessboard& before, const TMove& move)
{
    return move.m_cTo < 64 && before.m_cFields[move.m_cTo] != 0;
}

// A move that changes the material: the data of the new material answer after it.
bool ChangesMaterial(const TChessboard& before, const TMove& move)
{
    // The target field alone is not enough: a promotion can go to an empty field, and so does a
    // capture en passant. The promotion type and a nonzero m_cValue are therefore tested too.
    return IsCapture(before, move) || (move.m_cPromotion & FIGURE_TYPE_MASK) != 0 || move.m_cValue != 0;
}

// The register of the material after a move; held for the run in tool mode.
class TSuccessorRegister {
public:
    // Keeps the given register while the material stays the same. Otherwise the registers held for
    // a generation are asked first, and their answer is final even when it is null; only an
    // unknown key goes to the container.
    TSuccessorRegister(TGlobalRegister* given, const TChessboard& before, const TMove& move, const TChessboard& after)
        : m_pRegister(given)
    {
        if (ChangesMaterial(before, move)) {
            if (FindHeldSuccessor(after.GetMaterialSignature(), m_pRegister))
                return;
            m_pRegister = g_pGlobalRegisterContainer ? g_pGlobalRegisterContainer->GetRegisterByMaterial(after) : nullptr;
            // Only a register taken from the container here is owned. The given one and a held one
            // belong to others and must not be released by the destructor.
            m_bOwn = m_pRegister != nullptr;
        }
    }
    ~TSuccessorRegister()
    {
        if (m_bOwn && g_pGlobalRegisterContainer)
            g_pGlobalRegisterContainer->ReleaseRegister(m_pRegister);
    }
    // A copy would release the same register a second time.
    TSuccessorRegister(const TSuccessorRegister&) = delete;
    TSuccessorRegister& operator=(const TSuccessorRegister&) = delete;
    TGlobalRegister* Get() const { return m_pRegister; }

private:
    TGlobalRegister* m_pRegister;
    bool m_bOwn = false;
};

// Black's double step that a white pawn beside its target could take en passant.
bool AllowsEnPassant(const TChessboard& after, const TMove& reply)
{
    // Black moves towards lower field numbers, so a double step is a difference of 16, as in 52 to
    // 36. The blocked flag is masked out because it would spoil the comparison with the plain pawn
    // code.
    if (reply.m_cFrom < 16 || reply.m_cFrom - reply.m_cTo != 16 ||
        static_cast<uint8_t>(after.m_cFields[reply.m_cTo] & ~FIGURE_BLOCKED) != BLACK_PAWN)
        return false;
    const int file = FileOf(reply.m_cTo);
    // The file is checked before the field is formed: beside file 0 or 7 the neighbour would fall
    // outside the rank. For a step to field 36 (file 4) the fields 35 and 37 are looked at.
    auto whitePawn = [&](int f) {
        return f >= 0 && f < 8 && IsWhitePawnFigure(after.m_cFields[FieldOf(f, RankOf(reply.m_cTo))]);
    };
    return whitePawn(file - 1) || whitePawn(file + 1);
}

// Takes the shortest result over White's moves, each counted by Black's longest defence, in plies;
// 0 when no move forces mate. If the replies to a move leave mates of 3 and 5 plies, that move
// counts 7. The passed board is not changed, since moves are made on copies in the following
// slots. With bEnPassantOnly just White's captures en passant are tried.
template <bool bEnPassantOnly>
int16_t ComputeFromSuccessors(TChessboard& board, TGlobalRegister* reg)
{
    TMove moves[MAX_MOVES];
    int count = 0;
    if (board.m_cWhiteKingCheck < 0) {
        // Each figure's moves are appended without a limit being passed, so the loop stops once
        // fewer than 32 places might remain. A queen, the figure with the most moves, has at most
        // 27.
        for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s) {
            const uint8_t code = board.m_cFields[s];
            if (!(code & FIGURE_WHITE))
                continue;
            // Only a pre-selection to save work: the pawns' ordinary moves still come through, and
            // the replies to a check are not filtered here at all. The test in the move loop
            // decides.
            if constexpr (bEnPassantOnly)
                if ((code & FIGURE_TYPE_MASK) != FIGURE_PAWN)
                    continue;
            count += board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves + count);
        }
    } else {
        count = board.GenerateWhiteCheckReplies(moves);
    }
    int16_t result = 0;
    for (int i = 0; i < count; ++i) {
        TMove move = moves[i];
        // A capture en passant is recognised by its shape: a white pawn changes file but lands on
        // an empty field. Any other move is dropped.
        if constexpr (bEnPassantOnly) {
            const uint8_t code = static_cast<uint8_t>(board.m_cFields[move.m_cFrom] & ~FIGURE_BLOCKED);
            if (code != WHITE_PAWN || move.m_cTo > 63 || board.m_cFields[move.m_cTo] != 0 ||
                FileOf(move.m_cTo) == FileOf(move.m_cFrom))
                continue;
        }
        TChessboard* afterWhite = board.CopyToNextSlot();
        // A move that cannot be made is no candidate and leaves the result as it was.
        if (!afterWhite->MakeWhiteMoveForVerification(move))
            continue;
        // Holds the data for the position after White's move. Black's reply starts from this
        // register, so a quiet reply to a capture is looked up in the new material, not in the
        // original one.
        TSuccessorRegister r1(reg, board, move, *afterWhite);
        TMove replies[MAX_MOVES];
        const int replyCount = precalc_tools::GenerateSuccessorMoves<false>(*afterWhite, replies);
        const bool bCheck = afterWhite->m_cBlackKingCheck >= 0;
        int16_t d = -1;
        bool bRefuted = false;
        if (replyCount == 0) {
            // Without a reply only a check makes it mate, one ply long.
            if (!bCheck)
                continue; // stalemate
            d = 1;
        } else {
            for (int j = 0; j < replyCount && !bRefuted; ++j) {
                TMove reply = replies[j];
                // A king going from field 60 to 58 or 62 is castling. It is not counted as a
                // defence, so it can neither refute White's move nor lengthen the mate.
                if (reply.m_cFrom == 60 && afterWhite->m_cFields[60] == BLACK_KING && (reply.m_cTo == 58 || reply.m_cTo == 62))
                    continue; // the data know no castling
                TChessboard* afterBlack = afterWhite->CopyToNextSlot();
                const int8_t made = afterBlack->MakeBlackMoveForVerification(reply, false);
                // Zero means the reply could not be made and is skipped; a negative result refutes
                // White's move at once, without a lookup.
                if (made == 0)
                    continue;
                if (made < 0) {
                    bRefuted = true;
                    break;
                }
                // Lives for one reply only, so a register fetched for a capture or promotion is
                // given back before the next reply is tried.
                TSuccessorRegister r2(r1.Get(), *afterWhite, reply, *afterBlack);
                if (r2.Get()) {
                    int16_t v = static_cast<int16_t>(r2.Get()->IsMateByIndex(*afterBlack));
                    // The stored value leaves out the right to capture en passant, so that chance
                    // is worked out separately and the shorter mate wins: v = 7 with e = 5 gives
                    // 5, and v = 0 with e = 5 gives 5 too. The call can lead back here, but each
                    // round captures a black pawn, so the recursion ends.
                    if (AllowsEnPassant(*afterBlack, reply)) {
                        const int16_t e = afterBlack->ComputeMateByEnPassant(r2.Get());
                        if (e != 0 && (v == 0 || e < v))
                            v = e;
                    }
                    // One reply after which White has no mate is enough to discard White's move;
                    // the remaining replies need no lookup.
                    if (v == 0) {
                        bRefuted = true;
                        break;
                    }
                    // The two extra plies are White's move and this reply: a mate in 3 plies
                    // afterwards makes 5 from here. The maximum is kept because Black picks the
                    // longest defence.
                    d = std::max<int16_t>(d, static_cast<int16_t>(v + 2));
                } else {
                    // Without a register the material itself has to answer: 0 refutes White's
                    // move, a positive class counts as a win, and a negative one cannot be decided
                    // and ends the run.
                    const int8_t k = afterBlack->ClassifyMatingMaterial();
                    if (k == 0) {
                        bRefuted = true;
                        break;
                    }
                    if (k > 0) {
                        // A mate in one after the reply gives 1 + 2 = 3 plies. Otherwise 5 is
                        // taken without any further search.
                        d = std::max<int16_t>(d, afterBlack->HasWhiteMateInOne() ? 3 : 5);
                    } else {
                        char fen[128];
                        afterBlack->WriteFEN(fen, true, 1);
                        CopyToClipboard(fen);
                        char text[256];
                        std::snprintf(text, sizeof(text), "Register not found or loaded for position %s !", fen);
                        ShowBox(text, "Info", MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
                        // Thrown as a string, which passes through the index loop and ends all
                        // threads; RunVerification catches it and reports the text as the reason.
                        throw std::string(text);
                    }
                }
            }
            if (bRefuted)
                continue;
            // Replies were generated but every one was skipped, so Black has no move after all. It
            // is judged like an empty list: mate when in check, stalemate otherwise.
            if (d == -1) {
                if (!bCheck)
                    continue;
                d = 1;
            }
        }
        // Zero stands for "nothing found yet", so it must be replaced by any mate and not be taken
        // as the smallest number.
        if (result == 0 || d < result)
            result = d;
    }
    return result;
}

// One thread's board for the whole run.
struct TWorkerBoard {
    std::unique_ptr<TChessboard> m_pBoard;
};

// State of one run, shared by its threads. What is not atomic or under a lock is set before the
// threads start and only read by them.
struct TVerificationRun {
    TGlobalRegister* m_pRegister = nullptr;
    TChessProblem* m_pProblem = nullptr;
    const TChessboard* m_pShown = nullptr;
    uint64_t m_nCount = 0;
    std::string m_sType;
    // Bytes per entry in the data file, 1 or 2; it sets both the file offset of an index and the
    // number of bytes written.
    int m_nEntrySize = 1;
    std::FILE* m_pDataFile = nullptr;
    // 1 repairs, 0 only lists, -1 puts the question off until an index stored as "no mate" turns
    // out wrong; the answer then holds for the rest of the run.
    std::atomic<int8_t> m_cFixMode{0};
    bool m_bSecondPass = false;
    // One flag per index for the second pass, filled from the first pass's list. It stays empty in
    // a full pass, so it may be read only when m_bSecondPass is set.
    std::vector<bool> m_vFailures;
    // In plies; 0 means that the data are taken as complete.
    int16_t m_nPartialThreshold = 0;
    TIndexProgress m_Progress{500000};
    // Counted under the failure lock, read by the progress report under its own.
    std::atomic<uint64_t> m_nFaults{0}, m_nFixable{0}, m_nFixed{0};
    // The root of the worker boards' lines: no figure at home, so no castling, which the data
    // do not know.
    std::unique_ptr<TChessboard> m_pEmptyRoot = std::make_unique<TChessboard>(false);
    // Custom types: their own rule over the stored values (null for the standard types).
    TCustomRulePtr m_pCustomRule;
    // Worker boards by thread; the list never shrinks during the run.
    std::mutex m_SlotLock;
    // Maps a thread to its position in m_vBoards; both are changed together under m_SlotLock.
    std::map<std::thread::id, size_t> m_mapSlots;
    // Declared after m_pEmptyRoot, so the boards are destroyed before the root their lines start
    // from.
    std::vector<std::unique_ptr<TChessboard>> m_vBoards;
    size_t m_nBoardLimit = 0;
    CCriticalSection m_csFailure{4000};
};

// Returns the calling thread's board and makes it on the first call. The reference stays valid
// when other threads add boards, because the vector moves only the pointers and not the boards.
TChessboard& WorkerBoard(TVerificationRun& run)
{
    std::lock_guard<std::mutex> guard(run.m_SlotLock);
    const auto it = run.m_mapSlots.find(std::this_thread::get_id());
    if (it != run.m_mapSlots.end())
        return *run.m_vBoards[it->second];
    // Passing the limit brings up a message but does not stop the thread.
    if (run.m_vBoards.size() >= run.m_nBoardLimit)
        ShowBox("Too many threads spawned by concurrency::parallel_for...", InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_ERROR);
    // A thread beyond the planned boards gets one more of its own.
    run.m_mapSlots.emplace(std::this_thread::get_id(), run.m_vBoards.size());
    run.m_vBoards.push_back(MakeToolWorkerBoard(*run.m_pShown, run.m_pProblem, run.m_pEmptyRoot.get()));
    return *run.m_vBoards.back();
}

// The second pass writes to a list of its own, so the first pass's list, which it takes its
// indexes from, is not extended.
std::string FailureFileName(const TVerificationRun& run)
{
    return GetStartupDirectory() + "/PrecalcFailures" + run.m_sType + (run.m_bSecondPass ? "_pass2" : "") + ".txt";
}

// Checks one index; called by several threads at once. The index is counted before any early
// return, so the percentage also covers entries that are skipped. A stop by the user leaves
// through an exception from PollEngineState.
void VerifyPrecalculatedIndex(TVerificationRun& run, uint64_t i)
{
    run.m_Progress.Add(1);
    PollEngineState(run.m_pProblem);
    const int16_t c = static_cast<int16_t>(run.m_pRegister->IsMateByIndexValue(i));
    // A second pass looks again at the listed indexes and at every entry stored as "no mate",
    // since a value repaired in the first pass can give its predecessors a mate they lacked.
    if (run.m_bSecondPass && !run.m_vFailures[i] && c != 0)
        return;
    TChessboard& board = WorkerBoard(run);
    const TGlobalRegister& reg = *run.m_pRegister;
    int16_t f = 0;
    bool bFault = false, bFixable = false;
    int value = 0;
    if (run.m_pCustomRule) {
        // A stored unknown claims nothing; any other value must be the one the successors prove,
        // and the proven value (unknown at worst) is always a sound repair.
        const uint8_t stored = c == 0 ? 0 : c < 0 ? 255 : static_cast<uint8_t>(std::min(c / 2 + 1, 255));
        uint8_t proven = 0;
        // The recomputation comes first because it also decodes the index; for an index that is no
        // position, nothing is compared.
        if (RecomputeCustomEntry(*run.m_pCustomRule, i, board, proven) && stored != 255 && stored != proven) {
            bFault = bFixable = true;
            value = proven;
            f = static_cast<int16_t>(proven == 255 ? -1 : proven == 0 ? 0 : 2 * proven - 1);
        }
    } else {
        // An index that decodes to no position, or to one with Black in check, is passed over.
        const bool bDecoded = reg.m_bHasPawns ? reg.GetPositionByIndexWithPawns(i, &board) : reg.GetPositionByIndexWithoutPawns(i, &board);
        if (!bDecoded)
            return;
        board.m_shPliesLeft = board.m_shPliesAtRoot = VERIFICATION_PLIES;
        // The check states must fit the decoded figures before they are read: a black king in
        // check with White to move is impossible, and the move generation depends on White's own
        // check.
        board.UpdateCheckStates();
        if (board.m_cBlackKingCheck >= 0)
            return;
        f = board.ComputeMateFromSuccessors(run.m_pRegister);
        const int16_t t = run.m_nPartialThreshold;
        // In partial data a missing mate is no fault if it is at least as long as the longest one
        // stored. With t = 9, a stored 0 against a computed 9 is accepted, while a computed 7 is a
        // fault.
        bFault = !(f == c || (t != 0 && c == 0 && f >= t));
        // Only a missing mate or a shorter one is written back. A computed result that is longer
        // than the stored mate, or is no mate at all, is listed but left as it stands.
        bFixable = c == 0 || (f > 0 && f < c);
        // Plies to moves: 1 gives 1, 3 gives 2, 5 gives 3. For f = 0 the result would be wrong,
        // but such a fault is never fixable, so the value is not used.
        value = f / 2 + 1;
    }
    if (bFault) {
        char fen[128];
        board.WriteFEN(fen, true, 1);
        if (run.m_cFixMode.load() == -1 && c == 0)
            run.m_cFixMode.store(ShowBox("Error encountered. Try fix?", "Question", MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) ==
                                         MESSAGE_BOX_ANSWER_YES
                                     ? 1
                                     : 0);
        const bool bRepaired = bFixable && run.m_cFixMode.load() != 0;
        // Covers the list, the counters and the file together: seeking and writing share one file
        // position, so another thread in between would send the bytes to the wrong entry.
        CCriticalSectionGuard guard(run.m_csFailure);
        char line[256];
        // Index, position, stored plies, computed plies. The index has to stay first and be
        // followed by a comma, since the second pass reads it back from there.
        std::snprintf(line, sizeof(line), "%llu,%s,%d,%d", static_cast<unsigned long long>(i), fen, c, f);
        AppendLineToFile(FailureFileName(run), line);
        ++run.m_nFaults;
        if (bFixable)
            ++run.m_nFixable;
        if (bRepaired && run.m_pDataFile) {
            // An entry the file cannot be positioned at is left alone here and in memory.
            if (fseeko(run.m_pDataFile, static_cast<off_t>(i * run.m_nEntrySize), SEEK_SET) != 0)
                return;
            // Low byte first: 300 becomes 44 and 1. With one-byte entries only the first of the
            // two is written.
            const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
            if (std::fwrite(bytes, 1, static_cast<size_t>(run.m_nEntrySize), run.m_pDataFile) == static_cast<size_t>(run.m_nEntrySize) &&
                std::fflush(run.m_pDataFile) == 0)
                ++run.m_nFixed;
        }
        if (bFixable) {
            try {
                run.m_pRegister->SetMateByIndex(i, static_cast<uint16_t>(value));
            } catch (const std::string&) {
            }
        }
    }
    run.m_Progress.Report([&run](uint64_t processed) {
        char text[160];
        std::snprintf(text, sizeof(text), "%0.1f%% (%zd fault(s) found, %zd fixable, %zd fixed)",
                      static_cast<double>(processed) * 100.0 / static_cast<double>(run.m_nCount), static_cast<size_t>(run.m_nFaults.load()),
                      static_cast<size_t>(run.m_nFixable.load()), static_cast<size_t>(run.m_nFixed.load()));
        return std::string(text);
    });
}

// The indexes, one thread per core.
void RunParallelLoop(TVerificationRun& run, unsigned threadCount)
{
    // The worker carries no board of its own; VerifyPrecalculatedIndex finds it by thread id. An
    // exception in one thread comes out here after all threads have been joined.
    RunOverIndexesInChunks(run.m_nCount, threadCount, [&run] {
        return [&run](uint64_t begin, uint64_t end) {
            for (uint64_t i = begin; i < end; ++i)
                VerifyPrecalculatedIndex(run, i);
        };
    });
}

// False for a missing file as well as for an empty one, so neither leads to a second pass.
bool FileHasContent(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool bContent = std::fgetc(file) != EOF;
    std::fclose(file);
    return bContent;
}

// The settings a run changes, put back on every way out.
class TSavedSettings {
public:
    // Takes its copies on construction, so it has to be created before the first setting is
    // changed.
    explicit TSavedSettings(TChessProblem* problem)
        : m_pProblem(problem), m_cPacked(g_ProgramOptions.UseDataPackedForRandomAccess), m_bDisk(g_ProgramOptions.GlobalRegisterForceDiskAccess),
          m_cTempRatio(g_ProgramOptions.MaxMemRatioForTempReg), m_nTempLimit(g_ProgramOptions.TempRegisterLimitMB),
          m_nQuota(g_nPrecalcQuota.load())
    {
    }
    ~TSavedSettings()
    {
        g_ProgramOptions.UseDataPackedForRandomAccess = m_cPacked;
        g_ProgramOptions.GlobalRegisterForceDiskAccess = m_bDisk;
        g_ProgramOptions.MaxMemRatioForTempReg = m_cTempRatio;
        g_ProgramOptions.TempRegisterLimitMB = m_nTempLimit;
        g_nPrecalcQuota = m_nQuota;
        // Comes after the options are back, so that the temporary register takes its limit from
        // the old values. It is skipped if the limit was never lowered.
        if (m_bTempLimitChanged && m_pProblem)
            m_pProblem->Solving().m_TemporaryRegister.SetMemoryLimit();
    }
    // The temporary register takes a lowered limit now and the old one back at the end.
    void LowerTempRegisterLimit(uint64_t physical)
    {
        // A ratio of 3 or less is already low enough; nothing changes and the destructor has no
        // limit to reset.
        if (g_ProgramOptions.MaxMemRatioForTempReg <= 3)
            return;
        g_ProgramOptions.MaxMemRatioForTempReg = 3;
        // Three percent of the memory in megabytes: 16 GiB are 16384 MB, which gives 491.
        g_ProgramOptions.TempRegisterLimitMB = static_cast<uint32_t>((physical >> 20) * 3 / 100);
        m_bTempLimitChanged = true;
        if (m_pProblem)
            m_pProblem->Solving().m_TemporaryRegister.SetMemoryLimit();
    }
    TSavedSettings(const TSavedSettings&) = delete;
    TSavedSettings& operator=(const TSavedSettings&) = delete;

private:
    TChessProblem* m_pProblem;
    bool m_bTempLimitChanged = false;
    decltype(g_ProgramOptions.UseDataPackedForRandomAccess) m_cPacked;
    decltype(g_ProgramOptions.GlobalRegisterForceDiskAccess) m_bDisk;
    uint8_t m_cTempRatio;
    uint32_t m_nTempLimit;
    uint64_t m_nQuota;
};

int AskYesNoCancel(const std::string& text, const std::string& caption)
{
    return ShowBox(text, caption, MESSAGE_BOX_YES_NO_CANCEL | MESSAGE_BOX_ICON_QUESTION);
}

std::string CountsText(const TVerificationRun& run)
{
    char text[120];
    std::snprintf(text, sizeof(text), "%zd fault(s) found, %zd fixable, %zd fixed", static_cast<size_t>(run.m_nFaults.load()),
                  static_cast<size_t>(run.m_nFixable.load()), static_cast<size_t>(run.m_nFixed.load()));
    return text;
}

// Returns 1 when it gives up before the checking loop and 0 after it. Runs on the thread made by
// VerifyPrecalculatedData. The report is filled only by a completed run outside a survey and
// otherwise stays as passed in.
int RunVerification(TChessboard& shown, bool bPartial, std::string& report)
{
    const bool bBatch = g_bPrecalcSurveyRunning.load();
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (!container)
        return 1;
    TChessProblem* problem = shown.m_pProblem;
    Repaint();
    container->Unload(false);
    if (problem)
        problem->Solving().m_TemporaryRegister.SetBucketCount(16384);
    // From here on every return and exception puts the options and the quota back.
    TSavedSettings saved(problem);

    // Yes keeps the slow setting, Cancel switches it off for this run, any other answer ends the
    // run. A survey asks nothing and acts as if Cancel had been chosen.
    if (g_ProgramOptions.UseDataPackedForRandomAccess != 0) {
        const int answer = bBatch ? MESSAGE_BOX_ANSWER_CANCEL
                                  : AskYesNoCancel(ByLanguage(L"Włączona jest opcja korzystania z danych spakowanych \"random access\" (ini: UseDataPackedForRandomAccess), która spowalnia proces generowania danych.\nCzy chcesz kontynuować?\n\nUWAGA: Wybierz CANCEL, aby kontynuować ze zmienionym ustawieniem wymuszającym rozpakowanie plików do pamięci",
                                                              L"Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force unpack data to memory (for better performance)",
                                                              L"Увімкнено параметр стиснення даних \"із довільним доступом\" (ini: UseDataPackedForRandomAccess), який уповільнює процес генерації даних. \nБажаєте продовжити?\n\nПРИМІТКА: Виберіть СКАСУВАТИ, щоб продовжити зі зміненим налаштуванням, щоб розпакувати файли до пам'яті "),
                                                   QuestionCaption());
        if (answer == MESSAGE_BOX_ANSWER_CANCEL)
            g_ProgramOptions.UseDataPackedForRandomAccess = 0;
        else if (answer != MESSAGE_BOX_ANSWER_YES)
            return 1;
    }
    if (g_ProgramOptions.GlobalRegisterForceDiskAccess) {
        const int answer = bBatch ? MESSAGE_BOX_ANSWER_CANCEL
                                  : AskYesNoCancel(ByLanguage(L"Włączona jest opcja korzystania z danych z dysku (ini: GlobalRegisterForceDiskAccess), która ZNACZNIE spowalnia proces generowania danych.\nCzy chcesz kontynuować?\n\nUWAGA: Wybierz CANCEL, aby kontynuować ze zmienioną wartością parametru (ładowanie danych do pamięci)",
                                                              L"Option to use data from disk (ini: GlobalRegisterForceDiskAccess) without loading to memory is on - it SIGNIFICANTLY slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL to continue wit changed setting (load data to memory for much better performance)",
                                                              L"Використання параметрів даних з диска (ini: GlobalRegisterForceDiskAccess) увімкнено, і це ІЗНАЧНО уповільнює процес генерації даних.\nБажаєте продовжити?\n\nПРИМІТКА: Виберіть СКАСУВАТИ, щоб продовжити зі зміненим значенням параметра (завантаження даних у пам'ять) "),
                                                   QuestionCaption());
        if (answer == MESSAGE_BOX_ANSWER_CANCEL)
            g_ProgramOptions.GlobalRegisterForceDiskAccess = false;
        else if (answer != MESSAGE_BOX_ANSWER_YES)
            return 1;
    }
    if (!g_ProgramOptions.PrecalcPath.empty() && !bBatch) {
        const std::string text = ByLanguage(L"Włączona jest dodatkowa PrecalcPath = ", L"There is an additional PrecalcPath = ",
                                            L"Існує додатковий PrecalcPath = ") +
                                 WideToNarrow(g_ProgramOptions.PrecalcPath) +
                                 ByLanguage(L"\nCzy chcesz kontynuować?", L"\nDo you want to continue?", L"\nПродовжити?");
        if (ShowBox(text, QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_YES)
            return 1;
    }
    int8_t fixMode = 0;
    if (!bBatch) {
        const int answer = AskYesNoCancel("Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later",
                                          "Question");
        fixMode = answer == MESSAGE_BOX_ANSWER_YES ? 1 : answer == MESSAGE_BOX_ANSWER_CANCEL ? -1 : 0;
    }

    // The type and the types one capture or promotion away are held in memory for the run.
    const uint64_t physical = g_MemoryStatusAtStart.m_nTotalPhysical;
    // Nine tenths of the physical memory; dividing first keeps the intermediate result from
    // overflowing.
    g_nPrecalcQuota = physical / 10 * 9;
    saved.LowerTempRegisterLimit(physical);
    if (shown.m_shPliesLeft < 5)
        shown.m_shPliesLeft = shown.m_shPliesAtRoot = VERIFICATION_PLIES;
    std::set<uint8_t> fixed;
    const bool bCustom = GetCustomTypeOfRoot(shown, fixed) != 0;
    // Drops a register the container may already have, so that the data are fetched again. The
    // custom branch loads its register afresh by itself.
    if (!bCustom)
        container->RemoveRegisterOfBoard(shown);
    TGlobalRegister* reg = bCustom ? GetCustomRegisterOfRoot(shown) : container->GetRegisterByMaterial(shown);
    if (!reg) {
        if (!bBatch)
            ShowBox(ByLanguage(L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
                               L"Інформації про цей вид позиції немає"),
                    InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return 1;
    }
    // Created before the run object and so destroyed after it: the custom rule and the boards are
    // gone before the register is released.
    struct TRelease {
        TGlobalRegisterContainer* m_pContainer;
        TGlobalRegister* m_pRegister;
        ~TRelease() { m_pContainer->ReleaseRegister(m_pRegister); }
    } release{container, reg};

    auto run = std::make_unique<TVerificationRun>();
    run->m_pRegister = reg;
    run->m_pProblem = problem;
    run->m_pShown = &shown;
    run->m_nCount = reg->GetPositionCount();
    run->m_sType = reg->m_sPosType;
    const std::string dataFile = reg->GetDataFileName(DATA_FILE_PLAIN, false, false);
    // The first byte of the plain data file, or -1 when the file is missing or empty.
    int flag = -1;
    if (std::FILE* file = std::fopen(dataFile.c_str(), "rb")) {
        const int c = std::fgetc(file);
        flag = c == EOF ? -1 : c;
        std::fclose(file);
    }
    // A custom type's first entry is a value like any other.
    run->m_nEntrySize = !bCustom && flag >= 0 && (flag & PRECALC_FLAG_TWO_BYTE_ENTRIES) ? 2 : 1;
    if (bCustom)
        run->m_pCustomRule = MakeCustomRule(*reg);

    const std::string firstPass = GetStartupDirectory() + "/PrecalcFailures" + run->m_sType + ".txt";
    bool bSecondPass = false;
    if (FileHasContent(firstPass) && !bBatch)
        bSecondPass = ShowBox("Unempty log file " + firstPass + " already exists\nApply second-pass fixes to data?",
                              QuestionCaption(), MESSAGE_BOX_YES_NO) == MESSAGE_BOX_ANSWER_YES;
    if (bPartial) {
        std::set<uint64_t> none;
        const uint16_t m = reg->CollectMaxMateIndexes(none, 0, false);
        if (!bBatch)
            ShowBox("Max. mate in the partially generated file is #" + std::to_string(m), InformationCaption(),
                    MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        // The longest stored mate in plies: m = 5 gives 9. Without any stored mate the threshold
        // stays 0 and every missing mate counts as a fault.
        if (m != 0)
            run->m_nPartialThreshold = static_cast<int16_t>(2 * m - 1);
    }
    if (bSecondPass) {
        try {
            // Needs memory in proportion to the number of positions, so failure is expected for
            // large types and only costs the short cut: the run goes on as a full pass.
            run->m_vFailures.assign(run->m_nCount, false);
        } catch (const std::bad_alloc&) {
            ShowBox("Not enough memory to run fast second pass - full pass will be run.", InformationCaption(),
                    MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            bSecondPass = false;
        }
    }
    if (bSecondPass) {
        std::FILE* list = std::fopen(firstPass.c_str(), "r");
        if (!list) {
            ShowBox("Cannot open file " + firstPass, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            return 1;
        }
        const std::string secondPass = GetStartupDirectory() + "/PrecalcFailures" + run->m_sType + "_pass2.txt";
        // Lines are appended to the list, so an existing one would be mixed with the new results.
        // The user has to merge it first.
        if (GetFileAttributes(secondPass).m_bExists) {
            std::fclose(list);
            char text[512];
            std::snprintf(text, sizeof(text), "Istnieje plik 2-giego passu %s\n\n Zmerge'uj go ręcznie z plikiem 1-szego passu ",
                          secondPass.c_str());
            ShowBox(text + firstPass, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
            return 1;
        }
        char line[1024];
        while (std::fgets(line, sizeof(line), list)) {
            // Only lines with a comma are entries. The number ends at the comma, so "1234,..."
            // marks index 1234.
            if (!std::strchr(line, ','))
                continue;
            const unsigned long long index = std::strtoull(line, nullptr, 10);
            // Keeps a list that does not fit the present data from writing outside the flags.
            if (index < run->m_nCount)
                run->m_vFailures[index] = true;
        }
        std::fclose(list);
        // Set only after the list has been read; from now on unlisted entries with a mate are
        // skipped and faults go to the second list.
        run->m_bSecondPass = true;
    }
    // The mode "rb+" updates in place and neither creates nor empties the file. It is opened
    // whatever the fix mode is, since the decision to write falls at each fault.
    if ((bCustom || flag != 255) && flag != -1)
        run->m_pDataFile = std::fopen(dataFile.c_str(), "rb+");
    // Also turns off "ask later", as there would be no file for the answer to apply to.
    if (!run->m_pDataFile && fixMode != 0) {
        fixMode = 0;
        if (!bBatch) {
            char text[1024];
            std::snprintf(text, sizeof(text),
                          "Cannot open file %s for update.\nAny detected incoherencies will not be fixed.\n\nUse ini option "
                          "AskIfSaveAfterDecompressAllToMem in order to create updatable uncompressed precalc file.",
                          dataFile.c_str());
            ShowBox(text, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        }
    }
    run->m_cFixMode = fixMode;

    // The parallel phase. The status line shows the run from its start, not what came before.
    g_bVerificationParallelPhase = true;
    const auto start = std::chrono::steady_clock::now();
    if (!bBatch) {
        WriteLog("Verification of precalculated data of type " + run->m_sType + " started");
        SetStatus(NarrowToWide("0.0% (" + CountsText(*run) + ")"));
        Repaint();
    }
    // The shown board is put back from this copy after the loop, whether it finished or failed.
    auto savedShown = std::make_unique<TChessboard>(false);
    *savedShown = shown;
    savedShown->m_pAnalysisContext = nullptr;
    const uint64_t logical = GetProcessorCount(true, true);
    // Room for more threads than are started: 8 logical processors give 36 boards.
    run->m_nBoardLimit = static_cast<size_t>(4 * logical + 4);
    run->m_vBoards.reserve(run->m_nBoardLimit);
    // Any other exception of the loop is carried on to the caller once the run is cleaned up.
    std::exception_ptr failure;
    try {
        if (run->m_nCount == 1)
            VerifyPrecalculatedIndex(*run, 0);
        else
            RunParallelLoop(*run, static_cast<unsigned>(std::max<uint64_t>(1, GetProcessorCount(false, true))));
    } catch (const std::string& text) {
        // The stop state makes the status below read "Cancelled" instead of "Complete", also when
        // the cause was an error and not the user.
        if (problem)
            WriteEngineState(problem, SCHEDULER_STOP, -1);
        const std::string reason = text == "Break loop" ? "Cancelled by user" : text;
        if (!bBatch) {
            WriteLog("Verification of precalculated data of type " + run->m_sType + " failed: " + reason);
            ShowBox("Check failed because of the following reason:\n" + reason, ErrorCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        }
    } catch (...) {
        // The run did not finish: it must not be reported complete.
        failure = std::current_exception();
        if (problem)
            WriteEngineState(problem, SCHEDULER_STOP, -1);
    }
    // No thread uses the boards any more, because the loop joins its threads before it returns or
    // throws.
    run->m_vBoards.clear();
    if (EngineState(problem) == SCHEDULER_STOP) {
        SetStatus(L"Cancelled");
    } else {
        SetStatus(NarrowToWide("Complete (" + CountsText(*run) + ")"));
        if (!bBatch) {
            char text[512];
            std::snprintf(text, sizeof(text), "Precalculated data of type %s verified in %.1f s: %llu positions, %s", run->m_sType.c_str(),
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                          static_cast<unsigned long long>(run->m_nCount), CountsText(*run).c_str());
            report = text;
            if (run->m_nFaults.load() != 0)
                report += ", listed in file " + FailureFileName(*run);
            WriteLog(report);
        }
    }
    {
        // The context pointer is set aside and put back around the assignment, since the saved
        // copy holds null there and shown must keep its own.
        TAnalysisContext* context = shown.m_pAnalysisContext;
        shown = *savedShown;
        shown.m_pAnalysisContext = context;
    }
    if (run->m_pDataFile)
        std::fclose(run->m_pDataFile);
    if (!bBatch && problem)
        WriteEngineState(problem, SCHEDULER_STOP, -1);
    Repaint();
    // Published before the exception is passed on, so the faults found up to a failure can still
    // be read.
    g_nVerificationFaults = run->m_nFaults.load();
    if (failure)
        std::rethrow_exception(failure);
    return 0;
}

} // namespace

// The shortest mate in plies with White to move, 0 if there is none. The register must be the one
// of this board's own material; others are fetched as moves change it.
int16_t TChessboard::ComputeMateFromSuccessors(TGlobalRegister* reg)
{
    return ComputeFromSuccessors<false>(*this, reg);
}

// The same calculation limited to White's captures en passant. It is used right after a black
// double step, as an addition to the stored value.
int16_t TChessboard::ComputeMateByEnPassant(TGlobalRegister* reg)
{
    return ComputeFromSuccessors<true>(*this, reg);
}

// Returns after the worker has ended, and passes its exception on. The calling thread stays free
// for window messages meanwhile, so the status line and the boxes keep working.
int VerifyPrecalculatedData(TChessboard& shown, bool bPartial, std::string* report)
{
    std::string text;
    g_bVerificationParallelPhase = false;
    std::atomic<bool> bDone{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            // The run's own result (whether it reached the parallel phase) stays on its thread.
            RunVerification(shown, bPartial, text);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set last, after text and failure have their final values; both are read only after the
        // join.
        bDone = true;
    });
    while (!bDone.load()) {
        PumpMessages();
        // Once the checking threads are busy, a short sleep keeps this loop from taking a
        // processor away from them.
        if (g_bVerificationParallelPhase.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
    worker.join();
    // Comes before the report is copied, so after a failure the caller's string is unchanged.
    if (failure)
        std::rethrow_exception(failure);
    if (report)
        *report = text;
    return 0;
}

// The command for a single type: the survey flag is cleared so that questions and messages appear.
void RunPrecalcVerificationCommand(TChessboard& shown, bool bPartial)
{
    g_bPrecalcSurveyRunning = false;
    TChessProblem* problem = shown.m_pProblem;
    MarkProblemSolving(true);
    // A finished run leaves the engine in the stop state, which would end the new run at its first
    // poll; it has to be set to run first.
    if (problem)
        WriteEngineState(problem, SCHEDULER_RUN, -1);
    const std::string type = shown.GetPositionType();
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (container)
        container->HoldPositionType(type, true);
    // Undoes the hold and the solving mark even when the verification throws. It keeps its own
    // copy of the type name for that.
    struct TUndo {
        TGlobalRegisterContainer* m_pContainer;
        std::string m_sType;
        ~TUndo()
        {
            if (m_pContainer)
                m_pContainer->HoldPositionType(m_sType, false);
            MarkProblemSolving(false);
            Repaint();
        }
    } undo{container, type};
    std::string report;
    VerifyPrecalculatedData(shown, bPartial, &report);
    // The report is empty when the run gave up early, was cancelled or failed, so no result box is
    // shown then.
    if (!report.empty())
        ShowBox(report, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}
