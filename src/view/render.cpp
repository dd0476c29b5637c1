// The repaint of a canvas: one-time GL set-up and the drawing of the scene.
#include <GL/gl.h>
#include <wx/dcclient.h>

#include "view/gl_app_area.h"

void GLAppArea::InitGL() {
    LoadTextureList();
    m_texturesPending = false;
    m_glReady = 1;
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPointSize(6.0f);
    glDisable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x3333);
    glLineWidth(1.0f);
    glPolygonOffset(-1.0f, 0.0f);
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_LINE);
    glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);

    const GLfloat black[] = {0, 0, 0, 0};
    const GLfloat modelAmbient[] = {0.2f, 0.2f, 0.2f, 0};
    const GLfloat back[] = {1, 1, 1, 0};
    const GLfloat front[] = {0.5f, 0.5f, 0.5f, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, back);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, front);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    glBindTexture(GL_TEXTURE_2D, 0);
    m_boundTexture = 0;
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.5f);

    const wxSize size = GetClientSize();
    const int h = size.y > 0 ? size.y : 1;
    glViewport(0, 0, size.x, h);
    LoadProjection(size.x, h);
    m_projectionPending = false;
}

void GLAppArea::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!MakeCurrent()) return;
    if (!m_glReady) InitGL();
    ApplyPendingProjection();
    ApplyPendingTextures();
    RenderScene();
    SwapBuffers();
}

void GLAppArea::RenderScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
