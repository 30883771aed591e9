// Fission-track annealing: the Green and fanning-curvilinear (Ketcham 2007)
// laws, isothermal and along a temperature history, the conversions from
// reduced length to reduced density, and the remaining damage fraction
// averaged over a history (anneal_span).
//
// Times are in Ma on the history's axis (past negative, present 0),
// temperatures in kelvin. The history forms keep the history of the call
// under way in statics of this unit: they are not reentrant.
#pragma once

#include "numeric/m_def.h"

// Temperature of a history at time t (Ma), in kelvin; the slope dT/dt of the
// history there is stored through drv (always a valid pointer; the annealing
// code ignores it).
typedef real (*anneal_tfn)(real t, real *drv);

// Status codes of the history integrations (anneal_span, anneal_rc_FC).
// -1 is the integrator's own code for a workspace that cannot be allocated.
enum {
    ANNEAL_OK = 0,
    ANNEAL_ERR_ALLOC = -1,
    // The temperature function returned a value that is not a positive,
    // finite number of kelvin (the laws take its logarithm or inverse).
    ANNEAL_ERR_TEMP = 11,
    // A history far outside the range of the explicit integration in single
    // precision: the damage rate equations became so stiff that a trial step
    // overflowed (far too hot, or so close to 0 K that the production rate
    // overflows), or the FC equivalent time overflowed.
    ANNEAL_ERR_RANGE = 12,
    // The damage rate equations need a positive eU (no damage otherwise).
    ANNEAL_ERR_EU = 13,
    // The history reaches the temperature where the lines of equal annealing
    // of the fanning-curvilinear law meet (see anneal_fc_defined).
    ANNEAL_ERR_FAN = 14,
};

// Message (French, like the tools that print it) for a status code above.
const char *anneal_strerror(int code);

// Models of anneal_span.
enum {
    ANNEAL_NONE = 0,        // no annealing: every fraction is 1
    ANNEAL_GREEN = 1,       // Green law, reduced track length
    ANNEAL_GREEN_DENS = 2,  // Green law, reduced track density
    ANNEAL_VD = 3,          // production and recovery of damage (two rate equations)
    ANNEAL_FC = 4,          // fanning curvilinear law, density for rmr0
};

// Replaces p0, p1, p2 of the Green law ln(1 - r) = p0 + p1 ln t + p2/T
// (defaults 13.0, 0.225, -5451.0).
void anneal_param_Green(const real c[3]);
// Sets rmr0 of the apatite whose reduced length anneal_rc_mrlr gives
// (default 0.79).
void anneal_rmr0(real rmr0);

// Green reduced length after t Ma at T kelvin (1 when t <= 0).
real anneal_iso_lin(real T, real t);
// Green reduced length at t2 of tracks formed at t1 along ftmp (1 when
// t2 <= t1). When status is not null it receives ANNEAL_OK, or
// ANNEAL_ERR_TEMP when the history went to or below 0 K on the way.
real anneal_rc_lin(real t1, real t2, anneal_tfn ftmp, int *status = nullptr);

// The fanning-curvilinear law is written in 1/T - 1/T_fan with ln T_fan = -C3
// (T_fan = 2743.9 K, 2470.8 degrees C), where its lines of equal annealing
// meet. Below T_fan the reduced length falls towards 0 as T rises; at and
// above it the law gives no reduced length (NaN, or tracks that no longer
// anneal). True when T (kelvin) lies below T_fan.
bool anneal_fc_defined(real T);

// Fanning-curvilinear reduced c-axis length of the reference apatite (rcB2)
// after t Ma at T kelvin (1 when t <= 0); T must satisfy anneal_fc_defined.
real anneal_iso_FC(real T, real t);
// The same at t2 for tracks formed at t1 along ftmp (1 when t2 <= t1). When
// status is not null it receives ANNEAL_OK or the integration's failure code,
// ANNEAL_ERR_FAN where the history reaches T_fan (the returned value is then
// meaningless).
real anneal_rc_FC(real t1, real t2, anneal_tfn ftmp, int *status = nullptr);

// Reduced length of the apatite of parameter rmr0 from that of the reference
// apatite (0 below rmr0).
real anneal_rc_mrlr(real rcmr);
// Reduced track density from a reduced track length.
real anneal_rr2dens(real rr);

// Trace routine for the FC integration (prints one line per call).
void anneal_fpr_FC(int n, real t, real dt, const real *q, const real *qp);

// Remaining damage fraction on the grid of n points from tini to tend:
// anneal_tm[i] the grid times, anneal_fr[i] the fraction of all damage
// produced at a constant rate since tini that remains at anneal_tm[i], for
// the given model (ANNEAL_*). ThU (Th/U ratio) and eU (ppm) are used by
// ANNEAL_VD only, which needs eU > 0 (ANNEAL_ERR_EU otherwise). A grid
// without duration (tend = tini) gives 1 everywhere. Returns ANNEAL_OK, or
// the failure code of an integration (the fractions are then incomplete and
// must not be used).
int anneal_span(real tini, real tend, real *anneal_tm, real *anneal_fr,
                int anneal_n, int mode, real ThU, real eU, anneal_tfn ftmp);
