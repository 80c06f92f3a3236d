// What a frame of main_windows costs against the bare SDL and SDL_ttf calls
// it has to make, and whether a long run holds on to memory. Both draw on
// SDL's software renderer over a window-sized memory surface, the frame the tests
// draw on, so the clock sees the drawing itself: no display, no GPU driver,
// no vsync.
//
//   BM_FramePair       the program's frame and the bare one, alternating frame
//                      by frame in one loop, each timed on its own; "ratio" is
//                      program / bare. Drift in clock speed or load hits both
//                      halves alike.
//   BM_ResidentMemory  the resident set after 100 000 frames, and its growth
//                      since frame 1 000
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "SDL.h"
#include "SDL_ttf.h"
#include "app.hpp"
#include "frame_pixels.hpp"
#include "frame_timing.hpp"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

// One frame for the whole run: the pair and the memory run then draw with the
// same font (and so the same glyph cache) and the same logo texture.
bool frame_ready(benchmark::State &state) {
  static const SoftwareFrame frame(true);
  static const std::string error = frame.ready() ? "" : std::string("software frame: ") + SDL_GetError();
  if (!error.empty()) {
    // Google Benchmark 1.7 (Debian 12) takes only a C string here; 1.8 and
    // later take the std::string too.
    state.SkipWithError(error.c_str());  // NOLINT(readability-redundant-string-cstr)
    return false;
  }
  return true;
}

SDL_Color rgb(int r, int g, int b) {
  return {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), SDL_ALPHA_OPAQUE};
}

// Every SDL and SDL_ttf call run_frame makes, in the same order and with the
// same arguments, and nothing of the program's. readout stands in for the
// frame count, so the read-out is built as the program builds it and is as
// long as the program's.
void bare_frame(int32_t readout) {
  SDL_Renderer *const render = RENDER;
  TTF_Font *const font = FONT;
  benchmark::DoNotOptimize(SDL_GetTicks());
  SDL_RenderClear(render);
  const SDL_Rect logo = {logo_x, logo_y, logo_w, logo_h};
  SDL_RenderCopy(render, IMAGE, nullptr, &logo);
  const auto text = [render, font](const char *txt, int x, int y, SDL_Color colour) {
    SDL_Surface *surf = TTF_RenderText_Blended(font, txt, colour);
    if (surf == nullptr) {
      return;
    }
    const SDL_Rect box = {x, y, surf->w, surf->h};
    SDL_Texture *tex = SDL_CreateTextureFromSurface(render, surf);
    SDL_RenderCopy(render, tex, nullptr, &box);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(surf);
  };
  text(caption, caption_x, caption_y, rgb(caption_r, caption_g, caption_b));
  const std::string fps = "FPS:" + std::to_string(readout);
  text(fps.c_str(), readout_x, readout_y, rgb(readout_r, readout_g, readout_b));
  SDL_RenderPresent(render);
}

// The counter as it stands in a running program the moment a window has
// closed on readout frames: the timed frames then show a read-out of the
// length a running program shows, not the short "FPS:1", "FPS:2", ... of
// its first second.
void resume_counter(int32_t readout) {
  TIME_ = static_cast<int32_t>(SDL_GetTicks());
  MS_PREV_ = TIME_;
  FPSCOUNT = 0;
  LASTFPSCOUNT = readout;
}

// The count the program settles on while every other frame is a bare one:
// its first whole window, after enough frames to fill the glyph cache.
int32_t pair_readout() {
  static const int32_t readout = [] {
    for (int i = 0; i < 200; ++i) {
      run_frame();
      bare_frame(GETFPS());
    }
    resume_counter(0);
    const int32_t began = MS_PREV_;
    while (MS_PREV_ == began) {
      run_frame();
      bare_frame(GETFPS());
    }
    return LASTFPSCOUNT;
  }();
  return readout;
}

// Whether bare_frame puts on the surface exactly what run_frame does when the
// read-out shows readout: if not, the two do not do the same work and timing
// one against the other says nothing.
bool bare_matches_program(int32_t readout) {
  resume_counter(readout);
  run_frame();
  const Pixels program = read_back(RENDER);
  // Blue in between, so that a frame left over cannot pass for a new one;
  // then back to the renderer's own clear colour, which the program never sets.
  Uint8 r = 0;
  Uint8 g = 0;
  Uint8 b = 0;
  Uint8 a = 0;
  SDL_GetRenderDrawColor(RENDER, &r, &g, &b, &a);
  SDL_SetRenderDrawColor(RENDER, 0, 0, 255, 255);
  SDL_RenderClear(RENDER);
  SDL_SetRenderDrawColor(RENDER, r, g, b, a);
  bare_frame(readout);
  return !program.empty() && program == read_back(RENDER);
}

void BM_FramePair(benchmark::State &state) {
  if (!frame_ready(state)) {
    return;
  }
  using Clock = std::chrono::steady_clock;
  const int32_t readout = pair_readout();
  if (!bare_matches_program(readout)) {
    state.SkipWithError("the bare frame draws something other than the program's");
    return;
  }
  resume_counter(readout);
  Clock::duration program{};
  Clock::duration bare{};
  // Which goes first swaps every pair, so neither always inherits the
  // caches the other left.
  bool program_first = true;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts the runs
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    if (program_first) {
      run_frame();
    } else {
      bare_frame(readout);
    }
    const Clock::time_point t1 = Clock::now();
    if (program_first) {
      bare_frame(readout);
    } else {
      run_frame();
    }
    const Clock::time_point t2 = Clock::now();
    program += program_first ? t1 - t0 : t2 - t1;
    bare += program_first ? t2 - t1 : t1 - t0;
    program_first = !program_first;
  }
  const double frames = static_cast<double>(state.iterations());
  const double program_ns = std::chrono::duration<double, std::nano>(program).count();
  const double bare_ns = std::chrono::duration<double, std::nano>(bare).count();
  state.counters["program_us"] = program_ns / frames / 1000.0;
  state.counters["bare_us"] = bare_ns / frames / 1000.0;
  state.counters["ratio"] = program_ns / bare_ns;
}

BENCHMARK(BM_FramePair)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The process's resident set now, in KiB, or a negative value where there is
// no /proc to ask. Not getrusage: its ru_maxrss is the peak, and a peak
// cannot show memory being given back.
double resident_kib() {
#if defined(__linux__)
  std::FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) {
    return -1.0;
  }
  long pages = 0;
  long resident = 0;
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  if (read != 2) {
    return -1.0;
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
#else
  return -1.0;
#endif
}

// The program's frames from a fresh counter, as a run of the program draws
// them. Growth is counted from frame 1 000, by when SDL_ttf's glyph cache and
// the renderer's buffers, which they keep, have filled.
void BM_ResidentMemory(benchmark::State &state) {
  if (!frame_ready(state)) {
    return;
  }
  if (resident_kib() < 0) {
    state.SkipWithError("no /proc/self/statm to read the resident set from");
    return;
  }
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts the runs
  for (auto _ : state) {
    TIME_ = MS_PREV_ = FPSCOUNT = LASTFPSCOUNT = 0;  // as the program starts
    for (int i = 0; i < 1000; ++i) {
      run_frame();
    }
    const double settled_kib = resident_kib();
    for (int i = 1000; i < 100000; ++i) {
      run_frame();
    }
    const double long_kib = resident_kib();
    state.counters["rss_kib_after_100000"] = long_kib;
    state.counters["rss_growth_kib"] = long_kib - settled_kib;
  }
}

// Once, whatever --benchmark_repetitions says: it is one long run, timed whole.
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
