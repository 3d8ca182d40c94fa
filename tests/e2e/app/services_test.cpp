// Every command button, clicked in the real program, answered by real
// services: the stand-in client passes the typed lines on to a real IRC
// network on a loopback address of its own (started by tools/services-net
// before this runs), and
// each service answer is recorded and judged accepted or refused.
//
// The scenario gives each command something to act on: the stand-in's nick
// registers and identifies, sets its options and access list, sends a memo
// to a second registered nick, which a second connection of the test holds;
// GHOST, RECOVER and RELEASE are used against that connection, and then the
// stand-in, as the second nick, lists, reads and deletes the memo and sets
// its memo notification; DROP comes last. Where a step needs something the
// program does not type (an e-mail address with REGISTER, logging out before
// IDENTIFY, changing nick), the test types it into the client itself, as a
// user would; those lines are not in the table.
//
// Environment: QV_SERVICES_DIR (the network's folder, with network.env),
// QV_SERVICES_RESULT (where the answers table is written, tab-separated),
// and the fixture of expected verdicts, tests/fixtures/services_verdicts.tsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command_steps.h"
#include "irc_link.h"
#include "standin_log.h"
#include "tests/fixtures/user_visible.h"

using namespace e2e;
using qvsteps::Started;

namespace {

// Test fixtures on the private test network.
const std::string kAlice = "QvAlice";
const std::wstring kAlicePass = L"AlicePass1";
const std::wstring kAliceNewPass = L"AlicePass2";
const std::string kBob = "QvBob";
const std::string kBobPass = "BobPass123";

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string readFile(const std::string& unixPath)
{
    std::ifstream in(narrow(toWindowsPath(widen(unixPath))), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// What the network's folder says: the server's address and client port, and
// which services run.
struct Network {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
    std::string services;
    std::string version;      // the services' own version, e.g. 2.0.17
    std::string unavailable;  // why this machine's packages cannot make this network
};

Network network()
{
    Network n;
    const std::string dir = env("QV_SERVICES_DIR");
    for (const std::string& line : splitLines(readFile(dir + "/network.env"))) {
        if (line.rfind("address=", 0) == 0) n.address = line.substr(8);
        if (line.rfind("port=", 0) == 0) n.port = std::uint16_t(std::stoi(line.substr(5)));
        if (line.rfind("services=", 0) == 0) n.services = line.substr(9);
        if (line.rfind("version=", 0) == 0) n.version = line.substr(8);
        if (line.rfind("unavailable=", 0) == 0) n.unavailable = line.substr(12);
    }
    return n;
}

#define QV_SKIP_IF_UNAVAILABLE(net)                                                        \
    do {                                                                                   \
        if (!(net).unavailable.empty())                                                    \
            GTEST_SKIP() << (net).services << " cannot run here: " << (net).unavailable; \
    } while (0)

// The IRC records of the stand-in's log, in order.
struct IrcRecord {
    bool sent;
    std::string line;  // raw IRC line, UTF-8
};

std::vector<IrcRecord> ircRecords(const StandInClient& client)
{
    std::vector<IrcRecord> out;
    const std::string sent = narrow(standin::kIrcSent), received = narrow(standin::kIrcReceived);
    for (const std::string& line : splitLines(client.rawLog())) {
        const bool isSent = line.rfind(sent, 0) == 0;
        if (!isSent && line.rfind(received, 0) != 0) continue;
        out.push_back({isSent, narrow(standin::unescape(widen(line.substr(sent.size()))))});
    }
    return out;
}

// A service's answer to one line: its notices, in order.
struct Answer {
    bool complete = false;  // the end marker came back
    std::vector<std::string> lines;
};

// The answer to the last line the stand-in sent to a service: the notices
// from that service after the line, up to the answer to the end marker.
Answer lastAnswer(const StandInClient& client)
{
    Answer a;
    const std::vector<IrcRecord> records = ircRecords(client);
    size_t marker = records.size();
    for (size_t i = records.size(); i-- > 0;) {
        if (records[i].sent && records[i].line.find(standin::kMarkerPrefix) != std::string::npos) {
            marker = i;
            break;
        }
    }
    if (marker == records.size() || marker == 0) return a;
    const irc::Message ping = irc::parse(records[marker].line);
    const std::string service = irc::lower(ping.params.at(0));
    const std::string token = ping.params.at(1);
    // The marker may have been sent again (standin_irc.h): the answer starts
    // after the line itself, the last line sent before the marker's first
    // sending (a quick service may answer before the marker is sent).
    size_t first = marker;
    for (size_t i = 0; i < marker; ++i) {
        if (records[i].sent && records[i].line == records[marker].line) {
            first = i;
            break;
        }
    }
    size_t from = first;
    while (from > 0 && !records[from - 1].sent) --from;
    for (size_t i = from; i < records.size(); ++i) {
        const IrcRecord& r = records[i];
        if (r.sent) continue;
        const irc::Message m = irc::parse(r.line);
        if (irc::lower(irc::nickOf(m.prefix)) != service || m.params.size() < 2) continue;
        if (m.command != "NOTICE" && m.command != "PRIVMSG") continue;
        if (m.params.back() == token) {
            a.complete = true;
            break;
        }
        a.lines.push_back(m.params.back());
    }
    return a;
}

// Without IRC's bold, underline, colour and reverse codes.
std::string plain(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\x02' || c == '\x1f' || c == '\x16' || c == '\x0f' || c == '\x1d') continue;
        if (c == '\x03') {
            for (int digits = 0; digits < 2 && i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1])); ++digits) ++i;
            if (i + 2 < s.size() && s[i + 1] == ',' && isdigit(static_cast<unsigned char>(s[i + 2]))) {
                ++i;
                for (int digits = 0; digits < 2 && i + 1 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1])); ++digits) ++i;
            }
            continue;
        }
        out += c;
    }
    return out;
}

// A service refuses a command when its answer says one of these (letter
// case aside): it does not know the command, the line lacks what the
// command needs, a value is not one it takes, or it will not do it for us.
const char* const kRefusals[] = {
    "unknown command", "invalid command", "invalid set command",                // Anope; Atheme
    "syntax:", "insufficient parameters", "not enough parameters",
    "invalid", "is not a valid",
    "access denied", "permission denied", "not registered", "password incorrect", "incorrect password",
    "you must", "please wait", "you are not", "cannot", "can't", "does not exist", "no such", "not allowed",
    "failed",
};

std::string judge(const Answer& a)
{
    if (a.lines.empty()) return "no answer";
    for (const std::string& line : a.lines) {
        const std::string l = irc::lower(plain(line));
        for (const char* r : kRefusals) {
            if (l.find(r) != std::string::npos) return "refused";
        }
    }
    return "accepted";
}

// The second connection: a registered nick for GHOST, RECOVER and RELEASE
// to act on, and the recipient of the memo.
class Holder {
public:
    Holder(std::string address, std::uint16_t port, std::string nick = kBob, std::string pass = kBobPass)
        : address_(std::move(address)), port_(port), nick_(std::move(nick)), pass_(std::move(pass))
    {
        connect();
    }

    void connect()
    {
        link_.reset();
        link_ = std::make_unique<irc::Link>(address_, port_, nick_, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
        if (!waitFor([&] { return link_->registered() || link_->closed(); }) || !link_->registered())
            throw std::runtime_error("the second connection did not get onto the network");
        if (registered_) toService("NickServ", "IDENTIFY " + pass_);
    }
    // Registers the nick (and so identifies to it).
    void registerNick()
    {
        const Answer a = toService("NickServ", "REGISTER " + pass_ + " " + irc::lower(nick_) + "@quorvane.test");
        if (judge(a) != "accepted")
            throw std::runtime_error("the second nick was not registered: " + (a.lines.empty() ? "" : a.lines.front()));
        registered_ = true;
    }
    // Sends a line to a service and returns its answer, once complete.
    Answer toService(const std::string& service, const std::string& text)
    {
        return sendAndAwait(service, "PRIVMSG " + service + " :" + text);
    }
    // Sends a raw line that goes to a service (as a client sends
    // "/memoserv ...") and returns the service's answer, once complete.
    Answer sendAndAwait(const std::string& service, const std::string& line)
    {
        const std::string token = "\x01PING " + std::string(standin::kMarkerPrefix) + "holder-" + std::to_string(++markers_) + "\x01";
        size_t from;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            from = lines_.size();
        }
        link_->send(line);
        link_->send("PRIVMSG " + service + " :" + token);
        Answer a;
        waitFor([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            a.lines.clear();
            for (size_t i = from; i < lines_.size(); ++i) {
                const irc::Message m = irc::parse(lines_[i]);
                if (irc::lower(irc::nickOf(m.prefix)) != irc::lower(service) || m.params.size() < 2) continue;
                if (m.params.back() == token) return a.complete = true;
                a.lines.push_back(m.params.back());
            }
            return false;
        });
        if (!a.complete) throw std::runtime_error("the second connection got no answer from " + service);
        return a;
    }
    void quit()
    {
        link_.reset();
    }
    bool holdsNick() const { return link_ && !link_->closed() && irc::lower(link_->nick()) == irc::lower(nick_); }
    bool gone() const { return !link_ || link_->closed(); }

private:
    std::string address_;
    std::uint16_t port_;
    std::string nick_, pass_;
    std::unique_ptr<irc::Link> link_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    unsigned markers_ = 0;
    bool registered_ = false;
};

// The stand-in's nick as the server knows it, from the records.
std::string currentNick(const StandInClient& client, const std::string& start)
{
    std::string nick = start;
    for (const IrcRecord& r : ircRecords(client)) {
        if (r.sent) continue;
        const irc::Message m = irc::parse(r.line);
        if (m.command == "001" && !m.params.empty()) nick = m.params[0];
        if (m.command == "NICK" && !m.params.empty() && irc::lower(irc::nickOf(m.prefix)) == irc::lower(nick))
            nick = m.params[0];
    }
    return nick;
}

size_t markersSent(const StandInClient& client)
{
    size_t n = 0;
    for (const IrcRecord& r : ircRecords(client)) {
        if (r.sent && r.line.find(standin::kMarkerPrefix) != std::string::npos) ++n;
    }
    return n;
}

// Waits for the answer to the line just passed on (its end marker back).
Answer waitAnswer(const StandInClient& client, size_t markersBefore)
{
    Answer a;
    waitFor([&] { return markersSent(client) > markersBefore && (a = lastAnswer(client)).complete; });
    return a;
}

// A line the user types into the client by hand (not through Quorvane).
Answer typeIntoClient(StandInClient& client, const std::wstring& line)
{
    const size_t lines = client.lines().size(), markers = markersSent(client);
    if (!activate(client.hwnd())) throw std::runtime_error("the client did not take the front");
    typeText(line);
    pressKey(VK_RETURN);
    if (client.waitLines(lines + 1).size() != lines + 1) throw std::runtime_error("the typed line was not entered");
    if (line.rfind(L"/nickserv", 0) != 0 && line.rfind(L"/memoserv", 0) != 0) return {};
    Answer a = waitAnswer(client, markers);
    if (!a.complete) throw std::runtime_error("no answer to " + narrow(line));
    return a;
}

struct Row {
    const char* button;
    std::vector<std::pair<const char*, std::wstring>> fills;  // appended to what the field holds
};

struct Result {
    std::string button, line, verdict, first;
};

std::string tsvField(std::string s)
{
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

// tests/fixtures/services_verdicts.tsv: the expected verdict of each command
// for the services named in the header; a column "services/version" holds
// a version that answers otherwise than the rest.
std::map<std::string, std::string> expectedVerdicts(const std::string& services, const std::string& version)
{
    std::map<std::string, std::string> out;
    const std::vector<std::string> lines = splitLines(readFile(QV_SERVICES_FIXTURE));
    int column = -1;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        std::vector<std::string> f = splitTabs(line);
        if (line[0] == '#') {
            for (size_t i = 0; i < f.size(); ++i) {
                if (f[i] == services + "/" + version || (f[i] == services && column < 0)) column = int(i);
            }
            continue;
        }
        if (column > 0 && size_t(column) < f.size()) out[f[0]] = f[size_t(column)];
    }
    return out;
}

TEST(RealServices, EveryCommandIsAnsweredAsTheFixtureExpects)
{
    const Network net = network();
    QV_SKIP_IF_UNAVAILABLE(net);
    ASSERT_NE(net.port, 0) << "no network.env in QV_SERVICES_DIR (start it with tools/services-net)";
    const std::map<std::string, std::string> expected = expectedVerdicts(net.services, net.version);
    ASSERT_EQ(expected.size(), 22u) << "the fixture has no full column for " << net.services;

    // The second nick is registered and held by a connection of our own.
    Holder bob(net.address, net.port);
    bob.registerNick();

    StandInClient mirc({.ircPort = net.port, .ircAddress = widen(net.address), .ircNick = widen(kAlice)});
    ASSERT_TRUE(waitFor([&] { return currentNick(mirc, "") == kAlice; })) << "the stand-in did not get onto the network";

    std::vector<Result> results;
    auto click = [&](const Row& row) {
        SCOPED_TRACE(row.button);
        const size_t lines = mirc.lines().size(), markers = markersSent(mirc);
        {
            Started s;
            for (const auto& [field, text] : row.fills) s.app.fill(field, text);
            s.app.click(row.button);
            ASSERT_EQ(mirc.waitLines(lines + 1).size(), lines + 1) << "no line entered";
            EXPECT_EQ(s.app.waitExit(), 0u);
        }
        const std::wstring line = mirc.lines().back().text;
        const Answer a = waitAnswer(mirc, markers);
        EXPECT_TRUE(a.complete) << "no end to the answer to " << narrow(line);
        results.push_back({row.button, narrow(line), judge(a), a.lines.empty() ? "" : plain(a.lines.front())});
        for (const std::string& l : a.lines) std::printf("  %-13s| %s\n", row.button, plain(l).c_str());
    };

    click({"register", {{"register.password", kAlicePass}}});
    if (results.back().verdict != "accepted") {
        // Told what it wants, the user registers by hand.
        const Answer a = typeIntoClient(mirc, L"/nickserv register " + kAlicePass + L" alice@quorvane.test");
        ASSERT_EQ(judge(a), "accepted") << (a.lines.empty() ? "" : a.lines.front());
    }
    typeIntoClient(mirc, L"/nickserv logout");  // so that IDENTIFY has something to do
    click({"identify", {{"identify.password", kAlicePass}}});
    click({"set_password", {{"set_password.password", kAliceNewPass}}});
    click({"set_language", {{"set_language.language", L"1"}}});  // the program's hint: 1 English, 2 Greek
    click({"set_url", {{"set_url.url", L"http://quorvane.test/alice"}}});
    click({"set_email", {{"set_email.email", L"alice.new@quorvane.test"}}});
    click({"set_kill", {{"set_kill.on_off", L"on"}}});
    click({"set_secure", {{"set_secure.on_off", L"on"}}});
    click({"set_private", {{"set_private.on_off", L"on"}}});
    click({"access_add", {{"access_add.mask", L"alice@127.0.0.1"}}});
    click({"access_list", {}});
    click({"access_del", {{"access_del.mask", L"alice@127.0.0.1"}}});
    click({"info", {{"info.nick", widen(kAlice)}}});
    click({"memo_send", {{"memo_send.nick", widen(kBob)}, {"memo_send.text", L"Hello Bob, from Quorvane"}}});

    // GHOST, RECOVER and RELEASE each from the first nick, with the second
    // held by the other connection.
    auto standInAs = [&](const std::string& nick) {
        if (irc::lower(currentNick(mirc, kAlice)) == irc::lower(nick)) return;
        typeIntoClient(mirc, L"/nick " + widen(nick));
        ASSERT_TRUE(waitFor([&] { return irc::lower(currentNick(mirc, kAlice)) == irc::lower(nick); }))
            << "the stand-in could not take the nick " << nick;
    };
    for (const char* button : {"ghost", "recover", "release"}) {
        standInAs(kAlice);
        if (!bob.holdsNick()) bob.connect();
        ASSERT_TRUE(bob.holdsNick());
        const std::string b = button;
        click({button, {{(b + ".nick").c_str(), widen(kBob)}, {(b + ".password").c_str(), widen(kBobPass)}}});
        if (results.back().verdict == "accepted") {
            EXPECT_TRUE(waitFor([&] { return !bob.holdsNick(); })) << button << " left the nick with its holder";
        }
    }

    // From here on the stand-in is the second nick, identified.
    bob.quit();
    standInAs(kBob);
    typeIntoClient(mirc, L"/nickserv identify " + widen(kBob) + L" " + widen(kBobPass));
    click({"memo_list", {}});
    click({"memo_read", {{"memo_read.number", L"1"}}});
    click({"memo_del", {{"memo_del.number", L"1"}}});
    click({"memo_set", {}});
    click({"drop", {}});

    // The table, for tools/services-table, and the stand-in's log beside it,
    // then the verdicts against the fixture.
    {
        std::ofstream log(narrow(toWindowsPath(widen(env("QV_SERVICES_RESULT") + ".log"))), std::ios::binary);
        log << mirc.rawLog();
    }
    std::ofstream out(narrow(toWindowsPath(widen(env("QV_SERVICES_RESULT")))), std::ios::binary);
    out << "# button\tline\t" << net.services << "\tfirst line of answer\n";
    for (const Result& r : results) out << r.button << '\t' << tsvField(r.line) << '\t' << r.verdict << '\t' << tsvField(r.first) << '\n';
    out.close();
    EXPECT_TRUE(out) << "cannot write QV_SERVICES_RESULT";

    ASSERT_EQ(results.size(), 22u);
    for (const Result& r : results) {
        SCOPED_TRACE(r.button);
        EXPECT_NE(r.verdict, "no answer") << r.line;
        const auto e = expected.find(r.button);
        ASSERT_NE(e, expected.end()) << "the fixture has no row for " << r.button;
        EXPECT_EQ(r.verdict, e->second) << r.line << "\n  answer: " << r.first;
    }
}

// ---- the longest line ----------------------------------------------------------

// Atheme 7.2 takes a memo of less than 300 bytes (its MEMOLEN) and refuses a
// longer one in words of its own; Anope takes any memo that reaches it.
size_t longestMemoStored(const std::string& services)
{
    return services == "atheme" ? 299 : SIZE_MAX;
}

// Whether the memo came back exactly in the reader's answer to READ: one
// line of the answer is the memo, byte for byte.
bool cameBackWhole(const Answer& read, const std::string& memo)
{
    for (const std::string& line : read.lines) {
        if (line == memo) return true;
    }
    return false;
}

// The first line of an answer, for a failure message.
std::string firstOf(const Answer& a) { return a.lines.empty() ? std::string("(none)") : plain(a.lines.front()); }

// The longest memo the program sends comes back whole from MemoServ READ (or
// is refused by services that store shorter memos, in their words, with
// their own longest back whole); one byte more is refused by the program
// with nothing sent. And the limit is the edge: a line one byte longer, sent
// by a plain connection, does not come back whole.
TEST(RealServices, TheLongestLineComesBackWholeAndOneByteMoreIsNotSent)
{
    const Network net = network();
    QV_SKIP_IF_UNAVAILABLE(net);
    ASSERT_NE(net.port, 0) << "no network.env in QV_SERVICES_DIR (start it with tools/services-net)";
    const std::string kReader = "QvDora", kProber = "QvEmil", kSender = "QvCarl";
    Holder reader(net.address, net.port, kReader, "DoraPass12");
    reader.registerNick();
    Holder prober(net.address, net.port, kProber, "EmilPass12");
    prober.registerNick();
    StandInClient mirc({.ircPort = net.port, .ircAddress = widen(net.address), .ircNick = widen(kSender)});
    ASSERT_TRUE(waitFor([&] { return currentNick(mirc, "") == kSender; })) << "the stand-in did not get onto the network";
    ASSERT_EQ(judge(typeIntoClient(mirc, L"/nickserv register CarlPass12 carl@quorvane.test")), "accepted");

    // What READ 1 gives the reader, the memo deleted after.
    auto readBack = [&] {
        const Answer a = reader.toService("MemoServ", "READ 1");
        reader.toService("MemoServ", "DEL 1");
        return a;
    };
    // A Send clicked in the program; the service's answer, once complete.
    auto send = [&](const std::wstring& memo) {
        const size_t lines = mirc.lines().size(), markers = markersSent(mirc);
        Started s;
        s.app.fill("memo_send.nick", widen(kReader));
        qvsteps::setText(s.app.control("memo_send.text"), L" " + memo);
        s.app.click("memo_send");
        EXPECT_EQ(mirc.waitLines(lines + 1).size(), lines + 1) << "no line entered";
        EXPECT_EQ(s.app.waitExit(), 0u);
        return waitAnswer(mirc, markers);
    };

    const std::wstring memo = qvsteps::memoToTheLimit(widen(kReader));
    const std::wstring line = L"/memoserv send " + widen(kReader) + L" " + memo;
    ASSERT_EQ(qvsteps::lineBytes(line), fixture::kMaxLineBytes);
    const std::string memoBytes = narrow(memo);

    // One byte more: refused before anything is typed, nothing sent.
    {
        const size_t lines = mirc.lines().size(), records = ircRecords(mirc).size();
        Started s;
        s.app.fill("memo_send.nick", widen(kReader));
        qvsteps::setText(s.app.control("memo_send.text"), L" " + memo + L"x");
        s.app.click("memo_send");
        const qvsteps::MessageBoxView box =
            qvsteps::expectInformation(s.app.process().pid(), widen(std::string(fixture::kMsgTooLong)));
        ASSERT_NE(box.box, nullptr);
        ASSERT_TRUE(qvsteps::closeWithEnter(box));
        EXPECT_TRUE(s.app.process().running());
        EXPECT_EQ(mirc.lines().size(), lines) << "a line was entered";
        size_t sent = 0;
        const std::vector<IrcRecord> now = ircRecords(mirc);
        for (size_t i = records; i < now.size(); ++i) sent += now[i].sent;
        EXPECT_EQ(sent, 0u) << "something went to the network";
    }

    // At the limit: whole, or refused in words by services that store less.
    const Answer sent = send(memo);
    ASSERT_TRUE(sent.complete);
    const Answer read = readBack();
    if (memoBytes.size() <= longestMemoStored(net.services)) {
        EXPECT_EQ(judge(sent), "accepted") << firstOf(sent);
        EXPECT_TRUE(cameBackWhole(read, memoBytes)) << "READ gave: " << firstOf(read);
        std::printf("  limit %zu bytes: a memo of %zu bytes (%zu characters) came back whole\n", fixture::kMaxLineBytes,
                    memoBytes.size(), memo.size());
    } else {
        EXPECT_FALSE(cameBackWhole(read, memoBytes)) << "the services stored a memo they should refuse";
        ASSERT_FALSE(sent.lines.empty());
        EXPECT_NE(sent.lines.front().find(std::to_string(longestMemoStored(net.services) + 1)), std::string::npos)
            << "the services did not say why: " << firstOf(sent);
        std::printf("  limit %zu bytes: a memo of %zu bytes refused by the services: %s\n", fixture::kMaxLineBytes,
                    memoBytes.size(), firstOf(sent).c_str());
        // Their own longest goes through the program and comes back whole.
        std::wstring shorter = memo;
        while (narrow(shorter).size() > longestMemoStored(net.services)) shorter.pop_back();
        const Answer sentShorter = send(shorter);
        EXPECT_EQ(judge(sentShorter), "accepted") << firstOf(sentShorter);
        EXPECT_TRUE(cameBackWhole(readBack(), narrow(shorter)));
        std::printf("  their longest, a memo of %zu bytes (%zu characters), came back whole\n", narrow(shorter).size(),
                    shorter.size());
    }

    // The edge: the same line one byte longer, sent by a plain connection,
    // is cut on its way back (or refused).
    const std::string over = memoBytes + "x";
    const Answer probe = prober.sendAndAwait("MemoServ", "MEMOSERV send " + kReader + " " + over);
    const Answer overRead = readBack();
    EXPECT_FALSE(cameBackWhole(overRead, over)) << "a line one byte over the limit came back whole: the limit could be higher";
    size_t cameBack = 0;  // the longest start of the memo READ gave
    for (const std::string& l : overRead.lines) {
        if (!l.empty() && over.compare(0, l.size(), l) == 0) cameBack = std::max(cameBack, l.size());
    }
    if (over.size() > longestMemoStored(net.services))
        std::printf("  one byte more (%zu bytes), sent directly: refused: %s\n", fixture::kMaxLineBytes + 1,
                    firstOf(probe).c_str());
    else
        std::printf("  one byte more (%zu bytes), sent directly: READ gave %zu of the memo's %zu bytes\n",
                    fixture::kMaxLineBytes + 1, cameBack, over.size());
}

}  // namespace
