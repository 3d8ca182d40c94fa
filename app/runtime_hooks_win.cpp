// Runtime hooks of libstdc++, replaced: the verbose terminate handler and
// the helpers its containers call to throw. Only for libstdc++ (other
// runtimes keep their own) and only in the Windows exe.
//
// Why: each of them links far more than it does, and the release exe is
// meant to stay under 150 KB.
//
// - __gnu_cxx::__verbose_terminate_handler, std::terminate's default
//   handler, prints the type of an uncaught exception to stderr and aborts.
//   To name the type it links the C++ demangler and a printf (about 75 KB).
//   The runtime refers to it wherever exceptions are used, so it is linked
//   though it never runs: no exception escapes (every window handler runs in
//   the form's guard, which shows the error box; wWinMain catches the rest).
//   A GUI program has no stderr, so ours only aborts, as the verbose one
//   does after printing.
// - std::__throw_length_error and the others are what std::vector and
//   std::basic_string call on a length or position out of range. libstdc++'s
//   throw std::length_error and its kin, whose messages live in a second,
//   reference-counted string implementation; linking them brings that
//   implementation and its helpers along (about 80 KB). Ours throw the
//   program's own ui::Error with the same message, so the error box reads
//   the same. Running out of memory still throws std::bad_alloc.
//
// Defining these names here keeps libstdc++'s definitions (vterminate.o,
// functexcept.o) out of the link; should a later change need one of them
// all the same, the link fails on a duplicate name instead of growing
// quietly. The end-to-end tests of the error box throw inside a handler and
// run out of memory inside a handler, and expect the box.
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#include "ui/error.h"

#if defined(__GLIBCXX__)

// NOLINTBEGIN: the runtime's own names.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {

namespace {
[[noreturn]] void raise(const char* message) { throw ui::Error(message ? message : ""); }
}  // namespace

void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_logic_error(const char* s) { raise(s); }
void __throw_domain_error(const char* s) { raise(s); }
void __throw_invalid_argument(const char* s) { raise(s); }
void __throw_length_error(const char* s) { raise(s); }
void __throw_out_of_range(const char* s) { raise(s); }
void __throw_runtime_error(const char* s) { raise(s); }
void __throw_range_error(const char* s) { raise(s); }
void __throw_overflow_error(const char* s) { raise(s); }
void __throw_underflow_error(const char* s) { raise(s); }

// The message with its %s, %zu and %% filled in: the only conversions
// libstdc++ passes here. Cut at 255 bytes, as libstdc++'s own is at 512.
void __throw_out_of_range_fmt(const char* fmt, ...) {
    char message[256];
    std::size_t n = 0;
    const auto put = [&](char c) {
        if (n + 1 < sizeof message) message[n++] = c;
    };
    va_list args;
    va_start(args, fmt);
    for (const char* p = fmt; p && *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            for (const char* t = va_arg(args, const char*); t && *t; ++t) put(*t);
            ++p;
        } else if (p[0] == '%' && p[1] == 'z' && p[2] == 'u') {
            char digits[24];
            int k = 0;
            for (std::size_t v = va_arg(args, std::size_t); k == 0 || v != 0; v /= 10) digits[k++] = static_cast<char>('0' + v % 10);
            while (k > 0) put(digits[--k]);
            p += 2;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else {
            put(*p);
        }
    }
    va_end(args);
    message[n] = '\0';
    raise(message);
}

}  // namespace std
// NOLINTEND

#endif
