// The reachable cloud into the workspace buffer: every pixel that some
// point of the list falls on, in the cloud's colour. A grid step is 0.75
// pixel at any leg's scale (reach / 500 units at 375 / reach pixels per
// unit), so a run of neighbouring points in a grid row falls on columns
// that each equal the one before or exceed it by one, and covers every
// column between its ends: such a run is one span, filled in one call
// instead of one SetPixel a point. A list of any other shape only makes
// more, shorter spans; the pixels are those of one SetPixel a point. A
// band of pixel rows starts a row afresh, so plotting bands side by side
// sets the same pixels.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/leg.h"
#include "kinematics/point_lanes.h"
#include "kinematics/truncate.h"
#include "parallel/worker_pool.h"
#include "platform/win32.h"
#include "render/pixel_axis.h"
#include "render/row_bands.h"

namespace {

const COLORREF kCloudColour = 0x142000;  // dark green

// No bitmap is this wide or tall: a span is cut to it before it reaches
// GDI, whose coordinates do not go much further (2^27 on Windows).
constexpr int kFarthestPixel = 1 << 24;

// The columns [first, last] of pixel row y, in the brush selected (the
// cloud's) and the null pen, which leaves a rectangle one pixel short on
// the right and at the bottom. A lone pixel is a SetPixel, the cheaper call.
void FillColumns(HDC dc, int first, int last, int y) {
    if (last < 0 || first > kFarthestPixel) return;
    if (first == last) {
        SetPixel(dc, first, y, kCloudColour);
        return;
    }
    first = first < 0 ? 0 : first;
    last = last > kFarthestPixel ? kFarthestPixel : last;
    Rectangle(dc, first, y, last + 2, y + 2);
}

// A span of columns being gathered along one pixel row.
struct Span {
    int first;
    int last;
    // Takes the next point's column: the span grows while it stays on the
    // last column or steps one on; anything else fills it and starts anew.
    void Take(int column, HDC dc, int y) {
        const int64_t step = int64_t{column} - last;
        if (step == 0 || step == 1) {
            last = column;
            return;
        }
        FillColumns(dc, first, last, y);
        first = last = column;
    }
};

#ifdef TAVRIN_POINT_LANES
// The points from `i` on that continue the row at height y, four at a
// time, while all four do: their columns are computed side by side with the
// same float steps (packed multiply and add round each lane as the scalar
// ones do, and the packed truncation gives INT_MIN for every value that
// TruncateToInt maps to INT_MIN). Four that each stay on the column before
// or step one on just extend the span; others go to it one by one. Returns
// the first point it did not take.
size_t SpanFourAtATime(const D3DXVECTOR3* points, size_t i, size_t count, float y, PixelAxis x, Span& span, HDC dc,
                       int py) {
    const __m128 rowY = _mm_set1_ps(y);
    const __m128 scale = _mm_set1_ps(x.scale);
    const __m128 origin = _mm_set1_ps(x.origin);
    const __m128i one = _mm_set1_epi32(1);
    for (; count - i >= 4; i += 4) {
        const PointLanes four = FourPoints(points + i);
        if (_mm_movemask_ps(_mm_cmpeq_ps(four.ys, rowY)) != 0xF) break;
        const __m128i columns = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(four.xs, scale), origin));
        // Each lane against the lane left of it; lane 0 against the span's
        // last column. The difference wraps only between INT_MIN and a
        // column near INT_MAX, which no float truncates to.
        const __m128i before = _mm_or_si128(_mm_slli_si128(columns, 4), _mm_cvtsi32_si128(span.last));
        const __m128i step = _mm_sub_epi32(columns, before);
        const __m128i continues = _mm_or_si128(_mm_cmpeq_epi32(step, _mm_setzero_si128()), _mm_cmpeq_epi32(step, one));
        if (_mm_movemask_ps(_mm_castsi128_ps(continues)) == 0xF) {
            span.last = _mm_cvtsi128_si32(_mm_srli_si128(columns, 12));
            continue;
        }
        int lanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), columns);
        for (int lane = 0; lane < 4; ++lane) span.Take(lanes[lane], dc, py);
    }
    return i;
}
#endif

// Points [from, to) of the list, starting at the first point of a row.
// With a band, rows it does not own are left out; false if there were any.
// A row above the bitmap, or of a y beyond the int range, sets nothing.
bool PlotPoints(const D3DXVECTOR3* points, size_t from, size_t to, PixelAxis across, PixelAxis down, HDC dc,
                const RowBand* band = nullptr) {
    bool owned = true;
    for (size_t i = from; i < to;) {
        const float y = points[i].y;
        const int py = down.Pixel(y);
        const bool offBitmap = py < 0 || py > kFarthestPixel;
        if (offBitmap || (band && !band->Owns(py))) {
            owned = owned && offBitmap;
            // Past this point at least: a y of no number is a row alone.
            i = RowEnd(points, i + 1, to, y);
            continue;
        }
        Span span{across.Pixel(points[i].x), across.Pixel(points[i].x)};
        ++i;
#ifdef TAVRIN_POINT_LANES
        i = SpanFourAtATime(points, i, to, y, across, span, dc, py);
#endif
        for (; i < to && points[i].y == y; ++i) span.Take(across.Pixel(points[i].x), dc, py);
        FillColumns(dc, span.first, span.last, py);
    }
    return owned;
}

}  // namespace

// In bands of pixel rows on every core where the list comes in rows, as the
// sweeps give it; else, or should a band meet a row it does not own, on
// this thread. Either way the same pixels are set.
void Leg::DrawWorkspace() {
    if (!workspaceReady) return;
    const D3DXVECTOR3* points = workspace.data();
    const size_t count = workspace.size();
    const PixelAxis across{scale.x, origin.x}, down{scale.y, origin.y};
    const HDC dc = workspaceDC;
    const HBRUSH cloud = CreateSolidBrush(kCloudColour);
    const HGDIOBJ previousBrush = SelectObject(dc, cloud);
    const HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
    WorkerPool& pool = SharedPool();
    std::vector<RowBand> bands;
    std::atomic<bool> strays{true};
    if (CutIntoRowBands(dc, points, count, down, pool, bands)) {
        strays = false;
        pool.Run(static_cast<int>(bands.size()), [&](int k) {
            const RowBand& band = bands[k];
            if (!PlotPoints(points, band.from, band.to, across, down, dc, &band)) strays = true;
        });
    }
    if (strays) PlotPoints(points, 0, count, across, down, dc);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DeleteObject(cloud);
}
