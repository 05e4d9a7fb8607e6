#pragma once
#include "ImageSurface.h"

// A picture that frees its surface when it goes away (the class pictures).
class Image : public ImageSurface {
  public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();
};
