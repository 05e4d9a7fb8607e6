/*
 * Chooses at most one prompt per pass from the situation and the prompts not yet retired. In step,
 * the player's deeds retire prompts first, then the shown prompt is kept while its hold lasts, and
 * otherwise the first wanted one by urgency takes over. Retired flags outlast a run, and learnt
 * and learn carry them as bits. Nothing is shown by step until beginRun has been called.
 */
#include "PromptCoach.h"

namespace {
int indexOf(PromptCoach::Prompt prompt) {
    // None would give -1, so isRetired tests for it before indexing.
    return static_cast<int>(prompt) - 1;
}
// The more urgent first.
constexpr PromptCoach::Prompt byUrgency[] = {PromptCoach::Prompt::Torpedo,
                                             PromptCoach::Prompt::Mines, PromptCoach::Prompt::Fuel,
                                             PromptCoach::Prompt::Steer};
} // namespace

void PromptCoach::beginRun(bool on) {
    active = on;
    running = true;
    // Steering comes first, before anything else can matter.
    shown = active && !isRetired(Prompt::Steer) ? Prompt::Steer : Prompt::None;
    shownFor = 0;
}

bool PromptCoach::isRetired(Prompt prompt) const {
    return prompt == Prompt::None || retired[indexOf(prompt)];
}

bool PromptCoach::allRetired() const {
    for (bool done : retired)
        if (!done)
            return false;
    return true;
}

int PromptCoach::learnt() const {
    int bits = 0;
    for (int i = 0; i < promptCount; ++i)
        if (retired[i])
            bits |= 1 << i;
    return bits;
}

// Only adds: a zero bit leaves its flag alone. Bits 5 retires Steer and Torpedo.
void PromptCoach::learn(int bits) {
    for (int i = 0; i < promptCount; ++i)
        if (bits & (1 << i))
            retired[i] = true;
}

void PromptCoach::retireAll() {
    retired.fill(true);
    shown = Prompt::None;
}

bool PromptCoach::wanted(Prompt prompt, const Situation& now) const {
    if (isRetired(prompt))
        return false;
    switch (prompt) {
    case Prompt::Steer:
        // Wanted until retired, so it must stay last in byUrgency or it would hide those after it.
        return true;
    case Prompt::Torpedo:
        return now.torpedoBehind;
    case Prompt::Mines:
        return now.risingMineAhead;
    case Prompt::Fuel:
        return now.fuel < fuelWorthTelling;
    case Prompt::None:
        break;
    }
    return false;
}

PromptCoach::Prompt PromptCoach::step(int elapsed, const Situation& now, const Deeds& done) {
    // What the player did retires its prompt, shown or not.
    if (done.steered)
        retired[indexOf(Prompt::Steer)] = true;
    if (done.flareReleased)
        retired[indexOf(Prompt::Torpedo)] = true;
    if (done.fuelTaken)
        retired[indexOf(Prompt::Fuel)] = true;
    if (done.minePassed)
        retired[indexOf(Prompt::Mines)] = true;
    // Comes after the deeds, so they count even with prompts off.
    if (!active || !running) {
        shown = Prompt::None;
        return shown;
    }
    shownFor += elapsed;
    // Steer shown for 1000 ms holds off a torpedo until 1500, but a prompt no longer wanted gives
    // way at once.
    const bool holding = shown != Prompt::None && wanted(shown, now) && shownFor < holdMs;
    if (holding)
        return shown;
    Prompt next = Prompt::None;
    for (Prompt prompt : byUrgency)
        if (wanted(prompt, now)) {
            next = prompt;
            break;
        }
    // If the same prompt wins again its time runs on, so a more urgent one can replace it on the
    // next pass.
    if (next != shown) {
        shown = next;
        shownFor = 0;
    }
    return shown;
}
