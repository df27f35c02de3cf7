// qev_openfile: drawings found by name on mapped drives by a worker thread,
// opened by the n-th call of mode "A" or from the file list dialog; only
// drawing files are ever listed or opened, and no search outlives a call
// that replaces it or the module.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/session.h"
#include "base/strutil.h"
#include "db/dbpreview.h"
#include "editor/display.h"
#include "editor/docman.h"
#include "mfc/afxthread.h"
#include "win/wingdi.h"
#include "win/winpath.h"
#include "win/winsys.h"
#include "wirekithost.h"

namespace fs = std::filesystem;

namespace {

class OpenFileTest : public wktest::WirekitHostTest {
 protected:
  void SetUp() override {
    WirekitHostTest::SetUp();
    if (HasFatalFailure()) return;
    drive = install.parent_path() / "C";
    for (const char* dir : {"proj/sub", "proj/plate-old.dwg", "lib", "other"}) fs::create_directories(drive / dir);
    for (const char* file : {"proj/plate.dxf", "proj/plate.exe", "proj/sub/Plate.DWG", "lib/plate-lib.dxf",
                             "other/plate-x.dxf", "proj/sub/notes.txt"})
      std::ofstream(drive / file) << "0\nEOF\n";
    std::ofstream(install / "OPENDIR.XN") << "  C:\\lib  \n\nC:\\proj\\sub\n";
    dv::setDriveRoot(L'C', drive.string());
    dv::setDocumentPath(doc, L"C:\\proj\\plate.dxf");
    dv::clearShellExecuteLog();
    dv::clearPreviewRequests();
  }
  void TearDown() override {
    host.reset();  // unloads the module, which ends any search
    dv::resetDriveRoots();
    WirekitHostTest::TearDown();
  }
  static std::wstring call(const std::wstring& name, const std::wstring& mode, const std::wstring& root = L"N",
                           const std::wstring& drives = L"N") {
    return eval(L"(qev_openfile \"" + name + L"\" \"" + mode + L"\" \"" + root + L"\" \"" + drives + L"\")");
  }
  static std::vector<std::wstring> opened() {
    std::vector<std::wstring> files;
    for (const dv::ShellExecuteRecord& r : dv::shellExecuteLog()) {
      EXPECT_EQ(r.verb, L"open");
      files.push_back(r.file);
    }
    return files;
  }
  fs::path drive;
};

const std::wstring kFirst = L"C:\\proj\\plate.dxf", kSecond = L"C:\\proj\\sub\\Plate.DWG",
                   kThird = L"C:\\lib\\plate-lib.dxf";

TEST_F(OpenFileTest, ModeAStepsThroughTheMatchesAndStartsAgain) {
  // The drawing's folder (programs and a folder named like a drawing left
  // out), then the listed folders (a folder already searched adds nothing).
  EXPECT_EQ(call(L"plate*", L"a"), L"\"Y\"");
  EXPECT_EQ(call(L"plate*", L"A"), L"\"Y\"");  // the same call: the search starts over, match 2
  EXPECT_EQ(call(L"plate*", L"A"), L"\"Y\"");
  EXPECT_EQ(opened(), (std::vector<std::wstring>{kFirst, kSecond, kThird}));
  // The matches are used up: once the search has ended, match 1 again.
  EXPECT_EQ(call(L"plate*", L"A"), L"\"N\"");
  EXPECT_EQ(opened().back(), kFirst);
  EXPECT_EQ(call(L"plate*", L"A"), L"\"Y\"");
  EXPECT_EQ(opened().back(), kSecond);
  EXPECT_NE(transcript().find(L"\n[shell] open " + kFirst), std::wstring::npos);
  ASSERT_FALSE(dv::progressMeters().empty());
  EXPECT_EQ(dv::progressMeters().back().label, L"Waiting...");
  EXPECT_EQ(dv::activeProgressMeter(), nullptr);

  // Other flags, same name: the counting goes on, and so does the search,
  // with them (the search of the drawing's drive C: adds a fourth match).
  EXPECT_EQ(call(L"plate*", L"A", L"Y"), L"\"Y\"");
  EXPECT_EQ(opened().back(), kThird);
  EXPECT_EQ(call(L"plate*", L"A", L"Y"), L"\"Y\"");
  EXPECT_EQ(opened().back(), L"C:\\other\\plate-x.dxf");
}

TEST_F(OpenFileTest, OnlyDrawingFilesAreEverListedOrOpened) {
  // A program, a folder named like a drawing, a text file: found by the
  // pattern, never opened.
  for (const wchar_t* pattern : {L"*.exe", L"plate-old*", L"*.txt", L"nothing*"}) {
    SCOPED_TRACE(dv::toUtf8(pattern));
    dv::clearMessageBoxes();
    EXPECT_EQ(call(pattern, L"A"), L"\"N\"");
    ASSERT_EQ(dv::messageBoxes().size(), 1u);
    EXPECT_EQ(dv::messageBoxes()[0].text, L"!!! File Not Found !!!  ");
  }
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(call(L"*", L"A", L"N", L"Y"), L"\"Y\"");  // every drive: C: only is mapped
  EXPECT_EQ(opened(), std::vector<std::wstring>{kFirst});
}

TEST_F(OpenFileTest, TheDialogListsTheMatchesAndOpensTheOneChosen) {
  dv::pushAnswer(L"2");
  dv::pushAnswer(L"ok");
  EXPECT_EQ(call(L"plate*", L""), L"\"Y\"");
  EXPECT_EQ(opened(), std::vector<std::wstring>{kSecond});
  EXPECT_EQ(dv::previewRequests(), std::vector<std::wstring>{kSecond});
  EXPECT_NE(transcript().find(L"\n[dialog 200] open"), std::wstring::npos);
  EXPECT_NE(transcript().find(L"\n[dialog 200] 2\n[dialog 200] ok\n[shell] open " + kSecond), std::wstring::npos)
      << dv::toUtf8(transcript());

  // No answer: cancelled, nothing opened; the search is over either way.
  dv::clearShellExecuteLog();
  EXPECT_EQ(call(L"*.dxf", L""), L"\"Y\"");
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(dv::runningThreadCount(), 0u);

  // Nothing found: the box, and the dialog ends as cancelled.
  dv::pushAnswer(L"1");
  dv::pushAnswer(L"ok");
  EXPECT_EQ(call(L"plate-old*", L"X"), L"\"N\"");
  EXPECT_EQ(dv::messageBoxes().back().text, L"!!! File Not Found !!!");
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(dv::answersLeft(), 2u);
}

// Links that lead back to folders already searched (two of them back to a
// parent: the paths through them would branch without end) are followed
// once: each folder is searched once, by its device and node, so the
// search ends and lists each drawing under one path.
TEST_F(OpenFileTest, EachFolderIsSearchedOnceHoweverLinksLeadToIt) {
  fs::create_directory_symlink("..", drive / "proj" / "sub" / "up");
  fs::create_directory_symlink("..", drive / "proj" / "sub" / "again");
  fs::create_directory_symlink("../proj", drive / "lib" / "back");
  for (const wchar_t* want : {kFirst.c_str(), kSecond.c_str(), kThird.c_str(), L"C:\\other\\plate-x.dxf"}) {
    EXPECT_EQ(call(L"plate*", L"A", L"Y"), L"\"Y\"");
    EXPECT_EQ(opened().back(), want);
  }
  // The search has ended with those four: the next call starts again.
  EXPECT_EQ(call(L"plate*", L"A", L"Y"), L"\"N\"");
  EXPECT_EQ(opened().back(), kFirst);
  EXPECT_EQ(call(L"nothing*", L"A", L"Y", L"Y"), L"\"N\"");
  EXPECT_EQ(dv::runningThreadCount(), 0u);
}

// The drive search keeps to the drawing's own filesystem under the drive's
// root: a folder of another filesystem (here a tmpfs linked into the
// drive) is not entered, nor is the rest of the machine.
TEST_F(OpenFileTest, TheDriveSearchKeepsToTheDrawingsFilesystem) {
  const fs::path shm = "/dev/shm";
  struct stat here {}, there {};
  if (::stat(drive.c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second filesystem (/dev/shm) to link into the drive";
  char name[] = "/dev/shm/dvtest-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path far = name;
  std::ofstream(far / "plate-far.dxf") << "0\nEOF\n";
  fs::create_directory_symlink(far, drive / "other" / "mounted");
  EXPECT_EQ(call(L"plate-*", L"A", L"Y", L"Y"), L"\"Y\"");  // plate-lib.dxf, listed
  EXPECT_EQ(call(L"plate-*", L"A", L"Y", L"Y"), L"\"Y\"");
  EXPECT_EQ(opened(), (std::vector<std::wstring>{kThird, L"C:\\other\\plate-x.dxf"}));
  EXPECT_EQ(call(L"plate-*", L"A", L"Y", L"Y"), L"\"N\"");  // nothing more: not the far one
  EXPECT_EQ(opened().back(), kThird);
  // Named by a folder of the list, the other filesystem is searched.
  std::ofstream(install / "OPENDIR.XN") << dv::toUtf8(L"C:\\other\\mounted") << "\n";
  EXPECT_EQ(call(L"plate-far*", L"A"), L"\"Y\"");
  EXPECT_EQ(opened().back(), L"C:\\other\\mounted\\plate-far.dxf");
  fs::remove_all(far);
}

// A drawing whose folder is a path of this machine, as every drawing the
// dorvane program opens: the matches read with "/" only, and the whole-drive
// search is the search of the drawing's filesystem from its top (here a
// filesystem of the test's own, so the search stays small).
TEST_F(OpenFileTest, TheWholeDriveOfAMachinePathIsItsFilesystem) {
  const fs::path top = install.parent_path() / "fs";
  fs::create_directories(top);
  fs::path tree = top;
  const bool mounted = ::mount("tmpfs", top.c_str(), "tmpfs", 0, "size=1m") == 0;
  if (!mounted) {
    struct stat here {}, shm {};
    if (::stat(top.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
      GTEST_SKIP() << "no filesystem of the test's own: no tmpfs may be mounted and /dev/shm is not one";
    char name[] = "/dev/shm/dvtest-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    tree = name;
  }
  // A name no other test's file has (/dev/shm is shared).
  const std::string stem = "drawing-" + std::to_string(::getpid());
  for (const char* dir : {"proj/sub", "other/deep", "listed"}) fs::create_directories(tree / dir);
  for (const std::string& file : {"proj/" + stem + ".dxf", "proj/sub/" + stem + "-b.dxf", "other/deep/" + stem + "-c.dxf",
                                 "listed/" + stem + "-d.dxf"})
    std::ofstream(tree / file) << "0\nEOF\n";
  dv::setDocumentPath(doc, dv::fromUtf8((tree / "proj" / (stem + ".dxf")).string()));
  std::ofstream(install / "OPENDIR.XN") << (tree / "listed").string() << "\n";
  const std::wstring pattern = dv::fromUtf8(stem) + L"*";
  const std::wstring at = dv::fromUtf8(tree.string());
  const std::vector<std::wstring> want = {at + L"/proj/" + dv::fromUtf8(stem) + L".dxf",
                                          at + L"/proj/sub/" + dv::fromUtf8(stem) + L"-b.dxf",
                                          at + L"/listed/" + dv::fromUtf8(stem) + L"-d.dxf",
                                          at + L"/other/deep/" + dv::fromUtf8(stem) + L"-c.dxf"};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(call(pattern, L"A", L"Y"), L"\"Y\"") << i;
  EXPECT_EQ(opened(), want);
  // All found: the next call starts again at the first.
  EXPECT_EQ(call(pattern, L"A", L"Y"), L"\"N\"");
  EXPECT_EQ(opened().back(), want[0]);
  host.reset();  // no search left running in the folders below
  if (mounted) {
    ::umount2(top.c_str(), MNT_DETACH);
  } else {
    fs::remove_all(tree);
  }
}

TEST_F(OpenFileTest, TheDialogShowsThePreviewOfEachDrawingChosen) {
  // Two drawings with a preview picture (5 x 3 pixels); the first match
  // has none, and choosing it leaves the picture as it was.
  const fs::path fixture = fs::path(DORVANE_SOURCE_DIR) / "platform/db/tests/data/thumbnail.dxf";
  for (const char* file : {"proj/sub/Plate.DWG", "lib/plate-lib.dxf"})
    fs::copy_file(fixture, drive / file, fs::copy_options::overwrite_existing);
  const std::size_t bitmaps = dv::liveBitmapCount();
  for (const wchar_t* word : {L"2", L"1", L"3", L"ok"}) dv::pushAnswer(word);
  EXPECT_EQ(call(L"plate*", L""), L"\"Y\"");
  EXPECT_EQ(opened(), std::vector<std::wstring>{kThird});
  EXPECT_EQ(dv::previewRequests(), (std::vector<std::wstring>{kSecond, kFirst, kThird}));
  EXPECT_NE(transcript().find(L"\n[dialog 200] 2\n[dialog 200] picture 201: " + kSecond +
                              L", 5 x 3 pixels\n[dialog 200] 1\n[dialog 200] 3\n[dialog 200] picture 201: " +
                              kThird + L", 5 x 3 pixels\n[dialog 200] ok\n"),
            std::wstring::npos)
      << dv::toUtf8(transcript());
  EXPECT_EQ(dv::liveBitmapCount(), bitmaps) << "every picture shown is freed with the dialog";
}

TEST_F(OpenFileTest, BadArgumentsSearchNothing) {
  for (const wchar_t* text : {L"(qev_openfile)", L"(qev_openfile \"plate*\" \"A\" \"N\")",
                              L"(qev_openfile 1 \"A\" \"N\" \"N\")"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(text), L"\"N\"");
    EXPECT_EQ(transcript(), L"\nParam(ads_name) error!");
  }
  EXPECT_EQ(dv::runningThreadCount(), 0u);
  EXPECT_TRUE(opened().empty());
}

// A search over a large tree goes on after its call has opened the first
// match; a new name, or the module's unload, stops it at once and leaves no
// thread.
TEST_F(OpenFileTest, ALargeSearchIsStoppedAtOnce) {
  const fs::path big = drive / "proj" / "big";
  for (int d = 0; d < 400; ++d) {
    const fs::path dir = big / ("d" + std::to_string(d)) / "deeper";
    fs::create_directories(dir);
    for (int f = 0; f < 10; ++f) std::ofstream(dir / ("a" + std::to_string(f) + ".dxf"));
  }
  EXPECT_EQ(call(L"a*", L"A"), L"\"Y\"");
  ASSERT_EQ(dv::runningThreadCount(), 1u) << "the tree was searched before the call returned";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call(L"plate*", L"A"), L"\"Y\"");  // stops the "a*" search first
  EXPECT_EQ(opened().back(), kFirst);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // Esc while mode "A" waits for a match that never comes: the wait and the
  // search end.
  dv::pushAnswer(L"*esc*");
  EXPECT_EQ(call(L"zz*", L"A"), L"\"N\"");
  EXPECT_EQ(dv::runningThreadCount(), 0u);
  EXPECT_EQ(dv::answersLeft(), 0u);
  EXPECT_EQ(dv::activeProgressMeter(), nullptr);

  EXPECT_EQ(call(L"a*", L"A"), L"\"Y\"");
  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(host->unloadModule(L"wirekit"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(dv::runningThreadCount(), 0u);
  EXPECT_EQ(host->faults(), std::vector<std::wstring>{});
}

// A line of OPENDIR.XN is a folder's name whole: one holding a NUL byte
// names no folder, not the folder or file named by the part before the NUL.
TEST_F(OpenFileTest, AListedFolderWithANulByteNamesNoFolder) {
  std::ofstream(install / "OPENDIR.XN", std::ios::binary)
      << std::string("C:\\lib") + '\0' + "\\old\n" + "C:\\lib\\plate-lib.dxf" + '\0' + "\\x\n";
  EXPECT_EQ(call(L"plate-lib*", L"A"), L"\"N\"");
  EXPECT_TRUE(opened().empty());
}

// A drawing on a filesystem mounted below the drive's root: the whole-drive
// search starts at that filesystem's top, named on the drive ("C:\mnt"),
// and keeps to it.
TEST_F(OpenFileTest, TheDriveSearchOfADrawingBelowAMountStartsAtItsTop) {
  const fs::path mnt = drive / "mnt";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs may be mounted";
  for (const char* dir : {"proj", "other"}) fs::create_directories(mnt / dir);
  for (const fs::path& file : {mnt / "proj/plate-m0.dxf", mnt / "other/plate-m1.dxf", drive / "other/plate-m2.dxf"})
    std::ofstream(file) << "0\nEOF\n";
  dv::setDocumentPath(doc, L"C:\\mnt\\proj\\plate-m0.dxf");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(call(L"plate-m*", L"A", L"Y"), L"\"Y\"") << i;
  EXPECT_EQ(call(L"plate-m*", L"A", L"Y"), L"\"N\"");  // not the root's plate-m2
  EXPECT_EQ(opened(), (std::vector<std::wstring>{L"C:\\mnt\\proj\\plate-m0.dxf", L"C:\\mnt\\other\\plate-m1.dxf",
                                                 L"C:\\mnt\\proj\\plate-m0.dxf"}));
  host.reset();  // no search left running below the mount
  ::umount2(mnt.c_str(), MNT_DETACH);
}

}  // namespace
