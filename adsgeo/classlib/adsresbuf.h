#pragma once
// CAdsResbuf: the owner of one result-buffer chain (an entity's list, an
// extended-data block, a LISP argument list or value), with access by DXF
// group code, list surgery, the readers that take one value off the front
// of a LISP argument list, and a diagnostic printer. The root of every
// entity and table class of the library.
//
// Ownership: the destructor releases the chain when the owns flag is set
// (1 after construction); a view (flag 0) points into a chain owned
// elsewhere. Release() releases whatever the flag says. A chain given to
// Join or Insert belongs to the list from then on; one handed out
// (CopyRB's target) belongs to the receiver. Assignment makes a deep copy
// and takes the source's flag, releasing an owned chain the target held;
// a move hands the chain and the flag over and leaves the source empty, so
// collections grow without copying their lists.
//
// Missing groups: Find with `create` adds a default item for groups 6,
// 10, 11, 40, 42, 48, 50, 51 and 62 only, so the real and point getters
// (which search with create) add those groups when they are missing. The
// item goes after the list's last entity group, ahead of its extended data
// (JoinGroup links a chain there too), so that the list stays writable.

#include "adsbase.h"
#include "ads/ads.h"
#include "gepoint.h"
#include "mfc/cstring.h"

// The ADS value type a result buffer of that restype holds; the class
// library's own map (internal to it; the platform's acutBuildList follows
// the platform table). Group codes without a value map to RTNONE, RT codes
// and negative codes to themselves; 1004 and 310..319 (binary chunks) to
// 1004.
int GetGroupValueType(int restype);

// The origin as the list builders take a point.
inline constexpr double kAdsOrigin[3] = {0.0, 0.0, 0.0};

class CAdsResbuf : public CAdsBase {
 public:
  // DXF group codes the library names.
  enum DXFType {
    kDxfText = 1,
    kDxfName = 2,
    kDxfHandle = 5,
    kDxfLineType = 6,
    kDxfLayer = 8,
    kDxfStart = 10,
    kDxfEnd = 11,
    kDxfRadius = 40,
    kDxfStartWidth = 40,
    kDxfEndWidth = 41,
    kDxfBulge = 42,
    kDxfConstWidth = 43,
    kDxfLtScale = 48,
    kDxfStartAngle = 50,
    kDxfEndAngle = 51,
    kDxfColor = 62,
    kDxfFlags = 70,
    kDxfCount = 90,
    kDxfNormal = 210,
    kDxfEntName = -1,
    kDxfXData = -3,
    kDxfRegApp = 1001,
  };

  CAdsResbuf() = default;
  CAdsResbuf(const CAdsResbuf& source) { *this = source; }
  CAdsResbuf(CAdsResbuf&& source) noexcept : m_pList(source.m_pList), m_nOwn(source.m_nOwn) {
    source.m_pList = nullptr;
  }
  ~CAdsResbuf() override;
  CAdsResbuf& operator=(const CAdsResbuf& source);
  CAdsResbuf& operator=(CAdsResbuf&& source) noexcept;

  void Release();
  int IsNULL() const { return m_pList == nullptr; }
  int CopyRB(CAdsResbuf& target) const;
  int CopyNode(CAdsResbuf& target) const;
  void Join(resbuf*& chain);
  void JoinString(const CString& text);
  void JoinPt(const CGePiont& point);
  void MakeList();

  int readPoint(CGePiont& point, CAdsResbuf& rest) const;
  int readDoulbe(double& value, CAdsResbuf& rest) const;
  int readAds_name(ads_name& name, CAdsResbuf& rest) const;
  int readString(CString& text, CAdsResbuf& rest) const;
  int readList(CAdsResbuf& list, CAdsResbuf& rest) const;
  int delList();
  void printList() const { printList(m_pList); }

  // The chain (still owned by this object) and the owns flag.
  resbuf* getList() const { return m_pList; }
  int isOwner() const { return m_nOwn; }
  // Takes a chain as this object's list (a list held before is released
  // when owned); owns says whether the destructor releases it.
  void Attach(resbuf* list, int owns);
  // Hands the chain over to the caller; the list becomes empty.
  resbuf* Detach() {
    resbuf* list = m_pList;
    m_pList = nullptr;
    return list;
  }

  // Value-level helpers.
  static CString GetStr(const ads_u_val& v);
  static int GetInt(const ads_u_val& v) { return v.rint; }
  static double GetDouble(const ads_u_val& v) { return v.rreal; }
  static CAdsGePoint3d GetPoint(const ads_u_val& v) { return CAdsGePoint3d(v.rpoint); }
  static CAdsName GetEntName(const ads_u_val& v) { return CAdsName(v.rlname); }
  static void SetStr(ads_u_val& v, const CString& text);
  static void SetInt(ads_u_val& v, const int& value) { v.rint = static_cast<short>(value & 0xFFFF); }
  static void SetDouble(ads_u_val& v, const double& value) { v.rreal = value; }
  static void SetPoint(ads_u_val& v, const CAdsGePoint3d& p);
  static void SetPoint(ads_u_val& v, const double (&p)[3]);

 protected:
  resbuf* Find(int code, int index, int create) const;
  CString GetStr(int code) const;
  int GetInt(int code, int& value) const;
  double GetDouble(int code, int index) const;
  CAdsGePoint3d GetPoint(int code, int index) const;
  CAdsName GetEntName(int code) const;
  int GetCount(int code) const;
  int SetStr(int code, const CString& text);
  int SetInt(int code, const int& value);
  int SetDouble(int code, const double& value, int index);
  int SetPoint(int code, const CAdsGePoint3d& p, int index);
  int RemoveNode(int code, int index);
  resbuf* GetResbufPre(resbuf* item) const;
  int Insert(resbuf*& chain, resbuf* before);
  resbuf* getTail() const;
  // Links the chain in after the last entity group (before the extended
  // data), or at the end of a list without any; the list owns it then and
  // the caller's pointer is set to null.
  void JoinGroup(resbuf*& chain);
  int CheckParam(short type) const;

  static void printList(resbuf* list);

  resbuf* m_pList = nullptr;
  int m_nOwn = 1;
};

// Symbol tables through the platform's table calls. A table object holds no
// list; the lists its operations answer belong to the caller.
class CAdsResbufTable : public CAdsResbuf {
 public:
  CAdsName ObjectName(const CString& name) const;
  resbuf* Search(const CString& name, int setNext) const;
  resbuf* Next(int rewind) const;
  const CString& tableName() const { return m_strTable; }

 protected:
  explicit CAdsResbufTable(const wchar_t* table) : m_strTable(table) {}
  ~CAdsResbufTable() override = default;

 private:
  CString m_strTable;
};

class CAdsResbufTableDIMSTYLE : public CAdsResbufTable {
 public:
  CAdsResbufTableDIMSTYLE() : CAdsResbufTable(L"DIMSTYLE") {}
  ~CAdsResbufTableDIMSTYLE() override = default;
};
class CAdsResbufTableAPPID : public CAdsResbufTable {
 public:
  CAdsResbufTableAPPID() : CAdsResbufTable(L"APPID") {}
  ~CAdsResbufTableAPPID() override = default;
};
class CAdsResbufTableBLOCK : public CAdsResbufTable {
 public:
  CAdsResbufTableBLOCK() : CAdsResbufTable(L"BLOCK") {}
  ~CAdsResbufTableBLOCK() override = default;
};
class CAdsResbufTableLAYER : public CAdsResbufTable {
 public:
  CAdsResbufTableLAYER() : CAdsResbufTable(L"LAYER") {}
  ~CAdsResbufTableLAYER() override = default;
};

// The module's block table, made at load.
extern CAdsResbufTableBLOCK theBlockTable;
