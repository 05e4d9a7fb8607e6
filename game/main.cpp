#include <cstring>
#include <ctime>

#include "MyProjectMain.h"
#include "Random.h"

int main(int argc, char** argv) {
    MyProjectMain game;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--mute") == 0)
            game.muteThisRun = true;
    Random::seed(static_cast<unsigned>(std::time(nullptr)));
    int code = game.start("Fathomdrift", 1100, 750, "../resources/NotoSans-Regular.ttf", 20);
    if (code == 0) {
        // A missing class picture: start-up ends in order without running.
        if (game.setupFailed)
            code = 3;
        else
            code = game.run();
    }
    game.shutDown();
    return code;
}
