// The grid's columns of one slice, worked out once.
#include "volume/slice_columns.h"

#include <algorithm>

#include "volume/margin.h"

// Each grid x is solved once here, filling three arrays indexed like grid so the pointer accessors
// line up column by column.
SliceColumns::SliceColumns(const LegDescription& leg, const std::vector<float>& grid, float depth)
    : yawRange_(leg.ranges[kYawJoint]), IK_(leg.Solver()), depth_(depth), grid_(grid) {
    reach_.reserve(grid.size());
    inverseReach_.reserve(grid.size());
    yawMargin_.reserve(grid.size());
    for (float x : grid) {
        const Column c = Of(x);
        reach_.push_back(c.reach);
        inverseReach_.push_back(c.inverseReach);
        yawMargin_.push_back(c.yawMargin);
    }
}

SliceColumns::Column SliceColumns::At(float x, size_t& column) const {
    const size_t n = grid_.size();
    // A cursor already on x costs nothing; otherwise the next sample is tried, since a row's
    // points rise through the grid.
    if (!(column < n && grid_[column] == x)) {
        if (column + 1 < n && grid_[column + 1] == x) {
            ++column;
        } else {
            // The binary search needs grid sorted ascending and leaves column at the first sample
            // not below x, or at n.
            column = static_cast<size_t>(std::lower_bound(grid_.begin(), grid_.end(), x) - grid_.begin());
        }
    }
    // A miss, including column == n, falls back to solving x afresh.
    const bool onGrid = column < n && grid_[column] == x;
    return onGrid ? Column{reach_[column], inverseReach_[column], yawMargin_[column]} : Of(x);
}

// The solver's yaw and signed reach for x at the depth, as Solve finds
// them.
SliceColumns::Column SliceColumns::Of(float x) const {
    LegPose pose;
    pose.SetTarget(D3DXVECTOR3(x, 0, depth_));
    IKSolver IK = IK_;
    // For example, a yaw of 30 degrees gives e = 60.
    float e = 90.0f - static_cast<float>(ToDegrees(IK.YawAngle(pose)));
    // The margin is taken at e truncated to int, and -1 marks e outside the yaw range.
    return Column{pose.reach, 1.0f / pose.reach, yawRange_.Holds(e) ? RangeMargin(yawRange_, static_cast<int>(e)) : -1};
}
