// The splice of the version byte into a map's deflate stream against what
// it replaces, inflating the map and deflating it again at level 9, on the
// maps of OpenArena's pak1-maps.pk3 as the pack holds them (Debian's
// openarena-081-maps). In memory, so that only the work on the stream is
// timed; bytes/s are of the compressed stream.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/deflate/stream_splice.h"
#include "support/raw_deflate.h"

namespace {

namespace fs = std::filesystem;
using namespace zarnik::deflate;
using zarnik::test::Crc32;
using zarnik::test::Deflate;
using zarnik::test::Inflate;
using zarnik::test::SourceOver;

constexpr const char* kPack = "/usr/share/games/openarena/baseoa/pak1-maps.pk3";
constexpr const char* kOneMap = "oa_dm4";  // 2.1 MiB, 0.9 MiB deflated: near the pack's middle

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

struct Map {
  std::string stream;
  std::string content;
  std::uint32_t crc;
};

// Every map of the pack, by name.
const std::vector<std::pair<std::string, Map>>& Maps() {
  static const std::vector<std::pair<std::string, Map>> maps = [] {
    const fs::path folder = fs::temp_directory_path() / "zarnik-bench-map-streams";
    fs::remove_all(folder);
    const std::string command =
        "/usr/bin/python3 " ZARNIK_MAP_STREAMS " " + std::string(kPack) + " '" + folder.string() + "'";
    Check(std::system(command.c_str()) == 0, "cannot take the streams out of " + std::string(kPack));
    std::vector<std::pair<std::string, Map>> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      Map map{{std::istreambuf_iterator<char>(in), {}}, {}, 0};
      map.content = Inflate(map.stream);
      map.crc = Crc32(map.content);
      found.emplace_back(entry.path().stem().string(), std::move(map));
    }
    fs::remove_all(folder);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
  }();
  return maps;
}

const Map& OneMap() {
  for (const auto& [name, map] : Maps()) {
    if (name == kOneMap) return map;
  }
  throw std::runtime_error(std::string(kOneMap) + " is not in the pack");
}

void Splice(const Map& map) {
  const auto outcome =
      SpliceByteChange(SourceOver(map.stream), map.stream.size(), map.content.size(), map.crc, {4, '/'});
  Check(std::holds_alternative<SplicedStream>(outcome), "a map was not spliced");
  benchmark::DoNotOptimize(std::get<SplicedStream>(outcome).head.data());
}

void BM_SpliceOneMap(benchmark::State& state) {
  const Map& map = OneMap();
  for (auto _ : state) Splice(map);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * map.stream.size()));
}

// The same map deflated by zlib as Huffman codes only: with no match to
// split, the blocks before a window past the byte are written again whole.
void BM_SpliceOneMapHeadWrittenAgain(benchmark::State& state) {
  const Map& map = OneMap();
  const Map huffman{Deflate(map.content, 9, Z_HUFFMAN_ONLY), map.content, map.crc};
  for (auto _ : state) Splice(huffman);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * huffman.stream.size()));
}

// What the splice replaces: the map inflated and deflated again at level 9.
void BM_RecompressOneMap(benchmark::State& state) {
  const Map& map = OneMap();
  for (auto _ : state) {
    const std::string deflated = Deflate(Inflate(map.stream), 9, Z_DEFAULT_STRATEGY);
    benchmark::DoNotOptimize(deflated.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * map.stream.size()));
}

// Every map of the pack, one after the other.
void BM_SpliceEveryMapOfThePack(benchmark::State& state) {
  std::size_t size = 0;
  for (const auto& [name, map] : Maps()) size += map.stream.size();
  for (auto _ : state) {
    for (const auto& [name, map] : Maps()) Splice(map);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["maps"] = static_cast<double>(Maps().size());
}

BENCHMARK(BM_SpliceOneMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpliceOneMapHeadWrittenAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecompressOneMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SpliceEveryMapOfThePack)->Unit(benchmark::kMillisecond);

}  // namespace
