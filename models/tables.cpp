/*
 * Merges the needs of a sample's data and builds, once per path, the tables those needs ask for.
 * PathTables::configure must come before build: it stores the needs, step rule and cohort origin
 * and tabulates at most one damage density per mineral. build then resamples the path into steps,
 * derives the decay in each step, and runs each requested annealing law and temperature-factor
 * table over those same steps.
 */
#include "tables.h"

#include <algorithm>

namespace models {

// Flags combine by OR, so a table is built if any datum needs it; drop thresholds take the
// minimum, so the datum that counts the shortest cohorts decides.
void TableNeeds::add(const TableNeeds &o)
{
    ketcham2007 = ketcham2007 || o.ketcham2007;
    ketcham1999 = ketcham1999 || o.ketcham1999;
    zircon = zircon || o.zircon;
    rdaam = rdaam || o.rdaam;
    zrdaam = zrdaam || o.zrdaam;
    apatite_damage = apatite_damage || o.apatite_damage;
    zircon_damage = zircon_damage || o.zircon_damage;
    ketcham2007_drop = std::min(ketcham2007_drop, o.ketcham2007_drop);
    ketcham1999_drop = std::min(ketcham1999_drop, o.ketcham1999_drop);
}

DamageConversion rdaam_conversion()
{
    const double rmr0 = kFlowers2009.rmr0;
    return DamageConversion{DamageConversion::Kind::ApatiteRdaam, rmr0, 1.04 - rmr0, 0};
}

DamageConversion zrdaam_conversion()
{
    return DamageConversion{DamageConversion::Kind::ZirconRdaam, 0, 0, kGuenthner2013Zircon.rmin};
}

void PathTables::configure(const TableNeeds &needs, const StepRule &rule, CohortOrigin origin)
{
    needs_ = needs;
    rule_ = rule;
    origin_ = origin;
    // Cleared first so a second configure replaces the densities instead of adding to them.
    apatite_damage_.clear();
    zircon_damage_.clear();
    if (needs.apatite_damage)
        apatite_damage_.emplace_back(kKetcham2007, rdaam_conversion());
    if (needs.zircon_damage)
        zircon_damage_.emplace_back(kGuenthner2013, zrdaam_conversion());
}

void PathTables::build(const Path &path)
{
    path_ = path;
    resample(path, rule_, &steps_);
    decay_increments(steps_, &decay_);
    // Null when the needs asked for no density, so the annealing run then tracks no damage.
    const DamageDensity *apatite = apatite_damage_.empty() ? nullptr : &apatite_damage_.front();
    const DamageDensity *zircon = zircon_damage_.empty() ? nullptr : &zircon_damage_.front();
    if (needs_.ketcham2007)
        ketcham2007_.run(steps_, decay_, kKetcham2007, needs_.ketcham2007_drop, apatite, origin_);
    // The zircon cohorts are dropped below the ZRDAAM conversion's lowest reduced length, not
    // below a threshold from the needs.
    if (needs_.zircon)
        zircon_.run(steps_, decay_, kGuenthner2013, zrdaam_conversion().lowest_r(), zircon, origin_);
    if (needs_.ketcham1999)
        ketcham1999_.run(steps_, decay_, kKetcham1999, needs_.ketcham1999_drop, nullptr, origin_);
    const std::size_t n = steps_.size();
    if (needs_.rdaam) {
        // One entry per resampled step, indexed like steps_.T_K.
        rdaam_.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            rdaam_[k] = rdaam_step(kFlowers2009, steps_.T_K[k]);
    }
    if (needs_.zrdaam) {
        zrdaam_.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            zrdaam_[k] = zrdaam_step(kGuenthner2013Zircon, steps_.T_K[k]);
    }
}

}  // namespace models
