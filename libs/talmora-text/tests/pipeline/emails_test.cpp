/*
 * Checks how spoken e-mail addresses are joined into single tokens. An input is tokenized from
 * text or built by hand, passed through assemble_emails, and compared either in the token notation
 * or as rendered text. In that notation a bar separates tokens, braces hold a literal and square
 * brackets hold punctuation. Addresses that must join stand beside near misses that must come out
 * word by word.
 */
#include "talmora/text/pipeline/emails.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "token_notation.hpp"

namespace talmora::text {
namespace {

// The join reaches back over "punto" pairs only. In "escribir a ana arroba salud punto gov punto
// co hoy" no "punto" stands before "ana", so "a" stays a word, and the domain stops at "co", so
// "hoy" does too.
TEST(AssembleEmails, JoinsDictatedAddresses) {
  struct Case {
    std::string text, tokens;
  };
  std::vector<Case> cases = {
      {"juan punto perez arroba ejemplo punto com", "{juan.perez@ejemplo.com}"},
      {"Ana arroba Ejemplo punto co", "{ana@ejemplo.co}"},
      {"escribir a ana arroba salud punto gov punto co hoy",
       "escribir | a | {ana@salud.gov.co} | hoy"},
      {"a punto b punto c arroba d punto info", "{a.b.c@d.info}"},
      {"ventas2 arroba empresa punto com punto y", "{ventas2@empresa.com} | punto | y"},
      // the domain gives back parts that no top-level domain ends
      {"ventas arroba empresa punto com punto y punto z",
       "{ventas@empresa.com} | punto | y | punto | z"},
      {"juan arroba mi punto empresa punto org", "{juan@mi.empresa.org}"},
      // no address: nothing before, one domain part, accented or punctuated parts
      {"arroba ejemplo punto com", "arroba | ejemplo | punto | com"},
      {"juan arroba ejemplo", "juan | arroba | ejemplo"},
      {"juan arroba ejemplo punto xyz", "juan | arroba | ejemplo | punto | xyz"},
      {"josé arroba ejemplo punto com", "josé | arroba | ejemplo | punto | com"},
      {"juan, arroba ejemplo punto com", "juan | [,] | arroba | ejemplo | punto | com"},
      {"juan arroba ejemplo punto", "juan | arroba | ejemplo | punto"},
      // a "punto" without a usable word before it is not part of the local part
      {"punto juan arroba x punto es", "punto | {juan@x.es}"},
      {"ñu punto juan arroba x punto es", "ñu | punto | {juan@x.es}"},
  };
  for (const auto& c : cases) {
    // The input is streamed because the loop runs on after a mismatch and the message must name
    // the case.
    EXPECT_EQ(notation(assemble_emails(tokenize(c.text))), c.tokens) << c.text;
  }
}

// The number is appended as digits: "sesenta y dos" gives 62, and "cero uno" keeps its zero as 01.
// Where it is not taken, only the word right before "arroba" becomes the local part.
TEST(AssembleEmails, NumberSaidAfterADottedNameJoinsIt) {
  struct Case {
    std::string text, tokens;
  };
  std::vector<Case> cases = {
      {"correo rosa punto martinez sesenta arroba correo punto com",
       "correo | {rosa.martinez60@correo.com}"},
      {"ana punto ruiz sesenta y dos arroba x punto co", "{ana.ruiz62@x.co}"},
      {"ana punto ruiz cero uno arroba x punto co", "{ana.ruiz01@x.co}"},
      // without a dotted name the word before is not drawn in; no reading of the words
      {"correo martinez sesenta arroba x punto co", "correo | martinez | {sesenta@x.co}"},
      {"ana punto ruiz dos mil arroba x punto co", "ana | punto | ruiz | dos | {mil@x.co}"},
      {"ana punto ruiz doce cinco arroba x punto co", "ana | punto | ruiz | doce | {cinco@x.co}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notation(assemble_emails(tokenize(c.text))), c.tokens) << c.text;
  }
}

// assemble_emails yields lower case; the capital comes from rendering the first token of a
// sentence.
TEST(AssembleEmails, AddressOpensTheSentenceWithACapital) {
  EXPECT_EQ(render_tokens(assemble_emails(tokenize("ana arroba x punto co escribió"))),
            "Ana@x.co escribió");
}

TEST(AssembleEmails, LiteralsAndBreaksAreNoAddressParts) {
  // Built by hand to put a literal where a plain word "juan" would have joined.
  Tokens in = {Token::literal("juan"), Token::word("arroba"), Token::word("x"),
               Token::word("punto"), Token::word("co")};
  EXPECT_EQ(notation(assemble_emails(in)), "{juan} | arroba | x | punto | co");
}

}  // namespace
}  // namespace talmora::text
