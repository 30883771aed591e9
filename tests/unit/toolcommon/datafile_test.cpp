#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/datafile.h"

#include "../scratch_file.h"

namespace {

// Reads the text as groups of n numbers into values and lines.
struct Table {
    std::vector<real> values;
    std::vector<int> lines;
    DataEnd end;
};

Table read_table(const std::string &text, int n)
{
    ScratchFile f(text);
    Table t;
    std::FILE *fp = std::fopen(f.path(), "r");
    EXPECT_NE(fp, nullptr);
    if (fp != nullptr) {
        t.end = read_number_table(fp, n, t.values, t.lines);
        std::fclose(fp);
    }
    return t;
}

} // namespace

TEST(DataTokens, WholeTokensOnly)
{
    real v = -1;
    struct Case {
        const char *text;
        TokenKind kind;
    } cases[] = {
        {"12.5", TokenKind::Number},  {"-1e-3", TokenKind::Number}, {"+.5", TokenKind::Number},
        {"1e-50", TokenKind::Number},     // below the float range: read as 0, a valid reading
        {"0x1p3", TokenKind::Number},     // what "%g" also reads
        {"nan", TokenKind::Invalid},  {"-INF", TokenKind::Invalid}, {"infinity", TokenKind::Invalid},
        {"1e39", TokenKind::Invalid}, {"-3.5e38", TokenKind::Invalid},
        {"abc", TokenKind::NotNumber}, {"1.5.3", TokenKind::NotNumber}, {"5x", TokenKind::NotNumber},
        {"Infinite", TokenKind::NotNumber}, {"1,5", TokenKind::NotNumber}, {"", TokenKind::NotNumber},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classify_token(c.text, &v), c.kind) << c.text;
    ASSERT_EQ(classify_token("12.5", &v), TokenKind::Number);
    EXPECT_EQ(v, 12.5f);
    // A NUL byte inside a token leaves it no number; a token longer than any
    // number is none either.
    EXPECT_EQ(classify_token(std::string("12\0" "5", 4), &v), TokenKind::NotNumber);
    EXPECT_EQ(classify_token(std::string(DATA_TOKEN_MAX + 1, '1'), &v), TokenKind::NotNumber);
}

TEST(DataTokens, GroupsKeepTheLineOfTheirFirstNumber)
{
    // Line breaks carry no meaning for the data: a group may span lines, and
    // blank lines and CR LF ends count as lines all the same.
    Table t = read_table("1 2\r\n3\n\n4 5 6\n7 8 9", 3);
    EXPECT_EQ(t.values, (std::vector<real>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(t.lines, (std::vector<int>{1, 4, 5}));
    EXPECT_FALSE(t.end.bad());
    EXPECT_EQ(t.end.end_line, 0);
    // An incomplete last group is dropped; nothing is said of it.
    t = read_table("1 2 3\n4 5\n", 3);
    EXPECT_EQ(t.values.size(), 3u);
    EXPECT_EQ(t.end.end_line, 0);
}

TEST(DataTokens, AValueThatIsNoRealStopsTheReadingWithItsLine)
{
    Table t = read_table("1 2\n3\n  1e39 4\n5 6\n", 2);
    EXPECT_TRUE(t.end.bad());
    EXPECT_EQ(t.end.bad_line, 3);
    EXPECT_EQ(t.end.bad_text, "1e39");
    EXPECT_EQ(t.values, (std::vector<real>{1, 2}));
    // After the end of the data nothing is examined any more.
    t = read_table("1 2\nend nan\n", 2);
    EXPECT_FALSE(t.end.bad());
    EXPECT_EQ(t.end.end_line, 2);
    EXPECT_EQ(t.end.ignored_lines, 0);
}

TEST(DataTokens, LinesOfNumbersAfterTheEndAreCounted)
{
    // Lines made only of numbers (of any value) after the line of the word
    // count; blank lines, notes and the rest of the word's own line do not.
    Table t = read_table("1 2\n3 4\nrun 2 5 6\n5 6\n\nsample 12, 3 grains\n7\t8\r\nnan 1e39\n9 x\n10", 2);
    EXPECT_EQ(t.values, (std::vector<real>{1, 2, 3, 4}));
    EXPECT_EQ(t.end.end_line, 3);
    EXPECT_EQ(t.end.end_text, "run");
    EXPECT_EQ(t.end.ignored_lines, 4);      // "5 6", "7 8", "nan 1e39", "10"
    // A word as the last token of its line.
    t = read_table("1 2 stop\n3 4\n", 2);
    EXPECT_EQ(t.end.end_line, 1);
    EXPECT_EQ(t.end.ignored_lines, 1);
    // A word in the middle of a group: its first numbers are no row.
    t = read_table("1 2\n3 ?\n5 6\n", 2);
    EXPECT_EQ(t.values.size(), 2u);
    EXPECT_EQ(t.end.end_line, 2);
    EXPECT_EQ(t.end.ignored_lines, 1);
}

TEST(DataTokens, ReaderStopsWhereTheTakerSays)
{
    // A reader that stops after a group (a release file after its first
    // fraction above 0.99) leaves the rest unread: no end, nothing ignored.
    ScratchFile f("1 2\n3 4\nend\n5 6\n");
    std::FILE *fp = std::fopen(f.path(), "r");
    ASSERT_NE(fp, nullptr);
    int groups = 0;
    const DataEnd end = read_number_groups(fp, 2, [&](const real *g, int) { return ++groups < 2 && g[0] > 0; });
    std::fclose(fp);
    EXPECT_EQ(groups, 2);
    EXPECT_FALSE(end.bad());
    EXPECT_EQ(end.end_line, 0);
}

TEST(DataTokens, MessagesNameFileLineValueAndCount)
{
    DataEnd e;
    e.bad_line = 7;
    e.bad_text = "-inf";
    EXPECT_EQ(data_bad_value_message(Lang::English, "Input file", "s.txt", e),
              "Input file s.txt, line 7: invalid value -inf (NaN, infinite or beyond the float range)");
    EXPECT_EQ(data_bad_value_message(Lang::French, "fichier d'historique", "h.hst", e),
              "Valeur invalide (nan, inf ou hors des reels simple precision) dans le fichier d'historique "
              "h.hst, ligne 7 : -inf");

    e = DataEnd();
    e.end_line = 3;
    e.end_text = "abc";
    EXPECT_EQ(data_end_warning(Lang::English, "Input file", "s.txt", e), "") << "nothing ignored";
    e.ignored_lines = 1;
    EXPECT_EQ(data_end_warning(Lang::English, "Input file", "s.txt", e),
              "Warning: Input file s.txt, line 3: the data end at \"abc\", which is not a number; "
              "1 line of numbers after it is ignored");
    e.ignored_lines = 12;
    EXPECT_EQ(data_end_warning(Lang::French, "fichier d'historique", "h.hst", e),
              "Attention : fichier d'historique h.hst, ligne 3 : les donnees s'arretent a \"abc\", qui n'est "
              "pas un nombre ; 12 lignes de nombres qui suivent sont ignorees");
    // A word of binary bytes is shown printable and short.
    e.end_text = std::string("\x01\x7f" "ELF", 5) + std::string(40, 'x');
    const std::string w = data_end_warning(Lang::English, "Input file", "s.txt", e);
    EXPECT_NE(w.find("\"??ELF" + std::string(27, 'x') + "...\""), std::string::npos) << w;
}
