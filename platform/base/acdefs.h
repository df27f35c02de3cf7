#pragma once
// Basic types of the platform API: characters, fixed-size integers, the
// error status every database call answers, and the handful of enums that
// several platform folders share.

#include <cstdint>

using ACHAR = wchar_t;

// Wide literals. Two steps, so that an argument that is itself a macro
// (__DATE__, __TIME__) is expanded before the L is pasted on.
#define DV_WIDE_(x) L##x
#ifndef _T
#define _T(x) DV_WIDE_(x)
#endif
#ifndef ACRX_T
#define ACRX_T(x) DV_WIDE_(x)
#endif

namespace Adesk {
using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using Boolean = bool;
using IntPtr = std::intptr_t;
using ULongPtr = std::uintptr_t;
constexpr bool kTrue = true;
constexpr bool kFalse = false;
}  // namespace Adesk

namespace Acad {
// Status of database and geometry calls. eOk is 0; the others are distinct.
enum ErrorStatus : int {
  eOk = 0,
  eNotImplementedYet,
  eNotApplicable,
  eInvalidInput,
  eAmbiguousInput,
  eAmbiguousOutput,
  eOutOfMemory,
  eBufferTooSmall,
  eInvalidOpenState,
  eEntityInUse,
  eDuplicateKey,
  eDuplicateIndex,
  eDuplicateRecordName,
  eKeyNotFound,
  eNullObjectId,
  eNullObjectPointer,
  eNullEntityPointer,
  eNullHandle,
  eNullPtr,
  eInvalidIndex,
  eInvalidKey,
  eInvalidSymbolTableName,
  eInvalidDxfCode,
  eInvalidExtents,
  eInvalidLayer,
  eInvalidResBuf,
  eBadDxfSequence,
  eDwgNeedsRecovery,
  eFilerError,
  eEndOfFile,
  eEndOfObject,
  eNotOpenForRead,
  eNotOpenForWrite,
  eNotInDatabase,
  eAlreadyInDb,
  eNoDatabase,
  eWasErased,
  eWasNotErased,
  eWasOpenForRead,
  eWasOpenForWrite,
  eWasOpenForNotify,
  eWasNotifying,
  eOnLockedLayer,
  eWrongDatabase,
  eWrongObjectType,
  eNotThatKindOfClass,
  eNotAnEntity,
  eIllegalReplacement,
  eDegenerateGeometry,
  eInvalidInputPoint,
  eNotOnCurve,
  eSelfIntersecting,
  eNonPlanarEntity,
  eCannotBeErasedByCaller,
  eCannotNestBlockDefs,
  eSelfReference,
  eLockViolation,
  eNoDocument,
  eNoActiveTransactions,
  eNotTopTransaction,
  eFileNotFound,
  eFileAccessErr,
  eDwgObjectImproperlyRead,
  eNotSupportedInDwgApi,
  eInvalidFileVersion,
  eGeneralModelingFailure,
  eNotImplemented,
  ePermanentlyErased,
  eContainerNotEmpty,
};
}  // namespace Acad

// The text of a status, as the platform's error reports print it ("eOk", ...).
const ACHAR* acadErrorStatusText(Acad::ErrorStatus es);

namespace AcDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
enum Visibility { kVisible = 0, kInvisible = 1 };
enum BoolOperType { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };
enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
enum DwgVersion { kDHL_CURRENT = 29, kDHL_1015 = 23 };
enum MaintenanceReleaseVersion { kMReleaseCurrent = 6 };
enum TextHorzMode { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
// Lineweights in hundredths of a millimetre, every standard weight listed.
// The underlying type is int, so any weight read from a file (a 370 group)
// is a value of the type rather than undefined behaviour.
enum LineWeight : int {
  kLnWt000 = 0, kLnWt005 = 5, kLnWt009 = 9, kLnWt013 = 13, kLnWt015 = 15, kLnWt018 = 18, kLnWt020 = 20,
  kLnWt025 = 25, kLnWt030 = 30, kLnWt035 = 35, kLnWt040 = 40, kLnWt050 = 50, kLnWt053 = 53, kLnWt060 = 60,
  kLnWt070 = 70, kLnWt080 = 80, kLnWt090 = 90, kLnWt100 = 100, kLnWt106 = 106, kLnWt120 = 120, kLnWt140 = 140,
  kLnWt158 = 158, kLnWt200 = 200, kLnWt211 = 211,
  kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtByLwDefault = -3
};
}  // namespace AcDb
