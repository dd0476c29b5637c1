// Pieces of the modelling command frame that need no engine: working-plane
// axes, the degrees-to-turn conversion and checked formatting of one number
// into a translated prompt or message.
#pragma once

#include <wx/string.h>

#include <initializer_list>

#include "model/geometry.h"

namespace cmdframe {

// The in-plane axes (a, b) and the normal axis n of a working plane, as
// coordinate numbers 0 x, 1 y, 2 z: YZ (y, z; x), XZ (z, x; y), XY (x, y; z);
// any other plane value counts as XY.
struct PlaneAxes {
    int a, b, n;
};
PlaneAxes AxesOf(int plane);
double& Coord(Point3& p, int axis);
double Coord(const Point3& p, int axis);

// A turn of the given degrees as (cos, sin, 1); exactly 90, 180 and 270 give
// exact triples, no other angle is replaced.
RotationTriple DegreesToTriple(double degrees);

// Formats one number into a printf-style format with exactly one conversion
// (%f, %lf, %.Nf, %0.Nf or %d, with "%%" for a percent sign), always in the C
// locale. A format whose conversions are not exactly one of the expected kind
// (a faulty translation) falls back to the untranslated fallback format.
wxString FormatNumber(const wxString& format, const char* fallback, double value);
// The same with one value per conversion, in order; a translation whose
// conversions differ from the fallback's in number or kind falls back to it.
wxString FormatNumbers(const wxString& format, const char* fallback, std::initializer_list<double> values);

}  // namespace cmdframe
