#include "MainLoop.h"

#include "LoopPacer.h"

Uint32 (*MainLoop::tickSource)() = SDL_GetTicks;

void MainLoop::setTickSource(Uint32 (*source)()) {
    tickSource = source ? source : SDL_GetTicks;
}

Uint32 MainLoop::ticks() {
    return tickSource();
}

MainLoop::MainLoop()
    : pacer(std::make_unique<LoopPacer>(LoopPacer::defaultRate, &MainLoop::ticks)) {}

MainLoop::~MainLoop() = default;

void MainLoop::waitForPass() {
    // Sleeps until the pass is due: a still menu costs next to nothing.
    pacer->waitForPass();
}

void MainLoop::beginPass() {
    currentTime = static_cast<int>(tickSource());
}

bool MainLoop::stepDue() {
    // Tick differences taken modulo 2^32, so the steps go on through the
    // sign change and the wrap of the tick count. A step due more than 10 ms
    // ahead was never scheduled (or is stale): it is due now.
    const Uint32 now = static_cast<Uint32>(currentTime);
    const Uint32 due = static_cast<Uint32>(nextStepTime);
    if (static_cast<int>(now - due) >= 0 || static_cast<int>(due - now) > 10) {
        nextStepTime = static_cast<int>(now + 10);
        return true;
    }
    return false;
}
