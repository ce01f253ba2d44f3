#pragma once
// Gender and number forms of an anatomical modifier (hepatica -> hepatico, hepaticas...).

#include <string>
#include <string_view>
#include <vector>

namespace talmora::text {

// Takes a folded word; returns its forms, possibly none.
std::vector<std::string> inflect_term(std::string_view folded);

}  // namespace talmora::text
