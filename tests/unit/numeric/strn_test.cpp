/*
 * Exercises the string helpers of numeric/strn.h on literal inputs: counting and locating words,
 * with and without quoting; comparing with case folding, abbreviations and fixed-width fields;
 * editing case and blanks in place; substituting a character; formatting binary digits, dates and
 * number widths; and parsing keyword = value lines and bracketed indexes. Output parameters are
 * preset to values no call would write, so each check also proves the call wrote them. The
 * read_parse test depends on call order, since each call consumes the next line of the same file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "numeric/strn.h"

TEST(StrnWords, CountsAndLocatesRunsOfNonBlanks)
{
    struct { const char *s; int n; } cases[] = {
        {" 12.5 \t 300\n", 2}, {"", 0}, {"   \t\n", 0}, {"a", 1}, {"a b  c", 3},
        {"x\x01y", 2},              // control characters are blanks
    };
    for (auto &c : cases)
        EXPECT_EQ(nwords(c.s), c.n) << '"' << c.s << '"';

    // Preset to -7 so the checks show that posword writes the length even when it fails, as the 0
    // after the -1 return shows.
    int lng = -7;
    // In "  ab cde  f" word 2, "cde", starts at index 5 with length 3, and word 3, "f", starts at
    // 10 with length 1. There is no word 4.
    EXPECT_EQ(posword("  ab cde  f", 2, &lng), 5);
    EXPECT_EQ(lng, 3);
    EXPECT_EQ(posword("  ab cde  f", 3, &lng), 10);
    EXPECT_EQ(lng, 1);
    EXPECT_EQ(posword("  ab cde  f", 4, &lng), -1);
    EXPECT_EQ(lng, 0);
    // Words are numbered from 1, so word 0 is never found.
    EXPECT_EQ(posword("ab", 0, &lng), -1);
}

TEST(StrnWords, QuotedWordsCountAsOne)
{
    int lng = -1;
    // The returned start and length point inside the quotes: index 3 is 'a', and the 3 bytes are
    // "a b".
    EXPECT_EQ(nxtword2("  \"a b\" c", &lng), 3);
    EXPECT_EQ(lng, 3);
    EXPECT_EQ(nxtword2("   ", &lng), -1);
    EXPECT_EQ(lng, 0);
    // -2 for an unclosed quote, kept apart from -1 for no word at all.
    EXPECT_EQ(nxtword2("\"never closed", &lng), -2);
    // An escaped quote, or one followed by a letter, does not close.
    EXPECT_EQ(nxtword2("\"say \\\" x\"y z\"", &lng), 1);
    // The word spans indices 1 to 12, everything between the opening quote and the final one, with
    // the backslash and inner quotes left in place.
    EXPECT_EQ(lng, 12);

    // An empty pair of quotes still counts as a word. In "a \"b" the unclosed quote stops the
    // count at the word before it.
    struct { const char *s; int n; } cases[] = {
        {"a \"b c\" d", 3}, {"\"\" x", 2}, {"a \"b", 1}, {"", 0}, {"\"x y\"", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(nwords2(c.s), c.n) << c.s;

    // Word 3, "d", starts at 8. Word 2 starts at 3, just past its opening quote, and its length of
    // 3 covers "b c".
    EXPECT_EQ(posword2("a \"b c\" d", 3, &lng), 8);
    EXPECT_EQ(lng, 1);
    EXPECT_EQ(posword2("a \"b c\" d", 2, &lng), 3);
    EXPECT_EQ(lng, 3);
    EXPECT_EQ(posword2("a \"b c\" d", 4, &lng), -1);
    // -2 again, when the unclosed quote is met on the way to the wanted word.
    EXPECT_EQ(posword2("a \"b c", 2, &lng), -2);
    EXPECT_EQ(posword2("a b", 0, &lng), -1);
}

TEST(StrnCompare, CaseFoldingAndAbbreviations)
{
    // strcmp_a gives 0 when the second string is a prefix of the first, including the empty
    // prefix. Otherwise it returns the difference of the first bytes that differ. The prefix must
    // be the second argument, and case counts unless the strcmpc_a form is used.
    EXPECT_EQ(strcmp_a("temperature", "temp"), 0);
    EXPECT_NE(strcmp_a("temp", "temperature"), 0);
    EXPECT_EQ(strcmp_a("temp", "tex"), 'm' - 'x');
    EXPECT_EQ(strcmp_a("abc", ""), 0);
    EXPECT_NE(strcmp_a("Temperature", "temp"), 0);
    EXPECT_EQ(strcmpc_a("Temperature", "TEMP"), 0);
    EXPECT_NE(strcmpc_a("TEM", "temp"), 0);

    EXPECT_EQ(strcmpc("Hello", "hELLO"), 0);
    // The folded difference is taken between upper-case letters, so 'c' against 'd' gives 'C' -
    // 'D'.
    EXPECT_EQ(strcmpc("abc", "abd"), 'C' - 'D');
    EXPECT_NE(strcmpc("ab", "abc"), 0);
    EXPECT_EQ(strncmpc("abcX", "ABCy", 3), 0);
    EXPECT_NE(strncmpc("abcX", "ABCy", 4), 0);
    EXPECT_EQ(strncmpc("a", "b", 0), 'A' - 'B');     // the first byte is always compared

    // Bytes compare as unsigned: 0xE9 sorts after 'e'.
    EXPECT_GT(strcmp_a("\xE9t\xE9", "e"), 0);
}

TEST(StrnCompare, FixedWidthFields)
{
    // resp 1 keeps case and returns the raw byte difference, while resp 0 folds to upper case. A
    // size of 0 lets the string's own terminator end the field. Fields of different lengths give
    // -1 rather than a byte difference.
    struct { int resp; const char *s1; int sz1; const char *s2; int sz2; int want; } cases[] = {
        {0, "abc  ", 5, "ABC", 0, 0},            // trailing blanks of a full field do not count
        {1, "abc  ", 5, "ABC", 0, 'a' - 'A'},    // case respected
        {0, "abcd", 3, "abc", 0, 0},             // field of 3 bytes
        {0, "ab", 5, "abc", 0, -1},              // lengths differ
        {0, "", 0, "", 4, 0},                    // two empty fields
        {0, "abx", 0, "aby", 0, 'X' - 'Y'},
    };
    for (auto &c : cases)
        EXPECT_EQ(strcmpcf(c.resp, c.s1, c.sz1, c.s2, c.sz2), c.want) << c.s1 << " / " << c.s2;
}

TEST(StrnBlanks, CaseSpacesAndSubstitution)
{
    // The three calls run on one buffer in sequence. space_remove drops the underscore as well as
    // the blank.
    char s[32] = "Mixed Case_1";
    upcase(s);
    EXPECT_STREQ(s, "MIXED CASE_1");
    lowcase(s);
    EXPECT_STREQ(s, "mixed case_1");
    space_remove(s);
    EXPECT_STREQ(s, "mixedcase1");

    char t[16] = "ab c   ";
    // strip_space returns the new length. A limit of 0 takes the whole string, while 4 keeps only
    // 3 bytes, and an all-blank string shrinks to length 0.
    EXPECT_EQ(strip_space(t, 0), 4);
    EXPECT_STREQ(t, "ab c");
    char u[16] = "abcdef  ";
    EXPECT_EQ(strip_space(u, 4), 3);             // only the first mx_len - 1 bytes
    EXPECT_STREQ(u, "abc");
    char v[8] = "    ";
    EXPECT_EQ(strip_space(v, 0), 0);

    // Blanks run from the terminator up to byte 6, and bytes 6 and 7 keep their 'x'.
    char f[8] = {'a', 'b', '\0', 'x', 'x', 'x', 'x', 'x'};
    padd_space(f, 6);
    EXPECT_EQ(std::string(f, 8), std::string("ab    xx"));   // 6 bytes, no terminator written
    // With no terminator within the width, the last byte inside it (index 2) is still blanked, and
    // byte 3 is untouched.
    char g[4] = {'a', 'b', 'c', 'd'};
    padd_space(g, 3);
    EXPECT_EQ(std::string(g, 4), std::string("ab d"));

    // Each bare '%' becomes "XY", while "\\%" yields a literal '%' and the backslash is dropped.
    char p[32] = "a%b\\%c%";
    subst_c(p, sizeof p, "XY", '%', '\\');
    EXPECT_STREQ(p, "aXYb%cXY");
    // "%%%" would expand to 9 bytes. A 6-byte buffer keeps "abcab" plus its terminator.
    char q[6] = "%%%";                               // lengthening past the buffer
    subst_c(q, sizeof q, "abc", '%', '\\');
    EXPECT_STREQ(q, "abcab");
}

TEST(StrnFormat, BinaryDigitsAndDates)
{
    // A positive nb drops leading zeros and a negative nb pads to |nb| bits. nb 0 prints all 32
    // bits, and widths over 32 act as 32. For 5 (101) with nb 2, the low bits "01" print as "1".
    struct { int val, nb; const char *want; } cases[] = {
        {5, 8, "101"}, {5, -8, "00000101"}, {0, 8, "0"}, {0, -3, "000"},
        {5, 2, "1"},                                 // only the low 2 bits
        {-1, 0, "11111111111111111111111111111111"},
        {6, 40, "110"}, {1, -40, "00000000000000000000000000000001"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(int2bin(c.val, c.nb), c.want) << c.val << ", " << c.nb;

    // Time 0 falls on the last day of December or the first of January depending on the local time
    // zone, so either month name passes.
    const char *d = time2date(0);
    ASSERT_EQ(std::strlen(d), 20u) << d;             // dd-Mon-yyyy hh:mm:ss
    EXPECT_EQ(d[2], '-');
    EXPECT_EQ(d[6], '-');
    EXPECT_TRUE(std::strstr("JanDec", std::string(d + 3, 3).c_str()) != nullptr) << d;
    EXPECT_EQ(std::strlen(ldate()), 20u);
}

TEST(StrnFormat, WidthsOfNumbers)
{
    // The count includes one place for a minus sign: -123 gives 4.
    struct { int num, want; } ints[] = {{0, 1}, {7, 1}, {-7, 2}, {10, 2}, {999999999, 9}, {-123, 4}};
    for (auto &c : ints)
        EXPECT_EQ(ndgi(c.num), c.want) << c.num;

    // ndgf returns the printed width for nsi significant digits and writes the fraction digits to
    // its last argument. A negative width marks the exponential form, for example -8 for
    // "1.00e-05".
    struct { double num; int nsi, width, nfrac; } cases[] = {
        {123.456, 4, 5, 1},        // 123.5
        {0.00001, 3, -8, 2},       // 1.00e-05
        {0, 3, 2, 0},
        {-123.456, 4, 6, 1},       // -123.5
        {123456, 3, 7, 0},         // all digits before the point
        {0.05, 2, 5, 3},           // 0.050: width 1 + 1 + 2 + 1
        {1e120, 3, -9, 2},         // three-digit exponent
        {1e9, 3, -8, 2},           // the fixed form would be wider than the exponential one
    };
    for (auto &c : cases) {
        int nf = -1;
        EXPECT_EQ(ndgf(c.num, c.nsi, &nf), c.width) << c.num;
        EXPECT_EQ(nf, c.nfrac) << c.num;
    }
    // A null fraction pointer is accepted: 5.0 with 2 digits prints "5.0", 3 wide.
    EXPECT_EQ(ndgf(5.0, 2, nullptr), 3);

    int nf = -1;
    // ndgf2 takes a resolution instead of a digit count: resolving 0.1 at 123.456 needs 4
    // significant digits.
    EXPECT_EQ(ndgf2(123.456, 0.1, &nf), ndgf(123.456, 4, nullptr));   // 4 digits resolve 0.1 at 123
    EXPECT_EQ(ndgf2(0.5, 10, &nf), ndgf(0.5, 1, nullptr));

    // fmtf writes a printf format that fits npl characters and returns the significant digits
    // shown. The count is negative for the exponential form, and it is 0 with a bare "%e" when
    // nothing fits, as with 1e7 in 5.
    struct { double num; int npl; const char *fmt; int ret; } fmts[] = {
        {3.14159, 8, "%8.6f", 7}, {0, 6, "%6.0f", 5}, {-3.14159, 8, "%8.5f", 6},
        {0.25, 6, "%6.4f", 4},       // 0.2500: d = -1, ne = 0
        {1e-6, 8, "%8.2e", -3},      // too small for fixed: 3 significant digits
        {1e7, 5, "%e", 0},           // nothing fits in 5 characters
    };
    for (auto &c : fmts) {
        char fmt[FMTF_LEN];
        EXPECT_EQ(fmtf(c.num, c.npl, fmt), c.ret) << c.num;
        EXPECT_STREQ(fmt, c.fmt) << c.num;
    }
}

TEST(StrnParse, KeywordValueLines)
{
    // The lines are read back in order. The comment line is skipped inside the first call, blanks
    // around keyword and value are trimmed, each malformed line returns -1 but is consumed, and
    // end of file returns 1.
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::fputs("! a comment = skipped\n   nstep = 25  \nx=\n= 3\nno equals sign\n", fp);
    // A 300-byte value overruns the line; the rest of the line must be dropped so that "last=1" is
    // read as its own line.
    std::fputs((std::string("long = ") + std::string(300, 'v') + "\nlast=1\n").c_str(), fp);
    std::rewind(fp);
    char *k = nullptr, *v = nullptr;
    EXPECT_EQ(read_parse(fp, &k, &v), 0);
    EXPECT_STREQ(k, "nstep");
    EXPECT_STREQ(v, "25");
    EXPECT_EQ(read_parse(fp, &k, &v), -1);      // empty value
    EXPECT_EQ(read_parse(fp, &k, &v), -1);      // empty keyword
    EXPECT_EQ(read_parse(fp, &k, &v), -1);      // no "="
    EXPECT_EQ(read_parse(fp, &k, &v), 0);       // an over-long line is cut, its rest dropped
    EXPECT_STREQ(k, "long");
    EXPECT_EQ(read_parse(fp, &k, &v), 0);
    EXPECT_STREQ(k, "last");
    EXPECT_STREQ(v, "1");
    EXPECT_EQ(read_parse(fp, &k, &v), 1);
    std::fclose(fp);
}

TEST(StrnParse, BracketedIndexes)
{
    // parse_indexes cuts the brackets off the key in place and stores at most maxind indexes. It
    // returns how many brackets it found, or -1 for an unclosed bracket, a non-number or a value
    // too large for an int.
    int idx[4] = {0, 0, 0, 0};
    char key[] = "w[2][10]";
    EXPECT_EQ(parse_indexes(key, idx, 4), 2);
    EXPECT_STREQ(key, "w");
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(idx[1], 10);

    char more[] = "m[1][2][3]";
    int one[1] = {0};
    EXPECT_EQ(parse_indexes(more, one, 1), 3);   // counted beyond maxind, only the first stored
    EXPECT_EQ(one[0], 1);

    char plain[] = "name";
    EXPECT_EQ(parse_indexes(plain, idx, 4), 0);
    char open[] = "w[2";
    EXPECT_EQ(parse_indexes(open, idx, 4), -1);
    char text[] = "w[x]";
    EXPECT_EQ(parse_indexes(text, idx, 4), -1);
    char huge[] = "w[99999999999]";
    EXPECT_EQ(parse_indexes(huge, idx, 4), -1);
}
