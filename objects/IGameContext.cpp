/*
 * Recovers the game from an engine pointer by a checked run-time cast; a null engine gives null.
 */
#include "IGameContext.h"

#include "BaseEngine.h"

IGameContext* IGameContext::of(BaseEngine* engine) {
    return dynamic_cast<IGameContext*>(engine);
}
