#pragma once
// qev_openfile: drawing files found by name and opened through the shell.
//
// A worker thread searches the drawing's folder, the folders listed in
// OPENDIR.XN of the install folder, optionally the drawing's whole drive and
// optionally every drive C: to Z:, and collects the full paths of matching
// drawings (.dwg or .dxf, any case; never folders or other files) in a
// module-wide list. Mode "A" opens the n-th match of n calls with the same
// name; any other mode shows the matches in the file list dialog.
//
// One search visits each folder once (by its device and node, links
// followed), so links back to a parent end. A drive search keeps to the
// drawing's own filesystem under the drive's mapped root (C: is the
// machine's root): from the highest folder above the drawing's folder on
// that filesystem (dv::fileSystemTop), or from the root when the drawing
// lies elsewhere and the root is on it; a folder of another filesystem is
// not entered. A drawing folder written as a path of this machine
// ("/home/me/dies": no drive letter, no "\") has the filesystem it lies on
// as its drive, searched from that filesystem's top. Paths go on with the separator of the folder
// they were found in ("/" for a machine path, else "\"), never mixed.
//
// The search stops when asked: an atomic flag tested at every folder and
// every entry, set by the command thread, which then waits for the thread
// to end. That happens before a new search starts, when the dialog closes
// and when the module unloads (StopFileSearch), so no search outlives the
// module's code. The found list, the last call's arguments and the thread
// state are shared under one lock.

#include "mfc/afxdll.h"
#include "mfc/cdialog.h"
#include "mfc/cstring.h"

// The search arguments.
struct stOpenFileParam {
  CString mode;     // upper-cased
  CString pattern;  // as given; the file search's wildcards apply
  CString root;     // "Y": the drawing's whole drive
  CString drives;   // "Y": drives C: to Z:
  CString folder;   // the folder to search
  bool stop = false;

  bool operator==(const stOpenFileParam& o) const {
    return mode == o.mode && pattern == o.pattern && root == o.root && drives == o.drives && folder == o.folder &&
           stop == o.stop;
  }
};

// Searches args.folder for args.pattern and its subfolders depth first,
// adding the drawings found, each folder once; -1 when stopped, else 1. A
// folder name holding a NUL names no folder: nothing is searched.
int SearchFolder(const stOpenFileParam& args);
// The search thread's body; param is a new stOpenFileParam it owns. It
// searches the drawing's folder, the folders of OPENDIR.XN, the drawing's
// drive (root flag "Y") and drives C: to Z: (drives flag "Y"), then marks
// that no search runs.
UINT FileSearchThreadProc(LPVOID param);

// DWGPREFIX without trailing "\" and "/"; "C:" when it cannot be read.
CString GetDrawingFolder();
// The shell's "open" of the path, owned by the drawing view; true when the
// shell answered a handle.
bool ShellOpenFile(const CString& path);
// Stops a running search and waits for its thread (the module's unload).
void StopFileSearch();

// The file list dialog: the matches as they come in, a preview of the one
// selected, "Open" opens it.
class CDia_OpenFile : public CDialog {
 public:
  enum { IDD = 200 };
  explicit CDia_OpenFile(CWnd* parent = nullptr);
  ~CDia_OpenFile() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnSelchangeList();
  DECLARE_MESSAGE_MAP()

 private:
  CStatic m_picture;  // control 201
  CListBox m_list;    // control 200
  UINT_PTR m_nTimer = 0;
  bool m_bWaitingLine = false;  // the list's last line is "Waiting..."
  CAcModuleResourceOverride m_resources;
};
