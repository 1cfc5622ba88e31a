#include "search/control.h"

#include <cstdio>

#include "search/state.h"

namespace search {

int16_t depthAverage[2];
int8_t sideDepthRef[2];
char statusText[STATUS_TEXT_SIZE] = "Waiting ....";
double goArrival = 0;
void (*pollInput)() = nullptr;

void setStatus(const char* text) { std::snprintf(statusText, sizeof statusText, "%s", text); }

void setPlyMaterial(int ply, int32_t material) { plyMaterial[ply] = material; }

}  // namespace search
