/*
 * Implements the routines declared in strn.h. Case folding and comparisons upper-case bytes read
 * as unsigned, and the word routines rest on skip_blanks and next_word. Two static buffers hold
 * results: date_buf for time2date and ldate, and line2 for int2bin and read_parse. A call to
 * int2bin therefore overwrites the keyword and value that read_parse handed out, and the reverse.
 */
#include "strn.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Indexed by tm_mon, which localtime_r keeps in 0..11.
const char *const mois[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Result of time2date and ldate.
char date_buf[24];
// Result of int2bin and line buffer of read_parse (shared).
char line2[256];

// toupper and the blank test get the byte as unsigned, so bytes above 127 are never negative
// arguments and never count as blanks.
inline unsigned char ub(char c) { return static_cast<unsigned char>(c); }
inline bool is_blank(char c) { return ub(c) <= 32; }
inline int up(char c) { return std::toupper(ub(c)); }

// Skips blanks from i; returns the index of the first non-blank (or the end).
int skip_blanks(const char *s, int i)
{
    while (s[i] != '\0' && is_blank(s[i]))
        ++i;
    return i;
}

// Field length of a fixed-width field (see strcmpcf).
int field_length(const char *s, int sz)
{
    if (sz < 1)
        return static_cast<int>(std::strlen(s));
    // A terminator inside the field ends it with its trailing spaces kept; only a full field is
    // trimmed. For example, "ab  " is length 4 when terminated at 4 with sz 6, but length 2 when
    // sz is 4.
    for (int i = 0; i < sz; ++i)
        if (s[i] == '\0')
            return i;
    int n = sz;
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

// nxtword2 that also tells whether the word was quoted.
int next_word(const char *str, int *lng, bool *quoted)
{
    *quoted = false;
    int i = skip_blanks(str, 0);
    if (str[i] == '\0') {
        *lng = 0;
        return -1;
    }
    if (str[i] == '"') {
        int start = i + 1;
        for (int k = start; str[k] != '\0'; ++k) {
            // At k == start, str[k-1] is the opening quote, so "" closes at once with length 0. A
            // quote followed by a non-blank, as in "a"b", does not close the word.
            bool closes = str[k] == '"' && str[k - 1] != '\\'
                          && (str[k + 1] == '\0' || is_blank(str[k + 1]));
            if (closes) {
                *lng = k - start;
                *quoted = true;
                return start;
            }
        }
        *lng = 0;
        return -2;
    }
    // An unquoted word ends only at a blank, so quotes inside it are ordinary bytes.
    int k = i;
    while (str[k] != '\0' && !is_blank(str[k]))
        ++k;
    *lng = k - i;
    return i;
}

// Copies a trimmed range [b, e) of line2 in place: returns its start and
// terminates it.
char *trim(char *b, char *e)
{
    // For the keyword, e is the '=' itself, so the terminator replaces it.
    while (b < e && is_blank(*b))
        ++b;
    while (e > b && is_blank(e[-1]))
        --e;
    *e = '\0';
    return b;
}

} // namespace

void upcase(char *s1)
{
    for (; *s1 != '\0'; ++s1)
        *s1 = static_cast<char>(std::toupper(ub(*s1)));
}

void lowcase(char *s1)
{
    for (; *s1 != '\0'; ++s1)
        *s1 = static_cast<char>(std::tolower(ub(*s1)));
}

int strcmpc(const char *s1, const char *s2)
{
    for (;; ++s1, ++s2) {
        int d = up(*s1) - up(*s2);
        if (d != 0 || *s1 == '\0')
            return d;
    }
}

int strncmpc(const char *s1, const char *s2, int n)
{
    int d = 0;
    int i = 0;
    // The do-while compares index 0 even when n <= 0.
    do {
        d = up(s1[i]) - up(s2[i]);
        if (d != 0 || s1[i] == '\0')
            return d;
        ++i;
    } while (i < n);
    return d;
}

int strcmp_a(const char *s1, const char *s2)
{
    // Looping on s2 alone is enough: if s1 ends first, its terminator differs from s2's byte and
    // ends the loop.
    for (int i = 0; s2[i] != '\0'; ++i)
        if (s1[i] != s2[i])
            return ub(s1[i]) - ub(s2[i]);
    return 0;
}

int strcmpc_a(const char *s1, const char *s2)
{
    for (int i = 0; s2[i] != '\0'; ++i) {
        int d = up(s1[i]) - up(s2[i]);
        if (d != 0)
            return d;
    }
    return 0;
}

int strcmpcf(int resp_case, const char *str1, int sz1, const char *str2, int sz2)
{
    int n1 = field_length(str1, sz1);
    int n2 = field_length(str2, sz2);
    // Lengths are checked before content, so fields of different lengths give -1 whatever their
    // bytes.
    if (n1 != n2)
        return -1;
    for (int i = 0; i < n1; ++i) {
        int d = resp_case ? ub(str1[i]) - ub(str2[i]) : up(str1[i]) - up(str2[i]);
        if (d != 0)
            return d;
    }
    return 0;
}

int nwords(const char *str)
{
    int n = 0;
    int i = skip_blanks(str, 0);
    while (str[i] != '\0') {
        while (str[i] != '\0' && !is_blank(str[i]))
            ++i;
        ++n;
        i = skip_blanks(str, i);
    }
    return n;
}

int posword(const char *str, int numot, int *lng)
{
    int n = 0;
    int i = skip_blanks(str, 0);
    // A numot below 1 skips the loop and ends at -1.
    while (numot >= 1 && str[i] != '\0') {
        int start = i;
        while (str[i] != '\0' && !is_blank(str[i]))
            ++i;
        if (++n == numot) {
            *lng = i - start;
            return start;
        }
        i = skip_blanks(str, i);
    }
    *lng = 0;
    return -1;
}

int nxtword2(const char *str, int *lng)
{
    bool quoted;
    return next_word(str, lng, &quoted);
}

int nwords2(const char *str)
{
    int n = 0;
    int pos = 0;
    for (;;) {
        int lng;
        bool quoted;
        int r = next_word(str + pos, &lng, &quoted);
        if (r < 0)
            return n;
        ++n;
        // Skips the word and, for a quoted word, its closing quote. For "a b" c, r = 1 and lng =
        // 3, so pos = 5 and the next search starts at " c".
        pos += r + lng + (quoted ? 1 : 0);
    }
}

int posword2(const char *str, int numot, int *lng)
{
    *lng = 0;
    if (numot < 1)
        return -1;
    int pos = 0;
    for (int n = 1;; ++n) {
        bool quoted;
        int r = next_word(str + pos, lng, &quoted);
        if (r < 0)
            return r;
        if (n == numot)
            return pos + r;
        pos += r + *lng + (quoted ? 1 : 0);
    }
}

void space_remove(char *ch)
{
    // Compacts in place: out never passes in, so no byte is overwritten before it is read.
    char *out = ch;
    for (const char *in = ch; *in != '\0'; ++in)
        if (*in != ' ' && *in != '\t' && *in != '_')
            *out++ = *in;
    *out = '\0';
}

int strip_space(char *str, int mx_len)
{
    int n = 0;
    if (mx_len < 1)
        n = static_cast<int>(std::strlen(str));
    else
        while (n < mx_len - 1 && str[n] != '\0')
            ++n;
    // Only spaces are trimmed here, not tabs or other blanks; the terminator lands at index mx_len
    // - 1 at most.
    while (n > 0 && str[n - 1] == ' ')
        --n;
    str[n] = '\0';
    return n;
}

void padd_space(char *str, int mx_len)
{
    if (mx_len < 1)
        return;
    int n = 0;
    while (n < mx_len - 1 && str[n] != '\0')
        ++n;
    // Overwrites the terminator. For example, "ab" with mx_len 6 becomes the six bytes "ab    ".
    for (int i = n; i < mx_len; ++i)
        str[i] = ' ';
}

void subst_c(char *pattern, int size, const char *sub, char cs, char esc)
{
    if (size < 1)
        return;
    // Building in a separate string lets sub be longer than one byte without overwriting unread
    // input. With cs '$', esc '\\' and sub "XY", a$b\$ becomes aXYb$.
    std::string out;
    for (int i = 0; i < size && pattern[i] != '\0'; ++i) {
        if (pattern[i] == esc && i + 1 < size && pattern[i + 1] == cs) {
            out += cs;          // escaped: the literal character, escape dropped
            ++i;
        } else if (pattern[i] == cs) {
            out += sub;
        } else {
            out += pattern[i];
        }
    }
    size_t n = std::min(out.size(), static_cast<size_t>(size - 1));
    std::memcpy(pattern, out.data(), n);
    pattern[n] = '\0';
}

char *time2date(time_t itm)
{
    struct tm tmv;
    // localtime_r fills the local tmv rather than a shared structure.
    if (localtime_r(&itm, &tmv) == nullptr) {
        date_buf[0] = '\0';
        return date_buf;
    }
    // A year beyond 9999 widens the text: format at full length, keep what fits.
    char full[64];
    std::snprintf(full, sizeof full, "%2.2d-%3s-%4.4d %2.2d:%2.2d:%2.2d",
                  tmv.tm_mday, mois[tmv.tm_mon], tmv.tm_year + 1900,
                  tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    size_t n = std::min(std::strlen(full), sizeof date_buf - 1);
    std::memcpy(date_buf, full, n);
    date_buf[n] = '\0';
    return date_buf;
}

char *ldate()
{
    time_t now = std::time(nullptr);
    // std::time returns (time_t)-1 when the time is unavailable.
    if (now == static_cast<time_t>(-1)) {
        date_buf[0] = '\0';
        return date_buf;
    }
    return time2date(now);
}

char *int2bin(int val, int nb)
{
    bool keep_zeros = nb < 0;
    int nbits = nb < 0 ? -nb : nb;
    if (nb == 0 || nbits > 32)
        nbits = 32;
    unsigned int u = static_cast<unsigned int>(val);
    int k = 0;
    for (int bit = nbits - 1; bit >= 0; --bit) {
        char c = ((u >> bit) & 1u) ? '1' : '0';
        // Leading zeros are skipped until the first 1, but bit 0 is always written, so val 0 gives
        // "0". val 5 gives "101" with nb 8 and "00000101" with nb -8.
        if (c == '0' && k == 0 && !keep_zeros && bit > 0)
            continue;               // leading zero, and not the last digit
        line2[k++] = c;
    }
    line2[k] = '\0';
    return line2;
}

int ndgi(int num)
{
    // Widening to long long keeps the negation of INT_MIN from overflowing. For -123: n starts at
    // 2 for the sign, and 123 -> 12 -> 1 adds two, so the result is 4.
    long long v = num;
    int n = v < 0 ? 2 : 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10)
        ++n;
    return n;
}

int ndgf(double num, int nsi, int *nfrac)
{
    int kd = num < 0 ? 2 : 1;
    double x = std::fabs(num);
    if (num == 0) {
        if (nfrac != nullptr)
            *nfrac = 0;
        return 2;
    }
    if (x >= 1e-4) {
        // ne counts the integer digits: 123.4 gives floor(2.09) + 1 = 3, and 0.00123 gives -3 + 1
        // = -2.
        int ne = static_cast<int>(std::floor(std::log10(x))) + 1;
        int width, nf;
        // kd counts the point, plus the sign when negative. With nsi 3, 0.00123 takes the third
        // branch: width 1 + 1 + 3 + 2 = 7, as in "0.00123", with 5 fraction digits.
        if (ne >= nsi) {
            width = kd + ne;
            nf = 0;
        } else if (ne > 0) {
            width = kd + nsi;
            nf = nsi - ne;
        } else {
            width = kd + 1 + nsi - ne;
            nf = nsi - ne;
        }
        // Wider than the exponential form: 1e7 with nsi 3 needs 9 characters, over 1 + 3 + 4 = 8,
        // so it falls through to the exponential form.
        if (width <= kd + nsi + 4) {
            if (nfrac != nullptr)
                *nfrac = nf;
            return width;
        }
    }
    if (nfrac != nullptr)
        *nfrac = nsi - 1;
    bool exp3 = x < 1e-99 || x >= 1e100;
    // One mantissa digit, point, nsi - 1 fraction digits and "e+dd", or "e+ddd" for a three-digit
    // exponent: 1e7 with nsi 3 gives -8, as in "1.00e+07".
    return -(kd + nsi + (exp3 ? 5 : 4));
}

int ndgf2(double num, double step, int *nfrac)
{
    // Rounds the number of decimades between step and num. With num 12.5 and step 0.1, log10(125)
    // = 2.1 gives ip 2, so nsi is 3.
    int ip = static_cast<int>(std::log10(num / step) + 0.5);
    int nsi = ip < 0 ? 1 : ip + 1;
    return ndgf(num, nsi, nfrac);
}

int fmtf(double num, int npl, char *fmt)
{
    // Digits that fit once the point and any sign are taken out. With 3.14159 and npl 8, ndgs is
    // 6, which gives "%8.5f" and returns 6.
    int ndgs = npl - 1 - (num < 0 ? 1 : 0);
    if (num == 0) {
        std::snprintf(fmt, FMTF_LEN, "%%%d.0f", npl);
        return ndgs;
    }
    double x = std::fabs(num);
    if (x >= 1e-4) {
        int d = static_cast<int>(std::floor(std::log10(x)));
        int ne = d + 1;
        if (ndgs >= ne) {
            int nfr = d < 0 ? ndgs - 1 : ndgs - ne;
            if (nfr < 0)
                std::snprintf(fmt, FMTF_LEN, "%%f");
            else
                std::snprintf(fmt, FMTF_LEN, "%%%d.%df", npl, nfr);
            // Below 1 the leading zeros are not significant: 0.0123 with npl 8 returns -1 + 6 - 1
            // = 4 significant digits.
            return d < 0 ? ne + ndgs - 1 : ndgs;
        }
    }
    // Width taken by the exponent and point. With npl 8, r = -2 gives "%8.1e", as in "1.2e+05",
    // with 2 significant digits.
    int r = (x < 1e-99 || x >= 1e100) ? 5 - ndgs : 4 - ndgs;
    if (r < 0)
        std::snprintf(fmt, FMTF_LEN, "%%%d.%de", npl, -r - 1);
    else
        std::snprintf(fmt, FMTF_LEN, "%%e");
    return r;
}

int read_parse(FILE *fd, char **keyword, char **value)
{
    for (;;) {
        if (std::fgets(line2, sizeof line2, fd) == nullptr)
            return 1;
        size_t len = std::strlen(line2);
        if (len > 0 && line2[len - 1] != '\n' && !std::feof(fd)) {
            // A line longer than the buffer: the rest of it is dropped rather
            // than read as a line of its own.
            int c;
            while ((c = std::fgetc(fd)) != EOF && c != '\n') {
            }
        }
        // Only a '!' in the very first byte marks a comment.
        if (line2[0] != '!')
            break;
    }
    // Splits at the first '=', so the value may itself contain '='; trim removes the newline left
    // by fgets.
    char *eq = std::strchr(line2, '=');
    if (eq == nullptr)
        return -1;
    char *k = trim(line2, eq);
    char *v = trim(eq + 1, eq + 1 + std::strlen(eq + 1));
    if (*k == '\0' || *v == '\0')
        return -1;
    *keyword = k;
    *value = v;
    return 0;
}

int parse_indexes(char *key, int *index, int maxind)
{
    int n = 0;
    char *p = std::strchr(key, '[');
    while (p != nullptr) {
        *p = '\0';
        char *close = std::strchr(p + 1, ']');
        if (close == nullptr)
            return -1;
        *close = '\0';
        char *end = nullptr;
        errno = 0;
        long v = std::strtol(p + 1, &end, 10);
        // The range check matters where long is wider than int.
        if (end == p + 1 || errno == ERANGE || v < INT_MIN || v > INT_MAX)
            return -1;
        if (n < maxind)
            index[n] = static_cast<int>(v);
        // Counting continues past maxind, so the result can exceed the number stored.
        ++n;
        p = std::strchr(close + 1, '[');
    }
    return n;
}
