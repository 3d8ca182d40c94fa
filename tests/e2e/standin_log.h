// The stand-in IRC client's log format, shared by the stand-in (writer) and
// the test harness (reader), so both sides agree on it by construction.
//
// One UTF-8 line per event:
//   #ready <hwnd as decimal>     the window is up and takes input
//   #focus-moved                 the focus went to the query's input line
//   #hang                        the client stops answering (on request, or --hang-after)
//   #synced <n>                  the client's thread has handled every display event
//                                sent to it before request n (kSyncMessage)
//   #added                       the client added a character of its own (--add-after)
//   #after-added                 a character reached the input line after that
//   <text>\t<mods>               a line entered with Enter
//   @query\t<text>\t<mods>       a line entered in the query's input line
//   @status\t<text>\t<mods>      a line entered in the status window's input line (MDI form)
// <text> is the input line with backslash, tab, CR and LF escaped as \\ \t
// \r \n, so a line entered in the input line holds exactly one raw tab
// (before <mods>), one entered in the query or the status window two, and a
// metadata line none. In the MDI form "the input line" is the channel
// window's.
// <mods> is "none" or a comma list of shift, ctrl, alt: the modifier keys
// down when Enter arrived.
//
// With --irc (standin_irc.h), also:
//   #irc> <line>                 a line sent to the IRC server
//   #irc< <line>                 a line received from it (PINGs excepted)
// <line> is the raw IRC line, UTF-8, without CR LF, escaped as <text> is.
// A CTCP PING whose token starts with kMarkerPrefix follows each line sent
// to a service; the service's answer to it ends the answer to that line.
#pragma once

#include <string>

namespace standin {

inline constexpr wchar_t kWindowClass[] = L"mirc32";
inline constexpr wchar_t kWindowTitle[] = L"mIRC stand-in";
inline constexpr int kInputId = 1001;  // single-line EDIT, the input line
inline constexpr int kListId = 1002;   // LISTBOX of the lines received
// --hand-off: the second window that takes the foreground, and its edit.
inline constexpr wchar_t kElsewhereClass[] = L"StandInElsewhere";
inline constexpr int kElsewhereEditId = 1003;
// --focus-move-after: the query window brought forward inside the client's
// main window, its input line, and the mark of the lines entered there.
inline constexpr wchar_t kQueryClass[] = L"StandInQuery";
inline constexpr int kQueryInputId = 1004;
inline constexpr wchar_t kQueryMarker[] = L"@query";
// The MDI form, the shape of the client of class kMdiClass: the frame's
// MDICLIENT holds a status window and a channel window (with a nick list),
// and with --focus-move-after or --enter-elsewhere a query window opens
// there. Each has its input line (kInputId) and its list of lines (kListId).
inline constexpr wchar_t kMdiClass[] = L"mIRC";
inline constexpr wchar_t kStatusClass[] = L"mIRC_Status";
inline constexpr wchar_t kChannelClass[] = L"mIRC_Channel";
inline constexpr wchar_t kMdiQueryClass[] = L"mIRC_Query";
inline constexpr int kNickListId = 1005;  // the channel's nick list, a LISTBOX
inline constexpr wchar_t kStatusMarker[] = L"@status";
// Posted to the main window with WPARAM = milliseconds: the client's thread
// stops answering for that long (at most kMaxHangMs).
inline constexpr wchar_t kHangMessage[] = L"QuorvaneStandInHang";
inline constexpr unsigned kMaxHangMs = 120000;
// Sent to the main window: answers 2 when Caps Lock is on as the client's
// own thread reads it (GetKeyState), 1 when it is off.
inline constexpr wchar_t kCapsLockMessage[] = L"QuorvaneStandInCapsLock";
// Posted to the main window with WPARAM = a number n of the test's choosing:
// the client's thread asks the display server for the pointer (under Wine an
// X request on the thread's own connection, answered after every event the
// server had sent the thread by then: XQueryPointer, made whenever the
// pointer has not moved within the last 100 ms), handles every event that
// came in up to the answer (its focus events with the rest), and logs
// "#synced n". Posted, not sent: a sent message can be taken in while the
// thread is inside the handling of an X event, where Wine leaves the rest of
// them queued.
inline constexpr wchar_t kSyncMessage[] = L"QuorvaneStandInSync";
// --add-after: the character the client adds, and the records.
inline constexpr wchar_t kAddedCharacter = L'~';
inline constexpr wchar_t kAddedRecord[] = L"#added";
inline constexpr wchar_t kAfterAddedRecord[] = L"#after-added";
// --take-after: written just before the input line empties after Enter.
inline constexpr wchar_t kTakenRecord[] = L"#taken";

// --irc: the record prefixes, and the token of the end-of-answer marker.
inline constexpr wchar_t kIrcSent[] = L"#irc> ";
inline constexpr wchar_t kIrcReceived[] = L"#irc< ";
inline constexpr char kMarkerPrefix[] = "qv-end-";

inline std::wstring escape(const std::wstring& s)
{
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\t': out += L"\\t"; break;
        case L'\r': out += L"\\r"; break;
        case L'\n': out += L"\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// Inverse of escape(). An unknown escape or a trailing backslash is kept as
// it stands, so a malformed log shows up in a comparison instead of vanishing.
inline std::wstring unescape(const std::wstring& s)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != L'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[i + 1]) {
        case L'\\': out += L'\\'; break;
        case L't': out += L'\t'; break;
        case L'r': out += L'\r'; break;
        case L'n': out += L'\n'; break;
        default: out += s[i]; out += s[i + 1]; break;
        }
        ++i;
    }
    return out;
}

}  // namespace standin
