// The constraints of an inversion: the prior on thermal histories.
//
// The constraints file has one statement per line; '#' starts a comment:
//     start    t_min t_max  T_min T_max   box of the oldest node (Ma, negative; C), uniform in it
//     present  T_mean T_sd                surface temperature today, Gaussian (default 10 10)
//     box      t_min t_max  T_min T_max   the path passes through this box (any number)
//     nodes    k_min k_max                number of free nodes, uniform on [k_min, k_max] (default 0 8)
//     trange   T_low T_high               each free node's temperature uniform on it
//                                         (default 0 and the start box's T_max)
//     model_error f                       model uncertainty, a fraction of each age (default 0)
//     gradient G_min G_max                each node's geothermal gradient (C/km) uniform on it;
//                                         required for a profile of several samples
//     present_gradient G_mean G_sd        today's gradient, Gaussian truncated to the range
//     maxrate  R                          the path of every sample changes by at most R C/Myr
//                                         between two nodes
// and a box may name the sample whose path passes through it:
//     box      t_min t_max  T_min T_max sample NAME
#pragma once

#include <string>
#include <vector>

namespace inversion {

struct TtBox {
    double t_min = 0, t_max = 0;   // Ma, past negative
    double T_min = 0, T_max = 0;   // degrees C
    std::string sample = "";       // the sample whose path passes through it ("": the reference)
    int line = 0;                  // line of the statement in the constraints file
};

struct Constraints {
    std::string path;              // the file, as given
    TtBox start;
    double present_mean = 10, present_sd = 10;
    std::vector<TtBox> boxes;
    int k_min = 0, k_max = 8;
    double T_low = 0, T_high = 0;
    int trange_line = 0;           // 0: the default range
    double model_error = 0;
    // Profiles: the gradient's range (C/km), and today's gradient.
    bool has_gradient = false;
    double G_min = 0, G_max = 0;
    int gradient_line = 0;
    bool has_present_gradient = false;
    double present_G_mean = 0, present_G_sd = 0;
    // Rate limit, C/Myr (infinite: none).
    bool has_maxrate = false;
    double maxrate = 0;
    int maxrate_line = 0;
};

// Largest number of free nodes a prior may allow.
inline constexpr int kMaxNodes = 100;
// Steepest geothermal gradient a prior may allow, C/km: beyond any crust.
inline constexpr double kMaxGradient = 500;

// Reads and checks a constraints file. False with *message (one line
// naming the file and, for a fault of a statement, its line) when a
// statement is unknown or malformed, a value is not a finite number, a
// range is empty or reversed, a box lies outside the time between the
// oldest possible start and the present, k_min > k_max, or no start box is
// given.
bool read_constraints(const std::string &path, Constraints *out, std::string *message);

// The same checks on the statements of a constraints file already in
// memory; path names them in messages.
bool parse_constraints(const std::string &statements, const std::string &path, Constraints *out,
                       std::string *message);

}  // namespace inversion
