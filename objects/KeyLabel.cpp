/*
 * Turns key codes into text in two forms and back again. name() gives the form for storage, and
 * parse() inverts it by trying name() on each code, so the two cannot drift apart. of() builds the
 * form shown to players, falling back on name() and then on the code's digits, and spelled() turns
 * such digits into F1 to F15.
 */
#include "KeyLabel.h"

#include <SDL.h>

#include <cctype>

namespace {
// The named keys besides letters, digits and punctuation, with SDL 1.2's
// names for them (SDL_GetKeyName), so the file reads as SDL tools write it.
struct Named {
    int key;
    const char* name;
};
const Named named[] = {
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},
    {SDLK_RETURN, "return"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_SPACE, "space"},
    {SDLK_DELETE, "delete"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},
    {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},
    {SDLK_PAGEDOWN, "page down"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},
    {SDLK_KP_ENTER, "enter"},
};

bool printable(int key) {
    return key > SDLK_SPACE && key < SDLK_DELETE && !(key >= 'A' && key <= 'Z');
}
} // namespace

std::string KeyLabel::of(int key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9)
        return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
    switch (key) {
    case SDLK_ESCAPE:
        return "Escape";
    case SDLK_SPACE:
        return "Space";
    case SDLK_UP:
        return "UP";
    case SDLK_DOWN:
        return "DOWN";
    case SDLK_LEFT:
        return "LEFT";
    case SDLK_RIGHT:
        return "RIGHT";
    default:
        break;
    }
    // F1 and the like stay digits; other named keys are shown by name.
    const bool function = key >= SDLK_F1 && key <= SDLK_F15;
    // Punctuation is also left empty here and so ends as digits: the comma key, code 44, is shown
    // as 44.
    std::string shown = printable(key) || function ? std::string() : name(key);
    if (shown.empty())
        return std::to_string(key);
    shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown;
}

std::string KeyLabel::spelled(const std::string& label) {
    // The limit of three digits also keeps stoi within range. The label 292 becomes F11, as 292 -
    // 282 + 1 is 11, while the digit key's label 5 lies below SDLK_F1 and stays 5.
    if (label.empty() || label.size() > 3 ||
        label.find_first_not_of("0123456789") != std::string::npos)
        return label;
    const int key = std::stoi(label);
    if (key < SDLK_F1 || key > SDLK_F15)
        return label;
    std::string spelledOut = "F";
    spelledOut += std::to_string(key - SDLK_F1 + 1);
    return spelledOut;
}

std::string KeyLabel::name(int key) {
    if (printable(key) || (key >= SDLK_a && key <= SDLK_z))
        return std::string(1, static_cast<char>(key));
    if (key >= SDLK_F1 && key <= SDLK_F15)
        return "f" + std::to_string(key - SDLK_F1 + 1);
    for (const Named& n : named)
        if (n.key == key)
            return n.name;
    return std::string();
}

int KeyLabel::parse(const std::string& text) {
    // Empty names are skipped, so empty text gives -1 instead of the first unnamed key. The match
    // is case-sensitive.
    for (int key = SDLK_FIRST; key < SDLK_LAST; ++key) {
        const std::string known = name(key);
        if (!known.empty() && known == text)
            return key;
    }
    return -1;
}
