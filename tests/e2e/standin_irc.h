// The stand-in client's way onto a real IRC server (fakemirc --irc): it
// registers a nick on a loopback server, passes on each line entered that starts
// with "/" as the raw command a client sends for it (the slash taken off,
// the command word in capitals, the rest as typed), and logs what it sends
// and receives in the records described in standin_log.h.
//
// After a line for NickServ or MemoServ it also sends that service a CTCP
// PING with a running token; services answer a connection's messages in
// order, so the PING's answer marks the end of the answer to the line. A
// service may address that answer by the nick it had when it read the PING,
// and lose it when the command it had just read changed our nick (GHOST,
// RECOVER): so when our nick changes while a PING awaits its answer, the
// PING is sent again, with the same token.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace irc {
class Link;
}

namespace standin {
// UTF-16 to UTF-8 and back, for the log and the wire.
std::string utf8(const std::wstring& s);
std::wstring wide(const std::string& s);
}  // namespace standin

class StandInIrc {
public:
    using LogFn = std::function<void(const std::wstring& record)>;
    // Connects and registers the nick; throws std::runtime_error when the
    // server cannot be reached. log gets whole records, from two threads.
    StandInIrc(const std::string& address, std::uint16_t port, const std::string& nick, LogFn log);
    ~StandInIrc();

    void enter(const std::wstring& line);

private:
    void sendLogged(const std::string& line);
    void received(const std::string& line);  // on the reader thread

    LogFn log_;
    std::unique_ptr<irc::Link> link_;
    std::atomic<irc::Link*> ready_{nullptr};  // link_, once it may be used from the reader
    unsigned markers_ = 0;
    std::mutex mutex_;      // the marker awaiting its answer
    std::string pending_;   // its line ("" when none)
};
