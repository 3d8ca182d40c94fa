// The messages the main window shows, in Greek.
#pragma once

#include <string_view>

#include "driver/client.h"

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
// Enter went to another window than the client's input line, or the client
// did not take the line: it was removed from the input line, not sent.
inline constexpr std::u16string_view kMsgEnterNotTaken = u"ΤΟ ENTER ΔΕΝ ΕΦΤΑΣΕ ΣΤΟ mIRC ΚΑΙ Η ΕΝΤΟΛΗ ΔΕΝ ΣΤΑΛΘΗΚΕ";
// An old ANSI client cannot take some of the line's characters (its code
// page has no byte for them): nothing was typed.
inline constexpr std::u16string_view kMsgNotInCodePage =
    u"ΑΥΤΟ ΤΟ mIRC ΔΕΝ ΔΕΧΕΤΑΙ ΚΑΠΟΙΟΥΣ ΧΑΡΑΚΤΗΡΕΣ ΤΗΣ ΕΝΤΟΛΗΣ ΚΑΙ Η ΕΝΤΟΛΗ ΔΕΝ ΣΤΑΛΘΗΚΕ";
// The command line is longer than one IRC line takes: nothing was typed.
inline constexpr std::u16string_view kMsgTooLong = u"Η ΕΝΤΟΛΗ ΕΙΝΑΙ ΠΟΛΥ ΜΕΓΑΛΗ ΓΙΑ ΜΙΑ ΓΡΑΜΜΗ IRC ΚΑΙ ΔΕΝ ΣΤΑΛΘΗΚΕ";

// What the user is told when a line was not entered; empty when it was and
// the program ends. Every result has its case (a new one that has none does
// not compile).
std::u16string_view messageFor(qv::TypeResult result);

}  // namespace app
