// Stopping media (the file medium_db.dat beside the program) and the alpha
// sources: which stopping distances a run uses and how much each weighs.
#pragma once

#include <string>
#include <vector>

// The decay chains whose alphas make the helium.
enum Chain { kU238, kU235, kTh232, kSm147, kChainCount };

struct ChainData {
    const char *name;   // "238U", ...
    int alphas;         // alphas per decay down the chain
    double lambda;      // decay constant, 1/a
};
extern const ChainData kChains[kChainCount];

inline constexpr double kU238PerU235 = 137.818;   // present-day atom ratio
inline constexpr double kMassU238 = 238.0508, kMassU235 = 235.0439, kMassTh232 = 232.0381;

// One block of the media file.
struct Medium {
    std::string name;
    std::string formula;
    double density = 0;        // g/cm3; 0 when the block gives none
    double S[kChainCount] = {0, 0, 0, 0};   // chain-mean stopping distances, um (0: absent)
    double c1 = 0, c2 = 0;     // S(E) = c1 E + c2 E^2, um with E in MeV
    bool has_fit = false;
    std::string problem;       // a malformed line of the block, reported when it is used
};

// Energy range over which the stopping-distance fit holds, MeV.
inline constexpr double kFitMinEnergy = 2.2, kFitMaxEnergy = 8.8;

// Reads every block of a media file. False, with a message, when the file
// cannot be read.
bool read_media(const std::string &path, std::vector<Medium> *out, std::string *err);
// The medium of that name (letter case ignored), or null.
const Medium *find_medium(const std::vector<Medium> &media, const std::string &name);

// Stopping distance of one alpha of energy E (MeV) from the medium's fit, um.
double fitted_range(const Medium &m, double energy);

// Helium production of the uranium and thorium chains for a Th/U mass ratio,
// as fractions of the total: [kU238], [kU235], [kTh232].
void thu_weights(double th_over_u, double w[3]);

enum class AlphaMode { Energy, Range, U235, U238, Th232, ThU };

// The stopping distances a run follows and their production weights.
struct AlphaSet {
    int n = 0;
    double S[3] = {0, 0, 0};        // um
    double weight[3] = {0, 0, 0};   // sum 1
    int chain[3] = {-1, -1, -1};    // Chain, or -1 for a plain range or energy
};

struct AlphaRequest {
    AlphaMode mode = AlphaMode::Range;
    double value = 0;            // MeV, um or Th/U, by mode
    std::string medium;
    double user_density = 0;     // 0: the medium's own
};

// Resolves the stopping distances and the density of a run. `media` may be
// empty (no media file): then only a range with a given density can run.
// False with a message on an impossible request; *warning gets a note (an
// energy outside the fit) or stays empty.
bool resolve_alphas(const AlphaRequest &req, const std::vector<Medium> &media,
                    const std::string &media_path, AlphaSet *set, double *density,
                    std::string *err, std::string *warning);
