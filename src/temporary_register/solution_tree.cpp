/*
 * Builds a tree of moves and turns it into indented text for a log file. AddChild grows the tree,
 * and AppendNodes walks it depth first, so a move is followed by its whole subtree before its next
 * sibling. AppendToFile writes what FormatText returns.
 */
#include "temporary_register/solution_tree.h"

#include "platform/safe_file.h"

namespace {

void AppendNodes(const TSolutionTreeNode& node, int depth, std::string& text)
{
    for (const TSolutionTreeNode& child : node.m_vChildren) {
        text.append(static_cast<size_t>(depth), '\t');
        if (child.m_cFrom == TSolutionTreeNode::SOLUTION_TREE_MARKER && child.m_cTo == TSolutionTreeNode::SOLUTION_TREE_MARKER) {
            text += "From temporary register";
        } else {
            // The low three bits of a square are its file and the next three its rank: 12 gives 12
            // & 7 = 4, 'e', and 12 >> 3 = 1, '2', so e2.
            text += static_cast<char>('a' + (child.m_cFrom & 7));
            text += static_cast<char>('1' + ((child.m_cFrom >> 3) & 7));
            text += '-';
            text += static_cast<char>('a' + (child.m_cTo & 7));
            text += static_cast<char>('1' + ((child.m_cTo >> 3) & 7));
        }
        text += '\n';
        AppendNodes(child, depth + 1, text);
    }
}

} // namespace

TSolutionTreeNode& TSolutionTreeNode::AddChild(uint8_t from, uint8_t to)
{
    m_vChildren.emplace_back(from, to);
    return m_vChildren.back();
}

std::string TSolutionTreeNode::FormatText() const
{
    if (IsEmpty())
        return std::string();
    std::string text(58, '-');
    text += '\n';
    AppendNodes(*this, 0, text);
    return text;
}

bool TSolutionTreeNode::AppendToFile(const std::string& path) const
{
    const std::string text = FormatText();
    if (text.empty())
        return true;
    return AppendBytesToFile(path, text.data(), text.size());
}
