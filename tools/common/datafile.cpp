/*
 * Tokenises a FILE by hand: NumberReader splits blank-separated tokens while counting lines,
 * classify decides whether each whole token is a finite number, and read_number_groups builds
 * groups of n numbers for a callback, recording in DataEnd why reading stopped.
 * numeric_lines_after is called only after a token that is not a number, to count the data lines
 * left unread. The message builders render a DataEnd as French or English text, passing tokens
 * through shown.
 */
#include "datafile.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool is_blank(int c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Kind (and value) of a token read whole; too_long tokens are no number.
TokenKind classify(const std::string &text, bool too_long, real *value)
{
    if (too_long || text.empty())
        return TokenKind::NotNumber;
    char *end = nullptr;
    // Example: "1.5e" stops strtof at 'e' and is not a number, while "nan" or "inf" convert whole
    // and come out Invalid.
    const float v = std::strtof(text.c_str(), &end);
    // A NUL byte inside the token stops strtof early: the token is then not
    // a number as a whole.
    if (end == text.c_str() || end != text.c_str() + text.size())
        return TokenKind::NotNumber;
    // strtof gives an infinity for a value beyond the float range (1e39), as
    // "%g" does; an underflow to a tiny value or 0 is a valid reading.
    if (!std::isfinite(v))
        return TokenKind::Invalid;
    *value = v;
    return TokenKind::Number;
}

// A token as it is shown in a message: printable characters only, and not
// more than a line's worth of them.
std::string shown(const std::string &text)
{
    constexpr std::size_t longest = 32;
    std::string s;
    // Non-printable bytes become '?', and at most 32 characters are kept, with "..." added when
    // cut.
    for (char c : text.substr(0, longest))
        s += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (text.size() > longest)
        s += "...";
    return s;
}

}  // namespace

TokenKind classify_token(const std::string &text, real *value)
{
    // A token longer than DATA_TOKEN_MAX is never a number, whatever it holds.
    return classify(text, text.size() > DATA_TOKEN_MAX, value);
}

DataToken NumberReader::next()
{
    DataToken t;
    int c;
    // Blanks are skipped and line breaks counted before the line is recorded, so t.line is the
    // token's own line; at end of file kind stays End.
    do {
        c = std::getc(fp_);
        if (c == '\n')
            ++line_;
    } while (c != EOF && is_blank(c));
    t.line = line_;
    if (c == EOF)
        return t;
    bool too_long = false;
    for (; c != EOF && !is_blank(c); c = std::getc(fp_)) {
        // Characters past DATA_TOKEN_MAX are consumed but dropped, so the token still ends at the
        // next blank, marked too_long.
        if (t.text.size() < DATA_TOKEN_MAX)
            t.text.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    // The blank that ended the token is read again with the next one, which
    // counts it if it is a line break.
    if (c != EOF)
        std::ungetc(c, fp_);
    t.kind = classify(t.text, too_long, &t.value);
    return t;
}

long NumberReader::numeric_lines_after()
{
    // The rest of the current line is skipped; if the blank put back by next() was its line break,
    // this stops at once.
    int c;
    do
        c = std::getc(fp_);
    while (c != EOF && c != '\n');
    long count = 0;
    bool any = false, all_numbers = true, too_long = false;
    std::string token;
    // Each line counts when it holds at least one token and every token converts: "1 2" counts, "1
    // x" and a blank line do not.
    while (c != EOF) {
        c = std::getc(fp_);
        if (c != EOF && !is_blank(c)) {
            if (token.size() < DATA_TOKEN_MAX)
                token.push_back(static_cast<char>(c));
            else
                too_long = true;
            continue;
        }
        if (!token.empty()) {
            real v;
            any = true;
            // Invalid tokens such as nan count as numbers here; only NotNumber spoils a line.
            if (classify(token, too_long, &v) == TokenKind::NotNumber)
                all_numbers = false;
            token.clear();
            too_long = false;
        }
        if (c == '\n' || c == EOF) {
            if (any && all_numbers)
                ++count;
            any = false;
            all_numbers = true;
        }
    }
    return count;
}

DataEnd read_number_groups(FILE *fp, int n, const std::function<bool(const real *group, int line)> &take)
{
    DataEnd end;
    NumberReader in(fp);
    std::vector<real> group(static_cast<std::size_t>(n));
    for (;;) {
        // The group is tagged with the line of its first number.
        int line = 0;
        for (int k = 0; k < n; ++k) {
            DataToken t = in.next();
            switch (t.kind) {
            case TokenKind::Number:
                break;
            case TokenKind::Invalid:
                end.bad_line = t.line;
                end.bad_text = std::move(t.text);
                return end;
            case TokenKind::NotNumber:
                end.end_line = t.line;
                end.end_text = std::move(t.text);
                end.ignored_lines = in.numeric_lines_after();
                return end;
            // End in the middle of a group drops the partial group and leaves end_line at 0, so no
            // warning follows.
            case TokenKind::End:
                return end;
            }
            if (k == 0)
                line = t.line;
            group[static_cast<std::size_t>(k)] = t.value;
        }
        // A refusal by take leaves end_line at 0 as well.
        if (!take(group.data(), line))
            return end;
    }
}

DataEnd read_number_table(FILE *fp, int n, std::vector<real> &values, std::vector<int> &lines)
{
    values.clear();
    lines.clear();
    return read_number_groups(fp, n, [&](const real *group, int line) {
        // Groups are stored flat, n values each, group g starting at g * n.
        values.insert(values.end(), group, group + n);
        lines.push_back(line);
        return true;
    });
}

std::string data_bad_value_message(Lang lang, const char *kind, const std::string &path, const DataEnd &e)
{
    const std::string line = std::to_string(e.bad_line);
    if (lang == Lang::French)
        return std::string("Valeur invalide (nan, inf ou hors des reels simple precision) dans le ") + kind
               + " " + path + ", ligne " + line + " : " + shown(e.bad_text);
    return std::string(kind) + " " + path + ", line " + line + ": invalid value " + shown(e.bad_text)
           + " (NaN, infinite or beyond the float range)";
}

std::string data_end_warning(Lang lang, const char *kind, const std::string &path, const DataEnd &e)
{
    // No warning when the data ran to the end of the file or no line of numbers followed the
    // stopping token.
    if (e.end_line == 0 || e.ignored_lines == 0)
        return {};
    const std::string line = std::to_string(e.end_line);
    const std::string count = std::to_string(e.ignored_lines);
    // The count decides between the singular and plural wording.
    const bool one = e.ignored_lines == 1;
    if (lang == Lang::French)
        return std::string("Attention : ") + kind + " " + path + ", ligne " + line
               + " : les donnees s'arretent a \"" + shown(e.end_text) + "\", qui n'est pas un nombre ; "
               + count + (one ? " ligne de nombres qui suit est ignoree" : " lignes de nombres qui suivent sont ignorees");
    return std::string("Warning: ") + kind + " " + path + ", line " + line + ": the data end at \""
           + shown(e.end_text) + "\", which is not a number; " + count
           + (one ? " line of numbers after it is ignored" : " lines of numbers after it are ignored");
}
