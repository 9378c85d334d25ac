// The axes and the leg, drawn into the front buffer (the cloud is drawn by
// cloud_drawing.cpp). Every pen is made, used and deleted within one call,
// with the context's previous pen selected back.
#include "render/leg.h"
#include "kinematics/truncate.h"
#include "render/pixel_axis.h"
#include "platform/win32.h"

namespace {

const COLORREF kVerticalAxisColour = 0x0000FF;    // red
const COLORREF kHorizontalAxisColour = 0xFF0000;  // blue
const COLORREF kLegColour = 0x969696;             // grey
const COLORREF kRealLegColour = RGB(0, 220, 255); // light blue, unlike the margin ramp
const COLORREF kJoggedLegColour = RGB(255, 170, 0); // orange, unlike the real leg and the ramp
const int kPenWidth = 2;
const int kRealLegPenWidth = 1;
const int kAxisLength = 800;

void DrawLine(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, kPenWidth, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// Root to knee to foot, frame pixels.
void DrawChain(HDC dc, COLORREF colour, int width, const D3DXVECTOR3& root, const D3DXVECTOR3& knee,
               const D3DXVECTOR3& foot) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, TruncateToInt(root.x), TruncateToInt(root.y), nullptr);
    LineTo(dc, TruncateToInt(knee.x), TruncateToInt(knee.y));
    LineTo(dc, TruncateToInt(foot.x), TruncateToInt(foot.y));
    SelectObject(dc, previous);
    DeleteObject(pen);
}

}  // namespace

void Leg::DrawAxes() {
    int x = TruncateToInt(origin.x);
    int y = TruncateToInt(origin.y);
    DrawLine(frontDC, kVerticalAxisColour, x, 0, x, kAxisLength);
    DrawLine(frontDC, kHorizontalAxisColour, 0, y, kAxisLength, y);
}

void Leg::DrawLeg() {
    // The chain is built before every frame; without it there is nothing to draw.
    if (joints.size() < 3) return;
    DrawChain(frontDC, kLegColour, kPenWidth, joints[0], joints[1], joints[2]);
}

void Leg::DrawRealLeg(const D3DXVECTOR3& knee, const D3DXVECTOR3& foot) {
    DrawChain(frontDC, kRealLegColour, kRealLegPenWidth, rootOffset + origin, FramePoint(knee, scale, origin),
              FramePoint(foot, scale, origin));
}

void Leg::DrawJoggedLeg(const D3DXVECTOR3& knee, const D3DXVECTOR3& foot) {
    DrawChain(frontDC, kJoggedLegColour, kRealLegPenWidth, rootOffset + origin, FramePoint(knee, scale, origin),
              FramePoint(foot, scale, origin));
}
