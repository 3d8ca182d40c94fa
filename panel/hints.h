// The hint bar's texts: one Greek line per command button, the icon, and the
// single space that blanks the bar over the bare window.
#pragma once

#include <array>
#include <string_view>

namespace panel {

struct Hint {
    std::string_view handler;  // the mouse-move handler that shows it
    std::u16string_view text;
};

extern const std::array<Hint, 24> kHints;

// The text a handler shows; empty when there is no such handler.
std::u16string_view hintFor(std::string_view handler);

// The missing-client and typing messages, Greek.
inline constexpr std::u16string_view kMsgStartClientFirst = u"ΠΡΕΠΕΙ ΠΡΩΤΑ ΝΑ ΞΕΚΙΝΗΣΕΤΕ ΤΟ mIRC";
inline constexpr std::u16string_view kMsgNotActivated = u"ΤΟ ΠΑΡΑΘΥΡΟ ΤΟΥ mIRC ΔΕΝ ΕΝΕΡΓΟΠΟΙΗΘΗΚΕ";
inline constexpr std::u16string_view kMsgFocusLost = u"Η ΠΛΗΚΤΡΟΛΟΓΗΣΗ ΣΤΑΜΑΤΗΣΕ: ΤΟ mIRC ΕΧΑΣΕ ΤΗΝ ΕΣΤΙΑΣΗ";

}  // namespace panel
