// The window's margin mode: the reachable cloud coloured by each point's
// joint margin (volume/margin_ramp.h), and a one-line legend for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "kinematics/point_list.h"
#include "platform/win32.h"

class WorkerPool;

// Plots every point of a slice's list in the ramp's colour for its margin
// (margins[i] for points[i]), on the pixels the plain cloud uses: column
// TruncateToInt(x * scaleX + originX), row TruncateToInt(y * scaleY +
// originY), the product and the sum each rounded to float. A pixel that
// several points fall on shows the smallest of their margins, so an end
// stop is never hidden by a neighbour further from one. With a pool, a
// list in rows of rising y (as the sweeps give it) is plotted in bands of
// pixel rows on its threads, to the same pixels.
void DrawMarginCloud(HDC dc, const PointList& points, const std::vector<uint8_t>& margins, float scaleX,
                     float originX, float scaleY, float originY, WorkerPool* pool = nullptr);

// Finds the margins of points [from, to) of a list into out[from, to);
// called from several threads at once, on pieces apart.
using MarginFinder = std::function<void(size_t from, size_t to, uint8_t* out)>;

// The same cloud, the margins found as it is plotted: each band's by the
// thread that then plots the band, while its points are in that core's
// cache; where the list is not plotted in bands, all of them first, on the
// pool's threads.
void DrawMarginCloud(HDC dc, const PointList& points, const MarginFinder& find, float scaleX, float originX,
                     float scaleY, float originY, WorkerPool* pool = nullptr);

// "joint margin 0 5 10 15 20 25 30+ degrees", each number in its colour,
// at the bottom left of a frame frameHeight pixels high. Leaves the DC's
// text colour and background mode as it found them.
void DrawMarginLegend(HDC dc, int frameHeight);
