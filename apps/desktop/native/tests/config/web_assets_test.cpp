// The front end compiled into the program: every record decompresses to the built
// file byte for byte, lookups are exact, and broken streams count as no record.

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "talmora/base/crypto.hpp"
#include "talmora/base/sha256.hpp"
#include "talmora/desktop/config/web_assets.hpp"
#include "talmora/platform/shell.hpp"

namespace talmora::desktop::config {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so the comparison with a non-empty asset fails without an error of its own.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(WebAssetsTest, EveryRecordIsTheBuiltFileByteForByte) {
  const auto table = WebAssetTable::embedded();
  const fs::path dist = TALMORA_WEB_DIST;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + fs::relative(entry.path(), dist).generic_string();
    auto bytes = table.lookup(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    // Compared inside EXPECT_TRUE so that a mismatch prints the key, not two whole files, some of
    // them binary.
    EXPECT_TRUE(*bytes == read_file(entry.path())) << key;
  }
  // The loop proves that each file has a record; equal counts prove the reverse, that no stale or
  // repeated record is left over.
  EXPECT_EQ(table.records().size(), files);
  EXPECT_EQ(table.records().size(), 37u);  // page, script, style sheet, 34 fonts
}

TEST(WebAssetsTest, ThePageNamesItsScriptAndStyleSheetWhichAreServedWithTheirTypes) {
  const auto table = WebAssetTable::embedded();
  auto page = table.lookup("/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<title>Norquill</title>"), std::string::npos);
  EXPECT_NE(page->find("<html lang=\"es-CO\">"), std::string::npos);
  EXPECT_NE(page->find("<div id=\"root\"></div>"), std::string::npos);
  // No inline script or style: the policy allows scripts from the page's origin only.
  EXPECT_EQ(std::regex_search(*page, std::regex("<script(?![^>]*src=)")), false);
  EXPECT_EQ(page->find("<style"), std::string::npos);

  // The matches hold iterators into *page, so page must stay alive and unchanged while script and
  // sheet are used. Group 1 is the path alone, without the tag around it.
  std::smatch script, sheet;
  ASSERT_TRUE(std::regex_search(*page, script,
                                std::regex("<script type=\"module\" crossorigin src=\"(/assets/"
                                           "index-[A-Za-z0-9_-]{8}\\.js)\"></script>")));
  ASSERT_TRUE(std::regex_search(*page, sheet,
                                std::regex("<link rel=\"stylesheet\" crossorigin "
                                           "href=\"(/assets/index-[A-Za-z0-9_-]{8}\\.css)\">")));
  // The paths are looked up just as the page spells them, so a page whose hashed names differ from
  // the table's keys fails here.
  EXPECT_TRUE(table.lookup(script[1].str()));
  EXPECT_TRUE(table.lookup(sheet[1].str()));
  EXPECT_EQ(platform::content_type_for_path(script[1].str()), "text/javascript; charset=utf-8");
  EXPECT_EQ(platform::content_type_for_path(sheet[1].str()), "text/css; charset=utf-8");
  EXPECT_EQ(platform::content_type_for_path("/index.html"), "text/html; charset=utf-8");

  // The one global hash source is the page script's digest.
  const auto digest = base::sha256(*table.lookup(script[1].str()));
  // lookup returns the decompressed text, so the digest covers the script as it is served, not its
  // brotli stream.
  const std::string expected =
      "'sha256-" +
      base::base64_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), 32)) + "'";
  // Stops the test here on an empty list, because the next line reads element 0.
  ASSERT_EQ(table.global_hash_sources().size(), 1u);
  EXPECT_EQ(table.global_hash_sources()[0], expected);
  // 32 digest bytes make 11 base64 groups of 4 characters, 44 in all; the opening quote with
  // "sha256-" adds 8 and the closing quote 1.
  EXPECT_EQ(expected.size(), 44u + 9u);
  EXPECT_TRUE(table.page_hash_sources("/index.html").empty());
}

TEST(WebAssetsTest, FontsAreEveryPlexSubsetInBothFormats) {
  const auto table = WebAssetTable::embedded();
  const std::regex font_key(
      "/assets/ibm-plex-(sans|mono)-(cyrillic-ext|cyrillic|greek|vietnamese|latin-ext|latin)-(400|"
      "600)-normal-[A-Za-z0-9_-]{8}\\.(woff2|woff)");
  std::set<std::string> faces;
  for (const auto& record : table.records()) {
    std::smatch m;
    // A named copy, because the match results point into the string that was searched and are read
    // until the end of the pass.
    const std::string key(record.key);
    if (!std::regex_match(key, m, font_key)) continue;
    faces.insert(m[1].str() + "-" + m[2].str() + "-" + m[3].str() + "." + m[4].str());
    auto bytes = table.lookup(key);
    ASSERT_TRUE(bytes) << key;
    // The first four bytes are the font format's signature, so a file stored under the wrong
    // extension is caught.
    EXPECT_EQ(bytes->substr(0, 4), m[4] == "woff2" ? "wOF2" : "wOFF") << key;
  }
  // 34 agrees with six sans subsets in two weights and two formats (24) plus five mono subsets in
  // one weight and two formats (10).
  EXPECT_EQ(faces.size(), 34u);
  EXPECT_FALSE(faces.count("mono-greek-400.woff2"));  // Plex Mono has no greek subset
  EXPECT_TRUE(faces.count("sans-greek-600.woff"));
  EXPECT_FALSE(faces.count("mono-latin-600.woff2"));
}

TEST(WebAssetsTest, LookupsCompareThePathExactly) {
  const auto table = WebAssetTable::embedded();
  // Near misses in letter case, slashes, dot segments and query: a lookup that normalised its path
  // would find the page for some of them.
  for (const char* key :
       {"index.html", "/Index.html", "/INDEX.HTML", "/index.html/", "/", "", "/assets/", "/assets",
        "//index.html", "/./index.html", "/assets/../index.html", "/index.html?x=1"}) {
    EXPECT_FALSE(table.lookup(key)) << key;
  }
  // The path has 11 characters, so length 12 takes in the NUL. Without the explicit length the
  // view would end before it and name the real page.
  EXPECT_FALSE(table.lookup(std::string_view("/index.html\0", 12)));
}

TEST(WebAssetsTest, AValueThatIsNotOneWholeBrotliStreamIsNoRecord) {
  const std::string text = "Ñandú, café";
  std::string stream(128, '\0');
  // Holds the buffer's capacity going in and the compressed length coming out, to which the stream
  // is then cut.
  size_t size = stream.size();
  ASSERT_TRUE(BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size,
                                    reinterpret_cast<uint8_t*>(stream.data())));
  stream.resize(size);
  // The intact stream must decompress first, or the refusals below would prove nothing about the
  // damage.
  ASSERT_EQ(brotli_decompress(stream, 0), text);
  EXPECT_FALSE(brotli_decompress(stream.substr(0, stream.size() - 1), 0));  // cut short
  EXPECT_FALSE(brotli_decompress(stream + "x", 0));                         // bytes after it
  EXPECT_FALSE(brotli_decompress("not brotli at all", 0));

  // The key matches exactly, so only the undecodable three-byte value can make the lookup come
  // back empty.
  WebAssetTable broken({{"/index.html", "\xff\xff\xff", 3}}, {});
  EXPECT_FALSE(broken.lookup("/index.html"));
}

}  // namespace
}  // namespace talmora::desktop::config
