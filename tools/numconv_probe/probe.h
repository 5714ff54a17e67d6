// The numconv probe: one mode per conversion, lines in on standard input,
// one line out per input line.
#pragma once

// `numconv parse`: decimal texts in, 8 upper-case hexadecimal digits of the binary32 out.
int probe_parse(int argc, char** argv);
// `numconv fixed D`, `numconv exp D`, `numconv free`: binary32 bit patterns in, digits out.
int probe_fixed(int argc, char** argv);
int probe_exp(int argc, char** argv);
int probe_free(int argc, char** argv);
