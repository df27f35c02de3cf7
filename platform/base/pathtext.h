#pragma once
// File names between the machine and the platform's wide strings.
//
// The machine names a file with bytes, UTF-8 by convention, whatever the C
// locale says; the platform and the modules hold names as wide text and
// hand them back to the machine as UTF-8 (win/winpath.h). Every path taken
// from outside (the host's command line, the working folder, the install
// folder of the environment, a drawing's own name) is read as text here, and
// never through the C library's locale (std::filesystem::path::wstring()
// throws in the C locale on any name that is not ASCII).
//
// A name whose bytes are not UTF-8 (a byte 0xFF, a truncated sequence) has
// no text that converts back to the same bytes: it is refused, so that no
// caller ever opens, writes or lists the file of another name in its place.

#include <filesystem>
#include <optional>
#include <string>

namespace dv {

// The text of a file name; nothing when its bytes are not UTF-8 (strictly:
// no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<std::wstring> pathText(const std::filesystem::path& path);

// A file name as messages show it: its text, with each byte that is not
// part of UTF-8 written as "\xFF".
std::wstring pathForMessage(const std::filesystem::path& path);

// The refusal of such a name: "NAME: its name is not valid UTF-8" (NAME
// as pathForMessage shows it).
std::wstring notUtf8Message(const std::filesystem::path& path);

}  // namespace dv
