#pragma once
// For tests: a component folder laid out as the "languagetool" component is on Linux
// (jre/bin/java, languagetool/languagetool-server.jar), holding Debian's Java and the
// LanguageTool stand-in, with the stand-in's script, its log of requests and its ready
// file in languagetool/. The folder goes with the object.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "talmora/base/child_process.hpp"
#include "talmora/base/result.hpp"

namespace talmora::standin {

class LtStandin {
 public:
  LtStandin();
  ~LtStandin();
  LtStandin(const LtStandin&) = delete;
  LtStandin& operator=(const LtStandin&) = delete;

  // Where the tree lies: the component folder is root()/"component".
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path component_dir() const { return root_ / "component"; }
  std::filesystem::path java() const { return component_dir() / "jre" / "bin" / "java"; }
  std::filesystem::path server_dir() const { return component_dir() / "languagetool"; }

  // Replaces the stand-in's script (standin.properties, UTF-8); it is read again for
  // every request.
  void set_script(const std::string& properties) const;
  // Writes a file into the server folder (reply bodies named by body.file).
  void write_file(const std::string& name, const std::string& bytes) const;

  // The request bodies received so far, in order.
  std::vector<std::string> requests() const;

  // Starts the stand-in on the port with the program's own command line.
  base::Result<base::ChildProcess> start(uint16_t port) const;
  // The port from the ready file, once the stand-in listens (real time, polled).
  std::optional<uint16_t> wait_ready(
      std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  std::filesystem::path root_;
};

// The form body the client sends for a text ("language=es&text=" and the text
// form-encoded), to compare with requests().
std::string lt_form_body(const std::string& text);

}  // namespace talmora::standin
