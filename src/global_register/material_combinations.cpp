/*
 * Walks strings of figure letters like an odometer and tests a string against a short list of
 * exceptions. The walk advances the rightmost letter that still has a successor and restarts
 * everything behind it, so a caller that wants every combination starts with all Q and repeats
 * until false. The exception test is independent of the walk, and neither function keeps state
 * between calls.
 */
#include "global_register/material_combinations.h"

bool NextMaterialCombination(int length, char* buffer, bool bWithPawns)
{
    for (int i = length - 1; i >= 0; --i) {
        char next = 0;
        switch (buffer[i]) {
        case 'Q': next = 'R'; break;
        case 'R': next = 'B'; break;
        case 'B': next = 'N'; break;
        case 'N':
            if (bWithPawns)
                next = 'P';
            else if (i == 0)
                return false;
            else
                next = 'q';
            break;
        case 'P': case 'q': case 'r': case 'b':
            // The first letter is never black.
            if (i == 0)
                return false;
            next = buffer[i] == 'P' ? 'q' : buffer[i] == 'q' ? 'r' : buffer[i] == 'r' ? 'b' : 'n';
            break;
        case 'n':
            if (i == 0)
                return false;
            if (bWithPawns)
                next = 'p';
            break;
        default: // "p" and anything else: this position is used up
            if (i == 0)
                return false;
            break;
        }
        if (next) {
            // The tail restarts at the new letter, not at Q, so the letters stay in order and no
            // set of men comes up twice: without pawns "Qn" becomes "RR".
            for (int j = i; j < length; ++j)
                buffer[j] = next;
            return true;
        }
    }
    return false;
}

bool IsMaterialWithoutExpectedData(const std::string& material)
{
    const auto isLowerNotPawn = [](char c) { return c == 'q' || c == 'r' || c == 'b' || c == 'n'; };
    switch (material.size()) {
    case 1:
        return material == "B" || material == "N";
    case 2:
        return material == "NN" || ((material[0] == 'N' || material[0] == 'B') && isLowerNotPawn(material[1])) ||
               material == "Bp";
    case 3:
        return material == "NNq" || material == "NNr" || material == "Bqp" || material == "Brp" ||
               ((material[0] == 'N' || material[0] == 'B') && isLowerNotPawn(material[1]));
    default:
        return false;
    }
}
