#pragma once
#include <SDL.h>

#include "ActionTable.h"

// Every tuning value and file name of the game, in one place. Values that
// follow from others are computed from them, so changing one moves the rest.
namespace config {

// The window, its caption and the engine's object list.
namespace window {
inline constexpr const char* caption = "Fathomdrift";
inline constexpr int width = 1100;
inline constexpr int height = 750;
// Room in the engine's list, the closing null included.
inline constexpr int maxObjects = 50;
} // namespace window

// File names only: the data-folder lookup supplies their folder.
namespace files {
inline constexpr const char* font = "NotoSans-Regular.ttf";
inline constexpr const char* record = "highscore.log";
// Kept beside the record.
inline constexpr const char* settings = "settings.ini";
inline constexpr const char* soundFolder = "sounds/";
// The folder name in the player's home and in shared install places.
inline constexpr const char* programFolder = "fathomdrift";
inline constexpr const char* sun = "sun.png";
inline constexpr const char* submarine = "sub.png";
inline constexpr const char* torpedo = "torpedo.png";
inline constexpr const char* shark = "shark.png";
inline constexpr const char* coin = "coin.png";
inline constexpr const char* fuel = "fuel-can.png";
inline constexpr const char* mine = "mine.png";
inline constexpr const char* chain = "chain.png";
inline constexpr const char* lights = "lights-red.png";
inline constexpr const char* flare = "flare.png";
inline constexpr const char* explosion = "explosion.png";
inline constexpr const char* waves = "waves.png";
} // namespace files

// Text sizes in points.
namespace fontSize {
inline constexpr int normal = 20; // the engine's default font
inline constexpr int title = 50;
inline constexpr int label = 18;
inline constexpr int body = 16;
} // namespace fontSize

// The keys the game answers to by default, as Action.h declares them.
namespace keys {
constexpr int defaultOf(Action action) {
    return ActionTable::row(action).defaultKey;
}
inline constexpr int quit = defaultOf(Action::Quit);
inline constexpr int play = defaultOf(Action::Play); // also pause and resume
inline constexpr int help = defaultOf(Action::Help);
inline constexpr int menu = defaultOf(Action::Menu);
inline constexpr int restart = defaultOf(Action::Restart);
inline constexpr int flare = defaultOf(Action::Flare);
inline constexpr int sound = defaultOf(Action::Sound);
inline constexpr int up = defaultOf(Action::Up);
inline constexpr int down = defaultOf(Action::Down);
inline constexpr int right = defaultOf(Action::Right);
inline constexpr int left = defaultOf(Action::Left);
inline constexpr int keysPanel = defaultOf(Action::Keys);
inline constexpr int fullscreen = defaultOf(Action::Fullscreen);
} // namespace keys

// Game pads: how far a stick must lean (of its full travel) before it steers.
namespace pad {
inline constexpr double deadZone = 0.2;
} // namespace pad

// Speeds in pixels per second (accelerations in pixels per second squared).
namespace speed {
inline constexpr double nearTerrain = 70.0;
inline constexpr double farTerrain = 20.0;
inline constexpr double waves = 80.0;
// Items and mines lie on the near sea floor and move with it.
inline constexpr double itemDrift = nearTerrain;
inline constexpr double shark = 30.0;
inline constexpr double torpedo = 50.0;
inline constexpr double torpedoSteer = 40.0;
inline constexpr double flareRest = 50.0;
// A flare's drift speeds up until it moves with the near sea floor.
inline constexpr double flareFull = nearTerrain;
inline constexpr double flareSpeedUp = 20.0;
inline constexpr double flareSink = 20.0;
inline constexpr double mineRise = 10.0;
inline constexpr double chainSink = 120.0;
inline constexpr double submarineMaxX = 70.0;
inline constexpr double submarineMaxY = 50.0;
inline constexpr double submarineAcceleration = 140.0;
} // namespace speed

// The two sea-floor layers.
namespace terrain {
inline constexpr int pointSpacing = 10;
inline constexpr int nearHeight = 400;
inline constexpr int farHeight = 600;
inline constexpr Uint32 nearColour = 0xFF28485D;
inline constexpr Uint32 farColour = 0xFF2E6D94;
inline constexpr double startOffset = -10.0;
inline constexpr double roughness = 60.0;
inline constexpr double roughnessDecay = 0.77;

constexpr int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}
// A chunk spans the window's points, rounded up to a power of two.
inline constexpr int chunkSegments = powerOfTwoAtLeast(window::width / pointSpacing);
inline constexpr int chunkWidth = (chunkSegments - 1) * pointSpacing;
inline constexpr double chunkWidthD = chunkWidth;
// The near layer's top row on screen: where its chunk surfaces collide.
inline constexpr int groundTop = window::height - nearHeight;
// A run starts one step before the near layer's next chunk, so the first
// items come after a few pixels of scrolling.
inline constexpr double runStartOffset = -(chunkWidthD - pointSpacing);
} // namespace terrain

// The submarine and its fuel.
namespace submarine {
inline constexpr int startX = 100;
inline constexpr int startY = 250;
inline constexpr double fullTank = 100.0;
// A run ends out of fuel at this level or below.
inline constexpr double emptyTank = 1.0;
// Fuel burnt per 100 ms.
inline constexpr double burnPerTenth = 0.2;
// Keeps it below the wave band.
inline constexpr double surfaceLimit = 125.0;
} // namespace submarine

// Scoring and the run's clock.
namespace run {
// Metres per pixel-speed product and second of the distance formula.
inline constexpr double distanceFactor = 0.00276190476;
// One point per this many metres.
inline constexpr int milestoneMetres = 100;
// A longer gap between two passes is a stall (a stopped process, a machine
// asleep), not play. Ordinary passes stay far below it, even slow ones
// under a sanitizer or a loaded machine (a few hundred ms at most).
inline constexpr Uint32 longestPlayedGap = 1000;
// Minutes and seconds of a play time.
inline constexpr const char* timeFormat = "%02.0f:%02.0f";
inline constexpr const char* crashedTitle = "CRASHED";
inline constexpr const char* outOfFuelTitle = "OUT OF FUEL";
} // namespace run

// What the sound follows: the fuel warning and the torpedo's pings.
namespace sound {
inline constexpr double fuelLow = 20.0;
// Milliseconds between pings per pixel between torpedo and target, and their bounds.
inline constexpr double pingPerPixel = 2.5;
inline constexpr int fastestPing = 160;
inline constexpr int slowestPing = 1500;
// While the torpedo chases a flare its pings keep this slow pace.
inline constexpr int decoyPing = 1500;
// After the crash or the engine's last cough, the game-over phrase; after
// that phrase, the menu's loop again (milliseconds of real time).
inline constexpr int phraseAfterCrash = 1500;
inline constexpr int phraseAfterOutOfFuel = 2000;
inline constexpr int bedAfterPhrase = 1700;
} // namespace sound

// The pixel tests look at every second column and row.
namespace collision {
inline constexpr int pixelStep = 2;
} // namespace collision

// Where the manager lays out a batch of items along the near layer's next
// chunk (x values on screen while that chunk starts at chunkWidth).
namespace spawn {
inline constexpr int capacity = 50;
// Each slot starts one point spacing left of its chunk point.
inline constexpr int firstX = terrain::chunkWidth - terrain::pointSpacing;
inline constexpr int slotWidth = 40;
inline constexpr int pointStep = 5;
inline constexpr int stepX = pointStep * terrain::pointSpacing;
inline constexpr int mineEvery = 40;
inline constexpr int coinEvery = 15;
// After a mine the layout skips ahead this many points more.
inline constexpr int mineSkip = 10;
inline constexpr int mineSkipX = mineSkip * terrain::pointSpacing;
// An item's right edge must stay left of this.
inline constexpr int rightEdge = 2410;
inline constexpr int mineWidth = 130;
inline constexpr int coinWidth = 60;
// Items keep this far above the highest ground nearby, by point index.
inline constexpr int groundReachBefore = 6;
inline constexpr int groundReachAfter = 5;
inline constexpr int depthRange = 120;
inline constexpr int mineTop = 110;
inline constexpr int coinTop = 130;
inline constexpr int fuelCans = 2;
inline constexpr double navalMineChance = 0.6;
inline constexpr double fuelChance = 0.2;
// A fuel can's top keeps this far from its coin's.
inline constexpr int canGap = 60;
// A pickup laid beside a coin sits this far right of it.
inline constexpr int besideCoinX = 70;
} // namespace spawn

// The torpedo: enters off the left edge and is replaced past the right one.
namespace torpedo {
inline constexpr int startX = -100;
inline constexpr int startRange = 300;
inline constexpr int limitX = 1150;
// Half-width of the band around the target's centre line in which it holds its depth.
inline constexpr double deadBand = 0.1;
} // namespace torpedo

// The flare's burning and its picture strip.
namespace flare {
inline constexpr int burnStart = 3000;
inline constexpr int burnOut = 3900;
inline constexpr int frameTime = 100;
// One frame of the picture strip.
inline constexpr int frameWidth = 26;
inline constexpr int drawSize = 28;
} // namespace flare

// The mines: picture layout, lights, explosion and rising.
namespace mine {
// The mine's body sits this far into the explosion-sized frame.
inline constexpr int bodyOffset = 18;
inline constexpr int chainX = 59;
inline constexpr int chainTop = 97;
inline constexpr int risingChainTop = 98;
inline constexpr int lightsFrameWidth = 15;
inline constexpr int lightsFrameHeight = 14;
inline constexpr int lightsFrameTime = 100;
inline constexpr int explosionFrameSize = 128;
inline constexpr int explosionFrameTime = 25;
inline constexpr int explosionEnd = 950;
// A rising mine starts once it is in the window and stops at this row.
inline constexpr int riseStartX = window::width;
inline constexpr int riseStopY = 130;
} // namespace mine

// The sharks in the background.
namespace shark {
inline constexpr int firstX = 1150;
inline constexpr int secondX = 400;
inline constexpr double reentryX = firstX;
inline constexpr int depthTop = 120;
inline constexpr int depthRange = 200;
inline constexpr int respawnX = -400;
inline constexpr int respawnRange = 200;
} // namespace shark

// The sky, the sea and the wave band between them.
namespace scenery {
inline constexpr int skyHeight = 120;
inline constexpr Uint32 skyColour = 0x3990C6;
inline constexpr Uint32 seaColour = 0x2F76A2;
inline constexpr int waveTile = 202;
inline constexpr int waveTop = 100;
inline constexpr int waveHeight = 20;
} // namespace scenery

// The dialog panels and the status bar.
namespace panel {
inline constexpr int width = 550;
inline constexpr int height = 300;
inline constexpr int helpWidth = 650;
inline constexpr int helpHeight = 420;
// The keys and settings panels: room for a line an action or setting.
inline constexpr int settingsHeight = 480;
inline constexpr Uint32 colour = 0x21323C;
inline constexpr Uint32 crashedColour = 0xBC0D0D;
inline constexpr Uint32 textColour = 0xFFFFFF;
inline constexpr int statusBarHeight = 40;
inline constexpr int statusBarAlpha = 189;
} // namespace panel

} // namespace config
