/*
 * Compares, mirrors and names the variants stored with a problem. Equality exists in two forms:
 * IsEqual goes by the decoded moves, IsSameText by the typed texts, and both include the comments.
 * The map functions apply the per-variant ones to every entry or move the main variant to another
 * language's key, keeping m_sName equal to that key.
 */
#include "problems/variant.h"

bool TVariantMove::IsEqual(const TVariantMove& other) const
{
    return AreMovesEqual(m_Move, other.m_Move) && m_sComment == other.m_sComment;
}

bool TVariant::IsEqual(const TVariant& other) const
{
    if (m_sName != other.m_sName || m_vMoves.size() != other.m_vMoves.size())
        return false;
    for (size_t i = 0; i < m_vMoves.size(); ++i)
        if (!m_vMoves[i].IsEqual(other.m_vMoves[i]))
            return false;
    return true;
}

bool AreVariantsEqual(const TVariantMap& a, const TVariantMap& b)
{
    if (a.size() != b.size())
        return false;
    // Both maps are sorted by name and equally long, so walking them in step pairs the same names
    // and j cannot run past its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !i->second.IsEqual(j->second))
            return false;
    return true;
}

bool TVariant::IsSameText(const TVariant& other, bool bCompareNames) const
{
    if (bCompareNames && m_sName != other.m_sName)
        return false;
    if (m_vMoves.size() != other.m_vMoves.size())
        return false;
    for (size_t i = 0; i < m_vMoves.size(); ++i)
        if (m_vMoves[i].m_sText != other.m_vMoves[i].m_sText || m_vMoves[i].m_sComment != other.m_vMoves[i].m_sComment)
            return false;
    return true;
}

void TVariant::GetCommentForPly(int16_t pliesAtRoot, int16_t pliesLeftPlusOne, std::wstring& comment) const
{
    // With 6 plies at root, the board after the first move has 5 left, so 6 - 6 gives index 0. The
    // root itself gives -1 and so an empty comment.
    const int16_t index = static_cast<int16_t>(pliesAtRoot - pliesLeftPlusOne);
    if (index < 0 || static_cast<size_t>(index) >= m_vMoves.size())
        comment.clear();
    else
        comment = m_vMoves[index].m_sComment;
}

bool TVariant::MirrorLeftRight()
{
    for (size_t i = 0; i < m_vMoves.size(); ++i) {
        TVariantMove& move = m_vMoves[i];
        if (!move.m_sText.empty() && move.m_sText[0] == '0') {
            // The moves before the castling stay, already mirrored; the castling and all after it
            // are dropped.
            m_vMoves.resize(i);
            return false;
        }
        for (char& c : move.m_sText)
            if (c >= 'a' && c <= 'h')
                c = static_cast<char>('a' + ('h' - c));
        // The rank bits stay and the low three file bits are reversed: field 12 (e2) becomes 8 +
        // (7 - 4) = 11 (d2), matching the text, where 'e' turns into 'd'.
        move.m_Move.m_cFrom = static_cast<uint8_t>((move.m_Move.m_cFrom & ~7) | (7 - (move.m_Move.m_cFrom & 7)));
        move.m_Move.m_cTo = static_cast<uint8_t>((move.m_Move.m_cTo & ~7) | (7 - (move.m_Move.m_cTo & 7)));
    }
    return true;
}

const std::wstring& GetMainVariantName(int languageId)
{
    static const std::wstring names[3] = {L"Wariant główny", L"Main variant", L"Основний варіант"};
    return names[(languageId == 0 || languageId == 2) ? languageId : 1];
}

bool MirrorVariants(TVariantMap& variants)
{
    bool bComplete = true;
    // A cut variant does not stop the loop, so the rest are mirrored too.
    for (auto& [name, variant] : variants)
        if (!variant.MirrorLeftRight())
            bComplete = false;
    return bComplete;
}

void RenameMainVariantForLanguage(TVariantMap& variants, int languageId)
{
    const std::wstring& target = GetMainVariantName(languageId);
    // A variant already stored under the target name is never overwritten.
    if (variants.empty() || variants.count(target))
        return;
    for (int language : {0, 1, 2}) {
        auto it = variants.find(GetMainVariantName(language));
        if (it == variants.end())
            continue;
        // Copied before the erase, which invalidates the iterator and destroys the entry.
        TVariant main = it->second;
        main.m_sName = target;
        variants.erase(it);
        variants[target] = std::move(main);
        return;
    }
}
