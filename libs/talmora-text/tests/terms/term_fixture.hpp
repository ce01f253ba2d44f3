#pragma once
// A small term index built from hand-written lists, shared by the term review tests.

#include "talmora/text/terms/term_index.hpp"

namespace talmora::text::testing {

TermLists fixture_lists();
const TermIndex& fixture_index();

}  // namespace talmora::text::testing
