#include "problems/sort_indication.h"

#include "board/figures.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/string_split.h"

#include <cctype>
#include <cstdlib>

TSortIndicationMap g_mapEditedSortIndications;

namespace {

[[noreturn]] void ThrowInvalid(const std::string& item)
{
    const bool bPolish = g_ProgramOptions.LanguageId == 0;
    throw std::string(bPolish ? "Niepoprawny opis SortIndication: " : "Invalid description of SortIndication: ") + item;
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A field as file letter (either case) and rank digit; 255 when it is no field.
uint8_t ReadField(char file, char rank)
{
    const char f = static_cast<char>(std::tolower(static_cast<unsigned char>(file)));
    if (f < 'a' || f > 'h' || rank < '1' || rank > '8')
        return 255;
    return FieldOf(f - 'a', rank - '1');
}

char TypeLetter(uint8_t code, char pawnLetter)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING: return 'K';
    case FIGURE_PAWN: return pawnLetter;
    case FIGURE_BISHOP: return 'B';
    case FIGURE_ROOK: return 'R';
    case FIGURE_QUEEN: return 'Q';
    case FIGURE_KNIGHT: return 'N';
    default: return 'E';
    }
}

void AppendField(std::string& text, uint8_t field)
{
    if (field < 64) {
        text += static_cast<char>('a' + FileOf(field));
        text += static_cast<char>('1' + RankOf(field));
    }
}

} // namespace

TSortIndication TSortIndication::Parse(const std::string& item)
{
    if (item.empty()) {
        const bool bPolish = g_ProgramOptions.LanguageId == 0;
        throw std::string(bPolish ? "Niepoprawny opis SortIndication" : "Invalid description of SortIndication");
    }
    TSortIndication result;
    std::string text = TrimSpaces(item);

    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "++") == 0) {
        result.m_cCheck = 2;
        text.resize(text.size() - 2);
    } else if (!text.empty() && text.back() == '+') {
        result.m_cCheck = 1;
        text.pop_back();
    }

    size_t pos = 0;
    if (pos < text.size() && text[pos] == '~') {
        result.m_bNegative = 1;
        ++pos;
    }
    const size_t dot = text.find('.', pos);
    if (dot != std::string::npos) {
        // strtol, unlike atoi, has a defined result for a number too long for its type.
        result.m_shMoveNumber = static_cast<int16_t>(std::strtol(text.substr(pos, dot - pos).c_str(), nullptr, 10));
        pos = dot + 1;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    // A letter before a rank digit is a field; before "0" (a castling, "K0-0") it is the figure.
    if (pos < text.size() && IsLetter(text[pos]) && !(pos + 1 < text.size() && IsDigit(text[pos + 1]) && text[pos + 1] != '0')) {
        result.m_cFigure = static_cast<uint8_t>(FIGURE_WHITE | FigureLetterToType(text[pos]));
        ++pos;
    }

    const std::string rest = text.substr(pos);
    if (!rest.empty() && rest[0] == '0') {
        if (rest == "0-0-0")
            result.m_cTo = 2;
        else if (rest == "0-0")
            result.m_cTo = 6;
        else
            ThrowInvalid(item);
        result.m_cFrom = 4;
        result.m_cCapture = 0;
        result.m_cPromotion = 0;
        return result;
    }

    // The fields are judged only after the promotion letter was read: a bad letter is named
    // first.
    const char* fromText = nullptr;
    if (rest.size() >= 2 && IsLetter(rest[0]) && rest.find_first_of(":>-") != std::string::npos) {
        fromText = rest.c_str();
        pos += 2;
    }
    if (pos < text.size() && text[pos] == ':') {
        result.m_cCapture = 1;
        ++pos;
    } else if (pos < text.size() && text[pos] == '>') {
        result.m_cCapture = 0;
        ++pos;
    } else if (pos < text.size() && text[pos] == '-') {
        ++pos;
    }
    if (text.size() - pos < 2 || !IsLetter(text[pos]))
        ThrowInvalid(item);
    if (pos + 2 < text.size())
        result.m_cPromotion = FigureLetterToType(text[pos + 2]);
    if (fromText) {
        result.m_cFrom = ReadField(fromText[0], fromText[1]);
        if (result.m_cFrom == 255)
            ThrowInvalid(item);
    }
    result.m_cTo = ReadField(text[pos], text[pos + 1]);
    if (result.m_cTo == 255)
        ThrowInvalid(item);
    return result;
}

std::string TSortIndication::Format() const
{
    std::string text;
    if (m_bNegative)
        text += '~';
    if (m_shMoveNumber != 0)
        text += std::to_string(m_shMoveNumber) + ".";
    if (m_cFigure != 0)
        // Only the white pawn's own code, the one the parser makes, is written p.
        text += TypeLetter(m_cFigure, m_cFigure == WHITE_PAWN ? 'p' : ' ');
    if (m_cFrom != 255)
        AppendField(text, m_cFrom);
    if (m_cCapture == 1)
        text += ':';
    else if (m_cCapture == 0)
        text += '>';
    else if (m_cCapture == 255 && m_cFrom != 255)
        text += '-';
    AppendField(text, m_cTo);
    if (m_cPromotion != 0)
        // The letter the parser took it from: a blank would be trimmed away when a stored file
        // is read back, and the item would lose its promotion.
        text += TypeLetter(m_cPromotion, 'P');
    if (m_cCheck == 1)
        text += '+';
    else if (m_cCheck >= 2)
        text += "++";
    return text;
}

void ParseSortIndications(TSortIndicationMap& map, const std::string& text)
{
    // Built aside and swapped in, so that a bad item leaves the old content in place.
    TSortIndicationMap parsed;
    const std::string trimmed = TrimSpaces(text);
    if (!trimmed.empty()) {
        std::vector<std::string> pieces;
        SplitString(trimmed, trimmed.find(',') != std::string::npos ? ',' : ';', pieces);
        for (const std::string& piece : pieces) {
            TSortIndication item = TSortIndication::Parse(TrimSpaces(piece));
            item.m_bFollowsLine = 1;
            parsed[item.m_shMoveNumber].push_back(item);
        }
    }
    map.swap(parsed);
}

std::string FormatSortIndications(const TSortIndicationMap& map)
{
    std::string text;
    bool bFirst = true;
    for (const auto& [moveNumber, items] : map)
        for (const TSortIndication& item : items) {
            if (!bFirst)
                text += "; ";
            bFirst = false;
            text += item.Format();
        }
    return text;
}

bool EqualsEditedSortIndications(const TSortIndicationMap& map)
{
    if (map.size() != g_mapEditedSortIndications.size())
        return false;
    auto edited = g_mapEditedSortIndications.begin();
    for (auto it = map.begin(); it != map.end(); ++it, ++edited)
        if (it->second != edited->second)
            return false;
    return true;
}
