/*
 * Hands over a run file's passes one by one; a pass without steering leaves the last steering in
 * force.
 */
#include "RunPlayback.h"

RunPlayback::RunPlayback(RunFile file)
    : run(std::move(file)), reader(std::make_unique<RunTapeReader>(run.body)) {}

bool RunPlayback::next(RunTapeReader::Pass& pass) {
    if (done || !reader->next(pass)) {
        done = true;
        return false;
    }
    if (pass.steer) {
        current.x = pass.steerX;
        current.y = pass.steerY;
    }
    return true;
}
