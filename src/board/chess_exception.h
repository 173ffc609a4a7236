// The exception that carries the engine's error messages to the user.
#pragma once

#include <exception>
#include <string>
#include <utility>

class ChessException : public std::exception {
public:
    explicit ChessException(std::string message) : m_sMessage(std::move(message)) {}
    const char* what() const noexcept override { return m_sMessage.c_str(); }

private:
    std::string m_sMessage;
};
