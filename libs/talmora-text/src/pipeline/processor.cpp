/*
 * Holds what one user's dictation needs and runs the text steps over it. build_processor prepares
 * the templates, the user's dictionary above the shared built-in layers, and the speller;
 * process_dictation and process_text then turn text into tokens, pass the list from step to step
 * and render it. The order of the steps matters, since each one reads what those before it wrote.
 * The speller may be null, and its steps are then skipped.
 */
#include "talmora/text/pipeline/processor.hpp"

#include <utility>

#include "talmora/text/pipeline/abbreviations.hpp"
#include "talmora/text/pipeline/accents_by_context.hpp"
#include "talmora/text/pipeline/clinical_letters.hpp"
#include "talmora/text/pipeline/dictionary_layers.hpp"
#include "talmora/text/pipeline/drug_prefixes.hpp"
#include "talmora/text/pipeline/ecg_leads.hpp"
#include "talmora/text/pipeline/emails.hpp"
#include "talmora/text/pipeline/eponyms.hpp"
#include "talmora/text/pipeline/erase_marks.hpp"
#include "talmora/text/pipeline/legal_headings.hpp"
#include "talmora/text/pipeline/numbered_lists.hpp"
#include "talmora/text/pipeline/obstetric_formula.hpp"
#include "talmora/text/pipeline/organisms.hpp"
#include "talmora/text/pipeline/pos_word.hpp"
#include "talmora/text/pipeline/questions.hpp"
#include "talmora/text/pipeline/routes.hpp"
#include "talmora/text/pipeline/spelled_codes.hpp"
#include "talmora/text/pipeline/spoken_commands.hpp"
#include "talmora/text/pipeline/spoken_numbers.hpp"

namespace talmora::text {

Processor::Processor(std::vector<CompiledTemplate> templates, PhraseDictionary dictionary,
                     std::shared_ptr<const SpellingService> speller, bool is_law)
    : templates_(std::move(templates)),
      dictionary_(std::move(dictionary)),
      speller_(std::move(speller)),
      is_law_(is_law) {}

// The old speller is released before the new one is taken, so its correction cache is cleared just
// as on destruction. The self-assignment test is needed because release would otherwise drop the
// very speller to be copied.
Processor& Processor::operator=(const Processor& other) {
  if (this != &other) {
    release();
    templates_ = other.templates_;
    dictionary_ = other.dictionary_;
    speller_ = other.speller_;
    is_law_ = other.is_law_;
  }
  return *this;
}

Processor& Processor::operator=(Processor&& other) noexcept {
  if (this != &other) {
    release();
    templates_ = std::move(other.templates_);
    dictionary_ = std::move(other.dictionary_);
    speller_ = std::move(other.speller_);
    is_law_ = other.is_law_;
  }
  return *this;
}

Processor::~Processor() {
  release();
}

// A moved-from processor holds no speller and clears nothing.
void Processor::release() {
  // Copies of a processor share one speller, so the end of any copy clears the cache for the
  // others as well.
  if (speller_) speller_->clear_correction_cache();
  speller_.reset();
}

namespace {

// The built-in layers below the user's, in their order for the specialty: loaded once.
const PhraseDictionary& built_in_layers(bool is_law) {
  // The first call loads both specialties, whichever is asked for. They live until the program
  // ends, which the user dictionaries rely on: they keep only a pointer to them.
  static const auto load = [](bool law) {
    PhraseDictionary d;
    // The loader keeps the first entry for a key, so the order is the precedence: a phrase in both
    // the law and the medicine layer takes the form of the user's own specialty.
    load_dictionary_layer(d, law ? kLawLayerText : kMedicineLayerText);
    load_dictionary_layer(d, law ? kMedicineLayerText : kLawLayerText);
    load_dictionary_layer(d, kGeneralLayerText);
    load_dictionary_layer(d, acronym_layer_text());
    load_dictionary_layer(d, eponym_layer_text());
    load_dictionary_layer(d, organism_layer_text());
    return d;
  };
  static const PhraseDictionary law = load(true);
  static const PhraseDictionary medicine = load(false);
  return is_law ? law : medicine;
}

}  // namespace

std::string user_entries_layer_text(const std::vector<UserEntry>& entries) {
  std::string text;
  for (const auto& e : entries) {
    // An entry without a spoken form is keyed by its written form, so saying "Talmora" in any case
    // gives the spelling the user stored.
    text += e.spoken.empty() ? e.written : e.spoken;
    text += '\t';
    text += e.written;
    text += '\n';
  }
  return text;
}

Processor build_processor(const std::vector<UserEntry>& entries,
                          const std::vector<Template>& templates, bool is_law,
                          std::shared_ptr<const SpellingService> speller) {
  // Only the templates a stored list keeps are the user's: the speller learns their words.
  const std::vector<Template> kept = sanitize_templates(templates);
  // With no entries and no kept templates, the speller passed in is used as it is, shared with its
  // other holders.
  if (speller && (!entries.empty() || !kept.empty())) {
    speller = speller->with_user_words(entries, kept);
  }
  PhraseDictionary dictionary;
  load_dictionary_layer(dictionary, user_entries_layer_text(entries));
  // For the same phrase the user's entry wins over a built-in one. Length comes first, though: a
  // built-in key of three words beats a user's key of two that starts at the same word.
  set_lower_layers(dictionary, built_in_layers(is_law));
  return Processor(compile_templates(kept), std::move(dictionary), std::move(speller), is_law);
}

std::string process_dictation(const Processor& processor, std::string_view text) {
  // Declared before the token list, so it is destroyed after it.
  const TokenBufferScope buffers;
  // A plain pointer is enough here, as the processor holds the speller for the whole call.
  const SpellingService* speller = processor.speller().get();
  Tokens tokens = tokenize(text);
  tokens = expand_templates(processor.templates(), std::move(tokens));
  tokens = apply_dictionary(processor.dictionary(), std::move(tokens));
  tokens = assemble_emails(std::move(tokens));
  tokens = join_drug_prefixes(std::move(tokens));
  if (speller) tokens = speller->correct_spelling(std::move(tokens));
  tokens = write_routes(std::move(tokens));
  // This step takes the speller even when it is null and handles that itself.
  tokens = read_pos(std::move(tokens), speller);
  tokens = apply_spoken_commands(std::move(tokens));
  tokens = join_spelled_codes(std::move(tokens));
  tokens = write_obstetric_formulas(std::move(tokens));
  tokens = convert_spoken_numbers(tokens, processor.is_law());
  tokens = capitalize_clinical_letters(std::move(tokens));
  tokens = write_ecg_leads(std::move(tokens));
  tokens = map_spoken_punctuation(std::move(tokens));
  // List items are recognised by a full stop token after the number, so spoken punctuation has to
  // be written first.
  tokens = number_list_items(std::move(tokens));
  tokens = join_abbreviations(std::move(tokens));
  // Erasing stops at sentence ends and breaks, so this too must follow the punctuation step; run
  // earlier, a mark could take away more than the last sentence.
  tokens = apply_erase_marks(std::move(tokens));
  tokens = open_questions(std::move(tokens));
  if (speller) {
    tokens = speller->restore_word_accents(std::move(tokens));
    tokens = speller->restore_context_accents(std::move(tokens));
  }
  tokens = accent_by_context(std::move(tokens));
  // The heading lists hold accented forms such as "séptimo", so headings come after the steps that
  // restore accents.
  tokens = format_legal_headings(std::move(tokens));
  return render_tokens(tokens);
}

// Runs the steps of process_dictation without templates, spoken commands, spoken punctuation,
// erase marks and the opening of questions. The rest keep the same order, so a change to a shared
// step's place has to be made in both functions.
std::string process_text(const Processor& processor, std::string_view text) {
  const TokenBufferScope buffers;
  const SpellingService* speller = processor.speller().get();
  Tokens tokens = tokenize(text);
  tokens = apply_dictionary(processor.dictionary(), std::move(tokens));
  tokens = assemble_emails(std::move(tokens));
  tokens = join_drug_prefixes(std::move(tokens));
  if (speller) tokens = speller->correct_spelling(std::move(tokens));
  tokens = write_routes(std::move(tokens));
  tokens = read_pos(std::move(tokens), speller);
  tokens = join_spelled_codes(std::move(tokens));
  tokens = write_obstetric_formulas(std::move(tokens));
  tokens = convert_spoken_numbers(tokens, processor.is_law());
  tokens = capitalize_clinical_letters(std::move(tokens));
  tokens = write_ecg_leads(std::move(tokens));
  tokens = number_list_items(std::move(tokens));
  tokens = join_abbreviations(std::move(tokens));
  if (speller) {
    tokens = speller->restore_word_accents(std::move(tokens));
    tokens = speller->restore_context_accents(std::move(tokens));
  }
  tokens = accent_by_context(std::move(tokens));
  tokens = format_legal_headings(std::move(tokens));
  return render_tokens(tokens);
}

std::size_t processor_find_template(const Processor& processor,
                                    const std::vector<std::string>& words, std::size_t cut) {
  return find_spoken_template(processor.templates(), words, cut);
}

bool processor_is_known_word(const Processor& processor, std::string_view word) {
  // Without a speller no word counts as known. The word is passed on in the case it came in.
  return processor.speller() && processor.speller()->is_known_word(word);
}

// Works on the words as given, so it needs no processor and can be asked before any text is
// processed.
bool text_has_erase_command(const std::vector<std::string>& words) {
  return has_erase_phrase(words);
}

}  // namespace talmora::text
