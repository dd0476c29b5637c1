// Mouse interaction in a canvas.
#include "view/gl_app_area.h"

void GLAppArea::OnLeftDown(wxMouseEvent&) {}
void GLAppArea::OnMotion(wxMouseEvent&) {}
void GLAppArea::OnLeftUp(wxMouseEvent&) {}
void GLAppArea::OnRightDown(wxMouseEvent&) {}
void GLAppArea::OnMenuCommand(wxCommandEvent&) {}
