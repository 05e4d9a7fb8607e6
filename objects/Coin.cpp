/*
 * Builds a coin as a pickup item and scores one point on collection.
 */
#include "Coin.h"

#include "GameConfig.h"
#include "IRunEffects.h"

Image Coin::image;

Coin::Coin(BaseEngine* engine, int x, int y)
    : PickupItem(engine, ObjectKind::Coin, x, y, image, config::files::coin) {}

void Coin::collect(IRunEffects& run) {
    run.scorePoints(1);
}
