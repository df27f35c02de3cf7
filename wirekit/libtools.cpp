// The workers of the utility library's LISP tools that take Wirekit's
// rules: the library's forms bound to them.

#include "commonrules.h"
#include "workers.h"

void CirclesThroughPointTangentCmd(const resbuf* args) { wirekit::Forms::CirclesThroughPointTangentCmd(args); }
