#include "cli/map_description.h"

namespace zarnik::cli {
namespace {

std::string_view Magic(MapFormat format) {
  switch (format) {
    case MapFormat::Ibsp: return "IBSP";
    case MapFormat::Rbsp: return "RBSP";
    case MapFormat::Fbsp: return "FBSP";
    case MapFormat::Fakk: return "FAKK";
    case MapFormat::Ef2: return "EF2!";
    case MapFormat::Mohaa: return "2015";
    case MapFormat::Vbsp: return "VBSP";
    case MapFormat::NoMagic: return "BSP";
    case MapFormat::NotAMap: break;
  }
  return {};
}

std::string Game(const MapHeader& header) {
  const std::int64_t version = header.version;
  switch (header.format) {
    case MapFormat::Ibsp:
      if (version == 46) return "a Quake III Arena map, can be upgraded";
      if (version == 47 && header.lump_count == 18) return "a Quake Live map";
      if (version == 47) return "a Return to Castle Wolfenstein or Enemy Territory map";
      if (version == 38) return "a Quake II map, not upgradable";
      return "a map of an unknown version, not upgradable";
    case MapFormat::Rbsp:
      return "a map of a Raven engine game (Jedi Outcast, Jedi Academy, Soldier of Fortune II), not upgradable";
    case MapFormat::Fbsp: return "a map of a Qfusion engine game, not upgradable";
    case MapFormat::Fakk:
      if (version == 12) return "a Heavy Metal: F.A.K.K. 2 map, not upgradable";
      if (version == 42) return "an American McGee's Alice map, not upgradable";
      return "a map of a Ritual engine game, not upgradable";
    case MapFormat::Ef2: return "a Star Trek: Elite Force II map, not upgradable";
    case MapFormat::Mohaa: return "a Medal of Honor map, not upgradable";
    case MapFormat::Vbsp: return "a Source engine map, not upgradable";
    case MapFormat::NoMagic: return version == 29 ? "a Quake map, not upgradable" : "a Half-Life map, not upgradable";
    case MapFormat::NotAMap: break;
  }
  return {};
}

}  // namespace

std::string DescribeMap(const MapHeader& header) {
  if (header.format == MapFormat::NotAMap) return "not a map";
  std::string text = std::string(Magic(header.format)) + " version " + std::to_string(header.version);
  // Only IBSP comes with more than one directory length.
  if (header.format == MapFormat::Ibsp && header.lump_count > 0) {
    text += ", " + std::to_string(header.lump_count) + " lumps";
  }
  return text + ": " + (header.damage.empty() ? Game(header) : "damaged: " + header.damage);
}

}  // namespace zarnik::cli
