#include "lt_standin.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "talmora/base/file_io.hpp"

namespace talmora::standin {

namespace fs = std::filesystem;

LtStandin::LtStandin() {
  std::string tmpl = (fs::temp_directory_path() / "lt-standin-XXXXXX").string();
  // mkdtemp replaces the X's inside tmpl itself, so tmpl holds the real path afterwards.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
  fs::create_directories(java().parent_path());
  fs::create_directories(server_dir());
  fs::create_symlink(TALMORA_JAVA_EXECUTABLE, java());
  fs::copy_file(TALMORA_LT_STANDIN_JAR, server_dir() / "languagetool-server.jar");
}

LtStandin::~LtStandin() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void LtStandin::set_script(const std::string& properties) const {
  auto written = base::write_file_atomic(server_dir() / "standin.properties", properties);
  if (!written) throw std::runtime_error(written.error().message);
}

void LtStandin::write_file(const std::string& name, const std::string& bytes) const {
  auto written = base::write_file_atomic(server_dir() / name, bytes);
  if (!written) throw std::runtime_error(written.error().message);
}

std::vector<std::string> LtStandin::requests() const {
  std::vector<std::string> lines;
  auto text = base::read_file(server_dir() / "requests.log");
  // A log that cannot be read, as before the first request, counts as no requests.
  if (!text) return lines;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

base::Result<base::ChildProcess> LtStandin::start(uint16_t port) const {
  base::ChildCommand command;
  command.program = java();
  command.args = {"-Xmx384m",
                  "-cp",
                  "languagetool-server.jar",
                  "org.languagetool.server.HTTPServer",
                  "--port",
                  std::to_string(port)};
  // The class path is a bare file name, so it resolves only from this folder.
  command.working_dir = server_dir();
  return base::ChildProcess::start(command);
}

std::optional<uint16_t> LtStandin::wait_ready(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // An empty ready file counts as not ready yet, and polling goes on.
    if (auto text = base::read_file(server_dir() / "standin.ready"); text && !text->empty()) {
      return static_cast<uint16_t>(std::stoul(*text));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string lt_form_body(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "language=es&text=";
  // Works byte by byte, so "ñ a" becomes "%C3%B1+a". The unsigned type keeps bytes from 0x80 up
  // valid for isalnum and as indexes into kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace talmora::standin
