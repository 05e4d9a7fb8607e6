#pragma once

class MyProjectMain;

// The game's own words for the page's script: the names of its states and
// actions (the tables'), and the label of the key each action is bound to,
// so the page follows the game's numbers and the player's bindings.
class WebWords {
  public:
    // The game whose bindings the labels follow; none while none runs.
    static void follow(MyProjectMain* game);
};
