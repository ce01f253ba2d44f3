#pragma once
// A recorded audio or video file opened for decoding: its default audio track is read
// packet by packet and handed out as blocks of mono 32-bit float samples at 16,000 Hz.
//
// Only the chosen file is read (no protocols, no other files), only the listed containers
// (WAV, AIFF, OGG, Matroska/WebM, MP4/M4A, CAF, ADTS, FLAC, MPEG audio) and codecs (MP3,
// AAC, ALAC, FLAC, Vorbis, Opus through libopus, PCM, ADPCM) are accepted, and a file
// that no container recognises by its content is refused even when its extension matches.
//
// Thread safety: an AudioFile belongs to one thread; different files may be decoded on
// different threads at once.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "talmora/base/result.hpp"

namespace talmora::archivo {

inline constexpr int kDecodedRate = 16000;

class AudioFile {
 public:
  AudioFile(AudioFile&&) noexcept;
  AudioFile& operator=(AudioFile&&) noexcept;
  ~AudioFile();

  // The track's length in seconds, when the file states it.
  std::optional<double> total() const;

  struct State;

 private:
  explicit AudioFile(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;

  friend base::Result<AudioFile> open_audio_file(const std::filesystem::path& path);
  friend base::Result<std::optional<std::vector<float>>> next_audio_chunk(AudioFile& file);
};

// Opens the file and its default audio track. Errors (Spanish, shown to the user):
// "No se pudo abrir el archivo: <system text>", "Este formato de archivo no se puede leer.",
// "El archivo no tiene audio.", "El audio de este archivo usa un formato que no se puede leer."
base::Result<AudioFile> open_audio_file(const std::filesystem::path& path);

// The next non-empty block of mono samples at 16,000 Hz, or std::nullopt once the audio has
// ended (and on every later call). Malformed packets are skipped; a file cut short ends
// normally with what could be decoded. Errors: "El archivo está dañado: <text>",
// "El audio no se pudo leer: <text>", "No se pudo convertir el audio."
base::Result<std::optional<std::vector<float>>> next_audio_chunk(AudioFile& file);

}  // namespace talmora::archivo
