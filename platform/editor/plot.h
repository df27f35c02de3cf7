#pragma once
// Plotting: the layout manager and the PLOT command, which draws model
// space into a PDF or PNG file with cairo.
//
// The layout manager's active layout is "Model" (there is no paper space
// view here). PLOT plots with the active layout's page setup (db/dblayout.h)
// and reads exactly this command-line sequence, each prompt taking one
// answer:
//   "Y" (a detailed configuration), then Enter for each of: the layout, the
//   device, the paper, the paper units, the orientation, upside down, the
//   plot area, its two corners and the scale (ten answers: the page setup's
//   values stand); the offset ("x,y" in millimetres from the page's
//   lower-left corner to the window's, or Enter for the page setup's
//   centring or origin); plot with plot styles (Yes/No); the plot style
//   table (Enter or "." for none, else a name ending ".ctb" or ".stb"; the
//   tables are not applied, colours plot as drawn); plot with lineweights
//   (Yes/No); remove hidden lines (Yes/No); save the changes to the page
//   setup (Yes/No); write the plot to a file ("Y"); proceed ("Y").
// Any other answer, a device without a driver (dv::plotDriverOf: a name
// containing "PDF" or "PNG"), or a file that cannot be written fails the
// command (nothing written). The answer to "plot with lineweights" is
// honoured.
//
// The file lies beside the drawing, named after it and the layout
// (plate.dxf gives plate-Model.pdf or plate-Model.png), replaced whole
// (win/safefile.h); PLOT prints "\nPlot written to PATH". The page is the
// media turned by the plot rotation (90 or 270 degrees: width and height
// swap). The window lands on the page at the scale (the custom scale's
// millimetres per drawing units, or the largest that fits the window on the
// page), centred or at the origin (the offset answer or the page setup's),
// clipped to the window. Model space is drawn in its draw order, each
// entity through its own worldDraw (db/giworlddraw.h), so every class
// shows as it would on screen: dimensions and leaders, hatches, module
// entities included. Colours: ByLayer the layer's, ByBlock the holding
// reference's (black at the top), colour 7 black on the white page.
// Linetypes: the dashes of the entity's (ByLayer and ByBlock resolved the
// same way) at LTSCALE x the entity's linetype scale. Lineweights: the
// entity's (0.25 mm by default). An entity of a block on layer 0 takes the
// reference's layer. Entities on layers that are off, frozen or not
// plottable are left out. Texts are glyphs of DejaVu Sans (ge/gefont.h)
// filling the platform's text box (db/dbgeomtext.h); PDF pages are vector
// drawings; PNG pages have dv::plotDpi dots per inch (200 by default).

#include <string>
#include <vector>

#include "base/acdefs.h"

class AcApLayoutManager {
 public:
  // The active layout's name: "Model".
  const ACHAR* findActiveLayout(bool allowModel);
};
AcApLayoutManager* acapLayoutManager();

namespace dv {

struct PlotRecord {
  std::wstring path;    // the file written
  std::wstring device;  // the device as the page setup names it
  double pageWidth = 0.0, pageHeight = 0.0;  // millimetres
  double mmPerUnit = 0.0;                    // the scale used
};
const std::vector<PlotRecord>& plotLog();
void clearPlotLog();
void setPlotDpi(double dpi);
double plotDpi();

}  // namespace dv
