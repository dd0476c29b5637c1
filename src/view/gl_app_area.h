// The OpenGL canvas of one viewport: its own context, view settings and texture
// slots, non-owning pointers into the document and the shared interaction state,
// the repaint, picking and mouse handling, and the senders of its events.
#pragma once

#include <wx/glcanvas.h>
#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/cmds.h"
#include "engine/document_refs.h"
#include "engine/input.h"
#include "model/group.h"
#include "model/selection.h"
#include "model/text.h"

class VertexSink;
class TextBoxMemo;
struct TextureSlots;

// Matrices and viewport of a context at one moment; m is projection x model-view.
struct ViewMatrices {
    double modelView[16];
    double projection[16];
    double m[16];
    int viewport[4];
};

class GLAppArea : public wxGLCanvas, public DocumentView {
public:
    static constexpr int kTextureSlots = 100;
    // The room a new canvas's context takes in the software GL driver, which
    // maps that memory itself and ends the program when it cannot: the
    // context and the code it compiles for the first picture (a new viewport
    // beside another, drawn once, needed 8 MiB of address space beyond what
    // the program mapped, under Mesa 22's llvmpipe at 1280x1024; with less
    // the driver ended it), and the back and depth buffers of a viewport
    // that fills a 3840x2160 screen (63 MiB).
    static constexpr size_t kContextRoom = size_t{80} << 20;
    // Whether the room for a new context is there now, within the process's
    // address-space limit and its control group's, as the gauge of reads
    // tells it. A step that makes a context asks first.
    static bool RoomForContext();

    GLAppArea(wxWindow* parent, wxWindowID id, TextureList* textures, const wxPoint& pos, const wxSize& size,
              long style, const wxString& name);
    ~GLAppArea() override;

    // The document the canvas draws and picks from.
    void SetDocument(const DocumentRefs& doc);

    // Makes this canvas's context current. False while the window is not yet
    // realised (GTK creates it lazily) or has no context: no GL call may follow.
    bool MakeCurrent();

    // Projection and size.
    void ResetProjection();
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    // Repaint (render.cpp).
    void OnPaint(wxPaintEvent& event);
    void InitGL();
    // Draws the whole picture into the current context; OnPaint adds the swap.
    // The sink receives every vertex (tests pass a recording sink).
    void RenderScene();
    void RenderScene(VertexSink& sink);

    // Texture slots (textures.cpp).
    void LoadTexture(const wxString& path, int slot);
    void DeleteTextures();
    void ReloadTextures();

    // View commands (view_commands.cpp).
    void ZoomAll();
    void ZoomByFactor(double factor);
    void SetPredefinedView(int view);

    // Picking (picking.cpp).
    SelItem PickByFeedback(int x, int y, int boxWidth, int boxHeight, int keepBackFaces);
    // memo: what the feedback pick that overflowed learnt of the texts' boxes;
    // firstDraw: how many of an entity's primitives near the box are drawn
    // before it is first read back.
    SelItem PickByDepth(int x, int y, int boxWidth, int boxHeight, TextBoxMemo* memo = nullptr,
                        size_t firstDraw = 256);
    FlaggedPoint HitGrip(int x, int y, int halfWidth, int halfHeight);
    void SnapToEntity(int kind, int index, int x, int y);
    void SelectWindow();
    // The state word of a document entity, or null when kind or index names none.
    int32_t* EntityStateOf(int kind, int index);

    // Mouse (mouse.cpp).
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    // Sends the word of a popup item (ids 76 to 89); other ids send nothing.
    void SendPopupWord(int id);

    // Event senders: each reaches the main window before it returns.
    void PrintLine(const wxString& text);
    void SendViewWord(const wxString& word);
    void SendCmdData(int kind, double x, double y, double z);
    void SendSelData(int kind, int index, int selected, double x, double y, double z);
    void RefreshViews();
    void SendStatusText(const wxString& text);

    // Reads the current context's matrices and viewport (context must be current).
    static ViewMatrices ReadMatrices();
    // Loads the orthographic projection of this view for a w x h viewport.
    void LoadProjection(int w, int h);

    // Wired by the main window (see CadForm::OnNewViewport).
    RubberBand* m_rubberBand = nullptr;
    FlaggedPoint* m_basePoint = nullptr;
    Point3* m_originOffset = nullptr;
    Point3* m_bandColor1 = nullptr;
    Point3* m_bandColor2 = nullptr;
    double* m_previewScale = nullptr;
    int* m_previewAxes = nullptr;
    Point3* m_currentColor = nullptr;
    FlaggedPoint* m_cursorPoint = nullptr;
    int* m_previewMode = nullptr;
    int* m_texPreview = nullptr;
    FlaggedPoint* m_snapPoint = nullptr;
    int* m_snapMode = nullptr;
    int32_t m_showNormals = 0;
    double m_normalSize = 0.5;
    int32_t m_shadeMode = 1;
    Point3 m_backColor{0, 0, 0};
    int32_t* m_workPlane = nullptr;
    int32_t* m_ucsIconMode = nullptr;
    int32_t* m_orthoMode = nullptr;
    int32_t* m_gripDragActive = nullptr;
    // The engine's active flag: while a command runs, its points are its own.
    const int* m_commandActive = nullptr;
    // Seconds between the repaints a long window selection lets through.
    double m_paintBreakSeconds = 0.25;
    double m_zNear = -1000.0;
    double m_zFar = 1000.0;
    CmdInput* m_frameCmdInput = nullptr;
    PickInput* m_framePickInput = nullptr;
    int32_t m_glReady = 0;
    CmdInput m_cmdInput;
    PickInput m_pickInput;
    double m_viewScale = 1.0;
    CadGroupArray* m_groups = nullptr;
    int32_t m_dragX = 0, m_dragY = 0;
    int32_t m_rotateDX = 0, m_rotateDY = 0;
    int32_t m_band[4] = {0, 0, 0, 0};
    double m_dragScale = 1.0;
    int32_t m_bandActive = 0;
    int32_t m_boundTexture = 0;
    std::array<uint32_t, kTextureSlots> m_textureIds{};
    int32_t m_appliedShadeMode = 1;
    TextureList* m_textureNames = nullptr;

private:
    // Safe reads of the wired state: a canvas not yet wired behaves as if idle.
    int DisplayFlags() const { return m_displayFlags ? *m_displayFlags : kShowAll; }
    int WorkPlaneValue() const { return m_workPlane ? *m_workPlane : kPlaneXY; }
    int MouseModeValue() const { return m_mouseMode ? *m_mouseMode : 0; }
    TextureSlots Slots();
    bool Wired() const;
    // Projection work that arrived before the window was realised; applied at the next repaint.
    void ApplyPendingProjection();
    void ApplyPendingTextures();
    void LoadTextureList();

    // Render passes (render.cpp, render_overlays.cpp).
    struct Preview {
        int mode = 0;
        Point3 base;
        Point3 offset;        // move and stretch
        double factor = 1;    // scale
        int mask = 7;         // scale
        MirrorAxis axis;      // mirror
        bool mirrorOk = false;
        RotationTriple triple;  // rotate
        bool rotateOk = false;
        int plane = 2;
    };
    Preview ComputePreview() const;
    void ApplyShadeMode();
    void TrianglePass(VertexSink& sink, const Preview& pv, bool depthOnly);
    void DrawLooseTriangles(VertexSink& sink, const TextureSlots& slots, bool tintSelected);
    void DrawGroupTriangles(VertexSink& sink, const TextureSlots& slots, bool tintSelected, int previewMode);
    void DrawTexturePreview(VertexSink& sink, const TextureSlots& slots);
    void DrawTrianglePreview(VertexSink& sink, const TextureSlots& slots, const Preview& pv);
    void DrawStretchTriangles(VertexSink& sink, const TextureSlots& slots, const Preview& pv);
    void LinePass(VertexSink& sink, const Preview& pv);
    void DrawLinePreview(VertexSink& sink, const Preview& pv);
    void DrawStretchLines(VertexSink& sink, const Preview& pv);
    void DrawRubberBands(VertexSink& sink);
    void DrawNormals(VertexSink& sink);
    void SelectionPass(VertexSink& sink);
    void DrawAxes(VertexSink& sink, double length);
    void PointPass(VertexSink& sink);
    void DrawWindowBand(VertexSink& sink, int w, int h);
    void DrawCornerIcon(VertexSink& sink, int w, int h);

    // Picking helpers (picking.cpp).
    bool DocumentEmpty() const;
    void LoadPickProjection(const ViewMatrices& vm, int x, int y, int boxWidth, int boxHeight, bool pickMatrix);
    ViewMatrices PickMatrices();
    void SendPickGeometry(VertexSink& sink, bool lines, TextBoxMemo& memo);

    // Mouse helpers (mouse.cpp).
    bool PlanePointUnderMouse(int x, int y, Point3& out);
    void ConstrainOrtho(Point3& p);
    void LeftDownSelect(wxMouseEvent& event);
    void LeftDownPickPoint(wxMouseEvent& event);
    void HoverSelect(int x, int y);
    void ZoomDrag(int y);
    void RotateDrag(int x, int y);
    void PanDrag(int x, int y);
    void ShowCoordinates(const Point3& p);
    void PopupGripMenu(int x, int y);

    wxGLContext* m_context = nullptr;
    bool m_projectionPending = false;
    // The texture list changed while the canvas could not take GL calls.
    bool m_texturesPending = false;
    // The list as the slots hold it since the last load.
    TextureList m_loadedTextures;

    wxDECLARE_EVENT_TABLE();
};
