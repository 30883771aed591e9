// The media file, the alpha sources and the input file of a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/input.h"
#include "sim/media.h"

namespace {

// The path is joined from the THERMO_SOURCE_DIR macro, so every test here reads the media file in
// the source tree itself.
const std::string kMediaFile = std::string(THERMO_SOURCE_DIR) + "/sim/medium_db.dat";

// A failed read is recorded as a non-fatal failure carrying the reader's message. The vector is
// still returned, so a caller goes on, and its own lookups report the missing media.
std::vector<Medium> shipped_media()
{
    std::vector<Medium> m;
    std::string err;
    EXPECT_TRUE(read_media(kMediaFile, &m, &err)) << err;
    return m;
}

}  // namespace

TEST(Media, ShippedFileHoldsTheFiveMediaInTheFrontEndsBlockFormat)
{
    // The front end offers a block when, after its "#" line, the name line is
    // followed by lines mentioning "formula" and "density" (any case), and
    // only when more text follows the block: the file must end with a "#"
    // line and one more line.
    std::ifstream in(kMediaFile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::vector<std::string> offered;
    size_t i = 0;
    // Lines before the first "#" line are never a block, even if they mention formula or density.
    while (i < lines.size() && (lines[i].empty() || lines[i][0] != '#'))
        ++i;
    // Each pass starts on a "#" line. A "#" as the very last line has no name after it, so the
    // check below ends the scan.
    while (i < lines.size()) {
        ++i;   // the "#" line
        if (i >= lines.size())
            break;
        const std::string name = lines[i++];
        bool formula = false, density = false;
        // A block runs to the next "#" line. Empty lines belong to the block, and the empty() test
        // keeps [0] from being read on them.
        for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '#'); ++i) {
            std::string low = lines[i];
            for (char &c : low)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Because of the else, a line naming both words counts only as formula, so density
            // must appear on a line of its own.
            if (low.find("formula") != std::string::npos)
                formula = true;
            else if (low.find("density") != std::string::npos)
                density = true;
        }
        // i below the size means another "#" line closed this block. A block ended by the end of
        // the file is never offered, which is why the file must end with a "#" line and one more
        // line.
        if (i < lines.size() && formula && density)
            offered.push_back(name.substr(0, name.find(' ')));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"apatite", "zircon", "titanite", "monazite", "rutile"}));

    const std::vector<Medium> media = shipped_media();
    struct Row {
        const char *name, *formula;
        double rho, s238, s235, s232, s147;
    } rows[] = {
        {"apatite", "Ca5(PO4)3F", 3.20, 18.81, 21.80, 22.25, 5.93},
        {"zircon", "ZrSiO4", 4.65, 15.55, 18.05, 18.43, 4.76},
        {"titanite", "CaTiSiO5", 3.53, 17.46, 20.25, 20.68, 5.47},
        {"monazite", "CePO4", 5.26, 16.18, 18.74, 19.11, 4.98},
        {"rutile", "TiO2", 4.25, 15.30, 17.76, 18.14, 4.77},
    };
    for (const Row &r : rows) {
        const Medium *m = find_medium(media, r.name);
        ASSERT_NE(m, nullptr) << r.name;
        EXPECT_EQ(m->formula, r.formula);
        // Exact equality: the parsed numbers must be the very doubles these decimal literals give.
        EXPECT_EQ(m->density, r.rho);
        EXPECT_EQ(m->S[kU238], r.s238);
        EXPECT_EQ(m->S[kU235], r.s235);
        EXPECT_EQ(m->S[kTh232], r.s232);
        EXPECT_EQ(m->S[kSm147], r.s147);
        EXPECT_TRUE(m->has_fit && m->problem.empty()) << r.name;
    }
    // The fit's stated values at 4.7 MeV.
    EXPECT_NEAR(fitted_range(*find_medium(media, "apatite"), 4.7), 15.498, 5e-4);
    // The tolerance of 5e-4 matches the three decimals quoted. For apatite, 2.07267 × 4.7 +
    // 0.26060 × 4.7² = 9.7415 + 5.7567 = 15.498.
    EXPECT_NEAR(fitted_range(*find_medium(media, "zircon"), 4.7), 12.721, 5e-4);
    // The lookup ignores case, and an absent name gives nullptr rather than a failure.
    EXPECT_NE(find_medium(media, "Apatite"), nullptr);
    EXPECT_EQ(find_medium(media, "quartz"), nullptr);
}

TEST(Media, ThUProductionWeights)
{
    double w[3];
    thu_weights(1.0, w);
    // The three weights sum to 1: 0.77672 + 0.03131 + 0.19197.
    EXPECT_NEAR(w[0], 0.77672, 5e-6);
    EXPECT_NEAR(w[1], 0.03131, 5e-6);
    EXPECT_NEAR(w[2], 0.19197, 5e-6);
    // Without thorium, the uranium chains in the ratio of their production.
    thu_weights(0.0, w);
    EXPECT_EQ(w[2], 0.0);
    // The tolerance of 1e-12 is tight, so the weights must come from these same constants.
    EXPECT_NEAR(w[1] / w[0], 7 * 9.8485e-10 / (8 * 1.55125e-10 * 137.818), 1e-12);
}

TEST(Media, AlphaSourcesResolveDistancesAndDensity)
{
    const std::vector<Medium> media = shipped_media();
    // n is the count of stopping distances in the set, S0 the first one, and he_range their
    // weighted mean. density is the value resolve_alphas reports.
    struct Case {
        AlphaMode mode;
        double value;
        const char *medium;
        double user_density;
        int n;
        double S0, he_range, density;
    } cases[] = {
        {AlphaMode::Range, 20, "apatite", 0, 1, 20, 20, 3.20},
        // In Range mode a density changes only the mass.
        {AlphaMode::Range, 20, "apatite", 6.4, 1, 20, 20, 6.4},
        {AlphaMode::Range, 20, "quartz", 2.65, 1, 20, 20, 2.65},
        {AlphaMode::U238, 0, "apatite", 0, 1, 18.81, 18.81, 3.20},
        {AlphaMode::U235, 0, "zircon", 0, 1, 18.05, 18.05, 4.65},
        {AlphaMode::Th232, 0, "rutile", 0, 1, 18.14, 18.14, 4.25},
        // A denser medium stops sooner: S scales with default/actual density.
        {AlphaMode::U238, 0, "apatite", 6.4, 1, 18.81 / 2, 18.81 / 2, 6.4},
        // The apatite fit S(E) = c1 E + c2 E^2 with its table coefficients at 4.7 MeV.
        {AlphaMode::Energy, 4.7, "apatite", 0, 1, 2.07267 * 4.7 + 0.26060 * 4.7 * 4.7,
         2.07267 * 4.7 + 0.26060 * 4.7 * 4.7, 3.20},
        // Th/U = 1: the chain ranges weighted 0.77672 / 0.03131 / 0.19197.
        {AlphaMode::ThU, 1, "apatite", 0, 3, 18.81, 0.77672 * 18.81 + 0.03131 * 21.80 + 0.19197 * 22.25, 3.20},
    };
    for (const Case &c : cases) {
        // Aggregate order: mode, value, medium name, then the user's density, where 0 means none
        // given.
        AlphaRequest req{c.mode, c.value, c.medium, c.user_density};
        AlphaSet set;
        double rho = 0;
        std::string err, warn;
        // "db" is only the file name used in messages.
        ASSERT_TRUE(resolve_alphas(req, media, "db", &set, &rho, &err, &warn)) << err;
        EXPECT_EQ(set.n, c.n);
        EXPECT_NEAR(set.S[0], c.S0, 1e-6);
        // Weighted mean of the set's distances. For ThU = 1 on apatite: 0.77672 × 18.81 + 0.03131
        // × 21.80 + 0.19197 × 22.25 ≈ 19.564. For the doubled density, it is 18.81 × 3.20 / 6.4 =
        // 9.405.
        double range = 0, wsum = 0;
        for (int i = 0; i < set.n; ++i) {
            range += set.weight[i] * set.S[i];
            wsum += set.weight[i];
        }
        EXPECT_NEAR(range, c.he_range, 5e-4);
        EXPECT_NEAR(wsum, 1.0, 1e-12);
        // Exact: a given density is returned as is; otherwise the medium's own.
        EXPECT_EQ(rho, c.density);
        EXPECT_TRUE(warn.empty());
    }
}

TEST(Media, ImpossibleSourcesAreRefusedAndFitLimitsWarn)
{
    const std::vector<Medium> media = shipped_media();
    struct Case {
        AlphaMode mode;
        double value;
        const char *medium;
        double user_density;
        const char *what;
    } cases[] = {
        {AlphaMode::U238, 0, "quartz", 2.65, "unknown medium"},
        {AlphaMode::Energy, 4.7, "quartz", 0, "unknown medium"},
        {AlphaMode::Range, 20, "quartz", 0, "density"},
        {AlphaMode::Range, 0, "apatite", 0, "positive"},
        {AlphaMode::Energy, 0, "apatite", 0, "positive"},
        {AlphaMode::ThU, -1, "apatite", 0, "negative"},
    };
    for (const Case &c : cases) {
        AlphaRequest req{c.mode, c.value, c.medium, c.user_density};
        AlphaSet set;
        double rho;
        std::string err, warn;
        // Range mode on an unknown medium fails only for want of a density. With 2.65 given, the
        // same request succeeds in the table above.
        EXPECT_FALSE(resolve_alphas(req, media, "db", &set, &rho, &err, &warn)) << c.what;
        EXPECT_NE(err.find(c.what), std::string::npos) << err;
    }
    // No media file at all: a range with a density still runs.
    AlphaSet set;
    double rho;
    std::string err, warn;
    // With no media at all, a range and a density are enough. A U238 request needs the medium's S
    // from the file, so it fails.
    EXPECT_TRUE(resolve_alphas({AlphaMode::Range, 20, "apatite", 3.2}, {}, "db", &set, &rho, &err, &warn));
    EXPECT_FALSE(resolve_alphas({AlphaMode::U238, 0, "apatite", 0}, {}, "db", &set, &rho, &err, &warn));

    // 9.5 MeV lies outside the fit's limits: the call still succeeds but fills warn.
    EXPECT_TRUE(resolve_alphas({AlphaMode::Energy, 9.5, "apatite", 0}, media, "db", &set, &rho, &err, &warn));
    EXPECT_NE(warn.find("outside"), std::string::npos);
}

TEST(Media, MalformedBlockIsReportedWhenUsed)
{
    const std::string path = testing::TempDir() + "/media_bad.dat";
    {
        std::ofstream out(path);
        out << "comment with density and formula\n#\ngood\nformula X\ndensity 2.0\nS_238U 10\n"
               "#\nbad\nformula Y\ndensity two\n#\nnan\nformula Z\ndensity 3\nS_238U nan\n#\nend\n";
    }
    std::vector<Medium> media;
    std::string err;
    // Reading succeeds despite the malformed blocks. Each one keeps its problem, and the problem
    // is reported only when that medium is used.
    ASSERT_TRUE(read_media(path, &media, &err));
    ASSERT_EQ(media.size(), 4u);   // good, bad, nan and the closing line's block
    AlphaSet set;
    double rho;
    std::string warn;
    EXPECT_TRUE(resolve_alphas({AlphaMode::U238, 0, "good", 0}, media, path, &set, &rho, &err, &warn));
    EXPECT_EQ(set.S[0], 10);
    // The bad medium is refused even in Range mode, where its S values are not needed.
    EXPECT_FALSE(resolve_alphas({AlphaMode::Range, 5, "bad", 0}, media, path, &set, &rho, &err, &warn));
    // The file, its line and the line as written.
    EXPECT_EQ(err, "medium bad: line 10 of " + path + " is malformed: density two");
    EXPECT_FALSE(resolve_alphas({AlphaMode::U238, 0, "nan", 0}, media, path, &set, &rho, &err, &warn));
    EXPECT_EQ(err, "medium nan: line 15 of " + path + " is malformed: S_238U nan");
    // A file that cannot be opened makes read_media fail.
    EXPECT_FALSE(read_media(path + ".none", &media, &err));
    // This line is reached only if every ASSERT above passed; otherwise the file stays behind in
    // the temporary directory.
    std::remove(path.c_str());
}

TEST(Input, FrontEndFileParses)
{
    // The front end's default grain, with the line ends of a text-mode file
    // on either platform.
    for (const char *eol : {"\n", "\r\n"}) {
        std::string text;
        for (const char *l : {"Nimp=100", "medium=apatite", "AlphaChain=Range", "range=20.0000",
                              "NbEvents=1000000", "NbGrains=1", "BaseShape[1]=Tetragonal prism",
                              "Size[1]=100 200 300"})
            text += std::string(l) + eol;
        RunInput in;
        std::string err;
        ASSERT_TRUE(parse_input(text, &in, &err)) << err;
        EXPECT_EQ(in.nimp, 100);
        EXPECT_EQ(in.alpha.medium, "apatite");
        EXPECT_EQ(in.alpha.mode, AlphaMode::Range);
        EXPECT_EQ(in.alpha.value, 20);
        // No density= line leaves the user density at 0.
        EXPECT_EQ(in.alpha.user_density, 0);
        EXPECT_EQ(in.events, 1000000);
        ASSERT_EQ(in.grains.size(), 1u);
        EXPECT_EQ(in.grains[0].spec.shape, GrainShape::TetragonalPrism);
        // No NbPyramid line means no terminations.
        EXPECT_EQ(in.grains[0].spec.ends, GrainEnds::None);
        // Size is read as W L H, so H is the third number, 300.
        EXPECT_EQ(in.grains[0].spec.H, 300);
        EXPECT_TRUE(in.grains[0].zones.empty());
    }

    // The unknown key SomethingNew is skipped, not refused. The empty ZonationSurface[2] gives no
    // zones, and the double space in Size[3] is accepted.
    const std::string text =
        "Nimp=10\nmedium=zircon\ndensity=4.0000\nAlphaChain=ThU\nThU=2.5000\nNbEvents=5000\n"
        "NbGrains=3\nSomethingNew=1\n"
        "BaseShape[1]=Monoclinic 100.000000\nNbPyramid[1]=1py+1bf\nSize[1]=40 50 300\n"
        "ZonationSurface[1]=10.00 0.50 20.00 1.00 \n"
        "BaseShape[2]=Triclinic 91.000000 92.000000 93.000000\nNbPyramid[2]=2bf\nSize[2]=10 20 30\n"
        "ZonationSurface[2]=\n"
        "BaseShape[3]=Hexagonal prism\nNbPyramid[3]=2py\nSize[3]=50 0  200\n";
    RunInput in;
    std::string err;
    ASSERT_TRUE(parse_input(text, &in, &err)) << err;
    EXPECT_EQ(in.alpha.mode, AlphaMode::ThU);
    EXPECT_EQ(in.alpha.value, 2.5);
    EXPECT_EQ(in.alpha.user_density, 4.0);
    ASSERT_EQ(in.grains.size(), 3u);
    EXPECT_EQ(in.grains[0].spec.shape, GrainShape::Monoclinic);
    // A monoclinic grain's single angle is stored as gamma.
    EXPECT_EQ(in.grains[0].spec.gamma, 100);
    EXPECT_EQ(in.grains[0].spec.ends, GrainEnds::PyramidAndBroken);
    // "10.00 0.50 20.00 1.00" is read as size/ratio pairs: {10, 0.5} then {20, 1}.
    ASSERT_EQ(in.grains[0].zones.size(), 2u);
    EXPECT_EQ(in.grains[0].zones[1].size, 20);
    EXPECT_EQ(in.grains[0].zones[0].ratio, 0.5);
    EXPECT_EQ(in.grains[1].spec.alpha, 91);
    EXPECT_EQ(in.grains[1].spec.beta, 92);
    EXPECT_EQ(in.grains[1].spec.gamma, 93);
    EXPECT_EQ(in.grains[1].spec.ends, GrainEnds::TwoBroken);
    EXPECT_TRUE(in.grains[1].zones.empty());
    EXPECT_EQ(in.grains[2].spec.shape, GrainShape::HexagonalPrism);
    EXPECT_EQ(in.grains[2].spec.L, 0);
}

TEST(Input, BadLinesGiveAClearMessage)
{
    // head has no Nimp line, so its default is accepted. grain is the smallest valid grain, a
    // sphere.
    const std::string head = "medium=apatite\nAlphaChain=Range\nrange=20\nNbEvents=1000\nNbGrains=1\n";
    const std::string grain = "BaseShape[1]=Sphere\nSize[1]=50 0  0\n";
    struct Case {
        std::string text, what;
    } cases[] = {
        {"", "missing medium"},
        {head, "missing BaseShape[1]"},
        {head + "BaseShape[1]=Sphere\n", "missing Size[1]"},
        {head + "BaseShape[1]=Cube\nSize[1]=1 1 1\n", "unknown shape \"Cube\""},
        {head + "BaseShape[1]=Monoclinic\nSize[1]=1 1 1\n", "needs one angle"},
        {head + "BaseShape[1]=Triclinic 90 90 x\nSize[1]=1 1 1\n", "the angle \"x\" is not a finite number"},
        {head + "BaseShape[1]=Sphere 3\nSize[1]=1 1 1\n", "takes no angle"},
        {head + "BaseShape[1]=Cylinder\nNbPyramid[1]=3py\nSize[1]=1 0 1\n", "unknown terminations"},
        {head + "BaseShape[1]=Sphere\nSize[1]=50 0\n", "three finite numbers W L H (micrometres), not \"50 0\""},
        {head + "BaseShape[1]=Sphere\nSize[1]=-5 0 0\n", "negative"},
        {head + "BaseShape[1]=Sphere\nSize[1]=nan 0 0\n", "line 7: a size line needs three finite numbers"},
        {head + grain + "ZonationSurface[1]=10 0.5 20\n", "pairs"},
        {head + grain + "ZonationSurface[1]=10 -0.5\n", "negative"},
        {head + grain + "BaseShape[2]=Sphere\nSize[2]=1 0 0\n", "beyond NbGrains=1"},
        {head + grain + "Size[x]=1 0 0\n", "bad grain number"},
        {"medium=apatite\nAlphaChain=Alpha\n", "unknown AlphaChain \"Alpha\""},
        {"medium=apatite\nAlphaChain=Energy\nNbEvents=1\n", "missing energy="},
        {"medium=apatite\nAlphaChain=Range\nrange=abc\n", "range value \"abc\" is not a finite number"},
        {"medium=apatite\nAlphaChain=Range\nrange=20\nNbEvents=0\n", "NbEvents"},
        {"medium=apatite\nAlphaChain=Range\nrange=20\nNbEvents=1e6\n", "NbEvents"},
        {"medium=apatite\nAlphaChain=Range\nrange=20\nNbEvents=99999999999999999999\n", "NbEvents"},
        {"medium=apatite\nAlphaChain=Range\nrange=20\nNbEvents=10\nNbGrains=0\n", "NbGrains"},
        {"Nimp=0\n" + head + grain, "Nimp"},
        {"medium=apatite\ndensity=-1\n", "density"},
        {"medium=\n", "no name"},
    };
    for (const Case &c : cases) {
        RunInput in;
        std::string err;
        EXPECT_FALSE(parse_input(c.text, &in, &err)) << c.what;
        EXPECT_NE(err.find(c.what), std::string::npos) << "want \"" << c.what << "\", got: " << err;
        // Every message fits on one line.
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    }
    RunInput in;
    std::string err;
    // A path that cannot be opened is reported as "cannot read", not as a parse fault.
    EXPECT_FALSE(read_input(testing::TempDir() + "/no/such/file", &in, &err));
    EXPECT_NE(err.find("cannot read"), std::string::npos);
}
