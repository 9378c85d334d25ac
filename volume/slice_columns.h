// The grid's columns of one slice, each worked out once: the signed reach
// the solver finds for the column's x at the slice's depth, its float
// reciprocal, and the yaw's margin there. A point of a row is found by its
// x, with a cursor that follows the rows as the sweeps list them.
#pragma once

#include <cstddef>
#include <vector>

#include "kinematics/ik_solver.h"
#include "kinematics/leg_description.h"

class SliceColumns {
public:
    SliceColumns(const LegDescription& leg, const std::vector<float>& grid, float depth);

    struct Column {
        float reach;
        float inverseReach;  // 1 / reach in float
        int yawMargin;       // -1 where the yaw is out of its range
    };

    // The column of x, found from `column` on (points of a row come in
    // rising x, a subsequence of the grid's samples) and left there; an x
    // off the grid is worked out on its own.
    Column At(float x, size_t& column) const;

    size_t Count() const { return grid_.size(); }
    // Arrays of Count() values, for four or eight columns at a time.
    const float* Xs() const { return grid_.data(); }
    const float* Reaches() const { return reach_.data(); }
    const float* InverseReaches() const { return inverseReach_.data(); }
    const int* YawMargins() const { return yawMargin_.data(); }

private:
    Column Of(float x) const;

    const JointRange yawRange_;
    const IKSolver IK_;
    const float depth_;
    const std::vector<float> grid_;  // its own: a finder may outlive the caller's
    std::vector<float> reach_;
    std::vector<float> inverseReach_;
    std::vector<int> yawMargin_;
};
