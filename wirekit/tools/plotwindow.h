#pragma once
// qev_plot: a window of the drawing plotted on a named paper size at a
// scale. The current layout's page setup is prepared through the plot
// settings validator (device, paper, units, rotation, window, scale, plot
// styles) and the PLOT command runs with answers that keep it, with the
// user's default plot style table.

#include "mfc/cstring.h"

// The user's default plot style table (NewStyleSheet under the current
// profile's General key), or "" when any step fails. Prints the profile's
// registry key.
CString GetDefaultPlotStyleSheet();
