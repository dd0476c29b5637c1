// The process entry: the toolkit creates the one application object.
#include "mainwin/my_app.h"

wxIMPLEMENT_APP(MyApp);
