/*
 * Builds the one-line description of a map from its header alone, with no file read. DescribeMap
 * joins the pieces in order: the magic, the version, the lump count, the compiler, then the kind
 * of map or its damage, and last what an upgrade would do. A version, lump count or compiler that
 * the header lacks is left out together with its separator.
 */
#include "map_description.h"

#include "quoted_path.h"

namespace zarnik::cli {
namespace {

// The views returned here and by the two functions below point at string literals, so they stay
// valid after the header is gone.
std::string_view Magic(bsp::MapFormat format) {
  switch (format) {
    case bsp::MapFormat::Ibsp: return "IBSP";
    case bsp::MapFormat::Rbsp: return "RBSP";
    case bsp::MapFormat::Fbsp: return "FBSP";
    case bsp::MapFormat::Fakk: return "FAKK";
    case bsp::MapFormat::Ef2: return "EF2!";
    case bsp::MapFormat::Mohaa: return "2015";
    case bsp::MapFormat::Vbsp: return "VBSP";
    case bsp::MapFormat::NoMagic: return "BSP";
    case bsp::MapFormat::NotAMap: break;
  }
  return {};
}

// Of IBSP only the format is known: other games than the ones that brought
// a version make maps of it too.
std::string_view Kind(const bsp::MapHeader& header) {
  // Zero matches none of the versions below, so a header without a version gets the last wording
  // of its format.
  const std::int64_t version = header.version.value_or(0);
  switch (header.format) {
    case bsp::MapFormat::Ibsp:
      if (version == 46) return "Quake III Arena format";
      // The order matters: 18 lumps settle version 47 first, a doubtful 18th lump names all three
      // games, and what remains, such as 17 lumps with no doubt, names two.
      if (version == 47 && header.lump_count == 18) return "Quake Live format";
      if (version == 47 && header.maybe_empty_18th_lump) {
        return "Return to Castle Wolfenstein, Enemy Territory or Quake Live format";
      }
      if (version == 47) return "Return to Castle Wolfenstein or Enemy Territory format";
      if (version == 38) return "Quake II format";
      return "a map of an unknown version";
    case bsp::MapFormat::Rbsp:
      return "a map of a Raven engine game (Jedi Outcast, Jedi Academy, Soldier of Fortune II)";
    case bsp::MapFormat::Fbsp: return "a map of a Qfusion engine game";
    case bsp::MapFormat::Fakk:
      if (version == 12) return "a Heavy Metal: F.A.K.K. 2 map";
      if (version == 42) return "an American McGee's Alice map";
      return "a map of a Ritual engine game";
    case bsp::MapFormat::Ef2: return "a Star Trek: Elite Force II map";
    case bsp::MapFormat::Mohaa: return "a Medal of Honor map";
    case bsp::MapFormat::Vbsp: return "a Source engine map";
    case bsp::MapFormat::NoMagic: return version == 29 ? "a Quake map" : "a Half-Life map";
    case bsp::MapFormat::NotAMap: break;
  }
  return {};
}

// What the upgrade does to the file, as the upgrade itself decides: every
// file that begins with "IBSP." is changed, a well-formed map or not.
std::string_view UpgradeNote(const bsp::MapHeader& header) {
  if (header.upgradable) {
    if (header.upgrade_is_revertible) return ", can be upgraded";
    if (header.damage.empty() && header.version == 46) {
      return "; can be upgraded, but --revert will not undo it (upgraded, its directory reads as 18 lumps)";
    }
    return "; can be upgraded, but --revert will not undo it";
  }
  // Of the maps that cannot be upgraded, a damaged one has its damage told already, and IBSP
  // version 47 gets no note.
  if (!header.damage.empty() || (header.format == bsp::MapFormat::Ibsp && header.version == 47)) return {};
  return ", not upgradable";
}

}  // namespace

// An undamaged NoMagic map of version 29, not upgradable and with no compiler text, reads "BSP
// version 29: a Quake map, not upgradable".
std::string DescribeMap(const bsp::MapHeader& header) {
  if (header.format == bsp::MapFormat::NotAMap) return "not a map";
  std::string text(Magic(header.format));
  if (header.version) text += " version " + std::to_string(*header.version);
  // Only IBSP comes with more than one directory length.
  if (header.format == bsp::MapFormat::Ibsp && header.lump_count > 0) {
    text += ", " + std::to_string(header.lump_count) + " lumps";
    if (header.maybe_empty_18th_lump) text += " or 18 with the last one empty";
  }
  if (!header.compiler.empty()) text += ", made by " + QuotedText(header.compiler);
  text += ": ";
  text += header.damage.empty() ? std::string(Kind(header)) : "damaged: " + header.damage;
  return text + std::string(UpgradeNote(header));
}

}  // namespace zarnik::cli
