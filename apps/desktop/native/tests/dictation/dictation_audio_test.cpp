/*
 * Follows a dictation's audio from captured blocks to text: blocks are read until their channel
 * closes, brought to 16 kHz, cut to the speech, sent in pieces and joined into one text. The
 * fixture gives the App a local service with prepared replies, a simulated shell, a manual clock
 * and a recorder of events. A SessionLog gathers the counts, labels and timings of a session, and
 * the tests check it together with the events and the requests received. The user generation is
 * read at set-up and passed along, so that a change of user in the middle of a dictation can be
 * noticed.
 */
#include "talmora/desktop/dictation/dictation_audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include "../settings/temp_app.hpp"
#include "dictation_fixture.hpp"
#include "support/audio_fixtures.hpp"
#include "support/level_detector.hpp"
#include "talmora/desktop/dictation/capture_worker.hpp"
#include "talmora/desktop/dictation/dictation_events.hpp"
#include "talmora/desktop/settings/user_files.hpp"
#include "talmora/nube/vad/silero_voice_detector.hpp"
#include "talmora/platform/sim/sim_audio_host.hpp"
#include "talmora/platform/sim/sim_shell.hpp"
#include "talmora/tools/service_standin.hpp"

namespace talmora::desktop {
namespace {

using namespace std::chrono_literals;
using Reply = tools::ServiceStandin::TranscriptionReply;
using test_support::DictationEventRecorder;

AudioBlock block_of(std::vector<float> samples, uint32_t rate) {
  double sum = 0;
  for (float x : samples) sum += static_cast<double>(x) * x;
  // The level is the root mean square: {0.5, -0.5} gives sqrt(0.5 / 2) = 0.5. An empty block gets
  // 0 to avoid dividing by zero.
  float level = samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
  return {std::move(samples), rate, level};
}

std::vector<float> sine(std::size_t n, uint32_t rate, float amplitude = 0.5f) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / rate));
  return out;
}

class DictationAudio : public test_support::TempAppTest {
 protected:
  void SetUp() override {
    TempAppTest::SetUp();
    // The flags outlive a test, so a notice_shown left by an earlier one would spoil the checks.
    // The generation is read below, after this reset.
    test_support::reset_dictation_flags();
    app_.events = &recorder_;
    app_.clock = &clock_;
    app_.service_api_base = service_.api_base();
    app_.shell = &shell_;
    platform::WindowOptions main;
    main.label = "main";
    // Created with default options the window starts hidden, which lets later tests see whether a
    // failure brought it forward.
    ASSERT_TRUE(shell_.create_window(main).ok());
    generation_ = dictation_flags().user_generation;
  }

  // Sends the blocks from another thread, then closes the channel.
  base::Result<std::vector<float>> record(std::vector<AudioBlock> blocks) {
    auto [tx, rx] = base::make_channel<AudioBlock>();
    // The sender moves into the thread, so it is destroyed when the thread ends and that closes
    // the channel. A copy kept here would leave record_until_released waiting for more blocks.
    std::jthread capture([tx = std::move(tx), blocks = std::move(blocks)]() mutable {
      for (auto& b : blocks) tx.send(std::move(b));
    });
    auto got = record_until_released(rx, app_, log_);
    if (!got.ok()) return got.error();
    return std::move(got->samples);
  }

  // Loud audio that the level detector takes as speech from start to end: pieces of at
  // most 120 s, and a new piece wherever the cutter chooses.
  nube::CloudAudio pieces(std::vector<std::size_t> lengths) {
    // The lengths given become the pieces directly, without the cutter, so a test can recognise
    // each request by its sample count. pieces({16000, 8000}) holds 1.5 seconds.
    nube::CloudAudio audio;
    for (auto n : lengths) {
      audio.chunks.push_back(std::vector<float>(n, 0.6f));
      audio.seconds += static_cast<double>(n) / 16000;
    }
    return audio;
  }

  std::vector<std::string> labels() const { return log_.labels; }

  DictationEventRecorder recorder_;
  base::ManualClock clock_;
  tools::ServiceStandin service_;
  platform::sim::SimShell shell_{{}};
  SessionLog log_;
  uint64_t generation_ = 0;
  base::Secret token_{std::string("token-de-prueba")};
};

TEST_F(DictationAudio, SixteenKilohertzBlocksAreTakenAsTheyAreAndCounted) {
  // Four kinds of block: loud, too quiet to count as voiced, one whose level is NaN, and an empty
  // one. All four are counted and send an event, and the samples are kept whatever the level. The
  // NaN is written as null, since JSON has no number for it.
  auto got = record({block_of({0.5f, -0.5f}, 16000), block_of({0.001f}, 16000),
                     AudioBlock{{0.25f}, 16000, std::numeric_limits<float>::quiet_NaN()},
                     block_of({}, 16000)});
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, (std::vector<float>{0.5f, -0.5f, 0.001f, 0.25f}));
  EXPECT_EQ(log_.audio_blocks, 4u);
  EXPECT_EQ(log_.voiced_blocks, 1u);  // above 0.01
  EXPECT_EQ(log_.level_max, 0.5f);    // a NaN level leaves it
  EXPECT_EQ(recorder_.events(),
            (std::vector<std::string>{
                R"({"kind":"level","value":0.5})", R"({"kind":"level","value":0.001})",
                R"({"kind":"level","value":null})", R"({"kind":"level","value":0.0})"}));
}

TEST_F(DictationAudio, OtherRatesAreResampledTo16Kilohertz) {
  // One second at 48 kHz, then the device changes to 16 kHz for a second.
  std::vector<AudioBlock> blocks;
  // Each block starts its sine again at phase zero. The tone still has no jumps, because 4800
  // samples at 48 kHz are 0.1 s, exactly 44 cycles of 440 Hz.
  for (int i = 0; i < 10; ++i) blocks.push_back(block_of(sine(4800, 48000), 48000));
  blocks.push_back(block_of(std::vector<float>(16000, 0.1f), 16000));
  auto got = record(std::move(blocks));
  ASSERT_TRUE(got.ok()) << got.error().message;
  // A third of the 48 kHz samples (give or take the filter's edge), then the rest as is.
  EXPECT_NEAR(static_cast<double>(got->size()), 16000 + 16000, 16);
  // Exact equality is possible because blocks already at 16 kHz bypass the resampler.
  EXPECT_EQ(got->back(), 0.1f);
  float peak = 0;
  // Looks at the middle of the converted second, away from the edges where the filter distorts the
  // tone.
  for (std::size_t i = 1000; i < 15000; ++i) peak = std::max(peak, std::abs((*got)[i]));
  EXPECT_NEAR(peak, 0.5f, 0.05f);  // the tone survives the conversion
}

TEST_F(DictationAudio, FromTheSimMicrophoneThroughTheCaptureWorker) {
  platform::sim::SimAudioHost host;
  const platform::AudioDevice mic{"mic", "Micrófono USB"};
  host.add_device(mic, platform::InputConfig{2, 48000, platform::SampleFormat::kI16});
  host.set_default(mic.id);
  CaptureWorker worker = spawn_capture_worker(host);
  auto session = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(session.ok()) << session.error().message;

  // Half a second of a stereo tone, in 10 ms buffers, then the chord is released.
  for (int buffer = 0; buffer < 50; ++buffer) {
    // Both channels carry the same tone, so turning them into mono leaves its level alone. A
    // buffer holds 4.4 cycles, not a whole number, which is why the level is only near 0.5 /
    // sqrt(2), about 0.354.
    std::vector<int16_t> stereo;
    for (float x : sine(480, 48000)) {
      stereo.push_back(static_cast<int16_t>(x * 32767));
      stereo.push_back(static_cast<int16_t>(x * 32767));
    }
    ASSERT_EQ(host.push_i16(mic.id, stereo), 1);
  }
  // The stop comes before the reading: the 50 blocks wait in the channel and are read afterwards.
  // 24000 stereo frames at 48 kHz become about 8000 samples.
  stop_capture(session->requests, clock_);
  auto got = record_until_released(session->blocks, app_, log_);
  ASSERT_TRUE(got.ok());
  EXPECT_NEAR(static_cast<double>(got->samples.size()), 8000, 16);
  EXPECT_EQ(log_.audio_blocks, 50u);
  EXPECT_EQ(log_.voiced_blocks, 50u);
  EXPECT_NEAR(log_.level_max, 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_EQ(recorder_.events().size(), 50u);

  // A device lost while recording ends the blocks; what came before is kept.
  auto next = open_microphone(worker.requests(), clock_);
  ASSERT_TRUE(next.ok());
  ASSERT_EQ(host.push_i16(mic.id, std::vector<int16_t>(960, 1000)), 1);
  host.unplug(mic.id);
  // A fresh log, because log_ already holds the 50 blocks of the first session.
  SessionLog log;
  auto kept = record_until_released(next->blocks, app_, log);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(log.audio_blocks, 1u);
}

// Blocks of `block` samples at `rate` (the last one shorter).
std::vector<AudioBlock> blocks_of(const std::vector<float>& samples, uint32_t rate,
                                  std::size_t block) {
  std::vector<AudioBlock> out;
  for (std::size_t i = 0; i < samples.size(); i += block) {
    // The end is clamped to the last sample: 1000 samples in blocks of 333 give three full blocks
    // and one of a single sample.
    auto end = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), i + block));
    out.push_back(
        block_of(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(i), end), rate));
  }
  return out;
}

// The voice pass fed during the capture must find what a pass after the release finds,
// so the pieces sent are the same either way.
TEST_F(DictationAudio, TheVoicePassFedWhileRecordingAgreesWithOneAfterTheRelease) {
  nube::testing::LevelDetector level;
  auto shipped = nube::default_voice_detector();
  ASSERT_TRUE(shipped.ok()) << shipped.error().message;
  std::vector<float> spoken = nube::testing::silence(1.2);
  if (auto words = nube::testing::spoken(nube::testing::kSentence)) {
    nube::testing::append(spoken, *words);
  } else {
    nube::testing::append(spoken, sine(3 * 16000, 16000));  // espeak-ng missing
  }
  nube::testing::append(spoken, nube::testing::silence(0.9));
  // 48 kHz: loud frames 0.3 s in, through the resampler and its final flush.
  std::vector<float> at48k(48000 / 10 * 3, 0.0f);
  at48k.resize(at48k.size() + 48000, 0.6f);
  // The total is 74745 samples, so neither the last block of 1000 nor the last voice frame comes
  // out full. That exercises the leftovers in the resampler and in the voice pass.
  at48k.resize(at48k.size() + 12345, 0.0f);

  struct Case {
    const char* name;
    const nube::VoiceDetector& detector;
    std::vector<AudioBlock> blocks;
  };
  const std::vector<Case> cases = {
      {"shipped detector, 16 kHz in odd blocks", **shipped, blocks_of(spoken, 16000, 333)},
      {"level detector, 48 kHz", level, blocks_of(at48k, 48000, 1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [tx, rx] = base::make_channel<AudioBlock>();
    // The blocks are copied because the table is const. The sender is then dropped before reading
    // starts, since everything runs on this one thread.
    for (const auto& b : c.blocks) tx.send(AudioBlock(b));
    tx.reset();
    SessionLog log;
    auto recorded = record_until_released(rx, app_, log, {.detector = &c.detector});
    ASSERT_TRUE(recorded.ok());
    ASSERT_TRUE(recorded->frames.has_value());
    auto after = nube::classify_frames(c.detector, recorded->samples);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(*recorded->frames, *after);
    // Integer division: samples left over at the end that do not fill a frame get no entry.
    EXPECT_EQ(recorded->frames->size(), recorded->samples.size() / nube::kVadFrameSamples);

    // transcribe_in_cloud empties the samples it is given, so the second call needs its own copy,
    // taken before the first one.
    auto again = recorded->samples;
    service_.push_transcription_reply(Reply::text("hola"));
    service_.push_transcription_reply(Reply::text("hola"));
    const auto sent_before = service_.transcription_requests().size();
    EXPECT_EQ(transcribe_in_cloud(app_, token_, generation_, recorded->samples, log, &c.detector,
                                  &*recorded->frames),
              "hola");
    // Without frames this call runs its own voice pass. Equal sample counts in the two requests
    // show that both ways cut the audio at the same length.
    EXPECT_EQ(transcribe_in_cloud(app_, token_, generation_, again, log, &c.detector), "hola");
    auto seen = service_.transcription_requests();
    ASSERT_EQ(seen.size(), sent_before + 2);
    EXPECT_EQ(seen[sent_before].samples, seen[sent_before + 1].samples);
    EXPECT_GT(seen[sent_before].samples, 16000u);
  }
}

TEST_F(DictationAudio, AFailingVoicePassLeavesNoFramesAndTheRecordingIntact) {
  nube::testing::LevelDetector broken;
  // The detector fails from its first pass. The frames are an optional gain, so their loss must
  // not cost the user the recording.
  broken.fail_from_pass = 0;
  auto [tx, rx] = base::make_channel<AudioBlock>();
  tx.send(block_of(std::vector<float>(1000, 0.6f), 16000));
  tx.reset();
  auto recorded = record_until_released(rx, app_, log_, {.detector = &broken});
  ASSERT_TRUE(recorded.ok());
  EXPECT_EQ(recorded->samples.size(), 1000u);
  EXPECT_FALSE(recorded->frames.has_value());
}

TEST_F(DictationAudio, ARateThatCannotBeResampledEndsTheRecordingWithAnError) {
  // A rate of 0 cannot be converted. The reader still empties the channel, counting the blocks and
  // sending their levels, before it returns the error.
  auto got = record({block_of({0.1f, 0.1f}, 16000), block_of({0.2f}, 0), block_of({0.3f}, 16000)});
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(log_.audio_blocks, 3u);  // every block was still read
  EXPECT_EQ(recorder_.events().size(), 3u);
}

TEST_F(DictationAudio, ThirtyOneMinutesAreCutToThirty) {
  std::vector<AudioBlock> blocks;
  // Each minute has its own sample value, so the last sample kept tells where the cut fell: 0.29
  // belongs to the thirtieth block. The level is given by hand.
  for (int minute = 0; minute < 31; ++minute)
    blocks.push_back({std::vector<float>(60 * 16000, 0.01f * minute), 16000, 0.01f});
  auto [tx, rx] = base::make_channel<AudioBlock>();
  std::jthread capture([tx = std::move(tx), blocks = std::move(blocks)]() mutable {
    for (auto& b : blocks) tx.send(std::move(b));
  });
  nube::testing::LevelDetector detector;
  auto got = record_until_released(rx, app_, log_, {.detector = &detector});
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->samples.size(), kMaxDictationSamples);
  EXPECT_EQ(got->samples.back(), 0.01f * 29);             // the 31st minute was not kept
  EXPECT_EQ(detector.samples_fed, kMaxDictationSamples);  // nor fed to the voice pass
  // The frames must match the shortened recording and not the 31 minutes received, because the two
  // are used together later. The count of blocks does include the last one.
  EXPECT_EQ(got->frames->size(), kMaxDictationSamples / nube::kVadFrameSamples);
  EXPECT_EQ(labels(), std::vector<std::string>{kLongDictationLabel});
  EXPECT_EQ(log_.audio_blocks, 31u);
}

TEST_F(DictationAudio, VocabularyIsTheFirstHundredDistinctWrittenForms) {
  user_ = "ana";
  std::vector<text::UserEntry> entries;
  std::vector<std::string> expected;
  for (int i = 0; i < 150; ++i) {
    std::string word = "Termino" + std::to_string(i);
    // Every tenth entry repeats an earlier written form in another case.
    if (i % 10 == 9) word = "TERMINO" + std::to_string(i - 1);
    entries.push_back({"dicho " + std::to_string(i), word});
    if (i % 10 != 9 && expected.size() < 100) expected.push_back(word);
  }
  // An entry with no spoken form also belongs to the vocabulary. Placed fourth, it takes one of
  // the hundred places, so the last expected word, Termino110, is removed below.
  entries.insert(entries.begin() + 3, text::UserEntry{"", "Comillas \"dobles\" y C:\\barra"});
  expected.insert(expected.begin() + 3, "Comillas \"dobles\" y C:\\barra");
  expected.pop_back();
  auto saved = save_user_dictionary(app_, entries);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  // The store keeps repeated forms, 151 entries in all, so it is dictation_vocabulary that drops
  // those differing only in case.
  ASSERT_EQ(saved->size(), entries.size()) << "the store kept every entry";

  EXPECT_EQ(dictation_vocabulary(app_), expected);

  // Sent as the header of every request of the dictation, as the service decodes it.
  service_.push_transcription_reply(Reply::text("uno"));
  auto audio = pieces({16000});
  ASSERT_TRUE(send_cloud_pieces(app_, token_, generation_, audio, log_));
  EXPECT_EQ(service_.transcription_requests().at(0).vocabulary, expected);
}

TEST_F(DictationAudio, PiecesGoInOrderAndTheirAnswersAreJoinedAndCapped) {
  service_.set_transcription_reply_for_samples(16000, Reply::text("uno dos tres"));
  // Half a second allows ceil(0.5 × 6 + 4) = 7 words.
  service_.set_transcription_reply_for_samples(8000, Reply::text("a 3.5 b  c d e f g h i"));
  auto audio = pieces({16000, 8000});
  auto text = send_cloud_pieces(app_, token_, generation_, audio, log_);
  EXPECT_EQ(text, "uno dos tres a 3,5 b c d e f");
  auto seen = service_.transcription_requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].samples, 16000u);
  EXPECT_EQ(seen[1].samples, 8000u);
  EXPECT_EQ(seen[0].mode, "dictado");
  for (auto& piece : audio.chunks) EXPECT_TRUE(piece.empty());
  ASSERT_EQ(log_.timings.size(), 1u);
  EXPECT_EQ(log_.timings[0].name, "nube");
  EXPECT_EQ(recorder_.events(), std::vector<std::string>{R"({"kind":"wordsOmitted","count":3})"});
}

TEST_F(DictationAudio, TheSecondOfThreePiecesFailsAndTheFirstTextIsKept) {
  // The lengths differ by one sample, so the service can give each piece its own reply. A cut
  // connection is not tried again, so the count of two requests means one for each of the first
  // two pieces.
  service_.set_transcription_reply_for_samples(16000, Reply::text("primera parte"));
  service_.set_transcription_reply_for_samples(16001, {200, R"({"texto": "x"})", 2, {}});  // cut
  service_.set_transcription_reply_for_samples(16002, Reply::text("nunca"));
  auto audio = pieces({16000, 16001, 16002});
  auto text = send_cloud_pieces(app_, token_, generation_, audio, log_);
  EXPECT_EQ(text, "primera parte");
  EXPECT_EQ(service_.transcription_requests().size(), 2u);  // the third was never sent
  EXPECT_TRUE(audio.chunks[2].empty());                     // but it was wiped
  EXPECT_EQ(recorder_.events(),
            std::vector<std::string>{R"({"kind":"cloudFailed","reason":"sinConexion"})"});
  EXPECT_EQ(labels(), std::vector<std::string>{"sin conexión"});
  EXPECT_TRUE(dictation_flags().notice_shown);
}

TEST_F(DictationAudio, EachFailureHasItsLabelAndEvent) {
  struct Case {
    Reply reply;
    std::string label;
    std::vector<std::string> events;
    bool main_window_shown;
  };
  const std::vector<Case> cases = {
      {Reply::status_only(401), "sesión cerrada", {}, true},
      {Reply::status_only(426), "versión vieja", {R"({"kind":"updateRequired"})"}, false},
      {Reply::status_only(500),
       "falló el servicio",
       {R"({"kind":"cloudFailed","reason":"servicio"})"},
       false},
  };
  for (const auto& c : cases) {
    // The log, recorder and shell are new for each row, so the label, events and window state of
    // one failure cannot pass for those of another.
    SessionLog log;
    DictationEventRecorder events;
    platform::sim::SimShell shell({});
    platform::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(shell.create_window(main).ok());
    App app = app_;
    app.events = &events;
    app.shell = &shell;
    service_.push_transcription_reply(c.reply);
    if (c.reply.status == 500) service_.push_transcription_reply(c.reply);  // the retry
    // This clock does not move by itself, so another thread has to end the 800 ms pause before the
    // retry. It waits until the client is on the clock; advancing sooner would be lost and the
    // client would wait on.
    std::jthread pause_mover([&] {
      if (c.reply.status == 500 && clock_.wait_for_waiters(1)) clock_.advance(800ms);
    });
    auto audio = pieces({16000});
    EXPECT_EQ(send_cloud_pieces(app, token_, generation_, audio, log), std::nullopt);
    pause_mover.join();
    EXPECT_EQ(log.labels, std::vector<std::string>{c.label});
    EXPECT_EQ(events.events(), c.events);
    EXPECT_EQ(shell.window_state("main")->visible, c.main_window_shown) << c.label;
  }
}

TEST_F(DictationAudio, AChangeOfUserStopsTheRemainingPieces) {
  service_.set_transcription_reply_for_samples(
      16000, {200, R"({"texto": "de ana"})", {}, [] { bump_user_generation(); }});
  auto audio = pieces({16000, 16001});
  auto text = send_cloud_pieces(app_, token_, generation_, audio, log_);
  EXPECT_EQ(text, "de ana");  // returned; the session throws it away
  EXPECT_EQ(service_.transcription_requests().size(), 1u);
  EXPECT_TRUE(audio.chunks[1].empty());
}

TEST_F(DictationAudio, SilenceGivesNoVoiceAndNoRequest) {
  nube::testing::LevelDetector detector;
  std::vector<float> samples(5 * 16000, 0.0f);
  auto text = transcribe_in_cloud(app_, token_, generation_, samples, log_, &detector);
  EXPECT_EQ(text, std::nullopt);
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(recorder_.events(), std::vector<std::string>{R"({"kind":"noVoice"})"});
  EXPECT_EQ(labels(), std::vector<std::string>{"sin voz"});
  EXPECT_TRUE(log_.timings.empty());  // no "nube"
  EXPECT_TRUE(service_.transcription_requests().empty());
  EXPECT_TRUE(dictation_flags().notice_shown);

  // The same with the shipped detector.
  SessionLog log;
  std::vector<float> quiet(3 * 16000, 0.0f);
  // With no detector passed, the function uses the shipped one.
  EXPECT_EQ(transcribe_in_cloud(app_, token_, generation_, quiet, log), std::nullopt);
  EXPECT_EQ(log.labels, std::vector<std::string>{"sin voz"});
}

TEST_F(DictationAudio, WithoutATokenNothingIsSentAndTheMainWindowComesForward) {
  nube::testing::LevelDetector detector;
  // Each # stands for a loud frame and each dot for a silent one. The audio does contain speech,
  // so the missing token is what stops the request.
  auto samples = nube::testing::frames(std::string(200, '#'));
  auto text = transcribe_in_cloud(app_, std::nullopt, generation_, samples, log_, &detector);
  EXPECT_EQ(text, std::nullopt);
  EXPECT_EQ(labels(), std::vector<std::string>{"sesión cerrada"});
  EXPECT_TRUE(service_.transcription_requests().empty());
  EXPECT_TRUE(shell_.window_state("main")->visible);
}

TEST_F(DictationAudio, ADetectorThatCannotRunIsReportedAsAFailedService) {
  nube::testing::LevelDetector detector;
  detector.fail_from_pass = 0;
  auto samples = nube::testing::frames(std::string(200, '#'));
  EXPECT_EQ(transcribe_in_cloud(app_, token_, generation_, samples, log_, &detector), std::nullopt);
  // The log names the real cause, while the event below carries the same reason as a failed
  // service.
  EXPECT_EQ(labels(), std::vector<std::string>{"falló la preparación del audio"});
  EXPECT_EQ(recorder_.events(),
            std::vector<std::string>{R"({"kind":"cloudFailed","reason":"servicio"})"});
  EXPECT_TRUE(service_.transcription_requests().empty());
}

TEST_F(DictationAudio, SpeechIsPreparedSentAndTranscribed) {
  nube::testing::LevelDetector detector;
  // 1 s of silence, 2 s of speech, 1 s of silence: trimmed to the speech with 0.3 s
  // before and 0.5 s after.
  auto samples =
      nube::testing::frames(std::string(62, '.') + std::string(125, '#') + std::string(62, '.'));
  service_.push_transcription_reply(Reply::text("  hola   mundo "));
  auto text = transcribe_in_cloud(app_, token_, generation_, samples, log_, &detector);
  EXPECT_EQ(text, "hola mundo");
  auto seen = service_.transcription_requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].problem, "");
  // 125 frames of 256 samples are 32000, and the 0.8 s of margin adds 12800, so about 44800 of the
  // 63744 samples are sent. The tolerance is one frame.
  EXPECT_NEAR(static_cast<double>(seen[0].samples), 125 * 256 + 0.8 * 16000, 256);
}

}  // namespace
}  // namespace talmora::desktop
