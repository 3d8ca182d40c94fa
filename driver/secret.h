// Memory that may hold a password, and the one way this program wipes it.
//
// Field texts pass through several buffers on their way to the client: the
// text read from the field, the command parts, the planned key events, the
// INPUT array handed to Windows. Each of these is built on WipingAllocator
// (or is a SecretText), so no copy is left behind when a container grows,
// shrinks or ends: every block is overwritten before it goes back to the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// Overwrites n bytes with zeros. The stores go through a volatile pointer so
// the compiler cannot drop them as dead, even right before a free.
inline void secureWipe(void* p, std::size_t n) noexcept {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = 0;
}

// std::allocator, but each block is wiped before it is freed.
template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    // Implicit, as the allocator rules ask: containers rebind allocators.
    template <class U>
    // cppcheck-suppress noExplicitConstructor
    constexpr WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        secureWipe(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }

    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

// A text that may be a password. Its heap blocks are wiped by the allocator;
// a short text lives inside the string object itself, so the object also
// wipes its own buffer when it ends or is moved from. It cannot be copied,
// so every copy is one someone wrote on purpose.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::u16string_view text) : text_(text) {}
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }
    SecretText& operator=(SecretText&& other) noexcept {
        if (this != &other) {
            wipe();
            text_ = std::move(other.text_);
            other.wipe();
        }
        return *this;
    }
    ~SecretText() { wipe(); }

    std::u16string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    char16_t* data() { return text_.data(); }
    void resize(std::size_t n) { text_.resize(n); }
    void reserve(std::size_t n) { text_.reserve(n); }
    void append(std::u16string_view text) { text_.append(text); }
    void push_back(char16_t ch) { text_.push_back(ch); }

    friend bool operator==(const SecretText& a, std::u16string_view b) { return a.view() == b; }

private:
    // The whole buffer, the terminator's unit included: capacity() + 1
    // units are always there, inside the object or on the heap.
    void wipe() noexcept {
        secureWipe(text_.data(), (text_.capacity() + 1) * sizeof(char16_t));
        text_.clear();
    }

    std::basic_string<char16_t, std::char_traits<char16_t>, WipingAllocator<char16_t>> text_;
};

}  // namespace qv
