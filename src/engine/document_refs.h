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

// The references the engine and every canvas keep into the document, under the
// names both use; each class adds its own pointer to the groups.
struct DocumentView {
    CadGroupArray* m_previewGroups = nullptr;
    CadLineArray* m_lines = nullptr;
    CadTriangleArray* m_triangles = nullptr;
    CadTextArray* m_texts = nullptr;
    CadLineArray* m_previewLines = nullptr;
    CadTriangleArray* m_previewTriangles = nullptr;
    CadTextArray* m_previewTexts = nullptr;
    SelItemArray* m_selection = nullptr;
    int32_t* m_displayFlags = nullptr;
    int32_t* m_mouseMode = nullptr;

    void ViewDocument(const DocumentRefs& doc) {
        m_previewGroups = doc.previewGroups;
        m_lines = doc.lines;
        m_triangles = doc.triangles;
        m_texts = doc.texts;
        m_previewLines = doc.previewLines;
        m_previewTriangles = doc.previewTriangles;
        m_previewTexts = doc.previewTexts;
        m_selection = doc.selection;
        m_displayFlags = doc.displayFlags;
        m_mouseMode = doc.mouseMode;
    }
};
