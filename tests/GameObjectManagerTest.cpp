// The game object manager: batch layout along the near sea floor, its use of
// the random sequence, the torpedo in play, and handing what it gives up to
// the engine, which deletes it only once its list no longer holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Coin.h"
#include "Fuel.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "NavalMine.h"
#include "Random.h"
#include "RisingMine.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "WorldProbe.h"

namespace {

// An item that reports its own deletion.
class CountingItem : public GameObject {
  public:
    // The counter belongs to the test and must outlive the item, because the destructor writes
    // through this pointer.
    CountingItem(BaseEngine* engine, int* deletions) : GameObject(engine), deletions(deletions) {
        kind = ObjectKind::Coin;
    }
    // Counting here lets a test tell an item that was only given up from one that has really been
    // deleted.
    ~CountingItem() override { ++*deletions; }
    SDL_Surface* getImageSurface() const override { return nullptr; }
    int* deletions;
};

// The slots of a batch along a 130-point chunk: chunk index and left edge of
// the x range.
struct Slot {
    // Position in the chunk's row of ground points, used with topNear() to find the depth range of
    // the slot.
    int index;
    // Follows from the index at ten pixels a point: 1250 + 10 * index, so index 16 gives 1410 and
    // index 121 gives 2460. An item lands in the 40 pixels from here on.
    int xLo;
};
// Read together with the coin slots by rising x, these give the order mine, coin, coin, mine,
// coin, coin, mine, coin that the batch test expects.
const Slot mineSlots[] = {{1, 1260}, {41, 1660}, {81, 2060}};
const Slot coinSlots[] = {{16, 1410}, {31, 1560}, {61, 1860}, {76, 2010}, {106, 2310}};
// Lies beyond the last coin slot, whose range ends before 2350, so an x of 2460 or more can only
// mean a can from this slot.
const Slot fuelOnlySlot = {121, 2460};

class GameObjectManagerTest : public ::testing::Test {
  protected:
    // One session serves the whole suite, so state, terrain and random sequence carry over from
    // test to test unless a test or SetUp() sets them again.
    static void SetUpTestSuite() { session = new GameSession(11); }
    static void TearDownTestSuite() {
        delete session;
        session = nullptr;
    }
    // Brings the shared game back to the menu and rebuilds its list, which also empties the
    // retired objects; tests that count retired objects rely on starting from none.
    void SetUp() override {
        ASSERT_EQ(0, session->startResult);
        inside(game()).flow.setState(GameState::Menu);
        rebuild();
    }

    // What the managers gave up, held by the game's engine.
    static std::vector<std::unique_ptr<DisplayableObject>>& retired() {
        // Returned by reference, so a test sees the live container and its size changes as
        // managers hand objects over.
        return inside(game()).retired;
    }
    // The game's next rebuild: the list replaced with what it lists now.
    static void rebuild() { inside(game()).list.replace(game().getObjects()); }

    static MyProjectMain& game() { return session->game; }
    static Terrain& ground() { return *inside(game()).scene.nearTerrain(); }

    // Highest ground (smallest row) within the six points around chunk index i.
    static int topNear(int i) {
        // These are the heights of the chunk still to come, the ones a batch is laid out on, not
        // those of the chunk on screen.
        const std::vector<double>& p = inside(ground()).nextPointY;
        int top = 750;
        // Looks at twelve points, i - 6 to i + 5, and skips those outside the chunk: for index 1
        // that leaves 0 to 6. Rows are cut to whole numbers as they are taken, so a point at 431.7
        // counts as 431.
        for (int j = i - 6; j <= i + 5; ++j)
            if (j >= 0 && j < inside(ground()).pointCount && p[j] < top)
                top = static_cast<int>(p[j]);
        return top;
    }
    // A fresh random profile for the near layer's next chunk.
    static void newGround(unsigned seed) {
        // Seeding comes first so that one seed fixes the ground, and also the draws of a batch
        // spawned straight after it.
        Random::seed(seed);
        // Overwrites the shared terrain's next heights in place; the new ground stays for later
        // tests until something replaces it.
        ground().generateProfile(inside(ground()).nextPointY.data(), inside(ground()).nextTop, 0.0,
                                 0.0);
    }
    // Covers both classes of mine, which share one kind; only a dynamic_cast tells a rising one
    // from the other.
    static bool isMine(GameObject* o) { return o->kind == ObjectKind::Mine; }

    static GameSession* session;
};
GameSession* GameObjectManagerTest::session = nullptr;

TEST_F(GameObjectManagerTest, StartsAndResetsEmptyWithoutATorpedo) {
    GameObjectManager m(&game(), 50, &game());
    m.wire(&ground(), inside(game()).scene.submarine());
    // The game is passed in twice, as engine and as run state. The cast picks its IRunState base,
    // which is the pointer the manager keeps.
    EXPECT_EQ(static_cast<const IRunState*>(&game()), m.game);
    EXPECT_EQ(50, m.capacity);
    EXPECT_EQ(0, m.currentCount);
    EXPECT_EQ(0, m.nextCount);
    // Both lists have their full capacity from the start, and a null at the front marks them as
    // empty.
    ASSERT_EQ(50u, m.currentList.size());
    ASSERT_EQ(50u, m.nextList.size());
    EXPECT_EQ(nullptr, m.currentList[0]);
    EXPECT_EQ(nullptr, m.nextList[0]);
    EXPECT_EQ(nullptr, m.torpedo);

    // Batches are only spawned during a run, so without this the two notifications would leave
    // both lists empty.
    inside(game()).flow.setState(GameState::Playing);
    // The first notification fills the next list; the second moves that batch to the current list
    // and spawns another, so reset() has two full lists to give up.
    m.onNotify(&ground());
    m.onNotify(&ground());
    m.ensureTorpedo();
    // A filled list's count includes its closing null, hence one less for each, plus one for the
    // torpedo. Counts of 9 and 10 would give 8 + 9 + 1 = 18 objects.
    const int held = (m.currentCount - 1) + (m.nextCount - 1) + 1;
    m.reset();
    EXPECT_EQ(0, m.currentCount);
    EXPECT_EQ(0, m.nextCount);
    EXPECT_EQ(nullptr, m.currentList[0]);
    EXPECT_EQ(nullptr, m.nextList[0]);
    EXPECT_EQ(nullptr, m.torpedo);
    // Set aside until the game's next rebuild, not deleted yet.
    EXPECT_EQ(static_cast<size_t>(held), retired().size());
}

// Walks each of 300 seeded batches once and holds the nth mine and the nth coin to the nth entry
// of their slot tables. The flags and the tally after the loop make sure that the random branches
// were really taken.
TEST_F(GameObjectManagerTest, EveryBatchHasThreeMinesAndFiveCoinsInTheirSlots) {
    bool sawNaval = false, sawRising = false, sawSlotFuel = false, sawLastFuel = false;
    int batchesWithoutFuel = 0;
    const int batches = 300;
    for (unsigned seed = 1; seed <= batches; ++seed) {
        newGround(seed);
        std::vector<GameObject*> list;
        // Starts at a wrong value on purpose: spawnBatch() has to set the count, not add to it.
        int count = -1;
        GameObjectManager m(&game(), 50, &game());
        m.wire(&ground(), inside(game()).scene.submarine());
        m.spawnBatch(list, count);
        ASSERT_EQ(50u, list.size());
        const int n = count - 1;
        // Three mines and five coins make the lower bound of 8; up to two cans bring it to 10.
        ASSERT_GE(n, 8) << seed;
        ASSERT_LE(n, 10) << seed;
        EXPECT_EQ(nullptr, list[n]);

        int mines = 0, coins = 0, fuels = 0;
        std::vector<char> order;
        // The coin a can may still belong to. It is cleared by a mine and by a can, so a can
        // passes only directly after its coin.
        GameObject* lastCoin = nullptr;
        int lastCoinSlot = -1;
        for (int k = 0; k < n; ++k) {
            GameObject* o = list[k];
            ASSERT_NE(nullptr, o);
            if (isMine(o)) {
                order.push_back('M');
                const Slot& s = mineSlots[mines++];
                EXPECT_GE(o->x, s.xLo) << seed;
                EXPECT_LT(o->x, s.xLo + 40) << seed;
                EXPECT_GE(o->y, 110) << seed;
                // The depth is 110 plus a draw below the ground row plus 120. With the highest
                // ground at row 400 the mine lies between 110 and 629.
                EXPECT_LT(o->y, topNear(s.index) + 120 + 110) << seed;
                (dynamic_cast<RisingMine*>(o) ? sawRising : sawNaval) = true;
                // A can met next would follow a mine, not a coin, and fail the null check below.
                lastCoin = nullptr;
            } else if (o->kind == ObjectKind::Coin) {
                order.push_back('C');
                // Stops a sixth coin before it would index past the end of the slot table.
                ASSERT_LT(coins, 5);
                const Slot& s = coinSlots[coins++];
                EXPECT_NE(nullptr, dynamic_cast<Coin*>(o));
                EXPECT_GE(o->x, s.xLo) << seed;
                EXPECT_LT(o->x, s.xLo + 40) << seed;
                EXPECT_GE(o->y, 130) << seed;
                EXPECT_LT(o->y, topNear(s.index) + 120 + 130) << seed;
                lastCoin = o;
                // The coin counter has already moved on, so one less is the slot this coin was
                // checked against.
                lastCoinSlot = coins - 1;
            } else {
                ASSERT_EQ(ObjectKind::Fuel, o->kind);
                EXPECT_NE(nullptr, dynamic_cast<Fuel*>(o));
                ++fuels;
                // The x alone tells the two sorts of can apart, since no coin slot reaches this
                // far.
                if (o->x >= fuelOnlySlot.xLo) {
                    // The last slot, after every coin.
                    EXPECT_LT(o->x, fuelOnlySlot.xLo + 40) << seed;
                    EXPECT_EQ(n - 1, k) << seed;
                    EXPECT_LT(o->y, topNear(fuelOnlySlot.index) + 120 + 130) << seed;
                    sawLastFuel = true;
                } else {
                    // Right after the coin of its own slot, clear of that coin's top.
                    ASSERT_NE(nullptr, lastCoin) << seed;
                    const Slot& s = coinSlots[lastCoinSlot];
                    EXPECT_GE(o->x, s.xLo) << seed;
                    EXPECT_LT(o->x, s.xLo + 40) << seed;
                    // Their tops must lie at least 60 rows apart, either way round: beside a coin
                    // at row 200 a can may start at 140 or above, or at 260 or below.
                    EXPECT_TRUE(o->y + 60 <= lastCoin->y || o->y >= lastCoin->y + 60) << seed;
                    EXPECT_LT(o->y, topNear(s.index) + 120 + 130) << seed;
                    sawSlotFuel = true;
                    // A second can after the same coin now fails, so a slot gives one can at most.
                    lastCoin = nullptr;
                }
                EXPECT_GE(o->y, 130) << seed;
            }
        }
        // Cans are not put into this string, so the order of mines and coins must hold however
        // many cans were drawn.
        EXPECT_EQ(std::string("MCCMCCMC"), std::string(order.begin(), order.end())) << seed;
        EXPECT_LE(fuels, 2) << seed;
        batchesWithoutFuel += fuels == 0;
    }
    EXPECT_TRUE(sawNaval);
    EXPECT_TRUE(sawRising);
    EXPECT_TRUE(sawSlotFuel);
    EXPECT_TRUE(sawLastFuel);
    // About 0.8^6 of the batches come without a can.
    EXPECT_GT(batchesWithoutFuel, batches / 8);
    EXPECT_LT(batchesWithoutFuel, batches / 2);
}

// Records the first five numbers of a sequence, rewinds it, and checks that the batch's first mine
// and first coin are built from exactly those numbers in that order. An added, dropped or
// reordered draw shifts the values and fails here.
TEST_F(GameObjectManagerTest, FirstSlotsTakeTheirDrawsInOrder) {
    // Has to come before the seeds in the loop, because making the ground seeds the sequence and
    // may draw from it.
    newGround(5);
    const int range1 = topNear(1) + 120;
    const int range16 = topNear(16) + 120;
    for (unsigned seed : {2u, 3u, 40u, 777u, 31337u}) {
        Random::seed(seed);
        int r[5];
        for (int& v : r)
            v = Random::next();
        // Rewinds the sequence; without it the batch would start at the sixth number. The manager
        // is built and wired after this point, so neither step may draw.
        Random::seed(seed);
        std::vector<GameObject*> list;
        int count = 0;
        GameObjectManager m(&game(), 50, &game());
        m.wire(&ground(), inside(game()).scene.submarine());
        m.spawnBatch(list, count);
        // Mine: x, y, then its kind; coin: x, y.
        EXPECT_DOUBLE_EQ(1260 + r[0] % 40, list[0]->x) << seed;
        EXPECT_DOUBLE_EQ(r[1] % range1 + 110, list[0]->y) << seed;
        // The draw is scaled to 0 to 1 and 0.6 or more means a rising mine, so 19660 still gives
        // the other kind and 19661 a rising one.
        EXPECT_EQ(r[2] / 32767.0 >= 0.6, dynamic_cast<RisingMine*>(list[0]) != nullptr) << seed;
        EXPECT_DOUBLE_EQ(1410 + r[3] % 40, list[1]->x) << seed;
        EXPECT_DOUBLE_EQ(r[4] % range16 + 130, list[1]->y) << seed;
    }
}

// The rows surround the point where row + 120 reaches zero: a plain sum would give a range of 0 at
// -120 and a negative one at -500, and neither can serve as a modulus.
TEST_F(GameObjectManagerTest, GroundAboveTheSurfaceStillGivesFullDepthRanges) {
    // A flat chunk at these rows; above row 0 the ranges keep 120 depths.
    for (double row : {-500.0, -120.0, -119.0, -60.0, 0.0, 100.0}) {
        std::fill(inside(ground()).nextPointY.begin(), inside(ground()).nextPointY.end(), row);
        // Ground above the surface counts as row 0. Row -60 thus leaves 120 depths, while row 100
        // gives 220 and mines from 110 to 329.
        const int top = std::max(static_cast<int>(row), 0);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            Random::seed(seed);
            std::vector<GameObject*> list;
            int count = 0;
            GameObjectManager m(&game(), 50, &game());
            m.wire(&ground(), inside(game()).scene.submarine());
            m.spawnBatch(list, count);
            ASSERT_GE(count, 9) << row;
            for (int k = 0; k < count - 1; ++k) {
                GameObject* o = list[k];
                const int low = isMine(o) ? 110 : 130;
                EXPECT_GE(o->y, low) << row;
                EXPECT_LT(o->y, low + top + 120) << row;
            }
        }
    }
    // Puts uneven ground back, since the terrain is shared and would otherwise stay flat for the
    // tests that follow.
    newGround(1);
}

// A capacity of 1 has room for the closing null alone, 4 cuts a batch short, and 11 just holds the
// largest one of ten items and the null.
TEST_F(GameObjectManagerTest, BatchStopsWhenTheListIsFull) {
    newGround(9);
    for (int capacity : {1, 2, 4, 11}) {
        GameObjectManager m(&game(), capacity, &game());
        m.wire(&ground(), inside(game()).scene.submarine());
        Random::seed(4);
        std::vector<GameObject*> list;
        int count = 0;
        m.spawnBatch(list, count);
        ASSERT_EQ(static_cast<size_t>(capacity), list.size());
        EXPECT_LE(count, capacity);
        // Even a batch that was cut short ends in a null inside the list, so one place is always
        // kept back for it.
        EXPECT_EQ(nullptr, list[count - 1]);
        for (int k = 0; k < count - 1; ++k)
            ASSERT_NE(nullptr, list[k]);
        // Every full batch has at least eight items, so here three items and the null must fill
        // the list completely.
        if (capacity == 4) {
            EXPECT_EQ(4, count);
        }
    }
}

TEST_F(GameObjectManagerTest, NewChunkOutsideARunChangesNothing) {
    GameObjectManager m(&game(), 50, &game());
    m.wire(&ground(), inside(game()).scene.submarine());
    inside(game()).flow.setState(GameState::Playing);
    m.onNotify(&ground());
    m.onNotify(&ground());
    m.ensureTorpedo();
    // Copies of the pointer lists: comparing them later proves that the same items sit in the same
    // places, not just equally many.
    const auto current = m.currentList;
    const auto next = m.nextList;
    const int currentCount = m.currentCount;
    const int nextCount = m.nextCount;
    Torpedo* torpedo = m.torpedo;
    // Taken as a baseline, so the loop checks only what the ignored notifications might add.
    const size_t given = retired().size();
    for (GameState state :
         {GameState::Menu, GameState::GameOver, GameState::Paused, GameState::Help}) {
        inside(game()).flow.setState(state);
        m.onNotify(&ground());
        EXPECT_EQ(current, m.currentList);
        EXPECT_EQ(next, m.nextList);
        EXPECT_EQ(currentCount, m.currentCount);
        EXPECT_EQ(nextCount, m.nextCount);
        EXPECT_EQ(torpedo, m.torpedo);
        EXPECT_EQ(given, retired().size());
    }
}

TEST_F(GameObjectManagerTest, NewChunkInARunShiftsTheBatchesAndReleasesTheOldOneLater) {
    GameObjectManager m(&game(), 50, &game());
    m.wire(&ground(), inside(game()).scene.submarine());
    int deletions = 0;
    auto* old = m.own(std::make_unique<CountingItem>(&game(), &deletions));
    // A batch made by hand: one item, then the null the list already holds, hence the count of 2.
    m.currentList[0] = old;
    m.currentCount = 2;
    inside(game()).flow.setState(GameState::Playing);
    // Gives up the current batch, moves the next list up and spawns into the next list. The order
    // matters: moving up first would lose the pointers to the old batch.
    m.onNotify(&ground());
    const auto firstBatch = m.nextList;
    const int firstCount = m.nextCount;
    EXPECT_GE(firstCount, 9);
    EXPECT_EQ(0, m.currentCount); // the empty next list moved up
    EXPECT_EQ(0, deletions);      // given up, but the engine's list may still hold it
    ASSERT_EQ(1u, retired().size());
    EXPECT_EQ(old, retired()[0].get());
    rebuild();
    EXPECT_EQ(1, deletions);
    EXPECT_TRUE(retired().empty());

    // Nothing was in the current list this time, so the first batch only moves up and no object is
    // given up.
    m.onNotify(&ground());
    EXPECT_EQ(firstBatch, m.currentList);
    EXPECT_EQ(firstCount, m.currentCount);
    EXPECT_NE(firstBatch[0], m.nextList[0]);
    EXPECT_TRUE(retired().empty()); // the moved-up empty list held nothing
    // Now the first batch leaves the current list, and it is handed over item by item in its own
    // order without the closing null.
    m.onNotify(&ground());
    EXPECT_EQ(static_cast<size_t>(firstCount - 1), retired().size());
    for (int k = 0; k < firstCount - 1; ++k)
        EXPECT_EQ(firstBatch[k], retired()[k].get());
}

// The pair 1150.9 and 1151.0 fixes the limit: only whole pixels past 1150 count, so the fraction
// alone does not end a torpedo.
TEST_F(GameObjectManagerTest, TorpedoIsKeptUpTo1150AndReplacedPastItOrWhenSpent) {
    Submarine* sub = inside(game()).scene.submarine();
    struct Case {
        double x;
        bool visible, kept;
    } cases[] = {{-400.0, true, true},
                 {1150.0, true, true},
                 {1150.9, true, true},
                 {1151.0, true, false},
                 {500.0, false, false}};
    for (const Case& c : cases) {
        GameObjectManager m(&game(), 50, &game());
        m.wire(&ground(), inside(game()).scene.submarine());
        m.ensureTorpedo();
        Torpedo* first = m.torpedo;
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(sub, first->target);
        // A new torpedo starts at half the submarine's height: one drawn 40 high at screen row 250
        // would start it at row 270.
        EXPECT_DOUBLE_EQ(sub->drawHeight / 2 + sub->currentScreenY, first->y);
        first->x = c.x;
        first->visible = c.visible;
        // The first call created the torpedo; this one has to decide whether to keep it or put
        // another in its place.
        m.ensureTorpedo();
        ASSERT_NE(nullptr, m.torpedo);
        if (c.kept) {
            EXPECT_EQ(first, m.torpedo) << c.x;
            EXPECT_TRUE(retired().empty()) << c.x;
        } else {
            // Comparing addresses is sound here because the first torpedo is still alive in the
            // retired list, so the new one cannot have been given its memory.
            EXPECT_NE(first, m.torpedo) << c.x;
            EXPECT_TRUE(m.torpedo->visible);
            // Still alive for the engine's list until the next rebuild.
            ASSERT_EQ(1u, retired().size()) << c.x;
            EXPECT_EQ(first, retired()[0].get());
            rebuild();
            EXPECT_TRUE(retired().empty());
        }
    }
}

// Through the real game: the engine's list always holds exactly what the
// manager holds, and what it gave up is gone after the rebuild.
bool listed(MyProjectMain& game, DisplayableObject* o) {
    const auto& list = game.getObjects();
    // Compares addresses and never follows the pointer, so it may also be asked about an object
    // that is already deleted.
    return std::find(list.begin(), list.end(), o) != list.end();
}

// Checks both directions: each held item must be in the engine's list, and equal totals then rule
// out extra items there. Call it right after a rebuild, as it also expects nothing to be waiting
// for release.
void expectListMatchesManager(MyProjectMain& game) {
    GameObjectManager& m = *inside(game).scene.items();
    EXPECT_TRUE(inside(game).retired.empty());
    int items = 0;
    for (int k = 0; k < m.currentCount; ++k)
        if (m.currentList[k]) {
            EXPECT_TRUE(listed(game, m.currentList[k]));
            ++items;
        }
    for (int k = 0; k < m.nextCount; ++k)
        if (m.nextList[k]) {
            EXPECT_TRUE(listed(game, m.nextList[k]));
            ++items;
        }
    if (m.torpedo) {
        EXPECT_TRUE(listed(game, m.torpedo));
        ++items;
    }
    int gameItems = 0;
    for (DisplayableObject* p : game.getObjects()) {
        auto* o = dynamic_cast<GameObject*>(p);
        // The submarine and its flare are game objects too, but they belong to the scene and not
        // to the manager, so they stay out of the total.
        if (o && o->kind != ObjectKind::Submarine && o->kind != ObjectKind::Flare)
            ++gameItems;
    }
    EXPECT_EQ(items, gameItems);
}

TEST(GameObjectManagerInGameTest, BatchesFollowTheSeaFloorOnlyDuringARun) {
    GameSession s(21);
    ASSERT_EQ(0, s.startResult);
    MyProjectMain& game = s.game;
    GameObjectManager& m = *inside(game).scene.items();

    // In the menu the sea floor moves on without spawning anything.
    inside(*inside(game).scene.nearTerrain()).offset = -1270.0;
    s.pass();
    EXPECT_EQ(0, m.currentCount);
    EXPECT_EQ(0, m.nextCount);

    s.tap(config::keys::play);
    ASSERT_EQ(GameState::Playing, inside(game).flow.state());
    s.passes(12); // 10 more pixels of sea floor: the first batch
    EXPECT_GE(m.nextCount, 9);
    expectListMatchesManager(game);

    for (int round = 0; round < 3; ++round) {
        // Copied before the pass, because the shift replaces the manager's own list.
        const auto next = m.nextList;
        inside(*inside(game).scene.nearTerrain()).offset = -1270.0;
        s.pass();
        ASSERT_EQ(GameState::Playing, inside(game).flow.state());
        EXPECT_EQ(next, m.currentList);
        expectListMatchesManager(game);
    }

    // A spent torpedo stays listed, and so updated and drawn, until the next
    // rebuild; then it is released.
    Torpedo* spent = m.torpedo;
    ASSERT_NE(nullptr, spent);
    // Being invisible is what marks a torpedo as spent, wherever it is.
    spent->visible = false;
    s.passes(3);
    EXPECT_NE(spent, m.torpedo);
    EXPECT_TRUE(listed(game, spent));
    // No new chunk came in during those passes, so no rebuild has released it yet.
    ASSERT_EQ(1u, inside(game).retired.size());
    // The new chunk makes the game rebuild its list, and that is what frees the spent torpedo.
    inside(*inside(game).scene.nearTerrain()).offset = -1270.0;
    s.pass();
    EXPECT_FALSE(listed(game, spent)); // compared by address only
    expectListMatchesManager(game);

    // Back to the menu after a run: everything is cleared.
    inside(game).rules.endRun(RunEnding::Crashed);
    // The ended run turns into the game over state during a pass; the menu key has an effect only
    // after that.
    s.pass();
    s.tap(config::keys::menu);
    ASSERT_EQ(GameState::Menu, inside(game).flow.state());
    EXPECT_EQ(0, m.currentCount);
    EXPECT_EQ(0, m.nextCount);
    EXPECT_EQ(nullptr, m.torpedo);
    expectListMatchesManager(game);
}

} // namespace
