#include "sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "inversion/binary.h"

namespace inversion {

namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

bool by_time(const Node &a, const Node &b)
{
    return a.t < b.t;
}

// A random walk of one free node's temperature: symmetric, q(theta |
// theta') = q(theta' | theta).
class NodeTemperature : public Move {
public:
    explicit NodeTemperature(const Prior &p) : p_(p) {}
    const char *name() const override { return "temperature"; }
    double share() const override { return 0.30; }
    bool applicable(const PathState &s) const override { return s.k() > 0; }
    bool adapts() const override { return true; }
    double initial_scale() const override { return 0.1 * (p_.constraints().T_high - p_.constraints().T_low); }
    Change propose(PathState *c, double scale, Rng &rng, double *log_q) const override
    {
        c->nodes[static_cast<std::size_t>(rng.below(c->k()))].T += scale * rng.normal();
        *log_q = 0;
        return Change::path();
    }

private:
    const Prior &p_;
};

// A random walk of one free node's time: symmetric. A time that passes a
// neighbour leaves the support and is refused by the prior (the nodes stay
// in order).
class NodeTime : public Move {
public:
    explicit NodeTime(const Prior &p) : p_(p) {}
    const char *name() const override { return "time"; }
    double share() const override { return 0.20; }
    bool applicable(const PathState &s) const override { return s.k() > 0; }
    bool adapts() const override { return true; }
    double initial_scale() const override { return 0.05 * -p_.constraints().start.t_min; }
    Change propose(PathState *c, double scale, Rng &rng, double *log_q) const override
    {
        c->nodes[static_cast<std::size_t>(rng.below(c->k()))].t += scale * rng.normal();
        *log_q = 0;
        return Change::path();
    }

private:
    const Prior &p_;
};

// Births and deaths: a node is born at a time uniform on (t0, 0), its
// temperature drawn half the time from the prior (uniform on [T_low,
// T_high]) and half the time near the path, Gaussian about the path's
// temperature at that time with a spread s of a twentieth of the prior's
// range; in a profile its gradient likewise. Its density given the path
// without it is the mixture
//   q(n | theta) = 1/L * [1/(2 dT) + phi((T - T_theta(t))/s)/(2 s)] * [the same for G].
// Births near the path are accepted far more often than births from the
// whole prior when the data hold the path tightly; the prior's half keeps
// the chain moving when they do not. A death removes one of the k nodes,
// chosen uniformly.
struct BirthSpread {
    double T_low, T_high, sT;
    bool profile;
    double G_min, G_max, sG;
    explicit BirthSpread(const Prior &p)
        : T_low(p.constraints().T_low), T_high(p.constraints().T_high), sT((T_high - T_low) / 20),
          profile(p.structure().profile), G_min(p.constraints().G_min), G_max(p.constraints().G_max),
          sG((G_max - G_min) / 20)
    {
    }
};

// The mixture density of one value drawn near `centre` or uniform on [lo, hi].
double mixture_log_density(double x, double centre, double s, double lo, double hi)
{
    constexpr double kInvRoot2Pi = 0.39894228040143267794;
    const double z = (x - centre) / s;
    const double uniform = x >= lo && x <= hi ? 1 / (hi - lo) : 0;
    return std::log(0.5 * uniform + 0.5 * kInvRoot2Pi * std::exp(-0.5 * z * z) / s);
}

double mixture_draw(Rng &rng, double centre, double s, double lo, double hi)
{
    return rng.uniform() < 0.5 ? rng.uniform(lo, hi) : centre + s * rng.normal();
}

double birth_log_density(const BirthSpread &b, const PathState &without, const Node &n)
{
    double lq = -std::log(-without.start.t)
                + mixture_log_density(n.T, without.temperature_at(n.t), b.sT, b.T_low, b.T_high);
    if (b.profile)
        lq += mixture_log_density(n.G, without.gradient_at(n.t), b.sG, b.G_min, b.G_max);
    return lq;
}

// From k nodes to k + 1: q(theta' | theta) = q(n | theta); the reverse death
// picks n among the k + 1: q(theta | theta') = 1/(k + 1). Hence
//   ln q ratio = -ln(k + 1) - ln q(n | theta).
// (The chain adds the ratio of the moves' selection probabilities.)
class Birth : public Move {
public:
    Birth(const Prior &p, int death) : p_(p), spread_(p), death_(death) {}
    const char *name() const override { return "birth"; }
    double share() const override { return 0.15; }
    bool applicable(const PathState &s) const override { return s.k() < p_.constraints().k_max; }
    int reverse(int) const override { return death_; }
    Change propose(PathState *c, double, Rng &rng, double *log_q) const override
    {
        const BirthSpread &b = spread_;
        const int k = c->k();
        Node n{rng.uniform(c->start.t, 0.0), 0, 0};
        n.T = mixture_draw(rng, c->temperature_at(n.t), b.sT, b.T_low, b.T_high);
        if (b.profile)
            n.G = mixture_draw(rng, c->gradient_at(n.t), b.sG, b.G_min, b.G_max);
        *log_q = -std::log(k + 1.0) - birth_log_density(b, *c, n);
        c->nodes.insert(std::upper_bound(c->nodes.begin(), c->nodes.end(), n, by_time), n);
        return Change::path();
    }

private:
    const Prior &p_;
    BirthSpread spread_;
    int death_;
};

// From k nodes to k - 1: q(theta' | theta) = 1/k; the reverse birth draws
// the removed node n given the path without it: q(theta | theta') =
// q(n | theta'). Hence ln q ratio = ln q(n | theta') + ln k.
class Death : public Move {
public:
    Death(const Prior &p, int birth) : p_(p), spread_(p), birth_(birth) {}
    const char *name() const override { return "death"; }
    double share() const override { return 0.15; }
    bool applicable(const PathState &s) const override { return s.k() > p_.constraints().k_min; }
    int reverse(int) const override { return birth_; }
    Change propose(PathState *c, double, Rng &rng, double *log_q) const override
    {
        const int k = c->k();
        const auto at = c->nodes.begin() + rng.below(k);
        const Node removed = *at;
        c->nodes.erase(at);
        *log_q = birth_log_density(spread_, *c, removed) + std::log(static_cast<double>(k));
        return Change::path();
    }

private:
    const Prior &p_;
    BirthSpread spread_;
    int birth_;
};

// A random walk of the start node in time and temperature, each step a
// fraction of the start box's size: symmetric. The prior ratio carries
// (L / L')^k, the change of the density of the ordered free times.
class Start : public Move {
public:
    explicit Start(const Prior &p) : p_(p) {}
    const char *name() const override { return "start"; }
    double share() const override { return 0.10; }
    bool applicable(const PathState &) const override { return true; }
    bool adapts() const override { return true; }
    double initial_scale() const override { return 0.25; }
    Change propose(PathState *c, double scale, Rng &rng, double *log_q) const override
    {
        const TtBox &b = p_.constraints().start;
        c->start.t += scale * (b.t_max - b.t_min) * rng.normal();
        c->start.T += scale * (b.T_max - b.T_min) * rng.normal();
        *log_q = 0;
        return Change::path();
    }

private:
    const Prior &p_;
};

// A random walk of today's temperature: symmetric; the prior ratio is that
// of its Gaussian.
class Present : public Move {
public:
    explicit Present(const Prior &p) : p_(p) {}
    const char *name() const override { return "present"; }
    double share() const override { return 0.10; }
    bool applicable(const PathState &) const override { return true; }
    bool adapts() const override { return true; }
    double initial_scale() const override { return p_.constraints().present_sd; }
    Change propose(PathState *c, double scale, Rng &rng, double *log_q) const override
    {
        c->present.T += scale * rng.normal();
        *log_q = 0;
        return Change::path();
    }

private:
    const Prior &p_;
};

// A random walk of the gradient at one node (the start, a free node or the
// present, chosen uniformly among the k + 2), pivoting on one sample of the
// profile chosen uniformly: the node's temperature moves so that this
// sample's stays as it was (T' = T - dG dz/1000). The data fix each sample's
// temperatures far better than the gradient alone, so a step of G that
// keeps one sample in place is accepted where a plain one (the pivot on the
// reference, dz = 0) would not. Each pivot's step is a shear of (T, G) of
// determinant 1, made with the same probability both ways: symmetric, k
// unchanged.
class Gradient : public Move {
public:
    explicit Gradient(const Prior &p) : p_(p) {}
    const char *name() const override { return "gradient"; }
    double share() const override { return 0.15; }
    bool applicable(const PathState &) const override { return true; }
    bool adapts() const override { return true; }
    double initial_scale() const override { return 0.1 * (p_.constraints().G_max - p_.constraints().G_min); }
    Change propose(PathState *c, double scale, Rng &rng, double *log_q) const override
    {
        const int n = rng.below(c->k() + 2);
        Node &node = n == 0 ? c->start : n <= c->k() ? c->nodes[static_cast<std::size_t>(n - 1)] : c->present;
        const std::vector<double> &offsets = p_.structure().offsets_m;
        const double pivot = offsets[static_cast<std::size_t>(rng.below(static_cast<int>(offsets.size())))];
        const double dG = scale * rng.normal();
        node.G += dG;
        node.T -= dG * pivot / 1000;
        *log_q = 0;
        return Change::path();
    }

private:
    const Prior &p_;
};

// A random walk of one grain parameter (chosen uniformly), in units of its
// prior's standard deviation: symmetric; the prior ratio is that of its
// Gaussian, and only the datum that carries it is recomputed.
class GrainParameter : public Move {
public:
    explicit GrainParameter(const Prior &p) : p_(p) {}
    const char *name() const override { return "grain"; }
    double share() const override { return 0.15; }
    bool applicable(const PathState &) const override { return true; }
    bool adapts() const override { return true; }
    double initial_scale() const override { return 0.5; }
    Change propose(PathState *c, double scale, Rng &rng, double *log_q) const override
    {
        const int j = rng.below(static_cast<int>(c->params.size()));
        c->params[static_cast<std::size_t>(j)] += scale * p_.structure().parameters[static_cast<std::size_t>(j)].sd
                                                 * rng.normal();
        *log_q = 0;
        return Change::grain(j);
    }

private:
    const Prior &p_;
};

}  // namespace

std::vector<std::unique_ptr<Move>> make_moves(const Prior &prior)
{
    std::vector<std::unique_ptr<Move>> moves;
    moves.push_back(std::make_unique<NodeTemperature>(prior));
    moves.push_back(std::make_unique<NodeTime>(prior));
    moves.push_back(std::make_unique<Birth>(prior, 3));
    moves.push_back(std::make_unique<Death>(prior, 2));
    moves.push_back(std::make_unique<Start>(prior));
    moves.push_back(std::make_unique<Present>(prior));
    if (prior.structure().profile)
        moves.push_back(std::make_unique<Gradient>(prior));
    if (!prior.structure().parameters.empty())
        moves.push_back(std::make_unique<GrainParameter>(prior));
    return moves;
}

namespace {

// Burn-in: the first half tempers the likelihood (differences of ln L are
// divided by tau, falling linearly from kTemper to 1), so that a chain
// started far from the data finds them; proposal scales adapt until 80 %
// of it. Neither is ever done after burn-in.
constexpr double kTemper = 5;
constexpr long kAdaptEvery = 200;

}  // namespace

Chain::Chain(int index, const SamplerSettings &settings, const Prior &prior, const Likelihood &likelihood)
    : index_(index), settings_(&settings), prior_(&prior), likelihood_(likelihood.copy()), moves_(make_moves(prior)),
      rng_(settings.seed, static_cast<std::uint64_t>(index))
{
    for (const auto &m : moves_)
        scale_.push_back(m->initial_scale());
    window_tried_.assign(moves_.size(), 0);
    window_accepted_.assign(moves_.size(), 0);
    result_.chain = index;
    result_.tried.assign(moves_.size(), 0);
    result_.accepted.assign(moves_.size(), 0);
}

Chain::~Chain() = default;
Chain::Chain(Chain &&) noexcept = default;

double Chain::log_likelihood(const PathState &s, const Change &change)
{
    if (!settings_->prior_only)
        ++result_.evaluations;
    const double ll = likelihood_->propose(s, change);
    return std::isnan(ll) ? kMinusInfinity : ll;
}

bool Chain::start(std::string *why)
{
    if (!prior_->draw(rng_, &state_, why))
        return false;
    log_prior_ = prior_->log_density(state_);
    log_lik_ = log_likelihood(state_, Change::path());
    likelihood_->accept();
    started_ = true;
    return true;
}

double Chain::selection(int move, const PathState &s) const
{
    double all = 0;
    for (const auto &m : moves_)
        if (m->applicable(s))
            all += m->share();
    const Move &m = *moves_[static_cast<std::size_t>(move)];
    return m.applicable(s) ? m.share() / all : 0;
}

int Chain::choose(const PathState &s, double *probability)
{
    double all = 0;
    for (const auto &m : moves_)
        if (m->applicable(s))
            all += m->share();
    double u = rng_.uniform() * all;
    int chosen = -1;
    for (std::size_t m = 0; m < moves_.size(); ++m) {
        if (!moves_[m]->applicable(s))
            continue;
        chosen = static_cast<int>(m);
        if (u < moves_[m]->share())
            break;
        u -= moves_[m]->share();
    }
    *probability = moves_[static_cast<std::size_t>(chosen)]->share() / all;
    return chosen;
}

// One Metropolis-Hastings-Green step: a move m chosen with probability
// P(m | theta) among those that apply, accepted with probability
//   min(1, exp[(ln L' - ln L)/tau + ln p(theta') - ln p(theta) + ln q ratio
//              + ln P(m' | theta') - ln P(m | theta)])
// where m' undoes m (tau = 1 after burn-in).
bool Chain::step(bool burning)
{
    double p_forward = 0;
    const int m = choose(state_, &p_forward);
    const auto mi = static_cast<std::size_t>(m);
    PathState candidate = state_;
    double log_q = 0;
    const Change change = moves_[mi]->propose(&candidate, scale_[mi], rng_, &log_q);
    if (!burning)
        ++result_.tried[mi];
    ++window_tried_[mi];
    const double p_reverse = selection(moves_[mi]->reverse(m), candidate);
    if (!(p_reverse > 0))
        return false;
    const double lp = prior_->log_density(candidate);
    if (!std::isfinite(lp))
        return false;
    const double ll = log_likelihood(candidate, change);
    if (!std::isfinite(ll))
        return false;
    const double tau =
        burning ? std::max(1.0, kTemper - (kTemper - 1) * iteration_ / (0.5 * settings_->burnin)) : 1.0;
    const double log_alpha =
        (ll - log_lik_) / tau + (lp - log_prior_) + log_q + std::log(p_reverse) - std::log(p_forward);
    if (log_alpha >= 0 || std::log(rng_.uniform()) < log_alpha) {
        state_ = std::move(candidate);
        log_prior_ = lp;
        log_lik_ = ll;
        likelihood_->accept();
        if (!burning)
            ++result_.accepted[mi];
        ++window_accepted_[mi];
        return true;
    }
    return false;
}

// During the first 80 % of burn-in, every kAdaptEvery iterations, each
// random walk's scale grows when more than 40 % of its proposals were
// accepted and shrinks when fewer were. Only moves that were made count: a
// move that cannot apply is never chosen.
void Chain::adapt()
{
    if (iteration_ % kAdaptEvery != 0 || iteration_ > 0.8 * settings_->burnin)
        return;
    for (std::size_t m = 0; m < moves_.size(); ++m) {
        if (moves_[m]->adapts() && window_tried_[m] >= 10) {
            const double rate = static_cast<double>(window_accepted_[m]) / window_tried_[m];
            scale_[m] *= rate > 0.4 ? 1.25 : 0.8;
        }
        window_tried_[m] = window_accepted_[m] = 0;
    }
}

void Chain::keep()
{
    if (!settings_->prior_only && std::isfinite(log_lik_) && (!result_.has_best || log_lik_ > result_.best_loglik)) {
        result_.has_best = true;
        result_.best_loglik = log_lik_;
        result_.best = state_;
    }
    const long after = iteration_ - settings_->burnin;
    if (after % settings_->thin != 0)
        return;
    result_.iteration.push_back(iteration_);
    result_.loglik.push_back(log_lik_);
    result_.k.push_back(state_.k());
    result_.path.push_back(state_);
    likelihood_->keep(state_, &result_.kept);
    const long kept = settings_->iterations / settings_->thin;
    const long every = std::max(1L, kept / settings_->density_samples);
    if ((after / settings_->thin) % every == 0) {
        int verdict = 0;
        likelihood_->keep_detail(state_, &result_.density, &verdict);
        result_.detail_rows.push_back(static_cast<long>(result_.iteration.size() - 1));
        result_.verdict.push_back(verdict);
    }
}

long Chain::advance(long n, Progress *progress)
{
    const long burnin = settings_->burnin;
    const long trace_every = std::max(1L, burnin / std::max(1, settings_->burnin_trace));
    long ran = 0, accepted = 0;
    while (ran < n && !done()) {
        ++iteration_;
        ++ran;
        const bool burning = iteration_ <= burnin;
        accepted += step(burning) ? 1 : 0;
        if (burning) {
            adapt();
            if (iteration_ % trace_every == 0) {
                result_.burnin_iteration.push_back(iteration_);
                result_.burnin_loglik.push_back(log_lik_);
                result_.burnin_k.push_back(state_.k());
            }
        } else {
            keep();
        }
    }
    if (progress) {
        const long burnt = std::max(0L, std::min(iteration_, burnin) - std::min(iteration_ - ran, burnin));
        progress->iterations.fetch_add(ran, std::memory_order_relaxed);
        progress->burnin.fetch_add(burnt, std::memory_order_relaxed);
        progress->accepted.fetch_add(accepted, std::memory_order_relaxed);
    }
    return ran;
}

namespace {

constexpr std::uint64_t kChainMagic = 0x4e49414843564e49;   // "INVCHAIN", little-endian

void write_node(BinaryWriter &w, const Node &n)
{
    w.f64(n.t);
    w.f64(n.T);
    w.f64(n.G);
}

bool read_node(BinaryReader &r, Node *n)
{
    return r.f64(&n->t) && r.f64(&n->T) && r.f64(&n->G);
}

void write_state(BinaryWriter &w, const PathState &s)
{
    write_node(w, s.start);
    w.u64(s.nodes.size());
    for (const Node &n : s.nodes)
        write_node(w, n);
    write_node(w, s.present);
    w.reals(s.params);
}

bool read_state(BinaryReader &r, PathState *s)
{
    std::uint64_t n = 0;
    if (!read_node(r, &s->start) || !r.count(&n, 24))
        return false;
    s->nodes.resize(n);
    for (Node &node : s->nodes)
        read_node(r, &node);
    return read_node(r, &s->present) && r.reals(&s->params);
}

}  // namespace

namespace {

void write_result(BinaryWriter &w, const ChainResult &c)
{
    w.i64(c.chain);
    w.integers(c.iteration);
    w.reals(c.loglik);
    w.integers(c.k);
    w.u64(c.path.size());
    for (const PathState &p : c.path)
        write_state(w, p);
    w.reals(c.kept);
    w.integers(c.detail_rows);
    w.reals(c.density);
    w.integers(c.verdict);
    w.integers(c.burnin_iteration);
    w.reals(c.burnin_loglik);
    w.integers(c.burnin_k);
    w.flag(c.has_best);
    write_state(w, c.best);
    w.f64(c.best_loglik);
    w.integers(c.tried);
    w.integers(c.accepted);
    w.i64(c.evaluations);
}

bool read_result(BinaryReader &r, ChainResult *c)
{
    std::uint64_t paths = 0;
    if (!r.integer(&c->chain) || !r.integers(&c->iteration) || !r.reals(&c->loglik) || !r.integers(&c->k)
        || !r.count(&paths, 56))
        return false;
    c->path.resize(paths);
    for (PathState &p : c->path)
        if (!read_state(r, &p))
            return false;
    return r.reals(&c->kept) && r.integers(&c->detail_rows) && r.reals(&c->density) && r.integers(&c->verdict)
           && r.integers(&c->burnin_iteration)
           && r.reals(&c->burnin_loglik) && r.integers(&c->burnin_k) && r.flag(&c->has_best)
           && read_state(r, &c->best) && r.f64(&c->best_loglik) && r.integers(&c->tried)
           && r.integers(&c->accepted) && r.integer(&c->evaluations);
}

}  // namespace

std::string Chain::save() const
{
    BinaryWriter w;
    w.u64(kChainMagic);
    w.i64(index_);
    w.flag(started_);
    w.i64(iteration_);
    const Rng::State g = rng_.state();
    for (std::uint64_t word : g.words)
        w.u64(word);
    w.flag(g.has_spare);
    w.f64(g.spare);
    write_state(w, state_);
    w.f64(log_prior_);
    w.f64(log_lik_);
    w.reals(scale_);
    w.integers(window_tried_);
    w.integers(window_accepted_);
    write_result(w, result_);
    return w.take();
}

namespace {

// Everything a saved chain holds, read back.
struct Saved {
    int index = -1;
    bool started = false;
    long iteration = 0;
    Rng::State rng;
    PathState state;
    double log_prior = 0, log_lik = 0;
    std::vector<double> scale;
    std::vector<long> window_tried, window_accepted;
    ChainResult result;
};

// 0: read; 1: not a saved chain; 2: damaged.
int read_saved(std::string_view bytes, Saved *s)
{
    BinaryReader r(bytes);
    std::uint64_t magic = 0;
    if (!r.u64(&magic) || magic != kChainMagic || !r.integer(&s->index) || !r.flag(&s->started)
        || !r.integer(&s->iteration))
        return 1;
    for (std::uint64_t &word : s->rng.words)
        r.u64(&word);
    r.flag(&s->rng.has_spare);
    r.f64(&s->rng.spare);
    read_state(r, &s->state);
    r.f64(&s->log_prior);
    r.f64(&s->log_lik);
    r.reals(&s->scale);
    r.integers(&s->window_tried);
    r.integers(&s->window_accepted);
    return read_result(r, &s->result) && r.done() ? 0 : 2;
}

}  // namespace

bool saved_result(std::string_view bytes, ChainResult *out)
{
    Saved s;
    if (read_saved(bytes, &s) != 0)
        return false;
    *out = std::move(s.result);
    return true;
}

bool Chain::load(std::string_view bytes, std::string *why)
{
    Saved saved;
    if (const int fault = read_saved(bytes, &saved); fault != 0) {
        *why = fault == 1 ? "not the saved state of a chain"
                          : "the saved state of chain " + std::to_string(index_ + 1) + " is damaged";
        return false;
    }
    const std::size_t moves = moves_.size();
    if (saved.index != index_ || saved.iteration < 0 || saved.iteration > total() || saved.scale.size() != moves
        || saved.window_tried.size() != moves || saved.window_accepted.size() != moves
        || saved.result.tried.size() != moves || saved.result.accepted.size() != moves
        || saved.state.params.size() != prior_->structure().parameters.size()) {
        *why = "the saved state of chain " + std::to_string(index_ + 1) + " is not of this run";
        return false;
    }
    started_ = saved.started;
    iteration_ = saved.iteration;
    rng_.set_state(saved.rng);
    state_ = std::move(saved.state);
    log_prior_ = saved.log_prior;
    log_lik_ = saved.log_lik;
    scale_ = std::move(saved.scale);
    window_tried_ = std::move(saved.window_tried);
    window_accepted_ = std::move(saved.window_accepted);
    result_ = std::move(saved.result);
    if (started_) {
        // The likelihood's predictions of the current history, which the
        // rows still to keep are made of: recomputed, not counted.
        likelihood_->propose(state_, Change::path());
        likelihood_->accept();
    }
    return true;
}

}  // namespace inversion
