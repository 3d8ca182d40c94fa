// What one soak run does, decided from the seed and the run number alone, so
// any run replays by itself: the command row, the texts of its fields, the
// condition injected, and the line that must arrive. Portable: no
// <windows.h>.
//
// The expected line is this file's own reading of the rules the program
// promises (docs/behaviour.md), written again here and never taken
// from the program's tables: the row's prefix, then each field's text with a
// CR LF, a CR, an LF or a Tab each typed as one space; when a row has two
// fields and the line so far does not end with a space and the second text
// (not empty) does not begin with one, one space goes between them.
//
// Its length is counted as the client sends it (the line without its "/",
// in UTF-8, then CR LF), and the limit is the fixture's: every generated
// line fits it, but for the one condition that makes a line too long.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/fixtures/user_visible.h"

namespace soak {

// ---- the command rows, as the user sees them -----------------------------------

enum class FieldKind { Word, Password, Number, Memo, ListOption, ListValue };

struct Field {
    const char* name;  // the control's name in the main window's description
    FieldKind kind;
};

struct Row {
    const char* button;
    const wchar_t* prefix;
    std::vector<Field> fields;
};

inline const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
        {"register", L"/nickserv register ", {{"register.password", FieldKind::Password}}},
        {"identify", L"/nickserv id ", {{"identify.password", FieldKind::Password}}},
        {"set_password", L"/nickserv set password ", {{"set_password.password", FieldKind::Password}}},
        {"set_language", L"/nickserv set language ", {{"set_language.language", FieldKind::Word}}},
        {"set_url", L"/nickserv set url ", {{"set_url.url", FieldKind::Word}}},
        {"set_email", L"/nickserv set email ", {{"set_email.email", FieldKind::Word}}},
        {"set_kill", L"/nickserv set Kill ", {{"set_kill.on_off", FieldKind::Word}}},
        {"set_secure", L"/nickserv Set secure  ", {{"set_secure.on_off", FieldKind::Word}}},
        {"access_add", L"/nickserv access add ", {{"access_add.mask", FieldKind::Word}}},
        {"access_del", L"/nickserv access del ", {{"access_del.mask", FieldKind::Word}}},
        {"access_list", L"/nickserv access list", {}},
        {"ghost", L"/nickserv Ghost ", {{"ghost.nick", FieldKind::Word}, {"ghost.password", FieldKind::Password}}},
        {"recover", L"/nickserv Recover ", {{"recover.nick", FieldKind::Word}, {"recover.password", FieldKind::Password}}},
        {"release", L"/nickserv Release ", {{"release.nick", FieldKind::Word}, {"release.password", FieldKind::Password}}},
        {"set_private", L"/nickserv Set Private ", {{"set_private.on_off", FieldKind::Word}}},
        {"drop", L"/nickserv Drop ", {}},
        {"info", L"/nickserv info ", {{"info.nick", FieldKind::Word}}},
        {"memo_send", L"/memoserv send ", {{"memo_send.nick", FieldKind::Word}, {"memo_send.text", FieldKind::Memo}}},
        {"memo_list", L"/Memoserv List", {}},
        {"memo_read", L"/Memoserv read ", {{"memo_read.number", FieldKind::Number}}},
        {"memo_del", L"/Memoserv del ", {{"memo_del.number", FieldKind::Number}}},
        {"memo_set", L"/Memoserv Set ",
         {{"memo_set.option", FieldKind::ListOption}, {"memo_set.value", FieldKind::ListValue}}},
    };
    return kRows;
}

inline const Row& rowNamed(const char* button) {
    for (const Row& r : rows()) {
        if (std::string(r.button) == button) return r;
    }
    return rows().front();
}

// ---- the expected line ------------------------------------------------------------

// A field's text as it is typed: CR LF, CR, LF and Tab each one space.
inline std::wstring typedText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        out += (c == L'\r' || c == L'\n' || c == L'\t') ? L' ' : c;
    }
    return out;
}

inline std::wstring expectedLine(const Row& row, const std::vector<std::wstring>& texts) {
    std::wstring line = row.prefix;
    for (size_t i = 0; i < row.fields.size(); ++i) {
        const std::wstring t = typedText(texts[i]);
        if (i > 0 && !t.empty() && !line.ends_with(L' ') && !t.starts_with(L' ')) line += L' ';
        line += t;
    }
    return line;
}

// The bytes the client sends for a line: the line without its "/" in UTF-8
// (texts are UTF-16 here, a wider wchar_t may also hold a whole character
// beyond U+FFFF; a lone surrogate goes as U+FFFD), then CR LF.
inline size_t lineBytes(const std::wstring& line) {
    size_t bytes = 2;
    for (size_t i = line.starts_with(L'/') ? 1 : 0; i < line.size(); ++i) {
        const unsigned c = unsigned(line[i]);
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size() && unsigned(line[i + 1]) >= 0xDC00 &&
                          unsigned(line[i + 1]) <= 0xDFFF;
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : pair || c > 0xFFFF ? 4 : 3;
        if (pair) ++i;
    }
    return bytes;
}

inline bool fitsOneLine(const std::wstring& line) { return lineBytes(line) <= fixture::kMaxLineBytes; }

// ---- conditions -------------------------------------------------------------------

// How long the program waits for the client's focus to reach its input line
// once the client is in front: a client slower than that is refused as not
// activated.
inline constexpr unsigned kFocusBoundMs = 3000;

enum class Condition {
    None,
    Minimized,         // the client minimized before the click
    Behind,            // another window covers the client
    SlowFocus,         // the client's input line takes the focus late (param: ms)
    SlowRead,          // the client is busy with every key (param: ms per key)
    Draft,             // the input line holds a draft
    Limit,             // the input line takes at most param characters
    FocusMove,         // after param characters the focus moves to the client's second input line
    Hang,              // the client stops answering (param: 0 before the click, else at that many characters)
    CapsLock,          // Caps Lock on
    NoLeadingSpace,    // two fields, the second without its leading space
    ForegroundTaken,   // another window takes the front at param characters
    ClientClosed,      // the client is closed at param characters
    NoClient,          // no client at all
    TooLong,           // the line is longer than one IRC line takes (param: bytes over the limit)
    EnterElsewhere,    // the client's focus moves to its second input line as Enter waits to be read
    ModifierMidLine,   // the user presses a modifier (key) at param characters
    KeyHeld,           // the user holds a modifier (key) over the click, for param ms (0: until told)
    FocusInList,       // the client's focus is in its list of lines, not its input line
    AnsiClient,        // the client is an ANSI program: its input line holds bytes of the system code page
};

struct ConditionInfo {
    Condition condition;
    const char* name;
    unsigned weight;  // share of the runs, out of the sum of all weights
};

inline constexpr ConditionInfo kConditions[] = {
    {Condition::None, "none", 30},
    {Condition::Minimized, "client minimized", 5},
    {Condition::Behind, "client behind another window", 5},
    {Condition::SlowFocus, "client slow to focus", 5},
    {Condition::SlowRead, "client slow to read", 5},
    {Condition::Draft, "draft in the input line", 5},
    {Condition::Limit, "input line with a length limit", 5},
    {Condition::FocusMove, "focus moves to a second input line", 5},
    {Condition::Hang, "client stops answering", 5},
    {Condition::CapsLock, "Caps Lock on", 5},
    {Condition::NoLeadingSpace, "second argument without its leading space", 5},
    {Condition::ForegroundTaken, "foreground taken during typing", 5},
    {Condition::ClientClosed, "client closed during typing", 5},
    {Condition::NoClient, "no client", 5},
    {Condition::TooLong, "over one IRC line", 5},
    {Condition::EnterElsewhere, "Enter taken elsewhere", 4},
    {Condition::ModifierMidLine, "a modifier pressed mid-line", 4},
    {Condition::KeyHeld, "a modifier held over the click", 4},
    {Condition::FocusInList, "focus in the client's list", 4},
    {Condition::AnsiClient, "an ANSI client", 4},
};

// The modifiers a user may press or hold (Windows' virtual keys: Shift and
// Ctrl; Alt alone would open a window menu when let go, which the unit
// model covers).
inline constexpr unsigned kModifiers[] = {0x10, 0x11};

inline const char* conditionName(Condition c) {
    for (const ConditionInfo& i : kConditions) {
        if (i.condition == c) return i.name;
    }
    return "?";
}

// ---- the generator ----------------------------------------------------------------

class Rng {
public:
    Rng(std::uint64_t seed, unsigned run) {
        std::seed_seq seq{std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(run), 0x51a4u};
        g_.seed(seq);
    }
    // Uniform in [lo, hi].
    std::uint64_t between(std::uint64_t lo, std::uint64_t hi) {
        return std::uniform_int_distribution<std::uint64_t>(lo, hi)(g_);
    }
    bool chance(unsigned percent) { return between(1, 100) <= percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(between(0, v.size() - 1))]; }

private:
    std::mt19937_64 g_;
};

inline std::wstring fromCodePoint(char32_t c) {
    if (c < 0x10000) return std::wstring(1, wchar_t(c));
    c -= 0x10000;
    return {wchar_t(0xD800 + (c >> 10)), wchar_t(0xDC00 + (c & 0x3FF))};
}

// One piece of what users paste: a word of some script, a symbol, a
// formatting code, spaces, a line break.
inline std::wstring piece(Rng& r, bool controls) {
    static const std::vector<std::wstring> kGreek = {L"Καλημέρα", L"κόσμε", L"ΑΘΗΝΑ", L"ψάρι", L"Ωμέγα", L"ΐΰϊϋ",
                                                      L"Ελλάδα", L"σας", L"ΆΈΉΊΌΎΏ", L"ς"};
    static const std::vector<std::wstring> kAccented = {L"café", L"naïve", L"Müller", L"straße", L"ñandú", L"Ørsted",
                                                         L"garçon", L"Ærø", L"œuvre", L"ÉLAN", L"Ünïcödé"};
    // Characters a dead key makes on many layouts, alone and on letters.
    static const std::vector<std::wstring> kDeadKey = {L"^", L"`", L"~", L"´", L"¨", L"ˆ", L"˜", L"¸", L"â", L"è",
                                                        L"õ", L"ÿ", L"Ê"};
    static const std::vector<std::wstring> kSymbols = {L"@", L"#", L"!", L"?", L"*", L"%", L"&", L"$", L"€", L"\\",
                                                        L"/", L"|", L"{", L"}", L"[", L"]", L"<", L">", L"'", L"\"",
                                                        L":", L";", L",", L".", L"=", L"+", L"-", L"_", L"(", L")"};
    static const std::vector<char32_t> kEmoji = {0x1F600, 0x1F602, 0x1F44D, 0x1F389, 0x1F680, 0x1F4A9, 0x1F1EC,
                                                  0x1F60D, 0x2764, 0x1F914, 0x1F525, 0x1F9E1};
    // Bold, colour (with and without numbers), reset, reverse, italics,
    // underline, strike-through, monospace.
    static const std::vector<std::wstring> kFormatting = {L"\x02", L"\x03", L"\x03" L"4", L"\x03" L"12,3", L"\x0F",
                                                           L"\x16", L"\x1D", L"\x1F", L"\x1E", L"\x11"};
    static const std::vector<std::wstring> kBreaks = {L"\r\n", L"\r", L"\n", L"\t", L"\r\n\r\n", L"\t\t"};
    const unsigned kind = unsigned(r.between(0, 99));
    if (kind < 34) {  // an ASCII word, capitals and digits among its letters
        std::wstring w;
        const size_t n = size_t(r.between(1, 9));
        for (size_t i = 0; i < n; ++i) {
            const unsigned c = unsigned(r.between(0, 61));
            w += c < 26 ? wchar_t(L'a' + c) : c < 52 ? wchar_t(L'A' + c - 26) : wchar_t(L'0' + c - 52);
        }
        return w;
    }
    if (kind < 46) return std::wstring(size_t(r.between(1, 3)), L' ');
    if (kind < 56) return r.pick(kSymbols);
    if (kind < 66) return r.pick(kGreek);
    if (kind < 74) return r.pick(kAccented);
    if (kind < 80) return r.pick(kDeadKey);
    if (kind < 86) return fromCodePoint(r.pick(kEmoji));
    if (kind < 93) return controls ? r.pick(kFormatting) : L"x";
    return controls ? r.pick(kBreaks) : L"y";
}

// A text of about n UTF-16 units (a surrogate pair is never cut).
inline std::wstring text(Rng& r, size_t n, bool controls) {
    std::wstring t;
    while (t.size() < n) t += piece(r, controls);
    t.resize(n);
    if (!t.empty() && t.back() >= 0xD800 && t.back() <= 0xDBFF) t.pop_back();
    return t;
}

inline size_t fieldLength(Rng& r, FieldKind kind) {
    switch (kind) {
    case FieldKind::Memo: {
        const unsigned p = unsigned(r.between(0, 99));
        if (p < 55) return size_t(r.between(1, 80));
        if (p < 85) return size_t(r.between(81, 400));
        if (p < 97) return size_t(r.between(401, 1500));
        return size_t(r.between(1501, 3000));
    }
    case FieldKind::Password: return size_t(r.between(1, 32));
    default: return size_t(r.between(1, 24));
    }
}

inline std::wstring fieldText(Rng& r, FieldKind kind) {
    static const std::vector<std::wstring> kOptions = {L"NOTIFY ", L"LIMIT ", L"NOTIFY", L" LIMIT", L"ΟΡΙΟ "};
    static const std::vector<std::wstring> kValues = {L"ON", L"OFF ", L"NEW ", L"LOGON ", L"1", L"20 ", L" 7", L"ναι"};
    if (r.chance(7)) return {};  // left empty
    switch (kind) {
    case FieldKind::ListOption: return r.pick(kOptions);
    case FieldKind::ListValue: return r.pick(kValues);
    case FieldKind::Number:
        return r.chance(70) ? std::to_wstring(r.between(0, 999)) : text(r, fieldLength(r, kind), true);
    default: break;
    }
    std::wstring t = text(r, fieldLength(r, kind), true);
    // Leading and trailing spaces, as pasted.
    if (r.chance(20)) t.insert(0, size_t(r.between(1, 2)), L' ');
    if (r.chance(20)) t.append(size_t(r.between(1, 2)), L' ');
    return t;
}

// ---- one run ------------------------------------------------------------------------

struct Case {
    unsigned run = 0;
    const Row* row = nullptr;
    std::vector<std::wstring> texts;  // one per field of the row
    Condition condition = Condition::None;
    unsigned param = 0;               // see Condition
    unsigned key = 0;                 // ModifierMidLine, KeyHeld: the modifier's virtual key
    std::wstring draft;               // Condition::Draft
    std::wstring line;                // what must arrive, when it arrives
};

inline bool twoFields(const Row& r) { return r.fields.size() == 2; }

// A field the user types freely (not a list).
inline bool freeText(FieldKind k) { return k != FieldKind::ListOption && k != FieldKind::ListValue; }

// Drops the last character of a text (a surrogate pair whole).
inline void dropLast(std::wstring& t) {
    if (t.empty()) return;
    t.pop_back();
    if (!t.empty() && t.back() >= 0xD800 && t.back() <= 0xDBFF) t.pop_back();
}

// Shortens the longest field from its end until the line fits one IRC line.
inline void fitOneLine(const Row& row, std::vector<std::wstring>& texts) {
    for (;;) {
        const size_t bytes = lineBytes(expectedLine(row, texts));
        if (bytes <= fixture::kMaxLineBytes) return;
        size_t longest = 0;
        for (size_t i = 1; i < texts.size(); ++i) {
            if (texts[i].size() > texts[longest].size()) longest = i;
        }
        // A third of the excess in characters at a time, the last ones one
        // by one: the line ends at the limit or a few bytes below it (a
        // character of two to four bytes that did not fit).
        const size_t chars = std::max<size_t>(1, (bytes - fixture::kMaxLineBytes) / 3);
        for (size_t n = 0; n < chars; ++n) dropLast(texts[longest]);
    }
}

inline Case makeCase(std::uint64_t seed, unsigned run) {
    Rng r(seed, run);
    Case c;
    c.run = run;
    unsigned total = 0;
    for (const ConditionInfo& i : kConditions) total += i.weight;
    unsigned at = unsigned(r.between(0, total - 1));
    for (const ConditionInfo& i : kConditions) {
        if (at < i.weight) {
            c.condition = i.condition;
            break;
        }
        at -= i.weight;
    }

    // Interrupted typing needs a line long enough to be caught mid-way.
    const bool midLine = c.condition == Condition::ForegroundTaken || c.condition == Condition::ClientClosed ||
                         c.condition == Condition::FocusMove || c.condition == Condition::ModifierMidLine ||
                         (c.condition == Condition::Hang && r.chance(30));
    if (midLine) {
        c.row = &rowNamed("memo_send");
    } else if (c.condition == Condition::TooLong) {
        std::vector<const Row*> withText;
        for (const Row& row : rows()) {
            for (const Field& f : row.fields) {
                if (freeText(f.kind)) {
                    withText.push_back(&row);
                    break;
                }
            }
        }
        c.row = r.pick(withText);
    } else if (c.condition == Condition::NoLeadingSpace) {
        static const std::vector<const char*> kTwo = {"ghost", "recover", "release", "memo_send"};
        c.row = &rowNamed(r.pick(kTwo));
    } else {
        c.row = &rows()[size_t(r.between(0, rows().size() - 1))];
    }
    for (const Field& f : c.row->fields) c.texts.push_back(fieldText(r, f.kind));

    // Two fields: the second mostly keeps the leading space its field starts
    // with; without it, the program puts one in.
    if (twoFields(*c.row) && c.row->fields[1].kind != FieldKind::ListValue) {
        std::wstring& second = c.texts[1];
        if (c.condition == Condition::NoLeadingSpace) {
            // Neither a space (nor what is typed as one) at the end of the
            // first nor at the start of the second.
            auto blank = [](wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n'; };
            std::wstring& first = c.texts[0];
            while (!first.empty() && blank(first.back())) first.pop_back();
            if (first.empty()) first = L"Nick" + std::to_wstring(r.between(1, 99));
            while (!second.empty() && blank(second.front())) second.erase(0, 1);
            if (second.empty()) second = L"secret" + std::to_wstring(r.between(1, 99));
        } else if (!second.empty() && r.chance(70) && second.front() != L' ') {
            second.insert(0, 1, L' ');
        }
    }
    if (midLine) {
        // A memo as long as one IRC line takes (cut to fit below).
        c.texts[1] = L" " + text(r, 1000, true);
    }
    if (c.condition == Condition::SlowRead) {
        // Long lines at tens of milliseconds a key take minutes: kept short.
        for (std::wstring& t : c.texts) {
            if (t.size() > 120) t.resize(120);
            if (!t.empty() && t.back() >= 0xD800 && t.back() <= 0xDBFF) t.pop_back();
        }
    }
    if (c.condition == Condition::TooLong) {
        // The last free field gets a long text; in half of the runs it is
        // then cut to just over the limit (a byte to a few), else it stays
        // far over it (a pasted page).
        size_t f = c.texts.size();
        while (f-- > 0 && !freeText(c.row->fields[f].kind)) {}
        std::wstring& t = c.texts[f];
        t = (f > 0 ? L" " : L"") + text(r, size_t(r.between(600, 3000)), true);
        if (r.chance(50)) {
            fitOneLine(*c.row, c.texts);
            const size_t over = size_t(r.between(1, 4));
            while (lineBytes(expectedLine(*c.row, c.texts)) < fixture::kMaxLineBytes + over) t += L'z';
        }
        c.param = unsigned(lineBytes(expectedLine(*c.row, c.texts)) - fixture::kMaxLineBytes);
    } else {
        fitOneLine(*c.row, c.texts);
    }
    c.line = expectedLine(*c.row, c.texts);

    switch (c.condition) {
    case Condition::SlowFocus:
        // Mostly well within the time the program gives the focus once the
        // client is in front (kFocusBoundMs); now and then well beyond it.
        c.param = r.chance(75) ? unsigned(r.between(50, 500)) : unsigned(r.between(3600, 4500));
        break;
    case Condition::SlowRead: c.param = unsigned(r.between(5, 30)); break;
    case Condition::Draft:
        c.draft = text(r, size_t(r.between(1, 40)), false);
        if (c.draft.empty()) c.draft = L" ";
        break;
    case Condition::Limit: {
        // Half of the runs: the line just fits or has room; else cut short.
        const size_t n = c.line.size();
        c.param = r.chance(50) ? unsigned(n + r.between(0, 3)) : unsigned(r.between(1, n - 1));
        break;
    }
    case Condition::FocusMove:
    case Condition::ForegroundTaken:
    case Condition::ClientClosed:
        c.param = unsigned(r.between(16, c.line.size() - 40));
        break;
    case Condition::ModifierMidLine:
        c.param = unsigned(r.between(16, c.line.size() - 40));
        c.key = kModifiers[r.between(0, 1)];
        break;
    case Condition::KeyHeld:
        // Mostly let go within the program's two seconds; else held until
        // the program says so.
        c.param = r.chance(70) ? unsigned(r.between(100, 1200)) : 0;
        c.key = kModifiers[r.between(0, 1)];
        break;
    case Condition::Hang:
        c.param = midLine ? unsigned(r.between(16, c.line.size() - 40)) : 0;
        break;
    default: break;
    }
    return c;
}

}  // namespace soak
