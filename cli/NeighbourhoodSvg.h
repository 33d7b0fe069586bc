// The neighbourhood picture as an SVG file, for a design document or a wiki: the rings, the
// connections among the drawn maps, every map as a dot with its name as a tooltip, the names of
// the inner rings written out and "+N" beside a map whose children were left out.
#pragma once

#include "ai/NeighbourhoodLayout.h"

#include <functional>
#include <string>

// name(nMap) gives a map's name as the editor's map list holds it.
std::string NeighbourhoodSvg(const NeighbourhoodLayout& layout,
                             const std::function<std::string(int)>& name);
