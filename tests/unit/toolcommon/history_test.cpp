#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/common/history.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder for history files, removed at the end of each test.
class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "histXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        hist_free();
        fs::remove_all(dir_);
    }
    std::string write(const std::string &name, const std::string &content)
    {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    HistStatus load(const std::string &content)
    {
        return hist_load(write("h.hst", content).c_str());
    }
    fs::path dir_;
};

}  // namespace

TEST_F(HistoryFile, LayoutOfTheNumbersDoesNotMatter)
{
    // One pair per line, all on one line, one number per line, tabs and a
    // trailing partial pair: the same three points.
    const char *layouts[] = {
        "-100 120\n-50 70\n0 20\n",
        "-100 120 -50 70 0 20",
        "-100\n120\n-50\n70\n0\n20\n",
        "\t-100\t120\r\n-50   70\r\n0 20 15\n",
    };
    for (const char *text : layouts) {
        HistStatus st = load(text);
        ASSERT_EQ(st.status, 0) << text << ": " << st.message;
        ASSERT_EQ(hist_count(), 3) << text;
        EXPECT_EQ(hist_time(0), -100.0f);
        EXPECT_EQ(hist_temp(0), 120.0f);
        EXPECT_EQ(hist_time(2), 0.0f);
        EXPECT_EQ(hist_temp(2), 20.0f);
    }
}

TEST_F(HistoryFile, DataEndsAtTheFirstTokenThatIsNotANumber)
{
    // A third line of text ends the data: a 2-point history.
    ASSERT_EQ(load("-100 120\n0 20\nfin de l'historique\n-50 3\n").status, 0);
    EXPECT_EQ(hist_count(), 2);
    // A number glued to text is not a number; an embedded NUL byte neither.
    ASSERT_EQ(load("-100 120\n0 20\n5 7x\n").status, 0);
    EXPECT_EQ(hist_count(), 2);
    ASSERT_EQ(load(std::string("-100 120\n0 20\n5\0 7\n", 17)).status, 0);
    EXPECT_EQ(hist_count(), 2);
    // A NaN after the end of the data is never read.
    ASSERT_EQ(load("-100 120\n0 20\nstop nan nan\n").status, 0);
    EXPECT_EQ(hist_count(), 2);
}

TEST_F(HistoryFile, RowsLeftAfterTheEndOfTheDataAreAnnounced)
{
    // Notes after the data: nothing of the history is lost, nothing is said.
    HistStatus st = load("-100 120\n0 20\nreleve du 12 mai 2023\ncarotte K-12, 3 grains\n");
    ASSERT_EQ(st.status, 0);
    EXPECT_EQ(st.warning, "");
    // A word in the middle: the two lines of numbers after it are ignored,
    // and the warning names the file, the line of the word and the count.
    const std::string path = write("w.hst", "-100 120\n-50 70\nxx\n-20 40\n0 20\n");
    st = hist_load(path.c_str());
    ASSERT_EQ(st.status, 0) << st.message;
    EXPECT_EQ(hist_count(), 2);
    EXPECT_EQ(st.warning, "Attention : fichier d'historique " + path
                              + ", ligne 3 : les donnees s'arretent a \"xx\", qui n'est pas un nombre ; "
                                "2 lignes de nombres qui suivent sont ignorees");
    // The history is then too short to be one: the refusal keeps the warning
    // that explains it.
    const std::string head = write("head.hst", "temps temperature\n-100 120\n0 20\n");
    st = hist_load(head.c_str());
    EXPECT_EQ(st.status, 7);
    EXPECT_EQ(st.warning, "Attention : fichier d'historique " + head
                              + ", ligne 1 : les donnees s'arretent a \"temps\", qui n'est pas un nombre ; "
                                "2 lignes de nombres qui suivent sont ignorees");
}

TEST_F(HistoryFile, ValueThatIsNoRealIsNamedWithItsLine)
{
    struct Case {
        const char *content;
        int line;
        const char *value;
    } cases[] = {
        {"-100 nan\n0 20\n", 1, "nan"},
        {"-inf 120\n0 20\n", 1, "-inf"},
        {"-100 120\n-50 1e39\n0 20\n", 2, "1e39"},
        {"-100 120\n-50 -1e39\n0 20\n", 2, "-1e39"},
        // Pairs spread over lines: the line of the value itself.
        {"-100\n120\n-50\n\nINF\n0 20\n", 5, "INF"},
    };
    for (const Case &c : cases) {
        const std::string path = write("bad.hst", c.content);
        HistStatus st = hist_load(path.c_str());
        EXPECT_EQ(st.status, 1) << c.content;
        EXPECT_EQ(st.message, "Valeur invalide (nan, inf ou hors des reels simple precision) dans le "
                              "fichier d'historique " + path + ", ligne " + std::to_string(c.line) + " : "
                              + c.value) << c.content;
        EXPECT_EQ(hist_count(), 0);
    }
}

TEST_F(HistoryFile, RefusedFilesGiveTheirStatusAndMessage)
{
    struct Case {
        const char *what, *content;
        int status;
        const char *message;   // start of the message
    } cases[] = {
        {"one pair", "-100 120\n", 7, "Nombre de points d'historique trop petit"},
        {"empty file", "", 7, "Nombre de points d'historique trop petit"},
        {"a pair and a half", "-100 120 0", 7, "Nombre de points d'historique trop petit"},
        {"binary", "\x7f" "ELF\x01\x02\x00\x00\xff\xfe", 7, "Nombre de points d'historique trop petit"},
        {"repeated time", "-100 120\n-50 70\n-50 60\n0 20\n", 1,
         "Temps de l'historique non strictement croissants (point 3"},
        {"decreasing time", "0 20\n-100 120\n", 1, "Temps de l'historique non strictement croissants"},
        {"first time zero", "0 20\n10 20\n", 1, "Le premier temps de l'historique doit etre negatif"},
        {"first time positive", "5 20\n10 20\n", 1, "Le premier temps de l'historique doit etre negatif"},
        {"older than the limit", "-200000 20\n0 20\n", 1, "Premier temps de l'historique trop ancien"},
        {"below absolute zero", "-100 -300\n0 20\n", 1, "Temperature inferieure ou egale au zero absolu"},
        {"at absolute zero as written", "-100 -273.15\n0 20\n", 1, "Temperature inferieure ou egale au zero absolu"},
        {"slope overflows", "-100 -270\n-99.99999 3e38\n0 20\n", 1, "Pente de l'historique trop forte"},
    };
    for (const Case &c : cases) {
        HistStatus st = load(c.content);
        EXPECT_EQ(st.status, c.status) << c.what;
        EXPECT_EQ(st.message.rfind(c.message, 0), 0u) << c.what << ": " << st.message;
        EXPECT_EQ(hist_count(), 0) << c.what << ": nothing loaded";
    }
    HistStatus st = hist_load((dir_ / "absent.hst").c_str());
    EXPECT_EQ(st.status, 1);
    EXPECT_EQ(st.message, "Fichier d'historique non existant");
}

TEST_F(HistoryFile, InterpolatesInKelvinAndExtrapolatesTheEndSegments)
{
    ASSERT_EQ(load("-100 120\n0 20\n").status, 0);
    real slope = 0;
    // Hand values: T(t) = 20 - t (degrees C), slope -1 K/Ma everywhere.
    EXPECT_FLOAT_EQ(hist_flin(-50, &slope), 343.15f);
    EXPECT_FLOAT_EQ(slope, -1.0f);
    EXPECT_FLOAT_EQ(hist_flin(10, nullptr), 10 + 273.15f);
    EXPECT_FLOAT_EQ(hist_flin(-110, nullptr), 130 + 273.15f);
    EXPECT_FLOAT_EQ(hist_flin(-100, nullptr), 120 + 273.15f);
    EXPECT_FLOAT_EQ(hist_flin(0, nullptr), 20 + 273.15f);
}

TEST_F(HistoryFile, FindsTheSegmentWhateverTheOrderOfTheCalls)
{
    // Reheating: (-100, 40) (-40, 100) (-20, 70) (0, 10); slopes 1, -1.5, -3.
    ASSERT_EQ(load("-100 40 -40 100 -20 70 0 10").status, 0);
    struct { real t, T, slope; } walk[] = {
        {-70, 70, 1}, {-30, 85, -1.5f}, {-10, 40, -3}, {-5, 25, -3},
        {-30, 85, -1.5f}, {-99, 41, 1}, {-40, 100, -1.5f}, {-20, 70, -3}, {-10, 40, -3},
        {-120, 20, 1}, {5, -5, -3},
    };
    for (auto &w : walk) {
        real slope = 0;
        EXPECT_NEAR(hist_flin(w.t, &slope), w.T + 273.15f, 1e-4f) << "t=" << w.t;
        EXPECT_EQ(slope, w.slope) << "t=" << w.t;
    }
}

TEST(GetInterp, ReturnsTheSegmentAndWhereTheAbscissaLies)
{
    const real x[] = {0, 1, 2, 4};
    struct { real at; int from, code, index; } cases[] = {
        {-1, 2, -1, 0}, {0, 2, -1, 0}, {0.5f, 2, 0, 0}, {1, 0, 0, 1}, {3.9f, 0, 0, 2},
        {1.5f, 2, 0, 1}, {4, 0, -2, 2}, {7, 1, -2, 2}, {2, 99, 0, 2},
    };
    for (auto &c : cases) {
        int indx = c.from;
        EXPECT_EQ(get_interp(x, 4, c.at, &indx), c.code) << c.at;
        EXPECT_EQ(indx, c.index) << c.at;
    }
}

TEST_F(HistoryFile, ALaterLoadReplacesTheTableAFailedOneKeepsIt)
{
    ASSERT_EQ(hist_load(write("a.hst", "-100 120\n0 20\n").c_str()).status, 0);
    ASSERT_EQ(hist_load(write("b.hst", "-10 50 -5 40 0 30").c_str()).status, 0);
    EXPECT_EQ(hist_count(), 3);
    EXPECT_EQ(hist_time(0), -10.0f);
    EXPECT_FLOAT_EQ(hist_flin(-7.5f, nullptr), 45 + 273.15f);
    EXPECT_EQ(hist_load(write("c.hst", "-1 2\n").c_str()).status, 7);
    EXPECT_EQ(hist_count(), 3);
    hist_free();
    EXPECT_EQ(hist_count(), 0);
}

TEST_F(HistoryFile, AVeryLongPathIsOpenedAsGiven)
{
    // A path far beyond 255 characters: cut short it would name a folder
    // (or nothing), so only the whole path loads the 3-point table.
    std::string rel;
    for (int i = 0; i < 12; i++)
        rel += std::string(30, 'd') + "/";
    std::string full = write(rel + "x.hst", "-100 120\n-50 70\n0 20\n");
    ASSERT_GT(full.size(), 300u);
    HistStatus st = hist_load(full.c_str());
    EXPECT_EQ(st.status, 0) << st.message;
    EXPECT_EQ(hist_count(), 3);
}
