#pragma once
// Screen rectangles in pixels (top-left origin, y down) are the interface layer's Rect, so
// widget frames pass straight to the UI renderer.
#include "platform/ui/Rect.h"
