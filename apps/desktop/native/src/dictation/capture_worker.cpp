/*
 * Keeps one microphone input stream on a thread of its own and lends it out for one dictation
 * after another. Callers send Start or Stop requests through a channel and wait, up to a time
 * limit, for the answer on a one-use reply channel. A granted Start carries the receiving end of a
 * fresh block channel, and the sending end sits in the stream's slot until Stop takes it out.
 */
#include "talmora/desktop/dictation/capture_worker.hpp"

#include <optional>

#include "capture_stream.hpp"

namespace talmora::desktop {

namespace {

constexpr const char* kNoMicrophoneFound = "no microphone found";
constexpr const char* kNotStarted = "microphone did not start: ";

class CaptureWorkerLoop {
 public:
  CaptureWorkerLoop(platform::AudioHost& host, std::shared_ptr<OpenErrorNote> open_error)
      : host_(host), open_error_(std::move(open_error)) {}

  void run(base::Receiver<CaptureRequest> requests) {
    reopen();
    while (auto request = requests.recv()) {
      if (auto* start = std::get_if<CaptureRequest::Start>(&request->what)) {
        auto grant = handle_start();
        // Read before the send, because the grant is moved into the reply and can't be asked
        // afterwards.
        const bool granted = grant.ok();
        // An asker that gave up takes no blocks: the microphone must not stay open.
        if (!start->reply.send(std::move(grant)) && granted) handle_stop();
      } else {
        handle_stop();
        std::get<CaptureRequest::Stop>(request->what).reply.send(std::monostate{});
      }
    }
  }

 private:
  // Drops the old stream before opening another, so this worker doesn't hold two at once. The note
  // keeps the message of a failed open until an open succeeds.
  bool reopen() {
    kept_.reset();
    auto opened = open_input_stream(host_);
    if (!opened.ok()) {
      open_error_->set(opened.error().message);
      return false;
    }
    open_error_->set("");
    kept_ = std::move(opened.value());
    return true;
  }

  bool kept_usable() {
    if (!kept_) return false;
    std::lock_guard lock(kept_->lost->mutex);
    return !kept_->lost->lost;
  }

  base::Result<CaptureGrant> handle_start() {
    if (!kept_usable() && !reopen()) return base::error(kNoMicrophoneFound);
    auto [tx, rx] = base::make_channel<AudioBlock>();
    // The sender is in place before play(), so the first blocks have somewhere to go. If play()
    // fails, the stream is dropped too and the next Start opens a new one.
    kept_->slot->put(std::move(tx));
    if (auto played = kept_->stream->play(); !played.ok()) {
      kept_->slot->take();
      kept_.reset();
      return played.error();
    }
    return CaptureGrant{kept_->device_name, std::move(rx)};
  }

  void handle_stop() {
    if (!kept_) return;
    // A failed pause is ignored: taking the sender out still ends the reader's channel.
    [[maybe_unused]] auto paused = kept_->stream->pause();
    kept_->slot->take();
  }

  platform::AudioHost& host_;
  std::shared_ptr<OpenErrorNote> open_error_;
  std::optional<CaptureStream> kept_;
};

void run_capture_worker(base::Receiver<CaptureRequest> requests, platform::AudioHost& host,
                        std::shared_ptr<OpenErrorNote> open_error) {
  try {
    CaptureWorkerLoop(host, std::move(open_error)).run(std::move(requests));
  } catch (...) {
    // The worker ends; a dictation then hears "microphone thread stopped".
  }
}

}  // namespace

CaptureWorker spawn_capture_worker(platform::AudioHost& host) {
  auto [tx, rx] = base::make_channel<CaptureRequest>();
  auto note = std::make_shared<OpenErrorNote>();
  // The function takes no stop token, so the thread ends when its request channel does, not on the
  // jthread's stop request. The host is passed by reference and must outlive the thread.
  std::jthread thread(run_capture_worker, std::move(rx), std::ref(host), note);
  return CaptureWorker(std::move(tx), std::move(note), std::move(thread));
}

base::Result<MicrophoneSession> open_microphone(const CaptureRequests& requests,
                                                base::Clock& clock) {
  auto [reply_tx, reply_rx] = base::make_channel<base::Result<CaptureGrant>>();
  if (!requests.send(CaptureRequest{CaptureRequest::Start{std::move(reply_tx)}})) {
    return base::error("microphone thread stopped");
  }
  auto answer = reply_rx.recv_for(clock, kMicrophoneStartLimit);
  if (!answer.ok()) {
    // An answer that came between the time-out and now is still taken; after this
    // the worker's answer is refused and it pauses the stream again.
    auto late = reply_rx.close();
    if (late.empty()) return base::error(kNotStarted + answer.error().message);
    answer = std::move(late.front());
  }
  // Two layers: the outer result says whether an answer came in time, the inner one whether the
  // worker got the microphone going.
  if (!answer->ok()) return answer->error();
  CaptureGrant& grant = answer->value();
  return MicrophoneSession{requests, std::move(grant.device_name), std::move(grant.blocks)};
}

void stop_capture(const CaptureRequests& requests, base::Clock& clock) {
  auto [reply_tx, reply_rx] = base::make_channel<std::monostate>();
  if (!requests.send(CaptureRequest{CaptureRequest::Stop{std::move(reply_tx)}})) return;
  // After the limit the caller goes on without the acknowledgement; the request stays queued for
  // the worker.
  [[maybe_unused]] auto ack = reply_rx.recv_for(clock, kCaptureStopLimit);
}

}  // namespace talmora::desktop
