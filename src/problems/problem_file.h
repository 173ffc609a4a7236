// Problem collection files (".cp"): the reader of the whole format and the writer of its
// canonical form. Problems are written in ascending number order, every text in UTF-8 with LF
// line ends; the reader takes LF and CR LF alike.
#pragma once

#include "board/field_sets.h"
#include "platform/critical_section.h"
#include "problems/variant.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TChessboard;
class TChessProblem;
class TChessProblemCollection;

// The default clauses of a file: the option words recorded for #n and s#n.
using TDefaultOptions = std::map<int32_t, std::set<std::string>>;

// Move counts a "#" or "s#" stipulation may have: the plies must fit the position stack.
constexpr int MAX_STIPULATION_MOVES = 300;

// ---- Writer ----

// Writes g_ProblemCollection to path (and, with CommentCompatibilityMode, to its comment
// twin first). Each file is written to a new file beside it, which replaces it only when it
// was written whole, after the old file was kept as its ".BAK" backup; a failure leaves the
// old file as it was and throws the wide text "Error opening file: " (a file that cannot be
// created) or "Error writing to file: " with the name and the reason. A symbolic link's
// target is written, with its mode kept; a write-protected file is refused.
void WriteProblemFile(const std::wstring& path);
// The lock under which a solve replaces and frees a problem's start board (the front end's
// display lock): the writer holds it, before the collection's lock, while it reads the problems.
// The front end installs it; until then the writer takes none.
void SetProblemFileReadLock(CCriticalSection* lock);

// The canonical text of the problems, variant comments with bComments.
std::string FormatProblemFileText(const std::map<int32_t, TChessProblem*>& problems, bool bComments);

// A new file with one sample problem (and its comment twin with CommentCompatibilityMode).
// An existing file: mode 0 leaves it and gives false, mode 1 asks the user, any other mode
// replaces it. A replaced file is kept as its ".BAK" backup. True when every file was written.
bool CreateSampleProblemFile(const std::wstring& path, uint8_t mode);

// bTwin: appends "x" unless the path ends in "x"; otherwise removes a final "x".
void SetCommentTwinSuffix(std::wstring& path, bool bTwin);

// "//#TAGS\n" and a "//#" line per tag; empty without tags.
std::wstring FormatTagsBlock(const TChessProblem& problem);
// "//!VARIANTS\n", a "//!" line per variant with its comments, "//!ENDVARIANTS\n"; empty
// for no variant.
std::wstring FormatVariantsBlock(const TVariantMap& variants, uint8_t cVariantNameMode);

// ---- Reader ----

// Reads the file into the collection (the comment twin with CommentCompatibilityMode). A
// missing file is created with the sample problem when bCreateIfMissing is set. A file that
// cannot be read whole (a folder, a read error, more than MAX_READ_FILE_SIZE bytes) throws a
// text naming it and adds nothing. An error in the text throws it followed by
// "\nwhen loading file ", the path, ", line " and the line of the error; problems read
// before it stay.
void ReadProblemFile(const std::wstring& path, TChessProblemCollection& collection, bool bCreateIfMissing);

// The problems that the running read has added so far (the start-up screen shows it while
// another thread reads); set to 0 when a read starts.
extern std::atomic<int32_t> g_nProblemsReadSoFar;

// The whole text of a problem file, already in memory, into the collection; errors as
// ReadProblemFile's, without the file name. errorLine, when given, gets the line (from 1)
// where an error was met.
void ReadProblemFileText(const std::string& text, TChessProblemCollection& collection, int* errorLine = nullptr);

// Reads one problem at the cursor into the record; returns the cursor after its "}". Throws
// "Error parsing problem N: " followed by the reason; a problem whose number cannot be read is
// named by nOrdinal, its place in the file counted from 1. errorAt, when given, then gets the
// place where reading stopped.
const char* ReadProblem(TChessProblem& problem, const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                        uint32_t nOrdinal, const char** errorAt = nullptr);

// The opening of a file's text as every reader takes it: text gets the text the lexer walks,
// made from the file's bytes with CR LF as LF and NUL-terminated; bUtf8 whether it starts with
// the encoding line "UTF-8" or a UTF-8 byte-order mark (skipped); defaults its default clauses. Returns the cursor in text where the
// problems begin. A NUL byte in the content is refused with the line it stands on; a bad default
// clause throws what ReadDefaultClause throws, with errorAt (when given) at its start.
const char* ReadProblemFilePrelude(const std::string& content, std::string& text, bool& bUtf8, TDefaultOptions& defaults,
                                   const char** errorAt = nullptr);

// The problems after the prelude, from the cursor to the end of the text, each read by
// ReadProblem with its place in the file (from 1); onProblem gets each one read. Without onError
// the first error ends the reading and is thrown (a problem's, or a lexical error between two
// problems), errorAt (when given) at its place, and a text with no problem left is the first
// problem's error. With onError every problem that cannot be read is an error of its own, given
// to it, and the reading goes on after that problem's first "}"; a text with no problem left
// gives none. A failed allocation ends the reading either way.
void ReadProblemsAfterPrelude(const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                              const std::function<void(std::unique_ptr<TChessProblem>)>& onProblem,
                              const std::function<void(const std::exception_ptr&)>& onError = nullptr,
                              const char** errorAt = nullptr);

// Descriptions, tags and variant lines: UTF-8 when bUtf8 is set, else the system's code page,
// which is UTF-8 as well. A byte of no valid sequence is refused with the narrow text
// "Invalid UTF-8 text: " and the text, such bytes written "\xHH" (never silently replaced, so
// that no save changes them).
std::wstring DecodeProblemText(const std::string& text, bool bUtf8);

// One figure of a White or Black list ("Qd1", "e4" for a pawn, any case) put on an empty field;
// throws the narrow texts "White figure specification is invalid: ", "... position is invalid: "
// with the token upper-cased, or "Field e4 already occupied.".
void PlaceListedFigure(TChessboard& board, const std::string& token, bool bWhite);

// One "//!default #n Option" line at the cursor; false, cursor unchanged, for anything else.
bool ReadDefaultClause(const char*& cursor, TDefaultOptions& defaults);

// Splits at every space; a single trailing space gives no empty last piece.
void SplitAtSpaces(const std::string& text, std::vector<std::string>& pieces);

// The single SH_ bit whose name equals the text (any case); -1 when none does.
int32_t FindSpecialHeuristicByName(const std::string& name);

// The field list of a field-set heuristic's parameters; throws
// "Error in ParseSetOfFields: " followed by the text.
void ParseSetOfFields(TSmallFieldSet& out, const std::string& text);
