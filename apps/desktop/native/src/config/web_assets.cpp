/*
 * Serves the web files built into the program: a generated byte array holds keys and brotli
 * streams, and a generated span table says where each one lies. embedded turns the spans into
 * records, the constructor sorts them by key, and lookup finds one by binary search and unpacks it
 * on each call, with no cache. The hash sources kept beside the records feed the page's script
 * policy.
 */
#include "talmora/desktop/config/web_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace talmora::desktop::config {

namespace generated {
// Offsets count from the start of kWebAssetBytes; decompressed_size is the length after unpacking,
// not a length within that array.
struct WebAssetSpan {
  std::uint64_t key_offset, key_size, value_offset, value_size, decompressed_size;
};
extern const unsigned char kWebAssetBytes[];
extern const std::size_t kWebAssetByteCount;
extern const WebAssetSpan kWebAssetSpans[];
extern const std::size_t kWebAssetCount;
extern const char kPageScriptHashSource[];
}  // namespace generated

// lookup depends on this order. The sort is not stable, so keys should be unique: with duplicates,
// which record is found is not defined.
WebAssetTable::WebAssetTable(std::vector<AssetRecord> records,
                             std::vector<std::string> global_hash_sources)
    : records_(std::move(records)), global_hash_sources_(std::move(global_hash_sources)) {
  std::sort(records_.begin(), records_.end(),
            [](const AssetRecord& a, const AssetRecord& b) { return a.key < b.key; });
}

WebAssetTable WebAssetTable::embedded() {
  const char* base = reinterpret_cast<const char*>(generated::kWebAssetBytes);
  std::vector<AssetRecord> records;
  records.reserve(generated::kWebAssetCount);
  for (std::size_t i = 0; i < generated::kWebAssetCount; ++i) {
    const auto& span = generated::kWebAssetSpans[i];
    records.push_back({std::string_view(base + span.key_offset, span.key_size),
                       std::string_view(base + span.value_offset, span.value_size),
                       static_cast<std::size_t>(span.decompressed_size)});
  }
  return WebAssetTable(std::move(records), {generated::kPageScriptHashSource});
}

// Matches the key exactly, with no default page or path clean-up. An unknown key and a stream that
// fails to unpack both give nullopt, so a caller cannot tell them apart.
std::optional<std::string> WebAssetTable::lookup(std::string_view key) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), key,
                             [](const AssetRecord& r, std::string_view k) { return r.key < k; });
  // lower_bound gives the first key not less than the one sought, which may be a different key or
  // the end.
  if (it == records_.end() || it->key != key) return std::nullopt;
  return brotli_decompress(it->value, it->decompressed_size);
}

// No page has hashes of its own, so the policy header carries only the global ones.
std::vector<std::string> WebAssetTable::page_hash_sources(std::string_view) const {
  return {};
}

// Counts keys as well as compressed values, so it is not directly comparable with
// decompressed_bytes, which leaves the keys out.
std::size_t WebAssetTable::stored_bytes() const {
  std::size_t total = 0;
  for (const auto& r : records_) total += r.key.size() + r.value.size();
  return total;
}

std::size_t WebAssetTable::decompressed_bytes() const {
  std::size_t total = 0;
  for (const auto& r : records_) total += r.decompressed_size;
  return total;
}

// The expected size only reserves memory; it neither limits the output nor is checked against it.
std::optional<std::string> brotli_decompress(std::string_view stream, std::size_t expected_size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(expected_size);
  const auto* next_in = reinterpret_cast<const uint8_t*>(stream.data());
  size_t avail_in = stream.size();
  uint8_t chunk[16384];
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass hands the decoder an empty 16384-byte chunk, so 40000 bytes of output take at least
  // three passes. A truncated stream asks for more input, which ends the loop and is refused
  // below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t* next_out = chunk;
    size_t avail_out = sizeof chunk;
    result =
        BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - avail_out);
  }
  // Freed before the result is judged, so both returns below leave nothing behind.
  BrotliDecoderDestroyInstance(state);
  // Anything but one finished stream with no bytes after it counts as no record.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace talmora::desktop::config
