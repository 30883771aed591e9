// defrest's own pieces: what the concentration options give the damage
// model, and the history reader it shares with lenfrac.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "defrest.h"
#include "tools/common/anneal_hist.h"

#include "../scratch_file.h"

namespace {

TEST(DefrestSource, ConcentrationsCombineIntoEUAndThU)
{
    struct Case {
        const char *name;
        real U, Th, eU;
        double want_eU, want_ThU;
    } cases[] = {
        {"uranium alone", 10, 0, 0, 10, 0},
        {"thorium alone", 0, 20, 0, 0.24 * 20, 1e30},
        {"both", 10, 20, 0, 10 + 0.24 * 20, 2},
        {"eU alone is all uranium", 0, 0, 30, 30, 0},
        {"eU adds to U and Th", 10, 20, 5, 10 + 0.24 * 20 + 5, 2},
        {"eU with thorium only", 0, 20, 5, 0.24 * 20 + 5, 1e30},
        {"nothing", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DefrestSettings s;
        s.U = c.U;
        s.Th = c.Th;
        s.eU = c.eU;
        const DamageSource src = defrest_source(s);
        // The tolerance is relative with a floor of 1e-5, so the zero cases still compare; for ThU
        // = 1e30 it widens to about 1e24.
        EXPECT_NEAR(src.eU, c.want_eU, 1e-5 * (1 + c.want_eU));
        EXPECT_NEAR(src.ThU, c.want_ThU, 1e-6 * (1 + c.want_ThU));
    }
}

TEST(DefrestOptions, RepeatedConcentrationsAddUpAndTAndThAreOneOption)
{
    // Expected sums: -U 4 + 1.5 = 5.5, thorium -T 5 + -Th 6 = 11, -eU 2 + 3 = 5.
    const char *argv[] = {"defrest", "-U", "4", "-T", "5", "-Th", "6", "-U", "1.5", "-eU", "2", "-eU", "3"};
    DefrestSettings s;
    // 13 is the count of argv entries above; const_cast only matches the parser's char **
    // parameter.
    ASSERT_EQ(defrest_options(13, const_cast<char **>(argv), s), DEFREST_RUN);
    EXPECT_FLOAT_EQ(s.U, 5.5f);
    EXPECT_FLOAT_EQ(s.Th, 11);
    EXPECT_FLOAT_EQ(s.eU, 5);
}

// Each test writes its history to one scratch path; binary mode keeps the "\r\n" layout byte for
// byte.
class HistFile : public ::testing::Test {
protected:
    std::string path = scratch_path("anneal_hist_test.hst");
    void write(const std::string &text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Removing the file after every test keeps one test's history from being read by the next.
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(HistFile, ReadsPairsWhateverTheLayout)
{
    // All six texts must give the same three pairs: values are read as a stream of numbers
    // whatever the line breaks, a lone trailing value is dropped, and the first word stops the
    // data.
    const char *layouts[] = {
        "-100 120\n-50 60\n0 20\n",
        "-100 120 -50 60 0 20",
        "-100\n120\n-50\n60\n0\n20\n",
        "-100 120\n-50 60\n0 20\n5\n",            // a partial pair at the end
        "-100 120\n-50 60\n0 20\nfin 7 8\n",      // a word ends the data
        "  -1e2\t1.2e2\r\n-5e1 60\n0 2e1",
    };
    for (const char *text : layouts) {
        SCOPED_TRACE(text);
        write(text);
        AnnealHist h;
        const AnnealHistStatus st = anneal_hist_read(path.c_str(), h);
        ASSERT_EQ(st.status, 0) << st.message;
        // In the "fin 7 8" layout the numbers share the word's line, so no following line of
        // numbers is reported.
        EXPECT_EQ(st.warning, "");      // nothing was left unread
        ASSERT_EQ(h.size(), 3);
        EXPECT_EQ(h.t, (std::vector<real>{-100, -50, 0}));
        EXPECT_EQ(h.tmp, (std::vector<real>{120, 60, 20}));
        // drv holds the slope of each segment in C per Ma: (60 - 120)/(-50 + 100) = -1.2 and (20 -
        // 60)/(0 + 50) = -0.8.
        EXPECT_FLOAT_EQ(h.drv[0], -1.2f);
        EXPECT_FLOAT_EQ(h.drv[1], -0.8f);
    }
}

// Status 4 means no complete pair was found; status 1 covers bad values, times not strictly
// increasing, temperatures at or below -273.15 C and a slope too steep, such as 1e9 C over 1e-30
// Ma. Point numbers in messages count pairs from 1.
TEST_F(HistFile, RefusesWhatIsNotAHistory)
{
    struct Case {
        const char *text;
        int status;
        const char *message_start;
    } cases[] = {
        {"", 4, "Aucun point dans l'historique"},
        {"-100\n", 4, "Aucun point dans l'historique"},
        {"temps temperature\n-100 120\n", 4, "Aucun point dans l'historique"},
        {"\x7f" "ELF\x01\x02\x00\x00", 4, "Aucun point dans l'historique"},
        {"-100 120\n-50 nan\n0 20\n", 1, "Valeur invalide (nan, inf ou hors des reels simple precision)"},
        {"-100 inf\n0 20\n", 1, "Valeur invalide (nan, inf ou hors des reels simple precision)"},
        {"-100 1e39\n0 20\n", 1, "Valeur invalide (nan, inf ou hors des reels simple precision)"},
        {"-100 120\n-100 60\n0 20\n", 1, "Temps de l'historique non strictement croissants (point 2"},
        {"-100 120\n0 20\n-50 60\n", 1, "Temps de l'historique non strictement croissants (point 3"},
        {"-100 120\n0 -280\n", 1, "Temperature inferieure ou egale au zero absolu (point 2"},
        {"-100 -273.15\n0 20\n", 1, "Temperature inferieure ou egale au zero absolu (point 1"},
        {"1e-30 0\n2e-30 1e9\n", 1, "Pente de l'historique trop forte"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        AnnealHist h;
        const AnnealHistStatus st = anneal_hist_read(path.c_str(), h);
        EXPECT_EQ(st.status, c.status);
        // rfind at position 0 checks only that the message starts with the expected text, since
        // the rest names the file and point.
        EXPECT_EQ(st.message.rfind(c.message_start, 0), 0u) << st.message;
        // A refused file leaves the history empty.
        EXPECT_EQ(h.size(), 0);
    }
}

TEST_F(HistFile, NamesTheValueAndLineOfAValueThatIsNoReal)
{
    write("-100 120\n\n-50 60 0\n-1e39\n");
    AnnealHist h;
    const AnnealHistStatus st = anneal_hist_read(path.c_str(), h);
    EXPECT_EQ(st.status, 1);
    EXPECT_EQ(st.message, "Valeur invalide (nan, inf ou hors des reels simple precision) dans le "
                          "fichier d'historique " + path + ", ligne 4 : -1e39");
    // An error comes with no warning.
    EXPECT_EQ(st.warning, "");
}

TEST_F(HistFile, WarnsOfLinesOfNumbersAfterTheEndOfTheData)
{
    // The same history as read without the lines after the word, and a
    // warning that names the file, the line of the word and the count.
    write("-100 120\n-50 60\n0 20\nrun 2 (reheated)\n-100 120\n0 200 -\n0 20\n");
    AnnealHist h;
    const AnnealHistStatus st = anneal_hist_read(path.c_str(), h);
    ASSERT_EQ(st.status, 0) << st.message;
    EXPECT_EQ(h.t, (std::vector<real>{-100, -50, 0}));
    EXPECT_EQ(h.tmp, (std::vector<real>{120, 60, 20}));
    // "0 200 -" holds a dash: a note, not a row.
    EXPECT_EQ(st.warning, "Attention : fichier d'historique " + path
                              + ", ligne 4 : les donnees s'arretent a \"run\", qui n'est pas un nombre ; "
                                "2 lignes de nombres qui suivent sont ignorees");
    // One line left: the singular.
    write("-100 120\n0 20\nfin\n10 20\n");
    EXPECT_EQ(anneal_hist_read(path.c_str(), h).warning,
              "Attention : fichier d'historique " + path
                  + ", ligne 3 : les donnees s'arretent a \"fin\", qui n'est pas un nombre ; "
                    "1 ligne de nombres qui suit est ignoree");
}

TEST_F(HistFile, MissingFileNamesTheFile)
{
    AnnealHist h;
    // The missing subdirectory makes the open fail.
    const std::string missing = testing::TempDir() + "no/such/history.hst";
    const AnnealHistStatus st = anneal_hist_read(missing.c_str(), h);
    EXPECT_EQ(st.status, 1);
    EXPECT_EQ(st.message, "Fichier inexistant : " + missing);
}

TEST_F(HistFile, TemperatureIsInterpolatedAndExtrapolatedLinearly)
{
    // One segment falling 1 C per Ma: at -50 it gives 70 C, 343.15 K, and the slope is -1
    // everywhere, extrapolated ends included.
    write("-100 120\n0 20\n");
    AnnealHist h;
    ASSERT_EQ(anneal_hist_read(path.c_str(), h).status, 0);
    struct Case {
        real t;
        double kelvin;
    } cases[] = {
        {-50, 343.15}, {-100, 393.15}, {0, 293.15},
        {10, 283.15},    // after the last point: the last segment extended
        {-110, 403.15},  // before the first point: the first one extended
        {-75, 368.15},   // back in time after later times: the search walks back
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        real slope = 0;
        EXPECT_NEAR(h.kelvin(c.t, &slope), c.kelvin, 2e-4);
        EXPECT_FLOAT_EQ(slope, -1);
    }

    write("-300 10\n-200 50\n-100 50\n0 0\n");
    ASSERT_EQ(anneal_hist_read(path.c_str(), h).status, 0);
    // anneal_hist_use installs h for the free function anneal_hist_ftemp used below.
    anneal_hist_use(&h);
    real slope;
    // The times jump back and forth so that each segment is reached from both sides; at -250, 10 +
    // 0.4*50 = 30 C, 303.15 K.
    for (real t : {-10.0f, -250.0f, -150.0f, -50.0f, -299.0f})
        EXPECT_NEAR(anneal_hist_ftemp(t, &slope),
                    t < -200 ? 10 + 0.4 * (t + 300) + 273.15
                    : t < -100 ? 50 + 273.15
                               : 50 - 0.5 * (t + 100) + 273.15,
                    2e-4) << t;
}

// hottest gives the highest interpolated temperature on [t1, t2]: a history point inside the span
// if it is the peak, otherwise the warmer end.
TEST_F(HistFile, HottestTemperatureOfASpan)
{
    // A peak of 200 C at -50 Ma between 20 C at -100 and 50 C at 0.
    write("-100 20\n-50 200\n0 50\n");
    AnnealHist h;
    ASSERT_EQ(anneal_hist_read(path.c_str(), h).status, 0);
    struct Case {
        real t1, t2;
        double kelvin;
    } cases[] = {
        {-100, 0, 473.15},      // the peak inside the span
        {-100, -75, 383.15},    // rising: the later end, 20 + 180/2
        {-25, 0, 398.15},       // falling: the earlier end, 200 - 150/2
        {-50, -50, 473.15},     // one instant, on the peak
        {-200, -100, 293.15},   // before the history: the first segment
                                // extended back gives -340 C at -200
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.t1 << " to " << c.t2);
        EXPECT_NEAR(h.hottest(c.t1, c.t2), c.kelvin, 2e-4);
    }
}

TEST_F(HistFile, SinglePointIsAConstantTemperature)
{
    // One point gives 75 C, 348.15 K, at any time, with a zero slope.
    write("-40 75\n");
    AnnealHist h;
    ASSERT_EQ(anneal_hist_read(path.c_str(), h).status, 0);
    for (real t : {-100.0f, -40.0f, 0.0f}) {
        real slope = 1;
        EXPECT_NEAR(h.kelvin(t, &slope), 348.15, 1e-4);
        EXPECT_EQ(slope, 0);
    }
}

TEST(AnnealAlloc, RefusesTablesBeyondTheLimit)
{
    std::vector<real> v;
    EXPECT_TRUE(anneal_alloc_reals(v, 1000));
    EXPECT_EQ(v.size(), 1000u);
    // Counts above ANNEAL_TABLE_BYTES / sizeof(real) are refused with false, including one that
    // could not be allocated at all.
    EXPECT_FALSE(anneal_alloc_reals(v, ANNEAL_TABLE_BYTES / sizeof(real) + 1));
    EXPECT_FALSE(anneal_alloc_reals(v, std::size_t(-1) / 2));

    // The status passed in comes back unchanged, and the message begins with the line checked
    // below.
    const AnnealHistStatus st = anneal_alloc_failure(3, 2147483647);
    EXPECT_EQ(st.status, 3);
    EXPECT_EQ(st.message.rfind("Echec allocation memoire : n=36\n", 0), 0u) << st.message;
}

}  // namespace
