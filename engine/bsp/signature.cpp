/*
 * Matches five whole bytes, so callers must cut a longer head to kSignatureSize first.
 */
#include "engine/bsp/signature.h"

namespace zarnik::bsp {

MapSignature ClassifySignature(std::string_view head) {
  if (head == OldSignature) return MapSignature::Version46;
  if (head == NewSignature) return MapSignature::Version47;
  return MapSignature::Other;
}

}  // namespace zarnik::bsp
