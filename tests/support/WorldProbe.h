/*
 * Opens the inner state of a terrain or a submarine to tests through objects made only of
 * references. A call of inside() picks the probe by argument type, and its constructor binds each
 * reference to the member of the same name. Nothing is copied: a write through the probe changes
 * the live object at once, and no probe may be used after its object is gone.
 */
#pragma once
// What the tests set up and check inside the sea floor and the submarine,
// whose state the game reaches only through their verbs and queries.
#include "Submarine.h"
#include "Terrain.h"

class TerrainProbe {
  public:
    // Each reference needs the exact type of its member, so renaming or retyping one in Terrain
    // stops the build here until both lists follow.
    explicit TerrainProbe(Terrain& t)
        : colour(t.colour), segmentCount(t.segmentCount), layerHeight(t.layerHeight),
          ready(t.ready), currentSurface(t.currentSurface), nextSurface(t.nextSurface),
          currentRect(t.currentRect), nextRect(t.nextRect), currentTop(t.currentTop),
          nextTop(t.nextTop), top(t.top), chunkSegments(t.chunkSegments), pointCount(t.pointCount),
          chunkWidth(t.chunkWidth), pointX(t.pointX), currentPointY(t.currentPointY),
          nextPointY(t.nextPointY), offset(t.offset), roughness(t.roughness),
          roughnessDecay(t.roughnessDecay), speed(t.speed), cruiseSpeed(t.cruiseSpeed),
          lastEndY(t.lastEndY), painter(t.painter), cover(t.cover),
          currentOpaqueFrom(t.currentOpaqueFrom), nextOpaqueFrom(t.nextOpaqueFrom),
          currentRuns(t.currentRuns), nextRuns(t.nextRuns), erasedAsDrawn(t.erasedAsDrawn),
          fromNow(t.fromNow), fromDrawn(t.fromDrawn), bandsNow(t.bandsNow),
          bandsDrawn(t.bandsDrawn), nowKnown(t.nowKnown), drawnKnown(t.drawnKnown),
          chunkTiles(t.chunkTiles), tilesMade(t.tilesMade), chunkChanges(t.chunkChanges),
          paintOverPasses(t.paintOverPasses), rebuilds(t.rebuilds) {}

    Uint32& colour;
    Uint32& segmentCount;
    int& layerHeight;
    bool& ready;
    // A reference to the pointer itself: assigning here re-aims the terrain's own pointer and
    // frees nothing.
    SDL_Surface*& currentSurface;
    SDL_Surface*& nextSurface;
    SDL_Rect& currentRect;
    SDL_Rect& nextRect;
    int& currentTop;
    int& nextTop;
    int& top;
    int& chunkSegments;
    int& pointCount;
    double& chunkWidth;
    std::vector<double>& pointX;
    std::vector<double>& currentPointY;
    std::vector<double>& nextPointY;
    double& offset;
    double& roughness;
    double& roughnessDecay;
    double& speed;
    double& cruiseSpeed;
    double& lastEndY;
    ChunkPainter& painter;
    const Terrain*& cover;
    int& currentOpaqueFrom;
    int& nextOpaqueFrom;
    OpaqueRuns& currentRuns;
    OpaqueRuns& nextRuns;
    // Bound to the whole array, so its length of two stays part of the type.
    bool (&erasedAsDrawn)[2];
    Terrain::DrawnFrom& fromNow;
    Terrain::DrawnFrom& fromDrawn;
    std::vector<Terrain::Band>& bandsNow;
    std::vector<Terrain::Band>& bandsDrawn;
    bool& nowKnown;
    bool& drawnKnown;
    ChunkTiles (&chunkTiles)[2];
    unsigned (&tilesMade)[2];
    unsigned& chunkChanges;
    bool& paintOverPasses;
    IListRebuild*& rebuilds;
};

class SubmarineProbe {
  public:
    explicit SubmarineProbe(Submarine& s)
        : fuel(s.fuel), velocityX(s.velocityX), velocityY(s.velocityY), maxSpeedX(s.maxSpeedX),
          maxSpeedY(s.maxSpeedY), acceleration(s.acceleration), frozen(s.frozen),
          controls(s.controls), carried(s.carried) {}

    double& fuel;
    double& velocityX;
    double& velocityY;
    double& maxSpeedX;
    double& maxSpeedY;
    double& acceleration;
    bool& frozen;
    const ISteering*& controls;
    // The submarine's own owning pointer: moving from it or resetting it takes the flare away from
    // the submarine.
    std::unique_ptr<Flare>& carried;
};

// The temporary probe can be used within one expression; a reference taken from it refers to the
// layer and outlives the probe.
inline TerrainProbe inside(Terrain& layer) {
    return TerrainProbe(layer);
}

inline SubmarineProbe inside(Submarine& submarine) {
    return SubmarineProbe(submarine);
}
