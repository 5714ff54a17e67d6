// The POSIX regular-expression calls that GoogleTest's death tests and
// regular-expression assertions use, for a platform whose C library has none
// (Windows): extended expressions, matched by the C++ standard library. With
// it GoogleTest reads patterns the same way under every platform module.
#pragma once

#include <cstddef>

extern "C" {

typedef std::ptrdiff_t regoff_t;

typedef struct {
  std::size_t re_nsub;
  void* compiled;
} regex_t;

typedef struct {
  regoff_t rm_so;
  regoff_t rm_eo;
} regmatch_t;

enum {
  REG_EXTENDED = 1,
  REG_ICASE = 2,
  REG_NOSUB = 4,
  REG_NEWLINE = 8,
};

enum { REG_NOTBOL = 1, REG_NOTEOL = 2 };

enum { REG_NOMATCH = 1, REG_BADPAT = 2, REG_ESPACE = 12 };

int regcomp(regex_t* preg, const char* pattern, int cflags);
int regexec(const regex_t* preg, const char* string, std::size_t nmatch, regmatch_t pmatch[],
            int eflags);
std::size_t regerror(int errcode, const regex_t* preg, char* errbuf, std::size_t errbuf_size);
void regfree(regex_t* preg);
}
