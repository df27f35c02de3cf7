#pragma once
// The NC back-plotter's entries: qev_wcnc draws what a wire-cut program
// cuts, qev_mcnc what a milling or drilling program removes. Both check
// their arguments with CheckArgType and answer nil to LISP in every case.

int QevWcnc();
int QevMcnc();
