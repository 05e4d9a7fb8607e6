#pragma once

// Asks the game to list its objects anew (a sea-floor layer's new chunk).
class IListRebuild {
  public:
    virtual void rebuildObjectList() = 0;

  protected:
    ~IListRebuild() = default;
};
