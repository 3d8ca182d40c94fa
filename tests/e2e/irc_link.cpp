// See irc_link.h.
#include "irc_link.h"

#include <ws2tcpip.h>

#include <stdexcept>

namespace irc {

// Splits one line, already without its CR LF, from left to right. ":bob!u@h PRIVMSG #c :hi there"
// gives prefix "bob!u@h", command "PRIVMSG" and params "#c" and "hi there". An empty line gives a
// Message with all its members empty.
Message parse(const std::string& line)
{
    Message m;
    size_t at = 0;
    // Takes the text up to the next space and moves at past the whole run of spaces, so doubled
    // spaces make no empty parameter.
    auto word = [&] {
        size_t end = line.find(' ', at);
        std::string w = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? line.size() : end + 1;
        while (at < line.size() && line[at] == ' ') ++at;
        return w;
    };
    if (!line.empty() && line[0] == ':') {
        at = 1;
        m.prefix = word();
    }
    m.command = word();
    while (at < line.size()) {
        // A colon that starts a parameter makes the rest of the line one parameter, spaces
        // included; a colon further inside a word is ordinary text.
        if (line[at] == ':') {
            m.params.push_back(line.substr(at + 1));
            break;
        }
        m.params.push_back(word());
    }
    return m;
}

std::string nickOf(const std::string& prefix)
{
    return prefix.substr(0, prefix.find('!'));
}

std::string lower(std::string s)
{
    // Only A to Z change, whatever the locale, so the bytes of UTF-8 letters stay as they are.
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return s;
}

Link::Link(const std::string& address, std::uint16_t port, const std::string& nick, LineFn onLine)
    : onLine_(std::move(onLine)), nick_(nick)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
        throw std::runtime_error("irc: not an IPv4 address: " + address);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) throw std::runtime_error("irc: WSAStartup failed");
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET || ::connect(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Read before the cleanup calls, which may replace the last error. The destructor does not
        // run when a constructor throws, so the socket and Winsock are released here.
        int error = WSAGetLastError();
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        WSACleanup();
        throw std::runtime_error("irc: cannot connect to " + address + ":" + std::to_string(port) + " (error " +
                                 std::to_string(error) + ")");
    }
    // From here onLine may be called, even before the constructor has returned.
    reader_ = std::thread([this] { read(); });
    send("NICK " + nick);
    send("USER " + nick + " 0 * :Quorvane test client");
}

Link::~Link()
{
    send("QUIT");
    shutdown(socket_, SD_BOTH);
    closesocket(socket_);  // ends a recv() in progress
    if (reader_.joinable()) reader_.join();
    WSACleanup();
}

bool Link::send(const std::string& line)
{
    if (closed_) return false;
    std::string bytes = line + "\r\n";
    // Held until the whole line is out, so a PONG from the reader thread cannot land in the middle
    // of a caller's line.
    std::lock_guard<std::mutex> lock(mutex_);
    size_t done = 0;
    while (done < bytes.size()) {
        int n = ::send(socket_, bytes.data() + done, int(bytes.size() - done), 0);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string Link::nick() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nick_;
}

void Link::read()
{
    // Keeps an unfinished line between reads: after "PING :a\r\nNOT" the line "PING :a" is handled
    // and "NOT" waits for the rest.
    std::string pending;
    char buf[4096];
    for (;;) {
        int n = recv(socket_, buf, int(sizeof buf), 0);
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            Message m = parse(line);
            if (m.command == "PING") {
                send("PONG :" + (m.params.empty() ? std::string() : m.params.back()));
                continue;
            }
            if (m.command == "001") {
                // The welcome names us as the server registered us.
                if (!m.params.empty()) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    nick_ = m.params[0];
                }
                // Set after nick_, so a thread that sees registered() true gets the server's form
                // of the nick from nick().
                registered_ = true;
            } else if (m.command == "NICK" && !m.params.empty()) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (lower(nickOf(m.prefix)) == lower(nick_)) nick_ = m.params[0];
            }
            // Called with mutex_ free, so the callback may itself call send() or nick().
            if (onLine_) onLine_(line);
        }
    }
    closed_ = true;
}

}  // namespace irc
