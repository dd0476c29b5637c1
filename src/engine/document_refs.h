// The main window's document as the engine and each viewport refer to it: one
// set of non-owning references, filled once by the main window.
#pragma once

#include <cstdint>

#include "model/group.h"
#include "model/selection.h"
#include "model/text.h"

struct DocumentRefs {
    CadGroupArray* groups = nullptr;
    CadGroupArray* previewGroups = nullptr;
    CadLineArray* lines = nullptr;
    CadTriangleArray* triangles = nullptr;
    CadTextArray* texts = nullptr;
    CadLineArray* previewLines = nullptr;
    CadTriangleArray* previewTriangles = nullptr;
    CadTextArray* previewTexts = nullptr;
    SelItemArray* selection = nullptr;
    int32_t* displayFlags = nullptr;
    int32_t* mouseMode = nullptr;
};
