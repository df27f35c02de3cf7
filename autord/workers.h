#pragma once
// The workers behind Autord's seven LISP functions. Each reads the argument
// list in order, prints its fixed message on the command line for a bad
// argument and then changes nothing. A first argument that is an entity
// name becomes a one-entity set of the worker's own, freed when it is done;
// a selection set handed in by LISP is used as it is and never freed.

#include "ads/adscodes.h"

// qev_key_xyadim: automatic dimensions of a selection.
void AutoDimensionCmd(const resbuf* args);
// qev_fixdim: existing dimensions re-laid.
void FixDimensionsCmd(const resbuf* args);
// qev_dimbaspoint: a new origin for existing ordinate dimensions.
void SetOrdinateDimOrigin(const resbuf* args);
// qev_mxyadim: automatic dimensions of an enlarged detail view.
void DetailAutoDimensionCmd(const resbuf* args);
// qev_nndim: single ordinate dimensions at picked points.
void SingleOrdinateDimCmd(const resbuf* args);
// qev_mnndim: the same in an enlarged detail view.
void DetailSingleOrdinateDimCmd(const resbuf* args);
// qev_test: lists the drawing's applications and the picked entity's first
// extension-dictionary record; true when its dictionary is empty.
bool ListEntityRecords();
