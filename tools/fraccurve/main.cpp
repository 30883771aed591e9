// fraccurve: fraction of gas released by diffusion from a grain with a
// uniform initial concentration (sphere, parallelepiped, infinite sheet or
// infinite rectangular bar), tabulated against seta = pi*sqrt(D*t/a^2), on
// the console or as a release file.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "curve.h"
#include "tools/common/cli.h"

namespace {

// Printed when what the tool wrote did not reach standard output.
const char *const STDOUT_FAILED = "Error writing the standard output";

// A release file that could not be written completely must not be taken for
// a good one later; devices such as /dev/full are left alone.
void remove_partial_file(const std::string &name)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec))
        std::filesystem::remove(name, ec);
}

void print_tail_law(const fc_shape_par &shape, real setamax, real fN)
{
    const fc_tail tail = fc_tail_law(shape, setamax, fN);
    switch (shape.typ) {
    case FC_SPHERE:
        std::printf("Approximation beyond x=%8.5f : f=1-%8.5f*exp(-x*x)\n", setamax, tail.c);
        return;
    case FC_PARA:
        std::printf("a/ax=%8.6f  a/ay=%8.6f   a/az=%8.6f\n", shape.alx, shape.aly, shape.alz);
        break;
    case FC_SHEET:
        std::printf("a/az=%8.6f\n", shape.alz);
        break;
    default:
        std::printf("a/ax=%8.6f  a/ay=%8.6f\n", shape.alx, shape.aly);
        break;
    }
    std::printf("Approximation beyond x=%8.5f : f=1-%8.5f*exp(-%8.5f*x*x)\n", setamax, tail.c,
                tail.k2);
}

}  // namespace

int main(int argc, char **argv)
{
    fc_settings set;
    const fc_parse_result parsed = fc_parse_options(argc, argv, &set);
    if (parsed == FC_HELP) {
        fc_print_help(stdout);
        return finish_with_stdout_check(0, STDOUT_FAILED);
    }
    if (parsed == FC_INVALID || !fc_settings_valid(set)) {
        std::puts("Invalid value !\n");
        fc_print_help(stdout);
        return finish_with_stdout_check(1, STDOUT_FAILED);
    }

    const real setastp = set.setamax / set.nseta;
    fc_shape_par shape;
    fc_shape_setup(set.typ, set.rhox, set.rhoy, &shape);

    const bool to_file = !set.outfile.empty();
    OutFile file;
    if (to_file) {
        // A name beyond the limit is refused whole rather than cut, which
        // would create a file of another name.
        if (set.outfile.size() > FC_MAX_OUTFILE || !file.open(set.outfile.c_str())) {
            std::printf("Impossible to create the file %s\n", set.outfile.c_str());
            return finish_with_stdout_check(1, STDOUT_FAILED);
        }
        std::fputs("0.00000  0.000000\n", file.get());
    } else {
        std::puts("seta= 0.00000  f=0.000000");
    }

    real f = 0;
    for (int i = 1; i <= set.nseta; ++i) {
        const real x = i * setastp;
        f = fc_fraction(shape, x);
        if (to_file)
            std::fprintf(file.get(), "%8.5f  %8.6f\n", x, f);
        else
            std::printf("seta=%8.5f  f=%8.6f\n", x, f);
        // Once a write has failed nothing more can reach the table: stop
        // rather than compute the rest of a long one for nobody.
        if (std::ferror(to_file ? file.get() : stdout))
            break;
    }

    if (to_file && !file.close()) {
        std::printf("Error while writing the file %s\n", set.outfile.c_str());
        remove_partial_file(set.outfile);
        return finish_with_stdout_check(1, STDOUT_FAILED);
    }

    print_tail_law(shape, set.setamax, f);
    return finish_with_stdout_check(0, STDOUT_FAILED);
}
