/*
 * Checks how a dropped URI list becomes local paths, with each line accepted or skipped on its
 * own.
 */
#include <gtest/gtest.h>

#include "talmora/platform/shell.hpp"

namespace talmora::platform {
namespace {

TEST(FileDropTest, UriListGivesOnlyLocalFilePathsDecoded) {
  struct Case {
    const char* list;
    std::vector<std::string> paths;
  };
  // Skipped entries are incomplete or invalid percent escapes, an encoded NUL, relative paths,
  // other hosts, and URIs with a query or fragment. The scheme's case does not matter, and LF
  // works as well as CRLF.
  const Case cases[] = {
      {"file:///home/ana/Consulta%201.mp3\r\n", {"/home/ana/Consulta 1.mp3"}},
      {"file://localhost/tmp/a.wav\nfile:/tmp/b.wav", {"/tmp/a.wav", "/tmp/b.wav"}},
      {"# copied from the file manager\r\nFILE:///tmp/%C3%B1.m4a\r\n\r\n", {"/tmp/ñ.m4a"}},
      {"https://example.com/a.mp3\r\nsmb://server/share/a.mp3\r\nfile://server/a.mp3", {}},
      {"file:///tmp/bad%2\nfile:///tmp/bad%zz\nfile:///tmp/nul%00x\nfile:relative.mp3", {}},
      {"file:///tmp/a.mp3?x=1\nfile:///tmp/b.mp3#part\nfile://localhost", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_paths_from_uri_list(c.list), c.paths) << c.list;
  }
}

}  // namespace
}  // namespace talmora::platform
