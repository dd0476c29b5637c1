// Repaint benchmark: a document of N small triangles in an 800 x 600 viewport.
// Prints the median time of a full repaint beside the median time of a bare
// glBegin/glColor/glNormal/glVertex loop over the same triangles, measured in
// the same run and the same GL state. Run under Xvfb (see docs/benchmarks.md).
#include <GL/gl.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_timing.h"
#include "bench_viewport.h"
#include "bench_wx.h"
#include "mainwin/cad_form.h"
#include "view/gl_app_area.h"

namespace {

void FillDocument(CadForm& form, size_t count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-1.2, 1.2), col(0.2, 1.0);
    for (size_t i = 0; i < count; ++i) {
        auto* t = new CadTriangle;
        const double x = pos(rng), y = pos(rng), z = pos(rng) * 0.1;
        t->vertex0 = {x, y, z};
        t->vertex1 = {x + 0.004, y, z};
        t->vertex2 = {x, y + 0.004, z};
        for (int k = 0; k < 3; ++k) {
            t->Color(k) = {col(rng), col(rng), col(rng)};
            t->Normal(k) = {0, 0, 1};
        }
        form.triangles.Add(t);
    }
}

// The same triangles, issued with nothing but the four calls per corner.
void BareLoop(const CadTriangleArray& triangles) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < triangles.GetCount(); ++i) {
        const CadTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k) {
            const Point3& c = t.Color(k);
            const Point3& n = t.Normal(k);
            const Point3& v = t.Vertex(k);
            glColor3d(c.x, c.y, c.z);
            glNormal3d(n.x, n.y, n.z);
            glVertex3d(v.x, v.y, v.z);
        }
    }
    glEnd();
}

template <class F>
double MedianMs(int runs, F&& draw) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        glFinish();
        ms.push_back(bench::Millis([&] {
            draw();
            glFinish();
        }));
    }
    return bench::Median(ms);
}

void Measure(CadForm& form, GLAppArea* canvas, size_t count, int runs) {
    form.triangles.Empty();
    FillDocument(form, count);
    canvas->MakeCurrent();
    wxSizeEvent size(wxSize(800, 600));
    canvas->OnSize(size);
    canvas->RenderScene();  // warm-up
    // Both loops run in the state the triangle pass draws in.
    const double repaint = MedianMs(runs, [&] { canvas->RenderScene(); });
    glEnable(GL_LIGHTING);
    const double bare = MedianMs(runs, [&] { BareLoop(form.triangles); });
    std::printf("%8zu triangles: repaint %9.2f ms   bare loop %9.2f ms   ratio %.2f\n", count, repaint, bare,
                repaint / bare);
}

}  // namespace

int main(int argc, char** argv) {
    if (!benchwx::Start(argc, argv)) return 2;
    CadForm* form = benchwx::ShowMainWindow();
    GLAppArea* canvas = benchwx::ReadyViewport(*form);
    if (!canvas) {
        std::fprintf(stderr, "the viewport did not come up at 800 x 600\n");
        return 1;
    }
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Measure(*form, canvas, 100000, 9);
    Measure(*form, canvas, 1000000, 5);
    form->Destroy();
    benchwx::Finish();
    return 0;
}
