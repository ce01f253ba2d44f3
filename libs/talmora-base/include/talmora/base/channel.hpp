#pragma once
// An unbounded channel between threads: any number of senders (copyable), one
// receiver (movable). The receiver sees every item sent, in order, and then the end
// once the last sender is gone; a send after the receiver is gone is refused and its
// item dropped. A send never blocks. Waits with a limit run on the injectable clock.
//
// make_channel<T>() gives both ends. Every member may be called from any thread; one
// Receiver object is used by one thread at a time.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "talmora/base/clock.hpp"
#include "talmora/base/result.hpp"

namespace talmora::base {

// The error texts of a wait that got no item.
inline constexpr const char* kChannelTimedOut = "timed out waiting on channel";
inline constexpr const char* kChannelClosed = "channel is empty and sending half is closed";

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<T> items;
  int senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  // Connected to nothing: every send is refused.
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
    attach();
  }
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // False (and the item is dropped) when the receiver is gone.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->items.push_back(std::move(value));
    }
    state_->cv.notify_all();
    return true;
  }

  // True once the receiver is gone (or for an unconnected sender).
  bool closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

  // Lets go of the channel; the receiver sees the end when no other sender is left.
  void reset() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      --state_->senders;
    }
    state_->cv.notify_all();
    state_.reset();
  }

 private:
  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Blocks until an item comes or the channel ends (then none).
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->cv.wait(lock, [&] { return !state_->items.empty() || state_->senders == 0; });
    return pop_locked();
  }

  // An item already there, or none.
  std::optional<T> try_recv() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return pop_locked();
  }

  // Waits until the deadline on `clock`; the error is kChannelTimedOut or kChannelClosed.
  Result<T> recv_until(Clock& clock, Clock::TimePoint deadline) {
    if (!state_) return error(kChannelClosed);
    std::unique_lock lock(state_->mutex);
    clock.wait_until(lock, state_->cv, deadline,
                     [&] { return !state_->items.empty() || state_->senders == 0; });
    if (auto item = pop_locked()) return std::move(*item);
    return error(state_->senders == 0 ? kChannelClosed : kChannelTimedOut);
  }
  Result<T> recv_for(Clock& clock, Clock::Duration limit) {
    return recv_until(clock, clock.now() + limit);
  }

  // Ends the channel for the senders (their sends are refused from now on) and
  // returns the items they sent that were not taken, so that none slips in unseen.
  std::deque<T> close() {
    std::deque<T> left;
    if (!state_) return left;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      left.swap(state_->items);
    }
    state_.reset();
    return left;
  }

  // True when no sender is left (items may still be waiting).
  bool senders_gone() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->senders == 0;
  }

 private:
  std::optional<T> pop_locked() {
    if (state_->items.empty()) return std::nullopt;
    std::optional<T> item(std::move(state_->items.front()));
    state_->items.pop_front();
    return item;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace talmora::base
