#include "KeyLabel.h"

#include <SDL.h>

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
        return std::to_string(key);
    }
}
