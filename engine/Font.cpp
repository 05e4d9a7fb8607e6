#include "Font.h"

Font::Font(const char* path, int pointSize) : path(path ? path : ""), pointSize(pointSize) {}
