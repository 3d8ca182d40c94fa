// See standin_irc.h.
#include "standin_irc.h"

#include <windows.h>

#include <algorithm>

#include "irc_link.h"
#include "standin_log.h"

namespace standin {

std::string utf8(const std::wstring& s)
{
    // The API fails on a zero length, so empty input returns before either call.
    if (s.empty()) return {};
    // This first call only measures. With an explicit length no terminating NUL is counted, so n
    // is exactly the size of the result.
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& s)
{
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

}  // namespace standin

using standin::utf8;
using standin::wide;

StandInIrc::StandInIrc(const std::string& address, std::uint16_t port, const std::string& nick, LogFn log)
    : log_(std::move(log))
{
    link_ = std::make_unique<irc::Link>(address, port, nick, [this](const std::string& line) { received(line); });
    // The reader thread can deliver lines before link_ is assigned; storing the pointer last lets
    // received() see either null or a finished link.
    ready_ = link_.get();
}

void StandInIrc::received(const std::string& line)
{
    log_(std::wstring(standin::kIrcReceived) + standin::escape(wide(line)));
    irc::Link* link = ready_;
    // Lines that come in while the link is still being built are logged and go no further.
    if (!link) return;
    const irc::Message m = irc::parse(line);
    std::string again;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty() || m.params.empty()) return;
        // The token is the marker's whole last parameter, \x01 bytes included, so an answer must
        // echo it exactly.
        const std::string token = irc::parse(pending_).params.back();
        if ((m.command == "NOTICE" || m.command == "PRIVMSG") && m.params.back() == token) {
            pending_.clear();  // answered
        } else if (m.command == "NICK" && irc::lower(m.params[0]) == irc::lower(link->nick())) {
            again = pending_;  // our nick changed: the answer may be lost
        }
    }
    // Sent after the lock is released, so mutex_ is not held during logging or network output.
    if (!again.empty()) sendLogged(again);
}

// Defined here because the header only forward-declares irc::Link, and unique_ptr needs the
// complete type to delete it.
StandInIrc::~StandInIrc() = default;

// Logged first: the answer may come in, and be logged by the reader, before
// send() returns.
void StandInIrc::sendLogged(const std::string& line)
{
    log_(std::wstring(standin::kIrcSent) + standin::escape(wide(line)));
    link_->send(line);
}

void StandInIrc::enter(const std::wstring& text)
{
    if (text.size() < 2 || text[0] != L'/') return;  // chat text: the stand-in is on no channel
    std::string line = utf8(text.substr(1));
    // Without a space, find() gives npos and min() takes the whole line as the command: "/nickserv
    // id x" becomes "NICKSERV id x".
    const size_t end = std::min(line.find(' '), line.size());
    for (size_t i = 0; i < end; ++i) {
        if (line[i] >= 'a' && line[i] <= 'z') line[i] = char(line[i] - 'a' + 'A');
    }
    const std::string command = line.substr(0, end);
    sendLogged(line);
    const char* service = command == "NICKSERV" ? "NickServ" : command == "MEMOSERV" ? "MemoServ" : nullptr;
    if (service) {
        const std::string marker = std::string("PRIVMSG ") + service + " :\x01PING " + standin::kMarkerPrefix +
                                   std::to_string(++markers_) + "\x01";
        {
            // Stored before sending, so a quick answer finds it; a newer marker replaces one still
            // unanswered.
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = marker;
        }
        sendLogged(marker);
    }
}
