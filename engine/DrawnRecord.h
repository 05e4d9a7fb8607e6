#pragma once
#include <vector>

// What an object draws in a pass, as a list of items (its blits, its
// labels): noted by a dry run of its draw before the pass draws, or,
// without one, as it draws; so that the next pass can tell whether its
// picture changed since.
template <class Item> class DrawnRecord {
  public:
    // Runs draw with nothing drawn, noting what it would draw.
    template <class F> void dryRun(F&& draw) {
        now.clear();
        dry = true;
        draw();
        dry = false;
        ranDry = true;
    }
    bool inDryRun() const { return dry; }
    // At the start of each real draw: what it is about to draw becomes what
    // it drew (noted by the dry run, or as it goes).
    void drawing() {
        if (ranDry)
            last.swap(now);
        else
            last.clear();
        noting = !ranDry;
        ranDry = false;
        known = true;
    }
    // Each item, as it is drawn or would be.
    void note(const Item& item) {
        if (dry)
            now.push_back(item);
        else if (noting)
            last.push_back(item);
    }
    // Whether there was a draw to compare with.
    bool hasDrawn() const { return known; }
    // After a dry run: whether it would draw other items than last time.
    bool changed() const { return now != last; }
    const std::vector<Item>& drawn() const { return last; }
    const std::vector<Item>& wouldDraw() const { return now; }

  private:
    std::vector<Item> now, last;
    bool dry = false, ranDry = false, noting = false, known = false;
};
