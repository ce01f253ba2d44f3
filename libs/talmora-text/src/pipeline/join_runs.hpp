#pragma once
// The loop of the steps that write a run of said words as one word (a spelled code, an
// obstetric formula, a split drug name).

#include <cstddef>
#include <iterator>
#include <utility>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Each run that `run_at(tokens, i, previous)` reads at i, giving its text and the index
// after it, becomes one Word; every other token is copied. `previous` is the token written
// last, or null at the start. Most texts hold no run and are given back untouched.
template <typename RunAt>
Tokens join_runs(Tokens tokens, RunAt run_at) {
  std::size_t first = 0;
  while (first < tokens.size() &&
         !run_at(tokens, first, first > 0 ? &tokens[first - 1] : nullptr)) {
    ++first;
  }
  if (first == tokens.size()) return tokens;
  Tokens out(std::make_move_iterator(tokens.begin()),
             std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(first)));
  out.reserve(tokens.size());
  std::size_t i = first;
  while (i < tokens.size()) {
    if (auto run = run_at(tokens, i, out.empty() ? nullptr : &out.back())) {
      out.push_back(Token::word(std::move(run->first)));
      i = run->second;
    } else {
      out.push_back(std::move(tokens[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace talmora::text
