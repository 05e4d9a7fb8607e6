/*
 * Keeps what differs between game states as constant data, one row a state, and hands out a single
 * row or all of them. A state's number is used directly as its row's index, so the compile-time
 * check on the order is what makes the lookup right.
 */
#include "StateTable.h"

#include <iterator>

#include "GameFlow.h"

namespace {
using L = Listed;
using P = Panel;
using S = SoundBed;
using E = Extras;
// The two flags after the panel are scrolls and steers, the one after the sound is keepsRecord:
// Paused neither scrolls nor steers, but keeps the record.
constexpr StateRow table[] = {
    {GameState::Menu, "Menu", L::Nothing, P::Main, true, false, S::Menu, false, E::None,
     &GameFlow::onMenuAction},
    {GameState::Playing, "Playing", L::SubmarineAndFlare, P::None, true, true, S::Run, false,
     E::RunAids, &GameFlow::onPlayingAction},
    {GameState::GameOver, "GameOver", L::Submarine, P::Crashed, false, false, S::GameOver, true,
     E::RunEnd, &GameFlow::onGameOverAction},
    {GameState::Paused, "Paused", L::Submarine, P::Paused, false, false, S::Paused, true,
     E::PauseExits, &GameFlow::onPausedAction},
    {GameState::Help, "Help", L::Nothing, P::Help, true, false, S::Blip, false, E::HelpTips,
     &GameFlow::onHelpAction},
    {GameState::Keys, "Keys", L::Nothing, P::Keys, true, false, S::Blip, false, E::None,
     &GameFlow::onKeysAction},
    {GameState::Records, "Records", L::Nothing, P::Records, true, false, S::Blip, false, E::None,
     &GameFlow::onRecordsAction},
    {GameState::Settings, "Settings", L::Nothing, P::Settings, true, false, S::Blip, false, E::None,
     &GameFlow::onSettingsAction},
};

// The size is compared first, so a forgotten row fails too. With Help and Keys swapped, index 4
// would hold state 5 and the build would stop.
constexpr bool inOrder() {
    if (std::size(table) != static_cast<std::size_t>(gameStateCount))
        return false;
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (static_cast<std::size_t>(table[i].state) != i)
            return false;
    return true;
}
static_assert(inOrder(), "one row a state, in the order of GameState");
} // namespace

const StateRow& StateTable::row(GameState state) {
    return table[static_cast<int>(state)];
}

std::span<const StateRow> StateTable::rows() {
    return table;
}
