#pragma once
// The loop of the steps that write a run of said words as one word (a spelled code, an
// obstetric formula).

#include <cstddef>
#include <utility>

#include "talmora/text/pipeline/token.hpp"

namespace talmora::text {

// Each run that `run_at(tokens, i, out)` reads at i, giving its text and the index after
// it, becomes one Word; every other token is copied. `out` holds what is written so far,
// and `tokens` from i on is unchanged.
template <typename RunAt>
Tokens join_runs(Tokens tokens, RunAt run_at) {
  Tokens out;
  out.reserve(tokens.size());
  std::size_t i = 0;
  while (i < tokens.size()) {
    if (auto run = run_at(tokens, i, out)) {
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
