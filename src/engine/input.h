// Records that carry typed, picked and pointed input between the input line,
// the viewports, the main window and the command engine.
#pragma once

#include <cstdint>

#include "model/geometry.h"
#include "model/screen.h"  // FlaggedPoint

// What a typed or picked input is.
enum InputKind { kInputAbsolute = 0, kInputRelative = 1, kInputNumber = 2 };

// One typed or picked input; a single number travels in x with y and z 0.
struct CmdInput {
    int32_t kind = kInputAbsolute;
    double x = 0;
    double y = 0;
    double z = 0;
};

// One pick in a viewport: the entity hit, whether it joined the selection, and where.
struct PickInput {
    int32_t kind = 0;
    int32_t index = 0;
    int32_t selected = 0;
    double x = 0;
    double y = 0;
    double z = 0;
};

// Rubber band from anchor to the cursor: kind 0 none, 1 a line, 2 a rectangle in
// the working plane; secondOn draws a second band from secondAnchor.
struct RubberBand {
    Point3 anchor;
    int32_t kind = 0;
    Point3 secondAnchor;
    int32_t secondOn = 0;
};

// Object-snap modes; 3 and 4 are unused.
enum SnapMode { kSnapOff = 0, kSnapEnd = 1, kSnapMid = 2, kSnapNearest = 5 };

// What the mouse does in a viewport; also the index into the main window's cursor table.
enum MouseMode { kMouseNone = 0, kMouseZoom = 1, kMouseRotate = 2, kMouseSelect = 3, kMousePoint = 4, kMousePan = 5 };

// Transform that the viewports apply to the preview arrays.
enum PreviewMode { kPreviewNone = 0, kPreviewMirror = 1, kPreviewScale = 2, kPreviewMove = 3, kPreviewStretch = 4, kPreviewRotate = 5 };

// The working plane, also the index of its normal axis; its in-plane axes
// (first, second) are (y, z), (z, x) and (x, y).
enum WorkPlane { kPlaneYZ = 0, kPlaneXZ = 1, kPlaneXY = 2 };

// Axes icon: none, lower-left corner, or at the model origin.
enum UcsIconMode { kUcsOff = 0, kUcsOn = 1, kUcsOrigin = 2 };

// Running transparent view command inside another command.
enum TransparentMode { kTransparentNone = 0, kTransparentZoom = 1, kTransparentPan = 2, kTransparentRotate = 3 };
