/*
 * Reads the key and value metadata of an ONNX model without a protobuf library, then checks what
 * the speaker models must declare. read_onnx_metadata walks the top-level fields with a Reader and
 * opens a second Reader on each metadata entry. The two check functions work on the resulting map
 * and report the first entry that is missing or wrong.
 */
#include "onnx_metadata.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

namespace talmora::archivo::detail {

namespace {

// Protocol-buffer wire format, just enough to walk the fields of a message.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  bool done() const { return rest_.empty(); }

  // Seven bits per byte, lowest group first, with the high bit set on all but the last. AC 02
  // gives 0x2C + (2 << 7) = 300. Running out of bytes, or a tenth byte that still continues, gives
  // nothing.
  std::optional<uint64_t> varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (rest_.empty()) return std::nullopt;
      const auto byte = static_cast<uint8_t>(rest_.front());
      rest_.remove_prefix(1);
      v |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return v;
    }
    return std::nullopt;
  }

  // The length is compared as 64 bits before it is narrowed, so a huge declared length fails
  // instead of wrapping. The result is a view into the caller's bytes, not a copy.
  std::optional<std::string_view> take(uint64_t n) {
    if (n > rest_.size()) return std::nullopt;
    auto out = rest_.substr(0, static_cast<std::size_t>(n));
    rest_.remove_prefix(static_cast<std::size_t>(n));
    return out;
  }

  struct Field {
    uint64_t number;
    std::string_view bytes;  // the payload of a length-delimited field, else empty
  };

  // The next field, or nothing when the message is malformed.
  std::optional<Field> field() {
    // The key packs the field number above three bits of wire type: 0x72 is 114, so number 14 and
    // type 2, a length-delimited field. Number 0 is not legal.
    auto key = varint();
    if (!key || (*key >> 3) == 0) return std::nullopt;
    const uint64_t number = *key >> 3;
    switch (*key & 7) {
      case 0:
        if (!varint()) return std::nullopt;
        return Field{number, {}};
      case 1:
        if (!take(8)) return std::nullopt;
        return Field{number, {}};
      case 2: {
        auto n = varint();
        if (!n) return std::nullopt;
        auto payload = take(*n);
        if (!payload) return std::nullopt;
        return Field{number, *payload};
      }
      case 5:
        if (!take(4)) return std::nullopt;
        return Field{number, {}};
      // Groups (types 3 and 4) and undefined types have no length to skip by, so the walk cannot
      // go on.
      default:
        return std::nullopt;
    }
  }

 private:
  std::string_view rest_;
};

// Field numbers of the graph and of the metadata entries in ONNX's ModelProto.
constexpr uint64_t kGraphField = 7;
constexpr uint64_t kMetadataField = 14;

base::Error invalid(std::string_view what) {
  return base::error("modelo ONNX no válido: " + std::string(what));
}

// The whole value must be a decimal number: "16000" passes, while "16000 " and "+5" give nothing,
// as does a number too large for long.
std::optional<long> integer(const OnnxMetadata& m, std::string_view key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  long v = 0;
  const char* first = it->second.data();
  const char* last = first + it->second.size();
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return std::nullopt;
  return v;
}

}  // namespace

base::Result<OnnxMetadata> read_onnx_metadata(std::string_view bytes) {
  Reader model(bytes);
  OnnxMetadata metadata;
  bool graph = false;
  while (!model.done()) {
    auto f = model.field();
    if (!f) return invalid("archivo incompleto o dañado");
    // Only the presence of the graph is noted; its contents are skipped unparsed.
    if (f->number == kGraphField) graph = true;
    if (f->number != kMetadataField) continue;
    Reader entry(f->bytes);
    std::string key, value;
    while (!entry.done()) {
      auto e = entry.field();
      if (!e) return invalid("metadatos dañados");
      if (e->number == 1) key = e->bytes;
      if (e->number == 2) value = e->bytes;
    }
    // A repeated key keeps its last value. The strings are copies, so the map does not depend on
    // `bytes`.
    metadata.insert_or_assign(std::move(key), std::move(value));
  }
  if (!graph) return invalid("sin grafo");
  return metadata;
}

base::Status check_segmentation_metadata(const OnnxMetadata& m) {
  for (const char* key :
       {"sample_rate", "window_size", "receptive_field_size", "receptive_field_shift",
        "num_speakers", "powerset_max_classes", "num_classes"}) {
    // Once this loop has passed, the integer() calls below on these keys always hold a value.
    auto v = integer(m, key);
    if (!v || *v <= 0) return invalid(std::string("falta ") + key);
  }
  if (*integer(m, "sample_rate") != 16000) return invalid("sample_rate");
  const long speakers = *integer(m, "num_speakers");
  const long powerset = *integer(m, "powerset_max_classes");
  if (powerset != 1 && powerset != 2) return invalid("powerset_max_classes");
  // One class for silence, one per speaker and, when two may overlap, one per pair. Three speakers
  // give 1 + 3 + 3 = 7 classes with powerset 2, and 4 with powerset 1.
  const long classes = 1 + speakers + (powerset == 2 ? speakers * (speakers - 1) / 2 : 0);
  if (speakers > 64 || *integer(m, "num_classes") != classes) return invalid("num_classes");
  if (*integer(m, "receptive_field_size") > *integer(m, "window_size")) {
    return invalid("receptive_field_size");
  }
  return {};
}

base::Status check_voice_print_metadata(const OnnxMetadata& m) {
  auto framework = m.find("framework");
  if (framework == m.end() ||
      (framework->second != "wespeaker" && framework->second != "3d-speaker")) {
    return invalid("framework");
  }
  for (const char* key : {"output_dim", "sample_rate"}) {
    auto v = integer(m, key);
    if (!v || *v <= 0) return invalid(std::string("falta ") + key);
  }
  if (*integer(m, "sample_rate") != 16000) return invalid("sample_rate");
  // Any integer will do here, zero included; only a missing or unreadable value fails.
  if (!integer(m, "normalize_samples")) return invalid("normalize_samples");
  auto language = m.find("language");
  if (language == m.end() || language->second.empty()) return invalid("language");
  // This entry is optional: absent or empty passes, but a present value must be "global-mean".
  auto normalize = m.find("feature_normalize_type");
  if (normalize != m.end() && !normalize->second.empty() && normalize->second != "global-mean") {
    return invalid("feature_normalize_type");
  }
  return {};
}

}  // namespace talmora::archivo::detail
