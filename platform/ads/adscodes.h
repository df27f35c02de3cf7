#pragma once
// Codes of the ADS/LISP interface. The result-buffer types with their RT
// type and result codes live in base/resbuf.h (the database files through
// them as well); this header adds the codes of the interface alone.

#include "base/resbuf.h"

// Answers of an external function to the host
constexpr int RSRSLT = 1;
constexpr int RSERR = 3;

// acedInitGet control bits
constexpr int RSG_NONULL = 0x0001;
constexpr int RSG_NOZERO = 0x0002;
constexpr int RSG_NONEG = 0x0004;
constexpr int RSG_NOLIM = 0x0008;
constexpr int RSG_GETZ = 0x0010;
constexpr int RSG_DASH = 0x0020;
constexpr int RSG_2D = 0x0040;
constexpr int RSG_OTHER = 0x0080;

