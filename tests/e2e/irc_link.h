// A plain IRC client connection over Winsock, for tests that reach a real
// server on a loopback address: the stand-in client passes its entered lines on
// through one, and a test holds a second nick with another.
//
// The link registers its nick (NICK and USER), answers the server's PINGs,
// follows its own nick through NICK messages, and hands every other line it
// receives to a callback, on a reader thread of its own.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace irc {

// One message as a server sends it: ":prefix COMMAND param... :trailing".
struct Message {
    std::string prefix;   // without the colon; empty when none
    std::string command;  // as sent ("NOTICE", "001", ...)
    std::vector<std::string> params;  // the trailing parameter last, without its colon
};
Message parse(const std::string& line);
// The nick of a "nick!user@host" prefix (the whole prefix when it has no '!').
std::string nickOf(const std::string& prefix);
// Letter case folded as the test network's "ascii" case mapping does.
std::string lower(std::string s);

class Link {
public:
    using LineFn = std::function<void(const std::string& line)>;

    // Connects to address:port (an IPv4 address in dotted form, a loopback
    // one for the tests' networks) and registers the nick. onLine gets every
    // line received but PINGs, without its CR LF, on the reader thread.
    // Throws std::runtime_error when it cannot connect.
    Link(const std::string& address, std::uint16_t port, const std::string& nick, LineFn onLine);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Sends one line (CR LF added); false once the connection is gone.
    bool send(const std::string& line);
    bool registered() const { return registered_; }  // the server's welcome (001) came
    bool closed() const { return closed_; }          // the server closed the connection
    std::string nick() const;                        // the nick the server knows us by

private:
    void read();

    SOCKET socket_ = INVALID_SOCKET;
    LineFn onLine_;
    std::atomic<bool> registered_{false};
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;  // nick_, and sends from more than one thread
    std::string nick_;
    std::thread reader_;
};

}  // namespace irc
