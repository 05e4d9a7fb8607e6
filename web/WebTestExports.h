#pragma once

class MyProjectMain;

// What the page's tests read of the game, without changing it, through the
// page's exports (fd_state, fd_highscore, the submarine's place, the
// distance): each gives -1 while no game runs.
class WebTestExports {
  public:
    // The game the exports read from now on; none while none runs.
    static void follow(MyProjectMain* game);
    // A pass ran (fd_passes counts them).
    static void countPass();
};
