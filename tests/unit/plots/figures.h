// Every figure of the synthetic inversion by name, drawn or written the same
// way, for tests that go through all of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plots/figures.h"
#include "synthetic.h"

// One figure's two entry points, each bound to its data, so a test can draw or write it without
// knowing the figure's type.
struct NamedFigure {
    std::string name;
    std::function<bool(plots::Drawing *, std::string *)> draw;
    std::function<bool(const std::string &, std::string *)> write;
};

// The figures with the options changed by adjust (size, dpi, title).
inline std::vector<NamedFigure> all_figures(const std::function<void(plots::FigureOptions &)> &adjust = {})
{
    std::vector<NamedFigure> out;
    // The figure is taken by value, so adjust edits only this copy, and both lambdas capture the
    // adjusted copy by value.
    auto add = [&](const std::string &name, auto fig, auto draw, auto write) {
        // An empty adjust leaves the synthetic options as they are.
        if (adjust)
            adjust(fig.options);
        out.push_back({name, [fig, draw](plots::Drawing *d, std::string *m) { return draw(fig, d, m); },
                       [fig, write](const std::string &b, std::string *m) { return write(fig, b, m); }});
    };
    // The list keeps the order of these calls, and each name serves callers as the base file name.
    add("paths", synthetic::path_density(), plots::draw_path_density, plots::write_path_density);
    add("two-branches", synthetic::two_branches(), plots::draw_path_density, plots::write_path_density);
    add("ages", synthetic::ages(), plots::draw_ages, plots::write_ages);
    add("crowded-ages", synthetic::crowded_ages(60), plots::draw_ages, plots::write_ages);
    add("lengths", synthetic::lengths(), plots::draw_lengths, plots::write_lengths);
    add("traces", synthetic::traces(4, 4000), plots::draw_traces, plots::write_traces);
    add("age-elevation", synthetic::profile(), plots::draw_age_elevation, plots::write_age_elevation);
    add("gradient", synthetic::gradient(), plots::draw_gradient, plots::write_gradient);
    add("ratio", synthetic::ratio(), plots::draw_ratio_evolution, plots::write_ratio_evolution);
    add("vitrinite", synthetic::vitrinite(), plots::draw_vitrinite, plots::write_vitrinite);
    return out;
}
