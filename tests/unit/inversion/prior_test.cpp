// The constraints file, the prior of a history, what the path passes
// through, and the summaries of kept samples.
#include <gtest/gtest.h>

#include <cmath>

#include "../scratch_file.h"
#include "inversion/constraints.h"
#include "inversion/prior.h"
#include "inversion/summary.h"

using namespace inversion;

namespace {

bool read(const std::string &text, Constraints *c, std::string *message)
{
    const ScratchFile file(text);
    const bool ok = read_constraints(file.path(), c, message);
    if (!ok) {
        // The messages name the file as given: keep the part after it.
        *message = message->substr(std::string(file.path()).size());
    }
    return ok;
}

}  // namespace

TEST(Constraints, StatementsAndDefaults)
{
    Constraints c;
    std::string message;
    ASSERT_TRUE(read("# a prior\nstart -120 -100 100 150   # the start box\n\nbox -40 -30 40 80\n"
                     "box -20 -10 10 50\nnodes 1 5\nmodel_error 0.05\n",
                     &c, &message))
        << message;
    EXPECT_EQ(c.start.t_min, -120);
    EXPECT_EQ(c.start.T_max, 150);
    ASSERT_EQ(c.boxes.size(), 2u);
    EXPECT_EQ(c.boxes[1].T_min, 10);
    EXPECT_EQ(c.k_min, 1);
    EXPECT_EQ(c.k_max, 5);
    EXPECT_EQ(c.model_error, 0.05);
    // Defaults: present 10 +- 10, free temperatures 0 to the start box's top.
    EXPECT_EQ(c.present_mean, 10);
    EXPECT_EQ(c.present_sd, 10);
    EXPECT_EQ(c.T_low, 0);
    EXPECT_EQ(c.T_high, 150);
}

TEST(Constraints, EveryFaultNamesItsLine)
{
    const std::string start = "start -120 -100 100 150\n";
    struct Case {
        std::string text, message;
    } cases[] = {
        {start + "stop 1 2\n", ":2: unknown keyword \"stop\" (start, present, box, nodes, trange, model_error, "
                                "gradient, present_gradient, maxrate)"},
        {start + "box -150 -130 50 60\n",
         ":2: box: it starts at -150 Ma, before the oldest possible start of the path (-120 Ma)"},
        {start + "box -20 10 50 60\n", ":2: box: times are in the past: they cannot be after 0 Ma"},
        {start + "box -20 -30 50 60\n", ":2: box: t_min must be below t_max"},
        {start + "nodes 5 2\n", ":2: nodes: k_min must not exceed k_max"},
        {start + "nodes 1.5 2\n", ":2: nodes: k_min and k_max must be whole numbers from 0 to 100"},
        {start + "trange 10 nan\n", ":2: trange: \"nan\" is not a finite number"},
        {start + "present 10\n", ":2: present: expected 2 numbers, found 1"},
        {"start -120 -100 150 100\n", ":1: start: T_min must be below T_max"},
        {"start -120 0 100 150\n", ":1: start: the oldest node must lie in the past (t_max < 0)"},
        {"nodes 0 3\n", ": no start box (a line \"start t_min t_max T_min T_max\")"},
    };
    for (const Case &k : cases) {
        Constraints c;
        c.k_max = 77;
        std::string message;
        EXPECT_FALSE(read(k.text, &c, &message)) << k.text;
        EXPECT_EQ(message, k.message) << k.text;
        EXPECT_EQ(c.k_max, 77) << "untouched";
    }
}

TEST(Prior, DensityAndSupport)
{
    Constraints c;
    c.start = {-120, -100, 100, 150};
    c.present_mean = 10;
    c.present_sd = 5;
    c.k_min = 0;
    c.k_max = 3;
    c.T_low = 0;
    c.T_high = 200;
    c.boxes = {{-50, -40, 60, 70}};
    const Prior prior(c, Structure{});
    PathState s;
    s.start = {-110, 120};
    s.nodes = {{-45, 65}, {-20, 30}};
    s.present.T = 15;
    // ln k! - k ln L - k ln dT - z^2/2 with L = 110, dT = 200, z = 1.
    EXPECT_NEAR(prior.log_density(s), std::log(2.0) - 2 * std::log(110.0) - 2 * std::log(200.0) - 0.5, 1e-12);
    PathState out = s;
    out.nodes[0].T = 95;   // the path now runs above the box: 82 C at -40 Ma
    EXPECT_FALSE(Prior::passes(out, c.boxes[0], 0));
    EXPECT_EQ(prior.log_density(out), -INFINITY);
    out = s;
    out.nodes[1].t = -50;  // out of order
    EXPECT_EQ(prior.log_density(out), -INFINITY);
    out = s;
    out.start.t = -125;    // outside the start box
    EXPECT_EQ(prior.log_density(out), -INFINITY);
    out = s;
    out.nodes.push_back({-5, 20});
    out.nodes.push_back({-2, 15});   // k = 4 > k_max
    EXPECT_EQ(prior.log_density(out), -INFINITY);
    // A segment crossing a box without a node in it.
    PathState line;
    line.start = {-100, 130};
    line.present.T = 10;
    EXPECT_TRUE(Prior::passes(line, {-55, -45, 60, 80}, 0));     // 130 - 1.2 * 50 = 70 at -50 Ma
    EXPECT_FALSE(Prior::passes(line, {-55, -45, 90, 100}, 0));
    // Draws lie in the support.
    Rng rng(5, 0);
    for (int i = 0; i < 100; ++i) {
        PathState d;
        std::string why;
        ASSERT_TRUE(prior.draw(rng, &d, &why)) << why;
        EXPECT_TRUE(std::isfinite(prior.log_density(d)));
    }
}

TEST(Summary, TemperaturesAndQuantiles)
{
    PathState a, b;
    a.start = {-100, 100};
    a.present.T = 0;
    b.start = {-50, 60};
    b.nodes = {{-25, 40}};
    b.present.T = 20;
    EXPECT_DOUBLE_EQ(a.temperature_at(-50), 50);
    EXPECT_DOUBLE_EQ(b.temperature_at(-10), 40 - 20.0 * 15 / 25);
    EXPECT_TRUE(std::isnan(b.temperature_at(-60)));
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4, 5}, 0.5), 3);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4, 5}, 0.125), 1.5);
    const TemperatureSummary s = summarise({&a, &b}, -100, 3);
    EXPECT_EQ(s.time, (std::vector<double>{-100, -50, 0}));
    EXPECT_FALSE(std::signbit(s.time[2])) << "the present prints as 0, not -0";
    EXPECT_DOUBLE_EQ(s.mean[0], 100);    // b does not exist yet
    EXPECT_DOUBLE_EQ(s.mean[1], 55);
    EXPECT_DOUBLE_EQ(s.median[2], 10);
    const std::vector<double> d = path_density({&a, &b}, -100, 2, 0, 100, 4);
    // Column 1 at -25 Ma: a at 25 C (row 1), b at 40 C (row 1).
    EXPECT_EQ(d[1 * 4 + 1], 1.0);
}
