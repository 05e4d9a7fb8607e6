#include <ctime>

#include "MyProjectMain.h"
#include "Random.h"

int main(int, char**) {
    MyProjectMain game;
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
