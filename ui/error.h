// The program's own error type: a message for the error box, nothing more.
//
// Thrown in place of std::runtime_error. libstdc++'s runtime_error keeps its
// message in a reference-counted string of its own, and linking it brings
// that whole second string implementation into the static exe (about 60 KB
// of a release exe). This one keeps the message in the std::string the rest
// of the program already uses. Portable: no <windows.h>.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace ui {

class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    explicit Error(const char* message) : message_(message) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;  // UTF-8
};

}  // namespace ui
