// Build step: turns the affix and word files of the dictionary-es-co npm package into the
// form the speller loads, and writes them as a C++ source that embeds both texts.
//
// The adjusted affix file starts with "SET UTF-8" and "FLAG UTF-8", keeps the TRY line, the
// REP pairs and the affix classes, and carries six MAP groups (the package lacks n ñ N Ñ,
// which lets the engine suggest "año" for "ano"). Line ends become LF; the word file's count
// line is made to match its entries. Any other shape of input stops the build: the package
// changed and the adjustment must be looked at again.
//
// Usage: embed_es_co_dictionary INDEX.aff INDEX.dic OUT.cpp OUT_DIR
// OUT_DIR receives the adjusted es_CO.aff and es_CO.dic (kept beside the licence).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kMapGroups[] = {"aáAÁ", "eéEÉ", "iíIÍ", "oóOÓ", "uúüUÚÜ", "nñNÑ"};

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_whole(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Lines without their LF or CR LF; a missing final LF still ends the last line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool starts_with_word(const std::string& line, std::string_view word) {
  return line.size() > word.size() && line.compare(0, word.size(), word) == 0 &&
         (line[word.size()] == ' ' || line[word.size()] == '\t');
}

std::string adjust_affix(const std::string& text) {
  std::vector<std::string> lines = split_lines(text);
  std::vector<std::string> body;
  bool saw_set = false;
  bool map_placed = false;
  std::size_t rep_declared = 0;
  std::size_t rep_pairs = 0;
  for (const std::string& line : lines) {
    if (starts_with_word(line, "SET")) {
      if (line != "SET UTF-8") throw std::runtime_error("affix file is not UTF-8: " + line);
      saw_set = true;
      continue;
    }
    if (starts_with_word(line, "FLAG")) {
      if (line != "FLAG UTF-8") throw std::runtime_error("unexpected flag type: " + line);
      continue;
    }
    if (starts_with_word(line, "MAP")) {
      if (!map_placed) {
        body.push_back("MAP " + std::to_string(std::size(kMapGroups)));
        for (std::string_view group : kMapGroups) body.push_back("MAP " + std::string(group));
        map_placed = true;
      }
      continue;
    }
    if (starts_with_word(line, "REP")) {
      std::istringstream fields(line.substr(4));
      std::string first, second;
      fields >> first >> second;
      if (second.empty()) {
        rep_declared = std::stoul(first);
      } else {
        ++rep_pairs;
      }
    }
    body.push_back(line);
  }
  if (!saw_set) throw std::runtime_error("affix file has no SET line");
  if (!map_placed) throw std::runtime_error("affix file has no MAP block");
  if (rep_pairs == 0 || rep_pairs != rep_declared) {
    throw std::runtime_error("REP count line does not match the REP pairs");
  }
  while (!body.empty() && body.back().empty()) body.pop_back();

  std::string out = "SET UTF-8\nFLAG UTF-8\n";
  for (const std::string& line : body) {
    out += line;
    out += '\n';
  }
  return out;
}

std::string adjust_words(const std::string& text) {
  std::vector<std::string> lines = split_lines(text);
  if (lines.empty()) throw std::runtime_error("word file is empty");
  std::vector<std::string> entries;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!lines[i].empty()) entries.push_back(lines[i]);
  }
  if (entries.empty()) throw std::runtime_error("word file has no entries");
  std::string out = std::to_string(entries.size()) + "\n";
  for (const std::string& entry : entries) {
    out += entry;
    out += '\n';
  }
  return out;
}

// One C++ string literal per input line keeps the generated file readable by diff tools;
// octal escapes always take three digits, so no escape swallows a following character.
void append_literal(std::string& out, std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    out += "    \"";
    for (std::size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == '"' || c == '\\' || c == '?' || c < 0x20 || c == 0x7f) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\%03o", c);
        out += escape;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += "\"\n";
    start = end;
  }
}

std::string embedding_source(std::string_view affix, std::string_view words) {
  std::string out =
      "// Generated by embed_es_co_dictionary from the dictionary-es-co package. Do not edit.\n"
      "#include \"talmora/text/spelling/embedded_dictionary.hpp\"\n\n"
      "namespace talmora::text {\n"
      "namespace {\n"
      "constexpr char kAffix[] =\n";
  append_literal(out, affix);
  out += "    ;\nconstexpr char kWords[] =\n";
  append_literal(out, words);
  out +=
      "    ;\n"
      "}  // namespace\n\n"
      "std::string_view es_co_affix_text() { return {kAffix, sizeof kAffix - 1}; }\n"
      "std::string_view es_co_word_text() { return {kWords, sizeof kWords - 1}; }\n\n"
      "}  // namespace talmora::text\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: embed_es_co_dictionary INDEX.aff INDEX.dic OUT.cpp OUT_DIR\n";
    return 2;
  }
  try {
    const std::string affix = adjust_affix(read_whole(argv[1]));
    const std::string words = adjust_words(read_whole(argv[2]));
    const std::string out_dir = argv[4];
    write_whole(out_dir + "/es_CO.aff", affix);
    write_whole(out_dir + "/es_CO.dic", words);
    write_whole(argv[3], embedding_source(affix, words));
  } catch (const std::exception& e) {
    std::cerr << "embed_es_co_dictionary: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
