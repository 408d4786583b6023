/*
 * Turns a GDK key value into the virtual key code that a key event carries, by looking it up in
 * fixed tables.
 */
#include <gdk/gdkkeysyms.h>

#include <array>
#include <utility>

#include "movie/MovieViewWidgets.h"

namespace platform::movie {

unsigned short virtualKeyCode(guint keyval) {
    static constexpr std::array<std::pair<guint, unsigned short>, 19> kSpecial{{
        {GDK_KEY_Escape, 53},  {GDK_KEY_Return, 36},   {GDK_KEY_KP_Enter, 76},
        {GDK_KEY_Tab, 48},     {GDK_KEY_space, 49},    {GDK_KEY_BackSpace, 51},
        {GDK_KEY_Delete, 117}, {GDK_KEY_Left, 123},    {GDK_KEY_Right, 124},
        {GDK_KEY_Down, 125},   {GDK_KEY_Up, 126},      {GDK_KEY_Home, 115},
        {GDK_KEY_End, 119},    {GDK_KEY_Page_Up, 116}, {GDK_KEY_Page_Down, 121},
        {GDK_KEY_F1, 122},     {GDK_KEY_F2, 120},      {GDK_KEY_F3, 99},
        {GDK_KEY_F4, 118},
    }};
    // Letters and digits by their place on the US layout.
    static constexpr std::array<unsigned short, 26> kLetters{0,  11, 8,  2,  14, 3,  5,  4,  34,
                                                             38, 40, 37, 46, 45, 31, 35, 12, 15,
                                                             1,  17, 32, 9,  13, 7,  16, 6};
    // Indexed by the digit itself, so 0 comes first: the 5 key gives kDigits[5], 23.
    static constexpr std::array<unsigned short, 10> kDigits{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

    // Case is folded first, so Shift or Caps Lock gives the same code: Q becomes q, index 16, code
    // 12.
    guint lower = gdk_keyval_to_lower(keyval);
    if (lower >= GDK_KEY_a && lower <= GDK_KEY_z) return kLetters[lower - GDK_KEY_a];
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return kDigits[keyval - GDK_KEY_0];
    for (auto [value, code] : kSpecial) {
        if (value == keyval) return code;
    }
    // Keypad digits and shifted symbols such as ! end here too, as their key values lie outside
    // the ranges above.
    return kKeyCodeUnknown;
}

}  // namespace platform::movie
