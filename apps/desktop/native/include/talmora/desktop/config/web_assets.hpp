#pragma once
// The front end compiled into the program: each file of the built page stored
// brotli-compressed under its request path ("/index.html", "/assets/...").
// Lookups compare the path exactly (case included) and decompress into a buffer of
// their own; nothing is ever read from disk. Constant data: any thread, no lock.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmora::desktop::config {

struct AssetRecord {
  std::string_view key;    // the request path
  std::string_view value;  // one complete brotli stream
  std::size_t decompressed_size = 0;
};

class WebAssetTable {
 public:
  WebAssetTable(std::vector<AssetRecord> records, std::vector<std::string> global_hash_sources);

  // The table compiled into this program.
  static WebAssetTable embedded();

  const std::vector<AssetRecord>& records() const { return records_; }
  // The file's bytes, or none when no record has exactly this key or its value is not
  // one complete brotli stream.
  std::optional<std::string> lookup(std::string_view key) const;
  // Script sources that every served page needs beside 'self': the page script's
  // 'sha256-…' hash source.
  const std::vector<std::string>& global_hash_sources() const { return global_hash_sources_; }
  // Hash sources of one page's inline scripts and styles; the page has none.
  std::vector<std::string> page_hash_sources(std::string_view page) const;

  std::size_t stored_bytes() const;        // keys and compressed values
  std::size_t decompressed_bytes() const;  // the files as built

 private:
  std::vector<AssetRecord> records_;  // sorted by key
  std::vector<std::string> global_hash_sources_;
};

// Decompresses one whole brotli stream; none when it is not exactly one complete stream.
std::optional<std::string> brotli_decompress(std::string_view stream, std::size_t expected_size);

}  // namespace talmora::desktop::config
