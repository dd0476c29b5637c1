// The canvas's construction, wiring, context handling, projection rule, resize
// handling and the senders of its events to the main window.
#include "view/gl_app_area.h"

#include <GL/gl.h>

#include "engine/events.h"
#include "formats/safe_file.h"
#include "model/vertex_sink.h"

wxBEGIN_EVENT_TABLE(GLAppArea, wxGLCanvas)
    EVT_SIZE(GLAppArea::OnSize)
    EVT_PAINT(GLAppArea::OnPaint)
    EVT_LEFT_DOWN(GLAppArea::OnLeftDown)
    EVT_LEFT_UP(GLAppArea::OnLeftUp)
    EVT_LEAVE_WINDOW(GLAppArea::OnLeftUp)
    EVT_ERASE_BACKGROUND(GLAppArea::OnEraseBackground)
    EVT_RIGHT_DOWN(GLAppArea::OnRightDown)
    EVT_MOTION(GLAppArea::OnMotion)
    EVT_MENU_RANGE(76, 89, GLAppArea::OnMenuCommand)
wxEND_EVENT_TABLE()

namespace {

// Double-buffered RGBA with a depth buffer: the repaint and the pickers need both.
wxGLAttributes CanvasAttributes() {
    wxGLAttributes attrs;
    attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attrs;
}

}  // namespace

GLAppArea::GLAppArea(wxWindow* parent, wxWindowID id, TextureList* textures, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : wxGLCanvas(parent, CanvasAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name),
      m_textureNames(textures) {
    m_context = new wxGLContext(this);
    if (!m_context->IsOK()) {
        delete m_context;
        m_context = nullptr;
    }
}

// The gauge looks at the system only for room above its threshold: the
// context's room must be above it to be asked of the system at all.
static_assert(GLAppArea::kContextRoom > kMemoryCheckAbove);

bool GLAppArea::RoomForContext() { return AvailableMemoryGauge()(kContextRoom) >= kContextRoom; }

// The context takes its texture names and matrices with it.
GLAppArea::~GLAppArea() { delete m_context; }

void GLAppArea::SetDocument(const DocumentRefs& doc) {
    m_groups = doc.groups;
    ViewDocument(doc);
}

// GTK3 realises a canvas lazily, when it is first shown; until it has its X
// window a context cannot be made current and no GL call may be issued.
bool GLAppArea::MakeCurrent() {
    if (m_context == nullptr || GetXWindow() == 0) return false;
    return SetCurrent(*m_context);
}

bool GLAppArea::Wired() const {
    return m_groups && m_previewGroups && m_lines && m_triangles && m_texts && m_previewLines &&
           m_previewTriangles && m_previewTexts && m_selection && m_rubberBand && m_basePoint &&
           m_cursorPoint && m_snapPoint && m_snapMode && m_previewMode && m_texPreview && m_previewScale &&
           m_previewAxes && m_bandColor1 && m_bandColor2 && m_currentColor && m_workPlane && m_ucsIconMode &&
           m_orthoMode && m_gripDragActive && m_originOffset && m_displayFlags;
}

TextureSlots GLAppArea::Slots() {
    TextureSlots slots;
    slots.bound = &m_boundTexture;
    slots.names = m_textureIds.data();
    slots.count = m_textureIds.size();
    return slots;
}

void GLAppArea::LoadProjection(int w, int h) {
    if (h <= 0) h = 1;
    const double s = m_viewScale;
    const double aspect = static_cast<double>(w) / h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-aspect * s, aspect * s, -s, s, m_zNear, m_zFar);
    glMatrixMode(GL_MODELVIEW);
}

ViewMatrices GLAppArea::ReadMatrices() {
    ViewMatrices vm;
    glGetDoublev(GL_MODELVIEW_MATRIX, vm.modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, vm.projection);
    glGetIntegerv(GL_VIEWPORT, vm.viewport);
    MultiplyMatrix4(vm.projection, vm.modelView, vm.m);
    return vm;
}

void GLAppArea::ResetProjection() {
    if (!MakeCurrent()) {
        m_projectionPending = true;
        Refresh(false);
        return;
    }
    glClearColor(static_cast<GLfloat>(m_backColor.x), static_cast<GLfloat>(m_backColor.y),
                 static_cast<GLfloat>(m_backColor.z), 0.0f);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    LoadProjection(vp[2], vp[3]);
    Refresh(false);
}

void GLAppArea::OnSize(wxSizeEvent& event) {
    if (!MakeCurrent()) {
        m_projectionPending = true;
        return;
    }
    const wxSize size = event.GetSize();
    const int w = size.x;
    const int h = size.y > 0 ? size.y : 1;
    glViewport(0, 0, w, h);
    LoadProjection(w, h);
}

// The viewport and projection that a size change or a view command could not
// set while the canvas was not realised; called with the context current.
void GLAppArea::ApplyPendingProjection() {
    if (!m_projectionPending) return;
    m_projectionPending = false;
    const wxSize size = GetClientSize();
    const int h = size.y > 0 ? size.y : 1;
    glClearColor(static_cast<GLfloat>(m_backColor.x), static_cast<GLfloat>(m_backColor.y),
                 static_cast<GLfloat>(m_backColor.z), 0.0f);
    glViewport(0, 0, size.x, h);
    LoadProjection(size.x, h);
}

void GLAppArea::OnEraseBackground(wxEraseEvent&) {}

void GLAppArea::PrintLine(const wxString& text) { cadevents::SendToParent(this, EVT_CAD_PRINT_LINE, text); }

void GLAppArea::SendViewWord(const wxString& word) { cadevents::SendToParent(this, EVT_CAD_VIEW_WORD, word); }

void GLAppArea::SendCmdData(int kind, double x, double y, double z) {
    if (m_frameCmdInput) *m_frameCmdInput = {kind, x, y, z};
    SendViewWord("setCmdData");
}

void GLAppArea::SendSelData(int kind, int index, int selected, double x, double y, double z) {
    if (m_framePickInput) *m_framePickInput = {kind, index, selected, x, y, z};
    SendViewWord("setSelData");
}

void GLAppArea::RefreshViews() { cadevents::SendToParent(this, EVT_CAD_REFRESH_VIEWS); }

void GLAppArea::SendStatusText(const wxString& text) { cadevents::SendToParent(this, EVT_CAD_STATUS_TEXT, text); }
