#pragma once
// Error types raised by the window's commands and the document layer. The window's
// dispatcher shows what() in a message box, so messages are user-facing English text.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
    std::string Message() const { return what(); }
};

// A text that should have been a number (strict conversions only).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
