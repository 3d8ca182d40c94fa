// Secrets leave no copy behind in memory given back: neither a short text
// held inside a SecretText object, nor the key events kept to release the
// keys of an interrupted command.
//
// This exe replaces the global operator delete to look into every block
// freed while a test watches, so it is built without the sanitizers (which
// bring their own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/client.h"
#include "driver/secret.h"
#include "fake_layout.h"

namespace {

// A UTF-16 unit no test text holds by chance (private use).
constexpr char16_t kMarker = 0xE0F1;

bool watching = false;
int markedBlocksFreed = 0;

bool holdsMarker(const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (bytes[i] == (kMarker & 0xFF) && bytes[i + 1] == (kMarker >> 8)) return true;
    }
    return false;
}

void look(void* p, std::size_t n) {
    if (watching && p && holdsMarker(p, n)) ++markedBlocksFreed;
}

}  // namespace

// Every block remembers its size in front of it, so the unsized forms can
// look too.
void* operator new(std::size_t n) {
    auto* block = static_cast<std::size_t*>(std::malloc(n + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = n;
    return reinterpret_cast<unsigned char*>(block) + sizeof(std::max_align_t);
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(p) - sizeof(std::max_align_t));
    look(p, *block);
    std::free(block);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// An input line that shows each stroke Windows took whole. Takes the first
// `takes` events, then refuses the rest of that stroke.
class RefusingPlatform : public qv::ClientPlatform {
public:
    explicit RefusingPlatform(std::size_t takes) : takes_(takes) {}
    qv::WindowId findWindow(std::u16string_view) override { return 1; }
    bool isIconic(qv::WindowId) override { return false; }
    void restore(qv::WindowId) override {}
    void allowForeground(qv::WindowId) override {}
    bool setForeground(qv::WindowId) override { return true; }
    qv::WindowId foregroundWindow() override { return 1; }
    qv::WindowId focusedChild(qv::WindowId) override { return 2; }
    Front front() override { return {1, 2}; }
    std::u16string className(qv::WindowId) override { return u"Edit"; }
    bool hasChildWindows(qv::WindowId) override { return false; }
    bool isDescendant(qv::WindowId, qv::WindowId) override { return false; }
    bool exists(qv::WindowId) override { return true; }
    std::optional<std::uint32_t> integrityLevel(qv::WindowId) override { return std::nullopt; }
    bool keyDown(std::uint16_t) override { return false; }
    bool isUnicode(qv::WindowId) override { return true; }
    bool fitsAnsiCodePage(std::u16string_view) override { return true; }
    const qv::KeyboardLayout& layoutOf(qv::WindowId) override { return layout_; }
    std::optional<std::size_t> textLength(qv::WindowId) override { return shown_; }
    bool readText(qv::WindowId, qv::SecretText&) override { return false; }
    bool roundTrip(qv::WindowId) override { return true; }
    bool clearText(qv::WindowId) override {
        shown_ = 0;
        return true;
    }
    std::size_t send(const qv::Stroke& events) override {
        const std::size_t n = std::min(events.size(), takes_);
        takes_ -= n;
        if (n == events.size()) ++shown_;
        return n;
    }
    void processMessages() override {}
    void waitForMessages(unsigned ms) override { now_ += ms; }
    void answerSentMessages(unsigned ms) override { now_ += ms; }
    std::uint64_t tickMilliseconds() override { return now_; }
    void beep() override {}

private:
    qvtest::UsLayout layout_;
    std::size_t takes_;
    std::size_t shown_ = 0;
    std::uint64_t now_ = 0;
};

TEST(Secrets, AShortTextIsWipedInsideTheObject) {
    // Short enough to live in the string object itself, not on the heap.
    const std::u16string pw{u'p', kMarker, u'w'};
    alignas(qv::SecretText) unsigned char storage[sizeof(qv::SecretText)];
    auto* text = new (storage) qv::SecretText(pw);
    ASSERT_TRUE(holdsMarker(storage, sizeof storage));
    text->~SecretText();
    EXPECT_FALSE(holdsMarker(storage, sizeof storage));

    // Moved from: the text left behind is wiped too.
    alignas(qv::SecretText) unsigned char from[sizeof(qv::SecretText)];
    auto* source = new (from) qv::SecretText(pw);
    {
        const qv::SecretText taken(std::move(*source));
        EXPECT_EQ(taken.view(), pw);
    }
    EXPECT_FALSE(holdsMarker(from, sizeof from));
    source->~SecretText();
}

TEST(Secrets, KeysReleasedAfterARefusalLeaveNoCopy) {
    // Windows takes the first stroke and the key-down of the second, the
    // password's character, then refuses: that key-down is kept to send its
    // key-up.
    const std::u16string pw{u'x', kMarker, u'y'};
    RefusingPlatform platform(3);
    qv::ClientDriver driver(platform);
    watching = true;
    markedBlocksFreed = 0;
    const qv::TypeResult result = driver.typeLine(1, pw);
    watching = false;
    EXPECT_EQ(result, qv::TypeResult::Refused);
    EXPECT_EQ(markedBlocksFreed, 0);
}

TEST(Secrets, ABlockFreedUnwipedIsSeen) {
    // The check itself: a plain string's block holding the marker is seen.
    watching = true;
    markedBlocksFreed = 0;
    { const std::u16string plain(40, kMarker); }
    watching = false;
    EXPECT_EQ(markedBlocksFreed, 1);
}

}  // namespace
