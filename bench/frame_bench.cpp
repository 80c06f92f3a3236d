// What a frame of main_windows costs, how much of that is the program's own
// code rather than SDL's and SDL_ttf's, and whether a long run holds on to
// memory. Everything draws on SDL's software renderer over a 320x480 memory
// surface, so the clock sees the drawing itself: no display, no GPU driver,
// no vsync.
//
//   BM_ProgramFrame    RUNFRAME(), as the frame loop runs it
//   BM_BareFrame       the library calls that frame makes, written out bare
//   BM_FramePair       both, alternating frame by frame in one loop, each
//                      timed on its own; "ratio" is program / bare. Drift in
//                      clock speed or load hits both halves alike here, so
//                      this is the figure to compare by.
//   BM_CountFrame, BM_GetFps, BM_FpsText, BM_OwnShare
//                      the program's own work in a frame, without SDL
//   BM_ResidentMemory  resident set after 1 000 and after 100 000 frames
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "SDL.h"
#include "SDL_image.h"
#include "SDL_ttf.h"
#include "app.hpp"
#include "drawing.hpp"
#include "frame_timing.hpp"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

constexpr int FRAME_W = 320;
constexpr int FRAME_H = 480;
constexpr int FONT_POINTS = 18;
constexpr const char *FONT_FILE = MW_SOURCE_DIR "/data/pf_ronda_seven.ttf";
constexpr const char *LOGO_FILE = MW_SOURCE_DIR "/data/SDL_logo.png";

// The program's drawing globals pointed at a software renderer over a memory
// surface. One for the whole run: every benchmark then draws with the same
// font (and so the same glyph cache) and the same logo texture, and the
// comparison between them is not a comparison between set-ups.
class SoftwareFrame {
 public:
  static SoftwareFrame &get() {
    static SoftwareFrame frame;
    return frame;
  }

  // Points RENDER, FONT and IMAGE at this frame's, or marks STATE as failed.
  bool bind(benchmark::State &state) const {
    if (!error_.empty()) {
      state.SkipWithError(error_.c_str());
      return false;
    }
    RENDER = render_;
    FONT = font_;
    IMAGE = image_;
    return true;
  }

  SDL_Renderer *render() const { return render_; }
  TTF_Font *font() const { return font_; }
  SDL_Texture *image() const { return image_; }

  SoftwareFrame(const SoftwareFrame &) = delete;
  SoftwareFrame &operator=(const SoftwareFrame &) = delete;

 private:
  SoftwareFrame() {
    if (TTF_Init() != 0) {
      error_ = std::string("TTF_Init: ") + SDL_GetError();
      return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ == nullptr) {
      error_ = std::string("frame surface: ") + SDL_GetError();
      return;
    }
    render_ = SDL_CreateSoftwareRenderer(surface_);
    if (render_ == nullptr) {
      error_ = std::string("software renderer: ") + SDL_GetError();
      return;
    }
    font_ = TTF_OpenFont(FONT_FILE, FONT_POINTS);
    if (font_ == nullptr) {
      error_ = std::string("font: ") + SDL_GetError();
      return;
    }
    image_ = IMG_LoadTexture(render_, LOGO_FILE);
    if (image_ == nullptr) {
      error_ = std::string("logo: ") + SDL_GetError();
    }
  }

  ~SoftwareFrame() {
    RENDER = nullptr;
    FONT = nullptr;
    IMAGE = nullptr;
    SDL_DestroyTexture(image_);
    TTF_CloseFont(font_);
    SDL_DestroyRenderer(render_);
    SDL_FreeSurface(surface_);
    TTF_Quit();
  }

  SDL_Surface *surface_ = nullptr;
  SDL_Renderer *render_ = nullptr;
  TTF_Font *font_ = nullptr;
  SDL_Texture *image_ = nullptr;
  std::string error_;
};

// One pass of the program's frame loop, less the event polling.
void PROGRAM_FRAME() { RUNFRAME(); }

// Every SDL and SDL_ttf call PROGRAM_FRAME makes, in the same order and with
// the same arguments, and nothing of the program's. READOUT stands in for the
// frame count, so the read-out is built as the program builds it and is as
// long as the program's.
void BARE_FRAME(const SoftwareFrame &frame, int32_t readout) {
  SDL_Renderer *const render = frame.render();
  TTF_Font *const font = frame.font();
  benchmark::DoNotOptimize(SDL_GetTicks());
  SDL_RenderClear(render);
  const SDL_Rect logo = {0, 80, 199, 99};
  SDL_RenderCopy(render, frame.image(), nullptr, &logo);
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
  text("SDL ON ANDROID", 100, 185, {255, 0, 0, 255});
  const std::string fps = "FPS:" + std::to_string(readout);
  text(fps.c_str(), 20, 20, {255, 0, 255, 255});
  SDL_RenderPresent(render);
}

// The counter as the program starts it.
void FRESH_COUNTER() {
  TIME_ = 0;
  MS_PREV_ = 0;
  FPSCOUNT = 0;
  LASTFPSCOUNT = 0;
}

// The counter as it stands in a running program the moment a window has
// closed on READOUT frames: the timed frames then show a read-out of the
// length a running program shows, not the short "FPS:1", "FPS:2", ... of
// its first second.
void RESUME_COUNTER(int32_t readout) {
  TIME_ = static_cast<int32_t>(SDL_GetTicks());
  MS_PREV_ = TIME_;
  FPSCOUNT = 0;
  LASTFPSCOUNT = readout;
}

// The count a program drawing FRAME in a loop settles on: a fresh counter
// run until its first whole window closes, after enough frames to fill the
// glyph cache.
template <class Frame>
int32_t SETTLED_READOUT(Frame frame) {
  for (int i = 0; i < 200; ++i) {
    frame();
  }
  RESUME_COUNTER(0);
  const int32_t began = MS_PREV_;
  while (MS_PREV_ == began) {
    frame();
  }
  return LASTFPSCOUNT;
}

// Frames the program draws alone.
int32_t PROGRAM_READOUT() {
  static const int32_t readout = SETTLED_READOUT(PROGRAM_FRAME);
  return readout;
}

// Frames the program draws while every other frame is a bare one: its own
// count is then about half.
int32_t PAIR_READOUT() {
  static const int32_t readout = SETTLED_READOUT([] {
    PROGRAM_FRAME();
    BARE_FRAME(SoftwareFrame::get(), GETFPS());
  });
  return readout;
}

// The frame as it stands on the renderer's surface.
std::string PIXELS(SDL_Renderer *render) {
  std::string pixels(static_cast<size_t>(FRAME_W * FRAME_H * 4), '\0');
  if (SDL_RenderReadPixels(render, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), FRAME_W * 4) != 0) {
    return {};
  }
  return pixels;
}

// Whether BARE_FRAME puts on the surface exactly what RUNFRAME does when the
// read-out shows READOUT: if not, the two do not do the same work and timing
// one against the other says nothing.
bool BARE_MATCHES_PROGRAM(const SoftwareFrame &frame, int32_t readout) {
  RESUME_COUNTER(readout);
  RUNFRAME();
  const std::string program = PIXELS(frame.render());
  // Blue in between, so that a frame left over cannot pass for a new one;
  // then back to the renderer's own clear colour, which the program never sets.
  Uint8 r = 0;
  Uint8 g = 0;
  Uint8 b = 0;
  Uint8 a = 0;
  SDL_GetRenderDrawColor(frame.render(), &r, &g, &b, &a);
  SDL_SetRenderDrawColor(frame.render(), 0, 0, 255, 255);
  SDL_RenderClear(frame.render());
  SDL_SetRenderDrawColor(frame.render(), r, g, b, a);
  BARE_FRAME(frame, readout);
  return !program.empty() && program == PIXELS(frame.render());
}

double TEXT_CHARS(int32_t readout) { return static_cast<double>(("FPS:" + std::to_string(readout)).size()); }

// ---------------------------------------------------------------- frames

void BM_ProgramFrame(benchmark::State &state) {
  if (!SoftwareFrame::get().bind(state)) {
    return;
  }
  RESUME_COUNTER(PROGRAM_READOUT());
  for (auto _ : state) {
    PROGRAM_FRAME();
  }
  // What the last timed frame showed, to hold against BM_BareFrame's.
  state.counters["readout_chars"] = static_cast<double>(FPSTEXT().size());
}

void BM_BareFrame(benchmark::State &state) {
  const SoftwareFrame &frame = SoftwareFrame::get();
  if (!frame.bind(state)) {
    return;
  }
  const int32_t readout = PROGRAM_READOUT();
  if (!BARE_MATCHES_PROGRAM(frame, readout)) {
    state.SkipWithError("the bare frame draws something other than the program's");
    return;
  }
  for (auto _ : state) {
    BARE_FRAME(frame, readout);
  }
  state.counters["readout_chars"] = TEXT_CHARS(readout);
}

void BM_FramePair(benchmark::State &state) {
  const SoftwareFrame &frame = SoftwareFrame::get();
  if (!frame.bind(state)) {
    return;
  }
  using Clock = std::chrono::steady_clock;
  const int32_t readout = PAIR_READOUT();
  if (!BARE_MATCHES_PROGRAM(frame, readout)) {
    state.SkipWithError("the bare frame draws something other than the program's");
    return;
  }
  RESUME_COUNTER(readout);
  Clock::duration program{};
  Clock::duration bare{};
  // Which goes first swaps every pair, so neither always inherits the
  // caches the other left.
  bool program_first = true;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    if (program_first) {
      PROGRAM_FRAME();
    } else {
      BARE_FRAME(frame, readout);
    }
    const Clock::time_point t1 = Clock::now();
    if (program_first) {
      BARE_FRAME(frame, readout);
    } else {
      PROGRAM_FRAME();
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
  state.counters["readout_chars_program"] = static_cast<double>(FPSTEXT().size());
  state.counters["readout_chars_bare"] = TEXT_CHARS(readout);
}

constexpr int FRAME_REPETITIONS = 15;

BENCHMARK(BM_ProgramFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(FRAME_REPETITIONS)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(FRAME_REPETITIONS)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FramePair)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(FRAME_REPETITIONS)
    ->ReportAggregatesOnly(true);

// ------------------------------------------------- the program's own share

constexpr int OWN_REPETITIONS = 5;

void BM_CountFrame(benchmark::State &state) {
  FRESH_COUNTER();
  Uint32 tick = 0;
  for (auto _ : state) {
    COUNTFRAME(tick++);
  }
  benchmark::DoNotOptimize(FPSCOUNT);
}

void BM_GetFps(benchmark::State &state) {
  FRESH_COUNTER();
  LASTFPSCOUNT = 5000;
  FPSCOUNT = 4000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GETFPS());
  }
}

// The read-out for a count of range(0) frames.
void BM_FpsText(benchmark::State &state) {
  FRESH_COUNTER();
  LASTFPSCOUNT = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FPSTEXT());
  }
  state.counters["readout_chars"] = static_cast<double>(FPSTEXT().size());
}

// All of a frame that is not an SDL or SDL_ttf call. The counter takes a
// tick a frame, so a window closes every 1 001 frames and the read-out runs
// through three- and four-digit counts as it does in a running program.
void BM_OwnShare(benchmark::State &state) {
  FRESH_COUNTER();
  Uint32 tick = 0;
  // The positions, sizes and colours the frame passes to DRAW and RENDERTEXT.
  // They go through DoNotOptimize so the rectangles and the colour below are
  // built from values the compiler cannot fold, as DRAW and RENDERTEXT build
  // theirs from their parameters next to SDL calls that cannot be taken out.
  int32_t x = 0;
  int32_t y = 80;
  int32_t w = 199;
  int32_t h = 99;
  int32_t r = 255;
  int32_t g = 0;
  int32_t b = 255;
  int text_w = 80;
  int text_h = 20;
  for (auto _ : state) {
    COUNTFRAME(tick++);  // TIMERUPDATE less SDL_GetTicks
    // RUNFRAME hands RENDERTEXT its caption as a literal, made a std::string on each call.
    const std::string caption("SDL ON ANDROID");
    benchmark::DoNotOptimize(caption);
    const std::string readout = FPSTEXT();  // DRAWFPS; GETFPS inside
    benchmark::DoNotOptimize(readout);
    for (int32_t *v : {&x, &y, &w, &h, &r, &g, &b}) {
      benchmark::DoNotOptimize(*v);
    }
    benchmark::DoNotOptimize(text_w);
    benchmark::DoNotOptimize(text_h);
    const SDL_Rect logo = {x, y, w, h};
    // Both texts: a colour from the low bytes, a box from the surface's size.
    for (int pass = 0; pass < 2; ++pass) {
      const SDL_Color colour = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                                SDL_ALPHA_OPAQUE};
      const SDL_Rect box = {x, y, text_w, text_h};
      benchmark::DoNotOptimize(colour);
      benchmark::DoNotOptimize(box);
    }
    benchmark::DoNotOptimize(logo);
  }
}

BENCHMARK(BM_CountFrame)->Repetitions(OWN_REPETITIONS)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetFps)->Repetitions(OWN_REPETITIONS)->ReportAggregatesOnly(true);
BENCHMARK(BM_FpsText)
    ->Arg(5)
    ->Arg(5000)
    ->Arg(50000)
    ->Repetitions(OWN_REPETITIONS)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OwnShare)->Repetitions(OWN_REPETITIONS)->ReportAggregatesOnly(true);

// --------------------------------------------------------- resident memory

// The process's resident set now, in KiB, or a negative value where there is
// no /proc to ask. Not getrusage: its ru_maxrss is the peak, and a peak
// cannot show memory being given back.
double RESIDENT_KIB() {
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

constexpr int SHORT_RUN = 1000;
constexpr int LONG_RUN = 100000;

// The program's frames from a fresh counter, as a run of the program draws
// them. Also SDL's count of live allocations, which SDL and SDL_ttf make
// through SDL_malloc: a leak there shows as a count, even one too small or
// too well pooled by malloc to move the resident set.
void BM_ResidentMemory(benchmark::State &state) {
  if (!SoftwareFrame::get().bind(state)) {
    return;
  }
  if (RESIDENT_KIB() < 0) {
    state.SkipWithError("no /proc/self/statm to read the resident set from");
    return;
  }
  for (auto _ : state) {
    FRESH_COUNTER();
    for (int i = 0; i < SHORT_RUN; ++i) {
      PROGRAM_FRAME();
    }
    const double short_kib = RESIDENT_KIB();
    const int short_allocs = SDL_GetNumAllocations();
    for (int i = SHORT_RUN; i < LONG_RUN; ++i) {
      PROGRAM_FRAME();
    }
    const double long_kib = RESIDENT_KIB();
    const int long_allocs = SDL_GetNumAllocations();
    state.counters["rss_kib_after_1000"] = short_kib;
    state.counters["rss_kib_after_100000"] = long_kib;
    state.counters["rss_growth_kib"] = long_kib - short_kib;
    state.counters["sdl_allocs_after_1000"] = short_allocs;
    state.counters["sdl_allocs_growth"] = long_allocs - short_allocs;
  }
}

// Once, whatever --benchmark_repetitions says: it is one long run, timed whole.
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
