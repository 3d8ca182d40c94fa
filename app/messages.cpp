// What each outcome of typing a line tells the user; see messages.h.
#include "app/messages.h"

namespace app {

std::u16string_view messageFor(qv::TypeResult result) {
    switch (result) {
    case qv::TypeResult::Done:
    case qv::TypeResult::Unconfirmed:  // the exact line was entered; the client, busy, did not answer in time
        return {};
    case qv::TypeResult::EnterNotTaken: return kMsgEnterNotTaken;
    case qv::TypeResult::KeysPressed: return kMsgLetGoOfKeys;
    case qv::TypeResult::Draft: return kMsgDraft;
    case qv::TypeResult::FocusLost: return kMsgFocusLost;
    case qv::TypeResult::NotWhole: return kMsgNotWhole;
    case qv::TypeResult::NoAnswer: return kMsgNotActivated;
    case qv::TypeResult::Refused: return kMsgKeysRefused;
    case qv::TypeResult::NotInputLine: return kMsgClickInputLine;
    case qv::TypeResult::NotInCodePage: return kMsgNotInCodePage;
    }
    // Not reached: the switch names every result.
    return kMsgNotWhole;
}

}  // namespace app
