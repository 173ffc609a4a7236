// Position types: their names, material signatures and register keys.
#include "board/chessboard.h"
#include "global_register/global_register.h"
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <algorithm>

#include <stdexcept>

namespace {

// The count index of each letter of POSITION_TYPE_LETTERS up to "p".
constexpr int COUNT_OF_LETTER[10] = {COUNT_WHITE_QUEENS, COUNT_WHITE_ROOKS, COUNT_WHITE_BISHOPS,
                                     COUNT_WHITE_KNIGHTS, COUNT_WHITE_PAWNS, COUNT_BLACK_QUEENS,
                                     COUNT_BLACK_ROOKS, COUNT_BLACK_BISHOPS, COUNT_BLACK_KNIGHTS,
                                     COUNT_BLACK_PAWNS};

// DecodeRegisterKey gives up at an eighth digit, so no decoded name is longer than this.
constexpr size_t MAX_DECODED_LETTERS = 7;

bool IsBlackLetter(char c) { return c >= 'a' && c <= 'z'; }

} // namespace

// Undoes GetMaterialSignature: halves the key, then reads hexadecimal digits from the low end. Key
// 52 gives 26, digits 1 and 10, so the first and tenth letters of the table.
bool DecodeRegisterKey(uint64_t key, std::string& name)
{
    name.clear();
    // Halving 0 or 1 leaves no digit to read; such a key succeeds with an empty name, as the
    // signature of bare kings is 0.
    if (key < 2)
        return true;
    // Custom keys are odd and hold digits the letter table has no entry for: refuse them
    // rather than index outside the table.
    for (uint64_t v = key / 2;; v >>= 4) {
        const uint64_t code = v & 15;
        if (code == 0 || code > 12 || name.size() == MAX_DECODED_LETTERS) {
            name.clear();
            return false;
        }
        // The lowest digit belongs to the last letter, so each letter goes in front of those
        // already found.
        name.insert(name.begin(), POSITION_TYPE_LETTERS[code - 1]);
        // Stopping on the last digit rather than on zero lets a zero digit inside the key be
        // refused above.
        if (v < 16)
            break;
    }
    return true;
}

// Keys that don't decode become "#" and hexadecimal without leading zeros: 0x1f3 halves to 0xf9,
// whose digit 15 is refused, giving "#1f3".
std::string RegisterKeyToText(uint64_t key)
{
    std::string name;
    if (DecodeRegisterKey(key, name))
        return name;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        if (!text.empty() || ((key >> shift) & 15) != 0 || shift == 0)
            text += HEX[(key >> shift) & 15];
    return "#" + text;
}

// Takes out one occurrence only, the first: "RRr" without 'R' is "Rr". The case of the letter
// matters.
std::string RemoveFromPosType(const std::string& type, char letter)
{
    const size_t at = type.find(letter);
    if (at == std::string::npos)
        throw std::runtime_error("Error in RemoveFromPosType: pos.type " + type + " does not contain " + letter);
    std::string result = type;
    result.erase(at, 1);
    return result;
}

// With equal neighbours the lowest index wins: "QRRr" to "QRr" gives 1. If no single removal fits,
// the result is -1; lengths not differing by exactly one throw.
int64_t GetIndexToRemoveToObtainOtherPosType(const std::string& type, const std::string& other)
{
    if (type.size() != other.size() + 1)
        throw std::runtime_error("Error in GetIndexToRemoveToObtainOtherPosType: " + type + " and " + other +
                                 " passed to function");
    for (size_t i = 0; i < type.size(); ++i) {
        std::string reduced = type;
        reduced.erase(i, 1);
        if (reduced == other)
            return static_cast<int64_t>(i);
    }
    return -1;
}

// The underscore after a black letter keeps "QQ" and "Qq" ("Qq_") apart where file names ignore
// case. Lower-case letters of fields such as "(e7)" stay unmarked; after the '+' only a letter
// directly behind a '+' gets one.
std::string PosTypeToFileName(const std::string& type)
{
    std::string result;
    bool bPlusSeen = false;
    int depth = 0;
    char previous = 0;
    for (char c : type) {
        result += c;
        if (c == '+')
            bPlusSeen = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (IsBlackLetter(c) && ((!bPlusSeen && depth == 0) || (bPlusSeen && previous == '+')))
            result += '_';
        previous = c;
    }
    return result;
}

uint64_t TChessboard::GetMaterialSignature() const
{
    // One hexadecimal digit per man, white queens first; the kings are implied.
    int men = 0;
    for (uint8_t count : m_cFigureCounts)
        men += count;
    // Zero also results for bare kings, so a caller must look at GetPositionType to tell the two
    // cases apart.
    if (men > 5)
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 10; ++i)
        for (int n = 0; n < m_cFigureCounts[COUNT_OF_LETTER[i]]; ++n)
            v = v * 16 + static_cast<uint64_t>(i + 1);
    // Doubling leaves the lowest bit clear, which is set in custom keys. Digits 1 and 10 make 26
    // and return 52.
    return v * 2;
}

std::string TChessboard::GetPositionType() const
{
    std::string type;
    for (int i = 0; i < 10; ++i)
        type.append(m_cFigureCounts[COUNT_OF_LETTER[i]], POSITION_TYPE_LETTERS[i]);
    return type;
}

// Both sets are outputs and stay empty unless a nonzero custom key is returned.
uint64_t TChessboard::GetRegisterKey(TFieldSet& fixed, TFieldSet& second) const
{
    fixed.Clear();
    second.Clear();
    int men = 0;
    for (uint8_t count : m_cFigureCounts)
        men += count;
    if (men <= 5)
        return GetMaterialSignature();
    const bool bFromShownPosition = m_pProblem && m_pProblem->m_bSolvingFromPosition;
    // Read as a signed byte, a stored 255 is -1 and counts as no data.
    const bool bSingleQueenMateData =
        m_pAnalysisContext && static_cast<int8_t>(m_pAnalysisContext->m_Heuristics.m_bSingleQueenMateOneRound) >= 0;
    // Without either source the position itself must qualify, and that is tested only at the root;
    // deeper positions get 0.
    if ((!bFromShownPosition || !(m_nSpecialHeuristics & SH_SINGLEQUEENMATE)) && !bSingleQueenMateData) {
        if (m_shPliesLeft != m_shPliesAtRoot)
            return 0;
        // The tests lift the queen and put it back: the board is the same afterwards.
        TChessboard& board = const_cast<TChessboard&>(*this);
        if (!board.IsSingleQueenMatePosition(false) && !board.IsSingleQueenMatePosition(true))
            return 0;
    }
    CollectWhiteFigureAndBlackPawnFields(fixed, second);
    const uint64_t key = GetCustomRegisterKey(fixed, second);
    if (key == 0) {
        fixed.Clear();
        second.Clear();
    }
    return key;
}

// LetterCount, IsCustom and GetMenCount rely on these cached values, so this must run again
// whenever m_sPosType changes.
void TGlobalRegister::NoteNameShape()
{
    const size_t plus = m_sPosType.find('+');
    m_bPlusInName = plus != std::string::npos;
    m_nLetterCount = m_bPlusInName ? plus : m_sPosType.size();
}

size_t TGlobalRegister::LetterCount() const { return m_nLetterCount; }

bool TGlobalRegister::IsCustom() const { return !m_setFixedFields.empty() || m_bPlusInName; }

uint8_t TGlobalRegister::GetMenCount() const
{
    // Plain names leave out both kings: "Qp" is four men.
    if (!IsCustom())
        return static_cast<uint8_t>(LetterCount() + 2);
    // Custom names spell the kings; a pawn's start field "(e7)" is four characters of one man.
    const size_t letters = LetterCount();
    // Each group adds four characters but no man: "KQkp(e7)" with three fixed fields gives 8 + 3 -
    // 4 = 7.
    const size_t groups = static_cast<size_t>(std::count(m_sPosType.begin(), m_sPosType.begin() + static_cast<std::ptrdiff_t>(letters), '('));
    return static_cast<uint8_t>(letters + m_setFixedFields.size() - 4 * groups);
}

// The comparison is case-sensitive: "RRr" has a repeat, "Rr" has none.
bool TGlobalRegister::HasRepeatedFigureLetter() const
{
    for (size_t i = 0; i < m_sPosType.size(); ++i)
        if (m_sPosType.find(m_sPosType[i], i + 1) != std::string::npos)
            return true;
    return false;
}
