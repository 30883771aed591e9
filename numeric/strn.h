// Text and number-format utilities: case folding and case-insensitive
// comparisons, word counting and location (optionally with double-quoted
// words), blank handling for fixed-width fields, character substitution,
// date and binary formatting, the width a number needs in print, and a reader
// of "keyword = value" lines.
//
// A blank is any byte of value 32 or less (space and control characters);
// bytes are compared as unsigned. Routines that return a char pointer return
// one of the unit's static buffers, valid until the next call of a routine
// that uses the same buffer: not reentrant.
#pragma once

#include <cstdio>
#include <ctime>

// Size of the buffer that fmtf writes its format into.
inline constexpr int FMTF_LEN = 32;

void upcase(char *s1);
void lowcase(char *s1);

// Case-insensitive comparison up to the end of s1 or the first difference;
// returns the difference of the upper-cased bytes (0: equal).
int strcmpc(const char *s1, const char *s2);
// The same over at most n bytes (the first byte is always compared).
int strncmpc(const char *s1, const char *s2, int n);

// Abbreviation tests: 0 when s2 is a prefix of s1 (an empty s2 included),
// otherwise the difference of the first differing bytes.
int strcmp_a(const char *s1, const char *s2);
int strcmpc_a(const char *s1, const char *s2);

// Compares two fixed-width fields (trailing spaces of a full field do not
// count; sz < 1 means the string length). -1 when the lengths differ, else 0
// or the difference at the first mismatch (case ignored unless resp_case).
int strcmpcf(int resp_case, const char *str1, int sz1, const char *str2, int sz2);

// Number of words (maximal runs of non-blank bytes).
int nwords(const char *str);
// Index of the first byte of word numot (from 1) and its length in *lng;
// -1 and *lng = 0 when there are fewer words.
int posword(const char *str, int numot, int *lng);

// Next word, where a word starting with a double quote runs to its closing
// quote (one not preceded by a backslash and followed by a blank or the end).
// Returns the index of the word (just after the opening quote for a quoted
// word) and its length in *lng; -1 at the end of the string, -2 for a quote
// that is never closed (*lng = 0 in both cases).
int nxtword2(const char *str, int *lng);
// Number of words by the rules of nxtword2; stops at an unterminated quote.
int nwords2(const char *str);
// Index and length of word numot by the rules of nxtword2; the negative code
// of nxtword2 when the word is missing, -1 when numot < 1.
int posword2(const char *str, int numot, int *lng);

// Deletes every space, tab and underscore, in place.
void space_remove(char *ch);
// Cuts str after its last non-space byte within its first mx_len - 1 bytes
// (the whole string when mx_len < 1); returns the new length.
int strip_space(char *str, int mx_len);
// Makes str a field of exactly mx_len bytes: its text (at most mx_len - 1
// bytes) followed by spaces, without a terminator.
void padd_space(char *str, int mx_len);
// Replaces every byte cs of pattern (a buffer of size bytes) by the string
// sub; esc followed by cs stands for a literal cs. The result is truncated to
// size - 1 bytes and always terminated.
void subst_c(char *pattern, int size, const char *sub, char cs, char esc);

// Local time of itm as "dd-Mon-yyyy hh:mm:ss" (an empty string when it cannot
// be converted).
char *time2date(time_t itm);
// time2date of the current time; an empty string when the clock is unavailable.
char *ldate();

// Binary digits of val, least significant bit last. nb in 1..31: the low nb
// bits without leading zeros (at least one digit); nb < 0: the low |nb| bits
// (at most 32) with leading zeros; nb = 0 or >= 32: 32 bits without leading
// zeros.
char *int2bin(int val, int nb);

// Printed width of num in decimal (digits, plus one for a minus sign).
int ndgi(int num);
// Width needed to print num with nsi significant digits in fixed notation,
// the number of fraction digits in *nfrac (when not null). A negative result
// asks for the exponential form, of that (negated) width and *nfrac digits.
int ndgf(double num, int nsi, int *nfrac);
// ndgf with the significant digits needed to resolve step at num's magnitude.
int ndgf2(double num, double step, int *nfrac);
// Writes into fmt (FMTF_LEN bytes) a printf format that prints num in a field
// of npl characters; returns the number of significant digits (negative for
// an exponential format).
int fmtf(double num, int npl, char *fmt);

// Reads the next "keyword = value" line of fd (lines starting with "!" are
// comments); *keyword and *value point into a static buffer. Returns 0, 1 at
// the end of the file, -1 for a line without "=", or with an empty keyword or
// value.
int read_parse(FILE *fd, char **keyword, char **value);
// Cuts key at its first "[" and reads the bracketed integers that follow
// ("w[2][10]" gives "w", 2 and 10). Stores at most maxind of them; returns
// their count, or -1 for a missing "]" or an index that is not an integer.
int parse_indexes(char *key, int *index, int maxind);
