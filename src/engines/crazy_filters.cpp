/*
 * Rewrites a picture in place with the filter that ApplyCrazyFilter picks. Filters that look at
 * neighbours go through filterChannels, which reads from a copy, while gamma and negative change
 * each pixel on its own. Posterizing first builds a palette from the whole picture and then maps
 * the pixels to it; dithering carries its rounding error along and down the rows. Nothing is kept
 * between calls, so the steps of a combined filter work together only through the picture they
 * hand on.
 */
#include "engines/crazy_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engines/raster_helpers.h"
#include "platform/numbers.h"

namespace rw {

namespace {

int clampLevel(int v) { return std::clamp(v, 0, 255); }

// Channel `k` (0 red, 1 green, 2 blue) of a colour.
int channel(Color32 c, int k) { return static_cast<int>((c >> (16 - 8 * k)) & 0xFFu); }

// Runs `f(x, y, channel) -> level` over every pixel of a copy of `picture`, each neighbour
// read with the edges repeated.
template <typename F>
void filterChannels(Bitmap32& picture, F f) {
  // Reading from a copy keeps results already written out of the neighbourhoods of later pixels.
  const Bitmap32 source = picture;
  const int w = source.width(), h = source.height();
  // The clamps need w and h of at least 1; for an empty picture the loops below never call this.
  auto at = [&](int x, int y, int k) {
    return channel(source.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)), k);
  };
  for (int y = 0; y < h; ++y) {
    Color32* row = picture.row(y);
    for (int x = 0; x < w; ++x) {
      row[x] = argb(255, f(at, x, y, 0), f(at, x, y, 1), f(at, x, y, 2));
    }
  }
}

// One occupied histogram cell. The index packs red, green and blue from high to low: colour (255,
// 128, 0) gives levels 31, 16, 0 and index 31 x 1024 + 16 x 32 + 0 = 32256.
struct Bin {
  int index;  // 5 bits per channel
  long long count;
};

// Median cut over a 5-bit histogram: at most n boxes, each giving the mean colour of its
// pixels.
std::vector<Color32> medianCutPalette(const Bitmap32& picture, int n) {
  constexpr int kBins = 1 << 15;
  // The sums keep the full 8-bit values, so a box's mean is not limited to the 32 steps of the
  // bins.
  std::vector<long long> count(kBins), sum(3 * kBins);
  const Color32* p = picture.data();
  for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
    const int r = redOf(p[i]), g = greenOf(p[i]), b = blueOf(p[i]);
    const int bin = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    ++count[bin];
    sum[3 * bin] += r;
    sum[3 * bin + 1] += g;
    sum[3 * bin + 2] += b;
  }
  std::vector<std::vector<Bin>> boxes(1);
  for (int i = 0; i < kBins; ++i) {
    if (count[i] > 0) boxes[0].push_back({i, count[i]});
  }
  auto level = [](int index, int k) { return (index >> (10 - 5 * k)) & 31; };
  // Each round turns one box into two, until there are n or none can be split.
  while (static_cast<int>(boxes.size()) < n) {
    // Split the box with the widest channel range.
    int best = -1, bestChannel = 0, bestRange = 0;
    for (int b = 0; b < static_cast<int>(boxes.size()); ++b) {
      for (int k = 0; k < 3; ++k) {
        int lo = 31, hi = 0;
        for (const Bin& bin : boxes[b]) {
          lo = std::min(lo, level(bin.index, k));
          hi = std::max(hi, level(bin.index, k));
        }
        // The strict comparison with a start of 0 passes over boxes without any spread, and on a
        // tie keeps the earlier box and channel.
        if (hi - lo > bestRange) best = b, bestChannel = k, bestRange = hi - lo;
      }
    }
    if (best < 0) break;  // every box holds a single bin
    std::vector<Bin>& box = boxes[best];
    std::sort(box.begin(), box.end(), [&](const Bin& a, const Bin& b) {
      return level(a.index, bestChannel) < level(b.index, bestChannel);
    });
    long long total = 0;
    for (const Bin& bin : box) total += bin.count;
    long long running = 0;
    std::size_t cut = 1;
    // Finds the fewest bins from the low end that hold at least half of the box's pixels. Counts
    // 5, 1, 1 cut after the first bin, since 5 x 2 >= 7.
    for (; cut < box.size(); ++cut) {
      running += box[cut - 1].count;
      if (running * 2 >= total) break;
    }
    // Keeps both halves non-empty. Counts 1, 1, 5 run the loop to its end at 3, and the clamp
    // brings the cut back to 2. The chosen box has a range above 0, hence at least two bins.
    cut = std::clamp<std::size_t>(cut, 1, box.size() - 1);
    // The upper half is copied out before the box shrinks, and push_back comes last because it may
    // move the boxes and leave the reference `box` dangling.
    std::vector<Bin> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
    box.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::vector<Color32> palette;
  for (const std::vector<Bin>& box : boxes) {
    long long c = 0, r = 0, g = 0, b = 0;
    for (const Bin& bin : box) {
      c += bin.count;
      r += sum[3 * bin.index];
      g += sum[3 * bin.index + 1];
      b += sum[3 * bin.index + 2];
    }
    // Only an empty picture leaves a box without pixels; the palette is then empty too.
    if (c > 0) {
      palette.push_back(argb(255, Round(static_cast<double>(r) / c), Round(static_cast<double>(g) / c),
                             Round(static_cast<double>(b) / c)));
    }
  }
  return palette;
}

}  // namespace

void posterizeOrdered(Bitmap32& picture, int n) {
  // An empty picture would give an empty palette, and palette.front() below needs an entry.
  if (picture.empty()) return;
  const std::vector<Color32> palette = medianCutPalette(picture, std::max(1, n));
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The dither's amplitude stays below half the spacing of n evenly spread levels, so a
  // picture made of palette colours keeps its colours.
  const double spread = 255.0 / std::max(2, n);
  for (int y = 0; y < picture.height(); ++y) {
    Color32* row = picture.row(y);
    for (int x = 0; x < picture.width(); ++x) {
      // Centres the matrix on zero: with n = 3 the spread is 85 and the offsets run from -40
      // (entry 0) to 40 (entry 15). One offset serves all three channels, so the dither shifts
      // brightness rather than hue.
      const int offset = Round(((kBayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5) * spread);
      const int r = clampLevel(redOf(row[x]) + offset), g = clampLevel(greenOf(row[x]) + offset),
                b = clampLevel(blueOf(row[x]) + offset);
      Color32 nearest = palette.front();
      long long best = -1;
      for (Color32 c : palette) {
        const long long dr = redOf(c) - r, dg = greenOf(c) - g, db = blueOf(c) - b;
        const long long d = dr * dr + dg * dg + db * db;
        // A negative `best` means no colour has been tried yet; equal distances keep the earlier
        // palette entry.
        if (best < 0 || d < best) best = d, nearest = c;
      }
      row[x] = nearest;
    }
  }
}

void ditherFloydSteinberg(Bitmap32& picture) {
  const int w = picture.width(), h = picture.height();
  // Pixel x sits at index x + 1. The spare cell at each end takes the error pushed past the left
  // and right edges, so the inner loop needs no edge test.
  std::vector<double> current(static_cast<std::size_t>(w) + 2), next(current.size());
  auto grey = [](Color32 c) { return (299 * redOf(c) + 587 * greenOf(c) + 114 * blueOf(c)) / 1000.0; };
  for (int x = 0; x < w; ++x) current[x + 1] = grey(picture.pixel(x, 0));
  for (int y = 0; y < h; ++y) {
    std::fill(next.begin(), next.end(), 0.0);
    // The next row's grey is loaded before it is overwritten and before error is added to it.
    // Below the last row the buffer stays at zero and its error is dropped.
    if (y + 1 < h) {
      for (int x = 0; x < w; ++x) next[x + 1] = grey(picture.pixel(x, y + 1));
    }
    Color32* row = picture.row(y);
    for (int x = 0; x < w; ++x) {
      const double old = current[x + 1];
      const double level = old < 128.0 ? 0.0 : 255.0;
      // A grey of 100 becomes black with error 100: 43.75 goes right, 18.75 below left, 31.25
      // below and 6.25 below right. The shares add up to the whole error, which keeps the average
      // brightness.
      const double error = old - level;
      current[x + 2] += error * 7 / 16;
      next[x] += error * 3 / 16;
      next[x + 1] += error * 5 / 16;
      next[x + 2] += error * 1 / 16;
      row[x] = level == 0.0 ? 0xFF000000u : 0xFFFFFFFFu;
    }
    std::swap(current, next);
  }
}

// Collects each black group by a flood fill with its own stack, so a large group causes no deep
// recursion. The group is whitened after it is complete, because its size is not known earlier.
void removeIsolatedBlack(Bitmap32& picture, int n) {
  const int w = picture.width(), h = picture.height();
  auto black = [&](int x, int y) { return (picture.pixel(x, y) & 0x00FFFFFFu) == 0; };
  std::vector<std::uint8_t> seen(picture.pixelCount());
  std::vector<int> group, stack;
  for (int y0 = 0; y0 < h; ++y0) {
    for (int x0 = 0; x0 < w; ++x0) {
      const std::size_t start = static_cast<std::size_t>(y0) * w + x0;
      if (seen[start] || !black(x0, y0)) continue;
      group.clear();
      stack.assign(1, static_cast<int>(start));
      seen[start] = 1;
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        group.push_back(at);
        const int x = at % w, y = at / w;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t i = static_cast<std::size_t>(ny) * w + nx;
            if (seen[i] || !black(nx, ny)) continue;
            // Marked when pushed, not when popped, so a pixel with several black neighbours enters
            // the stack and the count once.
            seen[i] = 1;
            stack.push_back(static_cast<int>(i));
          }
        }
      }
      if (static_cast<int>(group.size()) <= n) {
        for (int at : group) picture.data()[at] = 0xFFFFFFFFu;
      }
    }
  }
}

void gammaCorrect(Bitmap32& picture, double gamma) {
  int table[256];
  // One table serves all channels. With gamma 2, level 64 becomes 255 x sqrt(64 / 255), about 128;
  // gamma 1 changes nothing, and gamma must not be 0.
  for (int c = 0; c < 256; ++c) table[c] = clampLevel(Round(255.0 * std::pow(c / 255.0, 1.0 / gamma)));
  Color32* p = picture.data();
  for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
    p[i] = argb(255, table[redOf(p[i])], table[greenOf(p[i])], table[blueOf(p[i])]);
  }
}

void sobelEdges(Bitmap32& picture) {
  filterChannels(picture, [](auto at, int x, int y, int k) {
    const int gx = at(x + 1, y - 1, k) + 2 * at(x + 1, y, k) + at(x + 1, y + 1, k) -
                   at(x - 1, y - 1, k) - 2 * at(x - 1, y, k) - at(x - 1, y + 1, k);
    const int gy = at(x - 1, y + 1, k) + 2 * at(x, y + 1, k) + at(x + 1, y + 1, k) -
                   at(x - 1, y - 1, k) - 2 * at(x, y - 1, k) - at(x + 1, y - 1, k);
    // The magnitude can pass 255: an upright edge from black to white gives gx = 4 x 255 = 1020
    // and is capped, while a flat area gives 0.
    return clampLevel(Round(std::sqrt(static_cast<double>(gx) * gx + static_cast<double>(gy) * gy)));
  });
}

void negative(Bitmap32& picture) {
  Color32* p = picture.data();
  // The complement flips alpha as well, so it is set back to 255: 0xFF204060 becomes 0xFFDFBF9F.
  for (std::size_t i = 0; i < picture.pixelCount(); ++i) p[i] = 0xFF000000u | ~p[i];
}

void applyKernel3x3(Bitmap32& picture, const std::array<int, 9>& kernel) {
  filterChannels(picture, [&kernel](auto at, int x, int y, int k) {
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      // The sum is not divided, so weights that add up to 1 keep a flat area's level.
      for (int dx = -1; dx <= 1; ++dx) sum += kernel[(dy + 1) * 3 + dx + 1] * at(x + dx, y + dy, k);
    }
    return clampLevel(sum);
  });
}

void ApplyCrazyFilter(Bitmap32& picture, CrazyFilter filter, int n) {
  switch (filter) {
    case CrazyFilter::None:
      return;
    case CrazyFilter::Posterize:
      posterizeOrdered(picture, n);
      return;
    case CrazyFilter::Dither:
      ditherFloydSteinberg(picture);
      // Needs the pure black and white that the dithering leaves; here n is a group size in
      // pixels.
      removeIsolatedBlack(picture, n);
      return;
    case CrazyFilter::Photocopy:
      // n = 3 is gamma 1, smaller values darken and larger ones brighten before the edges are
      // measured. Sobel leaves bright edges on black, and the negative turns them into dark lines
      // on white.
      gammaCorrect(picture, n / 3.0);
      sobelEdges(picture);
      negative(picture);
      return;
    case CrazyFilter::Sharpen:
      applyKernel3x3(picture, EmbossKernel(n));
      return;
  }
}

}  // namespace rw
