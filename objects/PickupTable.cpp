/*
 * Keeps one modifiable table of pickups, built on the first call to rows() and shared by later
 * callers.
 */
#include "PickupTable.h"

#include "Coin.h"
#include "Fuel.h"
#include "GameConfig.h"

std::vector<PickupTable::Row>& PickupTable::rows() {
    static std::vector<Row> table = {
        {config::files::coin, &Coin::image, &make<Coin>, 0},
        {config::files::fuel, &Fuel::image, &make<Fuel>, 0},
    };
    return table;
}
