// The client driver; see client.h.
#include "driver/client.h"

#include <algorithm>

namespace qv {

WindowId ClientDriver::findWindow(std::u16string_view className) {
    constexpr std::size_t kMaxClassName = 255;
    return platform_.findWindow(className.substr(0, std::min(className.size(), kMaxClassName)));
}

WindowId ClientDriver::findClient() {
    for (const std::u16string_view className : kClientWindowClasses) {
        if (const WindowId window = findWindow(className)) return window;
    }
    return 0;
}

void ClientDriver::activate(WindowId window) {
    if (platform_.isIconic(window)) {
        platform_.restore(window);
    } else {
        platform_.bringToTop(window);
    }
}

bool ClientDriver::waitUntilForeground(WindowId window, unsigned timeoutMilliseconds) {
    const std::uint64_t deadline = platform_.tickMilliseconds() + timeoutMilliseconds;
    for (;;) {
        platform_.processMessages();
        if (platform_.foregroundWindow() == window && platform_.focusIsIn(window)) return true;
        const std::uint64_t now = platform_.tickMilliseconds();
        if (now >= deadline) return false;
        platform_.waitForMessages(static_cast<unsigned>(std::min<std::uint64_t>(deadline - now, 10)));
    }
}

TypeResult ClientDriver::typeKeyText(WindowId client, std::string_view keyText) {
    const std::vector<Stroke> strokes = planKeyText(keyText, platform_);
    return typeStrokes(client, strokes);
}

TypeResult ClientDriver::typeText(WindowId client, std::u16string_view text) {
    const std::vector<Stroke> strokes = planCharacters(text, platform_);
    return typeStrokes(client, strokes);
}

TypeResult ClientDriver::typeStrokes(WindowId client, const std::vector<Stroke>& strokes) {
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (platform_.foregroundWindow() != client) {
            releaseHeldKeys(strokes, i);
            return TypeResult::FocusLost;
        }
        const std::size_t inserted = platform_.send(strokes[i]);
        if (inserted != strokes[i].size()) {
            // Lift whatever went down before Windows stopped taking events.
            Stroke partial(strokes[i].begin(), strokes[i].begin() + static_cast<std::ptrdiff_t>(inserted));
            std::vector<Stroke> sent(strokes.begin(), strokes.begin() + static_cast<std::ptrdiff_t>(i));
            sent.push_back(std::move(partial));
            releaseHeldKeys(sent, sent.size());
            return TypeResult::Refused;
        }
        platform_.processMessages();
    }
    return TypeResult::Done;
}

// Sends a key-up for every key, and every Unicode character event, that the
// first `sent` strokes left down. Key-ups type nothing, so they are safe to
// send whichever window has the focus.
void ClientDriver::releaseHeldKeys(const std::vector<Stroke>& strokes, std::size_t sent) {
    std::vector<KeyEvent> held;
    for (std::size_t i = 0; i < sent && i < strokes.size(); ++i) {
        for (const KeyEvent& e : strokes[i]) {
            auto same = [&](const KeyEvent& h) {
                return h.kind == e.kind && (e.kind == KeyEvent::Kind::Key ? h.vk == e.vk : h.scan == e.scan);
            };
            held.erase(std::remove_if(held.begin(), held.end(), same), held.end());
            if (!e.up) held.push_back(e);
        }
    }
    if (held.empty()) return;
    Stroke release;
    for (auto it = held.rbegin(); it != held.rend(); ++it) release.push_back(KeyEvent{it->kind, it->vk, it->scan, true});
    platform_.send(release);
}

}  // namespace qv
