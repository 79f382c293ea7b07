// Rewriting the map inside a map pack: ChangeArchiveMaps against the manual
// route (unzip the map, upgrade it, `zip -f` it back), and against the two
// parts the rewrite cannot do without: one raw copy of the archive and the
// map's own inflate and deflate.
//
// The pack (one 40 MiB map, 160 MiB of other entries) is built once by
// make_bench_pk3.py in the folder named by ZARNIK_BENCH_DIR, or the current
// one. Every run starts from a fresh copy of it, made outside the timing;
// times are wall-clock, since the manual route runs in other processes.
// Beside it, packs of thousands of small stored maps show how the rewrite's
// time grows with the number of map entries.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/upgrade/map_archive.h"
#include "engine/upgrade/upgrade_file.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

fs::path BenchFolder() {
  const char* folder = std::getenv("ZARNIK_BENCH_DIR");
  return folder != nullptr ? fs::path(folder) : fs::current_path();
}

fs::path MakePack(const std::string& name, const std::string& maps) {
  const fs::path path = BenchFolder() / name;
  const std::string command = "/usr/bin/python3 " ZARNIK_MAKE_BENCH_PK3 " '" + path.string() + "' " + maps;
  Check(std::system(command.c_str()) == 0, "cannot build " + path.string());
  return path;
}

const fs::path& Pristine() {
  static const fs::path pack = MakePack("zarnik-bench-pristine.pk3", "");
  return pack;
}

void Run(const std::string& command) { Check(std::system(command.c_str()) == 0, "failed: " + command); }

// A copy on the disk, so that a step that flushes the pack it patches in
// place does not also pay for writing the copy.
fs::path FreshCopy(const fs::path& pristine = Pristine()) {
  const fs::path work = BenchFolder() / "zarnik-bench.pk3";
  fs::copy_file(pristine, work, fs::copy_options::overwrite_existing);
  Run("sync '" + work.string() + "'");
  return work;
}

template <typename Step>
void RunOnFreshCopies(benchmark::State& state, Step step) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path work = FreshCopy();
    state.ResumeTiming();
    step(work);
  }
  fs::remove(BenchFolder() / "zarnik-bench.pk3");
}

void BM_ChangeArchiveMaps(benchmark::State& state) {
  RunOnFreshCopies(state, [](const fs::path& work) {
    const auto report = zarnik::upgrade::ChangeArchiveMaps(work, zarnik::upgrade::VersionChange::Upgrade,
                                                           zarnik::upgrade::ChangeMode::Write);
    Check(report.way != zarnik::upgrade::ArchiveWay::Untouched, "not changed");
  });
}

// A pack of state.range(0) small stored maps, all upgraded: every pass over
// the entries must take time in proportion to their number.
void BM_ChangeManyMaps(benchmark::State& state) {
  const std::string count = std::to_string(state.range(0));
  const fs::path pristine = MakePack("zarnik-bench-" + count + "-maps.pk3", count);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path work = FreshCopy(pristine);
    state.ResumeTiming();
    const auto report = zarnik::upgrade::ChangeArchiveMaps(work, zarnik::upgrade::VersionChange::Upgrade,
                                                           zarnik::upgrade::ChangeMode::Write);
    Check(report.maps.size() == static_cast<std::size_t>(state.range(0)), "maps missing");
  }
  fs::remove(BenchFolder() / "zarnik-bench.pk3");
  fs::remove(pristine);
}

void BM_ManualRoute(benchmark::State& state) {
  const fs::path unpacked = BenchFolder() / "zarnik-bench-unpacked";
  RunOnFreshCopies(state, [&](const fs::path& work) {
    fs::remove_all(unpacked);
    Run("unzip -qq -o '" + work.string() + "' 'maps/*.bsp' -d '" + unpacked.string() + "'");
    Check(zarnik::upgrade::UpgradeFile(unpacked / "maps" / "bench.bsp") == zarnik::upgrade::UpgradeOutcome::Upgraded,
          "not upgraded");
    Run("cd '" + unpacked.string() + "' && zip -qq -f '" + work.string() + "' maps/bench.bsp");
    Run("sync '" + work.string() + "'");
  });
  fs::remove_all(unpacked);
}

// Reads the whole archive and writes it to a new file in 1 MiB pieces, then
// flushes: the least any rewrite of the archive must do.
void BM_RawCopy(benchmark::State& state) {
  std::vector<char> buffer(1024 * 1024);
  RunOnFreshCopies(state, [&](const fs::path& work) {
    const fs::path copy = BenchFolder() / "zarnik-bench-copy.pk3";
    const int in = ::open(work.c_str(), O_RDONLY);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(in >= 0 && out >= 0, "cannot open for copying");
    for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
      Check(::write(out, buffer.data(), static_cast<std::size_t>(got)) == got, "short write");
    }
    Check(::fsync(out) == 0 && ::close(out) == 0 && ::close(in) == 0, "cannot flush the copy");
    fs::remove(copy);
  });
}

// Inflates the 40 MiB map and deflates it again, in memory: the map's own
// share of the rewrite (which inflates the new map once more to check it).
void BM_MapRoundTrip(benchmark::State& state) {
  const std::string command = "unzip -p '" + Pristine().string() + "' maps/bench.bsp";
  std::string map;
  {
    FILE* pipe = ::popen(command.c_str(), "r");
    Check(pipe != nullptr, "cannot run unzip");
    std::vector<char> buffer(1024 * 1024);
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      map.append(buffer.data(), got);
    Check(::pclose(pipe) == 0, "unzip failed");
  }
  std::vector<Bytef> deflated(compressBound(static_cast<uLong>(map.size())));
  std::vector<Bytef> inflated(map.size());
  for (auto _ : state) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(map.data());
    stream.avail_in = static_cast<uInt>(map.size());
    stream.next_out = deflated.data();
    stream.avail_out = static_cast<uInt>(deflated.size());
    Check(deflate(&stream, Z_FINISH) == Z_STREAM_END, "deflate failed");
    const uLong size = stream.total_out;
    deflateEnd(&stream);
    z_stream back{};
    inflateInit2(&back, -15);
    back.next_in = deflated.data();
    back.avail_in = static_cast<uInt>(size);
    back.next_out = inflated.data();
    back.avail_out = static_cast<uInt>(inflated.size());
    Check(inflate(&back, Z_FINISH) == Z_STREAM_END, "inflate failed");
    inflateEnd(&back);
    benchmark::DoNotOptimize(inflated.data());
  }
}

BENCHMARK(BM_ChangeArchiveMaps)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ChangeManyMaps)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ManualRoute)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RawCopy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MapRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
