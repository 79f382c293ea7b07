#pragma once

#include <string>

#include "engine/bsp/map_header.h"

namespace zarnik::cli {

// What --info says of a map header, e.g. "IBSP version 46, 17 lumps, made
// by 'Q3MAP2 2.5.17': Quake III Arena format, can be upgraded", or "not a
// map"; the compiler's text is quoted as file names are.
std::string DescribeMap(const bsp::MapHeader& header);

}  // namespace zarnik::cli
