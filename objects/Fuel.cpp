/*
 * Builds a fuel can as a pickup item that fills the tank.
 */
#include "Fuel.h"

#include "GameConfig.h"
#include "IRunEffects.h"

Image Fuel::image;

Fuel::Fuel(BaseEngine* engine, int x, int y)
    : PickupItem(engine, ObjectKind::Fuel, x, y, image, config::files::fuel) {}

void Fuel::collect(IRunEffects& run) {
    run.fillTank();
}
