#pragma once
// The text processor: turns the words of the cloud transcription into finished Spanish
// text. It holds what depends on the user (compiled templates, the personal dictionary
// layered over the built-in ones, an optional shared spelling checker).
//
// A Processor is immutable once built and may be shared between threads for
// processing. Copies share the spelling checker; dropping any copy that holds one
// empties that checker's accent cache.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "talmora/text/pipeline/phrase_dictionary.hpp"
#include "talmora/text/pipeline/templates.hpp"
#include "talmora/text/pipeline/user_data.hpp"
#include "talmora/text/spelling/spelling_service.hpp"

namespace talmora::text {

class Processor {
 public:
  Processor() = default;
  Processor(std::vector<CompiledTemplate> templates, PhraseDictionary dictionary,
            std::shared_ptr<const SpellingService> speller, bool is_law = false);
  Processor(const Processor&) = default;
  Processor(Processor&&) noexcept = default;
  Processor& operator=(const Processor&);
  Processor& operator=(Processor&&) noexcept;
  ~Processor();

  const std::vector<CompiledTemplate>& templates() const { return templates_; }
  const PhraseDictionary& dictionary() const { return dictionary_; }
  const std::shared_ptr<const SpellingService>& speller() const { return speller_; }
  // The law specialty reads "artículo dos punto dos" as article numbering.
  bool is_law() const { return is_law_; }

 private:
  void release();

  std::vector<CompiledTemplate> templates_;
  PhraseDictionary dictionary_;
  std::shared_ptr<const SpellingService> speller_;
  bool is_law_ = false;
};

// The user layer's text: "spoken<TAB>written" per entry; an entry without a spoken form
// maps its written form, in any capitalisation, to itself.
std::string user_entries_layer_text(const std::vector<UserEntry>& entries);

// Layers by priority: user, own specialty (law when `is_law`, else medicine), the other
// specialty, general. With entries or templates the speller is one of the user's own that
// shares the given one's engine and also knows the user's words. `speller` may be null.
// Never fails.
Processor build_processor(const std::vector<UserEntry>& entries,
                          const std::vector<Template>& templates, bool is_law,
                          std::shared_ptr<const SpellingService> speller);

// The full pipeline for dictated text: templates, dictionary, e-mail addresses,
// spelling, routes and "pos", spoken commands, numbers, spoken punctuation,
// abbreviations, erase marks, opening question marks, accents, legal headings. Never
// fails; "" gives "".
std::string process_dictation(const Processor& processor, std::string_view text);

// The pipeline for recorded transcripts: as dictation without templates, spoken
// commands, spoken punctuation words, erase marks or opening question marks.
std::string process_text(const Processor& processor, std::string_view text);

// How many of the leading words received so far the typist may process now (it
// proposes `cut`); see find_spoken_template.
std::size_t processor_find_template(const Processor& processor,
                                    const std::vector<std::string>& words, std::size_t cut);

// False without a speller; else whether the speller knows the word.
bool processor_is_known_word(const Processor& processor, std::string_view word);

// Whether the words hold a spoken "borra eso" / "borrar eso".
bool text_has_erase_command(const std::vector<std::string>& words);

}  // namespace talmora::text
