// Numeric data files of the command-line tools: numbers separated by blanks,
// read as "%g" reads them (into a real), a token counting as a number only
// when the whole of it converts. Line breaks carry no meaning for the data
// but are counted, so that every fault can be named by its line.
//
// Two things may interrupt the numbers of a file:
// - a value that converts but is no finite real (nan, inf, 1e39): the file
//   holds a number that no computation can use, and is refused;
// - a token that is not a number: the data end there, so that a file may
//   end with notes; when lines of numbers follow it, the tool warns that they
//   were left unread.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "numeric/m_def.h"

// Longest token kept in memory: no number is longer, a longer token is not a
// number.
inline constexpr std::size_t DATA_TOKEN_MAX = 64;

enum class TokenKind {
    Number,     // a finite real
    Invalid,    // converts, but to NaN, an infinity or beyond the float range
    NotNumber,  // a word, or a number followed by other characters
    End,        // end of the file
};

struct DataToken {
    TokenKind kind = TokenKind::End;
    real value = 0;         // for Number
    int line = 0;           // line of the token, from 1
    std::string text;       // the token as written (at most DATA_TOKEN_MAX characters)
};

// Kind of one whole token (a word without blanks), and its value when it is a
// Number.
TokenKind classify_token(const std::string &text, real *value);

// Blank-separated tokens of a file, with their lines.
class NumberReader {
public:
    explicit NumberReader(FILE *fp) : fp_(fp) {}
    DataToken next();
    // Number of the lines after the line of the last token read that hold
    // tokens and nothing but numbers (of any value): data rows, not notes.
    // Reads the file to its end.
    long numeric_lines_after();

private:
    FILE *fp_;
    int line_ = 1;
};

// How the numbers of a file ended.
struct DataEnd {
    // A value that is no finite real (bad_line 0: none); reading stopped there.
    int bad_line = 0;
    std::string bad_text;
    // The token that is not a number where the data ended (end_line 0: the
    // data ran to the end of the file, or the reader stopped them).
    int end_line = 0;
    std::string end_text;
    // Lines of numbers after end_line, which the end of the data left unread.
    long ignored_lines = 0;

    bool bad() const { return bad_line != 0; }
};

// Reads the numbers of fp by groups of n (n >= 1) and gives each complete
// group, with the line of its first number, to take; reading stops where take
// returns false (what follows is not read), at a value that is no finite real,
// at a token that is not a number, or at the end of the file. An incomplete
// last group is dropped. Memory failures of take propagate.
DataEnd read_number_groups(FILE *fp, int n, const std::function<bool(const real *group, int line)> &take);

// The same, keeping every complete group in values (n per group) and the line
// of each group in lines.
DataEnd read_number_table(FILE *fp, int n, std::vector<real> &values, std::vector<int> &lines);

// Language of the messages: the tool's own.
enum class Lang { English, French };

// The refusal of a value that is no finite real, naming the file, the line
// and the value, without a final line break. kind names the file:
// "Input file" (English), "fichier d'historique" (French).
std::string data_bad_value_message(Lang lang, const char *kind, const std::string &path, const DataEnd &e);

// The warning that lines of numbers follow the end of the data, naming the
// file, the line where the data ended and how many lines were ignored,
// without a final line break; empty when no line of numbers was ignored.
std::string data_end_warning(Lang lang, const char *kind, const std::string &path, const DataEnd &e);
