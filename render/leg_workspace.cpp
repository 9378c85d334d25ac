// The leg's slice: swept at its depth and plotted, plain or by margin.
#include "render/leg.h"

#include <cstdint>
#include <vector>

#include "kinematics/grid.h"
#include "kinematics/sweep.h"
#include "parallel/worker_pool.h"
#include "render/margin_drawing.h"
#include "volume/margin.h"

// Lists every grid point of the slice at the target's depth that solves in
// range, row by row (rising y), each row in rising x, with z stored as 0.
// The fast sweep gives the list of one solve per grid point without paying
// for a million solves on every change of depth, in bands of rows on every
// core.
void Leg::ComputeWorkspace() {
    if (workspaceReady) return;
    WorkerPool& pool = SharedPool();
    FastSweep(description, target.z, GridSamples(description.Reach()), BandRunner{pool.Threads(), PoolRunner{&pool}},
              workspace);
    // The target may later go back to the last one that solved, at another
    // depth; the slice's margins are those of its own.
    workspaceDepth = target.z;
    workspaceReady = true;
}

void Leg::DrawMarginWorkspace() {
    if (!workspaceReady) return;
    const SliceMarginFinder finder(description, GridSamples(description.Reach()), workspaceDepth);
    const D3DXVECTOR3* points = workspace.data();
    const MarginFinder find = [&finder, points](size_t from, size_t to, uint8_t* out) {
        finder.Find(points, from, to, out);
    };
    DrawMarginCloud(workspaceDC, workspace, find, scale.x, origin.x, scale.y, origin.y, &SharedPool());
}
