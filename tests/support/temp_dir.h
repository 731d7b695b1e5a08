// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder that is removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lumadex::testing {

class TempDir {
 public:
  TempDir() {
    // mkdtemp rewrites the trailing XXXXXX of tmpl in place and creates that folder, so path_
    // takes the rewritten, unique name.
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumadex-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  // Parent folders are made first, so a nested name such as "xdg/autostart/x.desktop" can be
  // written into a fresh folder.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty string, because the failed stream
  // yields no characters.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace lumadex::testing
