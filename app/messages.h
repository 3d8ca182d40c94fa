// The messages the main window shows, in Greek.
#pragma once

#include <string_view>

namespace app {

// The client is not running.
inline constexpr std::u16string_view kMsgStartClientFirst = u"ΠΡΕΠΕΙ ΠΡΩΤΑ ΝΑ ΞΕΚΙΝΗΣΕΤΕ ΤΟ mIRC";
// The client did not come to the front with its input line focused.
inline constexpr std::u16string_view kMsgNotActivated = u"ΤΟ ΠΑΡΑΘΥΡΟ ΤΟΥ mIRC ΔΕΝ ΕΝΕΡΓΟΠΟΙΗΘΗΚΕ";
// Another window took the front while a command was being typed.
inline constexpr std::u16string_view kMsgFocusLost = u"Η ΠΛΗΚΤΡΟΛΟΓΗΣΗ ΣΤΑΜΑΤΗΣΕ: ΤΟ mIRC ΕΧΑΣΕ ΤΗΝ ΕΣΤΙΑΣΗ";
// The client's input line held a draft: nothing was typed.
inline constexpr std::u16string_view kMsgDraft = u"Η ΓΡΑΜΜΗ ΕΙΣΑΓΩΓΗΣ ΤΟΥ mIRC ΔΕΝ ΕΙΝΑΙ ΚΕΝΗ";
// The line did not arrive whole in the client's input line: it was removed, not sent.
inline constexpr std::u16string_view kMsgNotWhole = u"Η ΕΝΤΟΛΗ ΔΕΝ ΕΦΤΑΣΕ ΑΚΕΡΑΙΑ ΣΤΟ mIRC ΚΑΙ ΔΕΝ ΣΤΑΛΘΗΚΕ";
// The client's focus is not in its input line (its nick list, say): nothing was typed.
inline constexpr std::u16string_view kMsgClickInputLine = u"ΚΑΝΤΕ ΚΛΙΚ ΣΤΗ ΓΡΑΜΜΗ ΕΙΣΑΓΩΓΗΣ ΤΟΥ mIRC ΚΑΙ ΔΟΚΙΜΑΣΤΕ ΞΑΝΑ";
// The client runs as administrator and we do not: Windows would drop our keys.
inline constexpr std::u16string_view kMsgClientElevated =
    u"ΤΟ mIRC ΤΡΕΧΕΙ ΩΣ ΔΙΑΧΕΙΡΙΣΤΗΣ\u00B7 ΞΕΚΙΝΗΣΤΕ ΚΑΙ ΤΟ Quorvane ΩΣ ΔΙΑΧΕΙΡΙΣΤΗΣ";
// Keys the user held down were not let go in time: nothing was typed.
inline constexpr std::u16string_view kMsgLetGoOfKeys = u"ΑΦΗΣΤΕ ΤΑ ΠΛΗΚΤΡΑ ΚΑΙ ΔΟΚΙΜΑΣΤΕ ΞΑΝΑ";
// Windows did not take the keystrokes: nothing was entered.
inline constexpr std::u16string_view kMsgKeysRefused = u"ΤΑ WINDOWS ΔΕΝ ΔΕΧΤΗΚΑΝ ΤΑ ΠΛΗΚΤΡΑ ΚΑΙ Η ΕΝΤΟΛΗ ΔΕΝ ΣΤΑΛΘΗΚΕ";
// The command line is longer than one IRC line takes: nothing was typed.
inline constexpr std::u16string_view kMsgTooLong = u"Η ΕΝΤΟΛΗ ΕΙΝΑΙ ΠΟΛΥ ΜΕΓΑΛΗ ΓΙΑ ΜΙΑ ΓΡΑΜΜΗ IRC ΚΑΙ ΔΕΝ ΣΤΑΛΘΗΚΕ";

}  // namespace app
