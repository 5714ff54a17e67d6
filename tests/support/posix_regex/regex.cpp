/*
 * Provides the POSIX regular-expression calls on top of std::regex. regcomp allocates a
 * std::regex, keeps it in the caller's regex_t and turns compile exceptions into error codes;
 * regexec searches with it, and regfree deletes it, so each successful regcomp needs its regfree.
 */
#include "regex.h"

#include <cstring>
#include <new>
#include <regex>

namespace {

std::regex::flag_type syntax(int cflags) {
  std::regex::flag_type flags =
      (cflags & REG_EXTENDED) != 0 ? std::regex::extended : std::regex::basic;
  if ((cflags & REG_ICASE) != 0) flags |= std::regex::icase;
  if ((cflags & REG_NOSUB) != 0) flags |= std::regex::nosubs;
  if ((cflags & REG_NEWLINE) != 0) flags |= std::regex::multiline;
  return flags;
}

}  // namespace

extern "C" {

int regcomp(regex_t* preg, const char* pattern, int cflags) {
  try {
    auto* compiled = new std::regex(pattern, syntax(cflags));
    preg->compiled = compiled;
    preg->re_nsub = compiled->mark_count();
    return 0;
  } catch (const std::regex_error&) {
    // Null marks a pattern that did not compile: regexec then answers REG_BADPAT and regfree has
    // nothing to delete.
    preg->compiled = nullptr;
    return REG_BADPAT;
  } catch (const std::bad_alloc&) {
    preg->compiled = nullptr;
    return REG_ESPACE;
  }
}

int regexec(const regex_t* preg, const char* string, std::size_t nmatch, regmatch_t pmatch[],
            int eflags) {
  if (preg->compiled == nullptr) return REG_BADPAT;
  auto flags = std::regex_constants::match_default;
  if ((eflags & REG_NOTBOL) != 0) flags |= std::regex_constants::match_not_bol;
  if ((eflags & REG_NOTEOL) != 0) flags |= std::regex_constants::match_not_eol;
  std::cmatch found;
  const char* end = string + std::strlen(string);
  if (!std::regex_search(string, end, found, *static_cast<const std::regex*>(preg->compiled),
                         flags)) {
    return REG_NOMATCH;
  }
  // Slots beyond the last group, and groups that took no part, get -1. For "b(c)?" found in "abd",
  // slot 0 holds 1 and 2, slot 1 holds -1 and -1.
  for (std::size_t i = 0; i < nmatch; ++i) {
    const bool matched = i < found.size() && found[i].matched;
    pmatch[i].rm_so = matched ? found[i].first - string : -1;
    pmatch[i].rm_eo = matched ? found[i].second - string : -1;
  }
  return 0;
}

std::size_t regerror(int errcode, const regex_t*, char* errbuf, std::size_t errbuf_size) {
  const char* text = errcode == REG_NOMATCH ? "no match" : "invalid regular expression";
  const std::size_t length = std::strlen(text);
  if (errbuf_size > 0) {
    const std::size_t kept = length < errbuf_size - 1 ? length : errbuf_size - 1;
    std::memcpy(errbuf, text, kept);
    errbuf[kept] = '\0';
  }
  // The size the whole text needs with its terminator, even when cut: "no match" gives 9, though a
  // buffer of 4 receives only "no ".
  return length + 1;
}

void regfree(regex_t* preg) {
  delete static_cast<std::regex*>(preg->compiled);
  preg->compiled = nullptr;
}
}
