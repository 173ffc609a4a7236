// A tree of moves of a found solution, kept for the text log of a probe that found a mate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TSolutionTreeNode {
    // A child with from = to = SOLUTION_TREE_MARKER stands for a line the temporary register
    // answered.
    static constexpr uint8_t SOLUTION_TREE_MARKER = 9;

    uint8_t m_cFrom = 0;
    uint8_t m_cTo = 0;
    std::vector<TSolutionTreeNode> m_vChildren;

    TSolutionTreeNode() = default;
    TSolutionTreeNode(uint8_t from, uint8_t to) : m_cFrom(from), m_cTo(to) {}

    // The new child's node (a reference into m_vChildren: valid until the next child is added).
    TSolutionTreeNode& AddChild(uint8_t from, uint8_t to);
    bool IsEmpty() const { return m_vChildren.empty(); }
    void Clear() { m_vChildren.clear(); }

    // The text of the tree: a line of 58 dashes, then every node below this one on a line of
    // its own, indented by one tab per depth (this node's children at depth 0), "e2-e4" or
    // "From temporary register". Empty for an empty tree.
    std::string FormatText() const;
    // Appends the text to the file in one write, so the file never ends in half a line. An
    // empty tree writes nothing. False when the file could not be written.
    bool AppendToFile(const std::string& path) const;
};
