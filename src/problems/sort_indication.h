// Sort indications: patterns that tell the engine which White moves to try first, ply by ply.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TSortIndication {
    uint8_t m_cFigure = 0;      // white figure code of the moving figure, 0 = any
    uint8_t m_cFrom = 255;      // 255 = any field
    uint8_t m_cTo = 0;
    uint8_t m_cCapture = 255;   // 1 ":" captures, 0 ">" does not, 255 either
    uint8_t m_cCheck = 0;       // 0 none, 1 "+", 2 "++"
    uint8_t m_cPromotion = 0;   // promotion figure type, 0 none
    int16_t m_shMoveNumber = 0; // the number before "." (0 none); the map key
    uint8_t m_bNegative = 0;    // written with a leading "~": try the move last
    uint8_t m_bFollowsLine = 0; // set for every item read by the list parser

    // Reads one item; throws a narrow text (std::string) when it cannot.
    static TSortIndication Parse(const std::string& text);
    std::string Format() const;

    friend bool operator==(const TSortIndication&, const TSortIndication&) = default;
};

using TSortIndicationMap = std::map<int16_t, std::vector<TSortIndication>>;

// The user interface's edit copy of a problem's sort indications.
extern TSortIndicationMap g_mapEditedSortIndications;

// Replaces the map's content by the items of a list ("," separated, or ";" when there is no
// ","). All or nothing: on a bad item the map keeps its old content and the error propagates.
void ParseSortIndications(TSortIndicationMap& map, const std::string& text);
// Every item in map order, joined by "; ".
std::string FormatSortIndications(const TSortIndicationMap& map);
// Whether the map equals g_mapEditedSortIndications.
bool EqualsEditedSortIndications(const TSortIndicationMap& map);
