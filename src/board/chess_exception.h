// The exception that carries a message for the user out of the board and problem code.
#pragma once

#include <exception>
#include <string>
#include <utility>

class ChessException : public std::exception {
    std::string m_sText;

public:
    explicit ChessException(std::string text) : m_sText(std::move(text)) {}
    const char* what() const noexcept override { return m_sText.c_str(); }
};
