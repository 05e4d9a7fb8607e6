#include "DialogBox.h"

#include "ActionTable.h"
#include "BaseEngine.h"
#include "ChangedRegion.h"
#include "DataFolder.h"
#include "FastBlit.h"
#include "GameConfig.h"

namespace {
const Uint32 textColour = config::panel::textColour;

// The frame is a darker shade of the panel's colour.
Uint32 frameColourFor(Uint32 colour) {
    return colour == config::panel::crashedColour ? 0x790D0D : colour - 0x131C22;
}
} // namespace

DialogBox::DialogBox(BaseEngine* engine, int width, int height, Uint32 colour)
    : DisplayableObject(engine) {
    currentScreenX = previousScreenX = (engine->getWidth() - width) / 2;
    currentScreenY = previousScreenY = (engine->getHeight() - height) / 2;
    drawWidth = width;
    drawHeight = height;
    visible = true;
    // The box never moves, so its own rectangle is right even before the
    // first update (a list rebuilt mid-walk can draw it un-updated).
    updateRect = {currentScreenX, currentScreenY, width, height};

    SDL_Surface* screen = engine->getScreen();
    if (!screen)
        return;
    const SDL_PixelFormat* format = screen->format;
    panel = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format->BitsPerPixel, format->Rmask,
                                 format->Gmask, format->Bmask, format->Amask);
    if (!panel)
        return;
    SDL_FillRect(panel, nullptr, frameColourFor(colour));
    engine->fillRectangle(10, 10, width - 10, height - 10, colour, panel);
    SDL_SetAlpha(panel, SDL_SRCALPHA, 140);
}

DialogBox::~DialogBox() {
    if (panel)
        SDL_FreeSurface(panel);
}

void DialogBox::update(int /*elapsed*/) {
    markRedrawArea();
}

bool DialogBox::reportChanges(ChangedRegion& region) {
    if (!panel || !labels.hasDrawn())
        return false;
    labels.dryRun([&] { draw(); });
    if (labels.changed()) {
        SDL_Rect at;
        getUpdateRect(&at);
        region.add(at);
    }
    return true;
}

// Every panel draws its box first, then its labels.
void DialogBox::draw() {
    if (labels.inDryRun())
        return;
    labels.drawing();
    if (!panel)
        return;
    SDL_Rect at;
    getUpdateRect(&at);
    engine->drawInChangedParts(at, [&] {
        SDL_Rect to = at;
        fastBlit(panel, nullptr, engine->getScreen(), &to);
    });
}

void DialogBox::drawLabel(int x, int y, const char* text, int pointSize) {
    labels.note({x, y, pointSize, text ? text : ""});
    if (labels.inDryRun())
        return;
    // The labels lie in the panel's rows (a title may be wider than it).
    SDL_Rect at;
    getUpdateRect(&at);
    at.x = 0;
    at.w = static_cast<Uint16>(engine->getWidth());
    engine->drawInChangedParts(at, [&] {
        engine->drawText(
            x, y, text, textColour,
            engine->getFonts().getFont(DataFolder::file(config::files::font).c_str(), pointSize));
    });
}

int DialogBox::textWidth(const char* label, int pointSize) {
    // The game measures with its own font; a plain engine has none.
    return text ? text->measureTextWidth(label, pointSize) : 0;
}

std::string DialogBox::keyLabel(Action action) const {
    return text ? text->keyLabel(action) : ActionTable::defaultLabel(action);
}

int DialogBox::centredX(const char* text, int pointSize) {
    const int w = textWidth(text, pointSize);
    return currentScreenX + (drawWidth - w) / 2;
}

int DialogBox::rightX(const char* text, int pointSize) {
    const int w = textWidth(text, pointSize);
    return currentScreenX + drawWidth - w - 30;
}
