#pragma once
// Key pairs and signatures made by the minisign tool at test time, in a private
// temporary folder; nothing secret is kept in the sources.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "talmora/base/crypto.hpp"

namespace talmora::desktop::test_support {

class MinisignTool {
 public:
  MinisignTool() {
    std::string pattern = (std::filesystem::temp_directory_path() / "minisign-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  ~MinisignTool() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static bool available() { return std::system("command -v minisign >/dev/null 2>&1") == 0; }

  // Makes a key pair named `name`; gives the public key as the updater's setting.
  std::string make_key(const std::string& name) {
    run("minisign -G -W -f -p " + path(name + ".pub") + " -s " + path(name + ".sec"));
    return base::base64_encode(read(path(name + ".pub")));
  }

  // The .sig file's text for `bytes` signed with key `name` (prehashed unless legacy).
  std::string sign(const std::string& name, const std::string& bytes, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:1 file:paquete.tar.gz") {
    std::string file = path("message");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    run("minisign -S -W " + std::string(legacy ? "-l " : "") + "-s " + path(name + ".sec") +
        " -m " + file + " -x " + path("message.sig") + " -t '" + trusted_comment + "'");
    return read(path("message.sig"));
  }

 private:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

}  // namespace talmora::desktop::test_support
