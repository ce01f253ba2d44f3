/*
 * Lets the code call the C library without its header. Configs are plain structs filled by the
 * caller, while the library's own objects are incomplete types handled by pointer. Diarization
 * goes from a config to a diarizer, to a result, to an array of segments; a voice print goes from
 * an extractor to a stream, to an array of floats. What the library creates on either path goes
 * back to its matching Destroy function.
 */
#pragma once
// Our declarations of the sherpa-onnx C functions for speaker diarization and voice-print
// extraction, as the pinned 2.0.3 library lays them out (the published header is older
// and gives wrong offsets for the diarization structs). Sizes are checked below.

#include <cstddef>
#include <cstdint>

extern "C" {

// Left incomplete on purpose: their layout belongs to the library, so they cannot be created,
// copied or measured here.
struct SherpaOnnxOfflineSpeakerDiarization;
struct SherpaOnnxOfflineSpeakerDiarizationResult;
struct SherpaOnnxSpeakerEmbeddingExtractor;
struct SherpaOnnxOnlineStream;

// Two 8-byte pointers around two 4-byte integers leave no gaps, which makes 24 bytes.
struct SherpaOnnxSpeakerEmbeddingExtractorConfig {
  const char* model;
  int32_t num_threads;
  int32_t debug;
  const char* provider;
};

// The 12 bytes of members are padded to 16, because the pointer needs 8-byte alignment.
struct SherpaOnnxOfflineSpeakerSegmentationPyannoteModelConfig {
  const char* model;
  float window_shift_ratio;
};

struct SherpaOnnxOfflineSpeakerSegmentationModelConfig {
  SherpaOnnxOfflineSpeakerSegmentationPyannoteModelConfig pyannote;
  int32_t num_threads;
  int32_t debug;
  const char* provider;
};

// Holds no pointer, so it is aligned to 4 bytes and its 12 bytes need no padding.
struct SherpaOnnxFastClusteringConfig {
  int32_t num_clusters;
  float threshold;
  int32_t compute_confidence;
};

// Member order and types are the contract with the library, which reads by offset. The parts take
// 32, 24 and 12 bytes, so the two floats land at 68 and 72, and the end at 76 is padded to 80.
struct SherpaOnnxOfflineSpeakerDiarizationConfig {
  SherpaOnnxOfflineSpeakerSegmentationModelConfig segmentation;
  SherpaOnnxSpeakerEmbeddingExtractorConfig embedding;
  SherpaOnnxFastClusteringConfig clustering;
  float min_duration_on;
  float min_duration_off;
};

// The library returns these as an array, so a wrong size would misread every segment after the
// first.
struct SherpaOnnxOfflineSpeakerDiarizationSegment {
  float start;
  float end;
  int32_t speaker;
  float confidence;
};

const SherpaOnnxOfflineSpeakerDiarization* SherpaOnnxCreateOfflineSpeakerDiarization(
    const SherpaOnnxOfflineSpeakerDiarizationConfig* config);
void SherpaOnnxDestroyOfflineSpeakerDiarization(const SherpaOnnxOfflineSpeakerDiarization* sd);
int32_t SherpaOnnxOfflineSpeakerDiarizationGetSampleRate(
    const SherpaOnnxOfflineSpeakerDiarization* sd);
const SherpaOnnxOfflineSpeakerDiarizationResult* SherpaOnnxOfflineSpeakerDiarizationProcess(
    const SherpaOnnxOfflineSpeakerDiarization* sd, const float* samples, int32_t n);
int32_t SherpaOnnxOfflineSpeakerDiarizationResultGetNumSegments(
    const SherpaOnnxOfflineSpeakerDiarizationResult* r);
// Returns a pointer to the first segment; the array carries no length, so the count must come from
// GetNumSegments on the same result. It is released separately from the result.
const SherpaOnnxOfflineSpeakerDiarizationSegment*
SherpaOnnxOfflineSpeakerDiarizationResultSortByStartTime(
    const SherpaOnnxOfflineSpeakerDiarizationResult* r);
void SherpaOnnxOfflineSpeakerDiarizationDestroySegment(
    const SherpaOnnxOfflineSpeakerDiarizationSegment* s);
void SherpaOnnxOfflineSpeakerDiarizationDestroyResult(
    const SherpaOnnxOfflineSpeakerDiarizationResult* r);

const SherpaOnnxSpeakerEmbeddingExtractor* SherpaOnnxCreateSpeakerEmbeddingExtractor(
    const SherpaOnnxSpeakerEmbeddingExtractorConfig* config);
void SherpaOnnxDestroySpeakerEmbeddingExtractor(const SherpaOnnxSpeakerEmbeddingExtractor* p);
int32_t SherpaOnnxSpeakerEmbeddingExtractorDim(const SherpaOnnxSpeakerEmbeddingExtractor* p);
// A stream takes the audio for one voice print: feed the samples, mark the input finished, check
// IsReady, then compute.
const SherpaOnnxOnlineStream* SherpaOnnxSpeakerEmbeddingExtractorCreateStream(
    const SherpaOnnxSpeakerEmbeddingExtractor* p);
int32_t SherpaOnnxSpeakerEmbeddingExtractorIsReady(const SherpaOnnxSpeakerEmbeddingExtractor* p,
                                                   const SherpaOnnxOnlineStream* s);
// The array has as many floats as the extractor's Dim gives. Copy them before handing the array to
// DestroyEmbedding.
const float* SherpaOnnxSpeakerEmbeddingExtractorComputeEmbedding(
    const SherpaOnnxSpeakerEmbeddingExtractor* p, const SherpaOnnxOnlineStream* s);
void SherpaOnnxSpeakerEmbeddingExtractorDestroyEmbedding(const float* v);

void SherpaOnnxOnlineStreamAcceptWaveform(const SherpaOnnxOnlineStream* s, int32_t sample_rate,
                                          const float* samples, int32_t n);
void SherpaOnnxOnlineStreamInputFinished(const SherpaOnnxOnlineStream* s);
void SherpaOnnxDestroyOnlineStream(const SherpaOnnxOnlineStream* s);

}  // extern "C"

// These figures assume 8-byte pointers, so a 32-bit build stops here instead of passing structs of
// the wrong shape.
static_assert(sizeof(SherpaOnnxSpeakerEmbeddingExtractorConfig) == 24);
static_assert(sizeof(SherpaOnnxOfflineSpeakerSegmentationPyannoteModelConfig) == 16);
static_assert(sizeof(SherpaOnnxOfflineSpeakerSegmentationModelConfig) == 32);
static_assert(sizeof(SherpaOnnxFastClusteringConfig) == 12);
static_assert(sizeof(SherpaOnnxOfflineSpeakerDiarizationConfig) == 80);
// The total size alone would not reveal members that are swapped or shifted into padding, so the
// offsets are checked too.
static_assert(offsetof(SherpaOnnxOfflineSpeakerDiarizationConfig, embedding) == 32);
static_assert(offsetof(SherpaOnnxOfflineSpeakerDiarizationConfig, clustering) == 56);
static_assert(offsetof(SherpaOnnxOfflineSpeakerDiarizationConfig, min_duration_on) == 68);
static_assert(offsetof(SherpaOnnxOfflineSpeakerDiarizationConfig, min_duration_off) == 72);
static_assert(sizeof(SherpaOnnxOfflineSpeakerDiarizationSegment) == 16);
