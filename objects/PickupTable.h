#pragma once
#include <memory>
#include <vector>

class BaseEngine;
class GameObject;
class Image;

// Every kind of pickup, one row each: its picture and how one is made and
// laid out. A new pickup is its class and a row here; what touching it
// does lives in the class.
class PickupTable {
  public:
    struct Row {
        // The class picture's file in the data folder, and the picture.
        const char* file;
        Image* picture;
        std::unique_ptr<GameObject> (*make)(BaseEngine* engine, int x, int y);
        // 0: the spawn layout places it by a rule of its own (coins and fuel
        // cans); n: one beside the coin of every n-th coin slot.
        int everyCoinSlot;
    };

    template <class Item>
    static std::unique_ptr<GameObject> make(BaseEngine* engine, int x, int y) {
        return std::make_unique<Item>(engine, x, y);
    }

    // The built-in rows first; a test build may add its own.
    static std::vector<Row>& rows();
};
