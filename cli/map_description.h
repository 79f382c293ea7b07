#pragma once

#include <string>

#include "engine/map_header.h"

namespace zarnik::cli {

// What --info says of a map header, e.g. "IBSP version 46, 17 lumps: a
// Quake III Arena map, can be upgraded", or "not a map".
std::string DescribeMap(const MapHeader& header);

}  // namespace zarnik::cli
